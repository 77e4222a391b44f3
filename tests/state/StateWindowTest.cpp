/*
 * Drives the window against a virtual printer on USB and checks what the user meets: label texts
 * and colours, enabled pages, blinking and beeps. Each test, or each case in a loop, builds its
 * own harness, opens the window through connectedWindow, changes the printer model and polls,
 * which carries the change into the form's members and widgets. Readers called with false decode
 * the ID string already held, so they can be checked without traffic. Status page tests select
 * their tab before polling, so that the poll fills its labels.
 */
#include "sim/LanServer.h"
#include "tests/link/LoopbackPeers.h"
#include "tests/support/FormHarness.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The harness counts opens per device path; tests compare two counts of this one to see how often
// the printer was read.
const QString lp0 = QStringLiteral("/dev/usb/lp0");
// Expected label colour for a state other than idle, whether or not its code has a text; idle is
// white.
const QColor stateYellow(204, 204, 2);

// WindowText is the palette role a QLabel paints its text with, so the colour can be checked
// without rendering the window.
QColor foreColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The window in English, connected to the family printer on USB after one poll.
Form1& connectedWindow(FormHarness& harness) {
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
    // WriteOnly truncates, so a setting left by an earlier test is replaced. The line names the
    // printer by name, underscore and serial, matching what the virtual printer reports by
    // default.
    if (file.open(QIODevice::WriteOnly))
        file.write("USB:TarvelinwRT84_TV84A0012345\r\n");
    // Closing flushes Qt's buffer to disk. The window is loaded next and has to find the whole
    // line in the file.
    file.close();
    Form1& form = harness.load();
    // The expected texts are in English, so the language is chosen before the poll fills the
    // labels.
    form.ENRadioButton->setChecked(true);
    harness.poll();
    // The form is reached through the harness, so callers keep their harness alive for as long as
    // they use this reference.
    return form;
}

// ------------------------------------------------------------------ identity

TEST(Identity, OnlyTheExactFamilyNameIsServed) {
    struct Case {
        const char* manufacturer;
        const char* model;
        const char* nameLabel;
    } cases[] = {
        {"Corvane", "HLV500", "Wrong Printer!- CorvaneHLV500"},
        {"TARVELIN", "wRT84", "Wrong Printer!- TARVELINwRT84"},
        {"Tarvelin", "wRT84 ", "Wrong Printer!- TarvelinwRT84 "},
    };
    // Each identity gets a new window, so a case starts connected and does not inherit the pages
    // and labels that the case before it switched off.
    for (const auto& c : cases) {
        FormHarness harness;
        Form1& form = connectedWindow(harness);
        ASSERT_TRUE(form.Connected);
        harness.printer->model().setForeignIdentity(QString::fromLatin1(c.manufacturer),
                                                    QString::fromLatin1(c.model));
        harness.printer->model().serialNumber = QStringLiteral("X1");
        // Commands received before the identity changed would spoil the check below that the list
        // is empty.
        harness.printer->clearCommandsReceived();
        harness.poll();
        EXPECT_FALSE(form.Printer_DetectSupportedPrinter()) << c.manufacturer << c.model;
        EXPECT_FALSE(form.Connected);
        EXPECT_EQ(form.PrinterNameLabel->text(), QString::fromLatin1(c.nameLabel));
        EXPECT_EQ(form.SerialNumberLabel->text(), u"unknown");
        EXPECT_EQ(form.PrinterSerialNumStr, u"X1") << "its own values are kept";
        // Checked after a whole poll, before the name is read on its own. The longer list further
        // down holds pages that this step makes no claim about.
        for (QWidget* page : {form.MarginTabPage, form.PrinterIDTabPage, form.ServiceTabPage})
            EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
        EXPECT_FALSE(form.Printer_SendCommand("udw.get_fw_rev;"));
        EXPECT_TRUE(harness.printer->commandsReceived().isEmpty()) << "nothing goes to a wrong printer";

        // The name reading alone switches off every page that needs the printer, until the poll.
        EXPECT_FALSE(form.Printer_GetPrinterName(false));
        for (QWidget* page : {form.PrinterSelectTabPage, form.AdvancedTabPage, form.StatusTabPage,
                              form.PrinterIDTabPage, form.ServiceTabPage})
            EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
    }
}

