// The fleet over rounds on the fake clock: joining, back-off of silent printers, last-known
// values, history and alerts once per episode with their all-clear.

#include "fleet/FleetMonitor.h"
#include "tests/support/FakeFleetLan.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace fleet;

namespace {

// Steps FleetMonitor by hand: a test changes the simulated printers, advances the fake clock,
// calls runRound(), and then checks the returned changes and what the registry, the history and
// the snapshot hold. The LAN, the calendar and the monitor share one clock, so ticks and dates
// move together, counted from this moment. A round with a silent printer moves the clock too, by
// its deadline. The back-off rule is also checked alone, without the fixture.
const QDateTime Start = QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC);

// The order of the members matters: the clock comes before the LAN and the calendar built on it,
// and the monitor comes last so that it is destroyed before everything it was given. The database
// is likewise closed before its folder is deleted.
struct MonitorFixture : ::testing::Test {
    FakeClock clock;
    FakeFleetLan lan{clock};
    ClockCalendar calendar{clock, Start};
    QTemporaryDir dir;
    FleetDatabase db;
    FleetSettings settings;
    std::unique_ptr<FleetMonitor> monitor;

    void SetUp() override {
        lan.latencyMs = 0; // answers at once: history times are the rounds' own
        ASSERT_FALSE(db.open(dir.filePath(QStringLiteral("fleet.db"))));
        // Built only now because the monitor gets a database that is already open.
        monitor = std::make_unique<FleetMonitor>(db, clock, calendar, lan, settings);
    }
    void restart() { monitor = std::make_unique<FleetMonitor>(db, clock, calendar, lan, settings); }

    // Known printers: added the way a scan finds them.
    void known(const QString& address, const QString& serial) {
        lan.addPrinter(address, serial);
        // Only the address is stored here. The serial is learned when a round gets an answer, so
        // printer(serial) finds nothing until runRound() has been called.
        ASSERT_FALSE(monitor->registry().addPending(address, {}, JoinSource::Manual));
    }
    QList<FleetChange> roundAfter(int seconds) {
        // Converted before multiplying, so the product is computed in the clock's unsigned 32-bit
        // milliseconds.
        clock.advance(quint32(seconds) * 1000);
        return monitor->runRound();
    }
    // value() throws for an unknown serial, which fails the test at once instead of comparing an
    // empty printer.
    FleetPrinter printer(const QString& serial) { return monitor->registry().printer(serial).value(); }
    QList<Alert> alerts(const QString& serial) { return monitor->history().alerts(serial); }
};

// Returns the texts of the matching changes, so a test can count them and also print them when the
// count is wrong.
QStringList kinds(const QList<FleetChange>& changes, FleetChange::Kind kind) {
    QStringList texts;
    for (const FleetChange& change : changes)
        if (change.kind == kind)
            texts << change.text;
    return texts;
}

