#include "app/Login.h"

#include "app/Form1.h"
#include "functions/AdminPassword.h"
#include "link/SettingsFile.h"
#include "resources/SettingsFolder.h"
#include "session/PrinterSession.h"
#include "ui/Pictures.h"
#include "ui/WindowPage.h"

#include <BuildSettings.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {

// Caption of the password file's error boxes; the same in both languages.
const QString fileErrorCaption = QStringLiteral("Veldmark RZN4000");

// A pressed button is usually hovered as well. Both rules then match with equal weight and the
// later one wins, so the pressed rule has to stay last.
QString buttonStyle(const char* pressedColour) {
    return QStringLiteral("QPushButton { background: white; color: black; border: 1px solid black; }"
                          "QPushButton:hover { background: silver; }"
                          "QPushButton:pressed { background: %1; }")
        .arg(QLatin1String(pressedColour));
}

} // namespace

Login::Login(Form1& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(400, 200);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    PWChangePanel = new QFrame(this);
    PWChangePanel->setObjectName(QStringLiteral("PWChangePanel"));
    PWChangePanel->setGeometry(1, 1, 398, 198);
    PWChangePanel->setAutoFillBackground(true);
    QPalette white = PWChangePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    PWChangePanel->setPalette(white);

    panel1 = new QFrame(PWChangePanel);
    panel1->setObjectName(QStringLiteral("panel1"));
    panel1->setGeometry(0, 0, 398, 50);
    panel1->setAutoFillBackground(true);
    QPalette header = panel1->palette();
    header.setColor(QPalette::Window, QColor(40, 80, 150));
    header.setColor(QPalette::WindowText, Qt::white);
    panel1->setPalette(header);

    LoginCaptionLabel = new QLabel(panel1);
    LoginCaptionLabel->setObjectName(QStringLiteral("LoginCaptionLabel"));
    LoginCaptionLabel->setTextFormat(Qt::PlainText);
    QFont captionFont;
    captionFont.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                             QStringLiteral("DejaVu Sans")});
    captionFont.setStyleHint(QFont::SansSerif);
    captionFont.setPointSizeF(11.25);
    LoginCaptionLabel->setFont(captionFont);
    LoginCaptionLabel->setText(form.session.context.MessageBoxCaption);
    LoginCaptionLabel->move(11, 8);
    LoginCaptionLabel->adjustSize();

    pictureBox1 = new QLabel(panel1);
    pictureBox1->setObjectName(QStringLiteral("pictureBox1"));
    pictureBox1->setGeometry(299, 7, 77, 36);
    pictureBox1->setAlignment(Qt::AlignCenter);
    // The contact page's logo, on a white plate: its grey lettering is lost on the dark blue.
    pictureBox1->setAutoFillBackground(true);
    QPalette plate = pictureBox1->palette();
    plate.setColor(QPalette::Window, Qt::white);
    pictureBox1->setPalette(plate);
    pictureBox1->setPixmap(svgPixmap(QStringLiteral(":/images/Logo.svg"), pictureBox1->size() - QSize(4, 4)));

    PwLabel = new QLabel(PWChangePanel);
    PwLabel->setObjectName(QStringLiteral("PwLabel"));
    PwLabel->setGeometry(39, 71, 215, 23); // the field's width: "Admin Kennwort" must not be cut
    PwLabel->setText(QStringLiteral("Admin Password"));

    PWMaskedTextBox = new QLineEdit(PWChangePanel);
    PWMaskedTextBox->setObjectName(QStringLiteral("PWMaskedTextBox"));
    PWMaskedTextBox->setGeometry(39, 97, 215, 20);
    PWMaskedTextBox->setEchoMode(QLineEdit::Password);
    PWMaskedTextBox->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    WrongPWPicBox = new QLabel(PWChangePanel);
    WrongPWPicBox->setObjectName(QStringLiteral("WrongPWPicBox"));
    WrongPWPicBox->setGeometry(279, 97, 31, 20);
    WrongPWPicBox->setPixmap(svgPixmap(QStringLiteral(":/images/wrong-password.svg"), WrongPWPicBox->size()));
    WrongPWPicBox->hide();

    PWChangeCheckBox = new QCheckBox(PWChangePanel);
    PWChangeCheckBox->setObjectName(QStringLiteral("PWChangeCheckBox"));
    PWChangeCheckBox->setText(QStringLiteral("Change"));
    PWChangeCheckBox->move(42, 137);
    PWChangeCheckBox->adjustSize();

    LoginButton = new QPushButton(PWChangePanel);
    LoginButton->setObjectName(QStringLiteral("LoginButton"));
    LoginButton->setGeometry(146, 153, 108, 34);
    LoginButton->setText(QStringLiteral("Login"));
    LoginButton->setFlat(true);
    LoginButton->setStyleSheet(buttonStyle("green"));
    LoginButton->setDefault(true);

    CancelButton = new QPushButton(PWChangePanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(279, 153, 108, 34);
    CancelButton->setText(QStringLiteral("Cancel"));
    CancelButton->setFlat(true);
    CancelButton->setStyleSheet(buttonStyle("crimson"));
    CancelButton->setAutoDefault(false);

    connect(LoginButton, &QPushButton::clicked, this, &Login::Login_VerifyPassword);
    connect(CancelButton, &QPushButton::clicked, this, &Login::CancelButton_Click);
    PWMaskedTextBox->setFocus();
}

