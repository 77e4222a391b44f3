/*
 * Checks where the settings are kept, how that folder is made ready, and how the language file is
 * read. The choice works on paths and a flag handed in as arguments, so its cases are tables of
 * strings with invented paths. The tests that look for folders or create them use temporary
 * directories, which take their contents with them. The results fit together: the user's config
 * folder feeds the choice, and the chosen folder gives the settings path, beside which the
 * password folder lies.
 */
#include "resources/SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Reason = SettingsFolderChoice::Reason;

// The order of precedence is a named folder, then a working folder that already holds settings,
// then the user's config folder, and the working folder again when there is no config folder.
// Results come back cleaned, and a relative name counts from the working folder: "../other/./s"
// from /srv/line3 is /srv/other/s.
TEST(SettingsFolder, ChoiceOfFolder) {
    struct Case {
        const char* name;
        const char* named;
        bool workingHolds;
        const char* userConfig;
        const char* folder;
        Reason reason;
    };
    const Case cases[] = {
        {"FreshUserGetsTheConfigFolder", "", false, "/home/u/.config/wrt84-servokit",
         "/home/u/.config/wrt84-servokit", Reason::UserConfig},
        {"StoredSettingsInTheWorkingFolderStay", "", true, "/home/u/.config/wrt84-servokit", "/srv/line3",
         Reason::WorkingFolder},
        {"NamedWinsOverStoredSettings", "/mnt/usb/settings", true, "/home/u/.config/x", "/mnt/usb/settings",
         Reason::Named},
        {"NamedRelativeToTheWorkingFolder", "../other/./s", false, "/home/u/.config/x", "/srv/other/s",
         Reason::Named},
        {"NamedWithTrailingSlash", "/mnt/s/", false, "/c", "/mnt/s", Reason::Named},
        {"NoConfigFolderLeavesTheWorkingFolder", "", false, "", "/srv/line3", Reason::WorkingFolder},
        {"ConfigFolderCleaned", "", false, "/home/u//.config/x/", "/home/u/.config/x", Reason::UserConfig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFolderChoice choice =
            chooseSettingsFolder(QString::fromUtf8(c.named), QStringLiteral("/srv/line3"), c.workingHolds,
                                 QString::fromUtf8(c.userConfig));
        EXPECT_EQ(choice.folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(choice.reason, c.reason);
    }
}

// An absolute XDG_CONFIG_HOME wins; an empty or relative one falls back to .config under the home
// folder. With no home either the result is empty, which is the input that makes the choice above
// stay in the working folder.
TEST(SettingsFolder, UserConfigFolderFollowsTheXdgRules) {
    const struct {
        const char* xdgConfigHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/home/u/cfg", "/home/u", "/home/u/cfg/wrt84-servokit"},
        {"", "/home/u", "/home/u/.config/wrt84-servokit"},
        {"cfg", "/home/u", "/home/u/.config/wrt84-servokit"},    // relative: ignored
        {"./cfg/", "/home/u", "/home/u/.config/wrt84-servokit"}, // relative: ignored
        {"cfg", "", ""},                                         // no home either
        {"/c//d/", "", "/c/d/wrt84-servokit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userConfigFolder(QString::fromUtf8(c.xdgConfigHome), QString::fromUtf8(c.home),
                                   QStringLiteral("wrt84-servokit")),
                  QString::fromUtf8(c.folder))
            << c.xdgConfigHome << " " << c.home;
}

TEST(SettingsFolder, LayoutOfTheTwoFolders) {
    EXPECT_EQ(settingsPathIn(QStringLiteral("/home/u/.config/wrt84-servokit")),
              "/home/u/.config/wrt84-servokit/wRT84Ref/");
    // The last component of the settings path is replaced, whether or not slashes follow it, and
    // the result has no trailing slash. A relative path stays relative: "rel/wRT84Ref/" gives
    // "rel/RZN4000Ref".
    const struct {
        const char* settingsPath;
        const char* passwordFolder;
    } cases[] = {
        {"wRT84Ref/", "RZN4000Ref"}, // the working folder's, as the messages have always named it
        {"wRT84Ref", "RZN4000Ref"},
        {"/x/wRT84Ref/", "/x/RZN4000Ref"},
        {"/x/y/wRT84Ref//", "/x/y/RZN4000Ref"},
        {"rel/wRT84Ref/", "rel/RZN4000Ref"},
        {"/wRT84Ref/", "/RZN4000Ref"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passwordFolderBeside(QString::fromUtf8(c.settingsPath)),
                  QString::fromUtf8(c.passwordFolder))
            << c.settingsPath;
}

TEST(SettingsFolder, HoldsSettingsOnlyWithOneOfTheFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(holdsSettings(dir.path()));
    QFile plain(dir.filePath(QStringLiteral("wRT84Ref"))); // a file of that name is no settings folder
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(holdsSettings(dir.path()));
    // Either folder alone is enough, so each is tried in a fresh directory where the other cannot
    // help.
    for (const char* folder : {"wRT84Ref", "RZN4000Ref"}) {
        QTemporaryDir one;
        ASSERT_TRUE(QDir(one.path()).mkdir(QString::fromUtf8(folder)));
        EXPECT_TRUE(holdsSettings(one.path())) << folder;
    }
}

TEST(SettingsFolder, PrepareCreatesParentsAndNamesAFolderThatCannotBeUsed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString deep = dir.filePath(QStringLiteral("a/b/wRT84Ref/"));
    // No value means the folder can be used; a value describes the problem.
    EXPECT_EQ(prepareSettingsFolder(deep), std::nullopt);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_EQ(prepareSettingsFolder(deep), std::nullopt); // an existing folder is the normal case

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Two ways to fail: the path itself is a plain file, or its parent is one, so that nothing can
    // be created below it.
    for (const QString& folder :
         {dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("file/wRT84Ref/"))}) {
        const std::optional<SettingsFolderProblem> problem = prepareSettingsFolder(folder);
        ASSERT_TRUE(problem);
        // The problem names the cleaned path, here without the trailing slash of the second case.
        EXPECT_EQ(problem->folder, QDir::cleanPath(folder));
        EXPECT_FALSE(problem->reason.isEmpty());
        EXPECT_EQ(problem->text(QStringLiteral("%1 | %2")),
                  problem->folder + QStringLiteral(" | ") + problem->reason);
    }
}

TEST(SettingsFolder, PrepareRefusesAFolderWithoutWriteAccess) {
    // Permission bits do not hold root back, so the refusal could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write in any folder";
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // If no problem is reported, value_or() supplies an empty one, and the comparison fails
    // instead of reading an empty optional.
    EXPECT_EQ(prepareSettingsFolder(locked).value_or(SettingsFolderProblem{}).folder, locked);
    // Only the start is compared, so the problem may name either the locked folder or the one
    // wanted inside it.
    EXPECT_TRUE(prepareSettingsFolder(locked + QStringLiteral("/wRT84Ref"))
                    .value_or(SettingsFolderProblem{})
                    .folder.startsWith(locked));
    // Gives write access back, without which entries inside could not be removed during cleanup.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SettingsFolder, LanguageFile) {
    // What is written for a language must read back as the same number.
    EXPECT_EQ(languageInFile(languageFileBytes(0)), 0);
    EXPECT_EQ(languageInFile(languageFileBytes(1)), 1);
    // Case, a UTF-8 byte order mark and surrounding white space do not matter, but the rest must
    // be exactly one known word. "ENGLISH" is not taken for its first two letters, and two lines
    // are refused even though each is valid. The zero bytes need an explicit length, since the
    // text would otherwise end at the first of them.
    const struct {
        QByteArray content;
        int language;
    } cases[] = {
        {"EN", 0},
        {"de\n", 1},
        {"\xEF\xBB\xBF"
         "EN\r\n",
         0},
        {"  DE  \r\n", 1},
        {"", -1},
        {"FR\r\n", -1},
        {"ENGLISH", -1},
        {"EN\r\nDE\r\n", -1},
        {QByteArray("\0\0", 2), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageInFile(c.content), c.language) << c.content.toStdString();
}

} // namespace