TEST_F(MonitorFixture, APendingAddressJoinsByItsSerialAndMovesWithIt) {
    ASSERT_FALSE(monitor->registry().addPending(QStringLiteral("10.0.0.5"),
                                                Tags{QStringLiteral("Lab"), {}, {}}, JoinSource::Manual));
    lan.addPrinter(QStringLiteral("10.0.0.5"), QStringLiteral("SNA"));
    const QList<FleetChange> first = monitor->runRound();
    EXPECT_EQ(kinds(first, FleetChange::Kind::Joined).size(), 1);
    // Once the serial is known the address belongs to a printer, and the pending entry must be
    // gone or it would be asked twice.
    EXPECT_TRUE(monitor->registry().pendingAddresses().isEmpty());
    FleetPrinter a = printer(QStringLiteral("SNA"));
    EXPECT_EQ(a.name, QStringLiteral("Lab")); // the pending address's tag went to the printer
    EXPECT_EQ(a.firstSeen, Start);
    EXPECT_TRUE(a.reachable);

    // The printer gets another address and is found there by a scan: same row, new address.
    lan.movePrinter(QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.9"));
    clock.advance(60000);
    // The serial identifies a printer, not the address: a known serial at a new address is
    // reported as Moved and must not make a second row.
    const auto joined = monitor->registry().join(QStringLiteral("SNA"), QStringLiteral("10.0.0.9"),
                                                 calendar.nowUtc(), JoinSource::Scan);
    EXPECT_EQ(std::get<JoinResult>(joined), JoinResult::Moved);
    monitor->runRound();
    a = printer(QStringLiteral("SNA"));
    EXPECT_EQ(a.address, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(a.firstSeen, Start);
    EXPECT_EQ(monitor->registry().printers().size(), 1);
}

TEST_F(MonitorFixture, ASilentPrinterKeepsItsValuesAndIsAskedLessOften) {
    known(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    monitor->runRound();
    lan.printer(QStringLiteral("10.0.0.1")).powerOff();
    lan.asked.clear();
    // The first round that gets no answer is the one a minute after Start, and the silence is
    // dated from it.
    const QDateTime silentFrom = Start.addSecs(60);
    // Expected to end as 1, 2, 4, 8, 16, 26, 36: after each miss the wait is 1, 2, 4, 8 and then
    // 10 minutes, where doubling would have given 16.
    QList<int> askedAtMinute;
    for (int minute = 1; minute <= 40; ++minute) {
        // Compared with "greater than" below, so it does not matter how many datagrams one round
        // sends to a printer.
        const int before = lan.asked.value(QStringLiteral("10.0.0.1"));
        // A round that waits for a silent printer uses up clock time, so only the rest of the
        // minute is added. At tick 63000, (63000 - 1000) % 60000 is 2000, so the clock moves 58000
        // to 121000, a whole minute after 61000.
        clock.advance(60000 - (clock.tickCount() - 1000) % 60000); // rounds on the minute
        monitor->runRound();
        if (lan.asked.value(QStringLiteral("10.0.0.1")) > before)
            askedAtMinute << minute;
    }
    // One interval, then doubling up to the 10-minute limit.
    EXPECT_EQ(askedAtMinute, (QList<int>{1, 2, 4, 8, 16, 26, 36}));
    const FleetPrinter p = printer(QStringLiteral("SN1"));
    EXPECT_FALSE(p.reachable);
    EXPECT_EQ(p.notAnsweringSince, silentFrom);
    ASSERT_TRUE(p.last.has_value());
    EXPECT_EQ(p.last->state, 0); // last-known values stay, with their time
    EXPECT_EQ(p.readAt, Start);
    EXPECT_EQ(p.condition(), Condition::NotAnswering);

    // The next answer brings it back at once.
    lan.printer(QStringLiteral("10.0.0.1")).powerOn();
    // Ten minutes is the longest back-off, so the printer is due in this round whatever its wait
    // was.
    clock.advance(600000);
    const QList<FleetChange> back = monitor->runRound();
    EXPECT_EQ(kinds(back, FleetChange::Kind::AnswersAgain).size(), 1);
    EXPECT_TRUE(printer(QStringLiteral("SN1")).reachable);
    // The count starts again from zero, so the next silence begins with the short waits.
    EXPECT_EQ(printer(QStringLiteral("SN1")).silentRounds, 0);
}

TEST_F(MonitorFixture, ARoundWithSilentPrintersCostsOneDeadline) {
    for (int i = 1; i <= 50; ++i)
        known(QStringLiteral("10.0.1.%1").arg(i), QStringLiteral("S%1").arg(i));
    monitor->runRound();
    // Switches off numbers 1, 6, 11 and so on up to 46: ten printers.
    for (int i = 1; i <= 50; i += 5)
        lan.printer(QStringLiteral("10.0.1.%1").arg(i)).powerOff();
    const quint32 before = clock.tickCount();
    // The clock has not moved since the last round, so no printer is due yet; true has them asked
    // all the same.
    monitor->runRound(true);
    const quint32 took = clock.tickCount() - before;
    // One deadline is 2000 ms. Waiting for the ten silent printers one after another would take
    // 20000.
    EXPECT_GE(took, 2000u);
    EXPECT_LT(took, 2100u);
    EXPECT_EQ(monitor->snapshot().lastRound.silent, 10);
    // Worst first: the silent printers lead the snapshot.
    EXPECT_EQ(monitor->snapshot().printers.front().condition(), Condition::NotAnswering);
}

TEST_F(MonitorFixture, AlertsComeOncePerEpisodeWithTheirAllClear) {
    known(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    // A reference to the model inside the LAN, so what is changed here is what the next round
    // reads.
    sim::PrinterModel& model = lan.printer(QStringLiteral("10.0.0.1"));
    monitor->runRound();
    EXPECT_TRUE(alerts(QStringLiteral("SN1")).isEmpty());

    model.cartridge(sim::Ink::K).level = 9;
    model.jam();
    // Two alerts from one round: the low black cartridge and the jam are separate episodes, and
    // each is cleared on its own below.
    const QList<FleetChange> raised = roundAfter(60);
    EXPECT_EQ(kinds(raised, FleetChange::Kind::AlertRaised).size(), 2)
        << kinds(raised, FleetChange::Kind::AlertRaised).join(u'|').toStdString();
    // Still low and jammed: nothing new.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(kinds(roundAfter(60), FleetChange::Kind::AlertRaised).isEmpty());
    model.clearJam();
    const QList<FleetChange> clearJam = roundAfter(60);
    // The jam ends while the ink is still low, so exactly one alert may clear and the low level
    // must not be raised again.
    EXPECT_EQ(kinds(clearJam, FleetChange::Kind::AlertCleared).size(), 1);
    EXPECT_TRUE(kinds(clearJam, FleetChange::Kind::AlertRaised).isEmpty());
    model.cartridge(sim::Ink::K).level = 100;
    EXPECT_EQ(kinds(roundAfter(60), FleetChange::Kind::AlertCleared).size(), 1);
    model.cartridge(sim::Ink::K).level = 3; // a new episode: a new alert
    EXPECT_EQ(kinds(roundAfter(60), FleetChange::Kind::AlertRaised).size(), 1);

    // Newest first: the open alert for level 3, then the two closed ones from the round that saw
    // level 9 and the jam.
    const QList<Alert> all = alerts(QStringLiteral("SN1"));
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[0].open());
    EXPECT_EQ(all[0].kind, AlertKind::LowLevel);
    EXPECT_EQ(all[0].subject, QStringLiteral("K"));
    EXPECT_FALSE(all[1].open());
    EXPECT_FALSE(all[2].open());
}

TEST_F(MonitorFixture, AMissingCartridgeOrPrintheadAlertsOnItsOwn) {
    known(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    sim::PrinterModel& model = lan.printer(QStringLiteral("10.0.0.1"));
    model.cartridge(sim::Ink::Y).health = 3;
    model.printheads[1].present = false;
    model.forcedState = 0; // the missing parts alone, without the error state they would cause
    monitor->runRound();
    QStringList subjects;
    // Kind and subject are joined into one text and sorted, so the order in which one round raises
    // its alerts does not matter.
    for (const Alert& alert : alerts(QStringLiteral("SN1")))
        subjects << alertKindKey(alert.kind) + QLatin1Char(':') + alert.subject;
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("cartridge:Y"), QStringLiteral("printhead:MC")}));
    // Missing parts alone make the condition a warning, even though the printer itself reports
    // state 0.
    EXPECT_EQ(printer(QStringLiteral("SN1")).condition(), Condition::Warning);
}

TEST_F(MonitorFixture, SilenceAlertsOnlyAfterItsSettingAndClearsOnTheAnswer) {
    known(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    monitor->runRound();
    lan.printer(QStringLiteral("10.0.0.1")).powerOff();
    // An office that is off for 29 minutes: not an alert.
    for (int minute = 1; minute <= 29; ++minute)
        EXPECT_TRUE(kinds(roundAfter(60), FleetChange::Kind::AlertRaised).isEmpty()) << minute;
    // The exact minute is left open. The alerts are added up over 31 rounds, so one that was
    // raised again with each round would give more than 1.
    int raised = 0;
    for (int minute = 30; minute <= 60; ++minute)
        raised += int(kinds(roundAfter(60), FleetChange::Kind::AlertRaised).size());
    EXPECT_EQ(raised, 1);
    lan.printer(QStringLiteral("10.0.0.1")).powerOn();
    // Moves past the longest back-off, so that the printer is asked in this round and its answer
    // can clear the alert.
    clock.advance(600000);
    const QList<FleetChange> back = monitor->runRound();
    EXPECT_EQ(kinds(back, FleetChange::Kind::AlertCleared).size(), 1);
    const QList<Alert> all = alerts(QStringLiteral("SN1"));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].kind, AlertKind::NotAnswering);
    EXPECT_FALSE(all[0].open());
}

