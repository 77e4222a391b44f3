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
        ++count;
    }
    return count == 4 ? 1 : 0;
}

namespace lan {

QString discoveredEntry(const QString& serialNumber, const QString& address) {
    return serialNumber + QStringLiteral(" > ") + address;
}

QString entryAddress(const QString& entry) {
    const qsizetype mark = entry.indexOf(QLatin1Char('>'));
    if (mark < 0)
        return {};
    return entry.mid(mark + 1).trimmed();
}

std::optional<QByteArray> setIpCommand(const QByteArray& address, const QByteArray& mask) {
    QByteArray command = QByteArrayLiteral("nca.set_ip_addr ETH0, PROT_IPV4, \"") + address +
                         QByteArrayLiteral("\", \"") + mask + QByteArrayLiteral("\";");
    if (command.size() + 1 > SetIpCommandRoom)
        return std::nullopt;
    return command;
}

QString ncaReplyText(const QString& reply) {
    return CommandFrame::replyValue(reply);
}

} // namespace lan
