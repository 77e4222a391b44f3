/*
 * Shows the media settings in check boxes, a list and a number box, and moves them between these
 * controls and the session. Values reported by settingsRead are spread over the controls by
 * showMediaSettings(); for a write, mediaSettingsOfControls() gathers them into one
 * MediaSettingValues, which goes to App_WriteSettings(). The write button starts disabled and a
 * successful read enables it, so a read comes before the first write.
 */
#include "ui/AdvancedSettingsPage.h"

#include "session/PrinterSession.h"
#include "ui/PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

AdvancedSettingsPage::AdvancedSettingsPage(const WindowLink& link) : WindowPage(link, "AdvancedTabPage") {
    onReport(&session.media, &MediaSettings::settingsRead,
             [this](const MediaSettingValues& settings) { showMediaSettings(settings); });
}

void AdvancedSettingsPage::build() {
    FeaturesGroupBox = group(this, "FeaturesGroupBox", QStringLiteral("Features"), 6, 8, 631, 445);
    groupBox1 = group(FeaturesGroupBox, "groupBox1", QString(), 6, 21, 279, 89);
    PPSCheckBox = check(groupBox1, "PPSCheckBox", QStringLiteral("Manual PPS"), 6, 20, 252, 27);
    PPSComboBox = dropDown(groupBox1, "PPSComboBox", 6, 53, 202, 24);
    // The order matters: showMediaSettings() uses the PpsValue number as the index into this list,
    // so LOW, MEDIUM and HIGH must stay at 0, 1 and 2.
    PPSComboBox->addItems({QStringLiteral("LOW"), QStringLiteral("MEDIUM"), QStringLiteral("HIGH")});
    PPSComboBox->setEnabled(false);
    groupBox2 = group(FeaturesGroupBox, "groupBox2", QString(), 6, 116, 279, 100);
    SkewToleranceCheckBox =
        check(groupBox2, "SkewToleranceCheckBox", QStringLiteral("Skew tolerance"), 6, 21, 252, 27);
    SkewToleranceUpDown = numberBox(groupBox2, "SkewToleranceUpDown", 0.0, 5.0, 6, 64, 75, 22);
    SkewToleranceUpDown->setEnabled(false);
    label1 = label(groupBox2, "label1", QStringLiteral("(mm)"), 87, 66, 38, 16);
    label1->setBuddy(SkewToleranceUpDown);
    groupBox3 = group(FeaturesGroupBox, "groupBox3", QString(), 6, 222, 279, 48);
    PreloadCheckBox = check(groupBox3, "PreloadCheckBox", QStringLiteral("Auto preload"), 6, 15, 252, 27);
    groupBox7 = group(FeaturesGroupBox, "groupBox7", QString(), 6, 276, 279, 48);
    slowEdgeDetectionCheckbox =
        check(groupBox7, "slowEdgeDetectionCheckbox", QStringLiteral("slowEdgeDetection"), 6, 18, 267, 20);
    AdvFeaturesInfoTextBox = infoText(FeaturesGroupBox, "AdvFeaturesInfoTextBox", 297, 19, 323, 419);
    GetSettingsButton = button(this, "GetSettingsButton", QStringLiteral("READ SETTINGS"), 18, 459, 202, 36);
    SetSettingsButton =
        button(this, "SetSettingsButton", QStringLiteral("WRITE SETTINGS"), 383, 459, 202, 36);
    // Stays disabled until App_ReadSettings() has succeeded, so the controls' starting values
    // can't be written over settings nobody has read.
    SetSettingsButton->setEnabled(false);
    Advanced_logoutButton = pictureButton(this, "Advanced_logoutButton", "logout.svg", 595, 459, 36, 36);

    connect(Advanced_logoutButton, &QAbstractButton::clicked, this,
            [this] { Advanced_logoutButton_Click(); });
    // toggled comes for setChecked() as well as for clicks, so showMediaSettings() passes through
    // these handlers too. It does not come when the state stays the same, which is why build()
    // calls two of them itself at the end.
    connect(PPSCheckBox, &QCheckBox::toggled, this, [this] { PPSCheckBox_CheckedChanged(); });
    connect(SkewToleranceCheckBox, &QCheckBox::toggled, this,
            [this] { SkewToleranceCheckBox_CheckedChanged(); });
    connect(PreloadCheckBox, &QCheckBox::toggled, this, [this] { PreloadCheckBox_CheckedChanged(); });
    connect(GetSettingsButton, &QAbstractButton::clicked, this, [this] { GetSettingsButton_Click(); });
    connect(SetSettingsButton, &QAbstractButton::clicked, this, [this] { SetSettingsButton_Click(); });
    // The lists follow their check boxes from the start: no PPS chosen, both disabled.
    PPSCheckBox_CheckedChanged();
    SkewToleranceCheckBox_CheckedChanged();
}

