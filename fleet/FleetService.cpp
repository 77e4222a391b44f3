/*
 * Runs the fleet's poll on a thread of its own and reports back through signals. The public calls
 * wrap their work in closures that post() queues to a worker object on that thread, where they run
 * one after another, so the database, port and monitor need no locks. open() creates those three
 * there, and a null monitor_ is how later work knows that it did not succeed. stop() takes them
 * down on the same thread before ending it.
 */
#include "fleet/FleetService.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace fleet {

FleetService::FleetService(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    // Signals emitted on the poll thread reach receivers on other threads as queued copies, which
    // Qt can make only of registered types.
    qRegisterMetaType<fleet::FleetSnapshot>();
    qRegisterMetaType<QList<fleet::FleetChange>>();
    qRegisterMetaType<fleet::PrinterHistory>();
}

// Queued closures hold this, so the thread must have ended before the members are destroyed.
FleetService::~FleetService() {
    stop();
}

// Before start() and after stop() there is no worker and the work runs at once on the caller's
// thread. setSettings() can thus fill parts_ ahead of start().
void FleetService::post(std::function<void()> work) {
    if (worker_)
        QMetaObject::invokeMethod(worker_, std::move(work), Qt::QueuedConnection);
    else
        work();
}

// Must run on the poll thread, because a Qt SQL connection may be used only from the thread that
// created it.
bool FleetService::open() {
    db_ = std::make_unique<FleetDatabase>();
    if (const auto fault = db_->open(parts_.databaseFile)) {
        emit failed(fault->message());
        db_.reset();
        return false;
    }
    QString fault;
    port_ = parts_.openPort(fault);
    if (!port_) {
        emit failed(QStringLiteral("The fleet's UDP socket cannot be opened: %1").arg(fault));
        return false;
    }
    // Built last from the database and the port, so a monitor that exists implies both are open.
    monitor_ = std::make_unique<FleetMonitor>(*db_, parts_.clock, parts_.calendar, *port_, parts_.settings);
    // The registry as it stands, before the first round has asked anyone.
    emit snapshotReady(monitor_->snapshot(), {});
    return true;
}

void FleetService::start() {
    if (thread_)
        return;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("fleet poll"));
    // Has no parent, since Qt refuses to move an object with a parent to another thread.
    worker_ = new QObject;
    worker_->moveToThread(thread_);
    thread_->start();
    post([this] {
        if (!open())
            return;
        timer_ = new QTimer(worker_);
        // At least one second: an interval of 0 would fire the timer whenever the event loop is
        // idle.
        timer_->setInterval(qMax(1, parts_.settings.intervalSeconds) * 1000);
        QObject::connect(timer_, &QTimer::timeout, worker_, [this] { runRound(); });
        timer_->start();
        // The first round runs now rather than one interval later.
        runRound();
    });
}

