// wrt84-virtual-printer: one virtual printer of the family on the network, for the lab and for
// trying the program without hardware.

#include "BuildSettings.h"
#include "sim/LanServer.h"
#include "sim/Profile.h"
#include "sim/SystemClock.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 's';
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void logLine(const QString& address, const QString& line) {
    const QByteArray text = QStringLiteral("[%1] %2\n").arg(address, line).toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

void printHelp() {
    QString text = QStringLiteral(
        "Usage: wrt84-virtual-printer --address IPV4 [--profile FILE] [options]\n"
        "\n"
        "Serves one virtual printer of the family: raw TCP on port 9100 and an SNMPv1 agent on UDP\n"
        "port 161 of IPV4 (which must be an address of this host or namespace). The agent also\n"
        "answers discovery probes sent to 255.255.255.255 and 224.0.1.60. Every connection,\n"
        "datagram and command received is logged to standard error, one line each. SIGTERM or\n"
        "SIGINT ends the printer; the end of standard input does not.\n"
        "\n"
        "Options:\n"
        "  --address IPV4     address to serve on (required); also the printer's own address\n"
        "  --profile FILE     settings, one \"key = value\" a line, \"#\" starts a comment\n"
        "  --tcp-port N       instead of 9100\n"
        "  --snmp-port N      instead of 161\n"
        "  --community TEXT   SNMP community (default: the build's, \"%1\")\n"
        "  --no-broadcast     do not listen on 0.0.0.0 (no broadcast or multicast probes)\n"
        "  --help             this text\n"
        "\n"
        "Control commands, one a line on standard input; each answers one line on standard output:\n");
    text = text.arg(QString::fromLatin1(BuildSettings::snmpCommunity));
    for (const QString& command : sim::controlCommands())
        text += QStringLiteral("  ") + command + QLatin1Char('\n');
    text += QStringLiteral("\nSettings (profile keys; also \"set KEY VALUE\" at run time):\n");
    for (const QString& key : sim::settingKeys())
        text += QStringLiteral("  ") + key + QLatin1Char('\n');
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

bool parsePort(const char* text, quint16* port) {
    bool ok = false;
    const uint value = QString::fromLocal8Bit(text).toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    *port = static_cast<quint16>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    sim::LanOptions options;
    options.community = QByteArray(BuildSettings::snmpCommunity);
    QString profile;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            printHelp();
            return 0;
        } else if (arg == QLatin1String("--address") && hasValue) {
            options.address = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--profile") && hasValue) {
            profile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == QLatin1String("--tcp-port") && hasValue) {
            if (!parsePort(argv[++i], &options.tcpPort)) {
                std::fprintf(stderr, "wrt84-virtual-printer: --tcp-port needs a port number\n");
                return 2;
            }
        } else if (arg == QLatin1String("--snmp-port") && hasValue) {
            if (!parsePort(argv[++i], &options.snmpPort)) {
                std::fprintf(stderr, "wrt84-virtual-printer: --snmp-port needs a port number\n");
                return 2;
            }
        } else if (arg == QLatin1String("--community") && hasValue) {
            options.community = QByteArray(argv[++i]);
        } else if (arg == QLatin1String("--no-broadcast")) {
            options.hearBroadcast = false;
        } else {
            std::fprintf(stderr, "wrt84-virtual-printer: unknown or incomplete option \"%s\" (see --help)\n",
                         argv[i]);
            return 2;
        }
    }
    if (options.address.isEmpty()) {
        std::fprintf(stderr, "wrt84-virtual-printer: --address IPV4 is required (see --help)\n");
        return 2;
    }

    sim::SystemClock clock;
    sim::VirtualPrinter printer(clock);
    printer.model().ipAddress = options.address;
    if (!profile.isEmpty()) {
        QString error;
        if (!sim::loadProfileFile(printer.model(), profile, &error)) {
            std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
    }
    const QString address = options.address;
    printer.log = [address](const QString& line) { logLine(address, line); };
    printer.onAddressChanged = [address](const QString& newAddress, const QString& mask) {
        logLine(address, QStringLiteral("the printer now reports %1/%2; it keeps serving on %3")
                             .arg(newAddress, mask, address));
    };

    sim::LanServer server(printer, options);
    server.log = [address](const QString& line) { logLine(address, line); };
    QString error;
    if (!server.open(&error)) {
        std::fprintf(stderr, "wrt84-virtual-printer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("wrt84-virtual-printer: pipe");
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    server.start();
    logLine(
        address,
        QStringLiteral("serving TCP port %1 and SNMP port %2").arg(options.tcpPort).arg(options.snmpPort));

    bool inputOpen = true;
    QByteArray pending;
    while (true) {
        pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                inputOpen = false; // keep serving until a signal ends the printer
                continue;
            }
            pending.append(buffer, n);
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
                pending.remove(0, end + 1);
                if (line.isEmpty())
                    continue;
                logLine(address, QStringLiteral("control: %1").arg(line));
                const QString answer = line == QLatin1String("help")
                                           ? sim::controlCommands().join(QStringLiteral("; "))
                                           : server.withPrinter([&](sim::VirtualPrinter& p) {
                                                 return sim::runControlCommand(p, line);
                                             });
                std::fprintf(stdout, "%s\n", answer.toLocal8Bit().constData());
                std::fflush(stdout);
            }
            if (pending.size() > 65536)
                pending.clear();
        }
    }
    server.stop();
    logLine(address, QStringLiteral("stopped"));
    return 0;
}
