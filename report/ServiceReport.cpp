/*
 * Collects what a printer session knows and can still read into one ServiceReport. gather() first
 * fills the parts that need no printer, then asks for identity, state, revisions, addresses,
 * margins and counters in a fixed order, where later steps use what earlier ones left in the
 * session. A failed read leaves its field empty and, with the source revision as a special case,
 * adds its item to notRead. The item functions translate those entries into JSON keys and caption
 * keys for the writers.
 */
#include "report/ServiceReport.h"

#include "BuildSettings.h"
#include "functions/FlowRequest.h"
#include "net/IpTextRules.h"
#include "session/PrinterSession.h"
#include "state/IdentificationInfo.h"
#include "state/StatusPage.h"

#include <QSysInfo>

namespace report {

namespace {

// Splits on either line ending, trims each line and drops blank ones: "A\r\n\r\n B " gives "A" and
// "B". Empty text gives an empty list.
QStringList textLines(const QString& text) {
    QStringList out;
    for (const QString& line :
         QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    }
    return out;
}

// Expects the state to have been decoded and report.stateExplanation to be filled already, since
// the error lines are compared with it. Supplies and OEM flags are judged separately, so one can
// be listed as unread while the other is reported.
void fillSupplies(ServiceReport& report, const PrinterState& state, const Texts& texts) {
    const StatusPageTexts page = statusPageTexts(state, texts);
    if (page.supplies) {
        const StatusPageTexts::Supplies& words = *page.supplies;
        const supplies::PartNumbers& parts = page.partNumbers;
        const supplies::SupplyStatus& sup = state.supplies;
        const auto head = [](const char* slot, const supplies::PrintheadRecord& record, const QString& health,
                             const QString& part) {
            return Printhead{QLatin1String(slot), record.present(), record.penHealth, health, part};
        };
        // An absent cartridge gets no level at all, so a leftover number in its record cannot pass
        // for a reading.
        const auto ink = [](const char* colour, const supplies::InkRecord& record, const QString& health,
                            const QString& part) {
            return Cartridge{QLatin1String(colour),
                             record.present(),
                             record.present() ? std::optional<int>(record.inkLevel) : std::nullopt,
                             record.inkHealth,
                             health,
                             part};
        };
        report.printheads = QList<Printhead>{head("KY", sup.ky, words.kyHealth, parts.ky),
                                             head("MC", sup.mc, words.mcHealth, parts.mc)};
        report.cartridges = QList<Cartridge>{
            ink("K", sup.k, words.kHealth, parts.k), ink("C", sup.c, words.cHealth, parts.c),
            ink("M", sup.m, words.mHealth, parts.m), ink("Y", sup.y, words.yHealth, parts.y)};
    } else {
        report.notRead << Item::Supplies;
    }
    if (state.oemRead && page.messages) {
        report.oem = state.oem;
        // The explanation of the state stands in the report's state part already.
        QStringList errors = textLines(page.messages->errors);
        // Takes out one equal line for each explanation line, so a repeat survives: errors A, A, B
        // with explanation A leave A, B. The match is exact, which works because both sides have
        // been through textLines().
        for (const QString& line : report.stateExplanation)
            errors.removeOne(line);
        report.errorLines = errors;
        report.mediaLines = textLines(page.messages->media);
    } else {
        report.notRead << Item::OemFlags;
    }
}

} // namespace

// The switch names each item without a default label, so a compiler can warn when a new one is
// forgotten. The empty string is reached only by a value outside the enum.
QString itemKey(Item item) {
    switch (item) {
    case Item::Identity:
        return QStringLiteral("identity");
    case Item::State:
        return QStringLiteral("state");
    case Item::Supplies:
        return QStringLiteral("supplies");
    case Item::OemFlags:
        return QStringLiteral("oem");
    case Item::Firmware:
        return QStringLiteral("firmware");
    case Item::FlowSet:
        return QStringLiteral("flow");
    case Item::SourceRevision:
        return QStringLiteral("source_revision");
    case Item::Mac:
        return QStringLiteral("mac");
    case Item::Address:
        return QStringLiteral("address");
    case Item::Margins:
        return QStringLiteral("margins");
    case Item::MediaSettings:
        return QStringLiteral("media_settings");
    case Item::PageCount:
        return QStringLiteral("page_count");
    }
    return QString();
}

// Returns a key, not a caption; Page::notRead() looks it up in the report's language. The pointers
// refer to string literals and need no freeing.
const char* itemTextKey(Item item) {
    switch (item) {
    case Item::Identity:
        return "String_ReportIdentity";
    case Item::State:
        return "String_ReportState";
    case Item::Supplies:
        return "String_ReportSupplies";
    case Item::OemFlags:
        return "String_ReportOemFlags";
    case Item::Firmware:
        return "String_FmwCaptionLabel";
    case Item::FlowSet:
        return "String_ReportFlowSet";
    case Item::SourceRevision:
        return "String_ReportSourceRevision";
    case Item::Mac:
        return "String_ReportMac";
    case Item::Address:
        return "String_ReportAddress";
    case Item::Margins:
        return "String_MarginGroupBox";
    case Item::MediaSettings:
        return "String_ReportMediaSettings";
    case Item::PageCount:
        return "String_ReportPageCount";
    }
    return "";
}

// An invalid createdAt, such as the default one in Request, is replaced by the current time. The
// language is not set here and keeps its default until the caller changes it.
void fillProgramPart(ServiceReport& report, const QDateTime& createdAt) {
    report.programName = QStringLiteral("wRT84 Servokit");
    report.programVersion = QLatin1String(BuildSettings::programVersion);
    report.programRevision = QLatin1String(BuildSettings::sourceRevision);
    report.createdAt = createdAt.isValid() ? createdAt : QDateTime::currentDateTime();
    report.computerName = QSysInfo::machineHostName();
}

// Each beginWait() needs its endWait(), so the two early returns and the normal end all call it; a
// new return after the wait begins must do the same. The report is returned in each case, however
// little was read.
ServiceReport gather(PrinterSession& session, const Request& request) {
    ServiceReport report;
    fillProgramPart(report, request.createdAt);
    report.language = session.context.texts.language();
    report.operations = session.outcomes.records();
    report.traceAsked = request.trace;
    if (request.trace)
        report.trace = request.traceLines;
    report.pageCountAsked = request.pageCount;
    // Any port other than LAN is reported as USB, with the session's device path as the target.
    if (session.connection.port() == PortKind::Lan) {
        report.port = QStringLiteral("lan");
        report.portTarget = session.connection.chosen().lanAddress;
    } else {
        report.port = QStringLiteral("usb");
        report.portTarget = session.connection.chosen().usbPath;
    }

    // What the printer answers from here on may stop at any step: each value is taken as it
    // comes, and what is missing at the end is listed.
    const QList<Item> printerItems{Item::Identity, Item::State,   Item::Supplies,       Item::OemFlags,
                                   Item::Firmware, Item::FlowSet, Item::SourceRevision, Item::Mac,
                                   Item::Address,  Item::Margins, Item::MediaSettings};
    // Lists the given item and those after it, so printerItems must stay in the order of the reads
    // below. Starting from State gives ten entries, plus the page count if it was requested. The
    // item passed in must be in the list, which PageCount is not.
    const auto noneOfTheRest = [&report, &request, &printerItems](Item from) {
        for (qsizetype i = printerItems.indexOf(from); i < printerItems.size(); ++i)
            report.notRead << printerItems[i];
        if (request.pageCount)
            report.notRead << Item::PageCount;
    };

    SessionContext& context = session.context;
    PrinterStatus& status = session.status;
    context.op.beginWait();
    const bool family = status.Printer_GetPrinterName(true);
    // A copy, so the four identity fields come from one reading even if later commands change the
    // live state.
    const PrinterState identity = status.state;
    // Tested before the family: an empty device-ID string means there is nothing to report,
    // identity included. A printer outside the family did answer, so its identity is kept and the
    // gap starts at State.
    if (identity.PrinterDevIDStr.isEmpty()) {
        noneOfTheRest(Item::Identity);
        context.op.endWait();
        return report;
    }
    report.printerName = identity.PrinterName;
    report.manufacturer = identity.PrinterMfgStr;
    report.model = identity.PrinterModelStr;
    report.serial = identity.PrinterSerialNumStr;
    if (!family) {
        // A printer outside the family is not asked anything: its commands may mean other things.
        noneOfTheRest(Item::State);
        context.op.endWait();
        return report;
    }

    // State, printheads, cartridges and the OEM flags all come from the one string just read.
    report.stateCode = status.Printer_GetPrinterMS(false);
    report.stateText = status.state.PrinterMSString;
    report.stateExplanation = textLines(status.state.PrinterMSErrorStr);
    status.Printer_GetPrintheadStatus(false);
    status.Printer_GetOEMDevStatus(false);
    fillSupplies(report, status.state, context.texts);

    // The revisions as the Printer ID page asks for them: without a firmware answer, no other.
    IdentificationPage& id = session.identification;
    if (id.Printer_GetFirmwareVersion()) {
        report.firmware = id.FirmwareVersionStr;
        std::optional<QString> flowSet;
        // Kept in a local as well, because the firmware line below is built from it; it stays
        // empty when the flow revision could not be read.
        if (id.Printer_GetPrinterFlowRev())
            flowSet = report.flowSet = id.FlowVersionStr;
        else
            report.notRead << Item::FlowSet;
        // -1 means no revision was obtained. The field then stays empty, but the -1 is still
        // handed to firmwareLine().
        const int svn = id.Printer_GetPrinterSvnRev();
        if (svn != -1)
            report.sourceRevision = svn;
        report.firmwareLine = identification::firmwareLine(report.firmware.value(), flowSet, svn,
                                                           status.state.oem.RearSheetFeederSKU);
    } else {
        // The other two revisions were never asked for, so they are listed along with the
        // firmware. The check that follows requires a firmware answer, which keeps SourceRevision
        // from being listed twice.
        report.notRead << Item::Firmware << Item::FlowSet << Item::SourceRevision;
    }
    // Only a firmware that answers on a printer that still answers has no source revision.
    if (report.firmware && !report.sourceRevision && status.state.PrinterDevIDStr.isEmpty())
        report.notRead << Item::SourceRevision;

    if (session.manual.Printer_GetMACAddress())
        report.mac = session.manual.PrinterMACAddressText;
    else
        report.notRead << Item::Mac;

    // Asked here rather than through ManualConnection::Printer_GetIPAddress, which would put the
    // printer's address into the window's address field over what the operator may have typed.
    QString reply;
    // If the printer is not detected, no command is sent and the reply stays empty. The result is
    // judged only by the address text extracted below.
    if (status.Printer_DetectSupportedPrinter())
        session.channel.Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_ip_addr ETH0;"));
    const QString address = lan::ncaReplyText(reply);
    if (!address.isEmpty())
        report.address = address;
    else
        report.notRead << Item::Address;

    // Margins and media settings straight from their flows: the window's fields keep what the
    // operator has typed. The margin word's layout follows the flow set read above.
    FlowCommands& flows = session.flows;
    // Shared by the margin and media settings flows, and decoded only after a flow reports
    // success, so a failed second flow cannot have the margin word decoded as settings.
    qint32 word = 0;
    if (flows.runFlowForResult(flow::GetMargins, word)) {
        report.margins = margins::decodeMarginWord(
            quint32(word), id.Oldmargin ? margins::WordLayout::Older : margins::WordLayout::Current);
    } else {
        report.notRead << Item::Margins;
    }
    // Needs no layout choice, unlike the margins, whose decoding depends on the flag left by the
    // revision reads above.
    if (flows.runFlowForResult(flow::GetMediaSettings, word))
        report.mediaSettings = decodeSettingsWord(word);
    else
        report.notRead << Item::MediaSettings;

    // Comes last, matching its place at the end of notRead. When it was not requested, it is
    // neither read nor listed as missing, so the report can still be complete.
    if (request.pageCount) {
        qint32 pages = 0;
        if (flows.runFlowForResult(flow::GetPageCount, pages))
            report.pageCount = pages;
        else
            report.notRead << Item::PageCount;
    }
    context.op.endWait();
    return report;
}

} // namespace report
