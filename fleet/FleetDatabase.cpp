#include "fleet/FleetDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

namespace fleet {

namespace {

// SQLite's primary result codes, as the driver reports them in nativeErrorCode().
constexpr int SqliteReadOnly = 8;
constexpr int SqliteIoError = 10;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADatabase = 26;

// Numbers the connection names. Qt keeps connections in a process-wide table by name, and adding a
// name twice would replace the first connection.
std::atomic<int> connectionCount{0};

// Each step takes a file of the version before it to the next one; it runs in a transaction of
// its own together with the version's new number.
QStringList migrationTo(int version) {
    // A file past a version never runs that step again, so a schema change needs a new case, not
    // an edit to an old one. A version without a case yields no statements, yet migrate() would
    // still record its number.
    switch (version) {
    case 1:
        return FleetDatabase::schemaVersion1();
    case 2:
        return {
            QStringLiteral("ALTER TABLE printers ADD COLUMN device_id TEXT"),
            QStringLiteral("ALTER TABLE printers ADD COLUMN read_at TEXT"),
            QStringLiteral("ALTER TABLE printers ADD COLUMN reachable INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE printers ADD COLUMN not_answering_since TEXT"),
            QStringLiteral("ALTER TABLE printers ADD COLUMN silent_rounds INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE printers ADD COLUMN next_ask_at TEXT"),
            QStringLiteral("ALTER TABLE printers ADD COLUMN page_count INTEGER"),
            QStringLiteral("ALTER TABLE printers ADD COLUMN page_count_at TEXT"),
            QStringLiteral(
                "CREATE TABLE state_episodes ("
                " id INTEGER PRIMARY KEY,"
                " serial TEXT NOT NULL REFERENCES printers(serial) ON DELETE CASCADE ON UPDATE CASCADE,"
                " state INTEGER NOT NULL,"
                " state_text TEXT NOT NULL,"
                " started TEXT NOT NULL,"
                " ended TEXT)"),
            QStringLiteral("CREATE INDEX state_episodes_by_printer ON state_episodes(serial, started)"),
            // One row a reading with every part: a level (NULL while unknown) and a health (NULL:
            // the part is absent) per cartridge, a health per printhead.
            QStringLiteral(
                "CREATE TABLE supply_readings ("
                " id INTEGER PRIMARY KEY,"
                " serial TEXT NOT NULL REFERENCES printers(serial) ON DELETE CASCADE ON UPDATE CASCADE,"
                " at TEXT NOT NULL,"
                " k_level INTEGER, c_level INTEGER, m_level INTEGER, y_level INTEGER,"
                " k_health INTEGER, c_health INTEGER, m_health INTEGER, y_health INTEGER,"
                " ky_health INTEGER, mc_health INTEGER)"),
            QStringLiteral("CREATE INDEX supply_readings_by_printer ON supply_readings(serial, at)"),
            QStringLiteral(
                "CREATE TABLE page_counts ("
                " id INTEGER PRIMARY KEY,"
                " serial TEXT NOT NULL REFERENCES printers(serial) ON DELETE CASCADE ON UPDATE CASCADE,"
                " at TEXT NOT NULL,"
                " pages INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX page_counts_by_printer ON page_counts(serial, at)"),
            QStringLiteral(
                "CREATE TABLE alerts ("
                " id INTEGER PRIMARY KEY,"
                " serial TEXT NOT NULL REFERENCES printers(serial) ON DELETE CASCADE ON UPDATE CASCADE,"
                " kind TEXT NOT NULL,"
                " subject TEXT NOT NULL,"
                " detail TEXT NOT NULL,"
                " raised TEXT NOT NULL,"
                " cleared TEXT)"),
            QStringLiteral("CREATE INDEX alerts_by_printer ON alerts(serial, cleared)"),
        };
    }
    return {};
}

} // namespace

QString DatabaseFault::message() const {
    QString what;
    switch (kind) {
    case Kind::CannotOpen:
        what = QStringLiteral("The fleet database %1 cannot be opened");
        break;
    case Kind::NotADatabase:
        what = QStringLiteral("The file %1 is not a fleet database or is damaged");
        break;
    case Kind::NewerSchema:
        what =
            QStringLiteral("The fleet database %1 was written by a newer version of the program and is left "
                           "as it is");
        break;
    case Kind::DiskFull:
        what =
            QStringLiteral("The disk holding the fleet database %1 is full: the last changes were not saved");
        break;
    case Kind::ReadOnly:
        what = QStringLiteral("The fleet database %1 cannot be written: the changes were not saved");
        break;
    case Kind::WriteFailed:
        what = QStringLiteral("Writing the fleet database %1 failed: the changes were not saved");
        break;
    }
    // The file goes in by arg() before the detail is appended, so a percent sign in SQLite's text
    // is never taken for a placeholder. A result reads "The fleet database /srv/f.db cannot be
    // opened (its folder cannot be made)."
    what = what.arg(QDir::toNativeSeparators(file));
    return detail.isEmpty() ? what + QLatin1Char('.')
                            : what + QStringLiteral(" (") + detail + QStringLiteral(").");
}

// The starting point for a new file, which then goes through the later steps like an old one.
// Printers are keyed by serial, so an address may change or repeat among them; pending addresses
// have no serial column and are keyed by address.
QStringList FleetDatabase::schemaVersion1() {
    return {
        QStringLiteral("CREATE TABLE printers ("
                       " serial TEXT PRIMARY KEY NOT NULL,"
                       " address TEXT NOT NULL,"
                       " first_seen TEXT NOT NULL,"
                       " last_seen TEXT,"
                       " name TEXT NOT NULL DEFAULT '',"
                       " location TEXT NOT NULL DEFAULT '',"
                       " site TEXT NOT NULL DEFAULT '',"
                       " source TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX printers_by_address ON printers(address)"),
        QStringLiteral("CREATE TABLE pending_addresses ("
                       " address TEXT PRIMARY KEY NOT NULL,"
                       " name TEXT NOT NULL DEFAULT '',"
                       " location TEXT NOT NULL DEFAULT '',"
                       " site TEXT NOT NULL DEFAULT '',"
                       " source TEXT NOT NULL DEFAULT '',"
                       " added TEXT NOT NULL)"),
    };
}

// Only reserves a name; the connection itself is made by open().
FleetDatabase::FleetDatabase()
    : connectionName_(QStringLiteral("servokit-fleet-%1").arg(connectionCount.fetch_add(1))) {}

FleetDatabase::~FleetDatabase() {
    close();
}

bool FleetDatabase::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && connection().isOpen();
}

