// libFuzzer target: the virtual printer's SNMP agent, given any datagram a host may send it.

#include "platform/fakes/FakeClock.h"
#include "sim/Ber.h"
#include "sim/SnmpAgent.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    static FakeClock clock;
    static sim::PrinterModel model(clock);
    const sim::SnmpExchange exchange = sim::answerSnmp(datagram, "public", model);
    if (exchange.reply) {
        // Whatever the agent sends must itself be one well-formed element.
        qsizetype position = 0;
        if (!sim::ber::read(*exchange.reply, position) || position != exchange.reply->size())
            __builtin_trap();
    }
    return 0;
}
