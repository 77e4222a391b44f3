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

// A text from outside (a printer's reply or device ID) as it may be shown or saved: control
// characters become visible stand-ins (C0 and DEL their control pictures, U+2400..U+2421; C1
// and format controls such as direction overrides U+FFFD), so that nothing breaks a line, moves
// the caret or reorders a label. Any other text stays exactly as it is.
QString visibleControls(const QString& text);

} // namespace textLines
