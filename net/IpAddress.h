#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// An IPv4 address held as a signed 32-bit integer, first part in the top byte.
struct IPADDR {
    qint32 value = 0;

    IPADDR() = default;  // 0.0.0.0
    explicit IPADDR(const QString& ipaddr);  // dotted-decimal text; 0.0.0.0 when not valid
    // The parsed address, or nullopt when the text is no valid dotted-decimal IPv4 address.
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
};
