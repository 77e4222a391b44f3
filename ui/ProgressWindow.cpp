/*
 * Shows one long wait as text, an optional bar and a cancel button, and remembers whether the
 * operator asked to stop. The button, Escape and closing the window all end in requestCancel(),
 * which sets the flag and emits cancelClicked(). The flag stays set through further showProgress()
 * calls until finish() hides the window and clears it.
 */
#include "ui/ProgressWindow.h"

#include "platform/Operator.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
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
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape)); // as in every dialog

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
    // With notice "A" and text "B" the label gets A, an empty line and B.
    textLabel->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    bar->setVisible(request.maximum > 0);
    if (request.maximum > 0) {
        bar->setRange(0, request.maximum);
        // QProgressBar ignores a value outside its range, so 12 of 10 is clamped to 10 and -1 to
        // 0.
        bar->setValue(qBound(0, request.value, request.maximum));
    }
    cancelButton->setText(request.cancelText);
    // Placed only when it appears: an update leaves the window where the operator has moved it.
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
