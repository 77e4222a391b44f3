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
    for (QWidget* page :
         std::initializer_list<QWidget*>{form.MarginTabPage, form.PrinterIDTabPage, form.ServiceTabPage})
        EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();

    // The name reading alone switches off every page that needs the printer, until the poll.
    form.session.status.Printer_GetPrinterName(false);
    for (QWidget* page :
         std::initializer_list<QWidget*>{form.PrinterSelectTabPage, form.AdvancedTabPage, form.StatusTabPage,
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

    // The text blinks by its colour; the label itself stays, for screen readers.
    form.App_MSBlinking();
    EXPECT_TRUE(form.machineStateBlinkedOff());
    EXPECT_EQ(foreColour(form.PrinterMSLabel).alpha(), 0);
    EXPECT_FALSE(form.PrinterMSLabel->isHidden());
    EXPECT_EQ(form.MSBlinkTimer->interval(), 500);
    form.App_MSBlinking();
    EXPECT_FALSE(form.machineStateBlinkedOff());
    EXPECT_EQ(foreColour(form.PrinterMSLabel), stateYellow);
    form.App_MSBlinking();

    // Idle again in the dark phase: the text comes back white.
    harness.printer->model().forcedState = 0;
    harness.poll();
    EXPECT_FALSE(form.MSBlinkTimer->isActive());
    EXPECT_FALSE(form.machineStateBlinkedOff());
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
    EXPECT_EQ(form.statusPage()->KY_PH_PartNumLabel->text(), u"TV-WRT84-KY");
    EXPECT_EQ(form.statusPage()->C_Ink_PartNumLabel->text(), u"TV-WRT84-DC");
    EXPECT_EQ(form.statusPage()->MCPenHealthLabel->text(), u"BAD");
    EXPECT_EQ(form.statusPage()->KInkLevelLabel->text(), u" 57%");
    EXPECT_EQ(form.statusPage()->CInkHealthLabel->text(), u"MISSING");
    EXPECT_EQ(form.statusPage()->CInkLevelLabel->text(), u"xx");
    // The missing cartridge puts the printer in its supply-failure state, which the box explains.
    EXPECT_EQ(form.statusPage()->PrinterErrorInfoLabel->text(), form.Text("SupplyFailureText") + u'\n');
    EXPECT_TRUE(form.statusPage()->PrinterStatusInfoLabel->text().contains(u"Media detected in front tray"));

    // Initializing: the media text stays; a bad status field: the levels stay.
    printer.forcedState = 1;
    printer.removePaper();
    harness.poll();
    EXPECT_TRUE(form.statusPage()->PrinterStatusInfoLabel->text().contains(u"Media detected in front tray"));
    printer.forcedState.reset();
    printer.deviceIdOverride = QByteArray("MFG:Tarvelin;MDL:wRT84;S:0000000000000000000;");
    harness.poll();
    EXPECT_EQ(form.statusPage()->KInkLevelLabel->text(), u" 57%");
}

// The state that blinks in the status bar is explained in the error box, in the window's
// language, and the explanation goes once the printer is idle again.
TEST(StatusPagePainting, ErrorBoxExplainsCoverOpenJamAndOutOfMedia) {
    struct Case {
        const char* name;
        void (*cause)(sim::PrinterModel&);
        void (*clear)(sim::PrinterModel&);
        const char* key;
    } const cases[] = {
        {"cover open", [](sim::PrinterModel& p) { p.openCover(); },
         [](sim::PrinterModel& p) { p.closeCover(); }, "CoverOpenText"},
        {"media jam", [](sim::PrinterModel& p) { p.jam(); }, [](sim::PrinterModel& p) { p.clearJam(); },
         "MediaJamText"},
        {"out of media", [](sim::PrinterModel& p) { p.forcedState = sim::StateCode::OutOfMedia; },
         [](sim::PrinterModel& p) { p.forcedState.reset(); }, "OutOfMediaText"},
    };
    for (const Case& c : cases) {
        for (QRadioButton* (*language)(Form1&) :
             {+[](Form1& f) { return f.ENRadioButton; }, +[](Form1& f) { return f.DERadioButton; }}) {
            FormHarness harness;
            Form1& form = connectedWindow(harness);
            language(form)->setChecked(true);
            form.MainTabControl->setCurrentWidget(form.StatusTabPage);
            c.cause(harness.printer->model());
            harness.poll();
            const QString explanation = form.Text(c.key);
            EXPECT_FALSE(explanation.isEmpty()) << c.key;
            EXPECT_TRUE(form.statusPage()->PrinterErrorInfoLabel->text().startsWith(explanation + u'\n'))
                << c.name << " (language " << int(form.texts.language()) << "): \""
                << form.statusPage()->PrinterErrorInfoLabel->text().toStdString() << '"';

            c.clear(harness.printer->model());
            harness.poll();
            EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE") << c.name;
            EXPECT_FALSE(form.statusPage()->PrinterErrorInfoLabel->text().contains(explanation)) << c.name;
        }
    }
}

namespace {

QStringList inkTiles(const Form1& form) {
    return {form.statusPage()->KInkHealthLabel->text(), form.statusPage()->CInkHealthLabel->text(),
            form.statusPage()->MInkHealthLabel->text(), form.statusPage()->YInkHealthLabel->text()};
}

} // namespace

// A cartridge the error box asks to replace does not say "OK" on its tile.
TEST(StatusPagePainting, CartridgeTilesAgreeWithTheCartridgeErrors) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    sim::PrinterModel& printer = harness.printer->model();
    printer.cartridge(sim::Ink::C).wrongInk = true;
    printer.cartridge(sim::Ink::M).expired = true;
    printer.cartridge(sim::Ink::Y).refilled = true;
    printer.cartridge(sim::Ink::K).health = 3; // a worse reading stays: it says more
    printer.cartridge(sim::Ink::K).wrongInk = true;
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    EXPECT_EQ(inkTiles(form), (QStringList{"FAILED", "INCORRECT", "EXPIRED", "REFILLED"}));
    const QString errors = form.statusPage()->PrinterErrorInfoLabel->text();
    EXPECT_TRUE(errors.contains(form.Text("NonApprovInkText") + " K C\n")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(form.Text("ExpiredInkErrorText") + " M\n")) << errors.toStdString();

    form.DERadioButton->setChecked(true);
    harness.poll();
    EXPECT_EQ(inkTiles(form), (QStringList{"DEFEKT", "FALSCH", "ABGELAUFEN", "NACHGEFÜLLT"}))
        << inkTiles(form).join(u' ').toStdString();
}

