// The media settings, read from and written to the virtual printer.

#include "functions/SettingsWord.h"
#include "tests/support/SessionHarness.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Request = QList<qint32>; // selector, A, B, C

// The flow requests among the commands a printer received, in order.
QList<Request> flowRequests(const QStringList& commands) {
    // Anchored at both ends, so only a complete push command matches; the sign is optional because
    // margins can be negative.
    static const QRegularExpression push(QStringLiteral("^fm\\.push_value (-?\\d+);$"));
    QList<Request> requests;
    Request pushed;
    // Pushes collect until the flow command closes the request: 3, 3, 45, 0 and then "fm.flow
    // 451;" give one entry {3, 3, 45, 0}.
    for (const QString& command : commands) {
        const QRegularExpressionMatch match = push.match(command);
        if (match.hasMatch())
            pushed.append(match.captured(1).toInt());
        else if (command == QStringLiteral("fm.flow 451;"))
            requests.append(pushed);
        // Runs after the append above, so the flow command empties the list too. Any other command
        // in between also drops what was pushed so far.
        if (!match.hasMatch())
            pushed.clear();
    }
    return requests;
}

// The request that stores one setting: selector 3, the setting's number, its value, and a zero to
// fill the last place.
Request setting(int number, int value) {
    return {3, number, value, 0};
}

// The arguments do not follow the order of sending. The requests go PPS (1), skew check (2),
// tolerance (3), preload (5), slow edge (6).
MediaSettingValues values(bool skewCheck, bool preload, bool slowEdge, PpsValue pps, int toleranceTenths) {
    MediaSettingValues settings;
    settings.skewToleranceCheck = skewCheck;
    settings.preload = preload;
    settings.slowEdgeDetection = slowEdge;
    settings.pps = pps;
    settings.skewToleranceTenths = toleranceTenths;
    return settings;
}

class MediaSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // The printer on USB, as saved by an earlier run.
        ASSERT_TRUE(harness.saveUsbPortSetting());
        harness.start();
        harness.poll();
        ASSERT_TRUE(harness.session().connection.Connected);
        // Connected after startup, so the list holds just the signals that a test's own calls
        // cause.
        QObject::connect(&media(), &MediaSettings::settingsRead,
                         [this](const MediaSettingValues& read) { emitted.append(read); });
        harness.op.shown.clear();
        harness.printer->clearCommandsReceived();
    }
    MediaSettings& media() { return harness.session().media; }
    sim::PrinterModel& printer() { return harness.printer->model(); }
    QList<Request> requests() const { return flowRequests(harness.printer->commandsReceived()); }
    // This command fetches a flow's result. A read needs it, a write does not, which tells the two
    // apart in the traffic.
    bool resultAsked() const {
        return harness.printer->commandsReceived().contains(QStringLiteral("fm.get_variable 343;"));
    }

    SessionHarness harness;
    QList<MediaSettingValues> emitted;
};

