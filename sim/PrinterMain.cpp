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
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Carries a signal from the handler to the poll() loop of main(): [0] is read, [1] is written.
int signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions. write() is one, logging is not, so the
// handler leaves a byte and main() does the rest.
void onSignal(int) {
    const char byte = 's';
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Called from the main thread and from the server thread. The line is put together first and
// written with one fwrite(), which locks the stream, so two lines do not mix.
void logLine(const QString& address, const QString& line) {
    const QByteArray text = QStringLiteral("[%1] %2\n").arg(address, line).toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

// Both the parser and the help text use this table, so an option added here is accepted and listed
// together; main() still has to act on it. An empty second field marks a switch, which is read
// with has() and carries no value.
const QList<ProgramOption> commandLineOptions = {
    {QStringLiteral("--address"), QStringLiteral("IPV4"),
     QStringLiteral("address to serve on (required); also the printer's own address")},
    {QStringLiteral("--printers"), QStringLiteral("N"),
     QStringLiteral(
         "serve N printers (1 to 65536) on N consecutive addresses from --address, each with a serial "
         "of its own (TV84 and the four bytes of its address in hexadecimal); control lines "
         "\"at ADDRESS|NUMBER COMMAND\" and \"all COMMAND\" reach one or every printer")},
    {QStringLiteral("--profile"), QStringLiteral("FILE"),
     QStringLiteral("settings, one \"key = value\" a line, \"#\" starts a comment")},
    {QStringLiteral("--tcp-port"), QStringLiteral("N"), QStringLiteral("instead of 9100")},
    {QStringLiteral("--snmp-port"), QStringLiteral("N"), QStringLiteral("instead of 161")},
    {QStringLiteral("--community"), QStringLiteral("TEXT"),
     QStringLiteral("SNMP community (default: the build's, \"%1\")")
         .arg(QLatin1String(BuildSettings::snmpCommunity))},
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
        QStringLiteral("wrt84-virtual-printer --address IPV4 [--printers N] [--profile FILE] [options]"),
        QStringLiteral(
            "Serves one virtual printer of the family: raw TCP on port 9100 and an SNMPv1 agent on UDP\n"
            "port 161 of IPV4 (which must be an address of this host or namespace). The agent also\n"
            "answers discovery probes sent to 255.255.255.255 and 224.0.1.60. Every connection,\n"
            "datagram and command received is logged to standard error, one line each. SIGTERM or\n"
            "SIGINT ends the printer; the end of standard input does not."),
        commandLineOptions);
    text += QStringLiteral(
        "\nControl commands, one a line on standard input; each answers one line on standard output:\n");
    // Commands and keys are asked from the simulator, so the help follows its lists without a copy
    // here.
    for (const QString& command : sim::controlCommands())
        text += QStringLiteral("  ") + command + QLatin1Char('\n');
    text += QStringLiteral("\nSettings (profile keys; also \"set KEY VALUE\" at run time):\n");
    for (const QString& key : sim::settingKeys())
        text += QStringLiteral("  ") + key + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// A control line of a fleet: "at ADDRESS|NUMBER COMMAND" for one printer (numbers from 1), "all
// COMMAND" for every printer (one answer line, the first printer's answer and the count), and a
// plain COMMAND for the first printer, as with one printer.
QString fleetControl(sim::LanServer& server, const QString& first, const QString& line) {
    // Used only to recognise the form and the target. A bare "all", or "at" with no command behind
    // its target, falls through to the first printer as a plain command.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.value(0) == QLatin1String("all") && words.size() > 1) {
        // Cut from the line itself, not joined from `words`, so repeated spaces inside the command
        // survive.
        const QString command = line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
        QString answer;
        for (std::size_t i = 0; i < server.printerCount(); ++i) {
            // Each printer is locked separately, so network requests may be served between two of
            // them. The command runs on all, whatever the first one answers.
            const QString one = server.withPrinterAt(
                i, [&](sim::VirtualPrinter& p) { return sim::runControlCommand(p, command); });
            if (i == 0)
                answer = one;
        }
        return QStringLiteral("%1 (%2 printers)").arg(answer).arg(server.printerCount());
    }
    if (words.value(0) == QLatin1String("at") && words.size() > 2) {
        bool isNumber = false;
        // Numbers count from 1 and places from 0: "at 3" means index 2, and "at 0" gives -1, which
        // the range test below refuses.
        qint64 index = words[1].toLongLong(&isNumber) - 1;
        if (!isNumber) {
            // A dotted address does not parse as a number, so it is compared with the address of
            // each printer. One that matches none leaves -1.
            index = -1;
            for (std::size_t i = 0; i < server.printerCount(); ++i)
                if (sim::addressAfter(first, int(i)) == words[1])
                    index = qint64(i);
        }
        if (index < 0 || index >= qint64(server.printerCount()))
            return QStringLiteral("error: no printer %1 (1 to %2, or %3 to %4)")
                .arg(words[1])
                .arg(server.printerCount())
                .arg(first, sim::addressAfter(first, int(server.printerCount()) - 1));
        // Skips two words here, "at" and its target.
        const QString command = line.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty);
        return server.withPrinterAt(
            std::size_t(index), [&](sim::VirtualPrinter& p) { return sim::runControlCommand(p, command); });
    }
    return server.withPrinter([&](sim::VirtualPrinter& p) { return sim::runControlCommand(p, line); });
}

