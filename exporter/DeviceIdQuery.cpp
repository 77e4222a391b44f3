#include "exporter/DeviceIdQuery.h"

#include "net/SnmpMessage.h"

#include <QHostAddress>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

namespace exporter {

DeviceIdQuery::DeviceIdQuery(QString address, quint16 port, QByteArray community, int deadlineMs,
                             QObject* parent)
    : QObject(parent), address_(std::move(address)), port_(port), community_(std::move(community)),
      deadlineMs_(deadlineMs) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(Result{}); });
}

DeviceIdQuery::~DeviceIdQuery() = default;

void DeviceIdQuery::start() {
    elapsed_.start();
    socket_ = new QUdpSocket(this);
    if (!socket_->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        finish(Result{std::nullopt, QStringLiteral("bind: ") + socket_->errorString(), 0});
        return;
    }
    // The hop limit of the single-printer query: a printer is on the site's own network.
    const int ttl = 4;
    ::setsockopt(int(socket_->socketDescriptor()), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    connect(socket_, &QUdpSocket::readyRead, this, &DeviceIdQuery::readReplies);
    const QByteArray request = SnmpMessage::deviceIdRequest(community_);
    if (socket_->writeDatagram(request, QHostAddress(address_), port_) != request.size()) {
        finish(Result{std::nullopt, QStringLiteral("send: ") + socket_->errorString(), 0});
        return;
    }
    deadline_.start(deadlineMs_);
}

void DeviceIdQuery::readReplies() {
    while (socket_ && socket_->hasPendingDatagrams()) {
        QByteArray bytes(std::max<qint64>(socket_->pendingDatagramSize(), 0), Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = socket_->readDatagram(bytes.data(), bytes.size(), &sender, &senderPort);
        if (size < 0)
            break;
        bytes.truncate(size);
        // Only the asked agent's reply counts; anything else, or a datagram that is no such
        // reply, is passed over and the wait goes on.
        if (sender.toIPv4Address() != QHostAddress(address_).toIPv4Address() || senderPort != port_)
            continue;
        const std::optional<QByteArray> value = SnmpMessage::deviceIdValue(bytes);
        if (!value)
            continue;
        finish(Result{SnmpMessage::deviceIdString(bytes), QString(), 0});
        return;
    }
}

void DeviceIdQuery::finish(Result result) {
    if (done_)
        return;
    done_ = true;
    deadline_.stop();
    if (socket_)
        socket_->close();
    result.elapsedMs = elapsed_.isValid() ? elapsed_.elapsed() : 0;
    emit finished(result);
}

} // namespace exporter
