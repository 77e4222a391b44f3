#pragma once

// The fleet's SQLite file: opened, created or migrated to the current schema, written only in
// transactions whose commit is checked. Write-ahead log with full synchronisation: a process
// killed during a write leaves the last committed state; a full disk or any other failed write
// rolls the whole transaction back and is reported with the file's name, so that nothing
// committed before is lost and the operator is told. One object per thread (Qt SQL connections
// belong to the thread that opened them).

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace fleet {

// Why an operation on the database failed. `file` is always the database's path; `detail` the
// driver's text for the log and the operator's message.
struct DatabaseFault {
    enum class Kind {
        CannotOpen,   // the file cannot be opened or created (folder missing, no permission)
        NotADatabase, // the file is not SQLite, or is damaged
        NewerSchema,  // written by a later version of the program: left untouched
        DiskFull,     // the disk (or the file system's quota) is full: the write was rolled back
        ReadOnly,     // the file or its folder cannot be written
        WriteFailed,  // any other failed statement or commit: rolled back
    };
    Kind kind = Kind::WriteFailed;
    QString file;
    QString detail;
    // One line for the operator, English, naming the file.
    QString message() const;
};

class FleetDatabase {
public:
    // Version 1: printers and tags. Version 2: last-known values, state episodes, supply and page
    // readings, alerts.
    static constexpr int SchemaVersion = 2;

    FleetDatabase();
    ~FleetDatabase();
    FleetDatabase(const FleetDatabase&) = delete;
    FleetDatabase& operator=(const FleetDatabase&) = delete;

    // Opens `file` (created with its folder when missing) and brings it to SchemaVersion in one
    // transaction per step. A file of a newer schema is refused and not changed.
    std::optional<DatabaseFault> open(const QString& file);
    bool isOpen() const;
    void close();
    QString file() const { return file_; }
    int schemaVersion() const; // of the open file

    // Runs `work` in one transaction: committed when it returns true and the commit succeeds,
    // rolled back otherwise. A fault raised inside `work` (a failed exec()) or by the commit is
    // returned; nothing of the transaction is then kept. Called inside another transaction, the
    // work becomes part of that one (its fault fails the outer one too).
    std::optional<DatabaseFault> transaction(const std::function<bool()>& work);

    // For statements inside transaction(): prepares and runs `query`, noting the first fault.
    QSqlDatabase connection() const { return QSqlDatabase::database(connectionName_, false); }
    bool exec(class QSqlQuery& query);
    bool exec(const QString& statement);
    void noteFault(const class QSqlError& error);
    std::optional<DatabaseFault> takeFault();
    bool hasFault() const { return fault_.has_value(); }

    // Compacts the file (after retention removed rows). Not inside a transaction.
    std::optional<DatabaseFault> vacuum();

    // The statements that create schema version 1 exactly as earlier programs did: tests build a
    // file of the previous schema with them.
    static QStringList schemaVersion1();

private:
    std::optional<DatabaseFault> migrate();
    DatabaseFault faultFrom(const class QSqlError& error) const;

    QString file_;
    QString connectionName_;
    std::optional<DatabaseFault> fault_;
    int depth_ = 0;
};

// Time stored as text in ISO 8601 with milliseconds, UTC ("2027-01-01T03:59:02.000Z"), so that
// text order is time order and a person reading the file understands it; NULL for a null time.
QVariant storedTime(const QDateTime& time);
QDateTime loadedTime(const QVariant& value);

} // namespace fleet