TEST(Identity, EmptyDeviceIdIsUnknown) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    // Emptying the member and decoding it with false tests the empty case directly, with no
    // reading that would fill it again.
    form.PrinterDevIDStr.clear();
    EXPECT_FALSE(form.Printer_GetPrinterName(false));
    for (const QString& field :
         {form.PrinterMfgStr, form.PrinterModelStr, form.PrinterDesStr, form.PrinterSerialNumStr})
        EXPECT_EQ(field, u"Unknown");
    EXPECT_EQ(form.PrinterName, u"unknown");
    EXPECT_EQ(form.PrinterNameLabel->text(), u"Wrong Printer!- unknown");
    EXPECT_EQ(form.SerialNumberLabel->text(), u"unknown");
}

TEST(Identity, FamilyPrinterWithoutSerialAndMarkupInItsTexts) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    harness.printer->model().deviceIdOverride =
        QByteArray("MFG:Tarvelin;MDL:wRT84;DES:<b>bold</b> SN:<i>7</i>;S:00000000000000000000;");
    harness.poll();
    EXPECT_TRUE(form.Printer_DetectSupportedPrinter());
    EXPECT_EQ(form.PrinterSerialNumStr, u"<i>7</i>") << "the first \"SN:\" counts, even inside DES";
    EXPECT_EQ(form.SerialNumberLabel->text(), u"Ser# <i>7</i>");
    // Left on automatic, a QLabel takes tagged text for rich text and would show an italic 7.
    // Plain text keeps the characters as the printer sent them.
    EXPECT_EQ(form.SerialNumberLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.PrinterNameLabel->textFormat(), Qt::PlainText);

    // With no "SN:" at all the serial is empty, yet maker and model still match. The printer stays
    // supported and the label keeps its prefix alone.
    harness.printer->model().deviceIdOverride = QByteArray("MFG:Tarvelin;MDL:wRT84;S:00000000000000000000;");
    harness.poll();
    EXPECT_TRUE(form.Printer_DetectSupportedPrinter());
    EXPECT_EQ(form.SerialNumberLabel->text(), u"Ser# ");
}

TEST(Identity, DecodingTheHeldStringSendsNothing) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    // Taken after the connecting poll, so an equal count below means that the three decoding calls
    // opened nothing.
    const int opens = harness.usb.opens(lp0);
    EXPECT_TRUE(form.Printer_GetPrinterName(false));
    EXPECT_EQ(form.Printer_GetPrinterMS(false), 0);
    EXPECT_TRUE(form.Printer_GetPrintheadStatus(false));
    EXPECT_EQ(harness.usb.opens(lp0), opens);
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
}

TEST(Identity, LanCheckOfAnotherPrinterLeavesTheActiveOneAlone) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    // The SNMP query goes out through the first adapter: one on the loopback network.
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    sim::VirtualPrinter other(harness.clock);
    sim::LanOptions options;
    options.address = loopback::uniqueAddress();
    options.tcpPort = 0;
    options.hearBroadcast = false;
    options.multicastGroup.clear();
    sim::LanServer server(other, options);
    QString error;
    if (!server.open(&error))
        GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
    server.start();

    const QString heldId = form.PrinterDevIDStr;
    // The serial is an output argument. This marker shows whether the call wrote to it: replaced
    // when the name fits, left alone when it does not.
    QString serial = QStringLiteral("before");
    EXPECT_TRUE(form.Printer_EthReadPrinterNameAndCheckForRZN4000(options.address, serial));
    EXPECT_EQ(serial, u"TV84A0012345");

    // Now the two printers differ by name, so an answer that spilled into the form would show in
    // the held ID, the name or the label.
    server.withPrinter([](sim::VirtualPrinter& p) {
        p.model().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV500"));
    });
    serial = QStringLiteral("before");
    EXPECT_FALSE(form.Printer_EthReadPrinterNameAndCheckForRZN4000(options.address, serial));
    EXPECT_EQ(serial, u"before");

    EXPECT_EQ(form.PrinterDevIDStr, heldId);
    EXPECT_EQ(form.PrinterName, u"TarvelinwRT84");
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_TRUE(form.Printer_DetectSupportedPrinter());
}

// ------------------------------------------------------------------ machine state

