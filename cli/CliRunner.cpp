/*
 * Turns one parsed command line into output and an exit status. CliRunner::run() answers a wrong
 * line, help and version itself; for the rest it builds a Run, and execute() starts the recording,
 * takes a password or job, passes the gates of the command's row in Commands and calls its method.
 * Each step returns an empty Result to go on or a CliError to stop, while what was read gathers in
 * `result` and is printed as JSON beside the error. The time limit and Ctrl+C both reach the
 * operator as one stop request, so a time-out first looks like a cancel and is renamed at the end.
 */
#include "cli/CliRunner.h"

#include "cli/CliOutcome.h"
#include "cli/CliTexts.h"
#include "cli/ReportCommand.h"
#include "cli/TerminalOperator.h"
#include "functions/AdminPassword.h"
#include "functions/FlowRequest.h"
#include "functions/MarginWord.h"
#include "functions/ServiceRules.h"
#include "link/RecordingTransport.h"
#include "link/TrafficTrace.h"
#include "net/DiscoveryProbe.h"
#include "net/IpTextRules.h"
#include "platform/ProgramOptions.h"
#include "session/PrinterSession.h"
#include "state/MachineStateTable.h"
#include "state/StatusPage.h"

#include <BuildSettings.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <memory>
#include <optional>

namespace cli {

namespace {

// Print jobs are sent whole; a file beyond this is no job of this printer.
constexpr qint64 MaxJobFileMiB = 256;
// 268435456 bytes. The MiB figure stays a constant of its own because the too-large message shows
// it. A job of exactly this size passes loadJob(); one byte more is refused.
constexpr qint64 MaxJobFileBytes = MaxJobFileMiB * 1024 * 1024;
// A watch sleeps in slices so that Ctrl+C ends it at once.
constexpr quint32 WatchSliceMs = 100;

// How a step of a command ended: nullopt when it did its job.
using Result = std::optional<CliError>;
// Empty means "go on", so `if (Result ended = ...)` is entered when the step failed. That is the
// reverse of Outcome, which tests true when the operation worked; mind the difference where both
// meet in one method.
Result ok() {
    return std::nullopt;
}

// The C locale keeps the text the same whatever the regional settings of the machine are, so
// scripts can read it.
QString mm(qint32 tenths) {
    return margins::formatTenths(tenths, QLocale::c());
}

// Dividing by 10.0 keeps the fraction that an integer division would drop: -15 tenths become -1.5.
double mmValue(qint32 tenths) {
    return tenths / 10.0;
}

// Splits a text of the session into trimmed lines and drops the blank ones: "A\r\n\r\n B" gives
// "A" and "B". An empty text gives an empty list, so callers can loop over it without a test.
QStringList lines(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList out;
    for (const QString& line : plain.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    }
    return out;
}

// A text without content becomes an empty array, not null, so a reader of the JSON finds a list
// under the key in either case.
QJsonArray jsonLines(const QString& text) {
    return QJsonArray::fromStringList(lines(text));
}

// Qt ends indented JSON with a line break but not compact JSON. The break is added for the compact
// form so that documents written one after another stay one to a line.
QString jsonText(const QJsonObject& document, bool compact) {
    const QByteArray bytes =
        QJsonDocument(document).toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
    return QString::fromUtf8(compact ? bytes + '\n' : bytes);
}

// A value the printer did not give is null, never a placeholder.
QJsonValue orNull(const QString& value) {
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}

// What one run holds: the texts, the operator, the session and the output being built.
class Run {
public:
    // `stop`: Ctrl+C or the bound; `timedOut`: the bound alone.
    Run(const Invocation& invocation, const DevicePlatform& platform, Terminal& terminal,
        std::function<bool()> stop, std::function<bool()> timedOut, const QString& settingsPath,
        const LangRes& tables)
        : inv(invocation), tables_(tables), op(terminal, std::move(stop), invocation.language, tables),
          terminal_(terminal), clock_(platform.clock), events_(platform.events),
          timedOut_(std::move(timedOut)) {
        // The initialisers above use the constructor's parameters and not members such as
        // terminal_, because op is declared before those and is therefore initialised before they
        // are.
        texts.langRes = tables;
        texts.setLanguage(invocation.language);
        op.assumeYes = invocation.yes;
        op.quiet = invocation.quiet;
        if (invocation.trace) {
            // Latin-1 maps each byte to one character, so a trace line with bytes that are not
            // valid UTF-8 still comes out whole.
            trace_ = std::make_unique<TrafficTrace>(
                [&terminal](const QByteArray& line) { terminal.writeErr(QString::fromLatin1(line + '\n')); });
        }
        // Made last because it is handed op and texts, which by now have their language and the
        // --yes and --quiet flags.
        session = std::make_unique<PrinterSession>(platform, op, texts, settingsPath);
    }

    // How the run ended; `result` holds what was read before.
    Result execute();

    // A reference: the Invocation must outlive this object. CliRunner::run() keeps to that by
    // building and using the Run within one call.
    const Invocation& inv;
    const LangRes& tables_;
    Texts texts;
    TerminalOperator op;
    std::unique_ptr<PrinterSession> session;
    // Filled before a command decides how it ended where there is something to show, so a failed
    // command can still hand over what it read. marginsSet(), for one, stores the values the
    // printer holds and then compares them.
    QJsonObject result;

private:
    // What the tool needs of the printer before a command: none, one of the family, or one of the
    // family that is idle.
    enum class Gate { None, Family, Idle };
    // One row of the table: execute() finds it by `command`, passes the checks that `gate` asks
    // for and calls `run` on itself through the member pointer.
    struct Dispatch {
        Command command;
        Gate gate;
        Result (Run::*run)();
    };
    static const Dispatch Commands[];

    // Two sources of words: tx() takes the tool's own messages by Msg, T() takes the session's
    // texts by their string key.
    QString tx(Msg key, const QStringList& args = {}) const { return text(key, inv.language, args, tables_); }
    QString T(const char* key) const { return texts.Text(key); }
    CliError failure(ErrorKind kind, const QString& message) const {
        CliError error;
        error.kind = kind;
        error.message = message;
        return error;
    }
    Result failWith(ErrorKind kind, Msg key, const QStringList& args = {}) const {
        return failure(kind, tx(key, args));
    }
    // As failWith, for a reason the session has told on standard error already.
    Result told(ErrorKind kind, const QString& message) const {
        // The session's text may span lines and is folded into one here: "A\r\nB" becomes "A B".
        // With alreadyTold set, CliRunner::run() does not print the message a second time, except
        // under --quiet; the JSON error carries it in both cases.
        CliError error = failure(kind, lines(message).join(QLatin1Char(' ')));
        error.alreadyTold = true;
        return error;
    }
    // Writes whatever the mode is, so callers ask for !inv.json first. A plain line in a JSON run
    // would spoil the document on the same stream.
    void say(const QString& line) { terminal_.writeOut(line + QLatin1Char('\n')); }
    // A line for the person beside the result: not in JSON runs, not under --quiet.
    void note(const QString& line) {
        if (!inv.json && !inv.quiet)
            terminal_.writeErr(line + QLatin1Char('\n'));
    }
    // "Caption:" padded so that the values of a block line up.
    static QString label(const QString& caption) {
        // Pads to 19 characters: a caption of five letters and its colon get 13 spaces. A longer
        // caption is not cut, it just pushes its value to the right. An empty caption gives 19
        // spaces, which puts a continuation line under the value above it.
        return (caption.isEmpty() ? QString() : caption + QLatin1Char(':')).leftJustified(19);
    }
    QString label(Msg key) const { return label(tx(key)); }

