/*
 * Translates media-handling settings between the printer's packed word, single write requests, the
 * page's PPS controls and the PPS words, keeping no state between calls.
 */
#include "functions/SettingsWord.h"

QString ppsWord(PpsValue pps) {
    switch (pps) {
    case PpsValue::Low:
        return QStringLiteral("low");
    case PpsValue::Medium:
        return QStringLiteral("medium");
    case PpsValue::High:
        return QStringLiteral("high");
    case PpsValue::Automatic:
        break;
    }
    // Reached for Automatic and for a value outside the enumeration.
    return QStringLiteral("auto");
}

MediaSettingValues decodeSettingsWord(qint32 word) {
    const quint32 bits = quint32(word);
    MediaSettingValues settings;
    settings.skewToleranceCheck = bits & 0x1u;
    settings.preload = bits & 0x2u;
    settings.slowEdgeDetection = bits & 0x4u;
    // The two-bit mask admits only 0 to 3, each a named PpsValue. For example, 0x5201 gives the
    // check on, High (2) and a tolerance of 20, which is 2.0 mm.
    settings.pps = PpsValue((bits >> 8) & 0x3u);
    settings.skewToleranceTenths = int((bits >> 10) & 0x1Fu);
    return settings;
}

QList<SettingWrite> settingsWrites(const MediaSettingValues& settings) {
    QList<SettingWrite> writes;
    writes.append({SettingNumber::Pps, int(settings.pps)});
    writes.append({SettingNumber::SkewToleranceCheck, settings.skewToleranceCheck ? 1 : 0});
    if (settings.skewToleranceCheck)
        writes.append({SettingNumber::SkewTolerance, settings.skewToleranceTenths});
    writes.append({SettingNumber::Preload, settings.preload ? 1 : 0});
    writes.append({SettingNumber::SlowEdgeDetection, settings.slowEdgeDetection ? 1 : 0});
    return writes;
}

PpsValue ppsFromControls(bool manual, int listIndex) {
    if (!manual || listIndex < 0 || listIndex > 2)
        return PpsValue::Automatic;
    // The cast relies on the list order matching the values of Low, Medium and High.
    return PpsValue(listIndex);
}
