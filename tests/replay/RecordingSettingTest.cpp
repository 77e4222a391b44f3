// The window's logging setting: Recording.txt in the settings folder records every run, each
// run into a file of its own; without the line, or with it empty, nothing is written; a file
// that cannot be made is named and the window runs.

#include "app/WindowApp.h"
#include "link/RecordingTransport.h"
#include "platform/TrafficRecord.h"
#include "tests/support/FormHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QStringList recordingsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.rec")}, QDir::Files, QDir::Name);
}

// One start of the window with the USB printer: what the setting made of it.
QString startWindow(FormHarness& harness) {
    WindowApp app(harness.platform());
    const QString refused = app.recordAsTheSettingsAsk(QStringLiteral("a test"));
    app.window.Form1_Load();
    app.window.close();
    return refused;
}

TEST(RecordingSetting, EachRunOfTheWindowWritesARecordingOfItsOwn) {
    const struct {
        const char* setting;
        const char* folder; // where the recordings go, below the working folder
    } cases[] = {
        {"record=printer.rec\n", "wRT84Ref"},
        // "record " is no key; the folder is made.
        {"# the technician's note\r\n  record = x \r\nrecord=field/site.rec\r\n", "wRT84Ref/field"},
    };
    for (const auto& c : cases) {
        FormHarness harness(true);
        ASSERT_TRUE(harness.saveUsbPortSetting());
        writeFile(harness.workDir() + QStringLiteral("/wRT84Ref/Recording.txt"), c.setting);
        EXPECT_EQ(startWindow(harness), QString()) << c.setting;
        EXPECT_EQ(startWindow(harness), QString()) << c.setting;
        const QString folder = harness.workDir() + QLatin1Char('/') + QString::fromLatin1(c.folder);
        const QStringList files = recordingsIn(folder);
        ASSERT_EQ(files.size(), 2) << c.setting << ": a run does not overwrite the one before";
        for (const QString& name : files) {
            QFile file(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const traffic::Parsed parsed = traffic::parse(file.readAll());
            ASSERT_EQ(parsed.error, QString()) << name.toStdString();
            ASSERT_FALSE(parsed.events.isEmpty()) << name.toStdString();
            EXPECT_EQ(parsed.events.first().kind, traffic::Kind::DeviceId) << "the start-up's reading";
            EXPECT_EQ(parsed.events.first().port, traffic::Port::Usb);
        }
    }
}

TEST(RecordingSetting, WithoutTheLineNothingIsRecorded) {
    for (const char* setting : {static_cast<const char*>(nullptr), "", "record=\n", "# record=x.rec\n"}) {
        FormHarness harness(true);
        ASSERT_TRUE(harness.saveUsbPortSetting());
        if (setting)
            writeFile(harness.workDir() + QStringLiteral("/wRT84Ref/Recording.txt"), setting);
        EXPECT_EQ(startWindow(harness), QString());
        QStringList everything;
        for (const QString& name :
             QDir(harness.workDir() + QStringLiteral("/wRT84Ref")).entryList(QDir::Files))
            everything << name;
        everything.removeAll(QStringLiteral("PortSetting.txt"));
        everything.removeAll(QStringLiteral("Recording.txt"));
        EXPECT_TRUE(everything.isEmpty()) << everything.join(' ').toStdString();
    }
}

TEST(RecordingSetting, ARecordingThatCannotBeWrittenIsNamedAndTheWindowRuns) {
    FormHarness harness(true);
    ASSERT_TRUE(harness.saveUsbPortSetting());
    // A file where the recording's folder should be.
    writeFile(harness.workDir() + QStringLiteral("/wRT84Ref/blocked"), "a file");
    writeFile(harness.workDir() + QStringLiteral("/wRT84Ref/Recording.txt"), "record=blocked/x.rec\n");
    WindowApp app(harness.platform());
    const QString refused = app.recordAsTheSettingsAsk(QString());
    EXPECT_TRUE(refused.contains(QStringLiteral("Recording.txt"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("blocked/x-"))) << refused.toStdString();
    EXPECT_EQ(app.settingRecorder, nullptr);
    app.window.Form1_Load();
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

} // namespace
