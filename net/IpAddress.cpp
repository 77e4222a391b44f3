#include "net/IpAddress.h"
#include "net/NetLogging.h"
#include "resources/TextLines.h"

#include <QStringList>

IPADDR::IPADDR(const QString& ipaddr) {
    if (auto parsed = parse(ipaddr))
        value = parsed->value;
}

std::optional<IPADDR> IPADDR::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    qsizetype offset = 0;
    for (const QString& part : parts) {
        const QString remaining = text.mid(offset);
        qCDebug(lcIpAddrTrace).noquote() << QStringLiteral("ipstrubg: %1 DotIndex:%2 part %3")
                                                .arg(remaining)
                                                .arg(remaining.indexOf(QLatin1Char('.')))
                                                .arg(part);
        offset += part.size() + 1;
        // At most three digits, so that "0000001" cannot pass as 1 and overflow stays impossible.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        quint32 number = 0;
        for (QChar digit : part) {
            if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
                return std::nullopt;
            number = number * 10 + static_cast<quint32>(digit.unicode() - '0');
        }
        if (number > 255)
            return std::nullopt;
        address = (address << 8) | number;
    }
    IPADDR result;
    result.value = static_cast<qint32>(address);
    return result;
}

QString IPADDR::ToString() const {
    const auto bits = static_cast<quint32>(value);
    return QStringLiteral("%1.%2.%3.%4")
        .arg((bits >> 24) & 0xFF)
        .arg((bits >> 16) & 0xFF)
        .arg((bits >> 8) & 0xFF)
        .arg(bits & 0xFF);
}

IpPrinter::IpPrinter(const QString& ip, const QString& name) : ipAddr(ip), Name(name) {}

QString IpPrinter::ToString() const {
    return ipAddr.ToString() + QStringLiteral("  ") + Name;
}

std::optional<IpPrinter> IpPrinter::fromListLine(const QString& line) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return std::nullopt;
    const auto address = IPADDR::parse(line.left(blank));
    if (!address)
        return std::nullopt;
    return IpPrinter(*address, line.mid(blank + 1));
}

QList<IpPrinter> parsePrinterList(const QByteArray& fileBytes) {
    QString text = textLines::decodeText(fileBytes);
    // An editor that saved the mark twice leaves one in the text; the first printer still counts.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<IpPrinter> printers;
    for (const QString& line : textLines::splitLines(text)) {
        if (auto printer = IpPrinter::fromListLine(line))
            printers.append(*printer);
    }
    return printers;
}
