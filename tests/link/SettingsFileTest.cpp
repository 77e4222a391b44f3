// The settings files' whole reads and atomic writes.

#include "link/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads with plain QFile, so a fault in the functions under test cannot hide itself. The marker
// tells a file that cannot be opened from an empty one.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ListFile, ALongerFileIsReadUpToItsLastWholeLineWithinTheCapAndSaysSo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AppList.txt"));
    // The read takes up to limit bytes and, if more follow, drops what stands after the last line
    // end. "one\ntwo\nthree" has 13 bytes: 12 of them end in "thre", which goes, and 8 remain.
    // With no line end inside the limit nothing remains, and the call still succeeds.
    const struct {
        const char* content;
        qint64 limit;
        const char* read;
        bool capped;
    } cases[] = {
        {"one\r\ntwo\r\n", 10, "one\r\ntwo\r\n", false}, // exactly the cap: all of it
        {"one\r\ntwo\r\n", 8, "one\r\n", true},          // "two" would be cut
        {"one\r\ntwo\r\n", 9, "one\r\ntwo\r", true},     // its CR already ends "two"
        {"one\ntwo\nthree", 12, "one\ntwo\n", true},     // LF lines
        {"one\rtwo\rthree", 12, "one\rtwo\r", true},     // CR lines
        {"no line end at all", 5, "", true},
    };
    for (const auto& c : cases) {
        QString error;
        ASSERT_TRUE(saveSettingsFile(path, c.content, error));
        QByteArray content;
        // Starts as the opposite of what is expected, so a call that leaves it unset fails the
        // case.
        bool capped = !c.capped;
        ASSERT_TRUE(readListFile(path, content, error, c.limit, capped)) << error.toStdString();
        EXPECT_EQ(content, QByteArray(c.read)) << c.content;
        EXPECT_EQ(capped, c.capped) << c.content;
    }
}

TEST(SettingsFile, WrittenWholeAndReadBackWithinTheLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PortSetting.txt"));
    QString error;
    ASSERT_TRUE(saveSettingsFile(path, "first\r\n", error));
    ASSERT_TRUE(saveSettingsFile(path, "second\r\n", error)) << "an existing file is replaced";
    QByteArray content;
    ASSERT_TRUE(readSettingsFile(path, content, error));
    EXPECT_EQ(content, QByteArray("second\r\n"));
    // Unlike readListFile, this read cuts at the byte, in the middle of a line, and reports no
    // error.
    ASSERT_TRUE(readSettingsFile(path, content, error, 3));
    EXPECT_EQ(content, QByteArray("sec"));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PortSetting.txt")})
        << "no temporary file stays behind";
}

TEST(SettingsFile, FailuresAreToldWithoutThePathAndLeaveTheOldContent) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("margins.txt"));
    QString error;
    ASSERT_TRUE(saveSettingsFile(path, "kept", error));

    // A file that cannot be created beside the old one: the old content stays whole.
    const QString missingFolder = dir.filePath(QStringLiteral("none/margins.txt"));
    // The folder "none" does not exist, so there is no place for the new file.
    EXPECT_FALSE(saveSettingsFile(missingFolder, "lost", error));
    EXPECT_FALSE(error.isEmpty());
    // "none" occurs in the path alone, so finding it would mean the text carries the path. Naming
    // the file is left to the caller.
    EXPECT_FALSE(error.contains(QStringLiteral("none"))) << error.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("kept"));

    error.clear();
    // A failed read must leave the caller's buffer as it was, so defaults put there beforehand
    // survive.
    QByteArray content = "before";
    EXPECT_FALSE(readSettingsFile(missingFolder, content, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(content, QByteArray("before"));

    // A folder where the file belongs can be neither read nor replaced.
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    error.clear();
    EXPECT_FALSE(readSettingsFile(folder, content, error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared before each call, or the text of the earlier failure would pass for this one's.
    error.clear();
    EXPECT_FALSE(saveSettingsFile(folder, "x", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
