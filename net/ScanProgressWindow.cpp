/*
 * Shows a scan's progress and collects the operator's wish to cancel. The window never stops
 * anything itself: Cancel and closing both end in one flag, which the scan has to read between its
 * steps. A scan calls start first to clear that flag, then setProgress repeatedly, the first call
 * also bringing the window up.
 */
#include "net/ScanProgressWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Form1::ScanProgressWindow::ScanProgressWindow(Form1& owner) : QWidget(&owner, Qt::Dialog) {
    setObjectName(QStringLiteral("ScanProgressWindow"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(380, 110);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("ScanProgressLabel"));
    label->setTextFormat(Qt::PlainText);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ScanProgressBar"));
    bar->setTextVisible(false);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("ScanCancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        cancelRequested_ = true;
        // A disabled button shows that the wish was taken; start enables it again.
        cancelButton->setEnabled(false);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(bar);
    column->addLayout(buttons);
}

void Form1::ScanProgressWindow::closeEvent(QCloseEvent* event) {
    // Clicking a disabled button does nothing, so closing again after a Cancel has no further
    // effect.
    cancelButton->click();
    event->ignore();
}

void Form1::ScanProgressWindow::start() {
    cancelRequested_ = false;
    cancelButton->setEnabled(true);
}

void Form1::ScanProgressWindow::setProgress(const QString& caption, const QString& text, int value,
                                            int maximum, const QString& cancelText) {
    setWindowTitle(caption);
    label->setText(text);
    // With a maximum of 0 Qt shows a busy bar instead of a share.
    bar->setRange(0, maximum);
    bar->setValue(value);
    cancelButton->setText(cancelText);
    // Centred over the owner only while hidden, so later updates leave a window the operator has
    // moved where it is.
    if (!isVisible()) {
        const QWidget* owner = parentWidget();
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
        show();
    }
}
