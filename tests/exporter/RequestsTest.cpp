// What the exporter takes from a request before any printer is asked: the probe's target, its
// time budget, the bounds of a request on its connection, and the response bytes.

#include "exporter/Requests.h"

#include <gtest/gtest.h>

using namespace exporter;

TEST(ProbeTarget, OneHostsDottedAddressOnly) {
    const struct {
        const char* text;
        const char* address; // nullptr: refused
    } cases[] = {
        {"10.0.0.7", "10.0.0.7"},
        {"010.000.000.007", "10.0.0.7"},
        {"127.0.0.5", "127.0.0.5"},
        {"223.255.255.254", "223.255.255.254"},
        {"", nullptr},
        {"printer.local", nullptr},
        {"10.0.0.256", nullptr},
        {"10.0.0", nullptr},
        {"10.0.0.7:161", nullptr},
        {" 10.0.0.7", nullptr},
        {"10.0.0.7/24", nullptr},
        {"http://10.0.0.7/", nullptr},
        {"::1", nullptr},
        {"0.0.0.0", nullptr},
        {"0.1.2.3", nullptr},
        {"224.0.1.60", nullptr},
        {"239.255.255.250", nullptr},
        {"240.0.0.1", nullptr},
        {"255.255.255.255", nullptr},
    };
    for (const auto& c : cases) {
        const auto result = probeTarget(QString::fromLatin1(c.text));
        if (c.address) {
            ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.text;
            EXPECT_EQ(std::get<QString>(result), QString::fromLatin1(c.address)) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<TargetRefusal>(result)) << c.text;
            // A refusal has to bring a reason with it.
            EXPECT_FALSE(std::get<TargetRefusal>(result).reason.isEmpty()) << c.text;
        }
    }
}

// The header gives seconds. The deadline is that time less 250 ms, at most 2000 ms and at least
// 100 ms: "1" gives 1000 - 250 = 750, and "0.3" would give 50 and is raised to 100. An absent
// header means the default, whereas one that is unreadable, not finite, or not above zero gives no
// deadline at all; 1e400 is beyond the range of a double.
TEST(ProbeTarget, DeadlineFitsTheScrapesTimeout) {
    const struct {
        const char* header;
        std::optional<int> deadlineMs;
    } cases[] = {
        {"", 2000},      // no header: the query's own deadline
        {"10", 2000},    // Prometheus' default scrape timeout
        {"2.25", 2000},  // exactly the deadline and its margin
        {"1", 750},      // shortened, the margin kept for the answer
        {" 1.5 ", 1250}, //
        {"0.3", 100},    // never under 100 ms
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probeDeadlineMs(QByteArray(c.header)), c.deadlineMs) << '"' << c.header << '"';
}

namespace {

using Verdict = RequestBounds::Verdict;

// Feeds the pieces in order; the first verdict that is not Fine, or Fine.
Verdict feedAll(RequestBounds& bounds, const QList<QByteArray>& pieces) {
    for (const QByteArray& piece : pieces) {
        const Verdict verdict = bounds.feed(piece);
        if (verdict != Verdict::Fine)
            return verdict;
    }
    return Verdict::Fine;
}

} // namespace

TEST(RequestBounds, RequestsArePassedOrRefusedByTheirSize) {
    const QByteArray get = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
    // The fixed parts are 16 bytes of request line with its line end, 3 for "X: " and 4 for the
    // closing line ends, 23 together, so the whole header is exactly 16384 bytes. The case past
    // the limit puts one more byte before the closing line ends.
    const QByteArray nearLimit = "GET / HTTP/1.1\r\nX: " + QByteArray(16 * 1024 - 23, 'a') + "\r\n\r\n";
    const struct {
        const char* name;
        QList<QByteArray> pieces;
        Verdict verdict;
        // True when the pieces end in the middle of a header or body, false when they end with a
        // complete request.
        bool underWay;
    } cases[] = {
        {"one GET", {get}, Verdict::Fine, false},
        {"a GET a byte at a time",
         [&] {
             // A byte at a time puts a piece boundary at every possible place, including between
             // CR and LF.
             QList<QByteArray> bytes;
             for (const char c : get)
                 bytes << QByteArray(1, c);
             return bytes;
         }(),
         Verdict::Fine, false},
        {"split inside the empty line", {"GET / HTTP/1.1\r\nHost: x\r\n\r", "\n"}, Verdict::Fine, false},
        {"lines ended by LF alone", {"GET / HTTP/1.1\nHost: x\n\n"}, Verdict::Fine, false},
        {"a header under way", {"GET / HTTP/1.1\r\nHo"}, Verdict::Fine, true},
        {"two GETs in one piece, the second cut", {get + get + "GET"}, Verdict::Fine, true},
        {"a header of exactly the limit", {nearLimit}, Verdict::Fine, false},
        {"a header past the limit",
         {nearLimit.left(nearLimit.size() - 4) + "a\r\n\r\n"},
         Verdict::HeaderTooLarge,
         false},
        {"a megabyte of header in pieces", QList<QByteArray>(64, QByteArray(16 * 1024, 'h')),
         Verdict::HeaderTooLarge, false},
        {"a small body, then a GET",
         {"POST /metrics HTTP/1.1\r\nContent-Length: 10\r\n\r\n01234", "56789" + get},
         Verdict::Fine,
         false},
        {"a body under way", {"POST / HTTP/1.1\r\ncontent-length: 10\r\n\r\n0123"}, Verdict::Fine, true},
        {"a body past the limit",
         {"POST / HTTP/1.1\r\nContent-Length: 4097\r\n\r\n"},
         Verdict::BodyTooLarge,
         false},
        {"a chunked body",
         {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"},
         Verdict::BodyUnbounded,
         false},
        {"a length that is no number",
         {"POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n"},
         Verdict::Malformed,
         false},
    };
    // The remaining rows turn on the headers. The lower-case content-length must count like the
    // usual spelling, a length of 4097 is refused before any body byte has come, and the megabyte
    // of header has to be refused without a line end ever arriving.
    for (const auto& c : cases) {
        // Each case needs its own bounds, as they carry the state of the connection from one piece
        // to the next.
        RequestBounds bounds;
        const Verdict verdict = feedAll(bounds, c.pieces);
        EXPECT_EQ(verdict, c.verdict) << c.name;
        // After a refusal the question has no meaning here, so the false in those rows isn't
        // checked.
        if (verdict == Verdict::Fine) {
            EXPECT_EQ(bounds.requestUnderWay(), c.underWay) << c.name;
        }
    }
}

TEST(RequestBounds, ResponseBytes) {
    // The length of 33 counts the body's final line feed. Extra headers go after Content-Length,
    // and the last argument adds Connection: close.
    EXPECT_EQ(httpResponse(405, "text/plain; charset=utf-8", "405 Method Not Allowed: only GET\n",
                           {"Allow: GET"}, true),
              QByteArray("HTTP/1.1 405 Method Not Allowed\r\n"
                         "Content-Type: text/plain; charset=utf-8\r\n"
                         "Content-Length: 33\r\n"
                         "Allow: GET\r\n"
                         "Connection: close\r\n"
                         "\r\n"
                         "405 Method Not Allowed: only GET\n"));
    // Without that argument there is no Connection line. An empty body still states its length, or
    // a client on an open connection couldn't tell where the answer ends.
    EXPECT_TRUE(httpResponse(200, "text/plain", "").endsWith("Content-Length: 0\r\n\r\n"));
}
