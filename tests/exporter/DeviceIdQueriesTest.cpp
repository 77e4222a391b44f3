// The probes' device-ID queries on one socket: each request with its own id, and only the asked
// agent's reply to that id answers it; the rest is passed over while the waits go on.

#include "exporter/DeviceIdQuery.h"
#include "platform/fakes/FakeClock.h"
#include "sim/SnmpAgent.h"
#include "tests/support/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <map>

using namespace exporter;

namespace {

// An agent on a loopback port that answers as the test says: the request's datagram is kept and
// the test decides what goes back, from which port.
struct Agent {
    QUdpSocket socket;
    QList<QPair<QByteArray, quint16>> requests; // datagram, the asker's port
    Agent() {
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                QByteArray bytes(socket.pendingDatagramSize(), Qt::Uninitialized);
                QHostAddress from;
                quint16 port = 0;
                socket.readDatagram(bytes.data(), bytes.size(), &from, &port);
                requests.append({bytes, port});
            }
        });
    }
    quint16 port() const { return socket.localPort(); }
};

QByteArray replyTo(const QByteArray& request, const QString& serial) {
    FakeClock clock;
    sim::PrinterModel model(clock);
    model.serialNumber = serial;
    return *sim::answerSnmp(request, "public", model).reply;
}

} // namespace

TEST(DeviceIdQueries, EachReplyAnswersItsOwnRequestOnly) {
    DeviceIdQueries queries("public");
    Agent first, second, stranger;
    std::map<QString, DeviceIdQueries::Result> results;
    const QString address = QStringLiteral("127.0.0.1");
    queries.ask(address, first.port(), 5000, [&](const auto& r) { results[QStringLiteral("first")] = r; });
    queries.ask(address, second.port(), 5000, [&](const auto& r) { results[QStringLiteral("second")] = r; });
    ASSERT_TRUE(waitUntil([&] { return first.requests.size() == 1 && second.requests.size() == 1; }));
    EXPECT_NE(first.requests[0].first, second.requests[0].first) << "the two requests share an id";

    // The first request's reply sent from the second agent's port, and a datagram that is no
    // SNMP: neither answers the first request.
    const QByteArray forFirst = replyTo(first.requests[0].first, QStringLiteral("TV84FIRST"));
    const quint16 asker = first.requests[0].second;
    second.socket.writeDatagram(forFirst, QHostAddress(QHostAddress::LocalHost), asker);
    stranger.socket.writeDatagram("not SNMP at all", QHostAddress(QHostAddress::LocalHost), asker);
    // The second request answered first, by its own agent.
    second.socket.writeDatagram(replyTo(second.requests[0].first, QStringLiteral("TV84SECOND")),
                                QHostAddress(QHostAddress::LocalHost), asker);
    ASSERT_TRUE(waitUntil([&] { return results.count(QStringLiteral("second")) == 1; }));
    EXPECT_TRUE(results[QStringLiteral("second")].deviceId->contains(QLatin1String("SN:TV84SECOND;")));
    EXPECT_EQ(results.count(QStringLiteral("first")), 0u) << "answered by another agent's datagram";
    EXPECT_EQ(queries.pending(), 1);

    first.socket.writeDatagram(forFirst, QHostAddress(QHostAddress::LocalHost), asker);
    ASSERT_TRUE(waitUntil([&] { return results.count(QStringLiteral("first")) == 1; }));
    EXPECT_TRUE(results[QStringLiteral("first")].deviceId->contains(QLatin1String("SN:TV84FIRST;")));
    EXPECT_EQ(queries.pending(), 0);

    // A late second copy of a reply finds no request and changes nothing.
    first.socket.writeDatagram(forFirst, QHostAddress(QHostAddress::LocalHost), asker);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(results.size(), 2u);
}

TEST(DeviceIdQueries, ASilentAgentEndsAtTheDeadline) {
    DeviceIdQueries queries("public");
    Agent silent;
    std::optional<DeviceIdQueries::Result> result;
    queries.ask(QStringLiteral("127.0.0.1"), silent.port(), 20, [&](const auto& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->deviceId);
    EXPECT_TRUE(result->fault.isEmpty());
    EXPECT_EQ(silent.requests.size(), 1);
    EXPECT_EQ(queries.pending(), 0);
}