void Login::Login_LoadForm() {
    PwLabel->setText(form_.Text("Login_PasswordLabel"));
    PWChangeCheckBox->setText(form_.Text("Login_ChangeCheckBox"));
    LoginButton->setText(form_.Text("Login_LoginButton"));
    CancelButton->setText(form_.Text("String_CancelButton"));
    // Alt+letter on the two buttons and the check box, as in the window.
    giveMnemonics(this);
    PWChangeCheckBox->adjustSize();
    WrongPWPicBox->setAccessibleName(form_.Text("Login_WrongPasswordName"));
    // The dialog's title and the field's name, for the window list and a screen reader.
    setWindowTitle(form_.Text("Login_Title"));
    PwLabel->setBuddy(PWMaskedTextBox);
    PWMaskedTextBox->setAccessibleName(PwLabel->text());
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - rect().center());
    }
}

QString Login::newPasswordCaption() const {
    return form_.Text("Login_NewPasswordLabel");
}

// The caption is looked up in the current language at each call, so the language must not change
// between the switch to set mode and the next click on Login.
bool Login::inSetMode() const {
    return PwLabel->text() == newPasswordCaption();
}

void Login::Login_VerifyPassword() {
    // Each attempt starts from a cleared flag, so a failed one cannot leave an earlier success
    // standing.
    form_.LoginSuccess = false;
    const QString entry = PWMaskedTextBox->text();

    // Set mode is entered only after a successful check in this same dialog, so the entry is
    // stored here without being compared with anything.
    if (inSetMode()) {
        Login_SavePassword(entry);
        form_.LoginSuccess = true;
        accept();
        return;
    }

    bool success = false;
    QString storedLine;
    // Only Stored fills the comparison from the file, and Default compares with the built-in
    // password. Unreadable leaves success false, and Login_LoadPassword has by then told the
    // operator why.
    switch (Login_LoadPassword(storedLine)) {
    case PasswordRead::Stored:
        success = passwordMatchesStoredLine(entry, storedLine);
        // A password in the clear from an older version does not stay on disk once it is known.
        if (success && storedPasswordKind(storedLine) == StoredPasswordKind::Clear)
            Login_SavePassword(entry);
        break;
    case PasswordRead::Default:
        success = passwordsEqual(entry, QString::fromUtf8(BuildSettings::adminDefaultPassword));
        break;
    case PasswordRead::Unreadable:
        // A stored password may be in force: the default must not open the page instead.
        break;
    }
    // The flag is set before the dialog may turn to set mode. Cancel there keeps the old password
    // and the login stays valid.
    if (success)
        form_.LoginSuccess = true;

    if (success && PWChangeCheckBox->isChecked()) {
        PWMaskedTextBox->clear();
        // This caption is the switch itself: from here on inSetMode returns true and the next
        // click on Login saves the entry.
        PwLabel->setText(newPasswordCaption());
        PWMaskedTextBox->setAccessibleName(PwLabel->text());
        PWChangeCheckBox->hide();
        PWChangeCheckBox->setChecked(false);
        PWMaskedTextBox->setFocus();
    } else if (success) {
        accept();
    } else {
        WrongPWPicBox->show();
        // The rejected entry is selected, so that the next key typed replaces it.
        PWMaskedTextBox->selectAll();
        PWMaskedTextBox->setFocus();
    }
}

// LoginSuccess is left as the last check set it.
void Login::CancelButton_Click() {
    reject();
}

void Login::showFileError(const QString& description) {
    form_.App_ShowMessage(description, fileErrorCaption, MessageIcon::Error);
}

PasswordRead Login::Login_LoadPassword(QString& storedLine) {
    const QString& settingsPath = form_.session.context.settingsPath;
    QString error;
    const PasswordRead read = readPasswordFile(settingsPath, storedLine, error);
    if (read == PasswordRead::Unreadable)
        showFileError(form_.Text("Login_PasswordFileUnreadable").arg(passwordFilePath(settingsPath), error));
    return read;
}

// Serves both a newly chosen password and the rewriting of one found in the clear. A failed write
// is reported by the message box alone, as nothing is returned to the caller.
void Login::Login_SavePassword(const QString& text) {
    QString error;
    if (!savePasswordFile(form_.session.context.settingsPath, text, error))
        showFileError(error);
}
