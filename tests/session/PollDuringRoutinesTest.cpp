// The poll while a service routine runs on the session's own thread: the routine's waits run it,
// so the status page follows the printer and comes forward while it prints, as the timer's poll
// (queued behind the routine) would have done.

#include "functions/ServiceRules.h"
#include "session/SessionThread.h"
#include "state/PrinterStatus.h"
#include "state/StatusPage.h"
#include "tests/support/SessionHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <mutex>

namespace {

// The harness's virtual time, with a look at it after each of the session's sleeps (on the
// session's thread, where the virtual printer runs too).
class WatchedClock final : public Clock {
public:
    explicit WatchedClock(FakeClock& time) : time_(time) {}
    quint32 tickCount() override { return time_.tickCount(); }
    void sleep(quint32 milliseconds) override {
        time_.sleep(milliseconds);
        if (afterSleep)
            afterSleep(time_.tickCount());
    }
    std::function<void(quint32 now)> afterSleep;

private:
    FakeClock& time_;
};

struct Seen {
    quint32 tick;
    bool routineRunning;
    QString blackLevel; // of a status page refresh; empty for a call to come forward
};

class PollDuringRoutines : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.saveUsbPortSetting());
        harness.printer->model().loadPaper(5);
        session.loadSettings();
        session.firstContact();
        pump.setOwnThreadWork([this] { poll(); });
        // Direct: recorded on the session's thread as they happen.
        QObject::connect(&session.status, &PrinterStatus::statusPageChanged,
                         [this](const StatusPageTexts& page) {
                             if (page.supplies)
                                 note(page.supplies->kLevel);
                         });
        QObject::connect(&session.connection, &Connection::statusPageWanted, [this] { note(QString()); });
    }

    void note(const QString& blackLevel) {
        const std::lock_guard lock(mutex);
        seen.append({harness.clock.tickCount(), session.service.serviceRoutineRunning(), blackLevel});
    }

    // Runs the routine on the session's own thread and returns when it has ended.
    void runOnSessionThread(int routine) {
        SessionThread thread;
        thread.start(SessionThread::objectsOf(session));
        thread.post([this, routine] {
            routineStart = harness.clock.tickCount();
            session.service.App_ExecuteServiceCommands(routine);
            routineEnd = harness.clock.tickCount();
        });
        // The bound only keeps a broken build from hanging; nothing is measured.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (thread.busy() && std::chrono::steady_clock::now() < giveUp)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(thread.busy());
        thread.stop();
    }

    sim::PrinterModel& model() { return harness.printer->model(); }

    SessionHarness harness;
    WatchedClock clock{harness.clock};
    HomeThreadPump pump{harness.events};
    PrinterSession session{
        DevicePlatform{clock, pump, harness.sounds, harness.usb, harness.pinger, harness.net}, harness.op,
        harness.texts};
    ::PollDuringRoutines poll{session};
    std::mutex mutex;
    QList<Seen> seen;
    quint32 routineStart = 0;
    quint32 routineEnd = 0;
};

TEST_F(PollDuringRoutines, ALevelChangeDuringACleaningReachesTheStatusPageWithinAPoll) {
    session.connection.StatusPageShown = true;
    model().timings.strongCleaning = 120000;
    quint32 changedAt = 0;
    clock.afterSleep = [&](quint32 now) {
        if (!changedAt && session.service.serviceRoutineRunning() && quint32(now - routineStart) > 30000) {
            model().cartridge(sim::Ink::K).level = 16; // the black cartridge changed meanwhile
            changedAt = now;
        }
    };
    runOnSessionThread(service::StrongCleaning);

    ASSERT_NE(changedAt, 0u) << "the cleaning ended before the change";
    const std::lock_guard lock(mutex);
    const Seen* refresh = nullptr;
    for (const Seen& s : std::as_const(seen)) {
        if (!refresh && s.blackLevel.contains(QStringLiteral("16")))
            refresh = &s;
    }
    ASSERT_TRUE(refresh) << "the page never showed the new level";
    EXPECT_TRUE(refresh->routineRunning) << "shown only after the routine";
    EXPECT_LE(quint32(refresh->tick - changedAt), 2 * ::PollDuringRoutines::IntervalMs)
        << "not within a poll of the change";
    int refreshesWhileRunning = 0;
    for (const Seen& s : std::as_const(seen))
        refreshesWhileRunning += s.routineRunning && !s.blackLevel.isEmpty();
    EXPECT_GE(refreshesWhileRunning, int((routineEnd - routineStart) / 1000) - 2) << "about one a second";
}

TEST_F(PollDuringRoutines, PrintingForThreeSecondsBringsTheStatusPageForward) {
    session.connection.StatusPageShown = false; // another page is shown
    model().timings.reportPage = 15000;
    runOnSessionThread(service::NozzlePattern);

    const std::lock_guard lock(mutex);
    const Seen* forward = nullptr;
    for (const Seen& s : std::as_const(seen)) {
        if (!forward && s.blackLevel.isEmpty())
            forward = &s;
    }
    ASSERT_TRUE(forward) << "the page was never brought forward";
    EXPECT_TRUE(forward->routineRunning);
    const quint32 after = forward->tick - routineStart;
    EXPECT_GT(after, 3000u) << "more than three seconds of printing first";
    EXPECT_LE(after, 3000u + 4 * ::PollDuringRoutines::IntervalMs) << "the rule's first chance";
}

} // namespace
