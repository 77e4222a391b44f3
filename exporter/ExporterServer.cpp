/*
 * Serves the fleet's metrics and single-printer probes over HTTP, holding each connection to size
 * and time limits. listenOn binds a TCP server that puts a guard on every accepted socket before
 * Qt's HTTP parser gets it; requests that pass the guard reach handleRequest. /metrics is written
 * at once from the snapshot setFleet last stored, while /probe starts a query and is answered
 * later from its callback. Both draw on the same stored fleet, the probe for a printer's tags and
 * last-known values.
 */
#include "exporter/ExporterServer.h"

#include "BuildSettings.h"
#include "exporter/DeviceIdQuery.h"

#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <sys/socket.h>

namespace exporter {

namespace {

// After a refusal the connection is drained this long, so that a client still sending its
// oversized request reads the answer instead of a reset.
constexpr int LingerMs = 2000;

QByteArray errorBody(int status, const QString& why) {
    return QByteArray::number(status) + ' ' + reasonPhrase(status) + ": " + why.toUtf8() + '\n';
}

// Header names are compared without regard to case, as HTTP requires, and the first match wins. A
// missing header and an empty one both give an empty result.
QByteArray headerValue(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Holds one connection to its bounds before Qt's parser sees a byte: it is connected to the
// socket before the HTTP server is, so on each arrival it sees the new bytes first and can
// answer and drain them. The server reads all that arrived at every turn, so what is waiting
// when this runs is exactly what is new.
class ConnectionGuard : public QObject {
public:
    // The guard is a child of its socket and goes when the socket goes, so the socket pointer
    // needs no check. The idle clock starts at once, which also ends connections that never send
    // anything.
    ConnectionGuard(QTcpSocket* socket, const RequestLimits& limits)
        : QObject(socket), socket_(socket), bounds_(limits) {
        requestTimer_.setSingleShot(true);
        idleTimer_.setSingleShot(true);
        lingerTimer_.setSingleShot(true);
        connect(socket, &QTcpSocket::readyRead, this, [this] { arrived(); });
        connect(&requestTimer_, &QTimer::timeout, this, [this] {
            refuse(408, QStringLiteral("the request did not arrive whole within %1 s")
                            .arg(bounds_.limits().requestMs / 1000.0));
        });
        connect(&idleTimer_, &QTimer::timeout, this, [this] {
            // Checked again on firing, so that a request that has begun is left to the request
            // timer.
            if (!bounds_.requestUnderWay())
                socket_->disconnectFromHost();
        });
        connect(&lingerTimer_, &QTimer::timeout, this, [this] { socket_->abort(); });
        // Once the refusal has left the buffer, only the sending side is shut: the client sees the
        // end of the answer while its remaining bytes are still read and dropped.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (refused_ && socket_->bytesToWrite() == 0)
                ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
        });
        idleTimer_.start(limits.idleMs);
    }

private:
    void arrived() {
        // After a refusal the bytes are only thrown away; feeding them to the bounds could bring a
        // second answer on the same connection.
        if (refused_) {
            socket_->readAll();
            return;
        }
        // peek leaves the bytes in the socket, so the HTTP server can still read them after this
        // slot returns.
        switch (bounds_.feed(socket_->peek(socket_->bytesAvailable()))) {
        case RequestBounds::Verdict::Fine:
            break;
        case RequestBounds::Verdict::HeaderTooLarge:
            refuse(431, QStringLiteral("the request's header is larger than %1 bytes")
                            .arg(bounds_.limits().headerBytes));
            return;
        case RequestBounds::Verdict::BodyTooLarge:
            refuse(413,
                   QStringLiteral("only GET is served; a request body of more than %1 bytes is not taken")
                       .arg(bounds_.limits().bodyBytes));
            return;
        case RequestBounds::Verdict::BodyUnbounded:
            refuse(411, QStringLiteral("only GET is served; a chunked request body is not taken"));
            return;
        case RequestBounds::Verdict::Malformed:
            refuse(400, QStringLiteral("the request's Content-Length is not a number"));
            return;
        }
        if (bounds_.requestUnderWay()) {
            idleTimer_.stop();
            // Started once per request and not pushed back by later bytes, so a client sending one
            // byte at a time still runs into the limit.
            if (!requestTimer_.isActive())
                requestTimer_.start(bounds_.limits().requestMs);
        } else {
            requestTimer_.stop();
            idleTimer_.start(bounds_.limits().idleMs);
        }
    }

