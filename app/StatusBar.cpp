#include "app/Form1.h"
#include "session/PrinterSession.h"
#include "ui/Accessibility.h"
#include "ui/StatusLookColours.h"

#include <QLabel>
#include <QTabWidget>
#include <QTimer>

void Form1::showMachineState(const QString& text, StatusLook look) {
    // A state that changes is said aloud; the blinking of a busy one is not.
    announceText(PrinterMSLabel, text);
    if (look == StatusLook::Busy) {
        if (!MSBlinkTimer->isActive())
            MSBlinkTimer->start();
        showStatusLook(PrinterMSLabel, look);
        showBlinkPhase(blinkedOff_);
        return;
    }
    MSBlinkTimer->stop();
    showStatusLook(PrinterMSLabel, StatusLook::Plain);
    showBlinkPhase(false);
}

// The text blinks by its colour: hiding and showing the label would tell screen readers that it
// appeared and went twice a second.
void Form1::App_MSBlinking() {
    MSBlinkTimer->stop();
    showBlinkPhase(!blinkedOff_);
    MSBlinkTimer->setInterval(500);
    MSBlinkTimer->start();
    platform.events.processEvents();
}

void Form1::showBlinkPhase(bool off) {
    blinkedOff_ = off;
    QPalette palette = PrinterMSLabel->palette();
    QColor text = palette.color(QPalette::WindowText);
    text.setAlpha(off ? 0 : 255);
    palette.setColor(QPalette::WindowText, text);
    PrinterMSLabel->setPalette(palette);
}

void Form1::showPrinterName(const QString& name, const QString& serial) {
    PrinterNameLabel->setText(name);
    SerialNumberLabel->setText(serial);
}

void Form1::showPrinterPagesEnabled(bool enabled) {
    for (QWidget* page : std::initializer_list<QWidget*>{PrinterSelectTabPage, StatusTabPage,
                                                         PrinterIDTabPage, ServiceTabPage})
        page->setEnabled(enabled);
    // The login opens the Advanced page; a printer outside the family closes it.
    if (!enabled)
        AdvancedTabPage->setEnabled(false);
}

void Form1::App_ShowPortConnectionLogo(PortKind port, bool PrinterConnection) {
    if (port == PortKind::Usb) {
        TCPConnectedPic->hide();
        TCPDisconnectedPic->hide();
        USBConnectedPic->setVisible(PrinterConnection);
        USBDisconnectedPic->setVisible(!PrinterConnection);
    } else if (port == PortKind::Lan) {
        USBConnectedPic->hide();
        USBDisconnectedPic->hide();
        TCPConnectedPic->setVisible(PrinterConnection);
        TCPDisconnectedPic->setVisible(!PrinterConnection);
    }
}

void Form1::App_DisplayPrinterStatusInfo() {
    PrinterSession* s = &session;
    toSession([s] { s->status.App_DisplayPrinterStatusInfo(); });
}
