#include "app/Form1.h"
#include "state/SupplyRecords.h"

#include <QLabel>

namespace {
const QString lineBreak = QStringLiteral("\r\n");

// The texts are built with CR LF; a label breaks lines at LF alone.
QString shownLines(QString text) {
    return text.replace(lineBreak, QStringLiteral("\n"));
}

// " K", " C", " M", " Y" for each ink whose flag is set.
QString inkLetters(const supplies::InkFlags& flags) {
    QString letters;
    if (flags.K)
        letters += QStringLiteral(" K");
    if (flags.C)
        letters += QStringLiteral(" C");
    if (flags.M)
        letters += QStringLiteral(" M");
    if (flags.Y)
        letters += QStringLiteral(" Y");
    return letters;
}
} // namespace

bool Form1::Printer_GetPrintheadStatus(bool ReadDevID) {
    if (ReadDevID)
        GetDeviceID(PrinterDevIDStr);
    if (PrinterDevIDStr.isEmpty())
        return false;
    const auto status = supplies::readSupplyStatus(PrinterDevIDStr);
    if (!status)
        return false;

    KY_PenType = status->ky.penType;
    KY_PenHealth = status->ky.penHealth;
    MC_PenType = status->mc.penType;
    MC_PenHealth = status->mc.penHealth;
    auto store = [](const supplies::InkRecord& ink, int& type, int& trigger, int& health, int& oem,
                    int& level) {
        type = ink.inkType;
        trigger = ink.inkLevelTrig;
        health = ink.inkHealth;
        oem = ink.inkOEMField;
        level = ink.inkLevel;
    };
    store(status->k, K_InkType, K_inkLevelTrig, K_InkHealth, K_inkOEMField, K_inkLevel);
    store(status->c, C_InkType, C_inkLevelTrig, C_InkHealth, C_inkOEMField, C_inkLevel);
    store(status->m, M_InkType, M_inkLevelTrig, M_InkHealth, M_inkOEMField, M_inkLevel);
    store(status->y, Y_InkType, Y_inkLevelTrig, Y_InkHealth, Y_inkOEMField, Y_inkLevel);
    return true;
}

bool Form1::Printer_GetOEMDevStatus(bool ReadDevID) {
    if (ReadDevID)
        GetDeviceID(PrinterDevIDStr);
    if (PrinterMSString == u"INITIALIZING" || PrinterDevIDStr.isEmpty())
        return false;
    const auto status = supplies::readOemDeviceStatus(PrinterDevIDStr);
    if (!status)
        return false;

    WaitingForMediaRemoval = status->WaitingForMediaRemoval;
    RearSheetFeederSKU = status->RearSheetFeederSKU;
    MediaInFrontTray = status->MediaInFrontTray;
    WaitingForMediaInsert = status->WaitingForMediaInsert;
    NoGripOnMedia = status->NoGripOnMedia;
    MediaPreLoaded = status->MediaPreLoaded;
    ErrorRefilledInkK = status->refilledInk.K;
    ErrorRefilledInkC = status->refilledInk.C;
    ErrorRefilledInkM = status->refilledInk.M;
    ErrorRefilledInkY = status->refilledInk.Y;
    ErrorExpiredInkK = status->expiredInk.K;
    ErrorExpiredInkC = status->expiredInk.C;
    ErrorExpiredInkM = status->expiredInk.M;
    ErrorExpiredInkY = status->expiredInk.Y;
    ErrorWrongInkCodeK = status->wrongInkCode.K;
    ErrorWrongInkCodeC = status->wrongInkCode.C;
    ErrorWrongInkCodeM = status->wrongInkCode.M;
    ErrorWrongInkCodeY = status->wrongInkCode.Y;
    ErrorNoMedia = status->ErrorNoMedia;
    ErrorSkewTolerance = status->ErrorSkewTolerance;
    ErrorCodeVal = status->ErrorCodeVal;
    return true;
}

