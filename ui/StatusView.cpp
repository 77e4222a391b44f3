/*
 * Carries the session's status reports into the window's labels and pages. connectStatusView()
 * ties four PrinterStatus signals to the show functions here, which only write to widgets and so
 * belong on the window's thread. The other direction is App_DisplayPrinterStatusInfo(), which
 * hands its call to the session through toSession(). The machine state also shares MSBlinkTimer
 * with App_MSBlinking().
 */
#include "app/Form1.h"
#include "session/PrinterSession.h"
#include "ui/SessionSignals.h"
#include "ui/StatusLookColours.h"

#include <QLabel>
#include <QTimer>

void Form1::showMachineState(const QString& text, StatusLook look) {
    PrinterMSLabel->setText(text);
    if (look == StatusLook::Busy) {
        // Starting a running timer restarts its interval, so Busy reports in quick succession
        // would keep putting off the next blink.
        if (!MSBlinkTimer->isActive())
            MSBlinkTimer->start();
        showStatusLook(PrinterMSLabel, look);
        return;
    }
    MSBlinkTimer->stop();
    showStatusLook(PrinterMSLabel, StatusLook::Plain);
    // The blink may have stopped in its hidden half, so the label is shown again.
    PrinterMSLabel->setVisible(true);
}

void Form1::App_MSBlinking() {
    MSBlinkTimer->stop();
    // isHidden() tells the label's own state, so the toggle also works while a parent is not on
    // screen.
    PrinterMSLabel->setVisible(PrinterMSLabel->isHidden());
    MSBlinkTimer->setInterval(500);
    // Started before events are processed: a report handled there may stop the timer, and a later
    // start would undo that.
    MSBlinkTimer->start();
    platform.events.processEvents();
}

void Form1::showPrinterName(const QString& name, const QString& serial) {
    PrinterNameLabel->setText(name);
    SerialNumberLabel->setText(serial);
}

// Enabling leaves the Advanced page as it is; disabling also closes it.
void Form1::showPrinterPagesEnabled(bool enabled) {
    for (QWidget* page : {PrinterSelectTabPage, StatusTabPage, PrinterIDTabPage, ServiceTabPage})
        page->setEnabled(enabled);
    // The login opens the Advanced page; a printer outside the family closes it.
    if (!enabled)
        AdvancedTabPage->setEnabled(false);
}

void Form1::showStatusPage(const StatusPageTexts& page) {
    KY_PH_PartNumLabel->setText(page.partNumbers.ky);
    MC_PH_PartNumLabel->setText(page.partNumbers.mc);
    K_Ink_PartNumLabel->setText(page.partNumbers.k);
    Y_Ink_PartNumLabel->setText(page.partNumbers.y);
    M_Ink_PartNumLabel->setText(page.partNumbers.m);
    C_Ink_PartNumLabel->setText(page.partNumbers.c);
    // Supplies and messages are optional; when absent, their labels keep the previous text.
    if (const auto& supplies = page.supplies) {
        KYPenHealthLabel->setText(supplies->kyHealth);
        MCPenHealthLabel->setText(supplies->mcHealth);
        KInkHealthLabel->setText(supplies->kHealth);
        CInkHealthLabel->setText(supplies->cHealth);
        MInkHealthLabel->setText(supplies->mHealth);
        YInkHealthLabel->setText(supplies->yHealth);
        KInkLevelLabel->setText(supplies->kLevel);
        CInkLevelLabel->setText(supplies->cLevel);
        MInkLevelLabel->setText(supplies->mLevel);
        YInkLevelLabel->setText(supplies->yLevel);
    }
    if (const auto& messages = page.messages) {
        PrinterErrorInfoLabel->setText(messages->errors);
        PrinterStatusInfoLabel->setText(messages->media);
    }
}

void Form1::App_DisplayPrinterStatusInfo() {
    PrinterSession* s = &session;
    toSession([s] { s->status.App_DisplayPrinterStatusInfo(); });
}

// Call once: a second call would connect again and handle each report twice.
void Form1::connectStatusView() {
    PrinterStatus* status = &session.status;
    follow(status, &PrinterStatus::printerNameShown, this,
           [this](const QString& name, const QString& serial) { showPrinterName(name, serial); });
    follow(status, &PrinterStatus::printerPagesEnabled, this,
           [this](bool enabled) { showPrinterPagesEnabled(enabled); });
    follow(status, &PrinterStatus::machineStateShown, this,
           [this](const QString& text, StatusLook look) { showMachineState(text, look); });
    follow(status, &PrinterStatus::statusPageChanged, this,
           [this](const StatusPageTexts& page) { showStatusPage(page); });
}
