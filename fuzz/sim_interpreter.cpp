// libFuzzer target: the virtual printer's interpreter, given any bytes a host may send to port
// 9100, split at an arbitrary point.

#include "platform/fakes/FakeClock.h"
#include "sim/VirtualPrinter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    FakeClock clock;
    sim::VirtualPrinter printer(clock);
    const qsizetype split = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    printer.receive(bytes.left(split));
    printer.receive(bytes.mid(split));
    clock.advance(3600 * 1000);
    printer.model().deviceIdString();
    if (printer.valueStack().size() > 64 || printer.takeReply(1 << 20).size() > (1 << 20))
        __builtin_trap();
    return 0;
}
