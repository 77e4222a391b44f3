#pragma once

// The exporter's HTTP side on Qt HTTP Server: GET /metrics (the fleet as the last poll round
// left it; no printer is asked) and GET /probe?target=ADDRESS (one printer asked now, answered
// within the scrape's timeout). Every other path or method, and a request past its bounds, gets
// a 4xx with a line saying why, and no printer hears of it.

#include "exporter/DeviceIdQuery.h"
#include "exporter/Exposition.h"
#include "exporter/FleetSamples.h"
#include "exporter/Requests.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>

#include <functional>

class QTcpSocket;

namespace exporter {

struct ServerSettings {
    RequestLimits limits;
    quint16 agentPort = 161; // the printers' SNMP port
    QByteArray community;    // the build's community unless set
};

class ExporterServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit ExporterServer(ServerSettings settings, QObject* parent = nullptr);
    ~ExporterServer() override;

    // Listens on `address`:`port` (0: any free port). false with the system's reason in `fault`.
    bool listenOn(const QHostAddress& address, quint16 port, QString& fault);
    quint16 port() const;

    // The fleet after a round; /metrics serves it until the next.
    void setFleet(const fleet::FleetSnapshot& snapshot, const PollCounters& counters);

    // Probes asked of printers since the start (for tests: a refused request asks none).
    int probesSent() const { return probesSent_; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void probe(const QHttpServerRequest& request, QTcpSocket* socket, bool close);

    ServerSettings settings_;
    DeviceIdQueries queries_;
    fleet::FleetSnapshot fleet_;
    PollCounters counters_;
    int probesSent_ = 0;
};

// Writes a response on a connection (closing it afterwards when `close`).
void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
             const QList<QByteArray>& extraHeaders = {}, bool close = false);
// A plain-text error response: the line says why.
void respondError(QTcpSocket* socket, int status, const QString& why,
                  const QList<QByteArray>& extraHeaders = {}, bool close = false);

} // namespace exporter
