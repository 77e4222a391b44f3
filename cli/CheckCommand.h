#pragma once

// `wrt84-servokit-cli check --lan ADDRESS [--warning PCT] [--critical PCT]`: one printer for a
// Nagios-style monitoring system. One status line on standard output ("WRT84 WARNING - ..."),
// then "|" and the performance data (each cartridge's level, the machine state), and the exit
// status the plugin interface knows: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (no answer, not of
// the family, a wrong command line). The evaluation is pure; the query is the session's
// single-printer SNMP device-ID query.

#include "cli/Terminal.h"
#include "platform/Platform.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

enum class CheckStatus : int { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

struct CheckOptions {
    QString address;
    int warningPercent = 20;  // a cartridge below this warns
    int criticalPercent = 10; // below this it is critical
};

struct CheckCommandLine {
    bool help = false;
    std::optional<CheckOptions> options;
    QString error; // set when neither help nor options
};

// Whether `arguments` (without the program's name) are a check: "check" is the first word, or
// follows `--lan ADDRESS`.
bool isCheckCommand(const QStringList& arguments);
CheckCommandLine parseCheckArguments(const QStringList& arguments);
QString checkHelpText();

struct CheckResult {
    CheckStatus status = CheckStatus::Unknown;
    QString line; // the whole output line, without its line end
};

// The device-ID string the printer at `address` answered with; nullopt when it did not answer.
CheckResult evaluateCheck(const std::optional<QString>& deviceId, const QString& address,
                          const CheckOptions& options);

// The whole command: parses, asks the printer once, writes the line. The exit status.
int runCheck(const QStringList& arguments, const DevicePlatform& platform, Terminal& terminal,
             const QString& settingsPath);

} // namespace cli
