// The fleet window's settings file: what is written comes back, and a damaged or hand-edited
// file keeps the defaults for what it gets wrong, naming each.

#include "fleet/FleetSettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace fleet;

namespace {

// Checks the settings file of the fleet window from both ends: a saved set of values loads back
// equal, and bad input falls back to the defaults with a message. Loading and saving go through a
// path in a temporary folder, while the line-by-line cases call the parser directly on bytes. A
// missing file is no error, but a path that exists and cannot be read as a file is one.
TEST(FleetSettingsFile, WhatIsSavedIsLoadedAndNoFileMeansTheDefaults) {
    QTemporaryDir dir;
    const QString path = fleetSettingsFile(dir.path() + QLatin1Char('/'));
    QString error;
    EXPECT_EQ(loadFleetSettings(path, &error), FleetWindowSettings{});
    EXPECT_TRUE(error.isEmpty());

    // Some values sit on the edge of their range: 0 percent is the lowest level accepted, and 7 *
    // 24 * 60 = 10080 minutes is the longest silence.
    FleetWindowSettings changed;
    changed.fleet.intervalSeconds = 300;
    changed.fleet.backoffLimitSeconds = 3600;
    changed.fleet.thresholds.lowLevelPercent = 0;
    changed.fleet.notAnsweringAlertMinutes = 7 * 24 * 60;
    changed.fleet.retention.days = 30;
    changed.notifications = false;
    ASSERT_FALSE(saveFleetSettings(path, changed));
    EXPECT_EQ(loadFleetSettings(path, &error), changed);
    EXPECT_TRUE(error.isEmpty());
}

TEST(FleetSettingsFile, EachBadLineKeepsItsDefaultAndIsNamed) {
    const struct {
        const char* line;
        const char* named;
    } cases[] = {
        {"interval_seconds=0", "out of 1 to 86400"},
        {"interval_seconds=86401", "out of 1 to 86400"},
        {"low_level_percent=101", "out of 0 to 100"},
        {"retention_days=ten", "out of 1 to 36500"},
        {"silence_alert_minutes=", "out of 1 to 10080"},
        {"notifications=yes", "on or off"},
        {"colour=red", "no such setting"},
    };
    // Each case puts one good line before the bad one. Comparing the whole struct shows that the
    // bad line changed nothing else and did not stop the good line from counting.
    for (const auto& c : cases) {
        QStringList problems;
        const FleetWindowSettings read =
            parseFleetSettings(QByteArray("backoff_limit_seconds=90\n") + c.line + "\n", &problems);
        EXPECT_EQ(read.fleet.backoffLimitSeconds, 90) << c.line; // the good line is taken
        FleetWindowSettings expected;
        expected.fleet.backoffLimitSeconds = 90;
        EXPECT_EQ(read, expected) << c.line;
        // Exactly one problem per bad line; the assertion also guards the access to problems[0].
        ASSERT_EQ(problems.size(), 1) << c.line;
        EXPECT_TRUE(problems[0].contains(QLatin1String(c.named))) << problems[0].toStdString();
    }
}

TEST(FleetSettingsFile, AFileThatCannotBeReadIsToldAndGivesTheDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FleetSettings.txt"));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    QString error;
    EXPECT_EQ(loadFleetSettings(path, &error), FleetWindowSettings{});
    // The message begins with the path, so the reader of it learns which file is meant.
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
}

} // namespace
