/*
 * Sends SNMP device-ID requests over one shared UDP socket and hands each outcome to its callback.
 * ask() files a sent request in pending_ under its id; a matching reply or the deadline then calls
 * finish(), which removes the entry, so the first of the two settles it. Everything runs on the
 * object's event loop, without a lock. When sending fails, the callback runs inside ask(), before
 * it returns.
 */
#include "exporter/DeviceIdQuery.h"

#include "net/SnmpMessage.h"

#include <QTimer>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

namespace exporter {

DeviceIdQueries::DeviceIdQueries(QByteArray community, QObject* parent)
    : QObject(parent), community_(std::move(community)) {}

DeviceIdQueries::~DeviceIdQueries() = default;

// The socket is made at the first request and kept. After a failed bind socket_ stays null, so the
// next request tries again.
bool DeviceIdQueries::ensureSocket(QString& fault) {
    if (socket_)
        return true;
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        fault = QStringLiteral("bind: ") + socket->errorString();
        delete socket;
        return false;
    }
    // The hop limit of the single-printer query: a printer is on the site's own network.
    const int ttl = 4;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    connect(socket, &QUdpSocket::readyRead, this, &DeviceIdQueries::readReplies);
    socket_ = socket;
    return true;
}

qint32 DeviceIdQueries::takeRequestId() {
    // Positive ids, none twice among the requests still waiting.
    do {
        // Wraps to 1 before the signed id can overflow; the first id given out is 2.
        nextId_ = nextId_ >= 0x7fffffff ? 1 : nextId_ + 1;
    } while (pending_.contains(nextId_));
    return nextId_;
}

void DeviceIdQueries::ask(const QString& address, quint16 port, int deadlineMs, Done done) {
    QElapsedTimer elapsed;
    elapsed.start();
    QString fault;
    if (!ensureSocket(fault)) {
        done(Result{std::nullopt, fault, elapsed.nsecsElapsed()});
        return;
    }
    const qint32 id = takeRequestId();
    const QByteArray request = SnmpMessage::deviceIdRequest(community_, id);
    if (socket_->writeDatagram(request, QHostAddress(address), port) != request.size()) {
        done(Result{std::nullopt, QStringLiteral("send: ") + socket_->errorString(), elapsed.nsecsElapsed()});
        return;
    }
    Pending waiting;
    waiting.address = QHostAddress(address);
    waiting.port = port;
    waiting.elapsed = elapsed;
    waiting.deadline = new QTimer(this);
    waiting.deadline->setSingleShot(true);
    // Captures the id, not the entry, which may move within the hash. The empty Result, with
    // neither id nor fault, means a timeout.
    connect(waiting.deadline, &QTimer::timeout, this, [this, id] { finish(id, Result{}); });
    waiting.deadline->start(deadlineMs);
    waiting.done = std::move(done);
    // Filing after the send misses no reply, since replies are read only once control is back in
    // the event loop.
    pending_.insert(id, std::move(waiting));
}

void DeviceIdQueries::readReplies() {
    while (socket_->hasPendingDatagrams()) {
        QByteArray bytes(std::max<qint64>(socket_->pendingDatagramSize(), 0), Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = socket_->readDatagram(bytes.data(), bytes.size(), &sender, &senderPort);
        if (size < 0)
            break;
        bytes.truncate(size);
        // Only the asked agent's reply to its own request counts; a late, foreign or malformed
        // datagram is passed over and the waits go on.
        const std::optional<qint32> id = SnmpMessage::responseRequestId(bytes);
        if (!id)
            continue;
        const auto waiting = pending_.constFind(*id);
        if (waiting == pending_.constEnd() || waiting->port != senderPort ||
            waiting->address.toIPv4Address() != sender.toIPv4Address())
            continue;
        // A reply without a device-ID value does not end the wait; the deadline still can.
        if (!SnmpMessage::deviceIdValue(bytes))
            continue;
        finish(*id, Result{SnmpMessage::deviceIdString(bytes), QString(), 0});
    }
}

void DeviceIdQueries::finish(qint32 id, Result result) {
    const auto waiting = pending_.find(id);
    if (waiting == pending_.end())
        return;
    // The entry is taken out before the callback runs, because the callback may call ask() and
    // change pending_.
    Pending done = std::move(*waiting);
    pending_.erase(waiting);
    done.deadline->stop();
    // Deleted later, since this may be running inside the timer's own timeout signal.
    done.deadline->deleteLater();
    result.elapsedNs = done.elapsed.nsecsElapsed();
    done.done(result);
}

} // namespace exporter
