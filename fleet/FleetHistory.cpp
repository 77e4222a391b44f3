/*
 * Records what each reading changes for a printer and reads the records back as lists. The note
 * and alert writers run their statements through db_.exec(), which notes the first fault, and
 * return false or no id on failure, so that the caller's transaction can roll back. noteReading()
 * and noteSilent() share the open episode, the row whose `ended` is NULL: one starts or replaces
 * it, the other ends it. Times are compared as stored text, which works because text order is time
 * order. applyRetention() opens its own transaction and then compacts the file.
 */
#include "fleet/FleetHistory.h"

#include <QSqlQuery>

#include <array>

namespace fleet {

namespace {

struct AlertKindName {
    AlertKind kind;
    const char* key;
};
// These keys are stored in the alerts table and looked up again when alerts are read. Renaming one
// leaves existing rows with a key that no longer matches, and alerts() then shows them as
// ErrorState.
constexpr std::array<AlertKindName, 5> AlertKinds{{
    {AlertKind::ErrorState, "error_state"},
    {AlertKind::LowLevel, "low_level"},
    {AlertKind::CartridgeNotOk, "cartridge"},
    {AlertKind::PrintheadNotOk, "printhead"},
    {AlertKind::NotAnswering, "not_answering"},
}};

// The parts of a reading as supply rows, in a fixed order.
QList<SupplyReading> supplyRows(const Reading& reading, const QDateTime& at) {
    // Cartridges come first and printheads after them; noteReading() relies on this order when it
    // binds by position. A reading without supply data gives an empty list.
    QList<SupplyReading> rows;
    if (!reading.suppliesRead)
        return rows;
    for (const CartridgeReading& cartridge : reading.cartridges)
        rows.append({at, colourText(cartridge.colour), cartridge.present, cartridge.level, cartridge.health});
    for (const PrintheadReading& head : reading.printheads)
        rows.append({at, head.name, head.present, std::nullopt, head.health});
    return rows;
}

// A missing value becomes a null variant of type int, which is stored as NULL rather than as 0.
QVariant optionalInt(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}

// Binds the serial and then the time, so the query's placeholders must come in that order. A null
// time would be bound as NULL, and a comparison with NULL selects no rows; the text bound in its
// place sets no lower limit.
void bindSince(QSqlQuery& query, const QString& serial, const QDateTime& since) {
    query.addBindValue(serial);
    query.addBindValue(since.isValid() ? storedTime(since) : QVariant(QStringLiteral("")));
}

} // namespace

QString alertKindKey(AlertKind kind) {
    for (const AlertKindName& entry : AlertKinds)
        if (entry.kind == kind)
            return QString::fromLatin1(entry.key);
    return {};
}

std::optional<AlertKind> alertKindFromKey(const QString& key) {
    for (const AlertKindName& entry : AlertKinds)
        if (key == QLatin1String(entry.key))
            return entry.kind;
    return std::nullopt;
}

// Episodes and supplies are handled independently: a reading without a state leaves the open
// episode alone and may still add a supply row.
bool FleetHistory::noteReading(const QString& serial, const std::optional<Reading>& previous,
                               const Reading& reading, const QDateTime& at) {
    if (reading.state) {
        QSqlQuery open(db_.connection());
        open.prepare(QStringLiteral("SELECT id, state FROM state_episodes WHERE serial = ? AND ended IS NULL "
                                    "ORDER BY started DESC LIMIT 1"));
        open.addBindValue(serial);
        if (!db_.exec(open))
            return false;
        const bool hasOpen = open.next();
        // Only the number is compared, so a changed state text alone starts nothing. The old
        // episode ends at the moment the new one starts: state 3 open since 09:00 and state 5 read
        // at 10:00 give 3 from 09:00 to 10:00 and 5 from 10:00, without a gap.
        if (!hasOpen || open.value(1).toInt() != *reading.state) {
            if (hasOpen) {
                QSqlQuery end(db_.connection());
                end.prepare(QStringLiteral("UPDATE state_episodes SET ended = ? WHERE id = ?"));
                end.addBindValue(storedTime(at));
                end.addBindValue(open.value(0));
                if (!db_.exec(end))
                    return false;
            }
            QSqlQuery start(db_.connection());
            start.prepare(QStringLiteral(
                "INSERT INTO state_episodes (serial, state, state_text, started) VALUES (?, ?, ?, ?)"));
            start.addBindValue(serial);
            start.addBindValue(*reading.state);
            start.addBindValue(reading.stateText);
            start.addBindValue(storedTime(at));
            if (!db_.exec(start))
                return false;
        }
    }

    // Supplies: a row when any part changed, and the first reading of each UTC day, so that a
    // slowly falling level still draws a line.
    const QList<SupplyReading> now = supplyRows(reading, at);
    if (now.isEmpty())
        return true;
    // Both lists are built with the same `at`, because SupplyReading's comparison includes the
    // time; with the earlier reading's own time they would always differ. Without a previous
    // reading the list is empty and counts as a change.
    const QList<SupplyReading> before = previous ? supplyRows(*previous, at) : QList<SupplyReading>();
    QSqlQuery lastDay(db_.connection());
    lastDay.prepare(QStringLiteral("SELECT MAX(at) FROM supply_readings WHERE serial = ?"));
    lastDay.addBindValue(serial);
    if (!db_.exec(lastDay))
        return false;
    // MAX() returns a row even when the printer has no readings, with NULL in it, so the validity
    // of the time has to be tested as well.
    const QDateTime last = lastDay.next() ? loadedTime(lastDay.value(0)) : QDateTime();
    // Both dates are UTC dates. A last row at 23:50 on the 1st and a reading at 00:05 on the 2nd
    // add a row even when nothing changed.
    const bool newDay = !last.isValid() || last.date() != at.toUTC().date();
    if (!newDay && before == now)
        return true;
    QSqlQuery insert(db_.connection());
    insert.prepare(
        QStringLiteral("INSERT INTO supply_readings (serial, at, k_level, c_level, m_level, y_level, "
                       "k_health, c_health, m_health, y_health, ky_health, mc_health) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(serial);
    insert.addBindValue(storedTime(at));
    // The twelve placeholders are the serial, the time, four levels and six health values. The
    // reading therefore has to hold four cartridges in the order K, C, M, Y, followed by the
    // printheads KY and MC; another order would put values in the wrong columns.
    for (qsizetype i = 0; i < 4; ++i)
        insert.addBindValue(now[i].present ? optionalInt(now[i].level) : optionalInt(std::nullopt));
    // An absent part is stored with NULL health, and supplies() reads that NULL back as "not
    // present".
    for (const SupplyReading& part : now)
        insert.addBindValue(part.present ? optionalInt(part.health) : optionalInt(std::nullopt));
    return db_.exec(insert);
}

// Succeeds as well when no episode is open. When the printer answers again, noteReading() finds
// none open and starts a new episode even for the same state, so the silent time belongs to
// neither.
bool FleetHistory::noteSilent(const QString& serial, const QDateTime& at) {
    QSqlQuery end(db_.connection());
    end.prepare(QStringLiteral("UPDATE state_episodes SET ended = ? WHERE serial = ? AND ended IS NULL"));
    end.addBindValue(storedTime(at));
    end.addBindValue(serial);
    return db_.exec(end);
}

// Each call adds a row, also when the count has not changed.
bool FleetHistory::notePageCount(const QString& serial, qint64 pages, const QDateTime& at) {
    QSqlQuery insert(db_.connection());
    insert.prepare(QStringLiteral("INSERT INTO page_counts (serial, at, pages) VALUES (?, ?, ?)"));
    insert.addBindValue(serial);
    insert.addBindValue(storedTime(at));
    insert.addBindValue(pages);
    return db_.exec(insert);
}

// Each call adds a new row without looking for an open alert of the same kind, so the caller has
// to know what is already raised. The id returned is the one clearAlert() takes; the id inside
// `alert` is not used.
std::optional<qint64> FleetHistory::raiseAlert(const Alert& alert) {
    QSqlQuery insert(db_.connection());
    insert.prepare(
        QStringLiteral("INSERT INTO alerts (serial, kind, subject, detail, raised) VALUES (?, ?, ?, ?, ?)"));
    insert.addBindValue(alert.serial);
    insert.addBindValue(alertKindKey(alert.kind));
    insert.addBindValue(alert.subject.isNull() ? QStringLiteral("") : alert.subject); // NULL is not ""
    insert.addBindValue(alert.detail.isNull() ? QStringLiteral("") : alert.detail);
    insert.addBindValue(storedTime(alert.raised));
    if (!db_.exec(insert))
        return std::nullopt;
    return insert.lastInsertId().toLongLong();
}

bool FleetHistory::clearAlert(qint64 id, const QDateTime& at) {
    QSqlQuery update(db_.connection());
    // The test for NULL keeps the first all-clear time: clearing an alert again, or an unknown id,
    // changes no row and still returns true.
    update.prepare(QStringLiteral("UPDATE alerts SET cleared = ? WHERE id = ? AND cleared IS NULL"));
    update.addBindValue(storedTime(at));
    update.addBindValue(id);
    return db_.exec(update);
}

// Selects by the end, not the start, so an episode that began earlier but reached into the period
// is included. With `since` at 10:00, one from 09:00 to 10:30 is listed and one from 08:00 to
// 09:00 is not. A failed query gives an empty list, just as no rows do.
QList<StateEpisode> FleetHistory::episodes(const QString& serial, const QDateTime& since) const {
    QList<StateEpisode> list;
    QSqlQuery query(db_.connection());
    query.prepare(
        QStringLiteral("SELECT state, state_text, started, ended FROM state_episodes WHERE serial = ? "
                       "AND (ended IS NULL OR ended >= ?) ORDER BY started, id"));
    bindSince(query, serial, since);
    if (!query.exec())
        return list;
    while (query.next())
        list.append({query.value(0).toInt(), query.value(1).toString(), loadedTime(query.value(2)),
                     loadedTime(query.value(3))});
    return list;
}

// Turns each stored row back into six readings with the same time, one per part. The names in
// `parts` must stay in the order of the selected columns.
QList<SupplyReading> FleetHistory::supplies(const QString& serial, const QDateTime& since) const {
    static const QStringList parts = {QStringLiteral("K"), QStringLiteral("C"),  QStringLiteral("M"),
                                      QStringLiteral("Y"), QStringLiteral("KY"), QStringLiteral("MC")};
    QList<SupplyReading> list;
    QSqlQuery query(db_.connection());
    query.prepare(
        QStringLiteral("SELECT at, k_level, c_level, m_level, y_level, k_health, c_health, m_health, "
                       "y_health, ky_health, mc_health FROM supply_readings WHERE serial = ? AND at >= ? "
                       "ORDER BY at, id"));
    bindSince(query, serial, since);
    if (!query.exec())
        return list;
    while (query.next()) {
        const QDateTime at = loadedTime(query.value(0));
        for (int i = 0; i < 6; ++i) {
            // Column 0 is the time, 1 to 4 are levels and 5 to 10 are health values. For C, i is
            // 1: level from column 2, health from column 6. KY, with i at 4, has health in column
            // 9 and no level.
            const QVariant health = query.value(5 + i);
            // An absent part carries HealthOk as a filler, so `present` has to be looked at before
            // `health`.
            SupplyReading row{at, parts[i], !health.isNull(), std::nullopt,
                              health.isNull() ? HealthOk : health.toInt()};
            if (i < 4 && !query.value(1 + i).isNull())
                row.level = query.value(1 + i).toInt();
            list.append(row);
        }
    }
    return list;
}

QList<PageCountReading> FleetHistory::pageCounts(const QString& serial, const QDateTime& since) const {
    QList<PageCountReading> list;
    QSqlQuery query(db_.connection());
    query.prepare(
        QStringLiteral("SELECT at, pages FROM page_counts WHERE serial = ? AND at >= ? ORDER BY at, id"));
    bindSince(query, serial, since);
    if (!query.exec())
        return list;
    while (query.next())
        list.append({loadedTime(query.value(0)), query.value(1).toLongLong()});
    return list;
}

// Open alerts are listed whatever `since` is; it limits only the cleared ones, by the time they
// were cleared.
QList<Alert> FleetHistory::alerts(const QString& serial, bool openOnly, const QDateTime& since) const {
    QList<Alert> list;
    QSqlQuery query(db_.connection());
    QString sql =
        QStringLiteral("SELECT id, serial, kind, subject, detail, raised, cleared FROM alerts WHERE "
                       "(? = '' OR serial = ?) AND (cleared IS NULL OR cleared >= ?)");
    if (openOnly)
        sql += QStringLiteral(" AND cleared IS NULL");
    sql += QStringLiteral(" ORDER BY raised DESC, id DESC");
    query.prepare(sql);
    // Null texts bind as NULL, which compares with nothing.
    const QString which = serial.isNull() ? QStringLiteral("") : serial;
    // Bound twice because the statement has two positional placeholders for it: the test for
    // "every printer" and the comparison itself.
    query.addBindValue(which);
    query.addBindValue(which);
    query.addBindValue(since.isValid() ? storedTime(since) : QVariant(QStringLiteral("")));
    if (!query.exec())
        return list;
    while (query.next()) {
        Alert alert;
        alert.id = query.value(0).toLongLong();
        alert.serial = query.value(1).toString();
        // A kind that is not in the table does not drop the alert; it is listed as ErrorState.
        alert.kind = alertKindFromKey(query.value(2).toString()).value_or(AlertKind::ErrorState);
        alert.subject = query.value(3).toString();
        alert.detail = query.value(4).toString();
        alert.raised = loadedTime(query.value(5));
        alert.cleared = loadedTime(query.value(6));
        list.append(alert);
    }
    return list;
}

// Call this outside a transaction, since vacuum() cannot run inside one.
std::variant<int, DatabaseFault> FleetHistory::applyRetention(const RetentionSettings& settings,
                                                              const QDateTime& now) {
    // At least one day is kept: a setting of 0 or less counts as 1, so the cutoff never reaches
    // `now`.
    const QVariant cutoff = storedTime(now.addDays(-qMax(1, settings.days)));
    int removed = 0;
    if (auto fault = db_.transaction([&] {
            // Each statement has exactly one placeholder, the cutoff, because the loop below binds
            // just that.
            const QStringList statements = {
                QStringLiteral("DELETE FROM state_episodes WHERE ended IS NOT NULL AND ended < ?"),
                QStringLiteral("DELETE FROM alerts WHERE cleared IS NOT NULL AND cleared < ?"),
                QStringLiteral("DELETE FROM page_counts WHERE at < ?"),
                // The newest reading of each printer stays, so a printer silent for a year still
                // shows what it last had.
                QStringLiteral("DELETE FROM supply_readings WHERE at < ? AND id NOT IN "
                               "(SELECT MAX(id) FROM supply_readings GROUP BY serial)"),
            };
            for (const QString& statement : statements) {
                QSqlQuery query(db_.connection());
                query.prepare(statement);
                query.addBindValue(cutoff);
                if (!db_.exec(query))
                    return false;
                removed += query.numRowsAffected();
            }
            return true;
        }))
        return *fault;
    // Compacting is left out when nothing was removed. It follows the commit, so a fault returned
    // from here does not bring the removed rows back.
    if (removed > 0)
        if (auto fault = db_.vacuum())
            return *fault;
    return removed;
}

} // namespace fleet