void Form1::App_DisplayPrinterStatusInfo() {
    showPrinterStatusInfo(true);
}

void Form1::showPrinterStatusInfo(bool readDeviceId) {
    const supplies::PartNumbers numbers = supplies::partNumbers(PrinterName);
    KY_PH_PartNumLabel->setText(numbers.ky);
    MC_PH_PartNumLabel->setText(numbers.mc);
    K_Ink_PartNumLabel->setText(numbers.k);
    Y_Ink_PartNumLabel->setText(numbers.y);
    M_Ink_PartNumLabel->setText(numbers.m);
    C_Ink_PartNumLabel->setText(numbers.c);

    if (Printer_GetPrintheadStatus(readDeviceId)) {
        auto showPrinthead = [this](QLabel* health, int type, int value) {
            const bool present = supplies::PrintheadRecord{type, value}.present();
            health->setText(Text(present ? supplies::printheadHealthKey(value) : supplies::MissingKey));
        };
        showPrinthead(KYPenHealthLabel, KY_PenType, KY_PenHealth);
        showPrinthead(MCPenHealthLabel, MC_PenType, MC_PenHealth);
        auto showInk = [this](QLabel* health, QLabel* level, int type, int value, int percent) {
            if (!supplies::InkRecord{type}.present()) {
                health->setText(Text(supplies::MissingKey));
                level->setText(QStringLiteral("xx"));
                return;
            }
            health->setText(Text(supplies::inkHealthKey(value)));
            level->setText(QStringLiteral(" %1%").arg(percent));
        };
        showInk(KInkHealthLabel, KInkLevelLabel, K_InkType, K_InkHealth, K_inkLevel);
        showInk(CInkHealthLabel, CInkLevelLabel, C_InkType, C_InkHealth, C_inkLevel);
        showInk(MInkHealthLabel, MInkLevelLabel, M_InkType, M_InkHealth, M_inkLevel);
        showInk(YInkHealthLabel, YInkLevelLabel, Y_InkType, Y_InkHealth, Y_inkLevel);
    }

    if (!Printer_GetOEMDevStatus(false))
        return;

    QString errorText;
    if (ErrorCodeVal != 0) {
        if (ErrorNoMedia)
            errorText += Text("String_NoMedia") + lineBreak;
        if (ErrorSkewTolerance)
            errorText += Text("String_SkewError") + lineBreak;
        const supplies::InkFlags wrong{ErrorWrongInkCodeK, ErrorWrongInkCodeC, ErrorWrongInkCodeM,
                                       ErrorWrongInkCodeY};
        if (wrong.any())
            errorText += Text("NonApprovInkText") + inkLetters(wrong) + lineBreak;
        const supplies::InkFlags expired{ErrorExpiredInkK, ErrorExpiredInkC, ErrorExpiredInkM,
                                         ErrorExpiredInkY};
        if (expired.any())
            errorText += Text("ExpiredInkErrorText") + inkLetters(expired) + lineBreak;
        const supplies::InkFlags refilled{ErrorRefilledInkK, ErrorRefilledInkC, ErrorRefilledInkM,
                                          ErrorRefilledInkY};
        if (refilled.any())
            errorText += Text("RefilledInkText") + inkLetters(refilled) + lineBreak;
    }

    QString mediaText;
    if (MediaInFrontTray)
        mediaText += Text("String_FrontTrayMediaDetected") + lineBreak;
    if (WaitingForMediaInsert)
        mediaText += Text("String_WaitingForMedia") + lineBreak;
    if (NoGripOnMedia)
        mediaText += Text("String_NoGripOnMedia") + lineBreak;
    if (MediaPreLoaded)
        mediaText += Text("String_Preloaded") + lineBreak;
    if (WaitingForMediaRemoval)
        mediaText += Text("String_WaitForMediaRemoval") + lineBreak;

    PrinterErrorInfoLabel->setText(shownLines(errorText));
    PrinterStatusInfoLabel->setText(shownLines(mediaText));
}
