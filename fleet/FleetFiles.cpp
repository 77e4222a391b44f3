/*
 * Turns printers into CSV and JSON, and reads CSV or printer-list bytes back into import rows. On
 * import, parseCsv() has the bytes decoded, csvRecords() splits the text into numbered records,
 * the header decides which column is which, and each further record is accepted or refused.
 * csvField() and unguarded() are a pair resting on the same needsGuard() test, so a change to one
 * side has to be matched on the other, or exported values come back altered. The functions keep no
 * state between calls.
 */
#include "fleet/FleetFiles.h"

#include "net/IpAddress.h"
#include "resources/TextLines.h"

#include <QHash>
#include <QJsonArray>

namespace fleet {

namespace {

// The first character alone decides, so an ordinary value such as -5 or +1 counts as well and is
// exported with the apostrophe.
bool looksLikeFormula(QStringView field) {
    return !field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front());
}

// What the export guards with a leading apostrophe: a formula, and a text that the import would
// otherwise take for a guarded one (an apostrophe before either), so that it comes back as it was.
bool needsGuard(QStringView field) {
    // Apostrophes are taken off one at a time and the rest tested: ''=1 is true after two steps,
    // while 'abc and a lone apostrophe run out of apostrophes and are false.
    while (!field.isEmpty() && field.front() == u'\'') {
        field = field.mid(1);
        if (looksLikeFormula(field))
            return true;
    }
    return looksLikeFormula(field);
}

// The guard goes on first, so that it ends up inside the quotes: =A1,B1 becomes '=A1,B1 and is
// then written as "'=A1,B1".
QString csvField(const QString& value) {
    QString field = needsGuard(value) ? QLatin1Char('\'') + value : value;
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added; the other way round the outer
        // pair would be doubled too.
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QString timeText(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

// Records of an RFC 4180 text, with the line number each starts on. Quoted fields may hold
// commas, doubled quotes and line ends; a line end is CR LF, LF or CR.
QList<QPair<int, QStringList>> csvRecords(const QString& text) {
    QList<QPair<int, QStringList>> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Set by a comma or an opening quote, so that an empty field still counts: "a," gives two
    // fields and a line holding only "" gives one empty field, while a blank line gives no record.
    bool fieldStarted = false;
    int line = 1;
    // Kept apart from `line`, which moves on inside a quoted field that spans several lines.
    int recordLine = 1;
    auto endRecord = [&] {
        if (fieldStarted || !record.isEmpty() || !field.isEmpty()) {
            record << field;
            records.append({recordLine, record});
        }
        record.clear();
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before a single one, or the first of the pair would
            // end the field. The second is skipped: """" is read as one quote character.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // CR LF inside quotes counts as one line, at its LF; the field still keeps both
                // characters.
                if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only while the field is empty; later in an unquoted field
        // it is ordinary text, as in 5" label.
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else {
            field += c;
        }
    }
    // Stores a last record that has no line end; after a final line end there is nothing left and
    // nothing is added.
    endRecord();
    return records;
}

// Takes off one apostrophe, and only where csvField() would have put it: '=1 becomes =1, ''=1
// becomes '=1, and 'abc stays as it is.
QString unguarded(const QString& field) {
    if (field.size() > 1 && field.front() == u'\'' && needsGuard(QStringView(field).mid(1)))
        return field.mid(1);
    return field;
}

} // namespace

// The first five header names are the ones parseCsv() looks up, so an exported file can be
// imported again; the import does not read the two time columns.
QByteArray exportCsv(const QList<FleetPrinter>& printers) {
    QString text = QStringLiteral("serial,address,name,location,site,first_seen,last_seen\r\n");
    for (const FleetPrinter& p : printers) {
        const QStringList fields = {
            p.serial, p.address, p.name, p.location, p.site, timeText(p.firstSeen), timeText(p.lastSeen)};
        QStringList cells;
        for (const QString& field : fields)
            cells << csvField(field);
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

// A problem with the whole file returns the text alone; a bad address costs only its own row, and
// the rows after it are still read.
std::variant<CsvRows, QString> parseCsv(const QByteArray& bytes) {
    const QList<QPair<int, QStringList>> records = csvRecords(textLines::decodeText(bytes));
    if (records.isEmpty())
        return QStringLiteral(
            "the file is empty; it needs a header line such as \"serial,address,name,location,site\"");
    QHash<QString, int> column;
    const QStringList header = records.front().second;
    // Names match without regard to case or surrounding blanks. When a name occurs twice, the
    // later column replaces the earlier one.
    for (int i = 0; i < header.size(); ++i)
        column.insert(header[i].trimmed().toLower(), i);
    if (!column.contains(QStringLiteral("address")))
        return QStringLiteral("its first line names no \"address\" column");
    // A missing column and a record shorter than the header both give an empty text. Blanks are
    // trimmed before the guard is taken off, so an apostrophe behind a leading blank is still
    // recognised.
    auto cell = [&](const QStringList& record, const char* name) {
        const int index = column.value(QString::fromLatin1(name), -1);
        return index >= 0 && index < record.size() ? unguarded(record[index].trimmed()) : QString();
    };
    CsvRows result;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const auto& [line, record] = records[r];
        const QString address = cell(record, "address");
        const std::optional<IPADDR> parsed = IPADDR::parse(address);
        if (!parsed) {
            result.refused.append({line, QStringLiteral("\"%1\" is not an IPv4 address").arg(address)});
            continue;
        }
        // The address is stored as the parsed value prints it, not as it was typed.
        result.rows.append({cell(record, "serial"), parsed->ToString(),
                            Tags{cell(record, "name"), cell(record, "location"), cell(record, "site")}});
    }
    return result;
}

// These rows carry no serial, location or site; only the address and the trimmed label are filled.
QList<ImportRow> printerListRows(const QByteArray& bytes) {
    QList<ImportRow> rows;
    for (const IpPrinter& entry : parsePrinterList(bytes))
        rows.append({QString(), entry.ipAddr.ToString(), Tags{entry.Name.trimmed(), {}, {}}});
    return rows;
}

QJsonValue timeJson(const QDateTime& time) {
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// The same keys are written for every printer, whatever is known of it; `thresholds` affects only
// the condition.
QJsonObject printerJson(const FleetPrinter& p, const Thresholds& thresholds) {
    QJsonObject object;
    object[QStringLiteral("serial")] = p.serial;
    object[QStringLiteral("address")] = p.address;
    object[QStringLiteral("name")] = p.name;
    object[QStringLiteral("location")] = p.location;
    object[QStringLiteral("site")] = p.site;
    object[QStringLiteral("reachable")] = p.reachable;
    object[QStringLiteral("condition")] = conditionKey(p.condition(thresholds));
    // Two things can be missing here: any reading at all, or the state within the reading. Both
    // give null.
    const bool state = p.last && p.last->state;
    object[QStringLiteral("state")] = state ? QJsonValue(*p.last->state) : QJsonValue(QJsonValue::Null);
    object[QStringLiteral("state_text")] = p.last ? p.last->stateText : QString();
    object[QStringLiteral("last_seen")] = timeJson(p.lastSeen);
    object[QStringLiteral("read_at")] = timeJson(p.readAt);
    object[QStringLiteral("not_answering_since")] = timeJson(p.notAnsweringSince);
    object[QStringLiteral("first_seen")] = timeJson(p.firstSeen);
    QJsonArray cartridges;
    QJsonArray printheads;
    // An absent part has null health, so its stored number is not taken for a measurement. Without
    // supply data `printheads` stays an empty array.
    if (p.last && p.last->suppliesRead) {
        for (const CartridgeReading& c : p.last->cartridges)
            cartridges.append(QJsonObject{
                {QStringLiteral("colour"), colourText(c.colour)},
                {QStringLiteral("present"), c.present},
                {QStringLiteral("level"), c.level ? QJsonValue(*c.level) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("health"), c.present ? QJsonValue(c.health) : QJsonValue(QJsonValue::Null)},
            });
        for (const PrintheadReading& h : p.last->printheads)
            printheads.append(QJsonObject{
                {QStringLiteral("name"), h.name},
                {QStringLiteral("present"), h.present},
                {QStringLiteral("health"), h.present ? QJsonValue(h.health) : QJsonValue(QJsonValue::Null)},
            });
    } else {
        // Never read, or a status field that could not be decoded: the colours with no values.
        for (Colour colour : Colours)
            cartridges.append(QJsonObject{{QStringLiteral("colour"), colourText(colour)},
                                          {QStringLiteral("present"), QJsonValue(QJsonValue::Null)},
                                          {QStringLiteral("level"), QJsonValue(QJsonValue::Null)},
                                          {QStringLiteral("health"), QJsonValue(QJsonValue::Null)}});
    }
    object[QStringLiteral("cartridges")] = cartridges;
    object[QStringLiteral("printheads")] = printheads;
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53.
    object[QStringLiteral("page_count")] =
        p.pageCount ? QJsonValue(double(*p.pageCount)) : QJsonValue(QJsonValue::Null);
    object[QStringLiteral("page_count_at")] = timeJson(p.pageCountAt);
    return object;
}

// `open` follows from `cleared`: it is true exactly when that time is null.
QJsonObject alertJson(const Alert& alert) {
    return QJsonObject{{QStringLiteral("serial"), alert.serial},
                       {QStringLiteral("kind"), alertKindKey(alert.kind)},
                       {QStringLiteral("subject"), alert.subject},
                       {QStringLiteral("detail"), alert.detail},
                       {QStringLiteral("raised"), timeJson(alert.raised)},
                       {QStringLiteral("cleared"), timeJson(alert.cleared)},
                       {QStringLiteral("open"), alert.open()}};
}

QJsonObject episodeJson(const StateEpisode& episode) {
    return QJsonObject{{QStringLiteral("state"), episode.state},
                       {QStringLiteral("state_text"), episode.stateText},
                       {QStringLiteral("start"), timeJson(episode.start)},
                       {QStringLiteral("end"), timeJson(episode.end)}};
}

QJsonObject supplyJson(const SupplyReading& reading) {
    return QJsonObject{
        {QStringLiteral("at"), timeJson(reading.at)},
        {QStringLiteral("part"), reading.part},
        {QStringLiteral("present"), reading.present},
        {QStringLiteral("level"), reading.level ? QJsonValue(*reading.level) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("health"), reading.health}};
}

} // namespace fleet
