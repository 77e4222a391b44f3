#include "net/IpAddress.h"

IPADDR::IPADDR(const QString& ipaddr) { if (auto parsed = parse(ipaddr)) value = parsed->value; }
std::optional<IPADDR> IPADDR::parse(const QString& /*text*/) { return std::nullopt; }
QString IPADDR::ToString() const { return {}; }

IpPrinter::IpPrinter(const QString& ip, const QString& name) : ipAddr(ip), Name(name) {}
QString IpPrinter::ToString() const { return ipAddr.ToString() + QStringLiteral("  ") + Name; }