// Waits for the work already queued, including a round or scan in progress. Calling it from the
// poll thread would deadlock on the blocking call.
void FleetService::stop() {
    if (!thread_)
        return;
    // What lives on the thread goes there too.
    QMetaObject::invokeMethod(
        worker_,
        [this] {
            // The timer goes first so that no further round starts, then the monitor before the
            // port and database it was built on.
            delete timer_;
            timer_ = nullptr;
            monitor_.reset();
            port_.reset();
            db_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    // Deleted only after wait(), when no event can be running on it any more.
    delete worker_;
    worker_ = nullptr;
    delete thread_;
    thread_ = nullptr;
}

void FleetService::runRound() {
    if (!monitor_)
        return;
    const QList<FleetChange> changes = monitor_->runRound();
    emit snapshotReady(monitor_->snapshot(), changes);
    const QDateTime now = parts_.calendar.nowUtc();
    // Due in the first round and then once more than 86400 seconds have passed. The time is noted
    // before the attempt, so a failure is reported once and tried again a day later, not in every
    // round.
    if (!retainedAt_.isValid() || retainedAt_.secsTo(now) > 24 * 3600) {
        retainedAt_ = now;
        const auto removed = monitor_->history().applyRetention(parts_.settings.retention, now);
        if (const auto* fault = std::get_if<DatabaseFault>(&removed))
            emit failed(fault->message());
    }
}

void FleetService::roundNow() {
    post([this] { runRound(); });
}

void FleetService::setTags(const QString& serial, const Tags& tags) {
    post([this, serial, tags] {
        if (!monitor_)
            return;
        if (const auto fault = monitor_->registry().setTags(serial, tags)) {
            emit failed(fault->message());
            return;
        }
        // The new tags are put into the copy being sent, so listeners see them without waiting for
        // a round.
        FleetSnapshot snapshot = monitor_->snapshot();
        for (FleetPrinter& p : snapshot.printers)
            if (p.serial == serial) {
                p.name = tags.name;
                p.location = tags.location;
                p.site = tags.site;
            }
        emit snapshotReady(snapshot, {});
    });
}

void FleetService::requestHistory(const QString& serial, const QDateTime& since) {
    post([this, serial, since] {
        if (!monitor_)
            return;
        PrinterHistory history;
        history.serial = serial;
        history.episodes = monitor_->history().episodes(serial, since);
        history.supplies = monitor_->history().supplies(serial, since);
        history.alerts = monitor_->history().alerts(serial, false, since);
        emit historyReady(history);
    });
}

void FleetService::scan(const std::optional<AddressRange>& range) {
    // Cleared here and not in the closure, so a cancel requested while the scan is still queued is
    // not lost.
    cancelScan_ = false;
    post([this, range] {
        if (!monitor_) {
            // Sent even when nothing can be scanned, so that whoever waits for the end of the scan
            // gets it.
            emit scanFinished(0, 0, false);
            return;
        }
        const std::function<bool()> cancel = [this] { return cancelScan_.load(); };
        SweepSettings sweep;
        const SweepResult found = range ? sweepRange(parts_.clock, *port_, *range, sweep, cancel)
                                        : broadcastScan(parts_.clock, *port_, sweep, cancel);
        int joined = 0;
        const QDateTime now = parts_.calendar.nowUtc();
        for (const PollAnswer& answer : found.printers) {
            // Each join is its own transaction: a fault ends the loop, but printers joined before
            // it stay.
            const auto result = monitor_->registry().join(answer.reading.serial, answer.address, now,
                                                          range ? JoinSource::Range : JoinSource::Scan);
            if (const auto* fault = std::get_if<DatabaseFault>(&result)) {
                emit failed(fault->message());
                break;
            }
            // Only new serials count. Five printers found, two of them new, are reported as 5 and
            // 2.
            joined += std::get<JoinResult>(result) == JoinResult::Added ? 1 : 0;
        }
        // The new printers are polled at once, so that their rows come with values.
        runRound();
        emit scanFinished(int(found.printers.size()), joined, found.cancelled);
    });
}

// Changes parts_ on the poll thread, where rounds read it. The running timer takes the new
// interval without being recreated.
void FleetService::setSettings(const FleetSettings& settings) {
    post([this, settings] {
        parts_.settings = settings;
        if (monitor_)
            monitor_->setSettings(settings);
        if (timer_)
            timer_->setInterval(qMax(1, settings.intervalSeconds) * 1000);
    });
}

void FleetService::readPageCount(const QString& serial) {
    post([this, serial] {
        if (!monitor_) {
            emit pageCountRead(serial, -1, QStringLiteral("the fleet's database is not open"));
            return;
        }
        const PageCountRead read =
            parts_.readPageCount
                ? readAndStorePageCount(*db_, parts_.calendar, serial, parts_.readPageCount)
                : PageCountRead{std::nullopt, QStringLiteral("no page count can be read here"), {}};
        if (read.pages) {
            // The count is read back from the registry, so the snapshot shows the value and time
            // as stored.
            const std::optional<FleetPrinter> stored = monitor_->registry().printer(serial);
            FleetSnapshot snapshot = monitor_->snapshot();
            for (FleetPrinter& p : snapshot.printers)
                if (stored && p.serial == serial) {
                    p.pageCount = stored->pageCount;
                    p.pageCountAt = stored->pageCountAt;
                }
            emit snapshotReady(snapshot, {});
        }
        // A count of -1 stands for no count, with the reason in the failure text.
        emit pageCountRead(serial, read.pages.value_or(-1), read.failure);
    });
}

} // namespace fleet
