/*
 * Turns the tag, length and contents bytes of SNMP messages into elements and back. read() takes
 * one element, readAll() repeats it over the contents of a constructed one, and the value decoders
 * work on contents alone. The encoders go the other way: each builds its contents and passes them
 * to element(), which puts tag and length in front. Malformed input gives nullopt, not a partial
 * result.
 */
#include "sim/Ber.h"

#include <QStringList>

namespace sim::ber {

std::optional<Element> read(const QByteArray& data, qsizetype& position) {
    // Works on a copy, so a failed read leaves the caller's position where it was.
    qsizetype p = position;
    if (p < 0 || p + 2 > data.size())
        return std::nullopt;
    const auto tag = static_cast<quint8>(data[p++]);
    if ((tag & 0x1F) == 0x1F)
        return std::nullopt; // multi-byte tags are not part of SNMPv1
    const auto first = static_cast<quint8>(data[p++]);
    qint64 length = 0;
    if (first < 0x80) {
        length = first;
    } else {
        // Long form: the low seven bits count the length bytes that follow, so 82 01 00 means two
        // bytes and a length of 256. A count of zero is the indefinite form; four bytes at most
        // always fit the 64-bit length.
        const int count = first & 0x7F;
        if (count == 0 || count > 4 || p + count > data.size())
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | static_cast<quint8>(data[p++]);
    }
    if (length > data.size() - p)
        return std::nullopt;
    Element element;
    element.tag = tag;
    element.value = data.mid(p, length);
    element.raw = data.mid(position, p + length - position);
    position = p + length;
    return element;
}

std::optional<QList<Element>> readAll(const QByteArray& contents) {
    QList<Element> elements;
    qsizetype position = 0;
    while (position < contents.size()) {
        auto next = read(contents, position);
        if (!next)
            return std::nullopt;
        elements.append(*next);
    }
    return elements;
}

QByteArray length(qsizetype n) {
    if (n < 0x80)
        return QByteArray(1, static_cast<char>(n));
    // For 300 the loop gives 01 2C, and the count byte in front makes it 82 01 2C.
    QByteArray bytes;
    for (qsizetype rest = n; rest > 0; rest >>= 8)
        bytes.prepend(static_cast<char>(rest & 0xFF));
    bytes.prepend(static_cast<char>(0x80 | bytes.size()));
    return bytes;
}

QByteArray element(quint8 tag, const QByteArray& contents) {
    return QByteArray(1, static_cast<char>(tag)) + length(contents.size()) + contents;
}

QByteArray integer(qint64 value) {
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes.prepend(static_cast<char>((value >> (8 * i)) & 0xFF));
    // Shortest two's complement form: drop leading bytes that only repeat the sign.
    while (bytes.size() > 1) {
        const auto b0 = static_cast<quint8>(bytes[0]);
        const auto b1 = static_cast<quint8>(bytes[1]);
        // 128 stops at 00 80, because without the zero it would read as negative; -1 shrinks to a
        // single FF.
        if ((b0 == 0x00 && !(b1 & 0x80)) || (b0 == 0xFF && (b1 & 0x80)))
            bytes.remove(0, 1);
        else
            break;
    }
    return element(Tag::Integer, bytes);
}

std::optional<qint64> toInteger(const QByteArray& contents) {
    if (contents.isEmpty() || contents.size() > 8)
        return std::nullopt;
    // The first byte is taken as signed and carries the sign into the upper bits: FF 7F becomes -1
    // * 256 + 127 = -129.
    qint64 value = static_cast<qint8>(contents[0]);
    for (qsizetype i = 1; i < contents.size(); ++i)
        value = (value << 8) | static_cast<quint8>(contents[i]);
    return value;
}

QByteArray objectId(const QList<quint32>& arcs) {
    QByteArray bytes;
    if (arcs.size() < 2)
        return element(Tag::ObjectId, bytes);
    // Seven bits to a byte, highest group first, with the top bit set on all but the last: 840
    // becomes 86 48.
    auto base128 = [&bytes](quint64 value) {
        QByteArray part(1, static_cast<char>(value & 0x7F));
        for (value >>= 7; value > 0; value >>= 7)
            part.prepend(static_cast<char>(0x80 | (value & 0x7F)));
        bytes += part;
    };
    // The first two arcs share one number, so 1.3 becomes 43. It is computed in 64 bits so that a
    // large second arc does not wrap.
    base128(quint64(arcs[0]) * 40 + arcs[1]);
    for (qsizetype i = 2; i < arcs.size(); ++i)
        base128(arcs[i]);
    return element(Tag::ObjectId, bytes);
}

std::optional<QList<quint32>> toObjectId(const QByteArray& contents) {
    // A set top bit on the last byte means that its arc is unfinished.
    if (contents.isEmpty() || static_cast<quint8>(contents.back()) & 0x80)
        return std::nullopt;
    QList<quint32> arcs;
    quint64 value = 0;
    bool first = true;
    for (char c : contents) {
        const auto b = static_cast<quint8>(c);
        value = (value << 7) | (b & 0x7F);
        // Tested at every byte, so a long run of continuation bytes cannot overflow the 64-bit
        // value.
        if (value > 0xFFFFFFFFull * 40)
            return std::nullopt;
        if (b & 0x80)
            continue;
        if (first) {
            // Undoes the merging of the first two arcs: 43 gives 1 and 3. From 80 on the first arc
            // is 2, whose second arc may exceed 39, so 85 gives 2 and 5.
            const quint32 top = value < 80 ? static_cast<quint32>(value / 40) : 2;
            arcs << top << static_cast<quint32>(value - top * 40);
            first = false;
        } else {
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
            arcs << static_cast<quint32>(value);
        }
        value = 0;
    }
    return arcs;
}

std::optional<QList<quint32>> parseObjectId(const QString& dotted) {
    QString text = dotted.trimmed();
    if (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;
    QList<quint32> arcs;
    for (const QString& part : parts) {
        bool ok = false;
        const uint arc = part.toUInt(&ok);
        // An empty part fails here as well, so "1..3" is refused.
        if (!ok)
            return std::nullopt;
        arcs << arc;
    }
    return arcs;
}

QString objectIdText(const QList<quint32>& arcs) {
    QString text;
    for (quint32 arc : arcs)
        text += QLatin1Char('.') + QString::number(arc);
    return text;
}

} // namespace sim::ber
