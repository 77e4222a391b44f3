// How the window paints the printer state it is told: the status bar's labels, their colours and
// the blinking, the pages switched off for a wrong printer, and the status page's labels. What
// the session reads and reports is tested without a window in PrinterStatusTest.

#include "tests/support/FormHarness.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QColor stateYellow(204, 204, 2);

QColor foreColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The window in English, connected to the family printer on USB after one poll.
Form1& connectedWindow(FormHarness& harness) {
    harness.saveUsbPortSetting();
    Form1& form = harness.load();
    form.ENRadioButton->setChecked(true);
    harness.poll();
    return form;
}

TEST(StatusBarPainting, WrongPrinterNameAndPagesOff) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    harness.printer->model().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV500"));
    harness.poll();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"Wrong Printer!- CorvaneHLV500");
    EXPECT_EQ(form.SerialNumberLabel->text(), u"unknown");
    for (QWidget* page : {form.MarginTabPage, form.PrinterIDTabPage, form.ServiceTabPage})
        EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();

    // The name reading alone switches off every page that needs the printer, until the poll.
    form.session.status.Printer_GetPrinterName(false);
    for (QWidget* page : {form.PrinterSelectTabPage, form.AdvancedTabPage, form.StatusTabPage,
                          form.PrinterIDTabPage, form.ServiceTabPage})
        EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
}

TEST(StatusBarPainting, PrinterTextsArePlainText) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    harness.printer->model().deviceIdOverride =
        QByteArray("MFG:Tarvelin;MDL:wRT84;DES:<b>bold</b> SN:<i>7</i>;S:00000000000000000000;");
    harness.poll();
    EXPECT_EQ(form.SerialNumberLabel->text(), u"Ser# <i>7</i>");
    EXPECT_EQ(form.SerialNumberLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.PrinterNameLabel->textFormat(), Qt::PlainText);
}

TEST(StatusBarPainting, ErrorBlinksYellowAndIdleStaysWhite) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_EQ(foreColour(form.PrinterMSLabel), QColor(Qt::white));
    EXPECT_FALSE(form.MSBlinkTimer->isActive());

    harness.printer->model().forcedState = 9;
    harness.poll();
    EXPECT_EQ(form.PrinterMSLabel->text(), u"OUT OF MEDIA (check status)");
    EXPECT_EQ(foreColour(form.PrinterMSLabel), stateYellow);
    EXPECT_TRUE(form.MSBlinkTimer->isActive());

    form.App_MSBlinking();
    EXPECT_TRUE(form.PrinterMSLabel->isHidden());
    EXPECT_EQ(form.MSBlinkTimer->interval(), 500);
    form.App_MSBlinking();
    EXPECT_FALSE(form.PrinterMSLabel->isHidden());
    form.App_MSBlinking();

    harness.printer->model().forcedState = 0;
    harness.poll();
    EXPECT_FALSE(form.MSBlinkTimer->isActive());
    EXPECT_FALSE(form.PrinterMSLabel->isHidden());
    EXPECT_EQ(foreColour(form.PrinterMSLabel), QColor(Qt::white));
}

TEST(StatusBarPainting, CodeWithoutTextKeepsTheTextButBlinks) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    harness.printer->model().forcedState = 23;
    harness.poll();
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_EQ(foreColour(form.PrinterMSLabel), stateYellow);
    EXPECT_TRUE(form.MSBlinkTimer->isActive());

    // An unreadable state changes nothing: the blinking goes on.
    harness.printer->model().deviceIdOverride = QByteArray("MFG:Tarvelin;MDL:wRT84;SN:1;");
    harness.poll();
    EXPECT_TRUE(form.MSBlinkTimer->isActive());
}

TEST(StatusPagePainting, LabelsShowTheTextsAndKeepThemWhenNothingWasRead) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    sim::PrinterModel& printer = harness.printer->model();
    printer.cartridge(sim::Ink::K).level = 57;
    printer.cartridge(sim::Ink::C).present = false;
    printer.printhead(sim::Printhead::MC).health = 3;
    printer.loadPaper();
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    EXPECT_EQ(form.KY_PH_PartNumLabel->text(), u"TV-WRT84-KY");
    EXPECT_EQ(form.C_Ink_PartNumLabel->text(), u"TV-WRT84-DC");
    EXPECT_EQ(form.MCPenHealthLabel->text(), u"BAD");
    EXPECT_EQ(form.KInkLevelLabel->text(), u" 57%");
    EXPECT_EQ(form.CInkHealthLabel->text(), u"MISSING");
    EXPECT_EQ(form.CInkLevelLabel->text(), u"xx");
    EXPECT_TRUE(form.PrinterErrorInfoLabel->text().isEmpty());
    EXPECT_TRUE(form.PrinterStatusInfoLabel->text().contains(u"Media detected in front tray"));

    // Initializing: the media text stays; a bad status field: the levels stay.
    printer.forcedState = 1;
    printer.removePaper();
    harness.poll();
    EXPECT_TRUE(form.PrinterStatusInfoLabel->text().contains(u"Media detected in front tray"));
    printer.forcedState.reset();
    printer.deviceIdOverride = QByteArray("MFG:Tarvelin;MDL:wRT84;S:0000000000000000000;");
    harness.poll();
    EXPECT_EQ(form.KInkLevelLabel->text(), u" 57%");
}

} // namespace
