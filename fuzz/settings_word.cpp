// libFuzzer target: the printer's reply to the media-settings query, the settings read from its
// word, and the writes that store them again, as the virtual printer takes them.

#include "functions/SettingsWord.h"
#include "link/CommandFrame.h"
#include "platform/fakes/FakeClock.h"
#include "sim/PrinterModel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<qint32> word = CommandFrame::parseResult(reply);
    if (!word && size >= 4) { // any word at all, not only those a short reply spells
        qint32 raw;
        std::memcpy(&raw, data, sizeof raw);
        word = raw;
    }
    if (!word)
        return 0;
    const MediaSettingValues settings = decodeSettingsWord(*word);
    if (int(settings.pps) < 0 || int(settings.pps) > 3 || settings.skewToleranceTenths < 0 ||
        settings.skewToleranceTenths > 31)
        __builtin_trap();

    // Written back unchanged, the printer takes every request and reads back the same settings;
    // the tolerance goes out (and so comes back) only with the check on.
    const QList<SettingWrite> writes = settingsWrites(settings);
    if (writes.size() != (settings.skewToleranceCheck ? 5 : 4))
        __builtin_trap();
    FakeClock clock;
    sim::PrinterModel printer(clock);
    for (const SettingWrite& write : writes)
        if (!printer.setSetting(int(write.setting), write.value))
            __builtin_trap();
    MediaSettingValues stored = decodeSettingsWord(printer.settingsWord());
    if (!settings.skewToleranceCheck)
        stored.skewToleranceTenths = settings.skewToleranceTenths;
    if (!(stored == settings))
        __builtin_trap();
    return 0;
}
