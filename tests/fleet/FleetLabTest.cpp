// Two subnets joined by a router (fleet-lab.sh): the broadcast and multicast probes find only the
// printers of the local subnet, the unicast range sweep also those behind the router, and a round
// of the poll asks both. Runs inside the lab only.

#include "fleet/FleetMonitor.h"
#include "fleet/RangeSweep.h"
#include "sim/SystemClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

using namespace fleet;

namespace {

QString lab(const char* name) {
    return qEnvironmentVariable(name);
}

struct FleetLab : ::testing::Test {
    sim::SystemClock clock;
    std::unique_ptr<DatagramPort> port;
    int count = 0;

    void SetUp() override {
        if (lab("WRT84_FLEET_LAB_HOST").isEmpty())
            GTEST_SKIP() << "runs inside tests/fleet/fleet-lab.sh";
        count = lab("WRT84_FLEET_LAB_COUNT").toInt();
        QString fault;
        port = openUdpPort(clock, lab("WRT84_FLEET_LAB_HOST"), fault);
        ASSERT_TRUE(port) << fault.toStdString();
    }
    QSet<QString> addresses(const SweepResult& result) {
        QSet<QString> found;
        for (const PollAnswer& answer : result.printers)
            found.insert(answer.address);
        return found;
    }
    QSet<QString> fleetOf(const char* firstVariable) {
        const auto first = std::get<AddressRange>(parseRange(lab(firstVariable))).first;
        QSet<QString> all;
        for (int i = 0; i < count; ++i)
            all.insert(addressText(first + quint32(i)));
        return all;
    }
};

TEST_F(FleetLab, BroadcastFindsTheLocalSubnetTheSweepAlsoTheOneBehindTheRouter) {
    const QSet<QString> local = fleetOf("WRT84_FLEET_LAB_LOCAL");
    const QSet<QString> remote = fleetOf("WRT84_FLEET_LAB_REMOTE");

    const SweepResult broadcast = broadcastScan(clock, *port, SweepSettings{});
    EXPECT_EQ(addresses(broadcast), local);

    SweepSettings settings;
    settings.ratePerSecond = 2000;
    const SweepResult swept =
        sweepRange(clock, *port, std::get<AddressRange>(parseRange(u"10.84.1.1-10.84.2.254")), settings);
    EXPECT_EQ(swept.probed, 510);
    EXPECT_EQ(addresses(swept), local | remote);
    // The router answers nothing and is no printer; every printer has its own serial.
    QSet<QString> serials;
    for (const PollAnswer& answer : swept.printers)
        serials.insert(answer.reading.serial);
    EXPECT_EQ(serials.size(), 2 * count);
}

TEST_F(FleetLab, TheCommandLineToolJoinsBothAndARoundAsksThemAll) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("fleet.db"));
    auto cli = [&](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral(SERVOKIT_CLI),
                      arguments + QStringList{QStringLiteral("--fleet-db"), db});
        process.waitForFinished(120000);
        return std::pair{process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput())};
    };
    const auto [scanned, scanOut] = cli({QStringLiteral("fleet"), QStringLiteral("scan")});
    EXPECT_EQ(scanned, 0);
    EXPECT_EQ(scanOut.count(QStringLiteral("added")), count) << scanOut.toStdString();
    const auto [ranged, rangeOut] = cli({QStringLiteral("fleet"), QStringLiteral("scan"),
                                         QStringLiteral("--range"), QStringLiteral("10.84.2.0/24")});
    EXPECT_EQ(ranged, 0);
    EXPECT_EQ(rangeOut.count(QStringLiteral("added")), count) << rangeOut.toStdString();

    // One printer behind the router switched off: the round still costs one deadline.
    QFile control(lab("WRT84_FLEET_LAB_REMOTE_CTL"));
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    control.write("at 2 power-off\n");
    control.close();
    FleetDatabase database;
    ASSERT_FALSE(database.open(db));
    ClockCalendar calendar(clock, QDateTime::currentDateTimeUtc());
    FleetMonitor monitor(database, clock, calendar, *port, FleetSettings{});
    for (int attempt = 0; attempt < 20 && monitor.snapshot().lastRound.silent == 0; ++attempt)
        monitor.runRound(true); // the control line reaches the printer soon, not at once
    const FleetSnapshot snapshot = monitor.snapshot();
    EXPECT_EQ(snapshot.printers.size(), 2 * count);
    EXPECT_EQ(snapshot.lastRound.answered, 2 * count - 1);
    EXPECT_EQ(snapshot.lastRound.silent, 1);
    EXPECT_EQ(snapshot.printers.front().condition(), Condition::NotAnswering);
    EXPECT_EQ(snapshot.printers.front().address, QStringLiteral("10.84.2.12"));
}

} // namespace
