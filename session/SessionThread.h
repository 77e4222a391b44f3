#pragma once

#include "platform/EventPump.h"

#include <QList>

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class PrinterSession;
class QObject;
class QThread;

// Where the printer session runs its requests. Started, it owns a thread of its own and the
// session's objects live there: the window posts a request and goes on handling events while
// the printer answers. Not started (tests, the command-line tool), a request runs at once on
// the caller's thread, as a direct call would.
class SessionThread {
public:
    // What becomes of a request still queued when the session stops: a printer operation is
    // dropped, so that closing takes a bounded time; a settings change is kept.
    enum class AtStop { Drop, Run };

    SessionThread() = default;
    SessionThread(const SessionThread&) = delete;
    SessionThread& operator=(const SessionThread&) = delete;
    ~SessionThread(); // stop()

    // Moves `objects` (with no parent, on the caller's thread) to a new thread and runs every
    // later request there, one after the other, never one inside another.
    void start(const QList<QObject*>& objects);
    // The session's objects, for start().
    static QList<QObject*> objectsOf(PrinterSession& session);
    bool threaded() const { return thread_ != nullptr; }

    void post(std::function<void()> request, AtStop atStop = AtStop::Drop);
    // A small change of the session's state that the running request may take at its next wait
    // (the status page shown or not, which its poll follows): it runs once, at that wait or as a
    // request of its own, whichever comes first; kept at stop.
    void postToWaits(std::function<void()> change);
    // Runs the changes postToWaits left so far. The session's thread, inside a request's wait.
    void takeChangesInWait();
    // A request is queued or running.
    bool busy() const { return pending_.load() > 0; }
    // Takes no further request, drops the queued printer operations, waits for the running one
    // and ends the thread; the objects return to the caller's thread. The running operation ends
    // only when it sees its Cancel or its time-out: the caller cancels first.
    void stop();
    bool stopping() const { return stopping_; }

private:
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr; // on the thread: the receiver of the queued requests
    QList<QObject*> objects_;
    std::atomic<int> pending_{0};
    struct Change {
        std::function<void()> run;
        std::atomic<bool> taken{false};
    };
    std::mutex changesMutex_;
    std::vector<std::shared_ptr<Change>> changes_;
    std::atomic<bool> stopping_{false};
};

// The pump of the session's waits: on the window's thread it lets the window's events through
// as before; on the session's own thread no queued request runs inside an operation (the waits
// see Cancel through the operator instead): only the work set for that thread does, never inside
// itself.
class HomeThreadPump final : public EventPump {
public:
    explicit HomeThreadPump(EventPump& inner);
    void processEvents() override;
    // Set before the session's thread starts.
    void setOwnThreadWork(std::function<void()> work) { ownThreadWork_ = std::move(work); }

private:
    EventPump& inner_;
    QThread* home_;
    std::function<void()> ownThreadWork_;
    bool inOwnThreadWork_ = false; // the session's thread's
};

// The device-ID poll while a service routine runs. The window's poll timer posts each poll as a
// request, which waits behind the routine; so the routine's waits and message boxes run the
// poll's work themselves (the status page's refresh, the status page brought forward while the
// printer prints, the status bar), once a second as the timer would, the first a second after
// the routine began. Nothing while a LAN operation pauses the poll, nothing inside a poll.
// Session's thread.
class PollDuringRoutines {
public:
    static constexpr quint32 IntervalMs = 1000;

    explicit PollDuringRoutines(PrinterSession& session) : session_(session) {}
    // From the waits: polls when one is due.
    void operator()();

private:
    PrinterSession& session_;
    bool routineSeen_ = false; // a routine ran at the last call
    quint32 lastTick_ = 0;     // the routine's first call, then the end of the last poll run here
    bool polling_ = false;
};
