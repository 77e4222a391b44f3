// libFuzzer target: the printer's replies that the service routines read as numbers (alignment
// results, cleaning intensities).

#include "functions/ServiceRules.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<qint32> value = service::replyNumber(reply)) {
        // A number read back must stand before the first ";" of the reply.
        const QString before = reply.left(reply.indexOf(QLatin1Char(';')));
        if (!before.contains(QString::number(qAbs(qint64(*value))).right(1)))
            __builtin_trap();
    }
    const int intensity = service::intensityFromReply(reply);
    if (intensity < 0 || intensity > 0xFFF)
        __builtin_trap();
    return 0;
}