// Unplugged, the page shows nothing of the printer that was there.
TEST(StatusPagePainting, TilesAndBoxesAreClearedWhenThePrinterGoes) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    harness.printer->model().cartridge(sim::Ink::C).expired = true;
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    ASSERT_EQ(form.statusPage()->KInkLevelLabel->text(), u" 80%");
    ASSERT_FALSE(form.statusPage()->PrinterErrorInfoLabel->text().isEmpty());

    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    for (const QLabel* tile :
         {form.statusPage()->KYPenHealthLabel, form.statusPage()->MCPenHealthLabel,
          form.statusPage()->KInkHealthLabel, form.statusPage()->CInkHealthLabel,
          form.statusPage()->MInkHealthLabel, form.statusPage()->YInkHealthLabel,
          form.statusPage()->KInkLevelLabel, form.statusPage()->CInkLevelLabel,
          form.statusPage()->MInkLevelLabel, form.statusPage()->YInkLevelLabel,
          form.statusPage()->PrinterErrorInfoLabel, form.statusPage()->PrinterStatusInfoLabel})
        EXPECT_TRUE(tile->text().isEmpty())
            << tile->objectName().toStdString() << ": " << tile->text().toStdString();

    // Plugged in again, the page fills from the printer's own readings.
    harness.usb.replug(QStringLiteral("/dev/usb/lp0"));
    harness.poll(2);
    EXPECT_EQ(form.statusPage()->KInkLevelLabel->text(), u" 80%");
    EXPECT_EQ(form.statusPage()->CInkHealthLabel->text(), u"EXPIRED");
}

} // namespace
