#pragma once

#include "platform/Operator.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class Cursor;
class Dialogs;
class EventPump;
class ProgressWindow;
class QThread;

// The operator of the window: message boxes through the Dialogs seam, the wait cursor through
// the Cursor seam, and the window's one progress window for every long wait.
// Called on the window's thread it acts at once. Called from the session's own thread it hands
// the work to the window's thread: a message waits for its answer (it steers the routine), the
// progress and the cursor are queued, and a Cancel is read from a flag without a round trip.
class WindowOperator final : public Operator {
public:
    WindowOperator(Dialogs& dialogs, Cursor& cursor, EventPump& events);
    ~WindowOperator() override;

    // The window the progress window belongs to; until it is set the progress window stands alone.
    void setWindow(QWidget* window);
    // Runs on the session's thread every tenth of a second while a message of that thread waits
    // for its answer (the poll goes on meanwhile). Set before the session's thread starts.
    void setWhileWaiting(std::function<void()> work) { whileWaiting_ = std::move(work); }

    MessageAnswer showMessage(const MessageRequest& request) override;
    void showProgress(const ProgressRequest& progress) override;
    void hideProgress() override;
    bool cancelRequested() override;
    void beginWait() override;
    void endWait() override;

    // The window closes: every wait from now on counts as cancelled and every message is
    // answered Cancel without being shown, so that the running operation ends. Window's thread.
    void close();

    // Created at the first wait; null before.
    ProgressWindow* progressWindow() const;

private:
    bool onWindowThread() const;
    template <class Work> void toWindow(Work work);
    ProgressWindow* ensureProgressWindow();

    Dialogs& dialogs_;
    Cursor& cursor_;
    EventPump& events_;
    QPointer<QWidget> window_;
    QPointer<ProgressWindow> progress_;

    QThread* windowThread_;
    QObject relay_; // on the window's thread: receives the work handed over
    std::mutex mutex_;
    std::condition_variable answered_;
    std::atomic<bool> closing_{false};
    std::function<void()> whileWaiting_;
    // Each wait handed over has a number; a Cancel counts for the wait whose number the window
    // showed, so that a late click never cancels the next wait.
    std::atomic<quint64> waitNumber_{1};
    std::atomic<quint64> cancelledWait_{0};
    quint64 shownWait_ = 0; // window's thread
};
