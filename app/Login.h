#pragma once

// The administrator's login dialog. It opens in check mode (the entry is compared with the
// stored password); after a successful check with "Change" ticked it turns into set mode, where
// the entry becomes the new password. The two modes are told apart by PwLabel's text.

#include "functions/AdminPassword.h"

#include <QDialog>
#include <QString>

class Form1;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class Login : public QDialog {
    Q_OBJECT

public:
    // `form` gives the language, the message boxes and LoginSuccess, which the dialog sets.
    explicit Login(Form1& form, QWidget* parent = nullptr);

    void Login_LoadForm();       // texts of the current language; centred on the parent
    void Login_VerifyPassword(); // LoginButton
    void CancelButton_Click();

    // The password file's first line (functions/AdminPassword); an unreadable file is told to the
    // operator, and then nothing opens.
    PasswordRead Login_LoadPassword(QString& storedLine);
    // Stores the hash of `text`; an empty text stores an empty line (the default applies again).
    void Login_SavePassword(const QString& text);

    bool inSetMode() const;

    QFrame* PWChangePanel = nullptr;
    QFrame* panel1 = nullptr;
    QLabel* LoginCaptionLabel = nullptr;
    QLabel* pictureBox1 = nullptr;
    QLabel* PwLabel = nullptr;
    QLineEdit* PWMaskedTextBox = nullptr;
    QLabel* WrongPWPicBox = nullptr;
    QCheckBox* PWChangeCheckBox = nullptr;
    QPushButton* LoginButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void showFileError(const QString& description);
    QString newPasswordCaption() const;

    Form1& form_;
};
