#include "BuildSettings.h"
#include "app/Form1.h"
#include "net/IpAddress.h"
#include "net/SnmpMessage.h"
#include "net/SnmpSocket.h"

#include <QLabel>

namespace {

constexpr int deviceIdReceiveTimeoutMs = 500;
constexpr quint32 deviceIdDeadlineMs = 2000;

QString dotted(quint32 address) {
    IPADDR ip;
    ip.value = qint32(address);
    return ip.ToString();
}

} // namespace

void Form1::Eth_GetLocalIPAddressAndSubnetMask(QString& LocalIPAddrAndSubnetStr) {
    LocalIPAddrAndSubnetStr.clear();
    for (const NetAdapter& adapter : platform.net.adapters()) {
        if (!adapter.up || adapter.loopback || adapter.tunnel || adapter.ipv4.isEmpty())
            continue;
        const Ipv4AddressAndMask& first = adapter.ipv4.front();
        LocalIPAddrAndSubnetStr = dotted(first.address) + QLatin1Char('>') + dotted(first.mask);
        return;
    }
}

int Form1::SNMP_GetDeviceID(QString& DevIDBufferStr, const QString& str_DeviceIPAddr) {
    DevIDBufferStr.clear();
    int accepted = 0;
    QString adapter;
    SystemIPLabel->setText(Text("String_SystemIPLabel"));
    Eth_GetLocalIPAddressAndSubnetMask(adapter);
    if (adapter.isEmpty()) {
        SystemIPLabel->setText(SystemIPLabel->text() + Text("String_NoActiveAdapter"));
        return 0;
    }
    SystemIPLabel->setText(SystemIPLabel->text() + adapter);

    SnmpSocket::RequestSocket socket;
    QString fault;
    if (!socket.open(SnmpSocket::adapterAddress(adapter), deviceIdReceiveTimeoutMs, fault)) {
        App_ShowMessage(fault, MessageBoxCaption, MessageIcon::Error);
        return accepted;
    }
    const QByteArray request = SnmpMessage::deviceIdRequest(QByteArray(BuildSettings::snmpCommunity));
    switch (socket.send(str_DeviceIPAddr, request, fault)) {
    case SnmpSocket::SendOutcome::Failed:
        App_ShowMessage(fault, MessageBoxCaption, MessageIcon::Error);
        return accepted;
    case SnmpSocket::SendOutcome::Short:
        return accepted;
    case SnmpSocket::SendOutcome::Sent:
        break;
    }
    QByteArray reply;
    const std::optional<SnmpSocket::ReceiveError> error =
        socket.poll(platform.clock, deviceIdDeadlineMs, [&](const SnmpSocket::Datagram& datagram) {
            // The sender's text must equal the address asked, exactly as written.
            if (datagram.sender != str_DeviceIPAddr)
                return SnmpSocket::Verdict::Continue;
            reply = datagram.bytes;
            ++accepted;
            return SnmpSocket::Verdict::Stop;
        });
    if (error) {
        App_ShowMessage(
            QStringLiteral("Error = %1\r\n Exception:%2").arg(error->number).arg(error->description),
            windowTitle(), MessageIcon::Error);
        return 0;
    }
    if (accepted == 0)
        return 0;
    DevIDBufferStr = SnmpMessage::deviceIdString(reply);
    return 1;
}