    // refused_ is set first because arrived and the bytesWritten handler both go by it. Both
    // timers stop so that neither can act on a connection already answered, and the input is
    // emptied so that the HTTP server, whose turn comes next, finds nothing to parse.
    void refuse(int status, const QString& why) {
        refused_ = true;
        requestTimer_.stop();
        idleTimer_.stop();
        socket_->readAll();
        // Closed by a half-close once written (see bytesWritten), not at once: see LingerMs.
        socket_->write(httpResponse(status, "text/plain; charset=utf-8", errorBody(status, why), {}, true));
        // Upper limit on the draining: a client that neither stops sending nor closes is cut off
        // by the abort.
        lingerTimer_.start(LingerMs);
    }

    QTcpSocket* socket_;
    RequestBounds bounds_;
    QTimer requestTimer_, idleTimer_, lingerTimer_;
    bool refused_ = false;
};

// Makes the sockets itself instead of leaving it to QTcpServer, because the guard has to be
// attached before anyone else learns of the connection.
class BoundedTcpServer : public QTcpServer {
public:
    BoundedTcpServer(const RequestLimits& limits, QObject* parent) : QTcpServer(parent), limits_(limits) {}

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // Must come before addPendingConnection: slots run in the order they were connected, and
        // the guard has to see new bytes ahead of the HTTP server. The socket owns the guard, so
        // no pointer is kept.
        new ConnectionGuard(socket, limits_);
        addPendingConnection(socket);
    }

private:
    RequestLimits limits_;
};

} // namespace

void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
             const QList<QByteArray>& extraHeaders, bool close) {
    socket->write(httpResponse(status, contentType, body, extraHeaders, close));
    // disconnectFromHost still sends what is waiting in the write buffer before it closes, so the
    // response is not cut short.
    if (close)
        socket->disconnectFromHost();
}

void respondError(QTcpSocket* socket, int status, const QString& why, const QList<QByteArray>& extraHeaders,
                  bool close) {
    respond(socket, status, "text/plain; charset=utf-8", errorBody(status, why), extraHeaders, close);
}

namespace {
// Fills in the build's community before the settings are stored, so that later code needs no
// fallback of its own.
ServerSettings withCommunity(ServerSettings settings) {
    if (settings.community.isEmpty())
        settings.community = QByteArray(BuildSettings::snmpCommunity);
    return settings;
}
} // namespace

// queries_ reads the community from settings_, not from the moved-from argument. This relies on
// settings_ being declared before queries_ in the class, since members are built in that order.
ExporterServer::ExporterServer(ServerSettings settings, QObject* parent)
    : QAbstractHttpServer(parent), settings_(withCommunity(std::move(settings))),
      queries_(settings_.community) {}

ExporterServer::~ExporterServer() = default;

bool ExporterServer::listenOn(const QHostAddress& address, quint16 port, QString& fault) {
    auto* server = new BoundedTcpServer(settings_.limits, this);
    // The server is bound to HTTP only once it listens. On failure the error text is copied out
    // before the server holding it is deleted.
    if (!server->listen(address, port)) {
        fault = server->errorString();
        delete server;
        return false;
    }
    bind(server);
    return true;
}

// Gives the port really taken, which matters after listening on port 0; 0 here means that nothing
// is listening.
quint16 ExporterServer::port() const {
    const QList<QTcpServer*> listening = servers();
    return listening.isEmpty() ? 0 : listening.front()->serverPort();
}

void ExporterServer::setFleet(const fleet::FleetSnapshot& snapshot, const PollCounters& counters) {
    fleet_ = snapshot;
    counters_ = counters;
}

