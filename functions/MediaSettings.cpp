#include "app/Form1.h"
#include "functions/FlowRequest.h"
#include "functions/SettingsWord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

bool Form1::App_ReadSettings() {
    platform.cursor.setWait();
    qint32 word = 0;
    if (!runFlowForResult(flow::GetMediaSettings, word)) {
        platform.cursor.restore();
        return false;
    }
    const MediaSettings settings = decodeSettingsWord(word);
    SkewToleranceCheckBox->setChecked(settings.skewToleranceCheck);
    PreloadCheckBox->setChecked(settings.preload);
    slowEdgeDetectionCheckbox->setChecked(settings.slowEdgeDetection);
    if (settings.pps == PpsValue::Automatic) {
        PPSCheckBox->setChecked(false);
    } else {
        PPSCheckBox->setChecked(true);
        PPSComboBox->setCurrentIndex(int(settings.pps));
    }
    SkewToleranceUpDown->setValue(settings.skewToleranceTenths / 10.0);
    platform.cursor.restore();
    return true;
}

void Form1::App_WriteSettings() {
    platform.cursor.setWait();
    if (!PPSCheckBox->isChecked())
        PPSComboBox->setCurrentIndex(-1);
    MediaSettings settings;
    settings.pps = ppsFromControls(PPSCheckBox->isChecked(), PPSComboBox->currentIndex());
    settings.skewToleranceCheck = SkewToleranceCheckBox->isChecked();
    settings.skewToleranceTenths = qRound(SkewToleranceUpDown->value() * 10.0);
    settings.preload = PreloadCheckBox->isChecked();
    settings.slowEdgeDetection = slowEdgeDetectionCheckbox->isChecked();
    // Each setting is a request of its own; one the printer refuses is lost, the rest still go.
    for (const SettingWrite& write : settingsWrites(settings))
        runFlow(flow::SetMediaSetting, qint32(write.setting), write.value);
    platform.cursor.restore();
}

void Form1::GetSettingsButton_Click() {
    if (App_ReadSettings())
        SetSettingsButton->setEnabled(true);
}

void Form1::SetSettingsButton_Click() {
    App_WriteSettings();
}

void Form1::PPSCheckBox_CheckedChanged() {
    if (PPSCheckBox->isChecked()) {
        PPSComboBox->setEnabled(true);
    } else {
        PPSComboBox->setCurrentIndex(-1);
        PPSComboBox->setEnabled(false);
    }
}

void Form1::SkewToleranceCheckBox_CheckedChanged() {
    SkewToleranceUpDown->setEnabled(SkewToleranceCheckBox->isChecked());
}

void Form1::PreloadCheckBox_CheckedChanged() {}