TEST_F(MediaSettingsTest, ReadDecodesTheWordTheWindowFillsThePageFrom) {
    struct Case {
        const char* name;
        int pps;
        bool skewCheck, preload, slowEdge;
        int tolerance;
        int word; // the packed word the printer answers
        MediaSettingValues expected;
    };
    // The words can be checked by hand: 0x3301 is 12 * 1024 + 3 * 256 + 1, that is tolerance 12,
    // PPS 3 and only the skew check set. 0x1C07 is 7 * 1024 + 0 * 256 + 7, with all three flags
    // set.
    const Case cases[] = {
        {"AllOnLow", 0, true, true, true, 7, 0x1C07, values(true, true, true, PpsValue::Low, 7)},
        {"Automatic", 3, true, false, false, 12, 0x3301, values(true, false, false, PpsValue::Automatic, 12)},
    };
    for (const Case& c : cases) {
        printer().pps = c.pps;
        printer().skewCheck = c.skewCheck;
        printer().autoPreload = c.preload;
        printer().slowEdgeDetection = c.slowEdge;
        printer().skewTolerance = c.tolerance;
        // Checks the model's packing first, so that a mismatch there is not mistaken for a
        // decoding error in the session.
        ASSERT_EQ(printer().settingsWord(), c.word) << c.name;
        harness.printer->clearCommandsReceived();
        // Emptied for each case, since exactly one signal per read is expected below.
        emitted.clear();

        ASSERT_TRUE(media().App_ReadSettings()) << c.name;

        EXPECT_EQ(requests(), (QList<Request>{{4, 0, 0, 0}})) << c.name;
        EXPECT_TRUE(resultAsked()) << c.name;
        EXPECT_EQ(media().lastRead, c.expected) << c.name;
        ASSERT_EQ(emitted.size(), 1) << c.name;
        EXPECT_EQ(emitted[0], c.expected) << c.name;
    }
    EXPECT_GT(harness.op.waitsBegun, 0);
    EXPECT_EQ(harness.op.waitDepth, 0);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(MediaSettingsTest, FailedReadChangesNothing) {
    // One good read comes first, so there is a stored value that the failed reads could damage.
    ASSERT_TRUE(media().App_ReadSettings());
    const auto before = media().lastRead;
    emitted.clear();
    harness.printer->clearCommandsReceived();
    for (const int state : {sim::StateCode::PrintingJob, sim::StateCode::CoverOpen}) {
        printer().forcedState = state;
        EXPECT_FALSE(media().App_ReadSettings());
    }
    // Nothing was even asked: the refusal comes before the first push, and it is silent towards
    // the operator.
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(media().lastRead, before);
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(harness.op.shown.isEmpty());
    EXPECT_EQ(harness.op.waitDepth, 0);
}

TEST_F(MediaSettingsTest, WriteSendsFiveRequestsInOrderAndReadsBack) {
    media().App_WriteSettings(values(true, false, true, PpsValue::Medium, 45));

    // Medium goes out as 1 and the switches as 0 or 1. The list is compared whole, so an extra,
    // missing or reordered request fails.
    EXPECT_EQ(requests(),
              (QList<Request>{setting(1, 1), setting(2, 1), setting(3, 45), setting(5, 0), setting(6, 1)}));
    EXPECT_FALSE(resultAsked());
    EXPECT_EQ(printer().pps, 1);
    EXPECT_TRUE(printer().skewCheck);
    EXPECT_EQ(printer().skewTolerance, 45);
    EXPECT_FALSE(printer().autoPreload);
    EXPECT_TRUE(printer().slowEdgeDetection);
    EXPECT_EQ(harness.op.waitDepth, 0);
    EXPECT_TRUE(harness.op.shown.isEmpty());

    // The read-back field holds five bits: the page shows what the printer answers.
    ASSERT_TRUE(media().App_ReadSettings());
    // Five bits reach only to 31, so the 45 just written cannot come back. The expected value is
    // therefore decoded from the printer's own word.
    EXPECT_EQ(media().lastRead->skewToleranceTenths,
              decodeSettingsWord(printer().settingsWord()).skewToleranceTenths);
    EXPECT_EQ(media().lastRead->pps, PpsValue::Medium);
}

TEST_F(MediaSettingsTest, SkewCheckOffSendsNoToleranceAndKeepsThePrintersValue) {
    media().App_WriteSettings(values(false, true, false, PpsValue::Automatic, 13));
    // Setting 3 is absent: with the check off, the tolerance of 13 passed in is not sent.
    EXPECT_EQ(requests(), (QList<Request>{setting(1, 3), setting(2, 0), setting(5, 1), setting(6, 0)}));
    EXPECT_FALSE(printer().skewCheck);
    EXPECT_EQ(printer().skewTolerance, 10); // the printer's value stays as it was
}

TEST_F(MediaSettingsTest, ManualPpsWithoutChoiceIsWrittenAsAutomatic) {
    // Starts at a value other than 3, so that the final 3 can only come from the write.
    printer().pps = 2;
    // Manual is chosen but no entry is selected (-1); the outcome must be the same as for
    // automatic.
    media().App_WriteSettings(values(false, false, false, ppsFromControls(true, -1), 0));
    ASSERT_FALSE(requests().isEmpty());
    EXPECT_EQ(requests().first(), setting(1, 3));
    EXPECT_EQ(printer().pps, 3);
}

TEST_F(MediaSettingsTest, RequestsRefusedWhileBusyAreNamedToTheOperator) {
    // The printer starts printing once the first request has arrived and is idle again after one
    // refused attempt: that request is lost, the ones after it still go.
    int pumpsUntilIdle = 0;
    // Called for each logged line. The count of one limits the switch to the moment after the
    // first request, so later requests do not make the printer busy again.
    harness.printer->log = [&](const QString& line) {
        if (line.contains(QStringLiteral("fm.pop;")) &&
            flowRequests(harness.printer->commandsReceived()).size() == 1) {
            printer().forcedState = sim::StateCode::PrintingJob;
            pumpsUntilIdle = 2;
        }
    };
    // Runs whenever the session pumps events and counts down from 2. The second pump makes the
    // printer idle again, while the write is still going on.
    harness.events.hook = [&] {
        if (pumpsUntilIdle > 0 && --pumpsUntilIdle == 0)
            printer().forcedState.reset();
    };

    const Outcome outcome = media().App_WriteSettings(values(true, false, false, PpsValue::Automatic, 5));

    const QList<Request> sent = requests();
    const QList<Request> all{setting(1, 3), setting(2, 1), setting(3, 5), setting(5, 0), setting(6, 0)};
    // At least one request must have been lost, and the next check wants at least two sent, so
    // that both halves of the scenario really took place.
    ASSERT_LT(sent.size(), all.size());
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.first(), all.first());
    EXPECT_EQ(sent.last(), all.last());
    // What went out is the full list with the refused requests left out, in order.
    qsizetype next = 0;
    for (const Request& request : sent) {
        // Searching from the position after the last hit makes this a test of order: a repeated or
        // misplaced request gives -1.
        next = all.indexOf(request, next);
        ASSERT_GE(next, 0);
        ++next;
    }
    // The operator learns exactly which settings the printer did not take.
    const QStringList names{QStringLiteral("PPS"), QStringLiteral("Skew tolerance check"),
                            QStringLiteral("Skew tolerance"), QStringLiteral("Preload"),
                            QStringLiteral("Edge Detection (pre-printed Paper)")};
    // Built from what really arrived, so the test does not depend on exactly how many requests the
    // busy spell costs.
    QStringList refused;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!sent.contains(all[i]))
            refused << names[i];
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Warning);
    // The leading colon and closing full stop fix both ends of the list, so an additional name in
    // the message would fail.
    EXPECT_TRUE(harness.op.shown[0].text.contains(QStringLiteral(": ") + refused.join(QStringLiteral(", ")) +
                                                  QLatin1Char('.')))
        << harness.op.shown[0].text.toStdString();
    EXPECT_EQ(harness.op.waitDepth, 0);
    // The outcome names the same settings by number, beside those stored.
    EXPECT_EQ(outcome.kind, OutcomeKind::Failed);
    EXPECT_EQ(outcome.step, FailedStep::SettingsStore);
    EXPECT_EQ(outcome.settingsStored.size(), sent.size());
    EXPECT_EQ(outcome.settingsStored.size() + outcome.settingsNotStored.size(), all.size());
    // Index 1 of a request is the setting's number, index 0 the selector. Each setting must be
    // reported as not stored exactly when its request is missing.
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(outcome.settingsNotStored.contains(all[i][1]), !sent.contains(all[i])) << i;
}

TEST_F(MediaSettingsTest, NothingGoesOutWhileThePrinterIsNotIdle) {
    printer().forcedState = sim::StateCode::MediaJam;
    const Outcome outcome = media().App_WriteSettings(values(false, true, false, PpsValue::Automatic, 0));
    EXPECT_EQ(outcome.refusal, Refusal::NotIdle);
    EXPECT_EQ(outcome.state, sim::StateCode::MediaJam);
    EXPECT_TRUE(outcome.settingsStored.isEmpty());
    // Four, not five: the skew check is off, so the tolerance was never due to be sent and does
    // not count as lost.
    EXPECT_EQ(outcome.settingsNotStored.size(), 4);
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_FALSE(printer().autoPreload);
    ASSERT_EQ(harness.op.shown.size(), 1) << "a write that stored nothing passed without a word";
    // "Skew tolerance" on its own must not stand between the check and Preload, for the same
    // reason.
    EXPECT_TRUE(harness.op.shown[0].text.contains(QStringLiteral("PPS, Skew tolerance check, Preload")));
    EXPECT_EQ(harness.op.waitDepth, 0);
}

} // namespace
