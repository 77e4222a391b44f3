// The administrator login: the dialog's two modes, the password file and the Advanced page.

#include "app/Login.h"
#include "app/Form1.h"
#include "functions/AdminPassword.h"
#include "tests/support/FormHarness.h"

#include <BuildSettings.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Must contain a lower-case letter: the first test expects its upper-case form to be refused.
const QString defaultPassword = QString::fromUtf8(BuildSettings::adminDefaultPassword);

// The cast to a reference throws std::bad_cast if the form opened some other dialog, so a script
// cannot go on with the wrong type.
Login& asLogin(QDialog& dialog) {
    return dynamic_cast<Login&>(dialog);
}

// Callers check the dialog's result and widgets right after this returns, so the click has to be
// handled synchronously.
void enterAndPressLogin(Login& login, const QString& entry) {
    login.PWMaskedTextBox->setText(entry);
    login.LoginButton->click();
}

// A file that is missing or cannot be opened gives an empty array, just like an empty file. Tests
// that need the difference ask QFile::exists.
QByteArray readPasswordFile() {
    QFile file(passwordFilePath(QStringLiteral("wRT84Ref/")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes as given, so the caller supplies the line end. QFile does not create folders,
// hence the mkpath first. A failed ASSERT returns from this helper only; the calling test runs on.
void writePasswordFile(const QByteArray& contents) {
    QDir().mkpath(passwordFolderPath(QStringLiteral("wRT84Ref/")));
    QFile file(passwordFilePath(QStringLiteral("wRT84Ref/")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// Each test gets a new harness and form, built with false so that no printer is connected. An
// attempt runs through login(), which queues a script and lets App_Login run the dialog;
// loginWith() adds the checks for a complete login.
class LoginTest : public testing::Test {
protected:
    LoginTest() : harness(false) {}

    // Runs App_Login with one scripted dialog; the script sees the dialog as the operator does.
    void login(std::function<void(Login&)> script) {
        // Queued before App_Login, because the dialog runs inside that call.
        harness.dialogs.dialogScripts.push_back([script](QDialog& dialog) { script(asLogin(dialog)); });
        form().App_Login();
    }
    // One attempt with `entry`; true when the dialog closed with the Advanced page opened.
    bool loginWith(const QString& entry) {
        // Stays false if the dialog does not run at all. LoginSuccess survives an attempt, and
        // while it is set App_Login opens the page without a dialog, so a test must clear it
        // before calling this a second time, or even the right password gives false.
        bool accepted = false;
        login([&](Login& dialog) {
            enterAndPressLogin(dialog, entry);
            accepted = dialog.result() == QDialog::Accepted;
        });
        // Closing the dialog is not enough: the form must have recorded the login and switched the
        // page as well.
        return accepted && form().LoginSuccess &&
               form().MainTabControl->currentWidget() == form().AdvancedTabPage;
    }
    Form1& form() { return harness.form(); }

    FormHarness harness;
};

TEST_F(LoginTest, WithoutPasswordFileOnlyTheDefaultOpens) {
    // The last two entries are near misses: a trailing space and a change of case. The comparison
    // is therefore exact, without trimming.
    for (const QString& entry : {QString(), QStringLiteral("admin"), defaultPassword + QLatin1Char(' '),
                                 defaultPassword.toUpper()}) {
        EXPECT_FALSE(loginWith(entry)) << "entry of length " << entry.size();
        EXPECT_EQ(form().MainTabControl->currentWidget(), form().StatusTabPage);
        EXPECT_FALSE(form().AdvancedTabPage->isEnabled());
    }
    EXPECT_TRUE(loginWith(defaultPassword));
    EXPECT_TRUE(form().AdvancedTabPage->isEnabled());
    // Logging in with the default password stores nothing; a file appears only when a password is
    // set.
    EXPECT_FALSE(QFile::exists(passwordFilePath(QStringLiteral("wRT84Ref/"))));
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST_F(LoginTest, EmptyFirstLineMeansDefaultPassword) {
    // The first line is empty and the second holds text. An empty first line selects the default
    // password; it does not make the empty entry valid, and the second line is not a password
    // either.
    writePasswordFile("\r\nignored second line\r\n");
    EXPECT_FALSE(loginWith(QString()));
    EXPECT_FALSE(loginWith(QStringLiteral("ignored second line")));
    EXPECT_TRUE(loginWith(defaultPassword));
}

TEST_F(LoginTest, WrongPasswordShowsTheMarkAndStaysOpen) {
    login([](Login& dialog) {
        // isHidden() reports whether the widget itself was hidden, whereas isVisible() would also
        // be false while the dialog around it is not shown.
        EXPECT_TRUE(dialog.WrongPWPicBox->isHidden());
        EXPECT_FALSE(dialog.WrongPWPicBox->pixmap().isNull());
        enterAndPressLogin(dialog, QStringLiteral("wrong"));
        EXPECT_FALSE(dialog.WrongPWPicBox->isHidden());
        // QDialog starts with result 0, which is Rejected, so an open dialog reads the same as a
        // cancelled one. The second attempt below, made on the same dialog, shows that it still
        // takes entries.
        EXPECT_EQ(dialog.result(), QDialog::Rejected); // not closed by the attempt
        // The mark stays while the operator tries again, also on success.
        enterAndPressLogin(dialog, defaultPassword);
        EXPECT_FALSE(dialog.WrongPWPicBox->isHidden());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(form().LoginSuccess);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().AdvancedTabPage);
}

// The same button is pressed twice. With the box ticked, the first press checks the current
// password and turns the dialog to set mode; the second stores the entry and closes it.
TEST_F(LoginTest, ChangeFlowStoresTheNewPasswordsHash) {
    login([](Login& dialog) {
        dialog.PWChangeCheckBox->setChecked(true);
        enterAndPressLogin(dialog, defaultPassword);
        EXPECT_EQ(dialog.result(), QDialog::Rejected); // still open, now in set mode
        EXPECT_TRUE(dialog.inSetMode());
        EXPECT_EQ(dialog.PwLabel->text(), QStringLiteral("New password"));
        EXPECT_TRUE(dialog.PWChangeCheckBox->isHidden());
        EXPECT_FALSE(dialog.PWChangeCheckBox->isChecked());
        // The old password must be gone from the field, or a quick second press would store it
        // again as the new one.
        EXPECT_TRUE(dialog.PWMaskedTextBox->text().isEmpty());
        EXPECT_TRUE(dialog.WrongPWPicBox->isHidden());
        // The umlaut makes the test cover text outside ASCII: storing and checking must turn it
        // into the same bytes, or the last login of this test fails.
        enterAndPressLogin(dialog, QStringLiteral("n3w Pässwort"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(form().LoginSuccess);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().AdvancedTabPage);
    EXPECT_TRUE(form().AdvancedTabPage->isEnabled());

    const QByteArray contents = readPasswordFile();
    // Together with the count below this fixes the file's form: a single line, ended by CR LF.
    EXPECT_TRUE(contents.endsWith("\r\n"));
    EXPECT_EQ(contents.count("\r\n"), 1);
    const QString line = firstLineOfPasswordFile(contents);
    EXPECT_EQ(storedPasswordKind(line), StoredPasswordKind::Hash);
    // Searches for the ASCII start of the password, which looks the same in Latin-1 and UTF-8, so
    // clear text is found in either encoding.
    EXPECT_FALSE(contents.contains("n3w"));

    // Without this reset App_Login would skip the dialog and the two attempts below would test
    // nothing.
    form().LoginSuccess = false;
    // A stored password replaces the default rather than standing beside it.
    EXPECT_FALSE(loginWith(defaultPassword));
    EXPECT_TRUE(loginWith(QStringLiteral("n3w Pässwort")));
}

TEST_F(LoginTest, EmptyNewPasswordBringsTheDefaultBack) {
    // Built the way the dialog leaves it after a change: the hash as text, then CR LF.
    writePasswordFile(hashPassword(QStringLiteral("old")).toUtf8() + "\r\n");
    login([](Login& dialog) {
        dialog.PWChangeCheckBox->setChecked(true);
        enterAndPressLogin(dialog, QStringLiteral("old"));
        // A failed ASSERT leaves this lambda, not the test, but it does stop the next entry from
        // being pressed in the wrong mode.
        ASSERT_TRUE(dialog.inSetMode());
        enterAndPressLogin(dialog, QString()); // taken as it is, without a second entry
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(form().LoginSuccess);
    // An empty password is saved as an empty line, not as the hash of an empty text. That is the
    // empty first line which selects the default, so the empty entry is refused below while the
    // default opens the page.
    EXPECT_EQ(readPasswordFile(), QByteArray("\r\n"));
    form().LoginSuccess = false;
    EXPECT_FALSE(loginWith(QStringLiteral("old")));
    EXPECT_FALSE(loginWith(QString()));
    EXPECT_TRUE(loginWith(defaultPassword));
}

// Ticking the box gives no way round the check: a wrong entry leaves the label, the box and its
// tick as they were, so the next attempt still leads to set mode if it is right.
TEST_F(LoginTest, WrongPasswordWithChangeTickedStaysInCheckMode) {
    login([](Login& dialog) {
        dialog.PWChangeCheckBox->setChecked(true);
        enterAndPressLogin(dialog, QStringLiteral("wrong"));
        EXPECT_FALSE(dialog.WrongPWPicBox->isHidden());
        EXPECT_FALSE(dialog.inSetMode());
        EXPECT_EQ(dialog.PwLabel->text(), QStringLiteral("Admin password"));
        EXPECT_FALSE(dialog.PWChangeCheckBox->isHidden());
        EXPECT_TRUE(dialog.PWChangeCheckBox->isChecked());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Cancelled before a password was accepted, so the login fails and the Status page stays.
        // In set mode the same button has a different outcome, as the next test shows.
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(form().LoginSuccess);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().StatusTabPage);
    EXPECT_FALSE(QFile::exists(passwordFilePath(QStringLiteral("wRT84Ref/"))));
}

// In set mode the current password has already been accepted, so cancelling gives up the change
// but not the login.
TEST_F(LoginTest, CancelAfterTheCheckOpensThePageAndKeepsThePassword) {
    const QByteArray stored = hashPassword(QStringLiteral("kept")).toUtf8() + "\r\n";
    writePasswordFile(stored);
    login([](Login& dialog) {
        dialog.PWChangeCheckBox->setChecked(true);
        enterAndPressLogin(dialog, QStringLiteral("kept"));
        ASSERT_TRUE(dialog.inSetMode());
        dialog.CancelButton->click();
    });
    EXPECT_TRUE(form().LoginSuccess);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().AdvancedTabPage);
    // Compared byte for byte, so even rewriting the same password in another form would show.
    EXPECT_EQ(readPasswordFile(), stored);
}

// A line that is not a hash is compared as clear text. The first successful login replaces it with
// a hash of the same password, so the operator's password goes on working.
TEST_F(LoginTest, LegacyClearLineIsAcceptedOnceAndRewrittenAsHash) {
    writePasswordFile("Alt-Kennwort 7\r\n");
    // Differs from the stored line in case alone, so clear lines are matched exactly too.
    EXPECT_FALSE(loginWith(QStringLiteral("alt-kennwort 7")));
    EXPECT_EQ(readPasswordFile(), QByteArray("Alt-Kennwort 7\r\n")); // a failed attempt rewrites nothing

    EXPECT_TRUE(loginWith(QStringLiteral("Alt-Kennwort 7")));
    const QByteArray contents = readPasswordFile();
    EXPECT_FALSE(contents.contains("Alt-Kennwort"));
    EXPECT_EQ(storedPasswordKind(firstLineOfPasswordFile(contents)), StoredPasswordKind::Hash);

    form().LoginSuccess = false;
    // The same password must now pass through the hash comparison, since the clear text has left
    // the file.
    EXPECT_TRUE(loginWith(QStringLiteral("Alt-Kennwort 7")));
    EXPECT_EQ(readPasswordFile(), contents); // a hash line stays as it is
}

TEST_F(LoginTest, UnreadablePasswordFileSaysWhyAndKeepsTheLoginClosed) {
    // A folder where the file should be: there, but unreadable (also for root). A stored password
    // may be in force, so neither the default nor anything else may open the page.
    QDir().mkpath(passwordFilePath(QStringLiteral("wRT84Ref/")));
    for (const Language language : {Language::English, Language::German}) {
        // The harness collects messages over the whole test; without clearing, the second language
        // would find two and fail the count below.
        harness.dialogs.shown.clear();
        form().texts.setLanguage(language);
        EXPECT_FALSE(loginWith(defaultPassword)) << "language " << int(language);
        EXPECT_FALSE(form().AdvancedTabPage->isEnabled());
        // ASSERT rather than EXPECT, because the lines below index the first message.
        ASSERT_EQ(harness.dialogs.shown.size(), 1);
        EXPECT_EQ(harness.dialogs.shown[0].caption, QStringLiteral("Veldmark RZN4000"));
        EXPECT_EQ(harness.dialogs.shown[0].icon, MessageIcon::Error);
        EXPECT_TRUE(harness.dialogs.shown[0].text.contains(passwordFilePath(QStringLiteral("wRT84Ref/"))));
        EXPECT_TRUE(harness.dialogs.shown[0].text.contains(language == Language::English
                                                               ? QStringLiteral("stays closed")
                                                               : QStringLiteral("bleibt geschlossen")));
    }
}

TEST_F(LoginTest, PasswordFileIsForItsOwnerOnlyAlsoWhenAnOlderOneWasOpenToAll) {
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto othersOrGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                               QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The first pass creates the file, the second overwrites one that others may read. Truncating
    // an existing file keeps its permissions, so the save has to narrow them itself and cannot
    // rely on how new files are created.
    for (const bool olderFileOpenToAll : {false, true}) {
        // Removes what the previous pass saved, so that the file of the second pass is the one
        // written here.
        QFile::remove(passwordFilePath(QStringLiteral("wRT84Ref/")));
        if (olderFileOpenToAll) {
            writePasswordFile("\r\n");
            QFile(passwordFilePath(QStringLiteral("wRT84Ref/"))).setPermissions(ownerOnly | othersOrGroup);
        }
        // Calls the save directly on a dialog that is never shown; it needs no login first.
        Login(form()).Login_SavePassword(QStringLiteral("geheim-42"));
        ASSERT_TRUE(QFile::exists(passwordFilePath(QStringLiteral("wRT84Ref/"))));
        // Masked to the group and other bits, so the owner's own bits play no part in the
        // comparison.
        EXPECT_EQ(QFile(passwordFilePath(QStringLiteral("wRT84Ref/"))).permissions() & othersOrGroup,
                  QFileDevice::Permissions())
            << "older file open to all " << olderFileOpenToAll;
        EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    }
}

TEST_F(LoginTest, UnwritablePasswordFileShowsItsErrorAndNoPassword) {
    // With a plain file at the folder's path the folder cannot be made, so the save fails whatever
    // rights the test runs with. No password file exists either, so the default still passes the
    // check.
    QFile blocker(passwordFolderPath(QStringLiteral("wRT84Ref/"))); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    login([](Login& dialog) {
        dialog.PWChangeCheckBox->setChecked(true);
        enterAndPressLogin(dialog, defaultPassword);
        enterAndPressLogin(dialog, QStringLiteral("geheim-42"));
    });
    ASSERT_FALSE(harness.dialogs.shown.isEmpty());
    for (const MessageRequest& message : harness.dialogs.shown) {
        EXPECT_EQ(message.caption, QStringLiteral("Veldmark RZN4000"));
        EXPECT_EQ(message.icon, MessageIcon::Error);
        // The message may name the file and the error but must not repeat the password that could
        // not be saved.
        EXPECT_FALSE(message.text.contains(QStringLiteral("geheim")));
    }
    // The login rests on the password check, which passed before the save failed.
    EXPECT_TRUE(form().LoginSuccess);
}

TEST_F(LoginTest, TextsFollowTheLanguage) {
    // Set before the dialog opens, since the texts are checked as soon as it runs.
    form().texts.setLanguage(Language::German);
    login([](Login& dialog) {
        EXPECT_EQ(dialog.PwLabel->text(), QStringLiteral("Admin Kennwort"));
        // Each button with an Alt key of its own.
        QSet<QString> keys;
        for (const auto& [button, caption] :
             {std::pair<QAbstractButton*, const char*>{dialog.PWChangeCheckBox, "Ändern"},
              {dialog.LoginButton, "Anmelden"},
              {dialog.CancelButton, "Abbrechen"}}) {
            // The ampersand marks the Alt key and is removed before comparing, so a translation
            // may place it at another letter.
            EXPECT_EQ(QString(button->text()).remove(u'&'), QString::fromUtf8(caption));
            // mnemonic() gives an empty sequence when the text has no marked letter. Three
            // different keys in the set mean that no two buttons share one.
            const QString key = QKeySequence::mnemonic(button->text()).toString();
            EXPECT_FALSE(key.isEmpty()) << caption;
            keys.insert(key);
        }
        EXPECT_EQ(keys.size(), 3);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Anmeldung"));
        // The field is named by its label for a screen reader, in either mode.
        EXPECT_EQ(dialog.PWMaskedTextBox->accessibleName(), QStringLiteral("Admin Kennwort"));
        dialog.PWChangeCheckBox->setChecked(true);
        enterAndPressLogin(dialog, defaultPassword);
        EXPECT_EQ(dialog.PwLabel->text(), QStringLiteral("Neu Passwort"));
        EXPECT_EQ(dialog.PWMaskedTextBox->accessibleName(), QStringLiteral("Neu Passwort"));
        EXPECT_TRUE(dialog.inSetMode());
        dialog.CancelButton->click();
    });
    EXPECT_TRUE(form().LoginSuccess);
}

TEST_F(LoginTest, TheEntryIsMasked) {
    login([](Login& dialog) {
        EXPECT_EQ(dialog.PWMaskedTextBox->echoMode(), QLineEdit::Password);
        // The masking character comes from the widget's style and can differ between platforms, so
        // it is checked apart from the echo mode.
        EXPECT_EQ(dialog.PWMaskedTextBox->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                             dialog.PWMaskedTextBox),
                  '*');
    });
}

TEST_F(LoginTest, LoggedInOpensWithoutAsking) {
    ASSERT_TRUE(loginWith(defaultPassword));
    // Leaves the Advanced page first; otherwise the last check would hold even if App_Login did
    // nothing.
    form().MainTabControl->setCurrentWidget(form().StatusTabPage);
    const int asked = harness.dialogs.modalDialogsRun;
    form().App_Login();
    EXPECT_EQ(harness.dialogs.modalDialogsRun, asked);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().AdvancedTabPage);
}

TEST_F(LoginTest, LogoutOnTheAdvancedPageGoesToStatusAndAsksAgain) {
    ASSERT_TRUE(loginWith(defaultPassword));
    form().advancedPage()->Advanced_logoutButton->click();
    EXPECT_FALSE(form().LoginSuccess);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().StatusTabPage);
    // The enabled state therefore does not tell whether someone is logged in; LoginSuccess does.
    EXPECT_TRUE(form().AdvancedTabPage->isEnabled()); // stays enabled; selecting it asks again

    const int asked = harness.dialogs.modalDialogsRun;
    // Must be queued before the page is selected, because selecting it runs the login dialog at
    // once.
    harness.dialogs.dialogScripts.push_back([](QDialog& dialog) { asLogin(dialog).CancelButton->click(); });
    form().MainTabControl->setCurrentWidget(form().AdvancedTabPage);
    EXPECT_EQ(harness.dialogs.modalDialogsRun, asked + 1);
    // A cancelled login does not leave the Advanced page selected; the form goes back to Status.
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().StatusTabPage);
}

// Logging out clears the flag on whatever page is open, but changes the page only when that is the
// Advanced page.
TEST_F(LoginTest, LogoutElsewhereStaysOnThePage) {
    ASSERT_TRUE(loginWith(defaultPassword));
    form().MainTabControl->setCurrentWidget(form().ContactTabPage);
    form().App_LogOut();
    EXPECT_FALSE(form().LoginSuccess);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().ContactTabPage);
}

TEST_F(LoginTest, SelectingAdvancedAsksForThePasswordAlsoWithoutPrinter) {
    // Guards the premise: with a printer connected the test would pass without showing that none
    // is needed.
    ASSERT_FALSE(harness.session().connection.Connected);
    harness.dialogs.dialogScripts.push_back(
        [](QDialog& dialog) { enterAndPressLogin(asLogin(dialog), defaultPassword); });
    // Nothing calls App_Login here; selecting the page is enough to ask for the password.
    form().MainTabControl->setCurrentWidget(form().AdvancedTabPage);
    EXPECT_EQ(harness.dialogs.modalDialogsRun, 1);
    EXPECT_TRUE(form().LoginSuccess);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().AdvancedTabPage);
    EXPECT_TRUE(form().AdvancedTabPage->isEnabled());
}

} // namespace
