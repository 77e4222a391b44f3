#pragma once

#include "ui/WindowPage.h"

class QFrame;
class QGroupBox;
class QLabel;
struct StatusPageTexts;

// The printheads' and inks' part numbers, health and levels, and the printer's error and media
// messages. The poll refreshes it while it is the page shown.
class StatusPage final : public WindowPage {
    Q_OBJECT

public:
    explicit StatusPage(const WindowLink& link);

    void showStatusPage(const StatusPageTexts& page);
    // The health words, levels and messages cleared: the printer is not found.
    void showPrinterGone();

    QGroupBox* SupplyStatusGroupBox = nullptr;
    QLabel* KY_PH_PartNumLabel = nullptr;
    QFrame* panel2 = nullptr;
    QLabel* KYPenPic = nullptr;
    QLabel* KYPenHealthLabel = nullptr;
    QLabel* MC_PH_PartNumLabel = nullptr;
    QFrame* panel4 = nullptr;
    QLabel* MCPenPic = nullptr;
    QLabel* MCPenHealthLabel = nullptr;
    QLabel* K_Ink_PartNumLabel = nullptr;
    QFrame* panel6 = nullptr;
    QLabel* KInkPic = nullptr;
    QLabel* KInkHealthLabel = nullptr;
    QLabel* KInkLevelLabel = nullptr;
    QLabel* Y_Ink_PartNumLabel = nullptr;
    QFrame* panel3 = nullptr;
    QLabel* YInkPic = nullptr;
    QLabel* YInkHealthLabel = nullptr;
    QLabel* YInkLevelLabel = nullptr;
    QLabel* M_Ink_PartNumLabel = nullptr;
    QFrame* panel7 = nullptr;
    QLabel* MInkPic = nullptr;
    QLabel* MInkHealthLabel = nullptr;
    QLabel* MInkLevelLabel = nullptr;
    QLabel* C_Ink_PartNumLabel = nullptr;
    QFrame* panel5 = nullptr;
    QLabel* CInkPic = nullptr;
    QLabel* CInkHealthLabel = nullptr;
    QLabel* CInkLevelLabel = nullptr;
    QGroupBox* ErrorStatusGroupBox = nullptr;
    QLabel* PrinterErrorInfoLabel = nullptr;
    QLabel* PrinterStatusInfoLabel = nullptr;

protected:
    void build() override;
    void applyCaptions() override;
};
