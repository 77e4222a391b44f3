#pragma once

// The printer's media-handling settings as they travel in flow requests: one packed word read
// back (flow selector 4), one request per setting written (flow selector 3).

#include <QList>
#include <QString>
#include <QtGlobal>

// PPS (printhead-to-media distance) as the printer numbers it.
enum class PpsValue { Low = 0, Medium = 1, High = 2, Automatic = 3 };
// Its word on the command line and in JSON: "low", "medium", "high", "auto".
QString ppsWord(PpsValue pps);

struct MediaSettingValues {
    bool skewToleranceCheck = false;
    bool preload = false;
    bool slowEdgeDetection = false;
    PpsValue pps = PpsValue::Automatic;
    int skewToleranceTenths = 0; // tenths of a millimetre

    bool operator==(const MediaSettingValues&) const = default;
};

// Bits 0 to 2: skew check, preload, slow edge detection; bits 8 and 9: PPS; bits 10 to 14:
// tolerance in tenths of a millimetre. Every other bit is ignored.
MediaSettingValues decodeSettingsWord(qint32 word);

// Setting numbers of the write request (argument A of flow selector 3).
enum class SettingNumber {
    Pps = 1,
    SkewToleranceCheck = 2,
    SkewTolerance = 3,
    Preload = 5,
    SlowEdgeDetection = 6
};

struct SettingWrite {
    SettingNumber setting;
    int value;

    bool operator==(const SettingWrite&) const = default;
};

// The requests that store `settings`, in the order the printer expects them. The tolerance
// goes out only with the check on, so there are four or five requests.
QList<SettingWrite> settingsWrites(const MediaSettingValues& settings);

// The PPS the page stands for: the chosen list entry (0 LOW, 1 MEDIUM, 2 HIGH) while PPS is
// set by hand, automatic otherwise, also when no entry is chosen.
PpsValue ppsFromControls(bool manual, int listIndex);