// Returns true on every path, since each request is answered here or handed to probe. The path is
// checked before the method, so a POST to an unknown path gets 404 and a POST to /metrics gets
// 405.
bool ExporterServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const bool close = headerValue(request, "Connection").trimmed().toLower() == "close";
    const QString path = request.url().path();
    if (path != QLatin1String("/metrics") && path != QLatin1String("/probe")) {
        respondError(socket, 404, QStringLiteral("only /metrics and /probe?target=ADDRESS are served"), {},
                     close);
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        // A client reads no body after HEAD: the connection ends with this answer, so that the
        // body's bytes cannot pass for the next response.
        const bool head = request.method() == QHttpServerRequest::Method::Head;
        respondError(socket, 405, QStringLiteral("only GET is served"), {"Allow: GET"}, close || head);
        return true;
    }
    if (path == QLatin1String("/metrics")) {
        respond(socket, 200, ContentType, formatScrape(fleetScrape(fleet_, counters_)), {}, close);
        return true;
    }
    probe(request, socket, close);
    return true;
}

void ExporterServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    respondError(socket, 404, QStringLiteral("only /metrics and /probe?target=ADDRESS are served"));
}

void ExporterServer::probe(const QHttpServerRequest& request, QTcpSocket* socket, bool close) {
    const QStringList targets =
        request.query().allQueryItemValues(QStringLiteral("target"), QUrl::FullyDecoded);
    // Refuses a missing target as well as a repeated one, rather than picking one of several.
    if (targets.size() != 1) {
        respondError(socket, 400, QStringLiteral("/probe needs exactly one target=ADDRESS"), {}, close);
        return;
    }
    const std::variant<QString, TargetRefusal> target = probeTarget(targets.front());
    if (const auto* refusal = std::get_if<TargetRefusal>(&target)) {
        respondError(socket, 400, refusal->reason, {}, close);
        return;
    }
    const QByteArray timeoutHeader = headerValue(request, "X-Prometheus-Scrape-Timeout-Seconds");
    const std::optional<int> deadlineMs = probeDeadlineMs(timeoutHeader);
    if (!deadlineMs) {
        // The header is echoed cut to 32 bytes, so a long value cannot swell the answer. Latin-1
        // gives every byte a character, whatever was sent.
        respondError(socket, 400,
                     QStringLiteral("X-Prometheus-Scrape-Timeout-Seconds is not a positive number: %1")
                         .arg(QString::fromLatin1(timeoutHeader.left(32))),
                     {}, close);
        return;
    }
    const QString address = std::get<QString>(target);
    // Counted only after all checks have passed, so a refused request leaves the number unchanged.
    ++probesSent_;
    // The client may hang up before the printer answers; the pointer then turns null and the
    // result is dropped.
    const QPointer<QTcpSocket> connection(socket);
    queries_.ask(address, settings_.agentPort, *deadlineMs,
                 [this, connection, address, close](const DeviceIdQueries::Result& result) {
                     if (!connection)
                         return;
                     // Looked up when the answer comes, not when the question was sent, so a poll
                     // round finished in between counts. The pointer leads into fleet_ and is not
                     // kept beyond this callback, because setFleet replaces the list.
                     const fleet::FleetPrinter* known = nullptr;
                     for (const fleet::FleetPrinter& printer : fleet_.printers) {
                         if (printer.address == address) {
                             known = &printer;
                             break;
                         }
                     }
                     Scrape scrape;
                     ProbeSample probe;
                     probe.durationSeconds = result.elapsedNs / 1e9;
                     // An answer from the family gives success 1 and fresh values; any other
                     // answer gives success 0 and no printer lines. Silence gives success 0, with
                     // the last-known values if the address is in the registry. All of these are
                     // sent with status 200: the probe itself worked.
                     if (result.deviceId) {
                         const fleet::Reading reading = fleet::decodeReading(*result.deviceId);
                         probe.success = reading.family;
                         if (reading.family)
                             scrape.printers.append(
                                 readingSample(reading, address, QDateTime::currentDateTimeUtc(), known));
                     } else if (known) {
                         // Silent: the printer the registry knows there, with its last-known values.
                         PrinterSample sample = printerSample(*known);
                         // The registry's flag dates from the last poll round and may still say
                         // reachable, so it is overruled by the silence just seen.
                         sample.reachable = false;
                         scrape.printers.append(sample);
                     }
                     scrape.probe = probe;
                     respond(connection, 200, ContentType, formatScrape(scrape), {}, close);
                 });
}

} // namespace exporter
