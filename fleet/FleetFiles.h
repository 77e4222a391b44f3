#pragma once

// The fleet's files and script output, pure: the CSV of the registry (import and export), the
// rows of a printer.lst, and the JSON objects of `fleet status`, `fleet list`, `fleet history`
// and `fleet alerts`.

#include "fleet/FleetHistory.h"
#include "fleet/FleetPrinter.h"
#include "fleet/FleetRegistry.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <variant>

namespace fleet {

// "serial,address,name,location,site,first_seen,last_seen", one printer a line, CR LF, UTF-8.
// Fields with a comma, quote or line end are quoted (RFC 4180). A field that a spreadsheet
// would run as a formula (starting with = + - @, tab or CR) is written with a leading
// apostrophe, which the import takes off again.
QByteArray exportCsv(const QList<FleetPrinter>& printers);

// The rows of a CSV file with a header line naming at least "address" (the columns in any
// order, others ignored; "serial", "name", "location" and "site" are taken when present).
// A row without a valid IPv4 address is refused with its line number. The file's text is read as
// every text file is (byte-order mark or UTF-8). A file without an "address" column: the text
// of why.
struct CsvRows {
    QList<ImportRow> rows;
    QList<QPair<int, QString>> refused;
};
std::variant<CsvRows, QString> parseCsv(const QByteArray& bytes);

// The lines of a printer.lst (address and label): addresses to ask, the label as the name tag.
QList<ImportRow> printerListRows(const QByteArray& bytes);

// One printer as `fleet status --json` and `fleet list --json` print it: serial, address, name,
// location, site, reachable, state (number or null), state_text, condition, last_seen, read_at,
// not_answering_since, first_seen (ISO 8601 UTC, or null), cartridges [{colour, present, level,
// health}], printheads [{name, present, health}], page_count, page_count_at.
QJsonObject printerJson(const FleetPrinter& printer, const Thresholds& thresholds = {});
QJsonObject alertJson(const Alert& alert);
QJsonObject episodeJson(const StateEpisode& episode);
QJsonObject supplyJson(const SupplyReading& reading);

// ISO 8601 in UTC with seconds ("2027-01-01T09:30:00Z"); null for a null time.
QJsonValue timeJson(const QDateTime& time);

} // namespace fleet
