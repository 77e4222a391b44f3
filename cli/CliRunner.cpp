/*
 * Carries out one parsed command line and turns its outcome into output and an exit status.
 * CliRunner answers parse errors, help and version itself; for the rest it builds a Run, which
 * owns the printer session for that one command. Run::execute starts any recording, selects and
 * checks the printer where the command needs one, calls the command's method, ends the recording
 * and finally writes the JSON document. The session's routines report mostly through messages to
 * the operator object, so several commands read their outcome from the messages it kept. Values go
 * to standard output, notes and errors to standard error, so that output can be piped.
 */
#include "cli/CliRunner.h"

#include "functions/AdminPassword.h"
#include "cli/CliTexts.h"
#include "cli/TerminalOperator.h"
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
constexpr qint64 MaxJobFileBytes = 256 * 1024 * 1024;

// Gives the word for "kind" in the JSON error object. Scripts may compare these words, so treat
// them as part of the interface. The switch has no default, which lets a compiler point out an
// Exit value that was added without a word.
const char* exitKind(Exit code) {
    switch (code) {
    case Exit::Ok:
        return "ok";
    case Exit::Failed:
        return "failed";
    case Exit::Usage:
        return "usage";
    case Exit::NotFound:
        return "not_found";
    case Exit::Busy:
        return "busy";
    case Exit::NoAccess:
        return "no_access";
    case Exit::WrongPassword:
        return "wrong_password";
    case Exit::Cancelled:
        return "cancelled";
    }
    // Satisfies the compiler for a value outside the enum; the named values have all returned
    // above.
    return "failed";
}

// For text output. The C locale keeps the number format the same whatever the user's locale or
// --lang says.
QString mm(qint32 tenths) {
    return margins::formatTenths(tenths, QLocale::c());
}

// For JSON, where margins are numbers. Dividing by 10.0 keeps the decimal: 42 gives 4.2, where an
// integer division would give 4.
double mmValue(qint32 tenths) {
    return tenths / 10.0;
}

// Yields the same words that --pps takes, so output of settings get can be fed back to settings
// set. Automatic leaves the switch and shares the final return.
QString ppsName(PpsValue pps) {
    switch (pps) {
    case PpsValue::Low:
        return QStringLiteral("low");
    case PpsValue::Medium:
        return QStringLiteral("medium");
    case PpsValue::High:
        return QStringLiteral("high");
    case PpsValue::Automatic:
        break;
    }
    return QStringLiteral("auto");
}

// Turns a message made for a window into clean single lines: CRLF becomes LF, each line loses the
// blanks at its ends, and blank lines vanish. " A\r\n\r\nB " gives "A" and "B"; a text of nothing
// but blanks gives an empty list.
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

// A text without content becomes an empty array, not null, so that a JSON reader can loop over it
// without a check.
QJsonArray jsonLines(const QString& text) {
    return QJsonArray::fromStringList(lines(text));
}

// What one run holds: the texts, the operator, the session and the output being built.
class Run {
public:
    // Members are initialised in the order of their declaration, so op is built before terminal_;
    // that is why it gets the parameter and not the member. The session comes last, in the body,
    // because it takes op and texts, which must exist and have their language by then.
    Run(const Invocation& invocation, const DevicePlatform& platform, Terminal& terminal,
        std::function<bool()> cancelled, const QString& settingsPath)
        : inv(invocation), op(terminal, std::move(cancelled), invocation.language), terminal_(terminal),
          clock_(platform.clock) {
        texts.SelectedLanguage = invocation.language;
        op.assumeYes = invocation.yes;
        if (invocation.trace) {
            // Latin-1 maps each byte to one character, so no byte of a trace line can be lost to a
            // failed decoding. The lambda refers to the caller's terminal, which has to outlive
            // the run.
            trace_ = std::make_unique<TrafficTrace>(
                [&terminal](const QByteArray& line) { terminal.writeErr(QString::fromLatin1(line + '\n')); });
        }
        session = std::make_unique<PrinterSession>(platform, op, texts, settingsPath);
        // Notes each machine state the session shows while a command runs. A printing state may be
        // over by the time a routine returns, so routine() asks this set instead of the current
        // state.
        QObject::connect(&session->status, &PrinterStatus::machineStateShown,
                         [this](const QString&, StatusLook) {
                             // The signal's own arguments are ignored, because the numeric code is
                             // in the state and not in the text.
                             statesSeen.insert(session->status.state.Printer_MachineState);
                         });
    }

    int execute();

    // A reference, so the invocation must stay alive as long as this object; CliRunner::run sees
    // to that by keeping the Run inside its own call.
    const Invocation& inv;
    Texts texts;
    TerminalOperator op;
    std::unique_ptr<PrinterSession> session;
    // Grows for the whole run and is not emptied between the steps of a command.
    QSet<int> statesSeen;
    // The JSON document under construction. Commands either insert keys or replace it whole, and
    // may fill it before they fail: execute then adds "error" beside the values already there.
    QJsonObject result;

private:
    Exit fail(Exit code, const QString& message);
    // As fail, for a reason the session has already told on standard error.
    Exit told(Exit code, const QString& message) {
        // Joined into one line because session messages can span several. Nothing is printed here,
        // unlike in fail, or the operator would read the same reason twice.
        errorMessage_ = lines(message).join(QLatin1Char(' '));
        return code;
    }
    Exit failWith(Exit code, Msg key, const QString& a = QString(), const QString& b = QString());
    // Writes to standard output without looking at --json, so callers check inv.json first; a
    // stray line would break the single JSON document.
    void say(const QString& line) { terminal_.writeOut(line + QLatin1Char('\n')); }
    QString T(const char* key) const { return texts.Text(key); }
    // "Caption:" padded so that the values of a block line up.
    static QString label(const QString& caption) {
        // Pads to 19 columns: "MAC:" gets 15 blanks. An empty caption gives 19 blanks and no
        // colon, which puts continuation lines under the value above them. A longer caption is not
        // cut.
        return (caption.isEmpty() ? QString() : caption + QLatin1Char(':')).leftJustified(19);
    }
    QString label(Msg key) const { return label(text(key, inv.language)); }

