// libFuzzer target: the LAN texts that come from files and from the operator: "printer.lst", the
// address rule of the address change, an address text's value, a list entry's address, the set
// command.

#include "net/IpAddress.h"
#include "net/IpTextRules.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const IpPrinter& printer : parsePrinterList(bytes))
        printer.ToString();

    const QString text = QString::fromUtf8(bytes);
    const std::optional<QString> value = lan::addressValue(text);
    if (value) {
        // A value is what the system reads: four pieces of at most three digits, none led by 0.
        const QStringList pieces = value->split(QLatin1Char('.'));
        if (pieces.size() != 4)
            __builtin_trap();
        for (const QString& piece : pieces)
            if (piece.isEmpty() || piece.size() > 3 || (piece.size() > 1 && piece[0] == u'0') ||
                piece.toInt() > 255)
                __builtin_trap();
        // Every text with a value passes the address change's rule.
        if (!is_valid_ip(text.trimmed().toUtf8()))
            __builtin_trap();
        if (lan::addressValue(*value) != value)
            __builtin_trap();
    }
    // The address of an entry made from any serial is the address it was made with.
    if (lan::entryAddress(lan::discoveredEntry(text, QStringLiteral("10.0.0.7"))) != u"10.0.0.7")
        __builtin_trap();
    lan::entryAddress(text);
    if (const auto command = lan::setIpCommand(bytes, bytes);
        command && command->size() + 1 > lan::SetIpCommandRoom)
        __builtin_trap();
    return 0;
}
