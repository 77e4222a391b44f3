/*
 * Asks the printer for its firmware, flow-set and source revisions and fills the labels of the
 * identification page. Each revision query starts with beginRevisionQuery, which reads the
 * device-ID string again and stops the query when the printer is not a supported one.
 * App_GetPrinterID runs the queries in order and hands their results to firmwareLine.
 */
#include "app/Form1.h"
#include "functions/FlowRequest.h"
#include "state/IdentificationInfo.h"

#include <QLabel>

namespace {
const QByteArray FirmwareQuery("udw.get_fw_rev;");
} // namespace

bool Form1::beginRevisionQuery() {
    GetDeviceID(PrinterDevIDStr);
    // Passes false because the line above has just read the string; the support check then judges
    // the name taken from it.
    Printer_GetPrinterName(false);
    return Printer_DetectSupportedPrinter();
}

bool Form1::Printer_GetFirmwareVersion() {
    if (!beginRevisionQuery()) {
        FirmwareVersionStr.clear();
        return false;
    }
    QString reply;
    Printer_GetResponse(reply, 128, FirmwareQuery);
    if (reply.isEmpty()) {
        FirmwareVersionStr.clear();
        return false;
    }
    FirmwareVersionStr = identification::firmwareFromReply(reply);
    return true;
}

bool Form1::Printer_GetPrinterFlowRev() {
    // Reset before anything can fail, so that a failed query does not leave the old margin layout
    // of an earlier printer in force.
    Oldmargin = false;
    if (!beginRevisionQuery()) {
        FlowVersionStr.clear();
        return false;
    }
    if (!Printer_SendCommand(flow::flowRequest(flow::GetFlowRevision)))
        return false;
    qint32 word = 0;
    if (!Printer_GetCmdResult(word)) {
        // Kept in the member only: the false result makes App_GetPrinterID leave the flow part out
        // of the label.
        FlowVersionStr = QStringLiteral("UNKNOWN");
        return false;
    }
    const identification::FlowRevision revision = identification::splitFlowRevision(word);
    Oldmargin = revision.oldMargin;
    FlowVersionStr = revision.text();
    return true;
}

int Form1::Printer_GetPrinterSvnRev() {
    if (!beginRevisionQuery())
        return -1;
    qint32 revision = 0;
    if (!runFlowForResult(flow::GetSourceRevision, revision))
        return -1;
    // 0 and 1 are what a firmware without a recorded revision answers.
    return revision > 1 ? revision : -1;
}

void Form1::App_GetPrinterID() {
    if (!Printer_GetPrinterName(true))
        return;
    // No path between here and the restore at the end returns early; a new one would have to
    // restore the cursor itself.
    platform.cursor.setWait();
    MfgLabel->setText(PrinterMfgStr);
    ModelNameLabel->setText(PrinterModelStr);
    SerialLabel->setText(PrinterSerialNumStr);
    Printer_GetOEMDevStatus(true);

    // These start values mean "not known". If the firmware query fails they reach firmwareLine
    // unchanged, and the label shows "?".
    QString firmware;
    std::optional<QString> flowVersion;
    int svnRevision = -1;
    // Without a firmware answer the printer is not asked for the other revisions.
    if (Printer_GetFirmwareVersion()) {
        firmware = FirmwareVersionStr;
        if (Printer_GetPrinterFlowRev())
            flowVersion = FlowVersionStr;
        svnRevision = Printer_GetPrinterSvnRev();
    }
    FmwLabel->setText(identification::firmwareLine(firmware, flowVersion, svnRevision, RearSheetFeederSKU));

    Printer_GetMACAddress();
    platform.cursor.restore();
}

void Form1::PrinterIDRefreshButton_Click() {
    App_GetPrinterID();
}
