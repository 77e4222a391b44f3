#pragma once

// The printer's media-handling settings (PPS, skew check and tolerance, preload, slow edge
// detection), read and written as one value; the window fills its controls from it.

#include "functions/SettingsWord.h"
#include "link/Outcome.h"

#include <QObject>

#include <optional>

struct SessionContext;
class FlowCommands;

class MediaSettings : public QObject {
    Q_OBJECT

public:
    MediaSettings(SessionContext& context, FlowCommands& flows, OutcomeLog& outcomes);

    // Done when the printer answered; the values are in lastRead and settingsRead is emitted.
    Outcome App_ReadSettings();
    // One request per setting; one the printer refuses does not stop the rest. The operator is
    // told which settings were not stored. Done when every request went out; otherwise Failed
    // (SettingsStore), or the first refusal when none went out. Either way settingsStored and
    // settingsNotStored name them (SettingNumber values).
    Outcome App_WriteSettings(const MediaSettingValues& settings);

    std::optional<MediaSettingValues> lastRead;

signals:
    void settingsRead(const MediaSettingValues& settings);

private:
    SessionContext& context_;
    FlowCommands& flows_;
    OutcomeLog& outcomes_;
};
