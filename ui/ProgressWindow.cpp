#include "ui/ProgressWindow.h"

#include "platform/Operator.h"
#include "ui/Accessibility.h"
#include "ui/WindowPage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(QWidget* owner) : QWidget(owner, Qt::Dialog) {
    setObjectName(QString::fromLatin1(WindowName));
    setMinimumWidth(380);

    // The text may quote the printer: plain text only.
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("ProgressText"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setWordWrap(true);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setTextVisible(false);
    bar->hide();
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QString::fromLatin1(CancelButtonName));
    connect(cancelButton, &QPushButton::clicked, this, [this] { requestCancel(); });
    // Escape cancels as in every dialog. A shortcut of its own: the button's is replaced by the
    // mnemonic of each new caption.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (cancelButton->isEnabled())
            cancelButton->click();
    });
    setAccessibleRole(this, QAccessible::Dialog);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(textLabel);
    column->addWidget(bar);
    column->addLayout(buttons);
}

void ProgressWindow::showProgress(const ProgressRequest& request) {
    setWindowTitle(request.caption);
    QString text = request.text;
    if (!request.notice.isEmpty())
        text.prepend(request.notice + QStringLiteral("\r\n\r\n"));
    textLabel->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    bar->setVisible(request.maximum > 0);
    if (request.maximum > 0) {
        bar->setRange(0, request.maximum);
        bar->setValue(qBound(0, request.value, request.maximum));
    }
    cancelButton->setText(request.cancelText);
    giveMnemonics(this);
    if (isVisible())
        return;
    // Over the middle of the main window, where the operator looks.
    adjustSize();
    if (const QWidget* owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    show();
    raise();
}

void ProgressWindow::finish() {
    hide();
    cancelRequested_ = false;
    cancelButton->setEnabled(true);
}

void ProgressWindow::requestCancel() {
    cancelRequested_ = true;
    // Stays disabled until finish(), so one wait takes one click.
    cancelButton->setEnabled(false);
    emit cancelClicked();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // Closing is the operator's request to stop, like Cancel.
    requestCancel();
    // An ignored close event keeps the window on screen.
    event->ignore();
}
