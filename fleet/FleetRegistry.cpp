/*
 * Keeps the printers and the pending addresses in the fleet database and turns rows back into
 * FleetPrinter values. Reads query the connection directly and give an empty result when the query
 * fails. Changes run as a callback inside FleetDatabase::transaction, where returning false makes
 * the whole change fail. join() and import() share joinRow(), which opens no transaction itself
 * and so can run many times within one. Readings are stored as the raw device-ID string and
 * decoded again on each load.
 */
#include "fleet/FleetRegistry.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace fleet {

namespace {

// The order here is a contract with printerFrom(), which reads by position: serial is 0, device_id
// is 7, page_count_at is 14. A new column belongs at the end, or the indexes after it must shift
// too.
const QString printerColumns = QStringLiteral(
    "serial, address, first_seen, last_seen, name, location, site, device_id, read_at, reachable, "
    "not_answering_since, silent_rounds, next_ask_at, page_count, page_count_at");

FleetPrinter printerFrom(const QSqlQuery& query) {
    FleetPrinter printer;
    printer.serial = query.value(0).toString();
    printer.address = query.value(1).toString();
    printer.firstSeen = loadedTime(query.value(2));
    printer.lastSeen = loadedTime(query.value(3));
    printer.name = query.value(4).toString();
    printer.location = query.value(5).toString();
    printer.site = query.value(6).toString();
    // NULL means no answer was ever stored. last must then stay unset, because condition() tells a
    // printer that was never read from one with values by that alone.
    if (!query.value(7).isNull())
        printer.last = decodeReading(query.value(7).toString());
    printer.readAt = loadedTime(query.value(8));
    printer.reachable = query.value(9).toInt() != 0;
    printer.notAnsweringSince = loadedTime(query.value(10));
    printer.silentRounds = query.value(11).toInt();
    printer.nextAskAt = loadedTime(query.value(12));
    // NULL leaves the count unset, which is different from a stored count of 0.
    if (!query.value(13).isNull())
        printer.pageCount = query.value(13).toLongLong();
    printer.pageCountAt = loadedTime(query.value(14));
    return printer;
}

// Tags are never NULL in the file: a null text is stored as an empty one.
QString notNull(const QString& text) {
    // Qt binds a null QString as SQL NULL, and a comparison with NULL is never true, so the CASE
    // tests in joinRow() would never fill such a tag from a pending address.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// These keys are written to the source column of printers and pending_addresses. Rows already
// stored keep the old text if a key is changed.
QString joinSourceKey(JoinSource source) {
    switch (source) {
    case JoinSource::Scan:
        return QStringLiteral("scan");
    case JoinSource::Manual:
        return QStringLiteral("manual");
    case JoinSource::Range:
        return QStringLiteral("range");
    case JoinSource::PrinterList:
        return QStringLiteral("printer.lst");
    case JoinSource::Csv:
        return QStringLiteral("csv");
    }
    return {};
}

QList<FleetPrinter> FleetRegistry::printers(const Thresholds& thresholds) const {
    QList<FleetPrinter> list;
    QSqlQuery query(db_.connection());
    // The rows are read once from first to last, so the driver need not cache them for moving
    // back.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM printers").arg(printerColumns)))
        return list;
    while (query.next())
        list << printerFrom(query);
    // Sorted here rather than in SQL because the condition depends on the decoded reading and on
    // the caller's thresholds, neither of which is a column.
    std::stable_sort(list.begin(), list.end(), [&](const FleetPrinter& a, const FleetPrinter& b) {
        return worseFirst(a, b, thresholds);
    });
    return list;
}

// An unknown serial and a failed query both come back as nullopt; the caller cannot tell them
// apart.
std::optional<FleetPrinter> FleetRegistry::printer(const QString& serial) const {
    QSqlQuery query(db_.connection());
    query.prepare(QStringLiteral("SELECT %1 FROM printers WHERE serial = ?").arg(printerColumns));
    query.addBindValue(serial);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return printerFrom(query);
}

// Several serials can share an address, since join() leaves the earlier holder's row alone. Only
// the first row is taken, so the one seen last wins.
std::optional<FleetPrinter> FleetRegistry::printerAt(const QString& address) const {
    QSqlQuery query(db_.connection());
    query.prepare(QStringLiteral("SELECT %1 FROM printers WHERE address = ? ORDER BY last_seen DESC")
                      .arg(printerColumns));
    query.addBindValue(address);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return printerFrom(query);
}

namespace {

// The steps of join() without a transaction of their own, shared with the imports.
std::optional<JoinResult> joinRow(FleetDatabase& db, const QString& serial, const QString& address,
                                  const QDateTime& seenAt, bool answered, JoinSource source) {
    QSqlQuery find(db.connection());
    find.prepare(QStringLiteral("SELECT address FROM printers WHERE serial = ?"));
    find.addBindValue(serial);
    if (!db.exec(find))
        return std::nullopt;
    JoinResult result = JoinResult::Added;
    QSqlQuery write(db.connection());
    if (find.next()) {
        // The addresses are compared as text, so the same address written in another form counts
        // as Moved.
        result = find.value(0).toString() == address ? JoinResult::Known : JoinResult::Moved;
        // An import is no proof that the printer answered, so it leaves last_seen as it was. The
        // values bound below must follow the question marks of the chosen statement: address, then
        // last_seen only if answered, then serial.
        write.prepare(answered
                          ? QStringLiteral("UPDATE printers SET address = ?, last_seen = ? WHERE serial = ?")
                          : QStringLiteral("UPDATE printers SET address = ? WHERE serial = ?"));
        write.addBindValue(address);
        if (answered)
            write.addBindValue(storedTime(seenAt));
        write.addBindValue(serial);
    } else {
        write.prepare(QStringLiteral("INSERT INTO printers (serial, address, first_seen, last_seen, source) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        write.addBindValue(serial);
        write.addBindValue(address);
        // first_seen takes the time even when the printer has not answered, as for an imported
        // row; last_seen is then stored from a null time.
        write.addBindValue(storedTime(seenAt));
        write.addBindValue(storedTime(answered ? seenAt : QDateTime()));
        write.addBindValue(joinSourceKey(source));
    }
    if (!db.exec(write))
        return std::nullopt;
    // A pending address's tags go to the printer found there, unless it has tags of its own.
    QSqlQuery pending(db.connection());
    pending.prepare(QStringLiteral("SELECT name, location, site FROM pending_addresses WHERE address = ?"));
    pending.addBindValue(address);
    if (!db.exec(pending))
        return std::nullopt;
    if (pending.next()) {
        QSqlQuery tags(db.connection());
        // Each tag is decided by itself. A printer named "Lab" without a location, found at a
        // pending address tagged "Office" and "Floor 2", keeps "Lab" and takes "Floor 2".
        tags.prepare(QStringLiteral("UPDATE printers SET name = CASE WHEN name = '' THEN ? ELSE name END, "
                                    "location = CASE WHEN location = '' THEN ? ELSE location END, "
                                    "site = CASE WHEN site = '' THEN ? ELSE site END WHERE serial = ?"));
        for (int i = 0; i < 3; ++i)
            tags.addBindValue(pending.value(i).toString());
        tags.addBindValue(serial);
        // With the tags handed over, the address must leave the pending list, or it would go on
        // being listed beside the printer now known there.
        QSqlQuery drop(db.connection());
        drop.prepare(QStringLiteral("DELETE FROM pending_addresses WHERE address = ?"));
        drop.addBindValue(address);
        if (!db.exec(tags) || !db.exec(drop))
            return std::nullopt;
    }
    return result;
}

// Replaces all three tags, so an empty one clears what was stored. Whether the serial matched a
// row is not checked here, unlike in remove().
bool writeTags(FleetDatabase& db, const QString& serial, const Tags& tags) {
    QSqlQuery query(db.connection());
    query.prepare(QStringLiteral("UPDATE printers SET name = ?, location = ?, site = ? WHERE serial = ?"));
    query.addBindValue(notNull(tags.name));
    query.addBindValue(notNull(tags.location));
    query.addBindValue(notNull(tags.site));
    query.addBindValue(serial);
    return db.exec(query);
}

bool writePending(FleetDatabase& db, const QString& address, const Tags& tags, JoinSource source,
                  const QDateTime& at) {
    QSqlQuery query(db.connection());
    // Adding an address again replaces its tags but keeps the first source and added time, so it
    // holds its place in pendingAddresses().
    query.prepare(
        QStringLiteral("INSERT INTO pending_addresses (address, name, location, site, source, added) "
                       "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(address) DO UPDATE SET "
                       "name = excluded.name, location = excluded.location, site = excluded.site"));
    query.addBindValue(address);
    query.addBindValue(notNull(tags.name));
    query.addBindValue(notNull(tags.location));
    query.addBindValue(notNull(tags.site));
    query.addBindValue(joinSourceKey(source));
    query.addBindValue(storedTime(at));
    return db.exec(query);
}

} // namespace

std::variant<JoinResult, DatabaseFault> FleetRegistry::join(const QString& serial, const QString& address,
                                                            const QDateTime& seenAt, JoinSource source) {
    std::optional<JoinResult> result;
    // The callback returns true only once result holds a value, which is why it can be
    // dereferenced after a transaction without a fault.
    if (auto fault = db_.transaction([&] {
            result = joinRow(db_, serial, address, seenAt, true, source);
            return result.has_value();
        }))
        return *fault;
    return *result;
}

std::optional<DatabaseFault> FleetRegistry::addPending(const QString& address, const Tags& tags,
                                                       JoinSource source) {
    return db_.transaction(
        [&] { return writePending(db_, address, tags, source, QDateTime::currentDateTimeUtc()); });
}

// Addresses of one import share the same added time, so the address text orders them among
// themselves. A failed query gives an empty list, just like having none pending.
QList<QPair<QString, Tags>> FleetRegistry::pendingAddresses() const {
    QList<QPair<QString, Tags>> list;
    QSqlQuery query(db_.connection());
    if (!query.exec(QStringLiteral(
            "SELECT address, name, location, site FROM pending_addresses ORDER BY added, address")))
        return list;
    while (query.next())
        list.append({query.value(0).toString(),
                     Tags{query.value(1).toString(), query.value(2).toString(), query.value(3).toString()}});
    return list;
}

std::optional<DatabaseFault> FleetRegistry::removePending(const QString& address) {
    return db_.transaction([&] {
        QSqlQuery query(db_.connection());
        query.prepare(QStringLiteral("DELETE FROM pending_addresses WHERE address = ?"));
        query.addBindValue(address);
        return db_.exec(query);
    });
}

std::optional<DatabaseFault> FleetRegistry::setTags(const QString& serial, const Tags& tags) {
    return db_.transaction([&] { return writeTags(db_, serial, tags); });
}

std::variant<bool, DatabaseFault> FleetRegistry::remove(const QString& serial) {
    bool removed = false;
    if (auto fault = db_.transaction([&] {
            QSqlQuery query(db_.connection());
            query.prepare(QStringLiteral("DELETE FROM printers WHERE serial = ?"));
            query.addBindValue(serial);
            if (!db_.exec(query))
                return false;
            // Deleting nothing is no fault: the transaction still succeeds and the caller gets
            // false.
            removed = query.numRowsAffected() > 0;
            return true;
        }))
        return *fault;
    return removed;
}

// Tags and page counts are deliberately absent from the statement, so storing a round cannot
// overwrite what setTags() or storePageCount() wrote in the meantime. As it only updates, a
// printer removed during the round is not brought back.
std::optional<DatabaseFault> FleetRegistry::storeLastKnown(const QList<FleetPrinter>& printers) {
    return db_.transaction([&] {
        QSqlQuery query(db_.connection());
        // Prepared once and run for each printer. Every pass must bind all nine values in the
        // order of the question marks, with the serial last.
        query.prepare(QStringLiteral(
            "UPDATE printers SET address = ?, last_seen = ?, device_id = ?, read_at = ?, reachable = ?, "
            "not_answering_since = ?, silent_rounds = ?, next_ask_at = ? WHERE serial = ?"));
        for (const FleetPrinter& printer : printers) {
            query.addBindValue(printer.address);
            query.addBindValue(storedTime(printer.lastSeen));
            // A typed null stores NULL for a printer without a reading, which printerFrom() turns
            // back into an unset last.
            query.addBindValue(printer.last ? QVariant(printer.last->deviceId)
                                            : QVariant(QMetaType(QMetaType::QString)));
            query.addBindValue(storedTime(printer.readAt));
            query.addBindValue(printer.reachable ? 1 : 0);
            query.addBindValue(storedTime(printer.notAnsweringSince));
            query.addBindValue(printer.silentRounds);
            query.addBindValue(storedTime(printer.nextAskAt));
            query.addBindValue(printer.serial);
            // One failed row ends the loop and fails the transaction, so the rows before it are
            // not kept either.
            if (!db_.exec(query))
                return false;
        }
        return true;
    });
}

std::optional<DatabaseFault> FleetRegistry::storePageCount(const QString& serial, qint64 pages,
                                                           const QDateTime& at) {
    return db_.transaction([&] {
        QSqlQuery query(db_.connection());
        query.prepare(
            QStringLiteral("UPDATE printers SET page_count = ?, page_count_at = ? WHERE serial = ?"));
        query.addBindValue(pages);
        query.addBindValue(storedTime(at));
        query.addBindValue(serial);
        // The printer's row holds only the latest count, while page_counts gains a row with every
        // call. Both are written in the same transaction, so the two cannot disagree after a
        // failure.
        QSqlQuery history(db_.connection());
        history.prepare(QStringLiteral("INSERT INTO page_counts (serial, at, pages) VALUES (?, ?, ?)"));
        history.addBindValue(serial);
        history.addBindValue(storedTime(at));
        history.addBindValue(pages);
        return db_.exec(query) && db_.exec(history);
    });
}

std::variant<ImportReport, DatabaseFault> FleetRegistry::import(const QList<ImportRow>& rows,
                                                                JoinSource source, const QDateTime& at) {
    ImportReport report;
    if (auto fault = db_.transaction([&] {
            for (const ImportRow& row : rows) {
                if (row.serial.isEmpty()) {
                    // printerAt() reads through the same connection, so it also sees printers
                    // joined by earlier rows of this import. The tags of such a row are not
                    // applied, as it names no serial.
                    if (printerAt(row.address)) {
                        ++report.updated; // already known there: the poll keeps it
                        continue;
                    }
                    if (!writePending(db_, row.address, row.tags, source, at))
                        return false;
                    ++report.pending;
                    continue;
                }
                // Passing false for answered means the import's time serves as first_seen of a new
                // printer and never as last_seen.
                const std::optional<JoinResult> joined =
                    joinRow(db_, row.serial, row.address, at, false, source);
                if (!joined)
                    return false;
                // Runs after joinRow(), so the row's own tags win over those taken from a pending
                // address. A row without tags leaves the stored ones alone, but one with only a
                // name also clears location and site.
                if (row.tags != Tags{} && !writeTags(db_, row.serial, row.tags))
                    return false;
                // Moved and Known both count as updated. With three new serials, one moved and one
                // unchanged, the report says 3 added and 2 updated.
                ++(*joined == JoinResult::Added ? report.added : report.updated);
            }
            return true;
        }))
        return *fault;
    // Only the three counters are filled here; refused stays empty.
    return report;
}

} // namespace fleet