    Result selectPrinter();
    Result checkFamily();
    Result checkIdle();
    // How a session's operation ended, told in the tool's words; the session's own message of a
    // refusal (`toldText`) stays the message where there is one.
    Result fromSession(const Outcome& outcome, const QString& toldText = QString());
    Result routineEnd(const Outcome& outcome);

    Result list();
    Result discover();
    Result status();
    Result watch();
    Result statusOrWatch() { return inv.watch ? watch() : status(); }
    Result identification();
    Result marginsGet();
    Result marginsSet();
    Result settingsGet();
    Result settingsSet();
    Result pageCount();
    Result routine();
    Result recoverSkew();
    Result setAddress();
    Result loadJob();
    Result sendJob();
    Result report() { return runReport(*session, inv, terminal_, result); }
    Result askPassword();
    QJsonObject settingsJson(const MediaSettingValues& values) const;
    void sayMargins(const margins::MarginPair& pair);

    Result startRecording();
    void endRecording();

    // The members from here on are declared after op and session, so they are initialised after
    // them and destroyed before them.
    Terminal& terminal_;
    Clock& clock_;
    EventPump& events_;
    std::function<bool()> timedOut_;
    std::unique_ptr<TrafficTrace> trace_;
    // Destroyed before trace_, which it feeds, but also before the session, whose connection holds
    // a plain pointer to it. That is why endRecording() detaches it first.
    std::unique_ptr<TrafficRecorder> recorder_;
    // Filled by loadJob() before a printer is chosen and sent by sendJob() once the gates are
    // passed.
    QByteArray job_;
};

// The commands on a printer, and what each needs of it first. A new command adds its row.
const Run::Dispatch Run::Commands[] = {
    {Command::Status, Gate::Family, &Run::statusOrWatch},
    {Command::Id, Gate::Idle, &Run::identification},
    {Command::MarginsGet, Gate::Idle, &Run::marginsGet},
    {Command::MarginsSet, Gate::Idle, &Run::marginsSet},
    {Command::SettingsGet, Gate::Idle, &Run::settingsGet},
    {Command::SettingsSet, Gate::Idle, &Run::settingsSet},
    {Command::PageCount, Gate::Idle, &Run::pageCount},
    {Command::Clean, Gate::Idle, &Run::routine},
    {Command::Print, Gate::Idle, &Run::routine},
    {Command::Align, Gate::Idle, &Run::routine},
    {Command::RecoverSkew, Gate::Idle, &Run::recoverSkew},
    {Command::SetAddress, Gate::Idle, &Run::setAddress},
    {Command::SendJob, Gate::Idle, &Run::sendJob},
    // The report also tells a busy printer: what it could not read, it names.
    {Command::Report, Gate::Family, &Run::report},
    {Command::List, Gate::None, &Run::list},
    {Command::Discover, Gate::None, &Run::discover},
};

// ------------------------------------------------------------------- the chosen printer

Result Run::fromSession(const Outcome& outcome, const QString& toldText) {
    // An outcome that is done has no kind and becomes the empty Result, so a command can end with
    // `return fromSession(outcome)` for success and failure alike.
    const std::optional<ErrorKind> kind = kindOf(outcome);
    if (!kind)
        return ok();
    // The tool's words for a kind; a busy device, a failure and a refused address change keep
    // what the session told.
    struct Words {
        ErrorKind kind;
        Msg text;
    };
    // Kinds with one fixed sentence. A kind that is not listed leaves `message` empty and is
    // settled by the tests below or by the fallback after them.
    static constexpr Words Said[] = {
        {ErrorKind::NotFound, Msg::PrinterNotFound}, {ErrorKind::OtherMake, Msg::WrongPrinter},
        {ErrorKind::NoAdapter, Msg::NoAdapter},      {ErrorKind::NoAnswer, Msg::NoAnswer},
        {ErrorKind::Cancelled, Msg::Cancelled},
    };
    // Text first, then number: the order in which checkIdle() fills the same PrinterBusy message.
    const QStringList state{outcome.stateText, QString::number(outcome.state)};
    QString message;
    for (const Words& words : Said) {
        if (words.kind == *kind)
            message = tx(words.text);
    }
    // Busy has two causes. A printer that is not idle gets its state named here; a busy device of
    // another cause matches nothing in this chain, so the message stays empty and the session's
    // own text can be used.
    if (*kind == ErrorKind::Busy && outcome.refusal == Refusal::NotIdle)
        message = tx(Msg::PrinterBusy, state);
    else if (*kind == ErrorKind::Interrupted)
        message = tx(Msg::Interrupted, state);
    else if (*kind == ErrorKind::Usage)
        message = tx(outcome.refusal == Refusal::InvalidInput ? Msg::CheckAddress : Msg::RoutineFailed);
    // Order of preference: the tool's sentence, then what the session told, then the general
    // RoutineFailed. The middle case goes through told(), so its text is not printed twice.
    CliError error;
    if (!message.isEmpty())
        error = failure(*kind, message);
    else if (!toldText.isEmpty())
        error = *told(*kind, toldText);
    else
        error = failure(*kind, tx(Msg::RoutineFailed));
    // A negative state means that none was seen. The field then stays unset instead of carrying a
    // code that the printer did not give.
    if (outcome.state >= 0 && (*kind == ErrorKind::Busy || *kind == ErrorKind::Interrupted)) {
        error.state = outcome.state;
        error.stateText = outcome.stateText;
    }
    // Failed can stem from a step that broke off or from a refusal with no kind of its own. `step`
    // takes the name of whichever it was, so the JSON error tells where it stopped in both cases.
    if (*kind == ErrorKind::Failed)
        error.step = QLatin1String(outcome.kind == OutcomeKind::Failed ? failedStepName(outcome.step)
                                                                       : refusalName(outcome.refusal));
    return error;
}

// A routine's Cancel may be the tool's own answer to a prompt: without paper under --yes, or
// with nobody at the terminal.
Result Run::routineEnd(const Outcome& outcome) {
    // Ctrl+C and a Cancel that a person answered go first and stay a cancel, even when one of the
    // flags below is set too. Otherwise missing paper ends as Failed and a prompt nobody could
    // answer as Usage, each with its own message.
    if (outcome.kind == OutcomeKind::Cancelled && !op.cancelRequested() && !op.answeredCancel) {
        if (op.declinedForPaper)
            return failWith(ErrorKind::Failed, Msg::PaperNeeded);
        if (op.unanswered)
            return failWith(ErrorKind::Usage, Msg::PromptNeedsAnswer);
    }
    return fromSession(outcome);
}

// Points the session's connection at the target of the command line and then asks it to refresh
// the port. It has to run before checkFamily() and checkIdle(), which question the printer over
// the port set here. `where` serves the error messages alone.
Result Run::selectPrinter() {
    PrinterSession& s = *session;
    const Target& target = inv.target;
    QString where;
    switch (target.kind) {
    case TargetKind::Usb:
        s.connection.setPort(PortKind::Usb);
        // A path given on the command line is taken as it is, without a listing, so several
        // connected printers are no obstacle in this case.
        if (!target.usbPath.isEmpty()) {
            s.connection.chooseUsbPath(target.usbPath);
        } else {
            s.usb.EnumerateMultiUSBPorts(false);
            // USBPrinterList and KVTSeriesUSBDevFilePathArray run in parallel: index i in one is
            // the same printer as index i in the other.
            const QStringList& entries = s.usb.USBPrinterList;
            // With several printers the tool does not pick one. It ends as a usage error whose
            // message lists each path with its entry, so that the operator can repeat the command
            // with the right path.
            if (entries.size() > 1) {
                QStringList choices;
                for (int i = 0; i < entries.size(); ++i)
                    choices
                        << QStringLiteral("  %1  %2").arg(s.usb.KVTSeriesUSBDevFilePathArray[i], entries[i]);
                return failWith(ErrorKind::Usage, Msg::SeveralUsbPrinters, {choices.join(QLatin1Char('\n'))});
            }
            // No entry means "not found" unless the listing met a device it could not open. In
            // that case nothing is returned here, and the code after the switch gives the reason,
            // NoAccess or Busy.
            if (entries.size() == 1) {
                s.usb.USBPrinterListIndex = 0;
                s.connection.chooseUsbPrinter(entries[0], s.usb.KVTSeriesUSBDevFilePathArray[0]);
            } else if (!s.connection.usbNoAccessTold() && !s.connection.usbBusyTold()) {
                return failWith(ErrorKind::NotFound, Msg::NoUsbPrinter);
            }
        }
        where = s.connection.chosen().usbPath;
        break;
    case TargetKind::Lan:
        // Checked before the connection is touched, so a badly written address ends as a usage
        // error and no port is set.
        if (!is_valid_ip(target.lanAddress.toUtf8()))
            return failWith(ErrorKind::Usage, Msg::BadAddress, {target.lanAddress});
        s.connection.setPort(PortKind::Lan);
        s.connection.chooseLanPrinter(target.lanAddress);
        where = target.lanAddress;
        break;
    case TargetKind::Saved:
        // The file name is appended straight to settingsPath, so a path that names a folder must
        // end with its separator. With no saved choice the run stops here instead of going on with
        // whatever port the session starts with.
        if (!QFile::exists(s.context.settingsPath + QStringLiteral("PortSetting.txt")))
            return failWith(ErrorKind::Usage, Msg::NoPortChosen);
        s.loadSettings();
        if (s.connection.port() == PortKind::Usb) {
            s.usb.EnumerateMultiUSBPorts(true);
            where = s.connection.chosen().usbEntry;
        } else {
            where = s.connection.chosen().lanAddress;
        }
        break;
    }
    // Success ends the method; what follows just finds the best reason for the failure.
    if (s.connection.App_RefreshPrinterPort())
        return ok();
    // A device that is there but refused: the session has told why, with its path and the hint.
    // The listing may have found the refused device when no path was chosen.
    LinkError reason = s.connection.presence();
    // The two flags belong to USB, so they count only when that is the chosen port. They override
    // presence(), and NoAccess is asked before Busy.
    if (s.connection.port() == PortKind::Usb && s.connection.usbNoAccessTold())
        reason = LinkError::NoAccess;
    else if (s.connection.port() == PortKind::Usb && s.connection.usbBusyTold())
        reason = LinkError::Busy;
    switch (reason) {
    case LinkError::NoAccess:
        return told(ErrorKind::NoAccess, T("String_UsbNoAccess").arg(where));
    case LinkError::Busy:
        return told(ErrorKind::Busy, T("String_UsbBusy").arg(where));
    case LinkError::NoAdapter:
        // Over the LAN without an adapter the printer was not what was missing.
        return fromSession(Outcome::refused(Outcome::refusalOf(reason)));
    default:
        // The place is added after a colon when one is known. It can be empty, for example when no
        // single USB device was chosen, and then the message stands without a dangling colon.
        return failure(ErrorKind::NotFound, tx(Msg::PrinterNotFound) +
                                                (where.isEmpty() ? QString() : QStringLiteral(": ") + where));
    }
}

// Tells two failures apart by the device ID. An empty ID means that nothing identified itself and
// ends as NotFound; an ID whose name is not accepted ends as OtherMake, with the name that was
// read in the message.
Result Run::checkFamily() {
    PrinterStatus& status = session->status;
    if (status.Printer_GetPrinterName(true))
        return ok();
    if (status.state.PrinterDevIDStr.isEmpty())
        return failWith(ErrorKind::NotFound, Msg::PrinterNotFound);
    return failure(ErrorKind::OtherMake, tx(Msg::WrongPrinter) + QLatin1Char(' ') +
                                             tx(Msg::NotOfFamily, {status.state.PrinterName}));
}

// The window offers a printer operation only while the printer is idle.
Result Run::checkIdle() {
    PrinterStatus& status = session->status;
    // Asked before the message is built, because PrinterMSString is read from the same status
    // right after it. The code and the text also go into the error as fields, so a JSON reader
    // need not pick them out of the sentence.
    const int state = status.Printer_GetPrinterMS(false);
    if (state == machinestate::Idle)
        return ok();
    CliError busy = failure(ErrorKind::Busy,
                            tx(Msg::PrinterBusy, {status.state.PrinterMSString, QString::number(state)}));
    busy.state = state;
    busy.stateText = status.state.PrinterMSString;
    return busy;
}

// ------------------------------------------------------------------------- the commands

Result Run::list() {
    PrinterSession& s = *session;
    s.usb.EnumerateMultiUSBPorts(false);
    QJsonArray printers;
    for (int i = 0; i < s.usb.USBPrinterList.size(); ++i) {
        const QString& entry = s.usb.USBPrinterList[i];
        const QString& path = s.usb.KVTSeriesUSBDevFilePathArray[i];
        // The serial is what follows the last underscore: "A_B_123" gives "123". An entry without
        // an underscore is taken whole.
        printers.append(QJsonObject{{QStringLiteral("path"), path},
                                    {QStringLiteral("entry"), entry},
                                    {QStringLiteral("serial"), entry.section(QLatin1Char('_'), -1)}});
        if (!inv.json)
            say(path + QStringLiteral("  ") + entry);
    }
    // Stored before the test for an empty list, so the JSON has the "printers" key, as an empty
    // array, even when an error follows.
    result.insert(QStringLiteral("printers"), printers);
    if (printers.isEmpty()) {
        // Finding nothing is a normal answer and ends with success and a note. Finding a device
        // that may not be opened is an error, since the list would otherwise look complete.
        if (s.connection.usbNoAccessTold())
            return told(ErrorKind::NoAccess, tx(Msg::NoUsbPrinter));
        note(tx(Msg::NoUsbPrinter));
    }
    return ok();
}

Result Run::discover() {
    const Outcome scanned = session->discovery.Eth_ScanPrinters(inv.variant);
    QJsonArray printers;
    // Printers that were found are listed whatever the outcome says; a scan that failed part of
    // the way still shows them, and its error is returned at the end.
    for (const QString& entry : scanned.printersFound) {
        const QString address = lan::entryAddress(entry);
        // The serial is the text before the first ">", without the spaces around it; an entry with
        // no ">" is taken whole.
        const QString serial = entry.section(QLatin1Char('>'), 0, 0).trimmed();
        printers.append(
            QJsonObject{{QStringLiteral("address"), address}, {QStringLiteral("serial"), serial}});
        if (!inv.json)
            say(address + QStringLiteral("  ") + serial);
    }
    result.insert(QStringLiteral("printers"), printers);
    // The scan told the missing adapter and a failed socket step in these words already.
    if (scanned.refusal == Refusal::NoAdapter)
        return told(ErrorKind::NoAdapter, T("String_NoActiveAdapter"));
    // `detail` goes along as the session's own text, so a failed scan keeps its precise reason and
    // does not fall back to the general sentence.
    return fromSession(scanned, scanned.detail);
}

Result Run::status() {
    PrinterStatus& status = session->status;
    // Both calls come before statusPageTexts(), which turns the state they leave behind into
    // words. `st` is a reference to that same state and not a copy.
    status.Printer_GetPrinterMS(false);
    status.App_DisplayPrinterStatusInfo();
    const PrinterState& st = status.state;
    const StatusPageTexts page = statusPageTexts(st, texts);

    QJsonObject printer{{QStringLiteral("name"), st.PrinterName},
                        {QStringLiteral("manufacturer"), st.PrinterMfgStr},
                        {QStringLiteral("model"), st.PrinterModelStr},
                        {QStringLiteral("serial"), st.PrinterSerialNumStr},
                        {QStringLiteral("description"), st.PrinterDesStr}};
    QJsonObject machine{{QStringLiteral("code"), st.Printer_MachineState},
                        {QStringLiteral("text"), st.PrinterMSString},
                        {QStringLiteral("idle"), st.Printer_MachineState == machinestate::Idle},
                        {QStringLiteral("explanation"), jsonLines(st.PrinterMSErrorStr)}};
    result.insert(QStringLiteral("printer"), printer);
    result.insert(QStringLiteral("state"), machine);

    if (!inv.json) {
        say(label(Msg::LabelPrinter) + st.PrinterName);
        say(label(Msg::LabelManufacturer) + st.PrinterMfgStr);
        say(label(Msg::LabelModel) + st.PrinterModelStr);
        say(label(T("String_SerialCaptionLabel")) + st.PrinterSerialNumStr);
        say(label(Msg::LabelState) +
            QStringLiteral("%1 (%2)").arg(st.PrinterMSString).arg(st.Printer_MachineState));
        // The explanation may have several lines; the empty label indents each of them to the
        // column of the state above.
        for (const QString& line : lines(st.PrinterMSErrorStr))
            say(label(QString()) + line);
    }

    QJsonArray heads;
    QJsonArray inks;
    // Without supplies both arrays stay empty but are still put into the result below, so the keys
    // are there in either case.
    if (page.supplies) {
        const StatusPageTexts::Supplies& sup = *page.supplies;
        const supplies::PartNumbers& parts = page.partNumbers;
        // The rows hold references into the printer's state and `page`. They copy nothing and must
        // not outlive this block.
        struct Head {
            const char* slot;
            const supplies::PrintheadRecord& record;
            const QString& health;
            const QString& part;
        };
        const Head headRows[] = {{"KY", st.supplies.ky, sup.kyHealth, parts.ky},
                                 {"MC", st.supplies.mc, sup.mcHealth, parts.mc}};
        struct Ink {
            const char* colour;
            const supplies::InkRecord& record;
            const QString& health;
            const QString& level;
            const QString& part;
        };
        const Ink inkRows[] = {{"K", st.supplies.k, sup.kHealth, sup.kLevel, parts.k},
                               {"C", st.supplies.c, sup.cHealth, sup.cLevel, parts.c},
                               {"M", st.supplies.m, sup.mHealth, sup.mLevel, parts.m},
                               {"Y", st.supplies.y, sup.yHealth, sup.yLevel, parts.y}};
        if (!inv.json)
            say(T("String_SupplyStatusGroupBox") + QLatin1Char(':'));
        for (const Head& head : headRows) {
            heads.append(QJsonObject{{QStringLiteral("slot"), QLatin1String(head.slot)},
                                     {QStringLiteral("present"), head.record.present()},
                                     {QStringLiteral("health"), head.health},
                                     {QStringLiteral("health_code"), head.record.penHealth},
                                     {QStringLiteral("part"), head.part}});
            if (!inv.json)
                say(QStringLiteral("  %1   %2  (%3)").arg(QLatin1String(head.slot), head.health, head.part));
        }
        for (const Ink& ink : inkRows) {
            // A missing cartridge gets a null level, so that it cannot be mistaken for one that is
            // present and reads 0.
            const bool present = ink.record.present();
            inks.append(QJsonObject{
                {QStringLiteral("colour"), QLatin1String(ink.colour)},
                {QStringLiteral("present"), present},
                {QStringLiteral("level_percent"), present ? QJsonValue(ink.record.inkLevel) : QJsonValue()},
                {QStringLiteral("health"), ink.health},
                {QStringLiteral("health_code"), ink.record.inkHealth},
                {QStringLiteral("part"), ink.part}});
            // The level is trimmed and then set to the right of four columns, so a text of three
            // characters gets one space in front and the health column stays straight.
            if (!inv.json)
                say(QStringLiteral("  %1  %2  %3  (%4)")
                        .arg(QLatin1String(ink.colour), ink.level.trimmed().rightJustified(4), ink.health,
                             ink.part));
        }
    }
    result.insert(QStringLiteral("printheads"), heads);
    result.insert(QStringLiteral("cartridges"), inks);
    // No message part gives empty texts, which become empty arrays in the JSON and print nothing
    // below.
    const QString errors = page.messages ? page.messages->errors : QString();
    const QString media = page.messages ? page.messages->media : QString();
    result.insert(QStringLiteral("errors"), jsonLines(errors));
    result.insert(QStringLiteral("media"), jsonLines(media));
    if (!inv.json) {
        if (!lines(errors).isEmpty()) {
            say(T("String_ErrorStatusGroupBox") + QLatin1Char(':'));
            for (const QString& line : lines(errors))
                say(QStringLiteral("  ") + line);
        }
        for (const QString& line : lines(media))
            say(label(Msg::LabelMedia) + line);
    }
    return ok();
}

// The state as the status bar and the error box show it; null while the printer gives no
// device ID.
Result Run::watch() {
    PrinterStatus& status = session->status;
    // Times are differences of an unsigned 32-bit tick count, which stay right when the counter
    // wraps: a start of 4294967280 and a present tick of 16 give 32 ms.
    const quint32 start = clock_.tickCount();
    // Empty until the first pass, so the first state is shown whatever it is; after that, changes
    // alone are.
    std::optional<QJsonObject> shown;
    for (;;) {
        const int code = status.Printer_GetPrinterMS(true);
        QJsonObject now;
        QString line;
        // A printer that is gone does not end the watch. It is shown as a state of its own, so
        // switching it off and on again appears as changes.
        if (code == machinestate::NoDeviceId) {
            now.insert(QStringLiteral("state"), QJsonValue());
            line = tx(Msg::PrinterNotFound);
        } else {
            status.showPrinterStatusInfo(false);
            const PrinterState& st = status.state;
            const StatusPageTexts page = statusPageTexts(st, texts);
            const QString errors = page.messages ? page.messages->errors : QString();
            now.insert(QStringLiteral("state"),
                       QJsonObject{{QStringLiteral("code"), code},
                                   {QStringLiteral("text"), st.PrinterMSString},
                                   {QStringLiteral("idle"), code == machinestate::Idle},
                                   {QStringLiteral("explanation"), jsonLines(st.PrinterMSErrorStr)}});
            now.insert(QStringLiteral("errors"), jsonLines(errors));
            // Begins with the state and its code and then gathers the further lines. With the
            // explanation A, B and the errors B, C the line reads "state (code) | A | B | C".
            QStringList parts{QStringLiteral("%1 (%2)").arg(st.PrinterMSString).arg(code)};
            // The error box often repeats the state's explanation: each line once.
            for (const QString& more : lines(st.PrinterMSErrorStr) + lines(errors)) {
                if (!parts.contains(more))
                    parts << more;
            }
            line = parts.join(QStringLiteral(" | "));
        }
        // The comparison leaves the time out: elapsed_ms goes into a copy further down. Were it
        // part of `now`, each poll would differ from the last and be printed.
        if (!shown || *shown != now) {
            shown = now;
            const quint32 elapsed = clock_.tickCount() - start;
            if (inv.json) {
                QJsonObject document = now;
                document.insert(QStringLiteral("elapsed_ms"), qint64(elapsed));
                // Compact whatever the command line asked for, so that a reader can take the
                // stream line by line, one document to a line.
                terminal_.writeOut(jsonText(document, true));
            } else {
                say(QStringLiteral("[%1 s] ").arg(elapsed / 1000.0, 7, 'f', 1) + line);
            }
        }
        // Ctrl+C is the way a watch ends; a bound that came first is told as one.
        for (quint32 waited = 0; waited < quint32(inv.intervalMs); waited += WatchSliceMs) {
            // cancelRequested() is true for Ctrl+C and for the time limit alike. The limit ends
            // the watch with an error that names it in seconds, 1500 ms as 1.5; Ctrl+C ends it as
            // a success.
            if (op.cancelRequested())
                return timedOut_() ? Result(failWith(ErrorKind::Timeout, Msg::TimedOut,
                                                     {QString::number(inv.timeoutMs.value_or(0) / 1000.0)}))
                                   : ok();
            events_.processEvents();
            // The last slice is cut to what is left: an interval of 250 ms sleeps 100, 100 and 50.
            clock_.sleep(qMin(WatchSliceMs, quint32(inv.intervalMs) - waited));
        }
    }
}

Result Run::identification() {
    IdentificationPage& id = session->identification;
    const Outcome read = id.App_GetPrinterID();
    const PrinterIdentification& page = id.page;
    const bool firmwareRead = read.firmwareLine.has_value();
    // The revision is asked for only when the firmware line was read. -1 stands for "not read",
    // and the test `svn > 1` below turns it, like 0 and 1, into null.
    const int svn = firmwareRead ? id.Printer_GetPrinterSvnRev() : -1;
    const QString sku =
        session->status.state.oem.RearSheetFeederSKU ? QStringLiteral("SF-SKU") : QStringLiteral("L-SKU");
    // What the printer did not give is null, never the page's "?".
    const auto value = [](const std::optional<QString>& text) { return text ? orNull(*text) : QJsonValue(); };
    // Filled before the outcome is judged, so a read that broke off still delivers the fields it
    // got. The plain lines below use `page` instead, which has its own mark for a missing value.
    result =
        QJsonObject{{QStringLiteral("manufacturer"), orNull(session->status.state.PrinterMfgStr)},
                    {QStringLiteral("model"), orNull(session->status.state.PrinterModelStr)},
                    {QStringLiteral("serial"), orNull(session->status.state.PrinterSerialNumStr)},
                    {QStringLiteral("firmware_line"), value(read.firmwareLine)},
                    {QStringLiteral("firmware"), firmwareRead ? orNull(id.FirmwareVersionStr) : QJsonValue()},
                    {QStringLiteral("flow"), firmwareRead ? orNull(id.FlowVersionStr) : QJsonValue()},
                    {QStringLiteral("source_revision"), svn > 1 ? QJsonValue(svn) : QJsonValue()},
                    {QStringLiteral("sku"), sku},
                    {QStringLiteral("mac"), value(read.macAddress)}};
    if (!inv.json) {
        say(label(Msg::LabelManufacturer) + page.manufacturer);
        say(label(Msg::LabelModel) + page.model);
        say(label(T("String_SerialCaptionLabel")) + page.serial);
        say(label(T("String_FmwCaptionLabel")) + page.firmwareLine);
        say(label(QStringLiteral("MAC")) + page.macAddress);
    }
    // The read can succeed as a whole and still bring no firmware line; that is told as no answer.
    // A missing MAC address is not tested and shows just as null.
    if (!firmwareRead && read)
        return failWith(ErrorKind::NoAnswer, Msg::NoAnswer);
    return fromSession(read);
}

void Run::sayMargins(const margins::MarginPair& pair) {
    // Replaces the whole result. marginsGet() and marginsSet() both end up here, so they give the
    // same two keys.
    result = QJsonObject{{QStringLiteral("left_mm"), mmValue(pair.leftTenths)},
                         {QStringLiteral("top_mm"), mmValue(pair.topTenths)}};
    if (!inv.json)
        say(QStringLiteral("left %1 mm, top %2 mm").arg(mm(pair.leftTenths), mm(pair.topTenths)));
}

Result Run::marginsGet() {
    const Outcome read = session->margins.App_GetMarginsFromPrinter();
    // A read can count as successful and still carry no margins. fromSession() would turn that
    // into an empty Result, a success without values, so this case is told as NoAnswer. The
    // settings commands follow the same pattern.
    if (!read.margins)
        return read ? failWith(ErrorKind::NoAnswer, Msg::NoAnswer) : fromSession(read);
    sayMargins({read.margins->leftTenths, read.margins->topTenths});
    return fromSession(read);
}

Result Run::marginsSet() {
    PrinterSession& s = *session;
    // The reach depends on the flow set, as the window's fields do.
    if (!s.identification.Printer_GetPrinterFlowRev() && s.identification.FlowVersionStr.isEmpty())
        return failWith(ErrorKind::NoAnswer, Msg::NoAnswer);
    // The range is symmetric and includes its ends: with a limit of 50 tenths, -50 and 50 pass and
    // 51 is refused. The check comes before the write, so a value out of range changes nothing in
    // the printer.
    const qint32 limit =
        s.identification.Oldmargin ? margins::OlderPrinterFieldLimitTenths : margins::FieldLimitTenths;
    if (qAbs(inv.leftTenths) > limit || qAbs(inv.topTenths) > limit)
        return failWith(ErrorKind::Usage, Msg::MarginOutOfRange, {mm(-limit), mm(limit)});
    if (const Outcome written =
            s.margins.App_SetMarginsToPrinter(flow::BothMargins, inv.leftTenths, inv.topTenths);
        !written)
        return fromSession(written);
    // Read back: the printer keeps a value only when it takes it.
    const Outcome read = s.margins.App_GetMarginsFromPrinter();
    if (!read.margins)
        return read ? failWith(ErrorKind::NoAnswer, Msg::NoAnswer) : fromSession(read);
    // Compared as whole tenths, so no rounding can make equal margins look different.
    const margins::MarginPair held{read.margins->leftTenths, read.margins->topTenths};
    sayMargins(held);
    // sayMargins() has run by now, so the output shows what the printer really holds beside the
    // error.
    if (held != margins::MarginPair{inv.leftTenths, inv.topTenths})
        return failWith(ErrorKind::Failed, Msg::MarginsNotWritten);
    return ok();
}

// Shared by settingsGet() and settingsSet(), so reading and writing report the same keys. The
// tolerance goes out in millimetres: 15 tenths as 1.5.
QJsonObject Run::settingsJson(const MediaSettingValues& v) const {
    return QJsonObject{{QStringLiteral("pps"), ppsWord(v.pps)},
                       {QStringLiteral("skew_check"), v.skewToleranceCheck},
                       {QStringLiteral("skew_tolerance_mm"), mmValue(v.skewToleranceTenths)},
                       {QStringLiteral("preload"), v.preload},
                       {QStringLiteral("slow_edge_detection"), v.slowEdgeDetection}};
}

Result Run::settingsGet() {
    MediaSettings& media = session->media;
    // The outcome is tested first, so values left over in lastRead from an earlier read are not
    // used after a failed one.
    if (const Outcome read = media.App_ReadSettings(); !read || !media.lastRead)
        return read ? failWith(ErrorKind::NoAnswer, Msg::NoAnswer) : fromSession(read);
    const MediaSettingValues& v = *media.lastRead;
    result = settingsJson(v);
    if (!inv.json) {
        const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
        // Each caption is padded by hand to 16 characters, so the values line up. A new row has to
        // keep that width.
        say(QStringLiteral("pps             ") + ppsWord(v.pps));
        say(QStringLiteral("skew-check      ") + onOff(v.skewToleranceCheck));
        say(QStringLiteral("skew-tolerance  %1 mm").arg(mm(v.skewToleranceTenths)));
        say(QStringLiteral("preload         ") + onOff(v.preload));
        say(QStringLiteral("slow-edge       ") + onOff(v.slowEdgeDetection));
    }
    return ok();
}

// Takes the entry from a file, from standard input when the file is "-", or from a prompt, and has
// it checked. A password file wins over the prompt, so a run with one does not need a terminal.
Result Run::askPassword() {
    QString entry;
    if (!inv.passwordFile.isEmpty()) {
        QFile file;
        const bool standardInput = inv.passwordFile == QLatin1String("-");
        // Qt does not close a stream it was given as a FILE pointer, so stdin stays open
        // afterwards. For a named file the comma expression sets the name first and yields the
        // result of open().
        const bool opened = standardInput
                                ? file.open(stdin, QIODevice::ReadOnly)
                                : (file.setFileName(inv.passwordFile), file.open(QIODevice::ReadOnly));
        if (!opened)
            return failWith(ErrorKind::Failed, Msg::PasswordNotRead, {inv.passwordFile, file.errorString()});
        // A warning and no refusal: the run goes on. On a Unix system mode 0600 passes quietly,
        // while 0640 or 0644 is told.
        if (!standardInput && (QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther)))
            terminal_.writeErr(tx(Msg::PasswordFileOpen, {inv.passwordFile}) + QLatin1Char('\n'));
        // The first line counts, up to 4096 bytes, and the rest of the file is ignored. Only line
        // ends are removed, so "pw \r\n" keeps its space as "pw ". An empty file gives an empty
        // entry, which is checked like another.
        QByteArray line = file.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        entry = QString::fromUtf8(line);
    } else {
        if (!terminal_.canAsk())
            return failWith(ErrorKind::Usage, Msg::NoTerminalForPassword);
        const std::optional<QString> answer = terminal_.askSecret(tx(Msg::PasswordPrompt));
        if (!answer)
            return failWith(ErrorKind::Cancelled, Msg::Cancelled);
        entry = *answer;
    }
    // The password never goes to the printer; should it ever, the recording still hides it.
    if (recorder_)
        recorder_->addSecret(entry.toUtf8());
    QString error;
    // Match and NoMatch return at once. FileError leaves the switch for the shared return below,
    // which names the password file and the reason, so a broken file is not told as a wrong
    // password.
    switch (checkAdminPassword(entry, session->context.settingsPath, error)) {
    case PasswordCheck::Match:
        return ok();
    case PasswordCheck::NoMatch:
        return failWith(ErrorKind::WrongPassword, Msg::WrongPassword);
    case PasswordCheck::FileError:
        break;
    }
    return failWith(ErrorKind::Failed, Msg::PasswordNotRead,
                    {passwordFilePath(session->context.settingsPath), error});
}

Result Run::settingsSet() {
    MediaSettings& media = session->media;
    if (const Outcome read = media.App_ReadSettings(); !read || !media.lastRead)
        return read ? failWith(ErrorKind::NoAnswer, Msg::NoAnswer) : fromSession(read);
    // The command line may name just some of the settings. They are laid over the values read a
    // moment ago, so the others go back as the printer had them.
    const MediaSettingValues wanted = inv.settings.appliedTo(*media.lastRead);
    // A failed write is not returned yet. The settings are read back first, so that the result
    // shows what the printer holds now; the error follows further down. Should the second read
    // fail as well, its error is the one told.
    const Outcome written = media.App_WriteSettings(wanted);
    if (const Outcome read = media.App_ReadSettings(); !read || !media.lastRead)
        return read ? failWith(ErrorKind::NoAnswer, Msg::NoAnswer) : fromSession(read);
    // A copy, so that the adjustment below affects the comparison and not the reported result.
    // With the check off, a wanted tolerance of 20 tenths and 15 still in the printer, `held`
    // becomes 20 and matches, while the JSON shows 1.5.
    MediaSettingValues held = *media.lastRead;
    result = settingsJson(held);
    // The tolerance goes out only with the check on.
    if (!wanted.skewToleranceCheck)
        held.skewToleranceTenths = wanted.skewToleranceTenths;
    if (!written)
        return fromSession(written);
    if (held != wanted)
        return failWith(ErrorKind::Failed, Msg::RoutineFailed);
    note(tx(Msg::SettingsWritten));
    return ok();
}

Result Run::pageCount() {
    const Outcome counted = session->service.App_ExecuteServiceCommands(service::PageCount);
    // The way the routine ended is judged first, since a cancelled or failed one has no count to
    // expect. A routine that ended well without a count is told as no answer.
    if (Result ended = routineEnd(counted))
        return ended;
    if (!counted.pageCount)
        return failWith(ErrorKind::NoAnswer, Msg::NoAnswer);
    result = QJsonObject{{QStringLiteral("page_count"), qint64(*counted.pageCount)}};
    if (!inv.json)
        say(QString::number(*counted.pageCount));
    return ok();
}

Result Run::routine() {
    // Clean, Print and Align share this method; the variant from the command line picks the
    // routine to run.
    const int type = inv.variant;
    const bool alignment = type == service::Alignment1 || type == service::Alignment2;
    // The alignment waits for paper in the front tray; a report also prints from a preloaded sheet.
    op.paperLoaded = [this, alignment] {
        // Looked up at each call and not copied when the callback is set, so the answer follows
        // the session's latest status while the routine runs.
        const supplies::OemDeviceStatus& oem = session->status.state.oem;
        return alignment ? oem.MediaInFrontTray != 0 : (oem.MediaInFrontTray || oem.MediaPreLoaded);
    };
    const Outcome ran = session->service.App_ExecuteServiceCommands(type);
    // The result is put together before the ending is judged, so an alignment that failed still
    // shows its two values.
    result = QJsonObject{{QStringLiteral("routine"), inv.commandText}};
    if (ran.alignment)
        result.insert(QStringLiteral("alignment"),
                      QJsonObject{{QStringLiteral("result1"), ran.alignment->result1},
                                  {QStringLiteral("result2"), ran.alignment->result2},
                                  {QStringLiteral("succeeded"), ran.alignment->succeeded}});
    if (ran.marginsRestored)
        result.insert(QStringLiteral("margins_restored"), *ran.marginsRestored);
    if (Result ended = routineEnd(ran))
        return ended;
    note(tx(Msg::Done));
    return ok();
}

Result Run::recoverSkew() {
    // The window's button runs the same request (ServiceRoutines::App_SkewPinchMove(4)); called
    // here through the flow so that a refused request is seen.
    if (const Outcome moved = session->flows.runFlow(flow::MoveSkewMotor, 4, 0, 0); !moved)
        return fromSession(moved);
    note(tx(Msg::SkewRecoverySent));
    return ok();
}

Result Run::setAddress() {
    // The texts passed the session's rule when the line was read.
    const Outcome changed = session->manual.App_SetIPandSub(inv.address, inv.mask);
    // The session told the operator why it sent nothing (the address in use, a silent printer).
    if (!changed)
        return fromSession(changed, op.shown.isEmpty() ? QString() : op.shown.last().text);
    // These are the values that were asked for; they are not read back from the printer.
    result = QJsonObject{{QStringLiteral("address"), inv.address}, {QStringLiteral("mask"), inv.mask}};
    note(tx(Msg::AddressSent, {inv.address, inv.mask}));
    return ok();
}

// The file first: a job that cannot be read needs no printer.
Result Run::loadJob() {
    const bool standardInput = inv.jobFile == QLatin1String("-");
    const QString name = standardInput ? tx(Msg::StandardInput) : inv.jobFile;
    if (standardInput) {
        // No bytes array at all is told as a cancelled read, unlike an empty one, which is told as
        // an empty job further down.
        const std::optional<QByteArray> input = terminal_.readInput(MaxJobFileBytes);
        if (!input)
            return failWith(ErrorKind::Failed, Msg::JobNotRead, {name, tx(Msg::Cancelled)});
        job_ = *input;
    } else {
        QFile file(inv.jobFile);
        if (!file.open(QIODevice::ReadOnly))
            return failWith(ErrorKind::Failed, Msg::JobNotRead, {name, file.errorString()});
        // Asked before reading, so a file that is far too large is not loaded into memory first. A
        // pipe may not tell its true size; the test after the read covers it.
        if (file.size() > MaxJobFileBytes)
            return failWith(ErrorKind::Failed, Msg::JobNotRead,
                            {name, tx(Msg::JobTooLarge, {QString::number(MaxJobFileMiB)})});
        // One byte more than allowed is requested so that the excess shows: 268435457 bytes read
        // mean "too large". Without the extra byte a file that grew after the size test would be
        // cut and sent as if whole.
        job_ = file.read(MaxJobFileBytes + 1);
    }
    if (job_.size() > MaxJobFileBytes)
        return failWith(ErrorKind::Failed, Msg::JobNotRead,
                        {name, tx(Msg::JobTooLarge, {QString::number(MaxJobFileMiB)})});
    if (job_.isEmpty())
        return failWith(ErrorKind::Failed, Msg::JobNotRead, {name, tx(Msg::JobEmpty)});
    return ok();
}

Result Run::sendJob() {
    // The transport is tested first, so nothing is sent without one. There is no Outcome here to
    // take a step name from, so PrintJob is filled in by hand.
    if (!session->connection.transport() || !session->connection.sendPrintJob(job_).ok()) {
        CliError notSent = failure(ErrorKind::Failed, tx(Msg::JobNotSent));
        notSent.step = QLatin1String(failedStepName(FailedStep::PrintJob));
        return notSent;
    }
    result = QJsonObject{{QStringLiteral("bytes"), qint64(job_.size())}};
    note(tx(Msg::JobSent, {QString::number(job_.size())}));
    return ok();
}

// Decides among three cases: a recorder that writes a file, one without a sink that just feeds the
// trace, or none. It must run before askPassword(), which hands the password to the recorder to be
// hidden.
Result Run::startRecording() {
    if (!inv.recordFile.isEmpty()) {
        QString error;
        recorder_ = TrafficRecorder::toFile(
            clock_, inv.recordFile,
            QStringLiteral("recorded by %1: %2").arg(CliRunner::versionText().trimmed(), inv.commandText),
            &error);
        if (!recorder_)
            return failWith(ErrorKind::Failed, Msg::RecordNotOpened, {error});
    } else if (trace_) {
        // The trace alone: a recorder that keeps no lines feeds it, masking the password as a
        // recording does.
        recorder_ = std::make_unique<TrafficRecorder>(clock_, TrafficRecorder::Sink());
    } else {
        return ok();
    }
    // With a file alone trace_ is empty, so a null pointer is passed here.
    recorder_->addObserver(trace_.get());
    // The connection gets a plain pointer; ownership stays with recorder_ until endRecording()
    // takes the pointer back.
    session->connection.setRecorder(recorder_.get());
    return ok();
}

void Run::endRecording() {
    if (!recorder_)
        return;
    // Detached before the reset further down; the other way round, the connection would hold a
    // pointer to a destroyed recorder.
    session->connection.setRecorder(nullptr);
    // A recording that broke off is told on standard error but leaves the command's own result and
    // exit status alone.
    if (recorder_->failed())
        terminal_.writeErr(
            QStringLiteral("wrt84-servokit-cli: ") +
            tx(Msg::RecordStopped, {inv.recordFile + QStringLiteral(": ") + recorder_->error()}) +
            QLatin1Char('\n'));
    recorder_.reset();
}

Result Run::execute() {
    // A recording that cannot be written ends the run before any traffic, with its output.
    if (Result notRecorded = startRecording())
        return notRecorded;
    // Carries the first error through the whole method. Once it is set, the loop below passes over
    // the rows, and the printer is neither chosen nor asked.
    Result ended;
    // Checked before the printer is: a wrong password or an unreadable job leaves it untouched.
    if (inv.command == Command::SettingsSet)
        ended = askPassword();
    else if (inv.command == Command::SendJob)
        ended = loadJob();
    for (const Dispatch& entry : Commands) {
        if (ended || entry.command != inv.command)
            continue;
        // Each assignment stores a check's result and goes on only while it is empty, so the
        // checks run in order and the first error stays. Gate::None skips them all; Gate::Family
        // stops after checkFamily(), because the last operand is false.
        if (entry.gate != Gate::None && !(ended = selectPrinter()) && !(ended = checkFamily()) &&
            entry.gate == Gate::Idle)
            ended = checkIdle();
        if (!ended) {
            // Called between the gates and the command so that the operator's record starts with
            // the command. setAddress() takes the last text shown as its reason.
            op.clearRecord();
            ended = (this->*entry.run)();
        }
        // A command has one row, so the search ends here whether it ran or was stopped at a gate.
        break;
    }
    // Reached on success and on failure alike, since nothing returns between the start of the
    // recording and this point. A method added above should keep handing its error to `ended`.
    endRecording();
    // Ctrl+C during a command that has no wait of its own still ends it as cancelled; a watch
    // ends so.
    if (!ended && !inv.watch && op.cancelRequested())
        ended = failWith(ErrorKind::Cancelled, Msg::Cancelled);
    // A cancel that the bound of --timeout gave is told as the time-out.
    if (ended && ended->kind == ErrorKind::Cancelled && timedOut_())
        ended = failWith(ErrorKind::Timeout, Msg::TimedOut,
                         {QString::number(inv.timeoutMs.value_or(0) / 1000.0)});
    // An error of another kind stays as it is even when the time limit has passed: a printer that
    // was not found is told as that and not as a time-out.
    return ended;
}

} // namespace

