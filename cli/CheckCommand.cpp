/*
 * Checks one LAN printer for a monitoring system and answers with one status line and an exit
 * code. runCheck parses the arguments, opens a session, asks the printer for its device ID over
 * SNMP and hands the answer to evaluateCheck, which does no input or output and turns the text
 * into a status and its line. Faults of the command line, the network or the answer end as UNKNOWN
 * on the same output path, so the monitor gets a line in those cases too.
 */
#include "cli/CheckCommand.h"

#include "net/IpAddress.h"
#include "platform/Operator.h"
#include "session/PrinterSession.h"
#include "state/DeviceId.h"
#include "state/MachineStateTable.h"
#include "state/SupplyRecords.h"

#include <array>

namespace cli {

namespace {

// There is no default label, so a compiler can warn when a new status lacks a case. Unknown leaves
// the switch and shares the last return, which also covers a value outside the enumeration.
const char* statusWord(CheckStatus status) {
    switch (status) {
    case CheckStatus::Ok:
        return "OK";
    case CheckStatus::Warning:
        return "WARNING";
    case CheckStatus::Critical:
        return "CRITICAL";
    case CheckStatus::Unknown:
        break;
    }
    return "UNKNOWN";
}

// Builds the line without its line end, which the callers add. With empty performance data the bar
// is left out as well, as in the UNKNOWN results.
QString statusLine(CheckStatus status, const QString& text, const QString& performance = QString()) {
    QString line =
        QStringLiteral("WRT84 ") + QLatin1String(statusWord(status)) + QStringLiteral(" - ") + text;
    if (!performance.isEmpty())
        line += QStringLiteral(" | ") + performance;
    return line;
}

// The whole text must be a number: "20" gives 20, while "20%", "" and "101" give nullopt. 0 and
// 100 are both accepted.
std::optional<int> percent(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 100)
        return std::nullopt;
    return value;
}

// Messages of the query (a socket that cannot be made) go to standard error: standard output
// is the status line alone. Nothing is asked.
class QuietOperator final : public Operator {
public:
    explicit QuietOperator(Terminal& terminal) : terminal_(terminal) {}
    MessageAnswer showMessage(const MessageRequest& request) override {
        // CR LF pairs become spaces, so a message broken that way stays on one line of standard
        // error.
        QString text = request.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        terminal_.writeErr(QStringLiteral("wrt84-servokit-cli check: ") + text + QLatin1Char('\n'));
        // Nobody is there to answer, so each question gets Cancel.
        return MessageAnswer::Cancel;
    }
    void showProgress(const ProgressRequest&) override {}
    void hideProgress() override {}
    // The one callback with a live answer: a cancel signal can still end a query under way.
    bool cancelRequested() override { return cancelSignalled(); }
    void beginWait() override {}
    void endWait() override {}

private:
    Terminal& terminal_;
};

} // namespace

// Decides only whether the words belong to this command; the address between "--lan" and "check"
// is not looked at here. "--warning 5 check" is not recognised, since only "--lan ADDRESS" may
// come before the word.
bool isCheckCommand(const QStringList& arguments) {
    if (!arguments.isEmpty() && arguments.front() == QLatin1String("check"))
        return true;
    return arguments.size() >= 3 && arguments[0] == QLatin1String("--lan") &&
           arguments[2] == QLatin1String("check");
}

