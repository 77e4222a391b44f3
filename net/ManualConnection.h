#pragma once

// A LAN printer chosen by its address, and the printer's own address: the address change over
// the chosen port with its echo check, and the address and MAC queries. No widgets: the texts
// for the address field and the MAC label leave as signals and stay readable as values.

#include "link/Outcome.h"

#include <QObject>
#include <QString>

struct SessionContext;
class CommandChannel;
class Discovery;
class LanAccess;
class PrinterStatus;

class ManualConnection : public QObject {
    Q_OBJECT

public:
    ManualConnection(SessionContext& context, LanAccess& lan, Discovery& discovery, CommandChannel& channel,
                     PrinterStatus& status, OutcomeLog& outcomes);

    // The address typed (blanks and tabs around it do not count): a family printer there is
    // listed alone and chosen (Done with `address`); anything else is told and changes nothing
    // (Refused InvalidInput for no address, NotOfFamily when no family printer answered there,
    // NoAdapter, told as such, when no active IPv4 adapter lets the query out).
    Outcome App_ManualPrinterIPConnect(const QString& addressText);
    // The address change: texts as typed. Refused (told) when a text breaks the address rule or
    // the command would not fit (InvalidInput); sent when nobody answers at the address (Done
    // with `address`, or the send's outcome); otherwise the operator is told who has it
    // (AddressInUse).
    Outcome App_SetIPandSub(const QString& ipText, const QString& maskText);
    // The printer's address into PrinterIPAddressText (emitted; Done with `address`); the text is
    // kept when no family printer answered with one.
    Outcome Printer_GetIPAddress();
    // The printer's MAC address into PrinterMACAddressText (emitted; "?" when none came; Done
    // with `macAddress`).
    Outcome Printer_GetMACAddress();

    QString ManuallySelectedPrinterIP;
    QString PrinterIPAddressText;  // what the address field (setIPTextBox) shows once read
    QString PrinterMACAddressText; // what MacAddrLabel shows once read

signals:
    void printerIpAddressTextChanged(const QString& text);
    void printerMacAddressTextChanged(const QString& text);

private:
    SessionContext& context_;
    LanAccess& lan_;
    Discovery& discovery_;
    CommandChannel& channel_;
    PrinterStatus& status_;
    OutcomeLog& outcomes_;
};
