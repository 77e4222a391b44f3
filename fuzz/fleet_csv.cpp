// libFuzzer target: a fleet CSV file as an operator's spreadsheet may have written it.

#include "fleet/FleetFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Any text typed as a tag in the window (which trims it, as the import trims a field) goes
    // out and comes back as it was.
    fleet::FleetPrinter typed;
    typed.address = QStringLiteral("10.0.0.1");
    const QString text = QString::fromUtf8(bytes.left(200));
    typed.name = text.trimmed();
    typed.location = text.mid(1).trimmed();
    typed.site = text.mid(2).trimmed();
    {
        const auto back = fleet::parseCsv(fleet::exportCsv({typed}));
        const auto* rows = std::get_if<fleet::CsvRows>(&back);
        if (!rows || rows->rows.size() != 1 ||
            !(rows->rows[0].tags == fleet::Tags{typed.name, typed.location, typed.site}))
            __builtin_trap();
    }

    const auto parsed = fleet::parseCsv(bytes);
    const auto* read = std::get_if<fleet::CsvRows>(&parsed);
    if (!read)
        return 0;
    // A line ends at LF, CR LF or a lone CR: at most this many lines.
    const int lines = int(bytes.count('\n') + bytes.count('\r')) + 1;
    for (const auto& [line, why] : read->refused)
        if (line < 2 || line > lines || why.isEmpty())
            __builtin_trap(); // the header is line 1; a refusal names a line of the file
    QList<fleet::FleetPrinter> printers;
    for (const fleet::ImportRow& row : read->rows) {
        if (row.address.isEmpty())
            __builtin_trap();
        fleet::FleetPrinter p;
        p.serial = row.serial;
        p.address = row.address;
        p.name = row.tags.name;
        p.location = row.tags.location;
        p.site = row.tags.site;
        printers << p;
    }
    const QList<fleet::ImportRow>& expected = read->rows;
    // What an export writes, an import reads back unchanged: tags, serials and addresses.
    const auto again = fleet::parseCsv(fleet::exportCsv(printers));
    const auto* back = std::get_if<fleet::CsvRows>(&again);
    if (!back || !back->refused.isEmpty() || back->rows.size() != expected.size())
        __builtin_trap();
    for (qsizetype i = 0; i < back->rows.size(); ++i) {
        const fleet::ImportRow& a = expected[i];
        const fleet::ImportRow& b = back->rows[i];
        if (a.serial != b.serial || a.address != b.address || !(a.tags == b.tags))
            __builtin_trap();
    }
    return 0;
}