TEST(MachineState, ErrorThenIdleStopsBlinkingWhite) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_EQ(foreColour(form.PrinterMSLabel), QColor(Qt::white));
    EXPECT_FALSE(form.MSBlinkTimer->isActive());

    harness.printer->model().forcedState = 9;
    harness.poll();
    EXPECT_EQ(form.Printer_MachineState, 9);
    EXPECT_EQ(form.PrinterMSLabel->text(), u"OUT OF MEDIA (check status)");
    EXPECT_EQ(form.PrinterMSErrorStr,
              u"- Printer is in out of media state. Please check other errors to find root cause\r\n");
    EXPECT_EQ(foreColour(form.PrinterMSLabel), stateYellow);
    EXPECT_TRUE(form.MSBlinkTimer->isActive());
    EXPECT_EQ(harness.sounds.beeps, 1);
    EXPECT_FALSE(form.Printer_SendCommand("udw.get_fw_rev;")) << "commands wait for idle";

    // Called directly to step the blinking by hand, without waiting for the timer: the first call
    // hides the label, the second shows it.
    form.App_MSBlinking();
    EXPECT_TRUE(form.PrinterMSLabel->isHidden());
    EXPECT_EQ(form.MSBlinkTimer->interval(), 500);
    form.App_MSBlinking();
    EXPECT_FALSE(form.PrinterMSLabel->isHidden());
    // A third step hides the label once more, so that idle arrives in the dark half of a blink.
    // The poll then has to show the label as well as stop the timer, or the state would stay
    // invisible.
    form.App_MSBlinking();

    harness.printer->model().forcedState = 0;
    harness.poll();
    EXPECT_FALSE(form.MSBlinkTimer->isActive());
    EXPECT_FALSE(form.PrinterMSLabel->isHidden());
    EXPECT_EQ(foreColour(form.PrinterMSLabel), QColor(Qt::white));
    EXPECT_TRUE(form.PrinterMSErrorStr.isEmpty());
}

TEST(MachineState, OneBeepPerErrorEpisode) {
    struct Case {
        std::vector<int> states;
        int beeps;
    } cases[] = {
        {{9, 2, 14}, 1},      // error, printing, another error: one episode
        {{9, 0, 14}, 2},      // idle between them: two
        {{14, 14, 14}, 1},
        {{2, 4, 5}, 0},
        {{8, 23, 8, 0}, 1},   // a code without a row keeps the episode
    };
    // Beeps add up over the life of a harness, so each run of codes gets a new one. Within a run 0
    // ends the episode and other codes do not: 8, 23, 8, 0 beeps at the first 8 and stays silent
    // at the second.
    for (const auto& c : cases) {
        FormHarness harness;
        connectedWindow(harness);
        for (int state : c.states) {
            harness.printer->model().forcedState = state;
            harness.poll();
        }
        EXPECT_EQ(harness.sounds.beeps, c.beeps) << ::testing::PrintToString(c.states);
    }
}

TEST(MachineState, CodeWithoutTextKeepsTheTextButBlinks) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    // The colour and the timer follow the code while the text follows the table of known states,
    // so a code without a row leaves a yellow, blinking "IDLE".
    harness.printer->model().forcedState = 23;
    harness.poll();
    EXPECT_EQ(form.Printer_MachineState, 23);
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_EQ(foreColour(form.PrinterMSLabel), stateYellow);
    EXPECT_TRUE(form.MSBlinkTimer->isActive());
    EXPECT_FALSE(form.Connected);

    harness.printer->model().forcedState = 255;
    harness.poll();
    EXPECT_EQ(form.Printer_MachineState, 255);
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_EQ(harness.sounds.beeps, 0);
}

TEST(MachineState, UnreadableStatusChangesNothing) {
    // In order: no field, a field name that only appears within another field, too few digits, and
    // a character that is not a digit. The field has to start after a semicolon to count.
    const char* deviceIds[] = {
        "MFG:Tarvelin;MDL:wRT84;SN:1;",                                  // no ";S:"
        "MFG:Tarvelin;MDL:wRT84;DES:S:0000000000000000" "09;SN:1;",  // only "S:" inside DES
        "MFG:Tarvelin;MDL:wRT84;SN:1;S:00000000000000000",               // one digit short
        "MFG:Tarvelin;MDL:wRT84;SN:1;S:00000000000000000x0;",            // not hexadecimal
    };
    for (const char* deviceId : deviceIds) {
        FormHarness harness;
        Form1& form = connectedWindow(harness);
        // An error is put in place first, so that keeping the old state differs from falling back
        // to idle.
        harness.printer->model().forcedState = 9;
        harness.poll();
        ASSERT_EQ(form.Printer_MachineState, 9);
        harness.printer->model().deviceIdOverride = QByteArray(deviceId);
        // The failure code 239 is returned but not stored, as the member still holds 9 after
        // another poll.
        EXPECT_EQ(form.Printer_GetPrinterMS(true), 239) << deviceId;
        harness.poll();
        EXPECT_EQ(form.Printer_MachineState, 9) << deviceId;
        EXPECT_EQ(form.PrinterMSString, u"OUT OF MEDIA (check status)") << deviceId;
        EXPECT_EQ(harness.sounds.beeps, 1) << deviceId;
        // The error is still the last known state, so the window must go on blinking; a stopped
        // timer would suggest that it had cleared.
        EXPECT_TRUE(form.MSBlinkTimer->isActive()) << deviceId;
    }
}

