/*
 * Connects the identification, media settings and service routine controls of the window to the
 * printer session. A click handler packs its work into a lambda for `toSession`, and results come
 * back through `toWindow` or through the signals followed in `wireServiceButtons`, which fill the
 * widgets. Media settings travel as a plain value struct, so the session work needs no widget
 * access. While a service routine runs, `runningChanged` keeps a set of buttons disabled and later
 * restores those that were enabled before.
 */
#include "app/Form1.h"
#include "functions/ServiceRules.h"
#include "session/PrinterSession.h"
#include "ui/SessionSignals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <initializer_list>
#include <utility>

// ------------------------------------------------------------------- identification page

void Form1::PrinterIDRefreshButton_Click() {
    PrinterSession* s = &session;
    toSession([s] { s->identification.App_GetPrinterID(); });
}

void Form1::showPrinterIdentification(const PrinterIdentification& page) {
    MfgLabel->setText(page.manufacturer);
    ModelNameLabel->setText(page.model);
    SerialLabel->setText(page.serial);
    FmwLabel->setText(page.firmwareLine);
    MacAddrLabel->setText(page.macAddress);
}

// ----------------------------------------------------------------------- media settings

void Form1::showMediaSettings(const MediaSettingValues& settings) {
    SkewToleranceCheckBox->setChecked(settings.skewToleranceCheck);
    PreloadCheckBox->setChecked(settings.preload);
    slowEdgeDetectionCheckbox->setChecked(settings.slowEdgeDetection);
    // Automatic is shown as an unchecked box with no row to select. Any other value doubles as the
    // row index in the combo box.
    if (settings.pps == PpsValue::Automatic) {
        PPSCheckBox->setChecked(false);
    } else {
        PPSCheckBox->setChecked(true);
        PPSComboBox->setCurrentIndex(int(settings.pps));
    }
    // The setting is held in whole tenths: 25 shows as 2.5, and `mediaSettingsOfControls` turns
    // 2.5 back into 25.
    SkewToleranceUpDown->setValue(settings.skewToleranceTenths / 10.0);
}

MediaSettingValues Form1::mediaSettingsOfControls() const {
    MediaSettingValues settings;
    settings.pps = ppsFromControls(PPSCheckBox->isChecked(), PPSComboBox->currentIndex());
    settings.skewToleranceCheck = SkewToleranceCheckBox->isChecked();
    // Rounding matters because the product is floating point; plain truncation could lose a tenth
    // when it lands just below a whole number.
    settings.skewToleranceTenths = qRound(SkewToleranceUpDown->value() * 10.0);
    settings.preload = PreloadCheckBox->isChecked();
    settings.slowEdgeDetection = slowEdgeDetectionCheckbox->isChecked();
    return settings;
}

void Form1::GetSettingsButton_Click() {
    PrinterSession* s = &session;
    // The write button is enabled only after a successful read, and that step goes back through
    // `toWindow` because it touches a widget.
    toSession([this, s] {
        if (s->media.App_ReadSettings())
            toWindow([this] { SetSettingsButton->setEnabled(true); });
    });
}

void Form1::SetSettingsButton_Click() {
    // Clear the row before the snapshot below, so an unchecked box reaches `ppsFromControls` as
    // false with index -1, not with a leftover selection.
    if (!PPSCheckBox->isChecked())
        PPSComboBox->setCurrentIndex(-1);
    PrinterSession* s = &session;
    // The init capture reads the controls at the click, so later edits in the window don't alter
    // what this job writes.
    toSession([s, settings = mediaSettingsOfControls()] { s->media.App_WriteSettings(settings); });
}

void Form1::PPSCheckBox_CheckedChanged() {
    if (PPSCheckBox->isChecked()) {
        PPSComboBox->setEnabled(true);
    } else {
        // Index -1 means no selection. Checking the box again therefore starts without a row until
        // one is chosen or a read sets it.
        PPSComboBox->setCurrentIndex(-1);
        PPSComboBox->setEnabled(false);
    }
}

void Form1::SkewToleranceCheckBox_CheckedChanged() {
    // Only editing is blocked. The number stays in the spin box and is still included in the
    // settings sent while the box is unchecked.
    SkewToleranceUpDown->setEnabled(SkewToleranceCheckBox->isChecked());
}

void Form1::PreloadCheckBox_CheckedChanged() {}

// ------------------------------------------------------------------------ service routines

