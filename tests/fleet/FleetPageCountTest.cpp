// The page count on demand: the session's routine at a registry address (the in-process virtual
// printer on a loopback address), and what is stored of it.

#include "fleet/FleetPageCount.h"
#include "fleet/FleetHistory.h"
#include "fleet/FleetRegistry.h"
#include "sim/LanServer.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/SessionHarness.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace fleet;

namespace {

// Exercises a page count read from the network to the database. The first tests run readPageCount
// against a virtual printer served on its own loopback address, which the fixture starts before
// each test and makes reachable through the harness's pinger and adapter list. One test runs the
// same routine with no server, to see the failure. The storing test needs no network: a lambda
// stands in for the reader, notes what it was asked and returns a prepared answer, and the
// registry and history are then read back from a temporary database.
struct PageCountAtAddress : ::testing::Test {
    SessionHarness harness{false};
    sim::VirtualPrinter printer{harness.clock};
    sim::LanOptions options;
    std::unique_ptr<sim::LanServer> server;

    void SetUp() override {
        // The options must be complete before the server is built, because they are handed over in
        // its constructor. When open() fails the test is skipped, but TearDown still runs, with a
        // server that exists and was never started.
        options.address = loopback::uniqueAddress();
        options.hearBroadcast = false;
        // The session asks for the device ID on the agents' port: root, or skipped.
        options.snmpPort = 161;
        server = std::make_unique<sim::LanServer>(printer, options);
        QString error;
        if (!server->open(&error))
            GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
        server->start();
        harness.pinger.results[options.address] = PingResult::Reply;
        harness.net.list = {
            NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    }
    void TearDown() override {
        if (server)
            server->stop();
    }
    PageCountRead read(const QString& serial) {
        return readPageCount(harness.platform(), QStringLiteral("wRT84Ref/"), options.address, serial);
    }
};

TEST_F(PageCountAtAddress, TheRoutineCountsAnIdlePrinterOfTheExpectedSerial) {
    const QString serial = printer.model().serialNumber;
    printer.model().pageCount = 98765;
    const PageCountRead counted = read(serial);
    ASSERT_TRUE(counted.pages) << counted.failure.toStdString();
    EXPECT_EQ(*counted.pages, 98765);
}

TEST_F(PageCountAtAddress, AnotherSerialOrABusyPrinterIsToldAndNotCounted) {
    const PageCountRead other = read(QStringLiteral("SN-ELSEWHERE"));
    EXPECT_FALSE(other.pages);
    // A wrong serial is reported through otherSerial, which carries the serial found at the
    // address and not the one expected.
    EXPECT_EQ(other.otherSerial, printer.model().serialNumber);

    server->withPrinter([](sim::VirtualPrinter& p) { p.model().jam(); });
    const PageCountRead busy = read(printer.model().serialNumber);
    EXPECT_FALSE(busy.pages);
    EXPECT_TRUE(busy.failure.contains(QStringLiteral("busy"))) << busy.failure.toStdString();
}

TEST(PageCountAtAddressNobody, NoPrinterAnsweringIsTold) {
    SessionHarness harness{false};
    const QString address = loopback::uniqueAddress();
    const PageCountRead none = readPageCount(harness.platform(), QStringLiteral("wRT84Ref/"), address, {});
    EXPECT_FALSE(none.pages);
    EXPECT_TRUE(none.failure.contains(address)) << none.failure.toStdString();
}

TEST(PageCountStored, OnlyACountReadIsStoredAndOnlyForAKnownPrinterWithAnAddress) {
    QTemporaryDir dir;
    FleetDatabase db;
    // open() gives back something that tests false on success, hence ASSERT_FALSE; the import
    // below likewise succeeds with alternative 0 of its result.
    ASSERT_FALSE(db.open(dir.filePath(QStringLiteral("fleet.db"))));
    FakeClock clock;
    ClockCalendar calendar{clock, QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC)};
    FleetRegistry registry(db);
    ASSERT_FALSE(registry
                     .import({{QStringLiteral("SN5"), QStringLiteral("10.0.0.5"), {}}}, JoinSource::Csv,
                             calendar.nowUtc())
                     .index());
    QStringList asked;
    PageCountRead answer;
    // The reader captures answer by reference, so each later assignment to answer changes what the
    // next call returns.
    const PageCountReader reader = [&](const QString& address, const QString& serial) {
        asked << address + QLatin1Char(' ') + serial;
        return answer;
    };

    // SN6 was never imported. The read must fail before the reader is called, so asked stays
    // empty.
    EXPECT_FALSE(readAndStorePageCount(db, calendar, QStringLiteral("SN6"), reader).pages);
    EXPECT_TRUE(asked.isEmpty());

    answer.failure = QStringLiteral("no printer answers at 10.0.0.5");
    EXPECT_EQ(readAndStorePageCount(db, calendar, QStringLiteral("SN5"), reader).failure, answer.failure);
    EXPECT_FALSE(registry.printer(QStringLiteral("SN5"))->pageCount);

    answer = {555, {}, {}};
    // The calendar follows the fake clock. One minute on, the stored time is 08:01, which tells
    // the time of the read from that of the import at 08:00.
    clock.advance(60000);
    EXPECT_EQ(readAndStorePageCount(db, calendar, QStringLiteral("SN5"), reader).pages, 555);
    EXPECT_EQ(asked.last(), QStringLiteral("10.0.0.5 SN5"));
    const FleetPrinter stored = *registry.printer(QStringLiteral("SN5"));
    EXPECT_EQ(stored.pageCount, 555);
    EXPECT_EQ(stored.pageCountAt, calendar.nowUtc());
    const QList<PageCountReading> history = FleetHistory(db).pageCounts(QStringLiteral("SN5"));
    // One entry, not two: the failed attempt above left no trace in the history either.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].pages, 555);
}

} // namespace