    Exit selectPrinter();
    Exit checkFamily();
    Exit checkIdle();
    Exit routineOutcome();
    bool messageShown(const QString& text) const;
    bool errorShown() const;

    Exit list();
    Exit discover();
    Exit status();
    Exit identification();
    Exit marginsGet();
    Exit marginsSet();
    Exit settingsGet();
    Exit settingsSet();
    Exit pageCount();
    Exit routine();
    Exit recoverSkew();
    Exit setAddress();
    Exit loadJob();
    Exit sendJob();
    Exit askPassword();
    QJsonObject settingsJson(const MediaSettingValues& values) const;
    void sayMargins(const margins::MarginPair& pair);

    Exit startRecording();
    void endRecording();

    Terminal& terminal_;
    Clock& clock_;
    std::unique_ptr<TrafficTrace> trace_;
    // Owned here, while the connection holds a bare pointer to it during the run, so it must be
    // detached before it is destroyed. It is declared after trace_ and therefore destroyed before
    // it, which matters because it refers to the trace as its observer.
    std::unique_ptr<TrafficRecorder> recorder_;
    // The latest reason given through fail or told; it becomes "message" in the JSON error.
    QString errorMessage_;
    // Filled by loadJob before a printer is selected and used by sendJob afterwards.
    QByteArray job_;
};

// Stores the reason for the JSON document and prints it at once on standard error, with --json
// too. Returning the code lets a command report and leave in one statement.
Exit Run::fail(Exit code, const QString& message) {
    errorMessage_ = message;
    terminal_.writeErr(QStringLiteral("wrt84-servokit-cli: ") + message + QLatin1Char('\n'));
    return code;
}

// Looks for the placeholders first, since QString::arg warns when there is none to fill. With two
// values it uses the two-argument form, which replaces both in one pass: a file name in a that
// contains "%2" is then not mistaken for a placeholder.
Exit Run::failWith(Exit code, Msg key, const QString& a, const QString& b) {
    QString message = text(key, inv.language);
    if (message.contains(QLatin1String("%2")))
        message = message.arg(a, b);
    else if (message.contains(QLatin1String("%1")))
        message = message.arg(a);
    return fail(code, message);
}

// Compares the complete text, so the caller has to pass it in the language of this run, as T()
// delivers it.
bool Run::messageShown(const QString& text) const {
    for (const MessageRequest& request : op.shown) {
        if (request.text == text)
            return true;
    }
    return false;
}

// Looks through all kept messages and not just the last, as a routine may go on to show something
// else after an error.
bool Run::errorShown() const {
    for (const MessageRequest& request : op.shown) {
        if (request.icon == MessageIcon::Error)
            return true;
    }
    return false;
}

// ------------------------------------------------------------------- the chosen printer

Exit Run::selectPrinter() {
    // Sets up the connection for the wanted target and then lets the session open it. Wrong or
    // ambiguous input leaves early with Usage, before the port is refreshed; after a failed
    // refresh, the flags and messages the session left decide which exit code fits. The variable
    // where keeps the path, entry or address for the error text.
    PrinterSession& s = *session;
    const Target& target = inv.target;
    QString where;
    switch (target.kind) {
    case TargetKind::Usb:
        s.connection.port = PortKind::Usb;
        // A path given by the operator is taken as it is, without listing devices, so it also
        // settles the case of several printers.
        if (!target.usbPath.isEmpty()) {
            s.usb.PrinterDevFilePath = target.usbPath;
        } else {
            s.usb.EnumerateMultiUSBPorts(false);
            const QStringList& entries = s.usb.USBPrinterList;
            // The tool does not pick one of several printers for the operator. The message lists
            // path and entry of each, so that a path can be copied into --usb. The two lists run
            // in parallel: index i means the same device in both.
            if (entries.size() > 1) {
                QStringList choices;
                for (int i = 0; i < entries.size(); ++i)
                    choices
                        << QStringLiteral("  %1  %2").arg(s.usb.KVTSeriesUSBDevFilePathArray[i], entries[i]);
                return failWith(Exit::Usage, Msg::SeveralUsbPrinters, choices.join(QLatin1Char('\n')));
            }
            // With a single printer, set everything a selection consists of: index, entry and
            // path. They must all describe the same device.
            if (entries.size() == 1) {
                s.usb.USBPrinterListIndex = 0;
                s.usb.UserSelectedUSBPrinterStr = entries[0];
                s.usb.PrinterDevFilePath = s.usb.KVTSeriesUSBDevFilePathArray[0];
            } else if (!s.usb.usbNoAccessTold && !s.usb.usbBusyTold) {
                // Reported as absent only if the listing met neither a device without access nor a
                // busy one. Otherwise the code carries on to the refresh below, after which those
                // flags lead to NoAccess or Busy, which tell the operator more than "not found".
                return failWith(Exit::NotFound, Msg::NoUsbPrinter);
            }
        }
        where = s.usb.PrinterDevFilePath;
        break;
    case TargetKind::Lan:
        // Checked before the session is touched, so a mistyped address counts as a usage error and
        // not as a printer that fails to answer.
        if (!is_valid_ip(target.lanAddress.toUtf8()))
            return failWith(Exit::Usage, Msg::BadAddress, target.lanAddress);
        s.connection.port = PortKind::Lan;
        s.tcp.SNMPAgentIPAddressStr = target.lanAddress;
        where = target.lanAddress;
        break;
    case TargetKind::Saved:
        // Without this file no port has ever been saved, and the operator is told to choose one
        // instead of the run going on with a default. The name is appended directly, so
        // settingsPath has to end with a separator.
        if (!QFile::exists(s.context.settingsPath + QStringLiteral("PortSetting.txt")))
            return failWith(Exit::Usage, Msg::NoPortChosen);
        // Has to come before the port is looked at, since the saved settings decide between USB
        // and LAN here.
        s.loadSettings();
        if (s.connection.port == PortKind::Usb) {
            s.usb.EnumerateMultiUSBPorts(true);
            where = s.usb.UserSelectedUSBPrinterStr;
        } else {
            where = s.tcp.SNMPAgentIPAddressStr;
        }
        break;
    }

    // The one point where all three kinds of target meet; the fields set above are what it works
    // from.
    if (s.connection.App_RefreshPrinterPort())
        return Exit::Ok;
    // The session has told the reason, with the device's path and the hint of what to do.
    const QString toldText = op.shown.isEmpty() ? where : op.shown.last().text;
    // The USB flags count only if the port in use is USB. Access is tested before busy, so if both
    // are set the run ends with NoAccess.
    if (s.connection.port == PortKind::Usb && s.usb.usbNoAccessTold)
        return told(Exit::NoAccess, toldText);
    if (s.connection.port == PortKind::Usb && s.usb.usbBusyTold)
        return told(Exit::Busy, toldText);
    // Adds the path or address if one is known, so the operator can see which printer was tried.
    return fail(Exit::NotFound,
                T("PrinterNotFoundText") + (where.isEmpty() ? QString() : QStringLiteral(": ") + where));
}

