/*
 * Checks what a client sent and builds the bytes of the answer. probeTarget() and
 * probeDeadlineMs() turn request text into values a probe can use, or refuse it. RequestBounds is
 * fed raw bytes as they arrive and alternates between collecting a header block and counting off
 * the body that headerEnded() found announced. Its state carries over between calls, so a request
 * may be split at any byte.
 */
#include "exporter/Requests.h"

#include "net/IpAddress.h"

#include <QList>

#include <cmath>

namespace exporter {

std::variant<QString, TargetRefusal> probeTarget(const QString& text) {
    if (text.isEmpty())
        return TargetRefusal{QStringLiteral("the target is missing: /probe?target=ADDRESS")};
    const std::optional<IPADDR> address = IPADDR::parse(text);
    if (!address) {
        return TargetRefusal{
            QStringLiteral("the target is not a dotted-decimal IPv4 address: %1").arg(text.left(64))};
    }
    const quint32 value = quint32(address->value);
    const quint32 first = value >> 24;
    if (first == 0)
        return TargetRefusal{QStringLiteral("%1 is no host's address").arg(text)};
    // 223.x.x.x is the last block let through; 224 to 239 is multicast, and 240 to 255 is reserved
    // and includes 255.255.255.255.
    if (first >= 224)
        return TargetRefusal{
            QStringLiteral("%1 is a multicast, broadcast or reserved address, not one printer's").arg(text)};
    return address->ToString();
}

std::optional<int> probeDeadlineMs(const QByteArray& scrapeTimeoutHeader) {
    if (scrapeTimeoutHeader.isEmpty())
        return ProbeDeadlineMs;
    bool ok = false;
    const double seconds = scrapeTimeoutHeader.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    // A header of "1.5" gives 1250 ms, "10" gives 9750 and is capped at 2000, and "0.3" gives 50
    // and is raised to 100. The cap is tested on the double, so a huge timeout never reaches the
    // conversion to int.
    const double budget = seconds * 1000.0 - ScrapeMarginMs;
    if (budget >= ProbeDeadlineMs)
        return ProbeDeadlineMs;
    return std::max(MinimumProbeDeadlineMs, int(budget));
}

// Loops because one read may hold the end of a body, several whole requests and the start of
// another. After a verdict other than Fine the rest of `bytes` is left unread.
RequestBounds::Verdict RequestBounds::feed(const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (bodyLeft_ > 0) {
            const qint64 taken = std::min<qint64>(bodyLeft_, bytes.size() - at);
            bodyLeft_ -= taken;
            at += taken;
            continue;
        }
        // The header block ends at an empty line; lines may end in CR LF or LF alone.
        const qsizetype searchFrom = std::max<qsizetype>(0, header_.size() - 2);
        header_ += bytes.mid(at);
        qsizetype end = -1;
        // Going back two bytes is enough: the longest ending looked for is LF CR LF, so at most
        // two of its bytes came with earlier calls.
        for (qsizetype i = searchFrom; i + 1 < header_.size(); ++i) {
            if (header_[i] != '\n')
                continue;
            if (header_[i + 1] == '\n') {
                end = i + 2;
                break;
            }
            if (header_[i + 1] == '\r' && i + 2 < header_.size() && header_[i + 2] == '\n') {
                end = i + 3;
                break;
            }
        }
        if (end < 0) {
            headerBytes_ = header_.size();
            if (headerBytes_ > limits_.headerBytes)
                return Verdict::HeaderTooLarge;
            return Verdict::Fine;
        }
        // Only part of `bytes` belongs to this header. With 30 bytes held, 50 new ones and the end
        // at 40, takenHere is 40 - (80 - 50) = 10, and the other 40 go round the loop again.
        const qsizetype takenHere = end - (header_.size() - (bytes.size() - at));
        at += takenHere;
        header_.truncate(end);
        if (header_.size() > limits_.headerBytes)
            return Verdict::HeaderTooLarge;
        const Verdict verdict = headerEnded();
        if (verdict != Verdict::Fine)
            return verdict;
    }
    return Verdict::Fine;
}

// Skips the request line, then takes the largest of repeated Content-Length values. Clearing the
// header state here leaves bodyLeft_ alone to decide whether a request is still under way.
RequestBounds::Verdict RequestBounds::headerEnded() {
    qint64 length = 0;
    bool chunked = false;
    bool malformed = false;
    const QList<QByteArray> lines = header_.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 announced = value.toLongLong(&ok);
            if (!ok || announced < 0)
                malformed = true;
            else
                length = std::max(length, announced);
        } else if (name == "transfer-encoding") {
            // The value isn't looked at: whatever the encoding, the body's length can't be taken
            // from Content-Length.
            chunked = true;
        }
    }
    header_.clear();
    headerBytes_ = 0;
    if (malformed)
        return Verdict::Malformed;
    if (chunked)
        return Verdict::BodyUnbounded;
    if (length > limits_.bodyBytes)
        return Verdict::BodyTooLarge;
    bodyLeft_ = length;
    return Verdict::Fine;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    }
    return "Status";
}

QByteArray httpResponse(int status, const QByteArray& contentType, const QByteArray& body,
                        const QList<QByteArray>& extraHeaders, bool close) {
    QByteArray out;
    out.reserve(body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const QByteArray& header : extraHeaders)
        out += header + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace exporter
