#pragma once

// Margins as the printer stores them: signed whole tenths of a millimetre, and the word in which
// the margin-read operation packs both of them.

#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace margins {

struct MarginPair {
    qint32 leftTenths = 0;
    qint32 topTenths = 0;
    bool operator==(const MarginPair&) const = default;
};

// Older flow sets (MR up to 1.0) pack 8-bit magnitudes (reach 25.5 mm), later ones 11-bit
// magnitudes (reach 204.7 mm); each magnitude has a sign bit above it and other bits are ignored.
enum class WordLayout { Older, Current };
MarginPair decodeMarginWord(quint32 word, WordLayout layout);
// The inverse, for the virtual printer and the tests. Magnitudes beyond the layout's reach are
// cut to their bits, as the firmware would.
quint32 encodeMarginWord(MarginPair margins, WordLayout layout);

// "-2.5" for -25 with one decimal, using the locale's decimal mark and minus sign. Formatted
// from the integer so that no binary fraction can show as 0.1 off.
QString formatTenths(qint32 tenths, const QLocale& locale = QLocale());
// A field value in millimetres as whole tenths, rounded to the nearest (3.5 mm may be held as
// 3.4999999 and must still go out as 35).
qint32 toTenths(double millimetres);

} // namespace margins
