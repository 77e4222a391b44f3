// libFuzzer target: a traffic recording as a technician may have edited it.

#include "platform/TrafficRecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const traffic::Parsed parsed = traffic::parse(text);
    if (!parsed.error.isEmpty() && !parsed.error.startsWith(QLatin1String("line ")))
        __builtin_trap();
    const int lines = int(text.count('\n')) + 1;
    QByteArray written;
    for (const traffic::Event& event : parsed.events) {
        if (event.line < 1 || event.line > lines)
            __builtin_trap();
        written += traffic::formatEvent(event);
    }
    // What was read is written again so that it reads back the same.
    const traffic::Parsed again = traffic::parse(written);
    if (!again.error.isEmpty() || again.events != parsed.events)
        __builtin_trap();
    // Any bytes survive escaping.
    if (traffic::unescapeText(traffic::escapeText(text)) != text)
        __builtin_trap();
    return 0;
}