// Separates two failures that share the exit code NotFound. An empty device ID means that nothing
// usable came back; a filled one means that a printer did answer but is outside the family, and
// its name is then told.
Exit Run::checkFamily() {
    PrinterStatus& status = session->status;
    if (status.Printer_GetPrinterName(true))
        return Exit::Ok;
    if (status.state.PrinterDevIDStr.isEmpty())
        return fail(Exit::NotFound, T("PrinterNotFoundText"));
    return fail(Exit::NotFound, T("WrongPrinterText") + QLatin1Char(' ') +
                                    text(Msg::NotOfFamily, inv.language).arg(status.state.PrinterName));
}

// The window offers a printer operation only while the printer is idle.
Exit Run::checkIdle() {
    PrinterStatus& status = session->status;
    // Exactly one state passes. Any other code, an error state included, ends as Busy, with the
    // state's text and number in the message so that the operator sees what the printer is doing.
    const int state = status.Printer_GetPrinterMS(false);
    if (state == machinestate::Idle)
        return Exit::Ok;
    return failWith(Exit::Busy, Msg::PrinterBusy, status.state.PrinterMSString, QString::number(state));
}

// ------------------------------------------------------------------------- the commands

Exit Run::list() {
    // Works without a selected printer, so execute calls it directly. The listing fills two
    // parallel lists, entries and device paths, which are read here by the same index.
    PrinterSession& s = *session;
    s.usb.EnumerateMultiUSBPorts(false);
    QJsonArray printers;
    for (int i = 0; i < s.usb.USBPrinterList.size(); ++i) {
        const QString& entry = s.usb.USBPrinterList[i];
        const QString& path = s.usb.KVTSeriesUSBDevFilePathArray[i];
        // The serial is what follows the last underscore: "A_B_123" gives "123". An entry without
        // an underscore is returned whole.
        printers.append(QJsonObject{{QStringLiteral("path"), path},
                                    {QStringLiteral("entry"), entry},
                                    {QStringLiteral("serial"), entry.section(QLatin1Char('_'), -1)}});
        if (!inv.json)
            say(path + QStringLiteral("  ") + entry);
    }
    result.insert(QStringLiteral("printers"), printers);
    // No printer is not an error in itself: the list is empty, a note goes to standard error and
    // the status is Ok. It becomes NoAccess if a device was there but could not be opened, because
    // an empty list would then mislead.
    if (printers.isEmpty()) {
        if (s.usb.usbNoAccessTold)
            return told(Exit::NoAccess, text(Msg::NoUsbPrinters, inv.language));
        if (!inv.json)
            terminal_.writeErr(text(Msg::NoUsbPrinters, inv.language) + QLatin1Char('\n'));
    }
    return Exit::Ok;
}

Exit Run::discover() {
    // Runs the scan to its end, or until it is cancelled, and prints afterwards; nothing appears
    // while it is still going on.
    PrinterSession& s = *session;
    s.discovery.Eth_ScanPrinters(inv.variant);
    QJsonArray printers;
    for (const QString& entry : s.discovery.EthEntries) {
        const QString address = lan::entryAddress(entry);
        // The serial is the part of the entry before the first ">", without the blanks around it.
        const QString serial = entry.section(QLatin1Char('>'), 0, 0).trimmed();
        printers.append(
            QJsonObject{{QStringLiteral("address"), address}, {QStringLiteral("serial"), serial}});
        if (!inv.json)
            say(address + QStringLiteral("  ") + serial);
    }
    result.insert(QStringLiteral("printers"), printers);
    // Tested after the entries have been output, so a scan ended with Ctrl+C still delivers the
    // printers found up to then, together with the exit code Cancelled.
    if (op.cancelRequested())
        return failWith(Exit::Cancelled, Msg::Cancelled);
    if (errorShown())
        return told(Exit::Failed, op.shown.last().text);
    return Exit::Ok;
}

