// libFuzzer target: the check of what the ping socket receives, as any host may send it. The first
// byte chooses the socket (raw or unprivileged), the next four our identifier and sequence.

#include "platform/linux/PingLinux.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const bool raw = data[0] & 1;
    const quint16 identifier = quint16(data[1] << 8 | data[2]);
    const quint16 sequence = quint16(data[3] << 8 | data[4]);
    // A buffer of exactly the datagram's size, so that a read past its end is found.
    const std::vector<char> datagram(data + 5, data + size);
    const QByteArrayView view(datagram.data(), qsizetype(datagram.size()));
    const bool reply = PingLinux::isEchoReplyTo(view, raw, identifier, sequence);
    if (!reply)
        return 0;
    // A reply is an echo reply (type 0) with our sequence, behind an IP header of 20 bytes or more
    // on the raw socket; there with our identifier too.
    const qsizetype icmp = raw ? (quint8(view[0]) & 0x0F) * 4 : 0;
    if ((raw && icmp < 20) || view.size() < icmp + 8 || view[icmp] != 0 ||
        quint16(quint8(view[icmp + 6]) << 8 | quint8(view[icmp + 7])) != sequence ||
        (raw && quint16(quint8(view[icmp + 4]) << 8 | quint8(view[icmp + 5])) != identifier))
        __builtin_trap();
    // The payload decides nothing.
    if (!PingLinux::isEchoReplyTo(view.first(icmp + 8), raw, identifier, sequence))
        __builtin_trap();
    return 0;
}
