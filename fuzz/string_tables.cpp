// libFuzzer target: a string table as a translator may have written it ("Key=Text" lines).

#include "resources/LangRes.h"
#include "resources/TextLines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const StringTable table = StringTable::fromText(textLines::decodeText(bytes));

    // The table written back as a file, one line per key, reads as the same table.
    QString written(QChar(0xFEFF)); // a byte-order mark, so that a key may start with another
    const QStringList keys = table.keys();
    for (const QString& key : keys) {
        const QString text = table.GetString(key);
        // A key is a trimmed, non-empty text before the first "=" of one line.
        if (key.isEmpty() || key != key.trimmed() || key.contains(u'=') || key.contains(u'\r') ||
            key.contains(u'\n') || text.isNull())
            __builtin_trap();
        // A line break in a text is only ever the translator's "\r\n".
        for (qsizetype i = 0; i < text.size(); ++i)
            if ((text[i] == u'\r') != (i + 1 < text.size() && text[i + 1] == u'\n') ||
                (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')))
                __builtin_trap();
        // A key led by "#" is no note when a blank stands before it.
        written += (key.startsWith(u'#') ? QStringLiteral(" ") : QString()) + key + u'=' +
                   QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n")) + u'\n';
    }
    const StringTable again = StringTable::fromText(written);
    if (again.keys().size() != keys.size())
        __builtin_trap();
    for (const QString& key : keys)
        if (again.GetString(key) != table.GetString(key))
            __builtin_trap();
    return 0;
}
