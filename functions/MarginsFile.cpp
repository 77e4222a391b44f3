/*
 * Turns the bytes of the margins files and the application list into lines and back, and edits
 * those lines in memory. A change starts with readLines, passes the list through withEntry or
 * withoutEntries, and ends in rewriteLines, which needs the same old bytes that readLines was
 * given, because both cut at the first empty line. Refusals come back as nullopt, so a caller has
 * to test the result before it writes anything.
 */
#include "functions/MarginsFile.h"

#include "resources/TextLines.h"

namespace margins {

namespace {

// Every line of the text, empty ones included; no entry for the end of the last line.
QStringList allLines(const QByteArray& content) {
    return textLines::readLines(content);
}

} // namespace

QStringList readLines(const QByteArray& content) {
    QStringList lines = allLines(content);
    // A null QString compares equal to an empty one, so this finds an empty line; a line of blanks
    // does not match and stays in the list.
    const qsizetype firstEmpty = lines.indexOf(QString());
    if (firstEmpty >= 0)
        lines.resize(firstEmpty);
    return lines;
}

QByteArray writeLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QByteArray rewriteLines(const QByteArray& oldContent, const QStringList& lines) {
    QStringList unread = allLines(oldContent);
    const qsizetype firstEmpty = unread.indexOf(QString());
    // Without an empty line readLines has already returned the whole file, so nothing is carried
    // over. Otherwise old content "A:1,2", "", "note" leaves just "note" here.
    unread = firstEmpty < 0 ? QStringList() : unread.mid(firstEmpty + 1);
    while (!unread.isEmpty() && unread.last().isEmpty())
        unread.removeLast();
    if (unread.isEmpty())
        return writeLines(lines);
    // The bare CR LF is the empty line that keeps the tail out of readLines' reach. It is written
    // even when `lines` is empty, or the tail would turn into entries.
    return writeLines(lines) + "\r\n" + writeLines(unread);
}

QString entryName(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.left(colon);
}

int findEntry(const QStringList& lines, const QString& name) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString lineName = entryName(lines[i]);
        // The null test matters: null equals empty, so without it an empty name would match the
        // first line that has no ":". A line such as ":1,2" has an empty but not null name.
        if (!lineName.isNull() && lineName == name)
            return i;
    }
    return -1;
}

namespace {

std::optional<qint32> parseTenths(const QString& text) {
    bool ok = false;
    // Empty text, "3.5" and numbers beyond the range of int all leave ok false. Whether the value
    // suits the printer is not checked here.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

bool isEntryOf(const QString& line, const QString& name) {
    const QString lineName = entryName(line);
    return !lineName.isNull() && lineName == name;
}

} // namespace

// "Office:35,-12" is cut at the colon into "35,-12" and at the comma into 35 and -12. A second
// comma stays in the top part, so "Office:1,2,3" fails as NotAnInteger, and a line without ":"
// reports NoComma even if it holds a comma.
std::optional<MarginPair> parseEntry(const QString& line, EntryError* error) {
    auto fail = [error](EntryError e) {
        if (error)
            *error = e;
        return std::nullopt;
    };
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString values = line.mid(colon + 1).trimmed();
    const qsizetype comma = values.indexOf(QLatin1Char(','));
    if (colon < 0 || comma < 0)
        return fail(EntryError::NoComma);
    const auto left = parseTenths(values.left(comma));
    const auto top = parseTenths(values.mid(comma + 1));
    if (!left || !top)
        return fail(EntryError::NotAnInteger);
    if (error)
        *error = EntryError::None;
    return MarginPair{*left, *top};
}

QString entryLine(const QString& name, MarginPair margins) {
    return name + QLatin1Char(':') + QString::number(margins.leftTenths) + QLatin1Char(',') +
           QString::number(margins.topTenths);
}

std::optional<QStringList> withEntry(const QStringList& lines, const QString& name, const QString& entry) {
    QStringList result;
    bool replaced = false;
    for (const QString& line : lines) {
        // Duplicates are each overwritten where they stand, so no older value survives under the
        // name, whichever one a lookup finds.
        if (isEntryOf(line, name)) {
            result.append(entry);
            replaced = true;
        } else {
            result.append(line);
        }
    }
    if (!replaced)
        result.append(entry);
    // The result is counted, not the input: with 50 lines a replacement passes, while a new name
    // would make 51 and is refused.
    if (result.size() > MaxFileLines)
        return std::nullopt;
    return result;
}

std::optional<QStringList> withoutEntries(const QStringList& lines, const QString& name) {
    // Here the input is counted, so 51 lines are refused even if the removal would bring them down
    // to 50.
    if (lines.size() > MaxFileLines)
        return std::nullopt;
    QStringList result;
    for (const QString& line : lines) {
        if (!isEntryOf(line, name))
            result.append(line);
    }
    return result;
}

namespace {

QString safeNamePart(const QString& part) {
    QString safe;
    for (const char byte : part.toUtf8()) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // give a wrong escape. "ü" is the bytes C3 BC and becomes "%C3%BC".
        const auto c = static_cast<unsigned char>(byte);
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.';
        if (kept)
            safe += QLatin1Char(char(c));
        else
            safe += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return safe;
}

} // namespace

QString marginsFileName(const QString& printerName, const QString& serialNumber) {
    return safeNamePart(printerName) + QLatin1Char('_') + safeNamePart(serialNumber) + QStringLiteral(".txt");
}

// Names keep their file order, and a name listed twice is returned twice.
QStringList readAppList(const QByteArray& content) {
    QStringList names;
    for (const QString& line : readLines(content)) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace margins
