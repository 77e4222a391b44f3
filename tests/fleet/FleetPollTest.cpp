// One round of the fleet poll on the fake clock: every request in flight at once, one deadline
// however many printers are silent, answers matched by request id and sender.

#include "fleet/FleetPoll.h"
#include "net/SnmpMessage.h"
#include "tests/support/FakeFleetLan.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace fleet;

namespace {

QString address(int i) {
    return QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1);
}

struct PollFixture : ::testing::Test {
    FakeClock clock;
    FakeFleetLan lan{clock};

    QList<PollTarget> addPrinters(int count, int silentEvery = 0) {
        QList<PollTarget> targets;
        for (int i = 0; i < count; ++i) {
            sim::PrinterModel& printer =
                lan.addPrinter(address(i), QStringLiteral("SN%1").arg(i, 4, 10, QLatin1Char('0')));
            if (silentEvery && i % silentEvery == 0)
                printer.powerOff();
            targets.append({address(i), QString()});
        }
        return targets;
    }
};

TEST_F(PollFixture, EveryPrinterAnsweringCostsLatencyNotADeadlineEach) {
    const QList<PollTarget> targets = addPrinters(300);
    FleetPoll poll(clock, lan, PollSettings{});
    const RoundOutcome outcome = poll.round(targets);
    EXPECT_EQ(outcome.stats.answered, 300);
    EXPECT_EQ(outcome.stats.silent, 0);
    EXPECT_LT(outcome.stats.elapsedMs, 100u);
    const PollAnswer& first = outcome.answers.front();
    EXPECT_EQ(first.kind, PollAnswer::Kind::Answered);
    EXPECT_EQ(first.reading.serial, QStringLiteral("SN0000"));
    ASSERT_TRUE(first.reading.state.has_value());
    EXPECT_EQ(*first.reading.state, 0);
    EXPECT_EQ(first.reading.stateText, QStringLiteral("IDLE"));
    ASSERT_TRUE(first.reading.suppliesRead);
    EXPECT_EQ(first.reading.cartridges[0].level, 80);
}

TEST_F(PollFixture, SilentPrintersCostOneDeadlineTogether) {
    // Every tenth printer is off; with the whole fleet in one window they wait side by side.
    const QList<PollTarget> targets = addPrinters(200, 10);
    FleetPoll poll(clock, lan, PollSettings{});
    const RoundOutcome outcome = poll.round(targets);
    EXPECT_EQ(outcome.stats.silent, 20);
    EXPECT_EQ(outcome.stats.answered, 180);
    EXPECT_GE(outcome.stats.elapsedMs, 2000u);
    EXPECT_LT(outcome.stats.elapsedMs, 2100u);
    EXPECT_EQ(outcome.answers[0].kind, PollAnswer::Kind::Silent);
    EXPECT_EQ(outcome.answers[1].kind, PollAnswer::Kind::Answered);
}

TEST_F(PollFixture, TheWindowBoundsRequestsOutstanding) {
    // 12 silent printers through a window of 4: three deadlines, and never more than 4 asked
    // before the first deadline.
    QList<PollTarget> targets;
    for (int i = 0; i < 12; ++i)
        targets.append({address(i), QString()});
    PollSettings settings;
    settings.window = 4;
    FleetPoll poll(clock, lan, settings);
    const RoundOutcome outcome = poll.round(targets);
    EXPECT_EQ(outcome.stats.silent, 12);
    EXPECT_GE(outcome.stats.elapsedMs, 6000u);
    EXPECT_LT(outcome.stats.elapsedMs, 6100u);
}

