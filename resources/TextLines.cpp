/*
 * Turns raw bytes into text and text into lines, and makes control characters visible. readLines
 * chains decoding and splitting; the other functions work alone, and none keeps state between
 * calls.
 */
#include "resources/TextLines.h"

#include <QStringDecoder>

namespace textLines {

QString decodeText(const QByteArray& bytes, CutEnd cutEnd) {
    // The decoder drops the mark itself; a stateless one replaces what it cannot finish.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8),
                           cutEnd == CutEnd::Replaced ? QStringConverter::Flag::Stateless
                                                      : QStringConverter::Flag::Default);
    return decoder.decode(bytes);
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF is one line end: in a, CR, LF, b the LF is skipped and the next line starts at
        // index 3, so no empty line appears between.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last line end is still to be added; when the text finishes with a line
    // end, start equals the size.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString firstLine(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.left(end);
}

QStringList readLines(const QByteArray& bytes) {
    return splitLines(decodeText(bytes));
}

QString visibleControls(const QString& text) {
    QString shown = text;
    for (QChar& c : shown) {
        const char16_t code = c.unicode();
        // The control pictures lie in code order from U+2400, so a tab, 0x09, becomes U+2409; one
        // character replaces one, and the length stays.
        if (code < 0x20)
            c = QChar(char16_t(0x2400 + code));
        else if (code == 0x7F)
            c = QChar(char16_t(0x2421));
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

} // namespace textLines
