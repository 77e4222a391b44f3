#include "link/CommandChannel.h"
#include "net/Discovery.h"
#include "net/IpTextRules.h"
#include "net/LanAccess.h"
#include "net/ManualConnection.h"
#include "platform/SessionContext.h"
#include "state/PrinterStatus.h"

ManualConnection::ManualConnection(SessionContext& context, LanAccess& lan, Discovery& discovery,
                                   CommandChannel& channel, PrinterStatus& status)
    : context_(context), lan_(lan), discovery_(discovery), channel_(channel), status_(status) {}

void ManualConnection::App_ManualPrinterIPConnect(const QString& addressText) {
    ManuallySelectedPrinterIP = addressText.trimmed();
    if (ManuallySelectedPrinterIP.isEmpty())
        return;
    const auto fail = [this] {
        // One box, in the window's language, whatever failed on the way.
        context_.App_ShowMessage(context_.Text("String_ManualConnectionError").arg(ManuallySelectedPrinterIP),
                                 QString(), MessageIcon::Error);
    };
    // The address's value: leading zeros are no reason to fail, and the reply's sender is
    // compared with the form the system writes.
    const std::optional<QString> address = lan::addressValue(ManuallySelectedPrinterIP);
    if (!address)
        return fail();
    QString serialNumber;
    if (!lan_.Printer_EthReadPrinterNameAndCheckForRZN4000(*address, serialNumber))
        return fail();
    discovery_.listAloneAndSelect(lan::discoveredEntry(serialNumber, *address));
}

void ManualConnection::App_SetIPandSub(const QString& ipText, const QString& maskText) {
    const QString& address = ipText;
    const QByteArray addressBytes = address.toUtf8();
    const QByteArray maskBytes = maskText.toUtf8();
    const auto refuse = [this] {
        context_.App_ShowMessage(context_.Text("String_CheckIP"), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
    };
    if (!is_valid_ip(addressBytes) || !is_valid_ip(maskBytes))
        return refuse();
    // Leading zeros can make two texts that pass the rule too long for the printer's buffer.
    const std::optional<QByteArray> setCommand = lan::setIpCommand(addressBytes, maskBytes);
    if (!setCommand)
        return refuse();

    // The text goes to the printer as typed; the check pings its value, which the system reads
    // also when the text has leading zeros.
    const std::optional<QString> value = lan::addressValue(address);
    if (!value)
        // The rule passed a text that has no value (an empty piece): the address cannot be
        // checked, so nothing is sent.
        return refuse();
    switch (context_.platform.pinger.ping(*value, 1000)) {
    case PingResult::CannotSend:
        return refuse();
    case PingResult::NoReply:
    case PingResult::NotPermitted:
        channel_.Printer_SendCommand(*setCommand);
        context_.platform.clock.sleep(100);
        channel_.Printer_SendCommand(QByteArrayLiteral("nca.reset_adaptors;"));
        return;
    case PingResult::Reply:
        break;
    }

    if (!status_.Printer_DetectSupportedPrinter())
        return;
    QString reply;
    channel_.Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_ip_addr ETH0;"));
    const QString printerAddress = lan::ncaReplyText(reply);
    // Compared by value: the printer writes its address without the typed leading zeros.
    const QString usedText = lan::addressValue(printerAddress) == value
                                 ? context_.Text("String_PrinterAlreadyGotThatIp")
                                 : context_.Text("String_IPused");
    context_.App_ShowMessage(context_.Text("String_IP") + address + usedText, context_.MessageBoxCaption,
                             MessageIcon::Error);
}

bool ManualConnection::Printer_GetIPAddress() {
    if (!status_.Printer_DetectSupportedPrinter())
        return false;
    QString reply;
    channel_.Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_ip_addr ETH0;"));
    const QString address = lan::ncaReplyText(reply);
    // A reply of only ";" or blanks says as little as no reply: keep what the field shows.
    if (address.isEmpty())
        return false;
    PrinterIPAddressText =
        address == QStringLiteral("0.0.0.0") ? context_.Text("String_NoEthConnection") : address;
    emit printerIpAddressTextChanged(PrinterIPAddressText);
    return true;
}

bool ManualConnection::Printer_GetMACAddress() {
    QString reply;
    if (status_.Printer_DetectSupportedPrinter())
        channel_.Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_mac_addr ETH0;"));
    const QString mac = lan::ncaReplyText(reply);
    PrinterMACAddressText = mac.isEmpty() ? QStringLiteral("?") : mac;
    emit printerMacAddressTextChanged(PrinterMACAddressText);
    return !mac.isEmpty();
}
