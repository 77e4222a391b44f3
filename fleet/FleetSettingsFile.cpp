/*
 * Turns the fleet window's settings into key=value text and back. One table ties each numeric key
 * to its bounds and its field; comparing, formatting and parsing all walk it, so a number added
 * there is taken up by all three. The on/off notifications switch is handled by hand beside it.
 */
#include "fleet/FleetSettingsFile.h"

#include <QFile>

namespace fleet {

namespace {

// Each number of the file with its bounds and the field it sets.
struct Field {
    const char* key;
    SettingBounds bounds;
    // Returns a non-const reference because parsing writes through it; code holding const settings
    // has to make a copy before it can call this.
    int& (*access)(FleetWindowSettings&);
};

const Field fields[] = {
    {"interval_seconds", IntervalBounds,
     [](FleetWindowSettings& s) -> int& { return s.fleet.intervalSeconds; }},
    {"backoff_limit_seconds", BackoffBounds,
     [](FleetWindowSettings& s) -> int& { return s.fleet.backoffLimitSeconds; }},
    {"low_level_percent", LowLevelBounds,
     [](FleetWindowSettings& s) -> int& { return s.fleet.thresholds.lowLevelPercent; }},
    {"silence_alert_minutes", SilenceBounds,
     [](FleetWindowSettings& s) -> int& { return s.fleet.notAnsweringAlertMinutes; }},
    {"retention_days", RetentionBounds,
     [](FleetWindowSettings& s) -> int& { return s.fleet.retention.days; }},
};

} // namespace

bool FleetWindowSettings::operator==(const FleetWindowSettings& other) const {
    FleetWindowSettings a = *this;
    FleetWindowSettings b = other;
    // Only the fields in the table and notifications count: a difference in another member of
    // fleet would go unnoticed.
    for (const Field& f : fields)
        if (f.access(a) != f.access(b))
            return false;
    return notifications == other.notifications;
}

QByteArray formatFleetSettings(const FleetWindowSettings& settings) {
    FleetWindowSettings copy = settings;
    QByteArray out;
    for (const Field& f : fields)
        out += QByteArray(f.key) + '=' + QByteArray::number(f.access(copy)) + '\n';
    out += QByteArray("notifications=") + (settings.notifications ? "on" : "off") + '\n';
    return out;
}

FleetWindowSettings parseFleetSettings(const QByteArray& content, QStringList* problems) {
    FleetWindowSettings settings;
    auto tell = [problems](const QString& line) {
        if (problems)
            *problems << line;
    };
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals).trimmed();
        // A line without '=' leaves value empty, which neither the on/off test nor toInt accepts,
        // so the line is reported and changes nothing.
        const QByteArray value = equals < 0 ? QByteArray() : line.mid(equals + 1).trimmed();
        const QString shown = QString::fromUtf8(line.left(80));
        if (key == "notifications") {
            if (value == "on" || value == "off")
                settings.notifications = value == "on";
            else
                tell(QStringLiteral("%1: on or off").arg(shown));
            continue;
        }
        const Field* field = nullptr;
        for (const Field& f : fields)
            if (key == f.key)
                field = &f;
        if (!field) {
            tell(QStringLiteral("%1: no such setting").arg(shown));
            continue;
        }
        bool ok = false;
        const int number = value.toInt(&ok);
        // Both bounds are allowed: interval_seconds takes 1 and 86400, while 0 or 90000 is
        // reported. Nothing is clamped, so the field keeps what it had: its default, or the value
        // of an earlier valid line with the same key.
        if (!ok || number < field->bounds.low || number > field->bounds.high) {
            tell(QStringLiteral("%1: out of %2 to %3")
                     .arg(shown)
                     .arg(field->bounds.low)
                     .arg(field->bounds.high));
            continue;
        }
        field->access(settings) = number;
    }
    return settings;
}

// The folder is joined without a separator, so settingsPath has to end in one.
QString fleetSettingsFile(const QString& settingsPath) {
    return settingsPath + QStringLiteral("FleetSettings.txt");
}

FleetWindowSettings loadFleetSettings(const QString& path, QString* error) {
    // A missing file is no error: `error` stays untouched, so a caller that passes an empty string
    // can take text in it as a failed read.
    if (!QFile::exists(path))
        return {};
    QByteArray content;
    QString why;
    if (!readSettingsFile(path, content, why, 64 * 1024)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return {};
    }
    return parseFleetSettings(content);
}

std::optional<FileFault> saveFleetSettings(const QString& path, const FleetWindowSettings& settings) {
    return saveFileAtomically(path, formatFleetSettings(settings));
}

} // namespace fleet
