// The exporter's HTTP side in process: the bounds of a connection in time, requests that arrive
// in one piece, and /metrics of a fleet whose printer has gone silent.

#include "exporter/ExporterServer.h"
#include "platform/fakes/FakeClock.h"
#include "sim/PrinterModel.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace exporter;

namespace {

// Collects what the server sends until it closes the connection. Both lambdas hold this, so a
// Client must stay where it was built, and they run only while the event loop turns, which is why
// the tests wait with waitUntil.
struct Client {
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    explicit Client(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The system completes the handshake from the listening socket's queue, so this blocking
        // wait doesn't need the server to have accepted yet.
        socket.waitForConnected(5000);
    }
};

struct Server {
    ExporterServer server;
    explicit Server(RequestLimits limits) : server(ServerSettings{limits, 161, "public"}) {
        QString fault;
        // Port 0 lets the system pick a free port, which the clients then get from port(). EXPECT
        // is used because gtest's ASSERT macros return from the function and can't stand in a
        // constructor.
        EXPECT_TRUE(server.listenOn(QHostAddress::LocalHost, 0, fault)) << fault.toStdString();
    }
};

} // namespace

TEST(ExporterServer, ConnectionsAreHeldToTheirTime) {
    RequestLimits limits;
    limits.requestMs = 100;
    limits.idleMs = 150;
    Server s(limits);

    Client slow(s.server.port());
    // The cut falls inside a header name, so the request never completes and requestMs is the
    // limit that ends it, with a 408.
    slow.socket.write("GET /metrics HTTP/1.1\r\nHo");
    ASSERT_TRUE(waitUntil([&] { return slow.closed; }));
    EXPECT_TRUE(slow.received.startsWith("HTTP/1.1 408 Request Timeout\r\n")) << slow.received.toStdString();
    EXPECT_TRUE(slow.received.contains("Connection: close\r\n"));

    // This client never starts a request, so idleMs applies and the connection closes without a
    // single byte of answer.
    Client idle(s.server.port());
    ASSERT_TRUE(waitUntil([&] { return idle.closed; }));
    EXPECT_TRUE(idle.received.isEmpty());

    // A connection that goes on asking stays open past the idle time, each answer renewing it.
    Client busy(s.server.port());
    // Four rounds with 60 ms of pause each make at least 240 ms, well past the 150 ms of idle
    // time, while each pause alone stays under it. The connection survives only if the idle time
    // starts anew with each answer.
    for (int i = 0; i < 4; ++i) {
        busy.socket.write("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
        // received is never cleared, so the count is that of all answers so far.
        ASSERT_TRUE(waitUntil([&] { return busy.received.count("HTTP/1.1 200 OK") == i + 1; }));
        QElapsedTimer pause;
        pause.start();
        // Turns the event loop instead of sleeping, so that an idle timer can fire and a close can
        // be noticed during the pause.
        while (pause.elapsed() < 60)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    EXPECT_FALSE(busy.closed);
}

TEST(ExporterServer, RequestsInOnePieceAreEachAnsweredInOrder) {
    Server s(RequestLimits{});
    Client client(s.server.port());
    // Only the last request asks for the close, so a closed connection means that the server is
    // done with all three.
    client.socket.write("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n"
                        "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"
                        "DELETE /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return client.closed; }));
    const qsizetype ok = client.received.indexOf("HTTP/1.1 200 OK");
    const qsizetype missing = client.received.indexOf("HTTP/1.1 404 Not Found");
    const qsizetype method = client.received.indexOf("HTTP/1.1 405 Method Not Allowed");
    // indexOf gives -1 for a missing answer; with ok at 0 or more, the two comparisons rule that
    // out for the others as well.
    EXPECT_TRUE(ok >= 0 && missing > ok && method > missing) << client.received.toStdString();
    EXPECT_TRUE(client.received.contains("Allow: GET\r\n"));
}

TEST(ExporterServer, ASilentPrinterKeepsItsLastKnownValues) {
    FakeClock clock;
    sim::PrinterModel model(clock);
    model.serialNumber = QStringLiteral("TV84SRV001");
    model.cartridge(sim::Ink::M).level = 7;
    model.jam();
    fleet::FleetPrinter printer;
    printer.serial = model.serialNumber;
    printer.address = QStringLiteral("10.0.0.9");
    // The reading is decoded from the model's own device-ID string, so the jam and the level of 7
    // percent take the path of a real answer and come out as state 14 and ratio 0.07.
    printer.last = fleet::decodeReading(QString::fromLatin1(model.deviceIdString()));
    printer.lastSeen = QDateTime::fromSecsSinceEpoch(1798770000, Qt::UTC);
    // Only the reachability changes; the last reading stays in place, and the server has to go on
    // reporting it.
    printer.reachable = false;
    printer.notAnsweringSince = printer.lastSeen.addSecs(60);
    fleet::FleetSnapshot snapshot;
    snapshot.printers = {printer};
    snapshot.rounds = 3;

    Server s(RequestLimits{});
    s.server.setFleet(snapshot, PollCounters{1});
    Client client(s.server.port());
    client.socket.write("GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return client.closed; }));
    const QByteArray& text = client.received;
    // The newline at the end of each expected line makes the value match whole: without it
    // "wrt84_poll_rounds_total 3" would also be found in a count of 30.
    for (const char* line : {"wrt84_printer_reachable{serial=\"TV84SRV001\"} 0\n",
                             "wrt84_machine_state_code{serial=\"TV84SRV001\"} 14\n",
                             "wrt84_machine_state_error{serial=\"TV84SRV001\"} 1\n",
                             "wrt84_cartridge_level_ratio{serial=\"TV84SRV001\",colour=\"M\"} 0.07\n",
                             "wrt84_last_seen_timestamp_seconds{serial=\"TV84SRV001\"} 1798770000\n",
                             "wrt84_poll_rounds_total 3\n", "wrt84_poll_failures_total 1\n"})
        EXPECT_TRUE(text.contains(line)) << line << " missing in\n" << text.toStdString();
    EXPECT_TRUE(text.contains("Content-Type: text/plain; version=0.0.4; charset=utf-8\r\n"));
    // A scrape of /metrics is answered from the snapshot alone and sends no query to a printer.
    EXPECT_EQ(s.server.probesSent(), 0);
}