CliRunner::CliRunner(const DevicePlatform& platform, Terminal& terminal, std::function<bool()> cancelled,
                     QString settingsPath, const LangRes& tables)
    : platform_(platform), terminal_(terminal), cancelled_(std::move(cancelled)),
      settingsPath_(std::move(settingsPath)), tables_(tables) {}

QString CliRunner::versionText() {
    return programVersionText(QStringLiteral("wrt84-servokit-cli"));
}

// Asked again and again while a command waits. Once the limit is noticed, timedOut_ stays true for
// the rest of the run, so the later question of why the run stopped gets a steady answer.
bool CliRunner::stopRequested() {
    // Ctrl+C is asked first and leaves timedOut_ alone, so a person's cancel is not told as a
    // time-out. The function may be empty, hence the test before the call.
    if (cancelled_ && cancelled_())
        return true;
    // No limit means this is never true. With a start at tick 1000 and a limit of 5000 ms it holds
    // from tick 6000 on, and the unsigned difference stays right when the counter wraps.
    if (timeoutMs_ && !timedOut_ && platform_.clock.tickCount() - startTick_ >= quint32(*timeoutMs_))
        timedOut_ = true;
    return timedOut_;
}

int CliRunner::run(const ParseResult& parsed) {
    if (!parsed.invocation) {
        // Points to the help of the topic the parser got as far as, such as "name --help", or to
        // the general help when there was none.
        const QString hint =
            parsed.topic.isEmpty() ? QStringLiteral("--help") : parsed.topic + QStringLiteral(" --help");
        terminal_.writeErr(QStringLiteral("wrt84-servokit-cli: ") + parsed.error + QLatin1Char('\n') +
                           text(Msg::UsageHint, parsed.language, {hint}, tables_) + QLatin1Char('\n'));
        // A JSON caller gets the error as a document too, so it need not read standard error to
        // learn why there is no result.
        if (parsed.json) {
            CliError error;
            error.kind = ErrorKind::Usage;
            error.message = parsed.error;
            terminal_.writeOut(
                jsonText(QJsonObject{{QStringLiteral("error"), errorJson(error)}}, parsed.compact));
        }
        return int(Exit::Usage);
    }
    return run(*parsed.invocation);
}

