#pragma once

#include "ui/WindowPage.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
struct PrinterIdentification;

// The printer's manufacturer, model, serial number, firmware and MAC address, read again by the
// refresh button. A new button of this page goes into build() below the group and takes its
// caption in applyCaptions(); the values shown are the labels' texts.
class PrinterIdPage final : public WindowPage {
    Q_OBJECT

public:
    explicit PrinterIdPage(const WindowLink& link);

    void PrinterIDRefreshButton_Click();
    // The service report of the printer into a PDF or JSON file the operator chooses (report/).
    void SaveReportButton_Click();
    void showPrinterIdentification(const PrinterIdentification& page);

    QGroupBox* PrinterIDGroupBox = nullptr;
    QLabel* MfgCaptionLabel = nullptr;
    QLabel* ModelCaptionLabel = nullptr;
    QLabel* SerialCaptionLabel = nullptr;
    QLabel* MfgLabel = nullptr;
    QLabel* ModelNameLabel = nullptr;
    QLabel* SerialLabel = nullptr;
    QLabel* FmwCaptionLabel = nullptr;
    QLabel* PrinterMACCaptionLabel = nullptr;
    QLabel* FmwLabel = nullptr;
    QLabel* MacAddrLabel = nullptr;
    QToolButton* PrinterIDRefreshButton = nullptr;
    QPushButton* SaveReportButton = nullptr;

protected:
    void build() override;
    void applyCaptions() override;
};
