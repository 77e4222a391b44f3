/*
 * Wraps command texts in the byte frame sent to the printer and takes texts and numbers out of its
 * replies. tcpBlock pads what frame builds. For replies, replyText turns raw bytes into a string,
 * replyValue cuts a text value from such a string, and parseResult reads a number strictly. No
 * state is kept between calls.
 */
#include "link/CommandFrame.h"
#include "resources/TextLines.h"

#include <limits>

namespace CommandFrame {

namespace {
const QByteArray enterCommandMode("\x1b%P", 3);
// Two literals, because E is a hex digit and would otherwise join the \x1b escape. These 20 bytes
// and the 3 above add up to Overhead, on which the length limit rests.
const QByteArray leaveCommandMode("udw.quit;\x1b"
                                  "E\x1b%-12345X",
                                  20);
} // namespace

QByteArray commandText(const QByteArray& command) {
    const qsizetype end = command.indexOf('\0');
    return end < 0 ? command : command.left(end);
}

std::optional<QByteArray> frame(const QByteArray& command) {
    const QByteArray text = commandText(command);
    if (text.size() > MaxCommandLength)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() + Overhead);
    bytes += enterCommandMode;
    bytes += text;
    bytes += leaveCommandMode;
    return bytes;
}

std::optional<QByteArray> tcpBlock(const QByteArray& command) {
    std::optional<QByteArray> bytes = frame(command);
    // The padding length cannot fall below zero: the longest text, 233 bytes, gives a frame of 256
    // and a padding of 0.
    if (bytes)
        bytes->append(QByteArray(BlockSize - bytes->size(), '\0'));
    return bytes;
}

QString replyText(const QByteArray& buffer, qsizetype count) {
    const QByteArray bytes = buffer.left(qMax<qsizetype>(0, count));
    return QString::fromLatin1(commandText(bytes));
}

QString replyValue(const QString& reply) {
    const qsizetype end = reply.indexOf(QLatin1Char(';'));
    // Trimmed first, so that a trailing line end stays out; controls within are made visible.
    return textLines::visibleControls((end < 0 ? reply : reply.left(end)).trimmed());
}

std::optional<qint32> parseResult(const QByteArray& reply) {
    const qsizetype end = reply.indexOf(';');
    if (end < 0)
        return std::nullopt;
    const QByteArray text = reply.left(end).trimmed();
    qsizetype first = 0;
    qsizetype last = text.size();
    bool negative = false;
    int signs = 0;
    if (first < last && (text[first] == '-' || text[first] == '+')) {
        negative = text[first] == '-';
        ++first;
        ++signs;
    }
    if (first < last && (text[last - 1] == '-' || text[last - 1] == '+')) {
        negative = text[last - 1] == '-';
        --last;
        ++signs;
    }
    if (signs > 1 || first >= last)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = first; i < last; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested at each digit, so that a long row of digits cannot overflow 64 bits. 2147483648
        // passes here because "-2147483648;" is valid; without the minus the range test below
        // refuses it.
        if (value > qint64(1) << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return static_cast<qint32>(value);
}

} // namespace CommandFrame
