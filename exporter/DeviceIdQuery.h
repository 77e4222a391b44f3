#pragma once

// One device-ID GetRequest to one printer, answered on the event loop: the exporter's /probe
// waits for it without holding up /metrics or other probes. The request and the reply's walk
// are the single-printer query's (net/SnmpMessage); the socket is Qt's, so that the wait is a
// timer, not a loop.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QUdpSocket;

namespace exporter {

class DeviceIdQuery : public QObject {
    Q_OBJECT
public:
    struct Result {
        std::optional<QString> deviceId; // nullopt: no answer within the deadline
        QString fault;                   // the socket could not be made or the datagram not sent
        qint64 elapsedMs = 0;
    };

    // Nothing is sent before start().
    DeviceIdQuery(QString address, quint16 port, QByteArray community, int deadlineMs,
                  QObject* parent = nullptr);
    ~DeviceIdQuery() override;

    // Sends the request; `finished` follows once, at the answer or the deadline.
    void start();

signals:
    void finished(const exporter::DeviceIdQuery::Result& result);

private:
    void readReplies();
    void finish(Result result);

    QString address_;
    quint16 port_;
    QByteArray community_;
    int deadlineMs_;
    QUdpSocket* socket_ = nullptr;
    QTimer deadline_;
    QElapsedTimer elapsed_;
    bool done_ = false;
};

} // namespace exporter
