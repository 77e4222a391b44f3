#include "BuildSettings.h"
#include "link/Connection.h"
#include "link/TcpTransport.h"
#include "net/IpAddress.h"
#include "net/LanAccess.h"
#include "net/NetLogging.h"
#include "net/SnmpMessage.h"
#include "net/SnmpSocket.h"
#include "platform/SessionContext.h"
#include "state/DeviceId.h"

#include <QtMath>

#include <atomic>

namespace {

constexpr int deviceIdReceiveTimeoutMs = 500;
// Events and Cancel are let through at least this often while a reply is awaited.
constexpr quint32 EventPauseMs = 100;
// The receive error of the query has always carried the main window's title as its caption.
const QString receiveErrorCaption = QStringLiteral("Tarvelin wRT84 Servokit");

QString dotted(quint32 address) {
    IPADDR ip;
    ip.value = qint32(address);
    return ip.ToString();
}

} // namespace

LanAccess::LanAccess(SessionContext& context, TcpTransport& tcp) : context_(context), tcp_(tcp) {}

void LanAccess::Eth_GetLocalIPAddressAndSubnetMask(QString& LocalIPAddrAndSubnetStr) {
    LocalIPAddrAndSubnetStr.clear();
    for (const NetAdapter& adapter : context_.platform.net.adapters()) {
        // Skipping adapters without an IPv4 address is also what makes front() below valid.
        if (!adapter.up || adapter.loopback || adapter.tunnel || adapter.ipv4.isEmpty())
            continue;
        const Ipv4AddressAndMask& first = adapter.ipv4.front();
        LocalIPAddrAndSubnetStr = dotted(first.address) + QLatin1Char('>') + dotted(first.mask);
        return;
    }
}

bool LanAccess::adapterPresent() {
    QString adapter;
    Eth_GetLocalIPAddressAndSubnetMask(adapter);
    return !adapter.isEmpty();
}

QString LanAccess::takeLocalAdapterForExchange() {
    QString adapter;
    Eth_GetLocalIPAddressAndSubnetMask(adapter);
    // The text is set and emitted in both cases, so a lost adapter replaces the address shown
    // before.
    SystemIPText = context_.Text("String_SystemIPLabel") +
                   (adapter.isEmpty() ? context_.Text("String_NoActiveAdapter") : adapter);
    emit systemIpTextChanged(SystemIPText);
    return adapter;
}

int LanAccess::SNMP_GetDeviceID(QString& DevIDBufferStr, const QString& str_DeviceIPAddr) {
    DevIDBufferStr.clear();
    int accepted = 0;
    const QString adapter = takeLocalAdapterForExchange();
    if (adapter.isEmpty())
        return 0;

    SnmpSocket::RequestSocket socket;
    QString fault;
    if (!socket.open(SnmpSocket::adapterAddress(adapter), deviceIdReceiveTimeoutMs, fault)) {
        context_.App_ShowMessage(fault, context_.MessageBoxCaption, MessageIcon::Error);
        return accepted;
    }
    const QByteArray request = SnmpMessage::deviceIdRequest(QByteArray(BuildSettings::snmpCommunity));
    switch (socket.send(str_DeviceIPAddr, request, fault)) {
    case SnmpSocket::SendOutcome::Failed:
        context_.App_ShowMessage(fault, context_.MessageBoxCaption, MessageIcon::Error);
        return accepted;
    case SnmpSocket::SendOutcome::Short:
        return accepted;
    case SnmpSocket::SendOutcome::Sent:
        break;
    }
    QByteArray reply;
    int dropped = 0;
    const std::optional<SnmpSocket::ReceiveError> error = socket.poll(
        context_.platform.clock, deviceIdDeadlineMs,
        [&](const SnmpSocket::Datagram& datagram) {
            // The sender's text must equal the address asked, exactly as written. From its agent's
            // port and with this request's id, or it is no answer to it (a rogue or late one).
            if (datagram.sender != str_DeviceIPAddr)
                return SnmpSocket::Verdict::Continue;
            if (!SnmpMessage::isAnswerFromAgent(datagram.bytes, datagram.senderPort,
                                                SnmpMessage::SingleRequestId)) {
                ++dropped;
                return SnmpSocket::Verdict::Continue;
            }
            reply = datagram.bytes;
            ++accepted;
            return SnmpSocket::Verdict::Stop;
        },
        // A silent agent (the printer off, its address still answering ping) must not hold the
        // session: events go through at every pause, and a Cancel of the wait shown ends it.
        [&](quint32) {
            context_.platform.events.processEvents();
            return context_.op.cancelRequested() ? SnmpSocket::Verdict::Stop : SnmpSocket::Verdict::Continue;
        },
        EventPauseMs);
    // The poll repeats this query every second: the count is told as it doubles, so that a host
    // that keeps sending costs a few lines in all.
    static std::atomic<qint64> droppedInAll{0};
    const qint64 before = droppedInAll.fetch_add(dropped);
    if (dropped > 0 && qNextPowerOfTwo(quint64(before)) <= quint64(before + dropped))
        qCInfo(
            lcSnmp,
            "device-ID queries: %lld replies dropped so far (another port than 161 or another request id), "
            "the last from the query of %s",
            before + dropped, qPrintable(str_DeviceIPAddr));
    if (error) {
        context_.App_ShowMessage(
            QStringLiteral("Error = %1\r\n Exception:%2").arg(error->number).arg(error->description),
            receiveErrorCaption, MessageIcon::Error);
        return 0;
    }
    if (accepted == 0)
        return 0;
    DevIDBufferStr = SnmpMessage::deviceIdString(reply);
    return 1;
}

bool LanAccess::Printer_EthReadPrinterNameAndCheckForRZN4000(const QString& str_PrinterIPAddrStr,
                                                             QString& str_PrinterSerialNumParam) {
    QString deviceId;
    // Taken before the query, so the recorded event carries the time the question was asked and
    // not the end of the wait.
    const qint64 ms = recordingOf && recordingOf->recorder() ? recordingOf->recorder()->elapsed() : 0;
    const int answered = SNMP_GetDeviceID(deviceId, str_PrinterIPAddrStr);
    // Asked again after the wait: the recording may have ended meanwhile.
    if (TrafficRecorder* recorder = recordingOf ? recordingOf->recorder() : nullptr) {
        traffic::Event event;
        event.ms = ms;
        event.port = traffic::Port::Lan;
        // The kind follows the return value, not the text: an answer without a readable ID is
        // noted as SnmpId with empty text.
        event.kind = answered ? traffic::Kind::SnmpId : traffic::Kind::SnmpNoReply;
        event.address = str_PrinterIPAddrStr.toLatin1();
        event.text = answered ? deviceId.toLatin1() : QByteArray();
        recorder->note(event);
    }
    // Covers silence and an unreadable reply alike.
    if (deviceId.isEmpty())
        return false;
    const auto serial = devid::familySerialNumber(deviceId);
    if (!serial)
        return false;
    // Written only on success; on every other path the caller's serial number stays as it was.
    str_PrinterSerialNumParam = *serial;
    return true;
}
