/*
 * Turns the exporter's arguments into either a command or an error message, without touching
 * network or disk. One option table feeds both the help text and the parser;
 * parseExporterArguments then checks the values that were given and stops at the first bad one.
 * Options left out keep the defaults of ExporterOptions, except the listen address, whose default
 * text goes through parseListen just as typed text does.
 */
#include "exporter/ExporterOptions.h"

#include "platform/ProgramOptions.h"

namespace exporter {

// Built on the first call and kept until the program ends, so the reference stays valid. A row
// added here reaches the help and parseCommandLine, but has no effect until parseExporterArguments
// reads its value.
const QList<ProgramOption>& exporterOptionTable() {
    static const QList<ProgramOption> table = {
        {QStringLiteral("--listen"), QStringLiteral("HOST:PORT"),
         QStringLiteral("where to serve /metrics and /probe (default %1, loopback only; "
                        "0.0.0.0:PORT for every IPv4 address)")
             .arg(QLatin1String(DefaultListen))},
        {QStringLiteral("--fleet-db"), QStringLiteral("FILE"),
         QStringLiteral("the fleet's database (default $STATE_DIRECTORY/fleet.db under systemd, else "
                        "the one of wrt84-servokit-cli fleet: wRT84Ref/fleet.db in the settings folder)")},
        {QStringLiteral("--interval"), QStringLiteral("S"),
         QStringLiteral("seconds between two poll rounds (default %1, 5 to 86400)")
             .arg(DefaultIntervalSeconds)},
        {QStringLiteral("--snmp-port"), QStringLiteral("N"),
         QStringLiteral("the printers' SNMP port (default 161; virtual printers may use another)")},
    };
    return table;
}

QString exporterHelpText() {
    return programHelpText(
        QStringLiteral("wrt84-servokit-exporter [--listen HOST:PORT] [--fleet-db FILE] [--interval S]"),
        QStringLiteral(
            "Polls the printers of the fleet database every interval and serves them to Prometheus:\n"
            "  GET /metrics                 the whole fleet as the last poll round left it\n"
            "  GET /probe?target=ADDRESS    one printer, asked at once, within the scrape's timeout"),
        exporterOptionTable());
}

// Splits at the last colon, because an IPv6 host holds colons itself: "[::1]:9184" gives the host
// "[::1]" and the port text "9184".
std::variant<std::pair<QHostAddress, quint16>, OptionsError> parseListen(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Catches both a missing colon (-1) and an empty host, as in ":9184" (0).
    if (colon <= 0)
        return OptionsError{QStringLiteral("--listen needs HOST:PORT, not \"%1\"").arg(text)};
    QString host = text.left(colon);
    const QString portText = text.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // toUInt also takes a leading blank or plus sign, so the first character must be a digit:
    // "+9184" is refused. Port 0 passes and asks for any free port.
    if (!ok || port > 65535 || portText.isEmpty() || !portText.front().isDigit())
        return OptionsError{QStringLiteral("--listen: \"%1\" is not a port number").arg(portText)};
    // Without brackets "::1:9184" could be read in two ways, so a bare host that still holds a
    // colon is refused rather than guessed at.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
        return OptionsError{
            QStringLiteral("--listen: an IPv6 address goes in brackets: [%1]:PORT").arg(host)};
    if (host == QLatin1String("localhost"))
        return std::pair{QHostAddress(QHostAddress::LocalHost), quint16(port)};
    QHostAddress address;
    // Reads literal addresses only and looks up no name, which is why localhost has its own case
    // above.
    if (!address.setAddress(host))
        return OptionsError{
            QStringLiteral("--listen: \"%1\" is not an IP address of this machine").arg(host)};
    return std::pair{address, quint16(port)};
}

// Help and Version return before the values are looked at, so no range check below can turn them
// into an error.
std::variant<ExporterCommand, OptionsError> parseExporterArguments(const QStringList& arguments) {
    const ParsedCommandLine parsed = parseCommandLine(arguments, exporterOptionTable());
    ExporterCommand command;
    switch (parsed.action) {
    case ParsedCommandLine::Action::Error:
        return OptionsError{parsed.error};
    case ParsedCommandLine::Action::Help:
        command.action = ExporterCommand::Action::Help;
        return command;
    case ParsedCommandLine::Action::Version:
        command.action = ExporterCommand::Action::Version;
        return command;
    case ParsedCommandLine::Action::Run:
        break;
    }
    const auto listen =
        parseListen(parsed.has(QStringLiteral("--listen")) ? parsed.value(QStringLiteral("--listen"))
                                                           : QLatin1String(DefaultListen));
    if (const auto* error = std::get_if<OptionsError>(&listen))
        return *error;
    command.options.listenAddress = std::get<0>(listen).first;
    command.options.listenPort = std::get<0>(listen).second;
    if (parsed.has(QStringLiteral("--fleet-db"))) {
        command.options.fleetDb = parsed.value(QStringLiteral("--fleet-db"));
        // An empty value is refused because an empty fleetDb already stands for the default path.
        if (command.options.fleetDb.isEmpty())
            return OptionsError{QStringLiteral("--fleet-db needs a FILE")};
    }
    if (parsed.has(QStringLiteral("--interval"))) {
        bool ok = false;
        const int seconds = parsed.value(QStringLiteral("--interval")).toInt(&ok);
        // Both ends are allowed. Text that is no number, or too large for an int, leaves ok false.
        if (!ok || seconds < 5 || seconds > 86400)
            return OptionsError{
                QStringLiteral("--interval needs a number of seconds from 5 to 86400, not \"%1\"")
                    .arg(parsed.value(QStringLiteral("--interval")))};
        command.options.intervalSeconds = seconds;
    }
    if (parsed.has(QStringLiteral("--snmp-port"))) {
        bool ok = false;
        const uint port = parsed.value(QStringLiteral("--snmp-port")).toUInt(&ok);
        // Unlike the listen port, 0 is refused: this port is sent to, where "any free one" has no
        // meaning.
        if (!ok || port == 0 || port > 65535)
            return OptionsError{QStringLiteral("--snmp-port needs a port number from 1 to 65535, not \"%1\"")
                                    .arg(parsed.value(QStringLiteral("--snmp-port")))};
        command.options.snmpPort = quint16(port);
    }
    return command;
}

// The state folder gets its slash here, while settingsPath must already end in one.
// "/var/lib/a:/var/lib/b" gives "/var/lib/a/fleet.db".
QString defaultFleetDb(const QString& stateDirectory, const QString& settingsPath) {
    // systemd may pass several folders separated by ':'; the first is the service's own.
    const QString state = stateDirectory.section(QLatin1Char(':'), 0, 0);
    if (!state.isEmpty())
        return state + QStringLiteral("/fleet.db");
    return settingsPath + QStringLiteral("fleet.db");
}

} // namespace exporter
