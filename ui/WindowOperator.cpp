#include "ui/WindowOperator.h"

#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "ui/ProgressWindow.h"

WindowOperator::WindowOperator(Dialogs& dialogs, Cursor& cursor, EventPump& events)
    : dialogs_(dialogs), cursor_(cursor), events_(events) {}

WindowOperator::~WindowOperator() {
    // A progress window without an owner window is ours to delete.
    if (progress_ && !progress_->parentWidget())
        delete progress_.data();
}

void WindowOperator::setWindow(QWidget* window) {
    window_ = window;
}

MessageAnswer WindowOperator::showMessage(const MessageRequest& request) {
    // A prompt is the operator's turn: the progress window steps aside until the next update.
    if (progress_ && progress_->isVisible())
        progress_->hide();
    return dialogs_.showMessage(request);
}

void WindowOperator::showProgress(const ProgressRequest& progress) {
    if (!progress_)
        progress_ = new ProgressWindow(window_);
    progress_->showProgress(progress);
    // Lets the window paint the new state and the Cancel button take a click.
    events_.processEvents();
}

void WindowOperator::hideProgress() {
    if (progress_)
        progress_->finish();
}

bool WindowOperator::cancelRequested() {
    return progress_ && progress_->cancelRequested();
}

void WindowOperator::beginWait() {
    cursor_.setWait();
}

void WindowOperator::endWait() {
    cursor_.restore();
}

ProgressWindow* WindowOperator::progressWindow() const {
    return progress_;
}
