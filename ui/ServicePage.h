#pragma once

#include "ui/WindowPage.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

// The service routines: alignment, cleaning, test pages, page count, the motor's recovery.
class ServicePage final : public WindowPage {
    Q_OBJECT

public:
    explicit ServicePage(const WindowLink& link);

    void APAButton_Click();
    void VizizuButton_Click();
    void PHServiceButton_Click();
    void NozzlePatternButton_Click();
    void NWConfigButton_Click();
    void StrongCleanButton_Click();
    void PageCountButton_Click();
    void SpitOnPaperButton_Click();
    void VezorStallButton_Click();
    // One of service::Type, run on the session's thread.
    void runServiceRoutine(int routine);
    QList<QWidget*> serviceLockedControls() const override;

    QGroupBox* ServiceGroupBox = nullptr;
    QPushButton* APAButton = nullptr;
    QPushButton* VizizuButton = nullptr;
    QPushButton* PHServiceButton = nullptr;
    QPushButton* StrongCleanButton = nullptr;
    QPushButton* VezorStallButton = nullptr;
    QPushButton* PageCountButton = nullptr;
    QPushButton* NozzlePatternButton = nullptr;
    QPushButton* NWConfigButton = nullptr;
    QPushButton* SpitOnPaperButton = nullptr;
    QPlainTextEdit* ServiceInfoTextBox = nullptr;

protected:
    void build() override;
    void applyCaptions() override;
};
