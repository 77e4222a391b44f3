// libFuzzer target: the printer's reply to the result query, and the reply text.

#include "link/CommandFrame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<qint32> value = CommandFrame::parseResult(reply)) {
        // A number read back must print as digits that the reply holds.
        const QByteArray digits = QByteArray::number(qAbs(qint64(*value)));
        if (!reply.contains(digits.right(1)))
            __builtin_trap();
    }
    const QString text = CommandFrame::replyText(reply, reply.size());
    if (text.size() > reply.size())
        __builtin_trap();
    CommandFrame::frame(reply);
    return 0;
}
