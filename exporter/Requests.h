#pragma once

// What the exporter takes from a request before it asks any printer: the probe's target, the
// scrape's time budget, and the bounds of a request's size and time on a connection. Pure.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace exporter {

// The target of /probe?target=ADDRESS: dotted-decimal IPv4 of one host, in the form the
// datagram goes to ("010.0.0.7" is 10.0.0.7). Refused with the reason: anything else, and
// addresses no printer has (0.0.0.0/8, multicast, reserved, the limited broadcast), so that a
// scrape never reaches more than one host.
struct TargetRefusal {
    QString reason;
};
std::variant<QString, TargetRefusal> probeTarget(const QString& text);

// How long a probe may wait for the printer: the device-ID query's own 2 s, shortened to fit the
// scrape's timeout (X-Prometheus-Scrape-Timeout-Seconds) less a margin for the answer to
// travel, never under 100 ms. nullopt when the header is not a positive number of seconds.
inline constexpr int ProbeDeadlineMs = 2000;
inline constexpr int ScrapeMarginMs = 250;
inline constexpr int MinimumProbeDeadlineMs = 100;
std::optional<int> probeDeadlineMs(const QByteArray& scrapeTimeoutHeader);

// The bounds of one connection. A request (its header block, and a body where one is
// announced) must arrive whole within `requestMs` of its first byte; a connection without a
// request under way is closed after `idleMs`.
struct RequestLimits {
    int headerBytes = 16 * 1024;
    int bodyBytes = 4096; // only GET is served; a small body is let through to its 405
    int requestMs = 10'000;
    int idleMs = 60'000;
};

// Follows the bytes of a connection request by request, without parsing more than the header
// block's end and its Content-Length, and says when a bound is broken.
class RequestBounds {
public:
    enum class Verdict {
        Fine,
        HeaderTooLarge, // 431
        BodyTooLarge,   // 413
        BodyUnbounded,  // a chunked body: 411, a length is required
        Malformed,      // a Content-Length that is no number: 400
    };

    explicit RequestBounds(RequestLimits limits = {}) : limits_(limits) {}

    // The next bytes the connection received.
    Verdict feed(const QByteArray& bytes);
    // A request has begun and has not arrived whole.
    bool requestUnderWay() const { return headerBytes_ > 0 || bodyLeft_ > 0; }
    const RequestLimits& limits() const { return limits_; }

private:
    Verdict headerEnded();

    RequestLimits limits_;
    QByteArray header_; // the header block so far
    qint64 headerBytes_ = 0;
    qint64 bodyLeft_ = 0; // bytes of the announced body still to come
};

// One HTTP/1.1 response as bytes: status line, Content-Type, Content-Length, the extra header
// lines given ("Allow: GET"), and "Connection: close" when `close`.
QByteArray httpResponse(int status, const QByteArray& contentType, const QByteArray& body,
                        const QList<QByteArray>& extraHeaders = {}, bool close = false);
// The reason phrase of the statuses the exporter sends.
QByteArray reasonPhrase(int status);

} // namespace exporter