// Exactly one of help, error or options is set on return. Words are read left to right and the
// first fault ends the reading; a repeated option overwrites its earlier value.
CheckCommandLine parseCheckArguments(const QStringList& arguments) {
    CheckCommandLine result;
    CheckOptions options;
    bool sawCheck = false, sawLan = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // Only the first "check" is the command's name; a second one falls through and is refused
        // as an unknown argument.
        if (word == QLatin1String("check") && !sawCheck) {
            sawCheck = true;
            continue;
        }
        // Help wins over faults further right, but not over one already met on its left.
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            result.help = true;
            return result;
        }
        const bool takesValue = word == QLatin1String("--lan") || word == QLatin1String("--warning") ||
                                word == QLatin1String("--critical");
        if (!takesValue) {
            result.error = QStringLiteral("check: unknown argument \"%1\"").arg(word);
            return result;
        }
        if (i + 1 >= arguments.size()) {
            result.error = QStringLiteral("check: %1 needs a value").arg(word);
            return result;
        }
        // The next word is taken as the value whatever it looks like: "--lan --help" fails as a
        // bad address and does not show the help.
        const QString value = arguments[++i];
        if (word == QLatin1String("--lan")) {
            const std::optional<IPADDR> address = IPADDR::parse(value);
            if (!address) {
                result.error =
                    QStringLiteral("check: --lan needs a dotted-decimal IPv4 address, not \"%1\"").arg(value);
                return result;
            }
            options.address = address->ToString();
            sawLan = true;
        } else {
            const std::optional<int> level = percent(value);
            if (!level) {
                result.error =
                    QStringLiteral("check: %1 needs a percentage from 0 to 100, not \"%2\"").arg(word, value);
                return result;
            }
            (word == QLatin1String("--warning") ? options.warningPercent : options.criticalPercent) = *level;
        }
    }
    if (!sawLan) {
        result.error = QStringLiteral("check: --lan ADDRESS is required");
        return result;
    }
    // Compared after the loop, so the order of the options does not matter and defaults take part:
    // "--critical 30" alone is refused against the default warning of 20. Equal levels pass, and
    // then no cartridge can reach the warning.
    if (options.criticalPercent > options.warningPercent) {
        result.error = QStringLiteral("check: --critical (%1) must not be above --warning (%2)")
                           .arg(options.criticalPercent)
                           .arg(options.warningPercent);
        return result;
    }
    result.options = options;
    return result;
}

QString checkHelpText() {
    return QStringLiteral(
        "Usage: wrt84-servokit-cli check --lan ADDRESS [--warning PCT] [--critical PCT]\n"
        "\n"
        "One printer for a Nagios-style monitoring system: one status line, \"|\" and the\n"
        "performance data (each cartridge's level in percent, the machine state).\n"
        "A cartridge below --warning (default 20) warns, below --critical (default 10) or missing\n"
        "is critical, as is a machine state that needs someone at the printer.\n"
        "Exit status: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN (the printer does not answer, is not\n"
        "of the family, or the command line is wrong).\n");
}

