#include "net/ManualConnection.h"
#include "link/CommandChannel.h"
#include "net/Discovery.h"
#include "net/IpTextRules.h"
#include "net/LanAccess.h"
#include "platform/SessionContext.h"
#include "state/PrinterStatus.h"

ManualConnection::ManualConnection(SessionContext& context, LanAccess& lan, Discovery& discovery,
                                   CommandChannel& channel, PrinterStatus& status, OutcomeLog& outcomes)
    : context_(context), lan_(lan), discovery_(discovery), channel_(channel), status_(status),
      outcomes_(outcomes) {}

Outcome ManualConnection::App_ManualPrinterIPConnect(const QString& addressText) {
    OutcomeLog::Scope scope(outcomes_, Operation::ManualConnect);
    ManuallySelectedPrinterIP = addressText.trimmed();
    if (ManuallySelectedPrinterIP.isEmpty())
        return scope.finish(Outcome::refused(Refusal::InvalidInput));
    const auto fail = [this, &scope](Refusal refusal) {
        // One box, in the window's language, whatever failed on the way.
        context_.App_ShowMessage(context_.Text("String_ManualConnectionError").arg(ManuallySelectedPrinterIP),
                                 QString(), MessageIcon::Error);
        return scope.finish(Outcome::refused(refusal));
    };
    // The address's value: leading zeros are no reason to fail, and the reply's sender is
    // compared with the form the system writes.
    const std::optional<QString> address = lan::addressValue(ManuallySelectedPrinterIP);
    if (!address)
        return fail(Refusal::InvalidInput);
    // Without an adapter the query could not go out: the printer there is not what failed.
    if (!lan_.adapterPresent()) {
        lan_.takeLocalAdapterForExchange(); // the "System IP" label says it too
        context_.App_ShowMessage(context_.Text("String_NoActiveAdapter"), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
        return scope.finish(Outcome::refused(Refusal::NoAdapter));
    }
    QString serialNumber;
    if (!lan_.Printer_EthReadPrinterNameAndCheckForRZN4000(*address, serialNumber))
        return fail(Refusal::NotOfFamily);
    discovery_.listAloneAndSelect(lan::discoveredEntry(serialNumber, *address));
    Outcome connected;
    connected.address = *address;
    return scope.finish(connected);
}

Outcome ManualConnection::App_SetIPandSub(const QString& ipText, const QString& maskText) {
    OutcomeLog::Scope scope(outcomes_, Operation::AddressChange);
    const QString& address = ipText;
    const QByteArray addressBytes = address.toUtf8();
    const QByteArray maskBytes = maskText.toUtf8();
    const auto refuse = [this, &scope] {
        context_.App_ShowMessage(context_.Text("String_CheckIP"), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
        return scope.finish(Outcome::refused(Refusal::InvalidInput));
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
    case PingResult::NotPermitted: {
        Outcome sent = channel_.Printer_SendCommand(*setCommand);
        context_.platform.clock.sleep(100);
        const Outcome reset = channel_.Printer_SendCommand(QByteArrayLiteral("nca.reset_adaptors;"));
        if (sent && !reset)
            sent = reset;
        if (sent)
            sent.address = address;
        return scope.finish(sent);
    }
    case PingResult::Reply:
        break;
    }

    if (!status_.Printer_DetectSupportedPrinter())
        return scope.finish(Outcome::refused(Refusal::NotOfFamily));
    QString reply;
    channel_.Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_ip_addr ETH0;"));
    const QString printerAddress = lan::ncaReplyText(reply);
    // Compared by value: the printer writes its address without the typed leading zeros.
    const QString usedText = lan::addressValue(printerAddress) == value
                                 ? context_.Text("String_PrinterAlreadyGotThatIp")
                                 : context_.Text("String_IPused");
    context_.App_ShowMessage(context_.Text("String_IP") + address + usedText, context_.MessageBoxCaption,
                             MessageIcon::Error);
    return scope.finish(Outcome::refused(Refusal::AddressInUse));
}

Outcome ManualConnection::Printer_GetIPAddress() {
    if (!status_.Printer_DetectSupportedPrinter())
        return Outcome::refused(Refusal::NotOfFamily);
    QString reply;
    Outcome read = channel_.Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_ip_addr ETH0;"));
    const QString address = lan::ncaReplyText(reply);
    // A reply of only ";" or blanks says as little as no reply: keep what the field shows.
    if (!read || address.isEmpty())
        return read ? Outcome::failed(FailedStep::Reply) : read;
    PrinterIPAddressText =
        address == QStringLiteral("0.0.0.0") ? context_.Text("String_NoEthConnection") : address;
    emit printerIpAddressTextChanged(PrinterIPAddressText);
    read.address = address;
    return read;
}

Outcome ManualConnection::Printer_GetMACAddress() {
    QString reply;
    Outcome read = Outcome::refused(Refusal::NotOfFamily);
    if (status_.Printer_DetectSupportedPrinter())
        read = channel_.Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_mac_addr ETH0;"));
    const QString mac = lan::ncaReplyText(reply);
    PrinterMACAddressText = mac.isEmpty() ? QStringLiteral("?") : mac;
    emit printerMacAddressTextChanged(PrinterMACAddressText);
    if (read && mac.isEmpty())
        read = Outcome::failed(FailedStep::Reply);
    if (read)
        read.macAddress = mac;
    return read;
}