// ------------------------------------------------------------------ status page

TEST(StatusPage, FilledFromTheFamilyPrinter) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    sim::PrinterModel& printer = harness.printer->model();
    printer.cartridge(sim::Ink::K).level = 57;
    printer.cartridge(sim::Ink::C).level = 100;
    printer.cartridge(sim::Ink::M).level = 255;
    printer.printhead(sim::Printhead::MC).health = 3;
    printer.cartridge(sim::Ink::Y).health = 3;
    printer.loadPaper();
    // The tab has to be current before the poll, which is what makes the poll fill the labels
    // checked below.
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();

    EXPECT_EQ(form.KY_PH_PartNumLabel->text(), u"TV-WRT84-KY");
    EXPECT_EQ(form.MC_PH_PartNumLabel->text(), u"TV-WRT84-MC");
    EXPECT_EQ(form.K_Ink_PartNumLabel->text(), u"TV-WRT84-PB");
    EXPECT_EQ(form.Y_Ink_PartNumLabel->text(), u"TV-WRT84-DY");
    EXPECT_EQ(form.M_Ink_PartNumLabel->text(), u"TV-WRT84-DM");
    EXPECT_EQ(form.C_Ink_PartNumLabel->text(), u"TV-WRT84-DC");
    EXPECT_EQ(form.KYPenHealthLabel->text(), u"OK");
    // Both parts were given health 3, which reads "BAD" for a printhead and "FAILED" for a
    // cartridge.
    EXPECT_EQ(form.MCPenHealthLabel->text(), u"BAD");
    EXPECT_EQ(form.YInkHealthLabel->text(), u"FAILED");
    EXPECT_EQ(form.KInkHealthLabel->text(), u"OK");
    EXPECT_EQ(form.KInkLevelLabel->text(), u" 57%");
    EXPECT_EQ(form.CInkLevelLabel->text(), u" 100%");
    // Levels are shown as they come, without a cap at 100.
    EXPECT_EQ(form.MInkLevelLabel->text(), u" 255%");
    EXPECT_TRUE(form.PrinterErrorInfoLabel->text().isEmpty());
    EXPECT_TRUE(form.PrinterStatusInfoLabel->text().contains(u"Media detected in front tray"));
}

TEST(StatusPage, PollRunFillsItWithoutASecondReading) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    auto opensOfOneRun = [&] {
        const int before = harness.usb.opens(lp0);
        harness.poll();
        return harness.usb.opens(lp0) - before;
    };
    // Measures a poll with another tab in front first, as the yardstick for the poll that also
    // fills the status page.
    form.MainTabControl->setCurrentWidget(form.PrinterSelectTabPage);
    const int elsewhere = opensOfOneRun();
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    EXPECT_EQ(opensOfOneRun(), elsewhere);
    EXPECT_EQ(form.KInkLevelLabel->text(), u" 80%");
}

TEST(StatusPage, MissingPrintheadsAndCartridges) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    sim::PrinterModel& printer = harness.printer->model();
    printer.printhead(sim::Printhead::KY).present = false;  // type 00
    printer.printhead(sim::Printhead::MC).type = 128;
    printer.printhead(sim::Printhead::MC).health = 1;
    printer.cartridge(sim::Ink::C).present = false;          // type 64
    // The three parts above are absent in different ways: KY and C by their present flag, MC by
    // its type, which outweighs its health value of 1.
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    EXPECT_EQ(form.KYPenHealthLabel->text(), u"MISSING");
    EXPECT_EQ(form.MCPenHealthLabel->text(), u"MISSING") << "type 128 whatever the health says";
    EXPECT_EQ(form.CInkHealthLabel->text(), u"MISSING");
    EXPECT_EQ(form.CInkLevelLabel->text(), u"xx");
    EXPECT_EQ(form.KInkHealthLabel->text(), u"OK");
}

TEST(StatusPage, ErrorAndMediaTextsInTheirOrder) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    sim::PrinterModel& printer = harness.printer->model();
    printer.cartridge(sim::Ink::K).wrongInk = true;
    printer.cartridge(sim::Ink::Y).wrongInk = true;
    printer.cartridge(sim::Ink::M).expired = true;
    printer.setSkewError(true);
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    // The skew line leads although it was set last. K and Y share one line because they have the
    // same fault, and each line ends in a newline, the last one too.
    EXPECT_EQ(form.PrinterErrorInfoLabel->text(),
              form.Text("String_SkewError") + "\n" + form.Text("NonApprovInkText") + " K Y\n" +
                  form.Text("ExpiredInkErrorText") + " M\n");
    EXPECT_EQ(form.ErrorCodeVal, 0x0492);
    EXPECT_EQ(form.ErrorWrongInkCodeK + form.ErrorWrongInkCodeY, 2);
}

