#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

struct Ipv4AddressAndMask {
    quint32 address = 0; // host order: first part of the dotted form in the top byte
    quint32 mask = 0;
};

struct NetAdapter {
    QString name;
    bool up = false;
    bool loopback = false;
    bool tunnel = false;
    QList<Ipv4AddressAndMask> ipv4; // empty for an adapter with IPv6 only
};

class NetInterfaces {
public:
    virtual ~NetInterfaces() = default;
    // Every adapter of the machine, in the platform's order.
    virtual QList<NetAdapter> adapters() = 0;
};
