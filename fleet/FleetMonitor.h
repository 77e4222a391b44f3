#pragma once

// The fleet as a running whole: each round asks the printers that are due (a silent printer is
// asked less and less often, up to the back-off limit), joins new serials, keeps last-known
// values for silent printers ("not answering since T"), writes the history and raises and clears
// alerts, all of one round in one transaction. After every round it publishes a FleetSnapshot.
//
// Threading: a FleetMonitor and its database live on one thread (FleetThread in the window, the
// caller's thread in the command-line tool and in tests). `snapshot()` may be called from any
// thread; the signal `roundFinished` carries a copy, so a receiver on another thread (the window,
// the metrics exporter) connects with a queued connection and never touches the monitor.

#include "fleet/FleetHistory.h"
#include "fleet/FleetPoll.h"
#include "fleet/FleetRegistry.h"
#include "fleet/FleetTime.h"

#include <QList>
#include <QObject>

#include <mutex>
#include <optional>

namespace fleet {

struct FleetSettings {
    int intervalSeconds = 60;          // between rounds
    int backoffLimitSeconds = 600;     // the longest pause between two questions to a silent printer
    int notAnsweringAlertMinutes = 30; // silence longer than this alerts
    Thresholds thresholds;             // low cartridge level
    RetentionSettings retention;
    PollSettings poll;
};

// When a printer that has been silent `silentRounds` rounds in a row is asked next, in seconds
// after its last question: one interval, then doubling, never more than the limit.
int backoffSeconds(int silentRounds, const FleetSettings& settings);

// What a round changed, for a front end to tell (a line per change in `fleet watch`, a desktop
// notification per alert).
struct FleetChange {
    enum class Kind {
        Joined,
        Moved,
        NotFamily, // a pending address answered, but not as a printer of the family: dropped
        StateChanged,
        StoppedAnswering,
        AnswersAgain,
        AlertRaised,
        AlertCleared
    };
    Kind kind = Kind::Joined;
    QString serial;
    QString address;
    QString text; // English, one line
    Alert alert;  // AlertRaised / AlertCleared
};

// The state of the whole fleet after a round: every printer (worst first), the open alerts and
// the round's figures. `fault` is set when the round's results could not be stored (the values
// shown are then still the round's, and the operator is told).
struct FleetSnapshot {
    QDateTime takenAt; // UTC, end of the round; null before the first round
    QList<FleetPrinter> printers;
    QList<Alert> openAlerts;
    RoundStats lastRound;
    int rounds = 0;
    std::optional<DatabaseFault> fault;
};

class FleetMonitor : public QObject {
    Q_OBJECT
public:
    FleetMonitor(FleetDatabase& database, Clock& clock, Calendar& calendar, DatagramPort& port,
                 FleetSettings settings, QObject* parent = nullptr);

    // One round now over the printers due at the calendar's time (`everyone`: all of them, as
    // `fleet status` does). Returns the changes; the snapshot is updated and published.
    QList<FleetChange> runRound(bool everyone = false);
    FleetSnapshot snapshot() const;
    const FleetSettings& settings() const { return settings_; }
    // From the next round on; the poll's own (window, deadlines) stay as they were made.
    void setSettings(const FleetSettings& settings) { settings_ = settings; }

    FleetRegistry& registry() { return registry_; }
    FleetHistory& history() { return history_; }

signals:
    void roundFinished(const fleet::FleetSnapshot& snapshot, const QList<fleet::FleetChange>& changes);

private:
    QList<FleetChange> evaluateAlerts(const FleetPrinter& printer, bool answered, const QList<Alert>& open,
                                      const QDateTime& now);

    FleetDatabase& db_;
    Clock& clock_;
    Calendar& calendar_;
    FleetRegistry registry_;
    FleetHistory history_;
    FleetPoll poll_;
    FleetSettings settings_;
    mutable std::mutex snapshotMutex_;
    FleetSnapshot snapshot_;
};

} // namespace fleet

Q_DECLARE_METATYPE(fleet::FleetSnapshot)
