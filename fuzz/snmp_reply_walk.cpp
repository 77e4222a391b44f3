// libFuzzer target: the walk of an SNMP GetResponse datagram, as any host on the LAN may send.

#include "net/SnmpMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> value = SnmpMessage::deviceIdValue(datagram);
    if (value && value->size() > datagram.size())
        __builtin_trap(); // the value can only come from inside the datagram
    SnmpMessage::deviceIdString(datagram);
    qsizetype position = 0;
    if (const std::optional<qsizetype> length = SnmpMessage::readLength(datagram, position))
        if (position > datagram.size() || *length < 0)
            __builtin_trap();
    return 0;
}
