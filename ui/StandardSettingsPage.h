#pragma once

#include "ui/WindowPage.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The margin wizard: read the margins (of the printer or of a saved application), adjust and
// write them, save them under an application's name; and the application list.
class StandardSettingsPage final : public WindowPage {
    Q_OBJECT

public:
    explicit StandardSettingsPage(const WindowLink& link);

    void App_CopyAppListToEditList();
    void App_AppListComboAddItem();
    void App_AppListComboDeleteItem();
    void App_MarginMenuNext();
    void App_MarginMenuBack();
    void MarginReadButton_Click();
    void MarginWriteButton_Click();
    void PrinterRadioButton_CheckedChanged();
    void AppRadioButton_CheckedChanged();
    void AppListComboBox_SelectedIndexChanged();
    void LeftMarginUpDown_ValueChanged();
    void TopMarginUpDown_ValueChanged();
    void ApplistEditCheckBox_CheckedChanged();
    void AppListAddButton_Click();
    void AppListDeleteButton_Click();
    void AppListSaveButton_Click();
    void NextButton_Click();
    void BackButton_Click();
    void LeftMarginButton_Click();
    void TopMarginButton_Click();
    QList<QWidget*> serviceLockedControls() const override;

    QGroupBox* MarginGroupBox = nullptr;
    QFrame* panel1 = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* NextButton = nullptr;
    QTabWidget* MarginTabControl = nullptr;
    QWidget* ReadTabPage = nullptr;
    QWidget* SetTabPage = nullptr;
    QWidget* ListTabPage = nullptr;
    QFrame* panel13 = nullptr;
    QRadioButton* PrinterRadioButton = nullptr;
    QRadioButton* AppRadioButton = nullptr;
    QFrame* AppMarginPanel = nullptr;
    QLabel* AppListLabel = nullptr;
    QComboBox* AppListComboBox = nullptr;
    QFrame* panel12 = nullptr;
    QLabel* TopMarginValLabel = nullptr;
    QLabel* LeftMarginValLabel = nullptr;
    QFrame* panel9 = nullptr;
    QLabel* label2 = nullptr;
    QPushButton* MarginReadButton = nullptr;
    QDoubleSpinBox* LeftMarginUpDown = nullptr;
    QLabel* label5 = nullptr;
    QDoubleSpinBox* TopMarginUpDown = nullptr;
    QLabel* label4 = nullptr;
    QFrame* panel8 = nullptr;
    QLabel* MarginPageLabel = nullptr;
    QLabel* UpPicBox = nullptr;
    QLabel* DownPicBox = nullptr;
    QLabel* LeftPicBox = nullptr;
    QLabel* RightPicBox = nullptr;
    QPushButton* TopMarginButton = nullptr;
    QPushButton* LeftMarginButton = nullptr;
    QPushButton* MarginWriteButton = nullptr;
    QFrame* panel11 = nullptr;
    QLabel* AppListSaveLabel = nullptr;
    QComboBox* AppListSaveComboBox = nullptr;
    QPushButton* AppListSaveButton = nullptr;
    QCheckBox* ApplistEditCheckBox = nullptr;
    QFrame* ApplistComboEditPanel = nullptr;
    QComboBox* AppListEditComboBox = nullptr; // editable
    QPushButton* AppListAddButton = nullptr;
    QPushButton* AppListDeleteButton = nullptr;
    QLabel* MarginListCreateLabel = nullptr;

protected:
    void build() override;
    void applyCaptions() override;

private:
    void showMarginsWritten(int type, qint32 left, qint32 top);
};