Exit Run::status() {
    // Reads the printer first and formats afterwards: both calls update the shared state, and the
    // page texts are derived from it. The exit code is Ok even when the printer reports errors,
    // since the question was answered; scripts should look at "errors" and "state".
    PrinterStatus& status = session->status;
    status.Printer_GetPrinterMS(false);
    status.App_DisplayPrinterStatusInfo();
    const PrinterState& st = status.state;
    // Must come after the two calls above, or the page would describe the state from before them.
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
        // Explanation lines go under the state's value, with an empty caption in front.
        for (const QString& line : lines(st.PrinterMSErrorStr))
            say(label(QString()) + line);
    }

    // Declared outside the block so that both keys appear in the JSON even without supply data,
    // then as empty arrays.
    QJsonArray heads;
    QJsonArray inks;
    if (page.supplies) {
        const StatusPageTexts::Supplies& sup = *page.supplies;
        const supplies::PartNumbers& parts = page.partNumbers;
        // Collects one table row. The members are references into the state and the page, so a row
        // is valid only inside this block and must not be kept.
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
            // An absent cartridge has no level, so JSON gets null for it. A 0 would look like an
            // empty cartridge.
            const bool present = ink.record.present();
            inks.append(QJsonObject{
                {QStringLiteral("colour"), QLatin1String(ink.colour)},
                {QStringLiteral("present"), present},
                {QStringLiteral("level_percent"), present ? QJsonValue(ink.record.inkLevel) : QJsonValue()},
                {QStringLiteral("health"), ink.health},
                {QStringLiteral("health_code"), ink.record.inkHealth},
                {QStringLiteral("part"), ink.part}});
            // The level is right-aligned to four characters, so that values of different length
            // end in the same column.
            if (!inv.json)
                say(QStringLiteral("  %1  %2  %3  (%4)")
                        .arg(QLatin1String(ink.colour), ink.level.trimmed().rightJustified(4), ink.health,
                             ink.part));
        }
    }
    result.insert(QStringLiteral("printheads"), heads);
    result.insert(QStringLiteral("cartridges"), inks);
    // Message texts are optional on the page; without them both strings are empty and give empty
    // arrays below.
    const QString errors = page.messages ? page.messages->errors : QString();
    const QString media = page.messages ? page.messages->media : QString();
    result.insert(QStringLiteral("errors"), jsonLines(errors));
    result.insert(QStringLiteral("media"), jsonLines(media));
    if (!inv.json) {
        // The heading is printed only if there is at least one line to put under it.
        if (!lines(errors).isEmpty()) {
            say(T("String_ErrorStatusGroupBox") + QLatin1Char(':'));
            for (const QString& line : lines(errors))
                say(QStringLiteral("  ") + line);
        }
        for (const QString& line : lines(media))
            say(label(Msg::LabelMedia) + line);
    }
    return Exit::Ok;
}

Exit Run::identification() {
    // Fetches the page, then outputs what was obtained, and judges success last. If the firmware
    // could not be read, the operator still gets manufacturer, model and serial as far as they are
    // known, with Failed as the exit code.
    IdentificationPage& id = session->identification;
    id.App_GetPrinterID();
    const PrinterIdentification& page = id.page;
    const bool firmwareRead = !id.FirmwareVersionStr.isEmpty();
    // Asked for only after a firmware answer, since it would be pointless otherwise. With -1, as
    // with any value up to 1, the JSON shows null for the source revision.
    const int svn = firmwareRead ? id.Printer_GetPrinterSvnRev() : -1;
    const QString sku =
        session->status.state.oem.RearSheetFeederSKU ? QStringLiteral("SF-SKU") : QStringLiteral("L-SKU");
    // Makes a value that was not read null in JSON, so that it differs from a text.
    const auto orNull = [](const QString& value) {
        return value.isEmpty() ? QJsonValue() : QJsonValue(value);
    };
    result = QJsonObject{{QStringLiteral("manufacturer"), page.manufacturer},
                         {QStringLiteral("model"), page.model},
                         {QStringLiteral("serial"), page.serial},
                         {QStringLiteral("firmware_line"), page.firmwareLine},
                         {QStringLiteral("firmware"), orNull(id.FirmwareVersionStr)},
                         {QStringLiteral("flow"), orNull(id.FlowVersionStr)},
                         {QStringLiteral("source_revision"), svn > 1 ? QJsonValue(svn) : QJsonValue()},
                         {QStringLiteral("sku"), sku},
                         {QStringLiteral("mac"), page.macAddress}};
    if (!inv.json) {
        say(label(Msg::LabelManufacturer) + page.manufacturer);
        say(label(Msg::LabelModel) + page.model);
        say(label(T("String_SerialCaptionLabel")) + page.serial);
        say(label(T("String_FmwCaptionLabel")) + page.firmwareLine);
        say(label(QStringLiteral("MAC")) + page.macAddress);
    }
    if (!firmwareRead)
        return failWith(Exit::Failed, Msg::NoAnswer);
    return Exit::Ok;
}

// Shared by get and set, so both give the same keys and the same line. It replaces the result, so
// anything else belongs in there after this call.
void Run::sayMargins(const margins::MarginPair& pair) {
    result = QJsonObject{{QStringLiteral("left_mm"), mmValue(pair.leftTenths)},
                         {QStringLiteral("top_mm"), mmValue(pair.topTenths)}};
    if (!inv.json)
        say(QStringLiteral("left %1 mm, top %2 mm").arg(mm(pair.leftTenths), mm(pair.topTenths)));
}

