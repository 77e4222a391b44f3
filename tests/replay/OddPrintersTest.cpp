// Recordings of odd printers, made by hand from the model's faults (tests/replay/*.rec), played
// with the time kept to a printer that knows nothing of them: the routine must ride out the
// fault as it did, and do its closing steps only once the printer is idle again.

#include "functions/ServiceRules.h"
#include "tests/support/ReplayHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::unique_ptr<sim::Replay> recording(const char* name) {
    QString error;
    std::unique_ptr<sim::Replay> replay =
        sim::Replay::fromFile(QStringLiteral(SERVOKIT_REPLAY_DIR "/") + QLatin1String(name), true, &error);
    EXPECT_TRUE(replay) << error.toStdString();
    return replay;
}

// When the session sent `text` (a command or query as written), in ms since the start; -1: never.
qint64 sentAt(const SessionRun& run, const QByteArray& text) {
    for (const traffic::Event& e : run.events) {
        if ((e.kind == traffic::Kind::Command || e.kind == traffic::Kind::Query) && e.text == text)
            return e.ms;
    }
    return -1;
}

bool progressShowed(const SessionRun& run, const QString& state) {
    return std::any_of(run.shown.begin(), run.shown.end(), [&](const QString& line) {
        return line.startsWith(QLatin1String("progress ")) &&
               line.contains(QStringLiteral("Printer state: ") + state);
    });
}

QStringList messages(const SessionRun& run) {
    QStringList out;
    for (const QString& line : run.shown)
        if (line.startsWith(QLatin1String("message ")))
            out << line.section(QLatin1String(" | "), 1, 1);
    return out;
}

TEST(OddPrinters, ACoverOpenedDuringTheAlignmentDelaysTheResultsUntilThePagesAreOut) {
    std::unique_ptr<sim::Replay> replay = recording("cover-opened-during-alignment.rec");
    ASSERT_TRUE(replay);
    QString labels;
    const SessionRun run = runSession(
        unlikeTheDefault,
        [&labels](SessionHarness& h) {
            h.session().service.App_ExecuteServiceCommands(service::Alignment1);
            labels = h.session().margins.leftLabel + QLatin1Char('/') + h.session().margins.topLabel;
        },
        std::move(replay));
    EXPECT_EQ(run.unexpected, 0) << run.log.join('\n').toStdString();
    EXPECT_TRUE(run.finished) << run.log.join('\n').toStdString();
    EXPECT_TRUE(progressShowed(run, QStringLiteral("COVER/DOOR OPEN")));
    // The pages were out (idle) at 82850 ms of the recording.
    EXPECT_GE(sentAt(run, "ds2.get 70197;"), 82850) << "the results were read while the cover was open";
    ASSERT_FALSE(messages(run).isEmpty());
    EXPECT_EQ(messages(run).last(), QStringLiteral("Calibration was performed successfully"));
    EXPECT_EQ(labels, QStringLiteral("x.x*/y.y*"));
}

TEST(OddPrinters, ACartridgePulledDuringTheCleaningIsShownAndTheMarginsWaitForTheEnd) {
    std::unique_ptr<sim::Replay> replay = recording("cartridge-removed-during-cleaning.rec");
    ASSERT_TRUE(replay);
    const SessionRun run = runSession(
        unlikeTheDefault,
        [](SessionHarness& h) { h.session().service.App_ExecuteServiceCommands(service::AutoCleaning); },
        std::move(replay));
    EXPECT_EQ(run.unexpected, 0) << run.log.join('\n').toStdString();
    EXPECT_TRUE(run.finished) << run.log.join('\n').toStdString();
    EXPECT_TRUE(progressShowed(run, QStringLiteral("SUPPLY FAILURE")));
    EXPECT_TRUE(progressShowed(run, QStringLiteral("PRINTING JOB")));
    // Idle again at 93670 ms of the recording: the margins go back only then.
    EXPECT_GE(
        sentAt(run, "fm.push_value 1;fm.push_value 30;fm.push_value 20;fm.push_value 3;fm.flow 451;fm.pop;"),
        93670);
    EXPECT_EQ(messages(run), QStringList()) << "a cleaning that ended tells nothing";
}

} // namespace
