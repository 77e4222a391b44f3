/*
 * Builds the adapter list from getifaddrs(), which can give several entries for one interface, by
 * folding entries of the same name into one NetAdapter. The first entry of a name sets its state
 * flags; each entry may then add an IPv4 address or the tunnel mark.
 */
#include "platform/linux/NetInterfacesLinux.h"

#include <QHash>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

namespace {

// Link types of tunnels, and of interfaces without a link layer (tun, WireGuard).
bool isTunnelLinkType(unsigned short type) {
    switch (type) {
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case 823: // ARPHRD_IP6GRE, missing from the C library's list
    case ARPHRD_NONE:
    case ARPHRD_VOID:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<NetAdapter> NetInterfacesLinux::adapters() {
    QList<NetAdapter> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return list;
    // Holds positions in the list rather than pointers, because a later append may move the
    // elements.
    QHash<QString, qsizetype> indexOf;
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        auto found = indexOf.constFind(name);
        if (found == indexOf.constEnd()) {
            NetAdapter adapter;
            adapter.name = name;
            // Up means operationally up: administratively on and with a working link.
            adapter.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
            adapter.loopback = entry->ifa_flags & IFF_LOOPBACK;
            found = indexOf.insert(name, list.size());
            list.append(adapter);
        }
        NetAdapter& adapter = list[*found];
        // An interface may have an entry without an address; it is already in the list by now and
        // stays there.
        if (!entry->ifa_addr)
            continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // Once set, the mark is kept whatever later entries say.
            adapter.tunnel = adapter.tunnel || isTunnelLinkType(link->sll_hatype);
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            Ipv4AddressAndMask ipv4;
            ipv4.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
            if (entry->ifa_netmask)
                ipv4.mask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
            adapter.ipv4.append(ipv4);
        }
    }
    ::freeifaddrs(all);
    return list;
}
