#pragma once

// The fleet's settings kept between runs of the window: the settings folder's
// FleetSettings.txt, a "key=value" a line, written atomically. A value missing, unreadable or out
// of its range keeps its default and is named, so that a hand-edited file never stops the window.

#include "fleet/FleetMonitor.h"
#include "link/SettingsFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace fleet {

struct FleetWindowSettings {
    FleetSettings fleet;
    bool notifications = true;
    bool operator==(const FleetWindowSettings& other) const;
};

// The bounds of each number, for the file, the dialog and the command-line tool's options.
struct SettingBounds {
    int low;
    int high;
};
inline constexpr SettingBounds IntervalBounds{1, 86400};
inline constexpr SettingBounds BackoffBounds{1, 86400};
inline constexpr SettingBounds LowLevelBounds{0, 100};
inline constexpr SettingBounds SilenceBounds{1, 7 * 24 * 60};
inline constexpr SettingBounds RetentionBounds{1, 36500};

QByteArray formatFleetSettings(const FleetWindowSettings& settings);
// `problems`: a line for each value left at its default ("interval=0: out of 1 to 86400").
FleetWindowSettings parseFleetSettings(const QByteArray& content, QStringList* problems = nullptr);

QString fleetSettingsFile(const QString& settingsPath); // FOLDER/wRT84Ref/FleetSettings.txt
// No file yet: the defaults. A file that cannot be read: the defaults and the reason in `error`.
FleetWindowSettings loadFleetSettings(const QString& path, QString* error = nullptr);
std::optional<FileFault> saveFleetSettings(const QString& path, const FleetWindowSettings& settings);

} // namespace fleet
