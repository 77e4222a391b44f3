// libFuzzer target: the virtual printer's profile text and its control lines, as a tester types
// them.

#include "platform/fakes/FakeClock.h"
#include "sim/Profile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    FakeClock clock;
    sim::VirtualPrinter printer(clock);
    QString error;
    sim::loadProfileText(printer.model(), text, &error);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && sim::runControlCommand(printer, line).isEmpty())
            __builtin_trap(); // every command gets an answer line, "error: ..." at worst
        clock.advance(100);
    }
    return 0;
}
