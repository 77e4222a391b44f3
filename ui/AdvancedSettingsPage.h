/*
 * Declares a window page that pairs a set of feature controls with handlers for its buttons and
 * check boxes. Settings go in through showMediaSettings and come back from
 * mediaSettingsOfControls, both as one MediaSettingValues. The control pointers are public and
 * start null, so code that reaches them must run after they have been assigned.
 */
#pragma once

#include "ui/WindowPage.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
// The forward declaration is enough even for the by-value return below, but a file that defines or
// calls mediaSettingsOfControls needs the full type.
struct MediaSettingValues;

// The administrator's media settings (PPS, skew tolerance, preload, slow edge detection), read
// from and written to the printer; the log-out button. The shell asks for the login first.
class AdvancedSettingsPage final : public WindowPage {
    Q_OBJECT

public:
    explicit AdvancedSettingsPage(const WindowLink& link);

    void GetSettingsButton_Click();
    void SetSettingsButton_Click();
    void PPSCheckBox_CheckedChanged();
    void SkewToleranceCheckBox_CheckedChanged();
    void PreloadCheckBox_CheckedChanged();
    void Advanced_logoutButton_Click();
    void showMediaSettings(const MediaSettingValues& settings);
    MediaSettingValues mediaSettingsOfControls() const;
    QList<QWidget*> serviceLockedControls() const override;

    QGroupBox* FeaturesGroupBox = nullptr;
    QGroupBox* groupBox1 = nullptr;
    QCheckBox* PPSCheckBox = nullptr;
    QComboBox* PPSComboBox = nullptr;
    QGroupBox* groupBox2 = nullptr;
    QCheckBox* SkewToleranceCheckBox = nullptr;
    QDoubleSpinBox* SkewToleranceUpDown = nullptr;
    QLabel* label1 = nullptr;
    QGroupBox* groupBox3 = nullptr;
    QCheckBox* PreloadCheckBox = nullptr;
    QGroupBox* groupBox7 = nullptr;
    QCheckBox* slowEdgeDetectionCheckbox = nullptr;
    QPlainTextEdit* AdvFeaturesInfoTextBox = nullptr;
    QPushButton* GetSettingsButton = nullptr;
    QPushButton* SetSettingsButton = nullptr;
    QToolButton* Advanced_logoutButton = nullptr;

signals:
    void logoutClicked();

protected:
    void build() override;
    void applyCaptions() override;
};
