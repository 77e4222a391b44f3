#pragma once

// The command line of wrt84-servokit-exporter as a value. Pure.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

struct ProgramOption;

namespace exporter {

// Loopback only unless told otherwise: the exporter answers anyone who reaches it.
inline constexpr char DefaultListen[] = "127.0.0.1:9184";
inline constexpr int DefaultIntervalSeconds = 60;

struct ExporterOptions {
    QHostAddress listenAddress;
    quint16 listenPort = 0; // 0: any free port (the one taken is logged)
    QString fleetDb;        // empty: defaultFleetDb()
    int intervalSeconds = DefaultIntervalSeconds;
    quint16 snmpPort = 161;
};

struct ExporterCommand {
    enum class Action { Run, Help, Version } action = Action::Run;
    ExporterOptions options;
};

struct OptionsError {
    QString message;
};

const QList<ProgramOption>& exporterOptionTable();
QString exporterHelpText();

// `arguments` without the program's name.
std::variant<ExporterCommand, OptionsError> parseExporterArguments(const QStringList& arguments);

// HOST:PORT with HOST dotted IPv4, "localhost", or an IPv6 address in brackets ("[::1]:9184").
std::variant<std::pair<QHostAddress, quint16>, OptionsError> parseListen(const QString& text);

// $STATE_DIRECTORY/fleet.db under systemd (StateDirectory=), else the fleet database the window
// and the command-line tool use: fleet.db in `settingsPath` (the settings folder's wRT84Ref/).
QString defaultFleetDb(const QString& stateDirectory, const QString& settingsPath);

} // namespace exporter