int CliRunner::run(const Invocation& invocation) {
    // Help and version return before a Run exists, so neither creates a session nor touches a
    // printer.
    if (invocation.command == Command::Help) {
        // The parser took only known topics.
        terminal_.writeOut(helpText(invocation.helpTopic, invocation.language, tables_).value_or(QString()));
        return int(Exit::Ok);
    }
    if (invocation.command == Command::Version) {
        if (invocation.json)
            terminal_.writeOut(jsonText(
                QJsonObject{{QStringLiteral("program"), QStringLiteral("wrt84-servokit-cli")},
                            {QStringLiteral("version"), QLatin1String(BuildSettings::programVersion)},
                            {QStringLiteral("revision"), QLatin1String(BuildSettings::sourceRevision)}},
                invocation.compact));
        else
            terminal_.writeOut(versionText());
        return int(Exit::Ok);
    }
    // Set before the Run is built, since its callbacks read these members. The clock starts here,
    // so the limit covers the password prompt and the choice of the printer as well as the
    // command. Clearing timedOut_ keeps an earlier run on the same runner from ending this one.
    timeoutMs_ = invocation.timeoutMs;
    startTick_ = platform_.clock.tickCount();
    timedOut_ = false;
    // The first callback looks at Ctrl+C and the clock; the second just reads the flag the first
    // one sets. A limit that has passed therefore counts as a time-out only after a stop was asked
    // for.
    Run run(
        invocation, platform_, terminal_, [this] { return stopRequested(); }, [this] { return timedOut_; },
        settingsPath_, tables_);
    const std::optional<CliError> ended = run.execute();
    // A message that the session told already is printed again only under --quiet, where the
    // session's own texts are held back and the person would otherwise see no reason.
    if (ended && (!ended->alreadyTold || invocation.quiet))
        terminal_.writeErr(QStringLiteral("wrt84-servokit-cli: ") + ended->message + QLatin1Char('\n'));
    // A watch wrote its documents as they came.
    if (invocation.json && !(invocation.watch && !ended)) {
        // A watch starts from an empty document, so its last line holds the error alone. One ended
        // by Ctrl+C has no error and writes no such line.
        QJsonObject document = invocation.watch ? QJsonObject() : run.result;
        if (ended)
            document.insert(QStringLiteral("error"), errorJson(*ended));
        // Compact for a watch as well, so the closing error is one line like the documents before
        // it.
        terminal_.writeOut(jsonText(document, invocation.compact || invocation.watch));
    }
    return int(ended ? exitCode(ended->kind) : Exit::Ok);
}

} // namespace cli