Exit Run::marginsGet() {
    Margins& m = session->margins;
    // The call must succeed and the optional must hold a value; the second test is what makes the
    // dereference below valid.
    if (!m.App_GetMarginsFromPrinter() || !m.marginsRead)
        return failWith(Exit::Failed, Msg::NoAnswer);
    sayMargins(*m.marginsRead);
    return Exit::Ok;
}

Exit Run::marginsSet() {
    // Checks the range, writes, reads back and compares. The printer's flow set has to be known
    // first, because the permitted range depends on it.
    PrinterSession& s = *session;
    // The reach depends on the flow set, as the window's fields do.
    if (!s.identification.Printer_GetPrinterFlowRev() && s.identification.FlowVersionStr.isEmpty())
        return failWith(Exit::Failed, Msg::NoAnswer);
    // According to the help text the older flow set reaches 25.0 mm and the others 204.7 mm either
    // way. The unit here is tenths, as in the invocation.
    const qint32 limit =
        s.identification.Oldmargin ? margins::OlderPrinterFieldLimitTenths : margins::FieldLimitTenths;
    // The limits themselves are allowed, and the range is the same on both sides of zero. One
    // value out of range stops both, before anything is written.
    if (qAbs(inv.leftTenths) > limit || qAbs(inv.topTenths) > limit)
        return failWith(Exit::Usage, Msg::MarginOutOfRange, mm(-limit), mm(limit));
    if (!s.margins.App_SetMarginsToPrinter(flow::BothMargins, inv.leftTenths, inv.topTenths))
        return failWith(Exit::Failed, Msg::MarginsNotWritten);
    // Read back: the printer keeps a value only when it takes it.
    if (!s.margins.App_GetMarginsFromPrinter() || !s.margins.marginsRead)
        return failWith(Exit::Failed, Msg::NoAnswer);
    // Output before the comparison, so that after a refused change the operator sees the margins
    // the printer really holds next to the error.
    const margins::MarginPair held = *s.margins.marginsRead;
    sayMargins(held);
    if (held != margins::MarginPair{inv.leftTenths, inv.topTenths})
        return failWith(Exit::Failed, Msg::MarginsNotWritten);
    return Exit::Ok;
}

// The same keys for get and set. The tolerance is stored in tenths and given here in millimetres.
QJsonObject Run::settingsJson(const MediaSettingValues& v) const {
    return QJsonObject{{QStringLiteral("pps"), ppsName(v.pps)},
                       {QStringLiteral("skew_check"), v.skewToleranceCheck},
                       {QStringLiteral("skew_tolerance_mm"), mmValue(v.skewToleranceTenths)},
                       {QStringLiteral("preload"), v.preload},
                       {QStringLiteral("slow_edge_detection"), v.slowEdgeDetection}};
}

// Reads the settings afresh from the printer and shows them as text or JSON. Unlike writing, this
// needs no password.
Exit Run::settingsGet() {
    MediaSettings& media = session->media;
    if (!media.App_ReadSettings() || !media.lastRead)
        return failWith(Exit::Failed, Msg::NoAnswer);
    const MediaSettingValues& v = *media.lastRead;
    result = settingsJson(v);
    if (!inv.json) {
        const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
        say(QStringLiteral("pps             ") + ppsName(v.pps));
        say(QStringLiteral("skew-check      ") + onOff(v.skewToleranceCheck));
        say(QStringLiteral("skew-tolerance  %1 mm").arg(mm(v.skewToleranceTenths)));
        say(QStringLiteral("preload         ") + onOff(v.preload));
        say(QStringLiteral("slow-edge       ") + onOff(v.slowEdgeDetection));
    }
    return Exit::Ok;
}

// Gets the password from a file, from standard input or from the terminal, and checks it against
// the one in the settings folder. It needs no printer, which lets execute call it before selecting
// one.
Exit Run::askPassword() {
    QString entry;
    if (!inv.passwordFile.isEmpty()) {
        QFile file;
        // "-" stands for standard input. For a real file the comma expression sets the name before
        // it opens, and both ways end in the same QFile, so the reading below need not distinguish
        // them.
        const bool standardInput = inv.passwordFile == QLatin1String("-");
        const bool opened = standardInput
                                ? file.open(stdin, QIODevice::ReadOnly)
                                : (file.setFileName(inv.passwordFile), file.open(QIODevice::ReadOnly));
        if (!opened)
            return failWith(Exit::Failed, Msg::PasswordNotRead, inv.passwordFile, file.errorString());
        // A file that group or others can read brings a warning, not a refusal. Standard input has
        // no file name to check and is left out.
        if (!standardInput && (QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther)))
            terminal_.writeErr(text(Msg::PasswordFileOpen, inv.language).arg(inv.passwordFile) +
                               QLatin1Char('\n'));
        // Just the first line counts, and at most 4096 bytes of it.
        QByteArray line = file.readLine(4096);
        // Removes line ends of either style, CRLF included. Other trailing blanks stay, since they
        // may belong to the password.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        entry = QString::fromUtf8(line);
    } else {
        // Without a terminal to ask on, for example in a script, the run ends with Usage, as the
        // operator has to choose --password-file.
        if (!terminal_.canAsk())
            return failWith(Exit::Usage, Msg::NoTerminalForPassword);
        const std::optional<QString> answer = terminal_.askSecret(text(Msg::PasswordPrompt, inv.language));
        // No answer means that the prompt was abandoned. An empty answer is different: it goes on
        // to the check like any other entry.
        if (!answer)
            return failWith(Exit::Cancelled, Msg::Cancelled);
        entry = *answer;
    }
    // The password never goes to the printer; should it ever, the recording still hides it.
    if (recorder_)
        recorder_->addSecret(entry.toUtf8());
    QString error;
    // A password that does not match and a password file that cannot be read are kept apart,
    // because the first calls for another try and the second for a look at the file.
    switch (checkAdminPassword(entry, session->context.settingsPath, error)) {
    case PasswordCheck::Match:
        return Exit::Ok;
    case PasswordCheck::NoMatch:
        return failWith(Exit::WrongPassword, Msg::WrongPassword);
    case PasswordCheck::FileError:
        break;
    }
    // This names the stored password file in the settings folder, not the file given with
    // --password-file.
    return failWith(Exit::Failed, Msg::PasswordNotRead, passwordFilePath(session->context.settingsPath),
                    error);
}