TEST_F(PollFixture, EachRequestHasItsOwnIdAndTheSingleQueryBytes) {
    const QList<PollTarget> targets = addPrinters(5);
    FleetPoll poll(clock, lan, PollSettings{});
    poll.round(targets);
    poll.round(targets);
    ASSERT_EQ(lan.sent.size(), 10);
    QSet<QByteArray> distinct(lan.sent.begin(), lan.sent.end());
    EXPECT_EQ(distinct.size(), 10);
    // The first request is the single-printer query's datagram itself.
    EXPECT_EQ(lan.sent.front(), SnmpMessage::deviceIdRequest("public"));
    for (qint32 id : {1, 127, 128, 255, 256, 65535, 8388608, 2147483647}) {
        const QByteArray request = SnmpMessage::deviceIdRequest("public", id);
        // The agent answers with the same id, and the decoder reads it back.
        sim::PrinterModel model(clock);
        const sim::SnmpExchange answer = sim::answerSnmp(request, "public", model);
        ASSERT_TRUE(answer.reply) << id;
        EXPECT_EQ(SnmpMessage::responseRequestId(*answer.reply), id);
    }
}

TEST_F(PollFixture, AnswersThatMatchNoRequestAreIgnored) {
    const QList<PollTarget> targets = addPrinters(2);
    lan.printer(address(1)).powerOff();
    sim::PrinterModel other(clock);
    const QByteArray reply =
        *sim::answerSnmp(SnmpMessage::deviceIdRequest("public", 1), "public", other).reply;
    // A stale reply of an earlier round (id 999), the right id from another host, a datagram
    // that is no SNMP at all, and one from the wrong port.
    lan.inject({*sim::answerSnmp(SnmpMessage::deviceIdRequest("public", 999), "public", other).reply,
                address(1), 161},
               1);
    lan.inject({reply, QStringLiteral("10.9.9.9"), 161}, 1);
    lan.inject({QByteArray("garbage"), address(1), 161}, 1);
    lan.inject({*sim::answerSnmp(SnmpMessage::deviceIdRequest("public", 2), "public", other).reply,
                address(1), 9999},
               1);
    FleetPoll poll(clock, lan, PollSettings{});
    const RoundOutcome outcome = poll.round(targets);
    EXPECT_EQ(outcome.answers[0].kind, PollAnswer::Kind::Answered);
    EXPECT_EQ(outcome.answers[1].kind, PollAnswer::Kind::Silent);
    EXPECT_EQ(outcome.stats.ignoredDatagrams, 4);
}

TEST_F(PollFixture, AForeignDeviceIsToldApart) {
    QList<PollTarget> targets = addPrinters(1);
    lan.printer(address(0)).setForeignIdentity(QStringLiteral("Other"), QStringLiteral("X1"));
    FleetPoll poll(clock, lan, PollSettings{});
    const RoundOutcome outcome = poll.round(targets);
    EXPECT_EQ(outcome.answers[0].kind, PollAnswer::Kind::Foreign);
    EXPECT_EQ(outcome.stats.foreign, 1);
}

TEST(FleetReading, DecodesWithTheSessionsDecoders) {
    FakeClock clock;
    sim::PrinterModel model(clock);
    model.cartridge(sim::Ink::C).level = 5;
    model.cartridge(sim::Ink::M).present = false;
    model.jam();
    const Reading reading = decodeReading(QString::fromLatin1(model.deviceIdString()));
    EXPECT_TRUE(reading.family);
    EXPECT_EQ(reading.serial, QStringLiteral("TV84A0012345"));
    EXPECT_EQ(reading.state, 14);
    EXPECT_EQ(reading.stateText, QStringLiteral("MEDIA JAM"));
    EXPECT_EQ(reading.cartridges[1].level, 5);
    EXPECT_FALSE(reading.cartridges[2].present);
    EXPECT_FALSE(reading.cartridges[2].level.has_value());
    EXPECT_TRUE(reading.printheads[0].ok());

    const Reading cut = decodeReading(u"MFG:Tarvelin;MDL:wRT84;SN:X;S:00");
    EXPECT_TRUE(cut.family);
    EXPECT_FALSE(cut.state.has_value());
    EXPECT_FALSE(cut.suppliesRead);
}

} // namespace
