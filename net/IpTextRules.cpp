#include "net/IpTextRules.h"
#include "link/CommandFrame.h"

#include <QList>

int valid_digit(const QByteArray& ip_str) {
    for (char c : ip_str) {
        if (c < '0' || c > '9')
            return 0;
    }
    return 1;
}

namespace {

// The value check of a piece without converting it: a long run of leading zeros must pass and a
// long run of digits must not wrap around into the range.
bool pieceAtMost255(const QByteArray& digits) {
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    // "00020" leaves "20" and "000" leaves nothing, which counts as zero. With at most three
    // digits left, toInt cannot overflow.
    const QByteArray significant = digits.mid(first);
    if (significant.size() > 3)
        return false;
    return significant.isEmpty() || significant.toInt() <= 255;
}

} // namespace

int is_valid_ip(const QByteArray& ip_str) {
    const QList<QByteArray> pieces = ip_str.split('.');
    int count = 0;
    for (const QByteArray& piece : pieces) {
        if (piece.isEmpty())
            continue;
        if (!valid_digit(piece) || !pieceAtMost255(piece))
            return 0;
        // Only filled pieces count, so "10..0.0.5" splits into five pieces and still reaches four.
        ++count;
    }
    return count == 4 ? 1 : 0;
}

namespace lan {

QString discoveredEntry(const QString& serialNumber, const QString& address) {
    return serialNumber + QStringLiteral(" > ") + address;
}

QString entryAddress(const QString& entry) {
    // The address is the entry's end: a serial may hold ">" itself.
    const QString separator = QStringLiteral(" > ");
    const qsizetype mark = entry.lastIndexOf(separator);
    // An entry with an empty serial has its separator at index 0, so zero is a hit.
    if (mark >= 0)
        return entry.mid(mark + separator.size()).trimmed();
    const qsizetype bare = entry.lastIndexOf(QLatin1Char('>'));
    return bare < 0 ? QString() : entry.mid(bare + 1).trimmed();
}

std::optional<QString> addressValue(const QString& text) {
    const QStringList pieces = text.trimmed().split(QLatin1Char('.'));
    if (pieces.size() != 4)
        return std::nullopt;
    QStringList values;
    for (const QString& piece : pieces) {
        const QByteArray digits = piece.toLatin1();
        if (piece.isEmpty() || digits.size() != piece.size() || !valid_digit(digits) ||
            !pieceAtMost255(digits))
            return std::nullopt;
        values << QString::number(digits.toInt());
    }
    return values.join(QLatin1Char('.'));
}

std::optional<QByteArray> setIpCommand(const QByteArray& address, const QByteArray& mask) {
    QByteArray command = QByteArrayLiteral("nca.set_ip_addr ETH0, PROT_IPV4, \"") + address +
                         QByteArrayLiteral("\", \"") + mask + QByteArrayLiteral("\";");
    // The added one is the terminating zero, so 255 characters is the longest command that passes.
    if (command.size() + 1 > SetIpCommandRoom)
        return std::nullopt;
    return command;
}

QString ncaReplyText(const QString& reply) {
    return CommandFrame::replyValue(reply);
}

} // namespace lan
