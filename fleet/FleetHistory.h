#pragma once

// What the fleet remembers of each printer over time: machine-state episodes, cartridge levels
// and health (on every change and once a day), page counts with their time, and alerts with
// their all-clear. Bounded by a retention in days; rows past it go, then the file is compacted.

#include "fleet/FleetDatabase.h"
#include "fleet/FleetPrinter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace fleet {

struct StateEpisode {
    int state = 0;
    QString stateText;
    QDateTime start;
    QDateTime end; // null while it lasts
    bool operator==(const StateEpisode&) const = default;
};

// One supply's reading: a cartridge ("K", "C", "M", "Y") or a printhead ("KY", "MC").
struct SupplyReading {
    QDateTime at;
    QString part;
    bool present = false;
    std::optional<int> level; // cartridges only
    int health = HealthOk;
    bool operator==(const SupplyReading&) const = default;
};

struct PageCountReading {
    QDateTime at;
    qint64 pages = 0;
};

enum class AlertKind { ErrorState, LowLevel, CartridgeNotOk, PrintheadNotOk, NotAnswering };
QString alertKindKey(AlertKind kind); // "error_state", "low_level", "cartridge", "printhead", "not_answering"
std::optional<AlertKind> alertKindFromKey(const QString& key);

// One alert episode: raised once when its condition starts, cleared once when it ends.
struct Alert {
    qint64 id = 0;
    QString serial;
    AlertKind kind = AlertKind::ErrorState;
    QString subject; // the part ("K", "MC"), the state code as text, or empty
    QString detail;  // English, for the log and the command-line tool
    QDateTime raised;
    QDateTime cleared; // null while open
    bool open() const { return !cleared.isValid(); }
};

struct RetentionSettings {
    int days = 400;
};

class FleetHistory {
public:
    explicit FleetHistory(FleetDatabase& database) : db_(database) {}

    // Writes what a reading of `serial` at `at` adds: a new state episode when the state
    // changed (the open one ends at `at`), supply rows for every part that changed or has no row
    // yet on this UTC day. `previous` is the printer's reading before this one, if any.
    // Call inside a transaction of the database (FleetMonitor writes a round as one).
    bool noteReading(const QString& serial, const std::optional<Reading>& previous, const Reading& reading,
                     const QDateTime& at);
    // The open episode of a printer that stopped answering ends at `at`.
    bool noteSilent(const QString& serial, const QDateTime& at);
    bool notePageCount(const QString& serial, qint64 pages, const QDateTime& at);
    // Alerts: inside a transaction too.
    std::optional<qint64> raiseAlert(const Alert& alert);
    bool clearAlert(qint64 id, const QDateTime& at);

    QList<StateEpisode> episodes(const QString& serial, const QDateTime& since = {}) const;
    QList<SupplyReading> supplies(const QString& serial, const QDateTime& since = {}) const;
    QList<PageCountReading> pageCounts(const QString& serial, const QDateTime& since = {}) const;
    // Newest first. `serial` empty: every printer's.
    QList<Alert> alerts(const QString& serial = {}, bool openOnly = false, const QDateTime& since = {}) const;

    // Removes rows that ended before now - days (open episodes and open alerts stay), in one
    // transaction, then compacts the file. Returns the number of rows removed.
    std::variant<int, DatabaseFault> applyRetention(const RetentionSettings& settings, const QDateTime& now);

private:
    FleetDatabase& db_;
};

} // namespace fleet
