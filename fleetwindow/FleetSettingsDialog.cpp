/*
 * Builds a form of five spin boxes from the current fleet settings and reads them back into a
 * settings value. The constructor gives each box its range and value and keeps a pointer to it,
 * and settings() later reads the same boxes. Nothing is written to the caller's settings here: OK
 * and Cancel only end the dialog as accepted or rejected, and the caller decides what becomes of
 * the result.
 */
#include "fleetwindow/FleetSettingsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fleetwindow {

FleetSettingsDialog::FleetSettingsDialog(const StringTable& texts, const fleet::FleetSettings& settings,
                                         QWidget* parent)
    : QDialog(parent) {
    // The string table is used only while the constructor runs, so an open dialog keeps its
    // language.
    auto text = [&texts](const char* key) { return texts.GetString(QString::fromLatin1(key)); };
    setObjectName(QStringLiteral("fleetSettings"));
    setWindowTitle(text("Fleet_SettingsTitle"));
    auto* form = new QFormLayout;
    auto row = [&](const char* key, const char* name, fleet::SettingBounds bounds, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        // The range goes in before the value, because a spin box clamps to its current range, 0 to
        // 99 by default: 300 set first would end as 99.
        box->setRange(bounds.low, bounds.high);
        box->setValue(value);
        auto* label = new QLabel(text(key), this);
        label->setBuddy(box);
        // The label without its Alt-key marker is the box's name for a screen reader.
        box->setAccessibleName(QString(text(key)).remove(QLatin1Char('&')));
        form->addRow(label, box);
        return box;
    };
    interval_ =
        row("Fleet_SettingInterval", "fleetInterval", fleet::IntervalBounds, settings.intervalSeconds);
    backoff_ =
        row("Fleet_SettingBackoff", "fleetBackoff", fleet::BackoffBounds, settings.backoffLimitSeconds);
    lowLevel_ = row("Fleet_SettingLowLevel", "fleetLowLevel", fleet::LowLevelBounds,
                    settings.thresholds.lowLevelPercent);
    silence_ =
        row("Fleet_SettingSilence", "fleetSilence", fleet::SilenceBounds, settings.notAnsweringAlertMinutes);
    retention_ =
        row("Fleet_SettingRetention", "fleetRetention", fleet::RetentionBounds, settings.retention.days);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text("OKText"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text("String_CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Works on its own copy of `base`, so the caller's object stays as it was until the result is
// assigned.
fleet::FleetSettings FleetSettingsDialog::settings(fleet::FleetSettings base) const {
    base.intervalSeconds = interval_->value();
    base.backoffLimitSeconds = backoff_->value();
    base.thresholds.lowLevelPercent = lowLevel_->value();
    base.notAnsweringAlertMinutes = silence_->value();
    base.retention.days = retention_->value();
    return base;
}

} // namespace fleetwindow
