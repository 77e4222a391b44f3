#pragma once

// The identification page's printer half: who the printer is, which firmware, flow set and source
// revision it runs, and its MAC address. The texts are built by state/IdentificationInfo.

#include "link/Outcome.h"

#include <QObject>
#include <QString>

struct SessionContext;
class CommandChannel;
class Connection;
class PrinterStatus;
class FlowCommands;
class ManualConnection;

// What the page shows; "?" for what has not been read.
struct PrinterIdentification {
    QString manufacturer = QStringLiteral("?");
    QString model = QStringLiteral("?");
    QString serial = QStringLiteral("?");
    QString firmwareLine = QStringLiteral("?"); // revision, flow set, source revision, feeder variant
    QString macAddress = QStringLiteral("?");
    bool operator==(const PrinterIdentification&) const = default;
};

class IdentificationPage : public QObject {
    Q_OBJECT

public:
    IdentificationPage(SessionContext& context, CommandChannel& channel, Connection& connection,
                       PrinterStatus& status, FlowCommands& flows, ManualConnection& manual,
                       OutcomeLog& outcomes);

    // Reads the whole page. A printer outside the family, or none, leaves it as it was, emits
    // nothing and is refused (NotOfFamily, PortAbsent); otherwise `page` holds the new values and
    // printerIdRead is emitted once: Done with firmwareLine and macAddress as far as they were
    // read, or Cancelled when the operator cancelled between the steps.
    Outcome App_GetPrinterID();
    // Each starts with a fresh device ID and the family test.
    bool Printer_GetFirmwareVersion(); // into FirmwareVersionStr, cleared when there is none
    bool Printer_GetPrinterFlowRev();  // into FlowVersionStr and Oldmargin
    int Printer_GetPrinterSvnRev();    // -1 when there is none

    PrinterIdentification page;
    // The flow set packs margins in the older layout (MR up to 1.0); read with the flow revision.
    bool Oldmargin = false;
    QString FirmwareVersionStr;
    QString FlowVersionStr;

signals:
    void printerIdRead(const PrinterIdentification& page);

private:
    bool beginRevisionQuery();

    SessionContext& context_;
    CommandChannel& channel_;
    Connection& connection_;
    PrinterStatus& status_;
    FlowCommands& flows_;
    ManualConnection& manual_;
    OutcomeLog& outcomes_;
};
