#pragma once

// The fleet for a front end that must never wait for a printer: the database, the socket and
// the monitor live on a thread of their own (start()), rounds run there at the interval, and
// everything comes back as signals carrying values. Not started (tests), every request runs at
// once on the caller's thread, on whatever clock and socket it was given.

#include "fleet/FleetMonitor.h"
#include "fleet/FleetPageCount.h"
#include "fleet/RangeSweep.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QTimer;

namespace fleet {

// One printer's history for the side pane.
struct PrinterHistory {
    QString serial;
    QList<StateEpisode> episodes;
    QList<SupplyReading> supplies;
    QList<Alert> alerts;
};

class FleetService : public QObject {
    Q_OBJECT
public:
    struct Parts {
        Clock& clock;
        Calendar& calendar;
        // Made on the service's thread: the socket of the rounds.
        std::function<std::unique_ptr<DatagramPort>(QString& fault)> openPort;
        QString databaseFile;
        FleetSettings settings;
        // The page count on demand (readPageCount); none: it fails with its reason.
        PageCountReader readPageCount = {};
    };
    explicit FleetService(Parts parts, QObject* parent = nullptr);
    ~FleetService() override; // stop()

    // Moves the work to a new thread, opens the database and the socket there and polls at the
    // interval. Without it, open() and roundNow() run on the caller's thread.
    void start();
    void stop();
    // Opens the database and the socket (start() does it on the thread). False with the
    // message in failed() otherwise.
    bool open();

    // Requests; each answers with a signal.
    void roundNow();
    void setTags(const QString& serial, const Tags& tags);
    void requestHistory(const QString& serial, const QDateTime& since);
    // The printer's page count through a session of its own, on the service's thread (seconds:
    // the next round waits for it); stored, then pageCountRead and a snapshot with it.
    void readPageCount(const QString& serial);
    // Printers found join: a range swept by unicast, or (none) the broadcast and multicast probes
    // of the local subnet. On the service's thread, the rounds wait meanwhile; cancelScan() ends it
    // with what it found. Answers with scanFinished and a snapshot.
    void scan(const std::optional<AddressRange>& range);
    void cancelScan() { cancelScan_ = true; }
    // New settings from the next round on (the interval at once).
    void setSettings(const FleetSettings& settings);

signals:
    void snapshotReady(const fleet::FleetSnapshot& snapshot, const QList<fleet::FleetChange>& changes);
    void historyReady(const fleet::PrinterHistory& history);
    // `pages` -1 when none was read; `failure` says why then (English).
    void pageCountRead(const QString& serial, qint64 pages, const QString& failure);
    // The database or the socket failed: the operator's message, naming the file.
    void failed(const QString& message);
    // `found` printers of the family answered, `joined` of them were new to the registry.
    void scanFinished(int found, int joined, bool cancelled);

private:
    void post(std::function<void()> work);
    void runRound();

    Parts parts_;
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr; // on the thread: receiver of posted work, parent of the timer
    QTimer* timer_ = nullptr;
    std::unique_ptr<FleetDatabase> db_;
    std::unique_ptr<DatagramPort> port_;
    std::unique_ptr<FleetMonitor> monitor_;
    QDateTime retainedAt_; // the last retention run: once a day
    std::atomic<bool> cancelScan_{false};
};

} // namespace fleet

Q_DECLARE_METATYPE(fleet::PrinterHistory)
