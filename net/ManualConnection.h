#pragma once

// A LAN printer chosen by its address, and the printer's own address: the address change over
// the chosen port with its echo check, and the address and MAC queries. No widgets: the texts
// for the address field and the MAC label leave as signals and stay readable as values.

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
                     PrinterStatus& status);

    // The address typed (blanks and tabs around it do not count): a family printer there is
    // listed alone and chosen; anything else is told and changes nothing.
    void App_ManualPrinterIPConnect(const QString& addressText);
    // The address change: texts as typed. Refused (told) when a text breaks the address rule or
    // the command would not fit; sent when nobody answers at the address; otherwise the
    // operator is told who has it.
    void App_SetIPandSub(const QString& ipText, const QString& maskText);
    // The printer's address into PrinterIPAddressText (emitted); false, with the text kept, when
    // no family printer answered with one.
    bool Printer_GetIPAddress();
    // The printer's MAC address into PrinterMACAddressText (emitted; "?" when none came).
    bool Printer_GetMACAddress();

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
};
