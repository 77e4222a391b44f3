/*
 * Puts messages, progress and the wait cursor in front of the user from either thread: on the
 * window's thread a call acts directly, elsewhere it queues work to relay_. A message blocks its
 * calling thread until an answer is stored or close() is called. Progress carries a wait number
 * that ties a Cancel click to the wait on show. The object must be created on the window's thread,
 * because windowThread_ and relay_ both take the creating thread.
 */
#include "ui/WindowOperator.h"

#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "ui/ProgressWindow.h"

#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

WindowOperator::WindowOperator(Dialogs& dialogs, Cursor& cursor, EventPump& events)
    : dialogs_(dialogs), cursor_(cursor), events_(events), windowThread_(QThread::currentThread()) {}

WindowOperator::~WindowOperator() {
    // A progress window without an owner window is ours to delete.
    if (progress_ && !progress_->parentWidget())
        delete progress_.data();
}

void WindowOperator::setWindow(QWidget* window) {
    window_ = window;
}

bool WindowOperator::onWindowThread() const {
    return QThread::currentThread() == windowThread_;
}

template <class Work> void WindowOperator::toWindow(Work work) {
    // Dropped with relay_ when the operator is gone first.
    QMetaObject::invokeMethod(&relay_, std::move(work), Qt::QueuedConnection);
}

ProgressWindow* WindowOperator::ensureProgressWindow() {
    if (!progress_) {
        progress_ = new ProgressWindow(window_);
        // Records the wait on show, not the current one, which the session's thread may already
        // have moved past.
        QObject::connect(progress_, &ProgressWindow::cancelClicked, &relay_,
                         [this] { cancelledWait_ = shownWait_; });
    }
    return progress_;
}

MessageAnswer WindowOperator::showMessage(const MessageRequest& request) {
    if (closing_)
        return MessageAnswer::Cancel;
    if (onWindowThread()) {
        // A prompt is the operator's turn: the progress window steps aside until the next update.
        if (progress_ && progress_->isVisible())
            progress_->hide();
        return dialogs_.showMessage(request);
    }
    struct Pending {
        std::optional<MessageAnswer> answer;
    };
    // Shared, because close() can release the caller before the queued work has run and stored its
    // answer.
    auto pending = std::make_shared<Pending>();
    toWindow([this, pending, request] {
        // Answered before mutex_ is taken: a box can stay open for long, and the lock would hold
        // up the waiting thread and close().
        const MessageAnswer answer = closing_ ? MessageAnswer::Cancel : showMessage(request);
        const std::lock_guard lock(mutex_);
        pending->answer = answer;
        answered_.notify_all();
    });
    std::unique_lock lock(mutex_);
    const auto answeredOrClosing = [&] { return pending->answer.has_value() || closing_; };
    while (!answered_.wait_for(lock, std::chrono::milliseconds(100), answeredOrClosing)) {
        // Unlocked so that the answer can be stored while this work runs.
        if (whileWaiting_) {
            lock.unlock();
            whileWaiting_();
            lock.lock();
        }
    }
    return pending->answer.value_or(MessageAnswer::Cancel);
}

void WindowOperator::showProgress(const ProgressRequest& progress) {
    if (onWindowThread()) {
        ensureProgressWindow()->showProgress(progress);
        // Set before the events run, so that a click handled there carries this wait's number.
        shownWait_ = waitNumber_;
        // Lets the window paint the new state and the Cancel button take a click.
        events_.processEvents();
        return;
    }
    // The number is read now, on the calling thread. If wait 1 is hidden before a click is
    // handled, waitNumber_ is 2 and the click records 1, which cancelRequested ignores.
    toWindow([this, progress, wait = quint64(waitNumber_)] {
        ensureProgressWindow()->showProgress(progress);
        shownWait_ = wait;
    });
}

void WindowOperator::hideProgress() {
    if (onWindowThread()) {
        if (progress_)
            progress_->finish();
        ++waitNumber_;
        return;
    }
    ++waitNumber_;
    toWindow([this] {
        if (progress_)
            progress_->finish();
    });
}

bool WindowOperator::cancelRequested() {
    if (closing_)
        return true;
    if (onWindowThread())
        return progress_ && progress_->cancelRequested();
    // Before the first click this compares 0 with at least 1, so nothing counts as cancelled.
    return cancelledWait_ == waitNumber_;
}

void WindowOperator::beginWait() {
    if (onWindowThread())
        cursor_.setWait();
    else
        toWindow([this] { cursor_.setWait(); });
}

void WindowOperator::endWait() {
    if (onWindowThread())
        cursor_.restore();
    else
        toWindow([this] { cursor_.restore(); });
}

void WindowOperator::close() {
    {
        // Under the lock, so that a waiter cannot find closing_ false and then miss the
        // notification before it sleeps.
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    answered_.notify_all();
}

ProgressWindow* WindowOperator::progressWindow() const {
    return progress_;
}