void AdvancedSettingsPage::applyCaptions() {
    FeaturesGroupBox->setTitle(Text("String_FeaturesGroupBox"));
    const std::pair<QAbstractButton*, const char*> captions[] = {
        {PPSCheckBox, "String_PPSCheckBox"},
        {SkewToleranceCheckBox, "String_SkewToleranceCheckBox"},
        {PreloadCheckBox, "String_PreloadCheckBox"},
        {SetSettingsButton, "String_SetSettingsButton"},
        {GetSettingsButton, "String_GetSettingsButton"},
        {slowEdgeDetectionCheckbox, "String_SlowEdgeDetectionCheckBox"},
    };
    for (const auto& [control, key] : captions)
        control->setText(displayText(Text(key)));
    AdvFeaturesInfoTextBox->setPlainText(displayText(Text("String_AdvFeaturesInfoTextBox")));
    setAccessibleNameOf(PPSComboBox, Text("String_PPSListName"));
    setAccessibleNameOf(SkewToleranceUpDown, Text("String_SkewToleranceFieldName"));
    setAccessibleNameOf(AdvFeaturesInfoTextBox, Text("String_FeatureNotesName"));
    Advanced_logoutButton->setAccessibleName(Text("String_LogoutButtonName"));
    Advanced_logoutButton->setToolTip(Advanced_logoutButton->accessibleName());
}

void AdvancedSettingsPage::showMediaSettings(const MediaSettingValues& settings) {
    SkewToleranceCheckBox->setChecked(settings.skewToleranceCheck);
    PreloadCheckBox->setChecked(settings.preload);
    slowEdgeDetectionCheckbox->setChecked(settings.slowEdgeDetection);
    // Automatic has no entry in the list. Unticking the box runs PPSCheckBox_CheckedChanged(),
    // which clears and disables the list; if the box was already unticked, the list is already in
    // that state.
    if (settings.pps == PpsValue::Automatic) {
        PPSCheckBox->setChecked(false);
    } else {
        PPSCheckBox->setChecked(true);
        PPSComboBox->setCurrentIndex(int(settings.pps));
    }
    // The setting counts tenths of a millimetre: 25 is shown as 2.5. The number box clamps a value
    // outside its range, and a later write would then send the clamped one.
    SkewToleranceUpDown->setValue(settings.skewToleranceTenths / 10.0);
}

MediaSettingValues AdvancedSettingsPage::mediaSettingsOfControls() const {
    MediaSettingValues settings;
    settings.pps = ppsFromControls(PPSCheckBox->isChecked(), PPSComboBox->currentIndex());
    settings.skewToleranceCheck = SkewToleranceCheckBox->isChecked();
    // Back to tenths: 2.3 becomes 23. Rounding keeps a product that lands just under a whole
    // number from losing a tenth. The value is taken even when the check box is off and the number
    // box disabled.
    settings.skewToleranceTenths = qRound(SkewToleranceUpDown->value() * 10.0);
    settings.preload = PreloadCheckBox->isChecked();
    settings.slowEdgeDetection = slowEdgeDetectionCheckbox->isChecked();
    return settings;
}

void AdvancedSettingsPage::GetSettingsButton_Click() {
    PrinterSession* s = &session;
    toSession([this, s] {
        // The button is changed through toWindow(), not from the session's work itself. A failed
        // read leaves the button as it was, so one enabled by an earlier read stays enabled.
        if (s->media.App_ReadSettings())
            toWindow([this] { SetSettingsButton->setEnabled(true); });
    });
}

void AdvancedSettingsPage::SetSettingsButton_Click() {
    // Done before the controls are gathered below, so without manual PPS ppsFromControls() is
    // given false and -1.
    if (!PPSCheckBox->isChecked())
        PPSComboBox->setCurrentIndex(-1);
    PrinterSession* s = &session;
    // The capture reads the controls here, in the click handler, before the work is handed over.
    // The session's work gets its own copy and touches no widget, and later edits on the page
    // don't change what is written.
    toSession([s, settings = mediaSettingsOfControls()] { s->media.App_WriteSettings(settings); });
}

void AdvancedSettingsPage::PPSCheckBox_CheckedChanged() {
    if (PPSCheckBox->isChecked()) {
        PPSComboBox->setEnabled(true);
    } else {
        // Unticking drops the choice: with HIGH chosen, unticking and ticking again gives an
        // enabled list at index -1, not 2.
        PPSComboBox->setCurrentIndex(-1);
        PPSComboBox->setEnabled(false);
    }
}

void AdvancedSettingsPage::SkewToleranceCheckBox_CheckedChanged() {
    // Unlike the PPS list, the number box keeps its value while disabled, so ticking again brings
    // the same tolerance back.
    SkewToleranceUpDown->setEnabled(SkewToleranceCheckBox->isChecked());
}

void AdvancedSettingsPage::PreloadCheckBox_CheckedChanged() {}

void AdvancedSettingsPage::Advanced_logoutButton_Click() {
    emit logoutClicked();
}

QList<QWidget*> AdvancedSettingsPage::serviceLockedControls() const {
    // The buttons exist only once build() has run; before that the list is empty, so callers get
    // no pointers to missing controls.
    if (!isBuilt())
        return {};
    return {GetSettingsButton, SetSettingsButton};
}
