/*
 * Parses both string resources into tables when LangRes is built and answers lookups by key from
 * then on. Texts::Text picks the table on every call, so a language switch shows at the next
 * lookup without reloading. A resource that can't be opened gives an empty table, whose lookups
 * return a null QString.
 */
#include "resources/LangRes.h"

#include "resources/TextLines.h"

#include <QFile>

namespace {

StringTable loadTable(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return StringTable::fromText(textLines::decodeText(file.readAll()));
}

} // namespace

StringTable StringTable::fromText(const QString& fileText) {
    StringTable table;
    QString text = fileText;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString& line : textLines::splitLines(text)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Only the first '=' splits: "A=b=c" gives key "A" and text "b=c". A line with none (-1)
        // or starting with one (0) is skipped.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            continue;
        // The text is kept as written, trailing blanks included; "\r\n" is the translator's line break.
        QString value = line.mid(equals + 1);
        value.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
        // A repeated key keeps its last text.
        table.texts_.insert(key, value);
    }
    return table;
}

QString StringTable::GetString(const QString& key) const {
    return texts_.value(key);
}
QStringList StringTable::keys() const {
    return texts_.keys();
}

LangRes::LangRes()
    : tables_{loadTable(QStringLiteral(":/strings/RZN4000.EN")),
              loadTable(QStringLiteral(":/strings/RZN4000.DE"))} {}

LangRes::LangRes(StringTable english, StringTable german) : tables_{std::move(english), std::move(german)} {}

// Any number but 1 reads English, so the index stays within the two tables.
const StringTable& LangRes::operator[](int language) const {
    return tables_[language == 1 ? 1 : 0];
}

QString Texts::Text(const char* key) const {
    return langRes[SelectedLanguage].GetString(QString::fromLatin1(key));
}
