#include "platform/linux/QtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QUrl>

QWidget* boxOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Another program has the focus: a box without an owner would sit in the middle of the
    // screen, away from the window it belongs to. One in front of an open dialog stays above it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* owner = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowType() != Qt::Window || !top->isVisible())
            continue;
        if (!owner || (owner->isMinimized() && !top->isMinimized()))
            owner = top;
    }
    return owner;
}

MessageAnswer QtDialogs::showMessage(const MessageRequest& request) {
    QMessageBox box(boxOwner());
    // A box without a caption: with an empty title the desktop shows the program's file name.
    box.setWindowTitle(request.caption.isEmpty() ? QStringLiteral(" ") : request.caption);
    box.setTextFormat(Qt::PlainText); // texts may come from a printer or a file
    box.setText(QString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (request.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    QPushButton* ok = box.addButton(request.okText.isEmpty() ? QStringLiteral("OK") : request.okText,
                                    QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (request.buttons == MessageButtons::OkCancel)
        cancel = box.addButton(request.cancelText.isEmpty() ? QStringLiteral("Cancel") : request.cancelText,
                               QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : ok);
    box.exec();
    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return box.clickedButton() == ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

int QtDialogs::execModal(QDialog& dialog) {
    return dialog.exec();
}

namespace {

// The bell is the application's: asked for on the session's thread, it rings on the window's,
// as the cursor changes do.
void ringBell() {
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { QApplication::beep(); }, Qt::AutoConnection);
}

} // namespace

void QtSounds::beep() {
    ringBell();
}

// The desktop offers no separate notice sound through Qt; the bell is the closest.
void QtSounds::informationSound() {
    ringBell();
}

void QtCursor::setWait() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtCursor::restore() {
    QApplication::restoreOverrideCursor();
}

bool QtBrowser::openUrl(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address));
}
