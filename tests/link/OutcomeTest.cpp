/*
 * Runs operations through the outcome log on a clock set by hand, and checks the fixed mappings
 * beside it: stored names, printer states to interruptions, link errors to refusals. A Scope opens
 * an operation, finish() gives it its outcome, and for an outermost scope this writes one record
 * with its duration, start and end. The tests then read the records back or hear them through a
 * listener. The mapping tests need no log or clock.
 */
#include "link/Outcome.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The log reads both clocks through lambdas that hold this object's address, so a LogClock must
// stay where it was built. tick gives durations in milliseconds, wall the start and end times.
struct LogClock {
    quint32 tick = 1000;
    QDateTime wall = QDateTime(QDate(2027, 1, 1), QTime(6, 0), Qt::UTC);
    OutcomeLog log{[this] { return tick; }, [this] { return wall; }};
};

} // namespace

TEST(OutcomeLogTest, AnOperationInsideAnotherIsPartOfIt) {
    LogClock c;
    {
        OutcomeLog::Scope routine(c.log, Operation::PageCount);
        c.tick += 200;
        {
            OutcomeLog::Scope read(c.log, Operation::MarginsRead);
            EXPECT_FALSE(read.outermost());
            read.finish(Outcome::done());
        }
        c.tick += 300;
        // The wall clock moves by 1000 ms while tick moves by 500, so a duration taken from the
        // wrong clock shows.
        c.wall = c.wall.addSecs(1);
        Outcome counted = Outcome::done();
        counted.pageCount = 42;
        EXPECT_EQ(routine.finish(counted).pageCount, 42);
    }
    const QList<OutcomeRecord> records = c.log.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].operation, Operation::PageCount);
    // 200 ticks before the inner read and 300 after it. An inner scope that restarted the count
    // would leave 300.
    EXPECT_EQ(records[0].durationMs, 500u);
    EXPECT_EQ(records[0].start.secsTo(records[0].end), 1);
    EXPECT_EQ(records[0].outcome.pageCount, 42);

    // After the outer one ended, the next operation is outermost again.
    OutcomeLog::Scope next(c.log, Operation::MarginsRead);
    // finish() itself writes the record: last() finds it while this scope is still open.
    next.finish(Outcome::refused(Refusal::NotIdle, 2, QStringLiteral("PRINTING JOB")));
    ASSERT_TRUE(c.log.last());
    EXPECT_EQ(c.log.last()->outcome.refusal, Refusal::NotIdle);
    EXPECT_EQ(c.log.last()->outcome.state, 2);
}

TEST(OutcomeLogTest, ListenersHearEachRecordAndTheOldestGoFirst) {
    LogClock c;
    QList<Operation> heard;
    c.log.addListener([&heard](const OutcomeRecord& record) { heard << record.operation; });
    // Five records more than the log holds: 0 to 4 drop out, and number 5, the one marked
    // SkewMotor, becomes the oldest kept.
    for (int i = 0; i < OutcomeLog::Capacity + 5; ++i) {
        OutcomeLog::Scope scope(c.log, i == 5 ? Operation::SkewMotor : Operation::PrintJob);
        scope.finish(Outcome::done());
    }
    // A scope left without an outcome logs nothing; a null log takes every call.
    { OutcomeLog::Scope unfinished(c.log, Operation::Identification); }
    OutcomeLog::Scope(nullptr, Operation::Identification).finish(Outcome::cancelled());

    EXPECT_EQ(heard.size(), OutcomeLog::Capacity + 5);
    const QList<OutcomeRecord> records = c.log.records();
    ASSERT_EQ(records.size(), OutcomeLog::Capacity);
    EXPECT_EQ(records.first().operation, Operation::SkewMotor);
}

TEST(OutcomeTest, NamesAreStableAndDistinct) {
    // JSON, the report and the fleet store these names: a rename breaks what they kept.
    std::set<std::string> names;
    // insert() reports false for a name already there. The loop ends at Discovery, so an operation
    // declared after it goes unchecked until this bound moves.
    for (int i = 0; i <= int(Operation::Discovery); ++i)
        EXPECT_TRUE(names.insert(operationName(Operation(i))).second) << i;
    EXPECT_STREQ(operationName(serviceOperation(7)), "page_count");
    EXPECT_EQ(serviceOperation(0), Operation::None);
    EXPECT_EQ(serviceOperation(9), Operation::None);
    EXPECT_STREQ(linkErrorName(LinkError::TimeOut), "timeout");
    EXPECT_STREQ(refusalName(Refusal::NotIdle), "not_idle");
    EXPECT_STREQ(interruptionName(Interruption::CoverOpen), "cover_open");
    EXPECT_STREQ(failedStepName(FailedStep::AlignmentVerdict), "alignment_verdict");
    EXPECT_STREQ(outcomeKindName(OutcomeKind::Interrupted), "interrupted");
}

TEST(OutcomeTest, StatesThatStopARoutine) {
    const struct {
        int state;
        Interruption interruption;
    } cases[] = {
        {0, Interruption::None},    {2, Interruption::None},          {4, Interruption::None},
        {5, Interruption::None},    {9, Interruption::None},          {8, Interruption::CoverOpen},
        {14, Interruption::Jammed}, {15, Interruption::PrinterError}, {32, Interruption::PrinterError},
        {239, Interruption::None},  {-1, Interruption::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interruptionOfState(c.state), c.interruption) << c.state;
}

TEST(OutcomeTest, TransportReasonsBeforeAnythingWentOutAreRefusals) {
    EXPECT_EQ(Outcome::refusalOf(LinkError::Absent), Refusal::PortAbsent);
    EXPECT_EQ(Outcome::refusalOf(LinkError::NoAddress), Refusal::PortAbsent);
    EXPECT_EQ(Outcome::refusalOf(LinkError::NoAccess), Refusal::NoAccess);
    EXPECT_EQ(Outcome::refusalOf(LinkError::Busy), Refusal::DeviceBusy);
    // A time-out can also strike after bytes went out, as in a stalled print job, so it counts as
    // no refusal.
    EXPECT_EQ(Outcome::refusalOf(LinkError::TimeOut), Refusal::None);
    EXPECT_FALSE(Outcome::failed(FailedStep::Query, LinkError::Reset));
    EXPECT_TRUE(Outcome::done());
}
