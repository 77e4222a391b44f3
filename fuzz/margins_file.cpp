// libFuzzer target: a margins file or application list as it may lie on disc, the same bytes as
// a serial number reported by a printer (the margins file's name) and as firmware replies.

#include "functions/MarginWord.h"
#include "functions/MarginsFile.h"
#include "link/CommandFrame.h"
#include "state/IdentificationInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = margins::readLines(bytes);
    for (const QString& line : lines) {
        if (line.isEmpty() || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            __builtin_trap();
        const QString name = margins::entryName(line);
        if (const auto entry = margins::parseEntry(line)) {
            // What a save writes, a load reads back unchanged.
            const auto again = margins::parseEntry(margins::entryLine(name, *entry));
            if (!again || !(*again == *entry))
                __builtin_trap();
        }
        if (!name.isNull()) {
            const QString entry = margins::entryLine(name, {1, 2});
            const auto saved = margins::withEntry(lines, name, entry);
            if (saved && (saved->size() > margins::MaxFileLines || margins::findEntry(*saved, name) < 0))
                __builtin_trap();
            const auto deleted = margins::withoutEntries(lines, name);
            if (deleted && margins::findEntry(*deleted, name) >= 0)
                __builtin_trap();
        }
    }
    for (const QString& app : margins::readAppList(bytes)) {
        if (app.isEmpty() || app != app.trimmed())
            __builtin_trap();
    }

    // The file name stays one plain name inside the settings folder.
    const QString fileName =
        margins::marginsFileName(QStringLiteral("TarvelinwRT84"), QString::fromUtf8(bytes));
    for (const QChar c : fileName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() > 0x7E)
            __builtin_trap();
    }
    if (!fileName.endsWith(QLatin1String(".txt")) || fileName == QLatin1String(".."))
        __builtin_trap();

    const QString firmware = CommandFrame::replyValue(QString::fromLatin1(bytes));
    if (firmware.contains(QLatin1Char(';')) || firmware != firmware.trimmed())
        __builtin_trap();
    if (size >= 4) {
        quint32 word = 0;
        std::memcpy(&word, data, 4);
        const auto revision = identification::splitFlowRevision(qint32(word));
        if (revision.major > 255 || revision.minor > 255)
            __builtin_trap();
        for (auto layout : {margins::WordLayout::Older, margins::WordLayout::Current}) {
            const auto m = margins::decodeMarginWord(word, layout);
            if (qAbs(m.leftTenths) > 2047 || qAbs(m.topTenths) > 2047)
                __builtin_trap();
        }
    }
    return 0;
}
