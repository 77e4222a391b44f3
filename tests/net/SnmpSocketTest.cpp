// The reply poll's pause hook, which the scan's progress window and its Cancel hang on.

#include "net/SnmpSocket.h"
#include "platform/fakes/FakeClock.h"
#include "tests/support/LoopbackPeers.h"

#include <QFile>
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

TEST(ReceiveQueue, ABurstOfAThousandAnswersWaitingBeforeThePollIsTakenWhole) {
    // A thousand printers answer the probe at once: the system's default queue holds about two
    // hundred such datagrams, the rest would be dropped before the poll could take them.
    const QString address = loopback::uniqueAddress();
    SnmpSocket::RequestSocket socket;
    QString fault;
    ASSERT_TRUE(socket.open(address, 2000, fault)) << fault.toStdString();
    QFile defaults(QStringLiteral("/proc/sys/net/core/rmem_default"));
    const int systemDefault = defaults.open(QIODevice::ReadOnly) ? defaults.readAll().trimmed().toInt() : 0;
    EXPECT_GT(socket.receiveQueueBytes(), systemDefault) << "the socket kept the system's default queue";

    constexpr int answers = 1000;
    const QByteArray answer(120, 'a'); // the size of a discovery answer
    // The system counts each datagram's bookkeeping against the queue as well: some kilobytes.
    if (socket.receiveQueueBytes() < answers * 4096)
        GTEST_SKIP() << "this system grants " << socket.receiveQueueBytes() << " bytes of queue";
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GT(socket.localPort(), 0);
    const sockaddr_in to = loopback::socketAddress(address, socket.localPort());
    for (int i = 0; i < answers; ++i)
        ASSERT_EQ(::sendto(sender, answer.constData(), size_t(answer.size()), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  answer.size());
    ::close(sender);

    FakeClock clock;
    int taken = 0;
    const auto error = socket.poll(clock, 0, [&](const SnmpSocket::Datagram&) {
        ++taken;
        return SnmpSocket::Verdict::Continue;
    });
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(taken, answers);
}

} // namespace
