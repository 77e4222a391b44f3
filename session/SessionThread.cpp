/*
 * Runs the printer session's requests one at a time on a thread of its own, or directly on the
 * caller's when none was started. Requests travel as queued calls to a worker object living on
 * that thread. Small changes also go into a locked list, which a running request can empty during
 * its waits. The pump and the poll helper below serve those waits, and each refuses to run inside
 * itself.
 */
#include "session/SessionThread.h"

#include "session/PrinterSession.h"

#include <QObject>
#include <QScopeGuard>
#include <QThread>
#include <QtDebug>

#include <exception>

SessionThread::~SessionThread() {
    stop();
}

QList<QObject*> SessionThread::objectsOf(PrinterSession& s) {
    return {&s.status, &s.usb,     &s.lan,   &s.tcp,     &s.connection,    &s.discovery,
            &s.manual, &s.margins, &s.media, &s.service, &s.identification};
}

void SessionThread::start(const QList<QObject*>& objects) {
    // A second start does nothing, and neither does one after stop().
    if (thread_ || stopping_)
        return;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("printer session"));
    worker_ = new QObject;
    worker_->moveToThread(thread_);
    objects_ = objects;
    for (QObject* object : objects_)
        object->moveToThread(thread_);
    thread_->start();
}

void SessionThread::post(std::function<void()> request, AtStop atStop) {
    // Once stopping, droppable requests end here. One marked Run goes on, and runs on the caller's
    // thread if the session's thread is already gone.
    if (stopping_ && atStop == AtStop::Drop)
        return;
    if (!thread_) {
        request();
        return;
    }
    ++pending_;
    QMetaObject::invokeMethod(
        worker_,
        [this, request = std::move(request), atStop] {
            // Tested again because stop() may have come while the request was queued. The count
            // below still goes down for a dropped one, or busy() would stay true.
            if (!(stopping_ && atStop == AtStop::Drop)) {
                // An exception must not unwind through the event loop: it would end the program.
                try {
                    request();
                } catch (const std::exception& fault) {
                    qWarning("printer session: a request failed: %s", fault.what());
                } catch (...) {
                    qWarning("printer session: a request failed");
                }
            }
            --pending_;
        },
        Qt::QueuedConnection);
}

void SessionThread::postToWaits(std::function<void()> change) {
    if (!thread_) {
        post(std::move(change), AtStop::Run);
        return;
    }
    // Shared by the list and the queued request. Whichever exchanges the flag first gets false and
    // runs the change; the other gets true and skips it.
    auto once = std::make_shared<Change>();
    once->run = std::move(change);
    {
        const std::lock_guard lock(changesMutex_);
        changes_.push_back(once);
    }
    post(
        [once] {
            if (!once->taken.exchange(true))
                once->run();
        },
        AtStop::Run);
}

void SessionThread::takeChangesInWait() {
    std::vector<std::shared_ptr<Change>> changes;
    {
        const std::lock_guard lock(changesMutex_);
        // Swapping empties the list under the lock and lets the changes run without it, so a
        // change may itself call postToWaits without a deadlock.
        changes.swap(changes_);
    }
    for (const std::shared_ptr<Change>& change : changes) {
        if (!change->taken.exchange(true))
            change->run();
    }
}

void SessionThread::stop() {
    // Set before anything is queued, so that the droppable requests ahead of the closing one pass
    // without running.
    stopping_ = true;
    if (!thread_)
        return;
    // Behind every queued request: the objects go home, then the thread's loop ends.
    QThread* home = QThread::currentThread();
    // Qt lets an object be moved away only from the thread it lives on, so this has to run there
    // and not in stop().
    QMetaObject::invokeMethod(
        worker_,
        [this, home] {
            for (QObject* object : std::as_const(objects_))
                object->moveToThread(home);
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    thread_->wait();
    delete worker_;
    worker_ = nullptr;
    delete thread_;
    thread_ = nullptr;
}

HomeThreadPump::HomeThreadPump(EventPump& inner) : inner_(inner), home_(QThread::currentThread()) {}

void HomeThreadPump::processEvents() {
    if (QThread::currentThread() == home_) {
        inner_.processEvents();
        return;
    }
    // The work may itself wait and come back here; the flag turns that inner call into nothing.
    if (!ownThreadWork_ || inOwnThreadWork_)
        return;
    inOwnThreadWork_ = true;
    const auto done = qScopeGuard([this] { inOwnThreadWork_ = false; });
    ownThreadWork_();
}

void PollDuringRoutines::operator()() {
    if (polling_)
        return;
    Clock& clock = session_.context.platform.clock;
    if (!session_.service.serviceRoutineRunning()) {
        routineSeen_ = false;
        return;
    }
    // The first call within a routine only starts the clock, so the first poll comes a full
    // interval later.
    if (!routineSeen_) {
        routineSeen_ = true;
        lastTick_ = clock.tickCount();
        return;
    }
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x000002E8 is 256
    // + 744 = 1000, so a poll is due. A pause leaves lastTick_ alone, so an overdue poll runs at
    // the first call after it.
    if (quint32(clock.tickCount() - lastTick_) < IntervalMs || session_.discovery.pollPaused())
        return;
    polling_ = true;
    // The interval counts from the poll's end, so a slow poll isn't followed at once by another.
    const auto done = qScopeGuard([this, &clock] {
        polling_ = false;
        lastTick_ = clock.tickCount();
    });
    session_.connection.App_DevIDPollEventHandler();
}