TEST_F(MonitorFixture, HistoryKeepsEpisodesChangesAndOneReadingADay) {
    known(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    sim::PrinterModel& model = lan.printer(QStringLiteral("10.0.0.1"));
    monitor->runRound();
    model.jam();
    roundAfter(60);
    model.clearJam();
    roundAfter(60);
    // Three days of the same values, a round every hour.
    for (int hour = 0; hour < 72; ++hour)
        roundAfter(3600);
    model.cartridge(sim::Ink::C).level = 40;
    roundAfter(60);

    // Oldest first: idle, jam, idle. An episode ends at the round that first sees another state,
    // so the jam seen at 60 seconds and gone at 120 has exactly these times.
    const QList<StateEpisode> episodes = monitor->history().episodes(QStringLiteral("SN1"));
    ASSERT_EQ(episodes.size(), 3);
    EXPECT_EQ(episodes[0].state, 0);
    EXPECT_EQ(episodes[1].state, 14);
    EXPECT_EQ(episodes[1].stateText, QStringLiteral("MEDIA JAM"));
    EXPECT_EQ(episodes[1].start, Start.addSecs(60));
    EXPECT_EQ(episodes[1].end, Start.addSecs(120));
    // An end time that is not valid marks the episode that still lasts.
    EXPECT_FALSE(episodes[2].end.isValid());

    // A round stores a row for each part, so one part is picked out. Of the 72 hourly rounds with
    // level 80 only the first on each new date, 2, 3 and 4 January, adds a row; with the first
    // reading and the drop to 40 that makes five.
    QList<SupplyReading> cyan;
    for (const SupplyReading& row : monitor->history().supplies(QStringLiteral("SN1")))
        if (row.part == QLatin1String("C"))
            cyan << row;
    // The first reading, one on each of the three following days, and the change.
    ASSERT_EQ(cyan.size(), 5);
    EXPECT_EQ(cyan.front().level, 80);
    EXPECT_EQ(cyan.back().level, 40);
    // Stops before the fifth row: the drop to 40 is seen on 4 January, the same date as the fourth
    // row.
    for (int i = 1; i < 4; ++i)
        EXPECT_NE(cyan[i].at.date(), cyan[i - 1].at.date());
}

TEST_F(MonitorFixture, RetentionDropsWhatEndedBeforeItAndKeepsWhatIsOpen) {
    known(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    sim::PrinterModel& model = lan.printer(QStringLiteral("10.0.0.1"));
    monitor->runRound();
    model.jam();
    roundAfter(60);
    model.clearJam();
    roundAfter(60);
    // Makes sure that there is something to delete, or the checks after the retention would prove
    // nothing.
    ASSERT_EQ(monitor->history().episodes(QStringLiteral("SN1")).size(), 3);
    ASSERT_EQ(monitor->history().alerts(QStringLiteral("SN1")).size(), 1);
    // The tick wraps after 2^32 ms, about 49.7 days, so 401 days hold eight wraps.
    for (int day = 0; day < 401; ++day) { // a day at a time, so the 32-bit tick's wraps are counted
        clock.advance(24u * 3600 * 1000);
        // Called for its effect and not its result: the calendar has to look at the clock at least
        // once between two wraps, or it would lose 49.7 days.
        calendar.nowUtc();
    }
    // Gives the number of rows removed, or a fault if the database refused the deletion.
    const auto removed = monitor->history().applyRetention(settings.retention, calendar.nowUtc());
    ASSERT_TRUE(std::holds_alternative<int>(removed));
    EXPECT_GT(std::get<int>(removed), 0);
    const QList<StateEpisode> left = monitor->history().episodes(QStringLiteral("SN1"));
    ASSERT_EQ(left.size(), 1); // the idle episode that still lasts
    EXPECT_FALSE(left[0].end.isValid());
    EXPECT_TRUE(monitor->history().alerts(QStringLiteral("SN1")).isEmpty());
    // The newest reading of each part stays: a printer silent for a year still shows its levels.
    EXPECT_EQ(monitor->history().supplies(QStringLiteral("SN1")).size(), 6);
}

TEST_F(MonitorFixture, AFullDiskLosesNothingStoredAndSaysWhichFile) {
    known(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    monitor->runRound();
    const FleetPrinter before = printer(QStringLiteral("SN1"));
    // These 199 new addresses all join in the next round. That needs more room than the pages
    // already in the file have, so the capped file is sure to run full.
    for (int i = 2; i <= 200; ++i)
        known(QStringLiteral("10.0.2.%1").arg(i), QStringLiteral("X%1").arg(i));
    // The file may not grow: as on a full disk, SQLite refuses the write.
    QSqlQuery pages(db.connection());
    // Takes the file's present size in pages, which the next statement makes its upper limit.
    ASSERT_TRUE(pages.exec(QStringLiteral("PRAGMA page_count")) && pages.next());
    // SQLite keeps this limit per connection, so it has to be set through `db`, the connection
    // that the monitor writes with.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.value(0).toInt())));
    lan.printer(QStringLiteral("10.0.0.1")).jam();
    clock.advance(60000);
    monitor->runRound();
    const FleetSnapshot snapshot = monitor->snapshot();
    ASSERT_TRUE(snapshot.fault.has_value());
    EXPECT_EQ(snapshot.fault->kind, DatabaseFault::Kind::DiskFull);
    EXPECT_TRUE(snapshot.fault->message().contains(dir.filePath(QStringLiteral("fleet.db"))))
        << snapshot.fault->message().toStdString();
    // What was stored before is all there; the round's values are still shown.
    EXPECT_EQ(printer(QStringLiteral("SN1")).readAt, before.readAt);
    // The registry reads the file, where the time of the last reading is unchanged, while the
    // snapshot shows state 14 from the round that could not be stored. `p.last` is tested first
    // because printers without a reading are in the list too.
    bool shown = false;
    for (const FleetPrinter& p : snapshot.printers)
        shown |= p.serial == QLatin1String("SN1") && p.last && p.last->state == 14;
    EXPECT_TRUE(shown);
    // Room again: the next round stores.
    ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA max_page_count = 1000000")));
    // The printer is still jammed, so this round reads state 14 again and can now store it.
    clock.advance(60000);
    monitor->runRound();
    // The fault belongs to the round that met it and must not stay once a round has been stored.
    EXPECT_FALSE(monitor->snapshot().fault.has_value());
    EXPECT_EQ(printer(QStringLiteral("SN1")).last->state, 14);
}

TEST(FleetBackoff, DoublesFromTheIntervalUpToTheLimit) {
    FleetSettings settings;
    // Silent rounds and the wait in seconds: 60 doubled for each round after the first, so 3 gives
    // 240 and 4 gives 480, while 5 would give 960 and is cut to 600. At 50 the plain doubling
    // would overflow an int, so the limit has to take hold before that.
    const QList<QPair<int, int>> cases = {{0, 60},  {1, 60},  {2, 120}, {3, 240},
                                          {4, 480}, {5, 600}, {50, 600}};
    for (const auto& [rounds, seconds] : cases)
        EXPECT_EQ(backoffSeconds(rounds, settings), seconds) << rounds;
    settings.intervalSeconds = 900; // an interval above the limit is never shortened
    // Simply taking the smaller of the doubled wait and the 600-second limit would give 600 here,
    // and silent printers would be asked more often than answering ones.
    EXPECT_EQ(backoffSeconds(3, settings), 900);
}

} // namespace