TEST(StatusPage, InitializingKeepsTheTextBoxes) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    sim::PrinterModel& printer = harness.printer->model();
    printer.loadPaper();
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    // The text with paper loaded, kept to compare with the poll during initializing, when the
    // paper has already been taken out.
    const QString media = form.PrinterStatusInfoLabel->text();
    ASSERT_FALSE(media.isEmpty());

    printer.forcedState = 1;
    printer.removePaper();
    printer.cartridge(sim::Ink::K).level = 12;
    // One poll, two outcomes: the ink level follows the printer while the media text and flag stay
    // behind, because the OEM part is refused in this state, as the false return below shows.
    harness.poll();
    EXPECT_EQ(form.PrinterMSString, u"INITIALIZING");
    EXPECT_EQ(form.KInkLevelLabel->text(), u" 12%") << "health and levels still update";
    EXPECT_EQ(form.PrinterStatusInfoLabel->text(), media);
    EXPECT_EQ(form.MediaInFrontTray, 1) << "the OEM members keep their values";
    EXPECT_FALSE(form.Printer_GetOEMDevStatus(true));

    // Without the forced state the next poll reads the OEM part again and catches up with the
    // paper removed earlier.
    printer.forcedState.reset();
    harness.poll();
    EXPECT_TRUE(form.PrinterStatusInfoLabel->text().isEmpty());
    EXPECT_EQ(form.MediaInFrontTray, 0);
}

TEST(StatusPage, BadRecordsLeaveMembersAndLabels) {
    // The first string stops before the supply records, the second has them but ends in a level
    // that is not hexadecimal, and the third lacks the status field altogether.
    const char* deviceIds[] = {
        "MFG:Tarvelin;MDL:wRT84;S:0000000000000000000;",                    // records missing
        "MFG:Tarvelin;MDL:wRT84;S:0000000000000000000"
        "1100400011004000310000103100005031000050310000G0;Z:0102,1700000001;",  // a non-hex level
        "MFG:Tarvelin;MDL:wRT84;Z:0102,1700000001;",                        // no status field
    };
    for (const char* deviceId : deviceIds) {
        FormHarness harness;
        Form1& form = connectedWindow(harness);
        form.MainTabControl->setCurrentWidget(form.StatusTabPage);
        // Fills the page with good values first, so that there is something a bad string could
        // spoil.
        harness.poll();
        const QString level = form.KInkLevelLabel->text();
        const QString health = form.MCPenHealthLabel->text();
        ASSERT_EQ(level, u" 80%");
        const int inkLevel = form.K_inkLevel;

        harness.printer->model().deviceIdOverride = QByteArray(deviceId);
        harness.poll();
        // The poll has left the bad string as the held one, and decoding it again fails without
        // touching the member or the labels.
        EXPECT_FALSE(form.Printer_GetPrintheadStatus(false)) << deviceId;
        EXPECT_EQ(form.KInkLevelLabel->text(), level) << deviceId;
        EXPECT_EQ(form.MCPenHealthLabel->text(), health) << deviceId;
        EXPECT_EQ(form.K_inkLevel, inkLevel) << deviceId;
        // A bad string is passed over quietly: polling repeats, so a dialog here could come back
        // with each run.
        EXPECT_TRUE(harness.dialogs.shown.isEmpty()) << deviceId;
    }
}

TEST(StatusPage, ModelWithoutRowShowsQuestionMarks) {
    FormHarness harness;
    Form1& form = connectedWindow(harness);
    // The name is not the family's either, so this also shows that the page is filled for a
    // printer that is not supported.
    harness.printer->model().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV999"));
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    for (QLabel* label : {form.KY_PH_PartNumLabel, form.MC_PH_PartNumLabel, form.K_Ink_PartNumLabel,
                          form.Y_Ink_PartNumLabel, form.M_Ink_PartNumLabel, form.C_Ink_PartNumLabel})
        EXPECT_EQ(label->text(), u"?") << label->objectName().toStdString();
    EXPECT_EQ(form.KInkHealthLabel->text(), u"OK") << "the rest of the page is filled as usual";
}

} // namespace
