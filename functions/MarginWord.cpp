/*
 * Converts margins between whole tenths, the printer's packed word and display text. Decoding and
 * encoding share packingOf, so a layout change belongs there and reaches both directions.
 */
#include "functions/MarginWord.h"

#include <cmath>
#include <cstdlib>

namespace margins {

namespace {

struct Packing {
    int leftShift, topShift, magnitudeBits;
};

Packing packingOf(WordLayout layout) {
    return layout == WordLayout::Older ? Packing{0, 9, 8} : Packing{0, 12, 11};
}

// The sign bit sits just above the magnitude: with shift 0 and 11 bits, 2073 is 2048 + 25 and
// gives -25.
qint32 field(quint32 word, int shift, int magnitudeBits) {
    const quint32 mask = (1u << magnitudeBits) - 1;
    const qint32 magnitude = qint32((word >> shift) & mask);
    const bool negative = (word >> (shift + magnitudeBits)) & 1u;
    return negative ? -magnitude : magnitude;
}

quint32 packField(qint32 value, int shift, int magnitudeBits) {
    const quint32 mask = (1u << magnitudeBits) - 1;
    // Widened first, since the lowest qint32 has no positive counterpart. With 8 bits, 300 is cut
    // to 44.
    const quint32 magnitude = quint32(std::abs(qint64(value))) & mask;
    const quint32 sign = value < 0 ? 1u : 0u;
    return (magnitude | sign << magnitudeBits) << shift;
}

} // namespace

MarginPair decodeMarginWord(quint32 word, WordLayout layout) {
    const Packing p = packingOf(layout);
    return {field(word, p.leftShift, p.magnitudeBits), field(word, p.topShift, p.magnitudeBits)};
}

quint32 encodeMarginWord(MarginPair margins, WordLayout layout) {
    const Packing p = packingOf(layout);
    return packField(margins.leftTenths, p.leftShift, p.magnitudeBits) |
           packField(margins.topTenths, p.topShift, p.magnitudeBits);
}

QString formatTenths(qint32 tenths, const QLocale& locale) {
    // The sign is added separately because -5 / 10 is 0 and would lose it; -5 becomes "-0.5".
    const qint64 magnitude = std::abs(qint64(tenths));
    QString text = QString::number(magnitude / 10) + locale.decimalPoint() + QString::number(magnitude % 10);
    return tenths < 0 ? locale.negativeSign() + text : text;
}

qint32 toTenths(double millimetres) {
    return qint32(std::lround(millimetres * 10.0));
}

} // namespace margins