Exit Run::settingsSet() {
    // Reads, changes and writes the settings as a whole, then reads again. The first read is
    // needed because options that were not given keep the printer's value, and the write takes the
    // complete set.
    MediaSettings& media = session->media;
    if (!media.App_ReadSettings() || !media.lastRead)
        return failWith(Exit::Failed, Msg::NoAnswer);
    const MediaSettingValues wanted = inv.settings.appliedTo(*media.lastRead);
    // Success is not judged here but by the read that follows, which shows what the printer has
    // taken.
    media.App_WriteSettings(wanted);
    if (!media.App_ReadSettings() || !media.lastRead)
        return failWith(Exit::Failed, Msg::NoAnswer);
    MediaSettingValues held = *media.lastRead;
    // Built before held is adjusted below, so the JSON shows what the printer reported. With the
    // check off, a wanted tolerance of 50 tenths against a reported 30 appears as 3.0 and still
    // passes the comparison.
    result = settingsJson(held);
    // The tolerance goes out only with the check on.
    if (!wanted.skewToleranceCheck)
        held.skewToleranceTenths = wanted.skewToleranceTenths;
    if (held != wanted)
        return failWith(Exit::Failed, Msg::RoutineFailed);
    if (!inv.json)
        terminal_.writeErr(text(Msg::SettingsWritten, inv.language) + QLatin1Char('\n'));
    return Exit::Ok;
}

// How a service routine ended, from what it told and asked.
Exit Run::routineOutcome() {
    // The first match decides, so the order matters: a cancelled routine may well have left error
    // messages too, and these must not turn Cancelled into Failed.
    if (op.cancelRequested() || op.answeredCancel)
        return failWith(Exit::Cancelled, Msg::Cancelled);
    if (op.declinedForPaper)
        return failWith(Exit::Failed, Msg::PaperNeeded);
    // A prompt that nobody answered needs a decision by the operator, hence Usage and not Failed.
    if (op.unanswered)
        return failWith(Exit::Usage, Msg::PromptNeedsAnswer);
    if (errorShown())
        return failWith(Exit::Failed, Msg::RoutineFailed);
    return Exit::Ok;
}

Exit Run::pageCount() {
    // The service routine shows its result as a message, as it would in the window, so the number
    // is taken from the kept messages.
    session->service.App_ExecuteServiceCommands(service::PageCount);
    const Exit outcome = routineOutcome();
    if (outcome != Exit::Ok)
        return outcome;
    // Taken from the same texts the session was given, so it fits in either language. Messages
    // that do not begin with it are skipped.
    const QString prefix = T("String_PageCount");
    for (const MessageRequest& request : op.shown) {
        if (!request.text.startsWith(prefix))
            continue;
        bool ok = false;
        // What follows the caption has to be a whole number: " 1234" gives 1234, while "1234
        // pages" is refused and ends as NoAnswer.
        const qint64 pages = request.text.mid(prefix.size()).trimmed().toLongLong(&ok);
        if (!ok)
            break;
        result = QJsonObject{{QStringLiteral("page_count"), pages}};
        if (!inv.json)
            say(QString::number(pages));
        return Exit::Ok;
    }
    return failWith(Exit::Failed, Msg::NoAnswer);
}

Exit Run::routine() {
    // Serves clean, print and align alike; the parser has put the kind of routine into variant. A
    // routine without a complaint is not yet a success: there must also be a sign that the printer
    // did the work.
    PrinterSession& s = *session;
    const int type = inv.variant;
    const bool alignment = type == service::Alignment1 || type == service::Alignment2;
    // The alignment waits for paper in the front tray; a report also prints from a preloaded sheet.
    op.paperLoaded = [this, alignment] {
        // Evaluated when the operator object asks, not when the lambda is made, so it sees the
        // tray as last read at that moment.
        const supplies::OemDeviceStatus& oem = session->status.state.oem;
        return alignment ? oem.MediaInFrontTray != 0 : (oem.MediaInFrontTray || oem.MediaPreLoaded);
    };
    s.service.App_ExecuteServiceCommands(type);
    const Exit outcome = routineOutcome();
    // Set before the outcome is looked at, so a JSON error also names the routine it belongs to.
    result = QJsonObject{{QStringLiteral("routine"), inv.commandText}};
    if (outcome != Exit::Ok)
        return outcome;

    // A cleaning or a print that the printer took shows in its state; the routine itself says
    // nothing when a request was refused.
    const bool done = alignment ? messageShown(T("String_PHcalibOk"))
                                : statesSeen.contains(machinestate::PrintingReports) ||
                                      statesSeen.contains(machinestate::PrintingJob);
    if (!done)
        return failWith(Exit::Failed, Msg::RoutineFailed);
    if (!inv.json)
        terminal_.writeErr(text(Msg::Done, inv.language) + QLatin1Char('\n'));
    return Exit::Ok;
}

