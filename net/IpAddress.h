#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// An IPv4 address held as a signed 32-bit integer, first part in the top byte.
struct IPADDR {
    qint32 value = 0;

    IPADDR() = default;                     // 0.0.0.0
    explicit IPADDR(const QString& ipaddr); // dotted-decimal text; 0.0.0.0 when not valid
    // The parsed address, or nullopt when the text is not four dot-separated decimal parts of
    // 0 to 255 (leading zeros allowed: "192.168.001.020" is 192.168.1.20; no blanks, no signs).
    static std::optional<IPADDR> parse(const QString& text);
    QString ToString() const;
};

// One pre-configured network printer of "printer.lst".
struct IpPrinter {
    IPADDR ipAddr;
    QString Name;

    IpPrinter(const QString& ip, const QString& name);
    IpPrinter(IPADDR address, const QString& name) : ipAddr(address), Name(name) {}
    // The drop-down text: address, two blanks, label.
    QString ToString() const;

    // One line of "printer.lst": the address, one blank, then the label as written (blanks
    // included). nullopt for a line to skip: no blank, a leading blank, or an address that is
    // not valid dotted-decimal IPv4.
    static std::optional<IpPrinter> fromListLine(const QString& line);
};

// The entries of a whole "printer.lst" file, in file order. A byte-order mark selects the
// encoding (UTF-8 otherwise); lines end in CR LF, LF or CR.
QList<IpPrinter> parsePrinterList(const QByteArray& fileBytes);
