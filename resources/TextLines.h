#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How every text file of the program is read: a leading byte-order mark selects the encoding
// (and is dropped), without one the bytes are UTF-8; lines end with CR LF, LF or CR.
namespace textLines {

// What becomes of a sequence cut at the very end of the bytes.
enum class CutEnd {
    Dropped,  // as for a read that stops at a size cap
    Replaced, // shown as U+FFFD, so that nothing is shortened silently
};

QString decodeText(const QByteArray& bytes, CutEnd cutEnd = CutEnd::Dropped);

// Every line, empty ones included; the end of the last line opens no further line, so an empty
// text has none.
QStringList splitLines(const QString& text);

// The text up to its first line end (the whole text when it has none).
QString firstLine(const QString& text);

// splitLines(decodeText(bytes)).
QStringList readLines(const QByteArray& bytes);

} // namespace textLines
