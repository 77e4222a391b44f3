#pragma once

// Device-ID GetRequests to single printers, answered on the event loop: the exporter's /probe
// waits for its printer without holding up /metrics or other probes. The request and the
// reply's walk are the single-printer query's (net/SnmpMessage). One socket serves every probe,
// each request with an id of its own: making a socket per probe cost several times the query.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;
class QUdpSocket;

namespace exporter {

class DeviceIdQueries : public QObject {
    Q_OBJECT
public:
    struct Result {
        std::optional<QString> deviceId; // nullopt: no answer within the deadline
        QString fault;                   // the socket could not be made or the datagram not sent
        qint64 elapsedNs = 0;
    };
    using Done = std::function<void(const Result&)>;

    explicit DeviceIdQueries(QByteArray community, QObject* parent = nullptr);
    ~DeviceIdQueries() override;

    // Sends one request to `address`:`port`; `done` runs once: at the reply from that address and
    // port with the request's id, at the deadline, or at once when the request cannot go out.
    void ask(const QString& address, quint16 port, int deadlineMs, Done done);
    int pending() const { return int(pending_.size()); }

private:
    struct Pending {
        QHostAddress address;
        quint16 port = 0;
        QElapsedTimer elapsed;
        QTimer* deadline = nullptr;
        Done done;
    };

    bool ensureSocket(QString& fault);
    void readReplies();
    void finish(qint32 id, Result result);
    qint32 takeRequestId();

    QByteArray community_;
    QUdpSocket* socket_ = nullptr;
    QHash<qint32, Pending> pending_;
    qint32 nextId_ = 1;
};

} // namespace exporter