void Form1::APAButton_Click() {
    runServiceRoutine(service::Alignment1);
}
void Form1::VizizuButton_Click() {
    runServiceRoutine(service::Alignment2);
}
void Form1::PHServiceButton_Click() {
    runServiceRoutine(service::AutoCleaning);
}
void Form1::NozzlePatternButton_Click() {
    runServiceRoutine(service::NozzlePattern);
}
void Form1::NWConfigButton_Click() {
    runServiceRoutine(service::NetworkConfig);
}
void Form1::StrongCleanButton_Click() {
    runServiceRoutine(service::StrongCleaning);
}
void Form1::PageCountButton_Click() {
    runServiceRoutine(service::PageCount);
}
void Form1::SpitOnPaperButton_Click() {
    runServiceRoutine(service::SpitOnPaper);
}
void Form1::VezorStallButton_Click() {
    PrinterSession* s = &session;
    toSession([s] {
        // Tested inside the job, not at the click, so it reflects the service's state when the job
        // runs. If a routine is running then, the click has no effect.
        if (!s->service.serviceRoutineRunning())
            s->service.App_SkewPinchMove(4);
    });
}

void Form1::runServiceRoutine(int routine) {
    PrinterSession* s = &session;
    toSession([s, routine] { s->service.App_ExecuteServiceCommands(routine); });
}

// Returns the window's own copy, last set by `runningChanged`, without asking the session.
bool Form1::serviceRoutineRunning() const {
    return serviceRunning_;
}

// The service buttons and everything that writes margins or settings. The two reads go too: a
// successful read enables its page's write button, which would reopen the door mid-routine.
void Form1::lockServiceControls(bool locked) {
    // Unlocking enables only what was enabled at lock time: a write button recorded as disabled
    // stays disabled. Clearing the list makes a repeated unlock do nothing.
    if (!locked) {
        for (const auto& [control, wasEnabled] : std::as_const(serviceLockedControls_)) {
            if (wasEnabled)
                control->setEnabled(true);
        }
        serviceLockedControls_.clear();
        return;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             APAButton, VizizuButton, PHServiceButton, NozzlePatternButton, NWConfigButton, StrongCleanButton,
             PageCountButton, SpitOnPaperButton, VezorStallButton, MarginReadButton, MarginWriteButton,
             LeftMarginButton, TopMarginButton, GetSettingsButton, SetSettingsButton, setIPandSubBtn}) {
        // Record the state before disabling, or each entry would read false and nothing would come
        // back. A second lock in a row only appends false entries, so the first ones still decide.
        serviceLockedControls_.append({control, control->isEnabled()});
        control->setEnabled(false);
    }
}

void Form1::wireServiceButtons() {
    const std::pair<QAbstractButton*, void (Form1::*)()> handlers[] = {
        {APAButton, &Form1::APAButton_Click},
        {VizizuButton, &Form1::VizizuButton_Click},
        {PHServiceButton, &Form1::PHServiceButton_Click},
        {NozzlePatternButton, &Form1::NozzlePatternButton_Click},
        {NWConfigButton, &Form1::NWConfigButton_Click},
        {StrongCleanButton, &Form1::StrongCleanButton_Click},
        {PageCountButton, &Form1::PageCountButton_Click},
        {SpitOnPaperButton, &Form1::SpitOnPaperButton_Click},
        {VezorStallButton, &Form1::VezorStallButton_Click},
        {PrinterIDRefreshButton, &Form1::PrinterIDRefreshButton_Click},
    };
    // `Qt::UniqueConnection` keeps a repeated connect from running a handler twice per click. It
    // works with member function pointers but not with lambdas, which is why the table holds the
    // former.
    for (const auto& [button, handler] : handlers)
        connect(button, &QAbstractButton::clicked, this, handler, Qt::UniqueConnection);

    follow(&session.service, &ServiceRoutines::runningChanged, this,
           [this](bool running) {
               // Set the flag before touching the buttons, so code reacting to their change
               // already sees the new state.
               serviceRunning_ = running;
               lockServiceControls(running);
           });
    follow(&session.identification, &IdentificationPage::printerIdRead, this,
           [this](const PrinterIdentification& page) { showPrinterIdentification(page); });
    follow(&session.media, &MediaSettings::settingsRead, this,
           [this](const MediaSettingValues& settings) { showMediaSettings(settings); });
}