// The address's four bytes in hexadecimal: "10.84.2.11" gives "0A54020B".
QString fleetSerialDigits(const QString& address) {
    QString digits;
    for (const QString& part : address.split(QLatin1Char('.')))
        digits += QStringLiteral("%1").arg(part.toUInt(), 2, 16, QLatin1Char('0')).toUpper();
    return digits;
}

// Accepts 1 to 65535 and leaves *port alone otherwise. Refusing 0 also means that the ports in
// main()'s own options are the ones really bound, as the server updates only its copy.
bool parsePort(const QString& text, quint16* port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    *port = static_cast<quint16>(value);
    return true;
}

} // namespace

// Checks the options, builds the printers, opens the server, then handles control lines until a
// signal arrives. Returns 2 for bad options, profiles or recordings, 1 when the sockets or the
// pipe cannot be made, and 0 otherwise.
int main(int argc, char** argv) {
    sim::LanOptions options;
    // The build's community takes the place of the default in LanOptions; --community may replace
    // it in turn.
    options.community = QByteArray(BuildSettings::snmpCommunity);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedCommandLine command = parseCommandLine(arguments, commandLineOptions);
    switch (command.action) {
    case ParsedCommandLine::Action::Help:
        printHelp();
        return 0;
    case ParsedCommandLine::Action::Version:
        std::fputs(programVersionText(QStringLiteral("wrt84-virtual-printer")).toLocal8Bit().constData(),
                   stdout);
        return 0;
    case ParsedCommandLine::Action::Error:
        std::fprintf(stderr, "wrt84-virtual-printer: %s (see --help)\n",
                     command.error.toLocal8Bit().constData());
        return 2;
    case ParsedCommandLine::Action::Run:
        break;
    }
    options.address = command.value(QStringLiteral("--address"));
    const QString profile = command.value(QStringLiteral("--profile"));
    // Pairs each option with the field it fills, so both ports go through the same check. An
    // absent option keeps its default.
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
    int count = 1;
    if (command.has(QStringLiteral("--printers"))) {
        bool ok = false;
        count = command.value(QStringLiteral("--printers")).toInt(&ok);
        // `ok` tells a failed conversion from a real number, as toInt() returns 0 for both "0" and
        // plain text.
        if (!ok || count < 1 || count > 65536) {
            std::fprintf(stderr, "wrt84-virtual-printer: --printers needs a number from 1 to 65536\n");
            return 2;
        }
        // Refused for any N, even 1, since a recording is given to a single printer.
        if (command.has(QStringLiteral("--replay"))) {
            std::fprintf(stderr, "wrt84-virtual-printer: --replay plays one printer, not --printers N\n");
            return 2;
        }
    }
    if (options.address.isEmpty()) {
        std::fprintf(stderr, "wrt84-virtual-printer: --address IPV4 is required (see --help)\n");
        return 2;
    }

    // Declared before the printers that are built on it, so it is destroyed after them.
    sim::SystemClock clock;
    // Offset 0 gives the address back when it is valid, which makes this a test of its form.
    if (sim::addressAfter(options.address, 0).isEmpty()) {
        std::fprintf(stderr, "wrt84-virtual-printer: \"%s\" is not an IPv4 address\n",
                     options.address.toLocal8Bit().constData());
        return 2;
    }
    // An address that is no address at all is told by the server, as with one printer.
    if (!sim::addressAfter(options.address, 0).isEmpty() &&
        sim::addressAfter(options.address, count - 1).isEmpty()) {
        // The last printer stands at offset count - 1: from the sixth address before the end of
        // IPv4, counting the last one, 6 printers fit and 7 do not.
        std::fprintf(stderr, "wrt84-virtual-printer: %d printers from %s do not fit in IPv4\n", count,
                     options.address.toLocal8Bit().constData());
        return 2;
    }
    // Owns the printers for the whole run. The server borrows plain pointers, and since each
    // printer has its own allocation these do not depend on the vector's storage.
    std::vector<std::unique_ptr<sim::VirtualPrinter>> fleet;
    for (int i = 0; i < count; ++i) {
        fleet.push_back(std::make_unique<sim::VirtualPrinter>(clock));
        sim::PrinterModel& model = fleet.back()->model();
        model.ipAddress = sim::addressAfter(options.address, i);
        if (count > 1) {
            // From the address, so that the printers of two fleets never share a serial.
            model.serialNumber = QStringLiteral("TV84") + fleetSerialDigits(model.ipAddress);
            // The last three bytes are the printer's place in the fleet: place 258 is 0x000102 and
            // gives 02:54:56:00:01:02. With at most 65536 printers the first of the three stays
            // 00.
            model.macAddress = QStringLiteral("02:54:56:%1:%2:%3")
                                   .arg((i >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                                   .arg((i >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                   .arg(i & 0xFF, 2, 16, QLatin1Char('0'));
        }
        // Loaded after the address, serial and hardware address are set, so nothing here
        // overwrites what the profile sets. Every printer loads the same file, and the first
        // failure ends the program.
        if (!profile.isEmpty()) {
            QString error;
            if (!sim::loadProfileFile(model, profile, &error)) {
                std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
                return 2;
            }
        }
    }
    sim::VirtualPrinter& printer = *fleet.front();
    const QString address = options.address;
    // The address is captured by value, as the callback runs later and on the server thread.
    printer.log = [address](const QString& line) { logLine(address, line); };
    if (command.has(QStringLiteral("--keep-time")) && !command.has(QStringLiteral("--replay"))) {
        std::fprintf(stderr, "wrt84-virtual-printer: --keep-time needs --replay FILE\n");
        return 2;
    }
    if (command.has(QStringLiteral("--replay"))) {
        const QString file = command.value(QStringLiteral("--replay"));
        const bool keepTime = command.has(QStringLiteral("--keep-time"));
        QString error;
        std::unique_ptr<sim::Replay> replay = sim::Replay::fromFile(file, keepTime, &error, address);
        // fromFile() returns null when the recording cannot be used, with the reason in `error`.
        if (!replay) {
            std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
        // The printer takes ownership; `replay` is empty from here on.
        printer.play(std::move(replay));
        logLine(address,
                QStringLiteral("replaying %1, %2")
                    .arg(file, keepTime ? QStringLiteral("time kept") : QStringLiteral("time compressed")));
    }
    // A new address in the model changes what the printer reports, not the sockets, which stay
    // bound. The log keeps the serving address, so its lines can still be matched.
    printer.onAddressChanged = [address](const QString& newAddress, const QString& mask) {
        logLine(address, QStringLiteral("the printer now reports %1/%2; it keeps serving on %3")
                             .arg(newAddress, mask, address));
    };

    // Starts at 1 because the first printer has its log already. Each line then carries the
    // address of the printer it comes from.
    for (int i = 1; i < count; ++i) {
        const QString own = sim::addressAfter(options.address, i);
        fleet[i]->log = [own](const QString& line) { logLine(own, line); };
    }
    // Keeps the order of the fleet, because the server takes the place in this list as the offset
    // from the first address.
    std::vector<sim::VirtualPrinter*> served;
    for (const auto& each : fleet)
        served.push_back(each.get());
    // Declared after the printers and so destroyed before them: its destructor joins the thread
    // while they still exist, also on an early return.
    sim::LanServer server(served, options);
    // Set before open(), which may already log a failed multicast join, and before the thread that
    // uses it starts.
    server.log = [address](const QString& line) { logLine(address, line); };
    QString error;
    if (!server.open(&error)) {
        std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    // The pipe must exist before the handlers are installed, or an early signal would be written
    // to descriptor -1 and lost. Non-blocking, so the handler cannot hang.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("wrt84-virtual-printer: pipe");
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // If the reader of standard output goes away, writing an answer fails instead of ending the
    // printer.
    std::signal(SIGPIPE, SIG_IGN);

    server.start();
    logLine(address, count > 1 ? QStringLiteral("serving %1 printers to %2 on TCP port %3 and SNMP port %4")
                                     .arg(count)
                                     .arg(sim::addressAfter(options.address, count - 1))
                                     .arg(options.tcpPort)
                                     .arg(options.snmpPort)
                               : QStringLiteral("serving TCP port %1 and SNMP port %2")
                                     .arg(options.tcpPort)
                                     .arg(options.snmpPort));

    bool inputOpen = true;
    QByteArray pending;
    while (true) {
        // poll() passes over a negative descriptor, so after the end of input only the signal pipe
        // is watched.
        pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            // A signal interrupts poll() itself. Its byte is in the pipe, and the next call sees
            // it.
            if (errno == EINTR)
                continue;
            break;
        }
        // Tested before the input, so a stop is not delayed by waiting control lines. The byte
        // need not be read, as the loop ends here.
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // An ended input stays readable for ever. Left in the poll set it would make this
                // loop spin.
                inputOpen = false; // keep serving until a signal ends the printer
                continue;
            }
            pending.append(buffer, n);
            qsizetype end;
            // One read may bring several lines or part of one. After "help\nal" the first is
            // answered, and "al" waits in `pending` for its newline.
            while ((end = pending.indexOf('\n')) >= 0) {
                // Trimming also removes the carriage return of a line that ends in CR LF.
                const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
                pending.remove(0, end + 1);
                if (line.isEmpty())
                    continue;
                logLine(address, QStringLiteral("control: %1").arg(line));
                // "help" is answered here without locking a printer. The commands are joined with
                // semicolons to keep the rule of one answer line per control line.
                const QString answer = line == QLatin1String("help")
                                           ? sim::controlCommands().join(QStringLiteral("; "))
                                           : fleetControl(server, options.address, line);
                std::fprintf(stdout, "%s\n", answer.toLocal8Bit().constData());
                // Standard output to a pipe is buffered in blocks, so without the flush a
                // controlling program would wait for its answer.
                std::fflush(stdout);
            }
            // What is left holds no newline. More than 64 KB of it is thrown away, so endless
            // input without line ends cannot fill the memory.
            if (pending.size() > 65536)
                pending.clear();
        }
    }
    // Joins the server thread, so no line of its own can follow "stopped" in the log.
    server.stop();
    logLine(address, QStringLiteral("stopped"));
    return 0;
}
