#include "app/Form1.h"
#include "net/IpTextRules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

void Form1::ManualIPConnectButton_Click() {
    App_ManualPrinterIPConnect();
}

void Form1::setIPandSubBtn_Click() {
    App_SetIPandSub();
}

void Form1::App_ManualPrinterIPConnect() {
    ManuallySelectedPrinterIP = manualIpTextBox->text().trimmed();
    if (ManuallySelectedPrinterIP.isEmpty())
        return;
    const QString address = ManuallySelectedPrinterIP;
    QString serialNumber;
    if (!Printer_EthReadPrinterNameAndCheckForRZN4000(address, serialNumber)) {
        App_ShowMessage(QStringLiteral("Connection Error IP: %1").arg(address), QString(),
                        MessageIcon::Error);
        return;
    }
    EthSelectFromListLabel->show();
    {
        const QSignalBlocker quiet(EthSelectComboBox);
        EthSelectComboBox->clear();
        EthSelectComboBox->addItem(lan::discoveredEntry(serialNumber, address));
    }
    selectFirstDiscoveredEntry();
}

void Form1::App_SetIPandSub() {
    const QString address = setIPTextBox->text();
    const QString mask = setSubTextBox->text();
    const QByteArray addressBytes = address.toUtf8();
    const QByteArray maskBytes = mask.toUtf8();
    const auto refuse = [this] {
        App_ShowMessage(Text("String_CheckIP"), MessageBoxCaption, MessageIcon::Warning);
    };
    if (!is_valid_ip(addressBytes) || !is_valid_ip(maskBytes))
        return refuse();
    // Leading zeros can make two texts that pass the rule too long for the printer's buffer.
    const std::optional<QByteArray> setCommand = lan::setIpCommand(addressBytes, maskBytes);
    if (!setCommand)
        return refuse();

    switch (platform.pinger.ping(address, 1000)) {
    case PingResult::CannotSend:
        // The rule passed a text the system does not read as an address (an empty piece): the
        // address cannot be checked, so nothing is sent.
        return refuse();
    case PingResult::NoReply:
    case PingResult::NotPermitted:
        Printer_SendCommand(*setCommand);
        platform.clock.sleep(100);
        Printer_SendCommand(QByteArrayLiteral("nca.reset_adaptors;"));
        return;
    case PingResult::Reply:
        break;
    }

    if (!Printer_DetectSupportedPrinter())
        return;
    QString reply;
    Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_ip_addr ETH0;"));
    const QString printerAddress = lan::ncaReplyText(reply);
    const QString usedText =
        printerAddress == address ? Text("String_PrinterAlreadyGotThatIp") : Text("String_IPused");
    App_ShowMessage(Text("String_IP") + address + usedText, MessageBoxCaption, MessageIcon::Error);
}

bool Form1::Printer_GetIPAddress() {
    if (!Printer_DetectSupportedPrinter())
        return false;
    QString reply;
    Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_ip_addr ETH0;"));
    const QString address = lan::ncaReplyText(reply);
    // A reply of only ";" or blanks says as little as no reply: keep what the field shows.
    if (address.isEmpty())
        return false;
    setIPTextBox->setText(address == QStringLiteral("0.0.0.0") ? Text("String_NoEthConnection") : address);
    return true;
}

bool Form1::Printer_GetMACAddress() {
    QString reply;
    if (Printer_DetectSupportedPrinter())
        Printer_GetResponse(reply, 128, QByteArrayLiteral("nca.get_mac_addr ETH0;"));
    const QString mac = lan::ncaReplyText(reply);
    if (mac.isEmpty()) {
        MacAddrLabel->setText(QStringLiteral("?"));
        return false;
    }
    MacAddrLabel->setText(mac);
    return true;
}