CheckResult evaluateCheck(const std::optional<QString>& deviceId, const QString& address,
                          const CheckOptions& options) {
    // The refusals run from no answer, through a foreign printer, to an unreadable status field;
    // each later step relies on the earlier ones having passed.
    if (!deviceId || deviceId->isEmpty())
        return {CheckStatus::Unknown,
                statusLine(CheckStatus::Unknown,
                           QStringLiteral("%1 does not answer the device-ID query").arg(address))};
    const std::optional<QString> serial = devid::familySerialNumber(*deviceId);
    if (!serial) {
        const devid::Identity identity = devid::readIdentity(*deviceId);
        return {CheckStatus::Unknown,
                statusLine(CheckStatus::Unknown,
                           QStringLiteral("%1 is not a printer of the wRT84 family (%2)")
                               .arg(address, identity.name().isEmpty() ? QStringLiteral("no maker or model")
                                                                       : identity.name()))};
    }
    // A family printer may report an empty serial number; it is then called "printer".
    const QString who =
        (serial->isEmpty() ? QStringLiteral("printer") : *serial) + QStringLiteral(" at ") + address;
    const std::optional<int> state = devid::machineStateCode(*deviceId);
    const std::optional<supplies::SupplyStatus> status = supplies::readSupplyStatus(*deviceId);
    if (!state || !status)
        return {CheckStatus::Unknown,
                statusLine(CheckStatus::Unknown, who + QStringLiteral(": its status field cannot be read"))};

    CheckStatus worst = CheckStatus::Ok;
    QStringList problems;
    // Keeps the highest status, so a warning found after a critical does not lower it. This relies
    // on the enumerators rising from Ok through Warning to Critical.
    const auto raise = [&](CheckStatus level, const QString& problem) {
        worst = std::max(worst, level);
        problems << problem;
    };
    const machinestate::Entry entry = machinestate::entry(*state);
    const QString stateText =
        entry.displayText ? QString::fromLatin1(entry.displayText) : QStringLiteral("state %1").arg(*state);
    // An entry with an explanation marks a state that needs someone at the printer; other states
    // raise nothing.
    if (entry.explanationKey)
        raise(CheckStatus::Critical, QStringLiteral("%1 (state %2)").arg(stateText).arg(*state));

    const std::array<std::pair<const char*, const supplies::InkRecord*>, 4> inks = {
        {{"K", &status->k}, {"C", &status->c}, {"M", &status->m}, {"Y", &status->y}}};
    QStringList levels, performance;
    // In the plugin range syntax "20:" alerts below 20, matching the strict comparisons further
    // down: with the defaults, 20 is OK, 19 and 10 warn, 9 is critical.
    const QString thresholds =
        QStringLiteral(";%1:;%2:;0;100").arg(options.warningPercent).arg(options.criticalPercent);
    for (const auto& [colour, ink] : inks) {
        const QString name = QString::fromLatin1(colour);
        if (!ink->present()) {
            raise(CheckStatus::Critical, QStringLiteral("cartridge %1 missing").arg(name));
            // "U" is the plugin format's undetermined value: the series keeps its place in the
            // graphs without a false 0.
            performance << QStringLiteral("ink_%1=U").arg(name) + thresholds;
            continue;
        }
        // Keeps the reading inside the 0 to 100 announced in the performance data: -3 counts as 0,
        // 120 as 100.
        const int level = std::clamp(ink->inkLevel, 0, 100);
        levels << QStringLiteral("%1 %2%").arg(name).arg(level);
        performance << QStringLiteral("ink_%1=%2%").arg(name).arg(level) + thresholds;
        // Critical is tested first, since a level below it is also below the warning.
        if (level < options.criticalPercent)
            raise(CheckStatus::Critical, QStringLiteral("ink %1 at %2% (below %3%)")
                                             .arg(name)
                                             .arg(level)
                                             .arg(options.criticalPercent));
        else if (level < options.warningPercent)
            raise(
                CheckStatus::Warning,
                QStringLiteral("ink %1 at %2% (below %3%)").arg(name).arg(level).arg(options.warningPercent));
    }
    performance << QStringLiteral("state=%1;;;0").arg(*state);
    // Problems replace the state's text. With the defaults and a quiet state, K 15, C 5, M 60 and
    // Y missing give "ink K at 15% (below 20%), ink C at 5% (below 10%), cartridge Y missing; ink
    // K 15%, C 5%, M 60%", CRITICAL.
    QString text = who + QStringLiteral(": ");
    text += problems.isEmpty() ? stateText : problems.join(QStringLiteral(", "));
    if (!levels.isEmpty())
        text += QStringLiteral("; ink ") + levels.join(QStringLiteral(", "));
    return {worst, statusLine(worst, text, performance.join(QLatin1Char(' ')))};
}

int runCheck(const QStringList& arguments, const DevicePlatform& platform, Terminal& terminal,
             const QString& settingsPath) {
    const CheckCommandLine command = parseCheckArguments(arguments);
    if (command.help) {
        terminal.writeOut(checkHelpText());
        return int(CheckStatus::Ok);
    }
    if (!command.options) {
        // The fault goes to standard output, where the monitor reads its status line.
        terminal.writeOut(statusLine(CheckStatus::Unknown, command.error) + QLatin1Char('\n'));
        return int(CheckStatus::Unknown);
    }
    QuietOperator op(terminal);
    Texts texts;
    PrinterSession session(platform, op, texts, settingsPath);
    QString adapter;
    session.lan.Eth_GetLocalIPAddressAndSubnetMask(adapter);
    // Without an adapter the check stops before the query, so the line blames this machine's
    // network and not the printer.
    if (adapter.isEmpty()) {
        terminal.writeOut(
            statusLine(CheckStatus::Unknown, QStringLiteral("no active IPv4 adapter: nothing was sent to %1")
                                                 .arg(command.options->address)) +
            QLatin1Char('\n'));
        return int(CheckStatus::Unknown);
    }
    QString deviceId;
    // Any result but 1 counts as no answer, and whatever the call left in deviceId is then
    // ignored.
    const bool answered = session.lan.SNMP_GetDeviceID(deviceId, command.options->address) == 1;
    const CheckResult result = evaluateCheck(answered ? std::optional<QString>(deviceId) : std::nullopt,
                                             command.options->address, *command.options);
    terminal.writeOut(result.line + QLatin1Char('\n'));
    return int(result.status);
}

} // namespace cli