// May be called at any time, also when nothing is open. The handle lives in an inner block because
// removeDatabase() requires that no QSqlDatabase or query still uses the connection; callers must
// have dropped theirs too.
void FleetDatabase::close() {
    if (!QSqlDatabase::contains(connectionName_))
        return;
    {
        QSqlDatabase db = connection();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

// Looks at the message first and the result code second. An error without a numeric code converts
// to 0 and ends as WriteFailed, which open() relies on when it reads the version.
DatabaseFault FleetDatabase::faultFrom(const QSqlError& error) const {
    DatabaseFault fault;
    fault.file = file_;
    fault.detail = error.text().trimmed();
    // A failed commit comes without SQLite's code, with its text only.
    if (fault.detail.contains(QLatin1String("database or disk is full")))
        return DatabaseFault{DatabaseFault::Kind::DiskFull, file_, fault.detail};
    switch (error.nativeErrorCode().toInt()) {
    case SqliteFull:
        fault.kind = DatabaseFault::Kind::DiskFull;
        break;
    case SqliteReadOnly:
        fault.kind = DatabaseFault::Kind::ReadOnly;
        break;
    case SqliteCantOpen:
        fault.kind = DatabaseFault::Kind::CannotOpen;
        break;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        fault.kind = DatabaseFault::Kind::NotADatabase;
        break;
    case SqliteIoError:
        // A write that the file system refused for want of space comes back as an I/O error.
        fault.kind = fault.detail.contains(QLatin1String("full"), Qt::CaseInsensitive)
                         ? DatabaseFault::Kind::DiskFull
                         : DatabaseFault::Kind::WriteFailed;
        break;
    default:
        fault.kind = DatabaseFault::Kind::WriteFailed;
        break;
    }
    return fault;
}

// Keeps the first error only: those that follow in the same piece of work are often just its
// consequences.
void FleetDatabase::noteFault(const QSqlError& error) {
    if (!fault_)
        fault_ = faultFrom(error);
}

// Swapping with an empty value clears fault_, so an error is handed out once and can't spoil the
// next operation.
std::optional<DatabaseFault> FleetDatabase::takeFault() {
    std::optional<DatabaseFault> fault;
    std::swap(fault, fault_);
    return fault;
}

// For a query the caller has prepared and may go on to read rows from; the overload below is for
// plain statement text.
bool FleetDatabase::exec(QSqlQuery& query) {
    if (query.exec())
        return true;
    noteFault(query.lastError());
    return false;
}

bool FleetDatabase::exec(const QString& statement) {
    QSqlQuery query(connection());
    if (query.exec(statement))
        return true;
    noteFault(query.lastError());
    return false;
}

// Returns nullopt once the file is open and migrated. On failure the connection is closed again,
// so isOpen() is false. A second call drops the earlier file first.
std::optional<DatabaseFault> FleetDatabase::open(const QString& file) {
    close();
    file_ = file;
    fault_.reset();
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        return DatabaseFault{DatabaseFault::Kind::CannotOpen, file,
                             QStringLiteral("its folder cannot be made")};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        if (!db.isValid()) {
            const DatabaseFault fault{DatabaseFault::Kind::CannotOpen, file,
                                      QStringLiteral("Qt's SQLite driver is not installed")};
            // Lets go of this handle so that close() can remove the connection while the block is
            // still running.
            db = QSqlDatabase();
            close();
            return fault;
        }
        db.setDatabaseName(file);
        // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            DatabaseFault fault = faultFrom(db.lastError());
            // Whatever code SQLite gave, failing at this point means the file can't be opened; the
            // detail keeps the driver's own text.
            fault.kind = DatabaseFault::Kind::CannotOpen;
            db = QSqlDatabase();
            close();
            return fault;
        }
    }
    // Reading the version is the first access: a file that is not SQLite fails here.
    QSqlQuery version(connection());
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        DatabaseFault fault = faultFrom(version.lastError());
        // Nothing has been written yet, so the catch-all WriteFailed would mislead here. More
        // exact kinds, such as CannotOpen, stay as they are.
        if (fault.kind == DatabaseFault::Kind::WriteFailed)
            fault.kind = DatabaseFault::Kind::NotADatabase;
        version = QSqlQuery();
        close();
        return fault;
    }
    const int found = version.value(0).toInt();
    // Ends the read: a live query would keep using the connection in the close() below and hold a
    // read open while the journal mode changes.
    version = QSqlQuery();
    if (found > SchemaVersion) { // before anything writes to it
        close();
        return DatabaseFault{
            DatabaseFault::Kind::NewerSchema, file,
            QStringLiteral("schema %1, this program knows up to %2").arg(found).arg(SchemaVersion)};
    }
    // The log survives a killed process; FULL makes each commit durable before it is reported.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        // These run before migrate() because SQLite ignores foreign_keys inside a transaction and
        // refuses to enter WAL mode there. foreign_keys also belongs to the connection, not the
        // file, so it's needed at each open.
        if (!exec(QString::fromLatin1(pragma))) {
            std::optional<DatabaseFault> fault = takeFault();
            close();
            return fault;
        }
    }
    if (std::optional<DatabaseFault> fault = migrate()) {
        close();
        return fault;
    }
    return std::nullopt;
}

