#pragma once

// The fleet's settings as the operator changes them: poll interval, the longest pause for a
// silent printer, the low-level threshold, the silence before an alert and the history's
// retention. Each a labelled spin box with its Alt key and its bounds; OK takes them.

#include "fleet/FleetSettingsFile.h"
#include "resources/LangRes.h"

#include <QDialog>

class QSpinBox;

namespace fleetwindow {

class FleetSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    FleetSettingsDialog(const StringTable& texts, const fleet::FleetSettings& settings,
                        QWidget* parent = nullptr);
    // The shown values over `base` (what the dialog does not show stays).
    fleet::FleetSettings settings(fleet::FleetSettings base) const;

private:
    QSpinBox* interval_;
    QSpinBox* backoff_;
    QSpinBox* lowLevel_;
    QSpinBox* silence_;
    QSpinBox* retention_;
};

} // namespace fleetwindow