Exit Run::recoverSkew() {
    // The window's button runs the same request (ServiceRoutines::App_SkewPinchMove(4)); called
    // here through the flow so that a refused request is seen.
    if (!session->flows.runFlow(flow::MoveSkewMotor, 4, 0, 0))
        return failWith(Exit::Failed, Msg::NoAnswer);
    // Confirms that the request was accepted. Whether the motor moved is not checked here, which
    // is why the text speaks of sending.
    if (!inv.json)
        terminal_.writeErr(text(Msg::SkewRecoverySent, inv.language) + QLatin1Char('\n'));
    return Exit::Ok;
}

Exit Run::setAddress() {
    // Address and mask are checked one by one and then as a pair, by trying to build the command
    // from them. Bad input thus ends as Usage before the new address is sent.
    const QByteArray address = inv.address.toUtf8();
    const QByteArray mask = inv.mask.toUtf8();
    if (!is_valid_ip(address) || !is_valid_ip(mask) || !lan::setIpCommand(address, mask))
        return fail(Exit::Usage, lines(T("String_CheckIP")).join(QLatin1Char(' ')));
    // Its outcome is read from the messages below. They belong to this call alone, since
    // printerCommand clears the record just before the command starts.
    session->manual.App_SetIPandSub(inv.address, inv.mask);
    for (const MessageRequest& request : op.shown) {
        // Warnings count as failure here too, unlike in errorShown: the first message of either
        // kind ends the command, with its text as the reason.
        if (request.icon == MessageIcon::Error || request.icon == MessageIcon::Warning)
            return told(Exit::Failed, request.text);
    }
    result = QJsonObject{{QStringLiteral("address"), inv.address}, {QStringLiteral("mask"), inv.mask}};
    if (!inv.json)
        terminal_.writeErr(text(Msg::AddressSent, inv.language).arg(inv.address, inv.mask) +
                           QLatin1Char('\n'));
    return Exit::Ok;
}

// The file first: a job that cannot be read needs no printer.
Exit Run::loadJob() {
    // Reads the complete job into job_. The reason for a failure goes into the same message,
    // whether the file cannot be opened, is too large or has no content.
    QFile file(inv.jobFile);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(Exit::Failed, Msg::JobNotRead, inv.jobFile, file.errorString());
    // Tested before reading, so that a huge file is not loaded into memory first. Exactly 256 MiB
    // is still accepted.
    if (file.size() > MaxJobFileBytes)
        return failWith(Exit::Failed, Msg::JobNotRead, inv.jobFile, QStringLiteral("> 256 MiB"));
    job_ = file.readAll();
    // Also catches a failed read, because readAll returns an empty array in that case and reports
    // nothing else.
    if (job_.isEmpty())
        return failWith(Exit::Failed, Msg::JobNotRead, inv.jobFile, QStringLiteral("empty"));
    return Exit::Ok;
}

Exit Run::sendJob() {
    // There may be no transport even after a printer was selected, so the pointer is tested before
    // use. The bytes go out as loaded, and the count reported below is that of the file.
    Transport* transport = session->connection.transport();
    if (!transport || !transport->printJob(job_))
        return failWith(Exit::Failed, Msg::JobNotSent);
    result = QJsonObject{{QStringLiteral("bytes"), qint64(job_.size())}};
    if (!inv.json)
        terminal_.writeErr(text(Msg::JobSent, inv.language).arg(job_.size()) + QLatin1Char('\n'));
    return Exit::Ok;
}

// With --record the recorder writes to the file, with --trace alone it writes nowhere, and with
// neither there is none and the connection stays as it is. If both are given, a single recorder
// serves the file and the trace, so the two see the same traffic.
Exit Run::startRecording() {
    if (!inv.recordFile.isEmpty()) {
        QString error;
        recorder_ = TrafficRecorder::toFile(
            clock_, inv.recordFile,
            QStringLiteral("recorded by %1: %2").arg(CliRunner::versionText().trimmed(), inv.commandText),
            &error);
        // A file that cannot be opened ends the run, since the operator asked for a record and
        // would otherwise miss its absence until the end.
        if (!recorder_)
            return failWith(Exit::Failed, Msg::RecordNotOpened, error);
    } else if (trace_) {
        // The trace alone: a recorder that keeps no lines feeds it, masking the password as a
        // recording does.
        recorder_ = std::make_unique<TrafficRecorder>(clock_, TrafficRecorder::Sink());
    } else {
        return Exit::Ok;
    }
    recorder_->addObserver(trace_.get());
    // Done last, when the recorder is complete. The connection does not own it; endRecording takes
    // the pointer back.
    session->connection.setRecorder(recorder_.get());
    return Exit::Ok;
}

// Detaches the recorder before it is destroyed, so that the connection keeps no dangling pointer.
// If writing failed on the way, a message says so but the exit code stays: the command itself may
// have done its work. Without a recorder there is nothing to do.
void Run::endRecording() {
    if (!recorder_)
        return;
    session->connection.setRecorder(nullptr);
    if (recorder_->failed())
        terminal_.writeErr(QStringLiteral("wrt84-servokit-cli: ") +
                           text(Msg::RecordStopped, inv.language)
                               .arg(inv.recordFile + QStringLiteral(": ") + recorder_->error()) +
                           QLatin1Char('\n'));
    recorder_.reset();
}

