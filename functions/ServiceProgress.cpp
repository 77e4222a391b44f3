/*
 * Builds the progress window and turns both the Cancel button and closing the window into one
 * flag. Construction sets the fixed texts but shows nothing; the first showProgress fills in the
 * changing ones and brings the window up. No signal reports the Cancel, so the running routine has
 * to poll cancelRequested and let events be processed in between. The flag is never reset, so an
 * instance serves one run.
 */
#include "functions/ServiceProgress.h"

#include "ui/LangRes.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ServiceProgress::ServiceProgress(QWidget* owner, const QString& caption, const QString& routineName,
                                 const StringTable& texts)
    : QWidget(owner, Qt::Dialog),
      statePrefix_(texts.GetString(QStringLiteral("String_ServiceProgressState"))),
      elapsedPrefix_(texts.GetString(QStringLiteral("String_ServiceProgressElapsed"))) {
    setObjectName(QString::fromLatin1(WindowName));
    setWindowTitle(caption);
    // The object has to outlive a close, since the flag is read from it afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* nameLabel = new QLabel(routineName, this);
    nameLabel->setObjectName(QStringLiteral("ServiceRoutineLabel"));
    // QLabel's default format guesses, and would lay out a text that looks like markup as rich
    // text.
    nameLabel->setTextFormat(Qt::PlainText);
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);

    auto* noticeLabel = new QLabel(texts.GetString(QStringLiteral("String_ServiceProgressWait")), this);
    noticeLabel->setTextFormat(Qt::PlainText);
    noticeLabel->setWordWrap(true);

    // The state text comes from the printer: shown as plain text.
    stateLabel_ = new QLabel(this);
    stateLabel_->setObjectName(QStringLiteral("ServiceStateLabel"));
    stateLabel_->setTextFormat(Qt::PlainText);
    elapsedLabel_ = new QLabel(this);
    elapsedLabel_->setObjectName(QStringLiteral("ServiceElapsedLabel"));
    elapsedLabel_->setTextFormat(Qt::PlainText);

    cancelButton_ = new QPushButton(texts.GetString(QStringLiteral("String_CancelButton")), this);
    cancelButton_->setObjectName(QString::fromLatin1(CancelButtonName));
    QObject::connect(cancelButton_, &QPushButton::clicked, this, [this] {
        cancelRequested_ = true;
        // Shows that the click was taken, as the window may stay up until the routine next looks
        // at the flag.
        cancelButton_->setEnabled(false);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addWidget(noticeLabel);
    layout->addWidget(stateLabel_);
    layout->addWidget(elapsedLabel_);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void ServiceProgress::showProgress(const QString& stateText, const QString& elapsedText) {
    stateLabel_->setText(statePrefix_ + stateText);
    elapsedLabel_->setText(elapsedPrefix_ + elapsedText);
    // Placed only while hidden, so later updates leave the window where the operator moved it. The
    // texts are set first because adjustSize needs them for the size that the centring uses.
    if (!isVisible()) {
        // Over the middle of the main window, where the operator looks.
        adjustSize();
        // If the owner's centre maps to (500, 400) and this window is 380 by 160, its own centre
        // is (189, 79) and it moves to (311, 321).
        if (QWidget* owner = parentWidget())
            move(owner->mapToGlobal(owner->rect().center()) - rect().center());
        show();
        raise();
    }
}

void ServiceProgress::closeEvent(QCloseEvent* event) {
    // The routine decides when the window goes; the operator's close is a request to stop.
    cancelRequested_ = true;
    cancelButton_->setEnabled(false);
    // An accepted close event would hide the window. A close() from code ends here too and counts
    // as a Cancel, so the window has to be removed by hiding or deleting it.
    event->ignore();
}
