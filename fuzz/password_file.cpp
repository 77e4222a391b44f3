// libFuzzer target: the password file as it lies on disc: its first line and the line's kind.

#include "functions/AdminPassword.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString line = firstLineOfPasswordFile(bytes);
    if (line.contains(u'\r') || line.contains(u'\n'))
        __builtin_trap();
    const StoredPasswordKind kind = storedPasswordKind(line);
    if ((kind == StoredPasswordKind::None) != line.isEmpty())
        __builtin_trap();
    // A file written for a line reads back as that line (only hash lines are written).
    if (kind == StoredPasswordKind::Hash && firstLineOfPasswordFile(passwordFileContents(line)) != line)
        __builtin_trap();
    return 0;
}
