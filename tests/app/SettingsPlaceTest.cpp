// Where the window keeps its settings: a folder named at start (both of its folders), and the
// operator's language across runs.

#include "app/Form1.h"
#include "app/Login.h"
#include "resources/SettingsFolder.h"
#include "tests/support/FormHarness.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, just like an empty one, so comparing the result
// with expected text also proves that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE ends only this helper, and it needs a function returning void; the calling test runs
// on. The QFile is closed when the helper returns, so the content is on disk before a window looks
// for it.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(SettingsPlace, TheLanguageOfTheLastRunComesBack) {
    FormHarness harness(false);
    const QString languageFile = harness.workDir() + QStringLiteral("/wRT84Ref/Language.txt");
    {
        // The block destroys the first window before the second is built. Both use the harness's
        // working folder, so the language can pass from one to the other only through the file.
        WindowApp first(harness.platform());
        first.window.Form1_Load();
        EXPECT_EQ(first.window.texts.language(), Language::German); // first run: German
        EXPECT_FALSE(QFile::exists(languageFile));
        first.window.ENRadioButton->click();
        EXPECT_EQ(readFile(languageFile), "EN\r\n");
    }
    {
        WindowApp second(harness.platform());
        second.window.Form1_Load();
        EXPECT_TRUE(second.window.ENRadioButton->isChecked());
        EXPECT_EQ(second.window.texts.language(), Language::English);
        // Comparing a tab's text with the English resource shows that the stored language reached
        // the captions and not just the radio button.
        EXPECT_EQ(second.window.MainTabControl->tabText(0),
                  second.window.texts.langRes[Language::English].GetString(
                      QStringLiteral("String_PrinterSelectMenuButton")));
        second.window.DERadioButton->click();
        EXPECT_EQ(readFile(languageFile), "DE\r\n");
    }
    // A file that names no language leaves German and is not rewritten at start.
    writeFile(languageFile, "klingon\n");
    WindowApp third(harness.platform());
    third.window.Form1_Load();
    EXPECT_TRUE(third.window.DERadioButton->isChecked());
    EXPECT_EQ(third.window.texts.language(), Language::German);
    EXPECT_EQ(readFile(languageFile), "klingon\n");
    // The harness collects the message boxes of all three windows, so this one check covers the
    // unknown language name as well as the two ordinary runs.
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST(SettingsPlace, ANamedFolderHoldsTheSettingsAndThePassword) {
    FormHarness harness(false);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString folder = elsewhere.filePath(QStringLiteral("not/yet/there"));
    // A password stored in the working folder is not the named folder's.
    writeFile(harness.workDir() + QStringLiteral("/RZN4000Ref/pw.txt"), "working-folder-secret\r\n");
    // Writing this file also creates the named folder, so of the two settings folders only
    // wRT84Ref is left for the window to make.
    writeFile(folder + QStringLiteral("/RZN4000Ref/pw.txt"), "named-folder-secret\r\n");

    WindowApp app(harness.platform(), settingsPathIn(folder));
    app.window.Form1_Load();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/wRT84Ref")).isDir());
    EXPECT_FALSE(QFileInfo::exists(harness.workDir() + QStringLiteral("/wRT84Ref")));

    // The script is queued before App_Login because the dialog is answered while that call runs.
    // The cast to a reference throws if a dialog other than Login comes up. A refused entry leaves
    // the dialog open, so Cancel must be clicked to let the call return. LoginSuccess is reset
    // first, so that an earlier login cannot pass for this one.
    const auto loginWith = [&](const QString& entry) {
        harness.dialogs.dialogScripts.push_back([entry](QDialog& dialog) {
            Login& login = dynamic_cast<Login&>(dialog);
            login.PWMaskedTextBox->setText(entry);
            login.LoginButton->click();
            if (dialog.result() != QDialog::Accepted)
                login.CancelButton->click();
        });
        app.window.LoginSuccess = false;
        app.window.App_Login();
        return app.window.LoginSuccess;
    };
    // The wrong password has to come first, while the named folder's file still holds the clear
    // line that the next login turns into a hash.
    EXPECT_FALSE(loginWith(QStringLiteral("working-folder-secret")));
    EXPECT_TRUE(loginWith(QStringLiteral("named-folder-secret")));
    // Known once, the clear line is stored as a hash in the same place.
    EXPECT_FALSE(readFile(folder + QStringLiteral("/RZN4000Ref/pw.txt")).contains("named-folder-secret"));
    EXPECT_EQ(readFile(harness.workDir() + QStringLiteral("/RZN4000Ref/pw.txt")),
              "working-folder-secret\r\n");

    app.window.ENRadioButton->click();
    EXPECT_EQ(readFile(folder + QStringLiteral("/wRT84Ref/Language.txt")), "EN\r\n");
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST(SettingsPlace, AFolderThatCannotBeWrittenIsNamedOnceAndTheWindowRuns) {
    FormHarness harness(false);
    // An ordinary file in the place of a parent folder makes creating anything below it fail
    // whatever rights the user has, which removed write permission would not do for an
    // administrator.
    writeFile(harness.workDir() + QStringLiteral("/blocked"), "a file where a folder should be");
    WindowApp app(harness.platform(), settingsPathIn(harness.workDir() + QStringLiteral("/blocked")));
    app.window.Form1_Load();
    // This has to be an ASSERT, because the next check indexes the first box.
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_TRUE(
        harness.dialogs.shown[0].text.contains(harness.workDir() + QStringLiteral("/blocked/wRT84Ref")))
        << harness.dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(app.window.DevIDPollTimer->isActive());
    // Switching the language says nothing more: its file is a convenience.
    app.window.ENRadioButton->click();
    app.window.DERadioButton->click();
    EXPECT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(app.window.texts.language(), Language::German);
}

} // namespace