// Runs the command between the start and the end of the recording. All paths come together after
// the switch, so the recording is closed and the JSON document written whether the command
// succeeded or not.
int Run::execute() {
    // A recording that cannot be written ends the run before any traffic, with its output.
    Exit code = startRecording();
    const bool recordingReady = code == Exit::Ok;
    // The common path of commands that talk to a printer: select, check the family, check for idle
    // if wanted, then run. The first step that fails leaves its code in code, and the later ones
    // are skipped. Of the commands below only status passes false, because it should answer while
    // the printer is busy.
    const auto printerCommand = [&](Exit (Run::*command)(), bool needsIdle) {
        if ((code = selectPrinter()) != Exit::Ok || (code = checkFamily()) != Exit::Ok)
            return;
        if (needsIdle && (code = checkIdle()) != Exit::Ok)
            return;
        // Messages from selecting and checking the printer must not count as the command's own.
        // Without this, an earlier error would make errorShown report a failed routine.
        op.clearRecord();
        code = (this->*command)();
    };
    // Help serves as the empty case here: if the recording did not start, nothing is run and the
    // code from startRecording stands. Real help and version requests are answered in
    // CliRunner::run and do not get this far.
    switch (recordingReady ? inv.command : Command::Help) {
    case Command::Help:
    case Command::Version:
        break;
    case Command::List:
        code = list();
        break;
    case Command::Discover:
        code = discover();
        break;
    case Command::Status:
        printerCommand(&Run::status, false);
        break;
    case Command::Id:
        printerCommand(&Run::identification, true);
        break;
    case Command::MarginsGet:
        printerCommand(&Run::marginsGet, true);
        break;
    case Command::MarginsSet:
        printerCommand(&Run::marginsSet, true);
        break;
    case Command::SettingsGet:
        printerCommand(&Run::settingsGet, true);
        break;
    case Command::SettingsSet:
        // The password before any traffic: a wrong one leaves the printer untouched.
        if ((code = askPassword()) == Exit::Ok)
            printerCommand(&Run::settingsSet, true);
        break;
    case Command::PageCount:
        printerCommand(&Run::pageCount, true);
        break;
    case Command::Clean:
    case Command::Print:
    case Command::Align:
        printerCommand(&Run::routine, true);
        break;
    case Command::RecoverSkew:
        printerCommand(&Run::recoverSkew, true);
        break;
    case Command::SetAddress:
        printerCommand(&Run::setAddress, true);
        break;
    case Command::SendJob:
        // A bad job file is reported without any contact with the printer.
        if ((code = loadJob()) == Exit::Ok)
            printerCommand(&Run::sendJob, true);
        break;
    }
    // Comes before the output, so a message about a broken recording appears ahead of the final
    // result.
    endRecording();
    // Ctrl+C during a command that has no wait of its own still ends it as cancelled.
    if (code == Exit::Ok && op.cancelRequested())
        code = failWith(Exit::Cancelled, Msg::Cancelled);

    // With --json there is one document in every case. Margins that the printer did not keep, for
    // example, give left_mm and top_mm as read back, plus an error with exit_code 1 and kind
    // "failed".
    if (inv.json) {
        QJsonObject document = result;
        if (code != Exit::Ok) {
            document.insert(QStringLiteral("error"),
                            QJsonObject{{QStringLiteral("exit_code"), int(code)},
                                        {QStringLiteral("kind"), QLatin1String(exitKind(code))},
                                        {QStringLiteral("message"), errorMessage_}});
        }
        terminal_.writeOut(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)));
    }
    return int(code);
}

} // namespace

CliRunner::CliRunner(const DevicePlatform& platform, Terminal& terminal, std::function<bool()> cancelled,
                     QString settingsPath)
    : platform_(platform), terminal_(terminal), cancelled_(std::move(cancelled)),
      settingsPath_(std::move(settingsPath)) {}

// Also used for the first line of a recording, which trims it because the text is put into the
// middle of a line there.
QString CliRunner::versionText() {
    return programVersionText(QStringLiteral("wrt84-servokit-cli"));
}

// Entry for a fresh parse result. Without an invocation there are no options to ask, so language
// and JSON choice come from the parse result itself. The hint names the command concerned: topic
// "clean" gives "clean --help", no topic gives "--help".
int CliRunner::run(const ParseResult& parsed) {
    if (!parsed.invocation) {
        QString message = QStringLiteral("wrt84-servokit-cli: ") + parsed.error + QLatin1Char('\n');
        const QString hint =
            parsed.topic.isEmpty() ? QStringLiteral("--help") : parsed.topic + QStringLiteral(" --help");
        terminal_.writeErr(message + text(Msg::UsageHint, parsed.language).arg(hint) + QLatin1Char('\n'));
        // Has the same shape as the error object from Run::execute, so a script needs one way of
        // reading errors.
        if (parsed.json) {
            const QJsonObject error{{QStringLiteral("exit_code"), int(Exit::Usage)},
                                    {QStringLiteral("kind"), QLatin1String(exitKind(Exit::Usage))},
                                    {QStringLiteral("message"), parsed.error}};
            terminal_.writeOut(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("error"), error}})
                                                     .toJson(QJsonDocument::Indented)));
        }
        return int(Exit::Usage);
    }
    return run(*parsed.invocation);
}

// Answers help and version without building a Run, so these work without a session, a settings
// folder or a printer.
int CliRunner::run(const Invocation& invocation) {
    if (invocation.command == Command::Help) {
        terminal_.writeOut(helpText(invocation.helpTopic));
        return int(Exit::Ok);
    }
    if (invocation.command == Command::Version) {
        terminal_.writeOut(versionText());
        return int(Exit::Ok);
    }
    // A new Run for each call, so no messages, states or results carry over from an earlier
    // command. The cancel function is copied, not moved, which leaves it usable for the next call.
    Run run(invocation, platform_, terminal_, cancelled_, settingsPath_);
    return run.execute();
}

} // namespace cli
