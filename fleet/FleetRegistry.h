#pragma once

// The site's printers of the family, known by serial number, with their address, first and last
// seen, the operator's tags and the last-known values. Every change is one checked transaction
// of the FleetDatabase: a failure changes nothing and comes back as a DatabaseFault.

#include "fleet/FleetDatabase.h"
#include "fleet/FleetPrinter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace fleet {

// How a printer came to the registry (kept for the operator; no behaviour depends on it).
enum class JoinSource { Scan, Manual, Range, PrinterList, Csv };
QString joinSourceKey(JoinSource source); // "scan", "manual", "range", "printer.lst", "csv"

enum class JoinResult {
    Added, // a new serial
    Moved, // a known serial at another address: the address is updated
    Known, // a known serial at its address: only last seen changes
};

struct Tags {
    QString name;
    QString location;
    QString site;
    bool operator==(const Tags&) const = default;
};

// A row of a CSV file (see FleetCsv.h) or of printer.lst, before it is known by serial.
struct ImportRow {
    QString serial; // empty when only an address is known (printer.lst): the poll finds it
    QString address;
    Tags tags;
};

// What an import did: rows taken, and the rows refused with their line number and why.
struct ImportReport {
    int added = 0;
    int updated = 0;
    int pending = 0; // addresses without a serial, waiting for their first answer
    QList<QPair<int, QString>> refused;
};

class FleetRegistry {
public:
    explicit FleetRegistry(FleetDatabase& database) : db_(database) {}

    // Every printer, worst first (see worseFirst).
    QList<FleetPrinter> printers(const Thresholds& thresholds = {}) const;
    std::optional<FleetPrinter> printer(const QString& serial) const;
    std::optional<FleetPrinter> printerAt(const QString& address) const;

    // A printer that answered at `address` with `serial` at `seenAt`. A serial seen at another
    // address moves there; another serial at this address (the address given to a new printer)
    // keeps its own row. Clears a pending address of the same text.
    std::variant<JoinResult, DatabaseFault> join(const QString& serial, const QString& address,
                                                 const QDateTime& seenAt, JoinSource source);

    // Addresses to ask whose serial is not known yet (a manual address that did not answer, a
    // printer.lst line). Polled like printers; join() turns one into a printer.
    std::optional<DatabaseFault> addPending(const QString& address, const Tags& tags, JoinSource source);
    QList<QPair<QString, Tags>> pendingAddresses() const;
    std::optional<DatabaseFault> removePending(const QString& address);

    std::optional<DatabaseFault> setTags(const QString& serial, const Tags& tags);
    // false in the value: no such serial.
    std::variant<bool, DatabaseFault> remove(const QString& serial);

    // The last-known columns of each printer after a round, all in one transaction.
    std::optional<DatabaseFault> storeLastKnown(const QList<FleetPrinter>& printers);
    std::optional<DatabaseFault> storePageCount(const QString& serial, qint64 pages, const QDateTime& at);

    // Imports: rows with a serial join (their tags set where the row has any); rows without one
    // become pending addresses. The whole import is one transaction.
    std::variant<ImportReport, DatabaseFault> import(const QList<ImportRow>& rows, JoinSource source,
                                                     const QDateTime& at);

private:
    FleetDatabase& db_;
};

} // namespace fleet
