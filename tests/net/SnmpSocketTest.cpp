// The reply poll's pause hook, which the scan's progress window and its Cancel hang on.

#include "net/SnmpSocket.h"
#include "platform/fakes/FakeClock.h"
#include "tests/link/LoopbackPeers.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct PauseCase {
    const char* name;
    quint32 deadlineMs;
    std::optional<int> stopAtCall; // the hook says Stop at this call (1-based)
    QList<quint32> expectedCalls;  // the milliseconds the hook is shown, in order
};

class PollPauses : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PollPauses, HookSeesEveryPauseAndItsStopEndsThePoll) {
    SnmpSocket::RequestSocket socket;
    QString fault;
    ASSERT_TRUE(
        socket.open(loopback::uniqueAddress(), 2000, fault, SnmpSocket::MulticastInterface::BoundAdapter))
        << fault.toStdString();
    FakeClock clock;
    const quint32 start = clock.tickCount();
    QList<quint32> calls;
    const auto error = socket.poll(
        clock, GetParam().deadlineMs,
        [](const SnmpSocket::Datagram&) { return SnmpSocket::Verdict::Continue; },
        [&](quint32 elapsedMs) {
            calls << elapsedMs;
            return GetParam().stopAtCall == calls.size() ? SnmpSocket::Verdict::Stop
                                                         : SnmpSocket::Verdict::Continue;
        });
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(calls, GetParam().expectedCalls);
    EXPECT_EQ(clock.tickCount() - start, calls.last());
}

INSTANTIATE_TEST_SUITE_P(Cases, PollPauses,
                         ::testing::Values(
                             // The pause past the deadline is shown too, so that progress reaches its end.
                             PauseCase{
                                 "SilenceRunsPastTheDeadlineOnce", 600, std::nullopt, {200, 400, 600, 800}},
                             PauseCase{"StopEndsTheWaitAtOnce", 5000, 2, {200, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