int FleetDatabase::schemaVersion() const {
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// A new file reports version 0 and starts at step 1; a file at 1 starts at step 2. If a step
// fails, the earlier ones stay committed and the next open() resumes from there.
std::optional<DatabaseFault> FleetDatabase::migrate() {
    const int found = schemaVersion();
    for (int version = found + 1; version <= SchemaVersion; ++version) {
        if (std::optional<DatabaseFault> fault = transaction([&] {
                for (const QString& statement : migrationTo(version))
                    if (!exec(statement))
                        return false;
                return exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
            }))
            return fault;
    }
    return std::nullopt;
}

// Commits only if `work` returns true, no statement noted a fault and the commit itself succeeds;
// otherwise everything is rolled back and the fault returned.
std::optional<DatabaseFault> FleetDatabase::transaction(const std::function<bool()>& work) {
    // Inside another transaction the work joins it: the outer one commits or rolls back all.
    if (depth_ > 0) {
        // The fault is returned but left in fault_, so the outer transaction still rolls back even
        // if its own work ignores this result.
        if (!work() && !fault_)
            fault_ = DatabaseFault{DatabaseFault::Kind::WriteFailed, file_,
                                   QStringLiteral("the change was refused")};
        return fault_;
    }
    QSqlDatabase db = connection();
    fault_.reset();
    if (!db.transaction()) {
        noteFault(db.lastError());
        return takeFault();
    }
    ++depth_;
    const bool done = work();
    --depth_;
    if (done && !fault_ && db.commit())
        return std::nullopt;
    // Reached with `done` true and no fault only when the commit failed. Its error is read before
    // rollback(), which could replace it.
    if (done && !fault_)
        noteFault(db.lastError());
    db.rollback();
    if (!fault_)
        fault_ =
            DatabaseFault{DatabaseFault::Kind::WriteFailed, file_, QStringLiteral("the change was refused")};
    return takeFault();
}

// Must not be called from within transaction(), as SQLite refuses VACUUM there.
std::optional<DatabaseFault> FleetDatabase::vacuum() {
    fault_.reset();
    if (!exec(QStringLiteral("VACUUM")))
        return takeFault();
    // In WAL mode the rebuilt pages land in the log first; this moves them into the main file and
    // cuts the log to zero length, so the space is really given back.
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return takeFault();
}

// An invalid time becomes a null string, stored as NULL. Others are written in UTC in one fixed
// form, so that text order is time order: 13:00 at UTC+1 is stored as 12:00:00.000Z.
QVariant storedTime(const QDateTime& time) {
    if (!time.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// The reverse of storedTime(): NULL gives an invalid time, and so does text that can't be parsed,
// so callers need only check isValid().
QDateTime loadedTime(const QVariant& value) {
    if (value.isNull())
        return {};
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.isValid() ? time.toUTC() : QDateTime();
}

} // namespace fleet
