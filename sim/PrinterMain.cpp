// wrt84-virtual-printer: one virtual printer of the family on the network, for the lab and for
// trying the program without hardware.

#include "BuildSettings.h"
#include "platform/ProgramOptions.h"
#include "sim/LanServer.h"
#include "sim/Profile.h"
#include "sim/SystemClock.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Written by the signal handler and watched by the loop in main(), so a signal ends an ordinary
// poll(). Both ends are -1 until main() makes the pipe, which it does before it installs the
// handler.
int signalPipe[2] = {-1, -1};

// Does nothing but write(), which is async-signal-safe; logging or stopping the server from here
// would not be. The byte's value is never looked at, its arrival is the message.
void onSignal(int) {
    const char byte = 's';
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void logLine(const QString& address, const QString& line) {
    // Both places are filled in one call, so a "%1" or "%2" inside a logged line is printed as it
    // stands.
    const QByteArray text = QStringLiteral("[%1] %2\n").arg(address, line).toLocal8Bit();
    // One call writes the whole line because the server thread and the main thread both log;
    // separate calls could mix their lines.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

// The same table drives the parser and the help text, so an option added here shows up in both;
// main() still has to read its value.
const QList<ProgramOption> commandLineOptions = {
    {QStringLiteral("--address"), QStringLiteral("IPV4"),
     QStringLiteral("address to serve on (required); also the printer's own address")},
    {QStringLiteral("--profile"), QStringLiteral("FILE"),
     QStringLiteral("settings, one \"key = value\" a line, \"#\" starts a comment")},
    {QStringLiteral("--tcp-port"), QStringLiteral("N"), QStringLiteral("instead of 9100")},
    {QStringLiteral("--snmp-port"), QStringLiteral("N"), QStringLiteral("instead of 161")},
    {QStringLiteral("--community"), QStringLiteral("TEXT"),
     QStringLiteral("SNMP community (default: the build's, \"%1\")").arg(QLatin1String(BuildSettings::snmpCommunity))},
    {QStringLiteral("--no-broadcast"), QString(),
     QStringLiteral("do not listen on 0.0.0.0 (no broadcast or multicast probes)")},
    {QStringLiteral("--replay"), QStringLiteral("FILE"),
     QStringLiteral("play a recording of a printer's traffic (wrt84-servokit --record): recorded "
                    "replies and device-ID readings, in order; an unexpected command is logged "
                    "and answered by the printer's own model")},
    {QStringLiteral("--keep-time"), QString(),
     QStringLiteral("with --replay: each recorded state lasts as long as it did (counted from the "
                    "last command that matched); without it the readings follow one another")},
};

void printHelp() {
    QString text = programHelpText(
        QStringLiteral("wrt84-virtual-printer --address IPV4 [--profile FILE] [options]"),
        QStringLiteral(
            "Serves one virtual printer of the family: raw TCP on port 9100 and an SNMPv1 agent on UDP\n"
            "port 161 of IPV4 (which must be an address of this host or namespace). The agent also\n"
            "answers discovery probes sent to 255.255.255.255 and 224.0.1.60. Every connection,\n"
            "datagram and command received is logged to standard error, one line each. SIGTERM or\n"
            "SIGINT ends the printer; the end of standard input does not."),
        commandLineOptions);
    text += QStringLiteral("\nControl commands, one a line on standard input; each answers one line on standard output:\n");
    // The commands and, below, the setting keys are asked from the code that owns them, so the
    // help needs no list of its own.
    for (const QString& command : sim::controlCommands())
        text += QStringLiteral("  ") + command + QLatin1Char('\n');
    text += QStringLiteral("\nSettings (profile keys; also \"set KEY VALUE\" at run time):\n");
    for (const QString& key : sim::settingKeys())
        text += QStringLiteral("  ") + key + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// Accepts 1 to 65535 and writes *port only on success: "65536", "0", "-1" and "abc" return false
// and leave the default in place.
bool parsePort(const QString& text, quint16* port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    *port = static_cast<quint16>(value);
    return true;
}

} // namespace

// Returns 0 after help, version or a signal, 2 when the command line, profile or recording cannot
// be used, and 1 when the sockets or the signal pipe cannot be made.
int main(int argc, char** argv) {
    sim::LanOptions options;
    // Set before the command line is read, so the build's community replaces the structure's
    // default and --community can still replace both.
    options.community = QByteArray(BuildSettings::snmpCommunity);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedCommandLine command = parseCommandLine(arguments, commandLineOptions);
    switch (command.action) {
    case ParsedCommandLine::Action::Help: printHelp(); return 0;
    case ParsedCommandLine::Action::Version:
        std::fputs(programVersionText(QStringLiteral("wrt84-virtual-printer")).toLocal8Bit().constData(), stdout);
        return 0;
    case ParsedCommandLine::Action::Error:
        std::fprintf(stderr, "wrt84-virtual-printer: %s (see --help)\n", command.error.toLocal8Bit().constData());
        return 2;
    case ParsedCommandLine::Action::Run: break;
    }
    options.address = command.value(QStringLiteral("--address"));
    const QString profile = command.value(QStringLiteral("--profile"));
    // Each pair carries a pointer into options, so parsePort() stores straight into the field that
    // belongs to the name; an option not given leaves its field untouched.
    for (const auto& [name, port] : {std::pair{QStringLiteral("--tcp-port"), &options.tcpPort},
                                     std::pair{QStringLiteral("--snmp-port"), &options.snmpPort}}) {
        if (command.has(name) && !parsePort(command.value(name), port)) {
            std::fprintf(stderr, "wrt84-virtual-printer: %s needs a port number\n", qPrintable(name));
            return 2;
        }
    }
    if (command.has(QStringLiteral("--community")))
        options.community = command.value(QStringLiteral("--community")).toLocal8Bit();
    options.hearBroadcast = !command.has(QStringLiteral("--no-broadcast"));
    if (options.address.isEmpty()) {
        std::fprintf(stderr, "wrt84-virtual-printer: --address IPV4 is required (see --help)\n");
        return 2;
    }

    sim::SystemClock clock;
    sim::VirtualPrinter printer(clock);
    // Set before the profile is loaded, so whatever the profile sets has the last word. The
    // address served on stays options.address either way.
    printer.model().ipAddress = options.address;
    if (!profile.isEmpty()) {
        QString error;
        if (!sim::loadProfileFile(printer.model(), profile, &error)) {
            std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
    }
    const QString address = options.address;
    // The address is captured by value, so log lines keep naming the address served on even after
    // the model's own address changes.
    printer.log = [address](const QString& line) { logLine(address, line); };
    if (command.has(QStringLiteral("--keep-time")) && !command.has(QStringLiteral("--replay"))) {
        std::fprintf(stderr, "wrt84-virtual-printer: --keep-time needs --replay FILE\n");
        return 2;
    }
    if (command.has(QStringLiteral("--replay"))) {
        const QString file = command.value(QStringLiteral("--replay"));
        const bool keepTime = command.has(QStringLiteral("--keep-time"));
        QString error;
        // A null result means the recording could not be used, and the reason is in error.
        // Otherwise ownership passes to the printer at play() below.
        std::unique_ptr<sim::Replay> replay = sim::Replay::fromFile(file, keepTime, &error, address);
        if (!replay) {
            std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
        printer.play(std::move(replay));
        logLine(address,
                QStringLiteral("replaying %1, %2")
                    .arg(file, keepTime ? QStringLiteral("time kept") : QStringLiteral("time compressed")));
    }
    // Only logs: the sockets stay bound to the address they were opened on, so a client must go on
    // using that one.
    printer.onAddressChanged = [address](const QString& newAddress, const QString& mask) {
        logLine(address, QStringLiteral("the printer now reports %1/%2; it keeps serving on %3")
                             .arg(newAddress, mask, address));
    };

    // Declared after the printer and the clock, so it is destroyed before them; it keeps a
    // reference to the printer.
    sim::LanServer server(printer, options);
    server.log = [address](const QString& line) { logLine(address, line); };
    QString error;
    // Binding comes before start(), so a taken port or a foreign address ends the program with a
    // message before any serving begins.
    if (!server.open(&error)) {
        std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    // Non-blocking, so a burst of signals that fills the pipe makes the handler's write() fail
    // instead of hanging the thread it interrupted.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("wrt84-virtual-printer: pipe");
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Without this, writing to a connection the peer has closed, or to a closed standard output,
    // could end the whole printer; now the write just fails.
    std::signal(SIGPIPE, SIG_IGN);

    server.start();
    // parsePort() refuses 0, so the ports asked for are also the ports bound and can be logged
    // from options.
    logLine(
        address,
        QStringLiteral("serving TCP port %1 and SNMP port %2").arg(options.tcpPort).arg(options.snmpPort));

    bool inputOpen = true;
    QByteArray pending;
    while (true) {
        // poll() skips a negative descriptor. Once input has ended the loop therefore sleeps until
        // a signal, instead of waking again and again for the hang-up.
        pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            // The handler interrupts poll(); the next round finds its byte in the pipe and leaves
            // the loop there.
            if (errno == EINTR)
                continue;
            break;
        }
        // Looked at before the input, so a signal wins over commands that arrived at the same
        // time.
        if (fds[0].revents & POLLIN)
            break;
        // A hang-up can arrive without POLLIN, so it must lead to read() too; the 0 it returns is
        // what closes the input.
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                inputOpen = false; // keep serving until a signal ends the printer
                continue;
            }
            pending.append(buffer, n);
            qsizetype end;
            // One read may hold several lines or part of one: after "help\nhel" the first is
            // answered and "hel" waits in pending for the rest.
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
                pending.remove(0, end + 1);
                if (line.isEmpty())
                    continue;
                logLine(address, QStringLiteral("control: %1").arg(line));
                // "help" needs no printer and is answered without the lock. Everything else runs
                // under the server's lock, so a command never changes the model while the server
                // thread is using it.
                const QString answer = line == QLatin1String("help")
                                           ? sim::controlCommands().join(QStringLiteral("; "))
                                           : server.withPrinter([&](sim::VirtualPrinter& p) {
                                                 return sim::runControlCommand(p, line);
                                             });
                std::fprintf(stdout, "%s\n", answer.toLocal8Bit().constData());
                // Standard output is buffered in blocks when it is a pipe; a script waiting for
                // its answer line would otherwise wait on.
                std::fflush(stdout);
            }
            // Complete lines are already gone, so this is one unfinished line; dropping it past
            // 65536 bytes keeps endless input from filling memory.
            if (pending.size() > 65536)
                pending.clear();
        }
    }
    // Serving ends before the last log line and while the printer, its callbacks and the clock
    // still exist.
    server.stop();
    logLine(address, QStringLiteral("stopped"));
    return 0;
}
