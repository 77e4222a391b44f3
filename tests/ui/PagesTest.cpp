// What each page of the window shows of the printer session: the window on the virtual printer,
// driven through its controls, checked on its labels, lists and buttons.

#include "functions/MarginWord.h"
#include "session/PrinterSession.h"
#include "tests/support/FormHarness.h"
#include "ui/ProgressWindow.h"

#include <QtWidgets>

#include <gtest/gtest.h>

// Drives the main window through its own controls while a simulated printer answers, and compares
// what the window shows and what the printer model then holds. Most cases build on a fixture that
// loads the window, picks English and polls once; the others construct their own harness, and
// those that need stored settings write the files before the window loads. A click runs its whole
// operation before it returns, so hooks on messages and on event pumping are how a test looks
// inside a running operation. Margins and skew tolerance are tenths in the model and decimals in
// the fields. PrintTo stands outside the unnamed namespace so that GoogleTest finds it by
// argument-dependent lookup and prints readable strings on failure.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Manufacturer, model, an underscore and the serial number: the text the USB list is expected to
// show. The margins file of this printer carries the same name with .txt behind it.
const QString familyEntry = QStringLiteral("TarvelinwRT84_TV84A0012345");

// Keeps the order of the box, so a comparison with a QStringList checks the sequence as well as
// the texts. An empty box gives an empty list.
QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The marker keeps a file that cannot be opened apart from one that is empty. The file is opened
// without the Text flag, so line ends such as \r\n arrive as they are stored.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from this helper alone, and needs it to return void: after a failed open the
// test is marked as failed but its body runs on. The file is closed when the helper returns, so
// the bytes are written before the caller loads the window.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The window in English, connected to the family printer on USB after one poll.
class ConnectedWindow : public testing::Test {
protected:
    // The port setting has to be saved before the window loads, and English chosen before the
    // poll, so that texts from then on are English. A failed ASSERT here keeps the test body from
    // running. The dialogs are cleared last, so a test that counts them starts from zero.
    void SetUp() override {
        ASSERT_TRUE(h.saveUsbPortSetting());
        form = &h.load();
        form->ENRadioButton->setChecked(true);
        h.poll();
        ASSERT_TRUE(h.session().connection.Connected);
        h.dialogs.shown.clear();
    }
    // A change made here happens on the printer's side: the window learns of it at its next poll
    // or read, not at once.
    sim::PrinterModel& model() { return h.printer->model(); }

    FormHarness h;
    // Null until SetUp has loaded the window; the fixture does not delete it.
    Form1* form = nullptr;
};

// ------------------------------------------------------------------ status bar and status page

// The window tells the session which page is shown: the poll refreshes the status page only then.
TEST_F(ConnectedWindow, StatusPageIsRefreshedOnlyWhileItIsTheOneShown) {
    form->MainTabControl->setCurrentWidget(form->StatusTabPage);
    h.poll();
    // The blank before the number belongs to the text.
    EXPECT_EQ(form->statusPage()->KInkLevelLabel->text(), u" 80%");
    form->MainTabControl->setCurrentWidget(form->AboutTabPage);
    // The level changes while the About page is in front, so the label must still give the old 80%
    // after the next poll. The 40% is expected after a return to the status page and one more
    // poll.
    model().cartridge(sim::Ink::K).level = 40;
    h.poll();
    EXPECT_EQ(form->statusPage()->KInkLevelLabel->text(), u" 80%");
    form->MainTabControl->setCurrentWidget(form->StatusTabPage);
    h.poll();
    EXPECT_EQ(form->statusPage()->KInkLevelLabel->text(), u" 40%");
}

// ------------------------------------------------------------------ printer selection

TEST_F(ConnectedWindow, EnumerateButtonListsThePrintersAndTheAddressFieldShowsThePrinters) {
    EXPECT_EQ(form->printerSelectionPage()->setIPTextBox->text(), u"192.168.1.84");
    // The second printer differs in its serial number, which is what tells the two list entries
    // apart.
    h.usb.plug(QStringLiteral("/dev/usb/lp1")).model().serialNumber = QStringLiteral("TV84B0000002");
    form->printerSelectionPage()->UsbEnumerateButton->click();
    EXPECT_EQ(items(form->printerSelectionPage()->USBPrinterListComboBox),
              QStringList({familyEntry, QStringLiteral("TarvelinwRT84_TV84B0000002")}));
    // Listing a further printer must not move the selection away from the one in use.
    EXPECT_EQ(form->printerSelectionPage()->USBPrinterListComboBox->currentText(), familyEntry);
}

TEST(PrinterSelection, PortButtonsChooseTheSessionsPort) {
    FormHarness h(false);
    // Has to exist before the window loads: the ETH: prefix makes the session start on the LAN
    // port, so that choosing USB below is a real change of port.
    writeFile(QStringLiteral("wRT84Ref/PortSetting.txt"), "ETH:10.1.2.3\r\n");
    Form1& form = h.load();
    ASSERT_EQ(h.session().connection.port(), PortKind::Lan);
    form.printerSelectionPage()->USBRadioButton->setChecked(true);
    EXPECT_EQ(h.session().connection.port(), PortKind::Usb);
    // isEnabledTo looks at the widgets up to the given ancestor and leaves out the state of that
    // ancestor, so the check is about the group box itself.
    EXPECT_TRUE(form.printerSelectionPage()->USBGroupBox->isEnabledTo(form.PrinterSelectTabPage));
    // isHidden tells whether the picture itself was hidden. isVisible would also be false merely
    // because the window is not on screen.
    EXPECT_TRUE(form.TCPDisconnectedPic->isHidden());
    form.printerSelectionPage()->EthRadioButton->setChecked(true);
    EXPECT_EQ(h.session().connection.port(), PortKind::Lan);
    EXPECT_FALSE(form.TCPDisconnectedPic->isHidden());
}

TEST(PrinterSelection, LanListIsFilledWithoutBeingTakenAsAChoice) {
    FormHarness h(false);
    Form1& form = h.load();
    form.printerSelectionPage()->EthRadioButton->setChecked(true);
    // Filling a combo box can emit the same index signal as a choice by the operator. If the page
    // took that for a choice, the address would be pinged twice instead of once.
    h.session().discovery.listAloneAndSelect(QStringLiteral("TV1 > 10.1.2.3"));
    EXPECT_EQ(items(form.printerSelectionPage()->EthSelectComboBox),
              QStringList{QStringLiteral("TV1 > 10.1.2.3")});
    EXPECT_EQ(form.printerSelectionPage()->EthSelectComboBox->currentIndex(), 0);
    EXPECT_FALSE(form.printerSelectionPage()->EthSelectFromListLabel->isHidden());
    EXPECT_EQ(h.pinger.pinged, QStringList{QStringLiteral("10.1.2.3")}) << "the choice is taken once";

    // The operator's own choice goes to the session.
    h.session().discovery.listAloneAndSelect(QStringLiteral("TV2 > 10.1.2.4"));
    // Forgets the pings up to here, so that the last check counts those caused by the combo box.
    h.pinger.pinged.clear();
    // The filled list already stands on index 0, and setting the same index again emits no signal.
    // Going through -1 makes the next line a change; the step to -1 itself must ping nothing.
    form.printerSelectionPage()->EthSelectComboBox->setCurrentIndex(-1);
    form.printerSelectionPage()->EthSelectComboBox->setCurrentIndex(0);
    EXPECT_EQ(h.pinger.pinged, QStringList{QStringLiteral("10.1.2.4")});
}

TEST(PrinterSelection, ScanLocksItsButtonAndPausesThePoll) {
    FormHarness h(false);
    Form1& form = h.load();
    form.ENRadioButton->setChecked(true);
    form.printerSelectionPage()->EthRadioButton->setChecked(true);
    h.poll(); // opens the printer-selection page without a printer
    ASSERT_TRUE(form.DevIDPollTimer->isActive());
    // Both flags start as false, so the test also fails if the scan shows no message and the hook
    // never runs.
    bool buttonOffDuringScan = false;
    bool pollOffDuringScan = false;
    // The click below returns when the scan is over. The message shown during the scan is the
    // moment at which its locks can be seen.
    h.dialogs.onMessage = [&](const MessageRequest&) {
        buttonOffDuringScan = !form.printerSelectionPage()->EthScanButton->isEnabledTo(
            form.printerSelectionPage()->EthGroupBox);
        pollOffDuringScan = !form.DevIDPollTimer->isActive();
    };
    form.printerSelectionPage()->EthScanButton->click();
    EXPECT_TRUE(buttonOffDuringScan);
    EXPECT_TRUE(pollOffDuringScan);
    // An ASSERT, because the next check reads the first entry of the list.
    ASSERT_FALSE(h.dialogs.shown.isEmpty());
    EXPECT_EQ(h.dialogs.shown[0].text,
              "SNMP printer discovery: Port 161 (UDP/IP), Broadcast address: 255.255.255.255");
    EXPECT_EQ(form.printerSelectionPage()->SystemIPLabel->text(),
              form.Text("String_SystemIPLabel") + form.Text("String_NoActiveAdapter"));
    EXPECT_TRUE(form.printerSelectionPage()->EthSelectFromListLabel->isHidden());
    EXPECT_TRUE(
        form.printerSelectionPage()->EthScanButton->isEnabledTo(form.printerSelectionPage()->EthGroupBox));
    EXPECT_TRUE(form.DevIDPollTimer->isActive());
    // Every wait cursor begun by the scan has been ended again, although the scan found no
    // adapter.
    EXPECT_EQ(h.cursor.depth, 0);

    // A poll that did not run before a LAN operation is not started by its end.
    form.DevIDPollTimer->stop();
    // Takes the first hook away; the second scan is checked by its messages and by the timer
    // afterwards.
    h.dialogs.onMessage = {};
    form.printerSelectionPage()->MulticastRadioButton->setChecked(true);
    form.printerSelectionPage()->EthScanButton->click();
    // Without an adapter nothing went out: the scan says so, not that no printer answered.
    EXPECT_EQ(h.dialogs.shown.back().text, form.Text("String_NoActiveAdapter"));
    // The message with the scan's settings comes just before the closing one about the missing
    // adapter, hence the last but one.
    EXPECT_TRUE(h.dialogs.shown[h.dialogs.shown.size() - 2].text.contains("Multicast address: 224.0.1.60"));
    EXPECT_FALSE(form.DevIDPollTimer->isActive());
}

TEST(PrinterSelection, ChoosingAPreConfiguredPrinterFillsTheAddressAndManualConnectSendsIt) {
    FormHarness h(false);
    // One line holds the address, a blank and a name. The file is written before the window loads.
    writeFile(QStringLiteral("wRT84Ref/printer.lst"), "10.0.0.7 Hall B\n");
    Form1& form = h.load();
    form.printerSelectionPage()->EthRadioButton->setChecked(true);
    h.poll();
    form.printerSelectionPage()->PreConfiguredPrintersDropDown->setCurrentIndex(0);
    // The address alone goes into the field; the name "Hall B" does not.
    EXPECT_EQ(form.printerSelectionPage()->manualIpTextBox->text(), u"10.0.0.7");
    // Blanks and a tab around the address, as pasted text may have, must be gone when the session
    // receives it.
    form.printerSelectionPage()->manualIpTextBox->setText(QStringLiteral("  10.0.0.7\t"));
    form.printerSelectionPage()->ManualIPConnectButton->click();
    EXPECT_EQ(h.session().manual.ManuallySelectedPrinterIP, u"10.0.0.7");
}

// The built-in entries' margins are texts of the program, "4.2", whatever the desktop's locale.
TEST_F(ConnectedWindow, BuiltInMarginsReadTheSameUnderAGermanLocale) {
    // The member is initialised before the constructor body runs, so it holds the default locale
    // from before the switch. The destructor puts it back even when a test ends early; otherwise
    // later tests in this process would format numbers the German way.
    struct LocaleScope {
        QLocale before;
        LocaleScope() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~LocaleScope() { QLocale::setDefault(before); }
    } german;
    form->MainTabControl->setCurrentWidget(form->MarginTabPage);
    // Switches the source of the read from the printer to the chosen entry of the application
    // list.
    form->standardSettingsPage()->AppRadioButton->setChecked(true);
    const struct {
        const char* application;
        const char* left;
        const char* top;
    } cases[] = {{"Laser printer", "4.2", "4.9"}, {"Alignment/Druckkopfausrichtung", "5.0", "5.0"}};
    for (const auto& c : cases) {
        form->standardSettingsPage()->AppListComboBox->setCurrentText(QString::fromLatin1(c.application));
        form->standardSettingsPage()->MarginReadButton->click();
        // With the locale's decimal comma the label would read "4,2" instead of "4.2".
        EXPECT_EQ(form->standardSettingsPage()->LeftMarginValLabel->text(), QLatin1String(c.left))
            << c.application;
        EXPECT_EQ(form->standardSettingsPage()->TopMarginValLabel->text(), QLatin1String(c.top))
            << c.application;
    }
}

// A write changes nothing on the page that says it reached the printer: a box does, naming the values.
TEST_F(ConnectedWindow, AMarginsWriteIsConfirmed) {
    form->MainTabControl->setCurrentWidget(form->MarginTabPage);
    form->standardSettingsPage()->LeftMarginUpDown->setValue(3.5);
    form->standardSettingsPage()->TopMarginUpDown->setValue(-1.2);
    h.dialogs.shown.clear();
    form->standardSettingsPage()->MarginWriteButton->click();
    // The field's 3.5 reaches the printer as 35, in tenths.
    ASSERT_EQ(model().leftMargin, 35);
    // Exactly one box, and an ASSERT because the next lines read its text and icon.
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_EQ(h.dialogs.shown[0].text, form->Text("String_MarginsWritten").arg("3.5", "-1.2"));
    EXPECT_EQ(h.dialogs.shown[0].icon, MessageIcon::Information);

    // A printer that does not take the request is no success.
    form->DERadioButton->setChecked(true);
    h.dialogs.shown.clear();
    // The printer is no longer of the family and is also unplugged, so the write cannot reach the
    // one that confirmed before.
    model().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV500"));
    h.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    form->standardSettingsPage()->MarginWriteButton->click();
    // Other boxes may appear, such as one about the failure; what must not appear is the
    // confirmation.
    for (const MessageRequest& shown : h.dialogs.shown)
        EXPECT_NE(shown.text, form->Text("String_MarginsWritten").arg("3,5", "-1,2"));
}

// ------------------------------------------------------------------ identification page

QStringList identificationPage(const Form1& form) {
    // Manufacturer, model, serial number, firmware, MAC address: the expected lists in the tests
    // follow this order.
    return {form.printerIdPage()->MfgLabel->text(), form.printerIdPage()->ModelNameLabel->text(),
            form.printerIdPage()->SerialLabel->text(), form.printerIdPage()->FmwLabel->text(),
            form.printerIdPage()->MacAddrLabel->text()};
}

TEST_F(ConnectedWindow, IdentificationPageShowsWhatTheRefreshRead) {
    // The poll in SetUp has connected the printer, yet the page keeps its question marks until the
    // refresh button is clicked.
    EXPECT_EQ(identificationPage(*form), QStringList({"?", "?", "?", "?", "?"}));
    form->printerIdPage()->PrinterIDRefreshButton->click();
    const QStringList filled{"Tarvelin", "wRT84", "TV84A0012345", "WR84.2611.B3 (MR1.2) [ svn: 4711 ]  L-SKU",
                             "02:54:56:38:34:01"};
    EXPECT_EQ(identificationPage(*form), filled);
    EXPECT_EQ(h.cursor.depth, 0);

    // A printer outside the family leaves the page as it was.
    model().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV500"));
    form->printerIdPage()->PrinterIDRefreshButton->click();
    EXPECT_EQ(identificationPage(*form), filled);

    model().setForeignIdentity(QStringLiteral("Tarvelin"), QStringLiteral("wRT84"));
    // Text from the printer is data, not markup. A label left on Qt's automatic format would take
    // this serial number for rich text and show a bold SN without the tags.
    model().serialNumber = QStringLiteral("<b>SN</b>");
    h.poll(); // opens the page again
    form->printerIdPage()->PrinterIDRefreshButton->click();
    EXPECT_EQ(form->printerIdPage()->SerialLabel->text(), u"<b>SN</b>");
    // Needed besides the text check: text() returns the same string whichever way the label
    // renders it.
    EXPECT_EQ(form->printerIdPage()->SerialLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->printerIdPage()->FmwLabel->textFormat(), Qt::PlainText);
}

// The page takes seconds to read: a progress with a bar says so, and a Cancel between two
// readings leaves the rest unread rather than waiting for it.
TEST_F(ConnectedWindow, IdentificationReadShowsItsProgressAndStopsOnCancel) {
    QList<int> steps;
    // No step has the value -1, so the first reading runs to its end without a Cancel.
    int cancelAt = -1;
    // Runs whenever the harness pumps events, which is the one chance to watch the window while
    // the click is still at work.
    h.events.hook = [&] {
        ProgressWindow* window = h.op().progressWindow();
        // Events are also pumped when the window does not exist yet or is hidden again; those
        // calls say nothing about the progress.
        if (!window || !window->isVisible())
            return;
        const int step = window->bar->value();
        // The same step can be seen in several pumps and is noted once, so the list holds the
        // changes of the bar.
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
        EXPECT_EQ(window->bar->maximum(), 5);
        EXPECT_EQ(window->textLabel->text(), form->Text("String_IdentificationProgress"));
        if (step == cancelAt)
            window->cancelButton->click();
    };
    form->printerIdPage()->PrinterIDRefreshButton->click();
    // The bar runs from 0 to 4 with a maximum of 5. The 5 is never seen, as the window is gone
    // when the reading is complete.
    EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(h.op().progressWindow()->isVisible()) << "gone with the reading";
    EXPECT_EQ(form->printerIdPage()->MacAddrLabel->text(), u"02:54:56:38:34:01");

    steps.clear();
    cancelAt = 2;
    form->printerIdPage()->PrinterIDRefreshButton->click();
    // The Cancel falls at step 2 and no step 3 follows: the request is noticed before the next
    // reading starts.
    EXPECT_EQ(steps, (QList<int>{0, 1, 2}));
    EXPECT_FALSE(h.op().progressWindow()->isVisible());
    // The first reading had filled this label, so the question mark shows that a refresh does not
    // leave old values standing beside new ones.
    EXPECT_EQ(form->printerIdPage()->MacAddrLabel->text(), u"?") << "not read after the Cancel";
    EXPECT_EQ(form->printerIdPage()->SerialLabel->text(), u"TV84A0012345") << "what was read before it stays";
    // The hook refers to local variables of this test, while the harness belongs to the fixture
    // and outlives them. Left in place, it would use dead variables if events were pumped during
    // teardown.
    h.events.hook = nullptr;
}

TEST(PictureButtons, NamesFollowTheChosenLanguage) {
    FormHarness h(false);
    Form1& form = h.load();
    // English is chosen explicitly, so the test does not depend on the language the window starts
    // with.
    form.ENRadioButton->setChecked(true);
    EXPECT_EQ(form.printerIdPage()->PrinterIDRefreshButton->accessibleName(),
              u"Read the printer identification");
    EXPECT_EQ(form.printerIdPage()->PrinterIDRefreshButton->toolTip(),
              form.printerIdPage()->PrinterIDRefreshButton->accessibleName());
    EXPECT_EQ(form.advancedPage()->Advanced_logoutButton->accessibleName(), u"Log out");
    // The window stays open: its existing buttons have to take over the new texts at the switch.
    form.DERadioButton->setChecked(true);
    EXPECT_EQ(form.printerIdPage()->PrinterIDRefreshButton->toolTip(), u"Druckeridentifikation lesen");
    EXPECT_EQ(form.advancedPage()->Advanced_logoutButton->toolTip(), u"Abmelden");
}

// ------------------------------------------------------------------ media settings

TEST_F(ConnectedWindow, MediaSettingsReadIntoTheControlsAndWrittenFromThem) {
    model().pps = 1;
    model().skewCheck = true;
    model().skewTolerance = 15;
    model().autoPreload = true;
    model().slowEdgeDetection = false;
    // Writing is locked until a read has filled the controls, so that settings never read from the
    // printer cannot overwrite its own.
    ASSERT_FALSE(form->advancedPage()->SetSettingsButton->isEnabled());
    form->advancedPage()->GetSettingsButton->click();
    EXPECT_TRUE(form->advancedPage()->PPSCheckBox->isChecked());
    EXPECT_EQ(form->advancedPage()->PPSComboBox->currentIndex(), 1);
    EXPECT_TRUE(form->advancedPage()->PPSComboBox->isEnabled());
    EXPECT_TRUE(form->advancedPage()->SkewToleranceCheckBox->isChecked());
    // The model's 15 appears as 1.5; on the way back 2.0 becomes 20.
    EXPECT_DOUBLE_EQ(form->advancedPage()->SkewToleranceUpDown->value(), 1.5);
    EXPECT_TRUE(form->advancedPage()->SkewToleranceUpDown->isEnabled());
    EXPECT_TRUE(form->advancedPage()->PreloadCheckBox->isChecked());
    EXPECT_FALSE(form->advancedPage()->slowEdgeDetectionCheckbox->isChecked());
    EXPECT_TRUE(form->advancedPage()->SetSettingsButton->isEnabled());

    // Taking the check off means automatic: the list loses its selection and is disabled, and the
    // write below sends 3 for it.
    form->advancedPage()->PPSCheckBox->setChecked(false);
    EXPECT_EQ(form->advancedPage()->PPSComboBox->currentIndex(), -1);
    EXPECT_FALSE(form->advancedPage()->PPSComboBox->isEnabled());
    form->advancedPage()->SkewToleranceUpDown->setValue(2.0);
    form->advancedPage()->PreloadCheckBox->setChecked(false);
    form->advancedPage()->slowEdgeDetectionCheckbox->setChecked(true);
    form->advancedPage()->SetSettingsButton->click();
    EXPECT_EQ(model().pps, 3);
    // Its check box was not touched after the read, so the write has to send the value back
    // unchanged.
    EXPECT_TRUE(model().skewCheck);
    EXPECT_EQ(model().skewTolerance, 20);
    EXPECT_FALSE(model().autoPreload);
    EXPECT_TRUE(model().slowEdgeDetection);
    EXPECT_EQ(h.cursor.depth, 0);
}

TEST_F(ConnectedWindow, AutomaticPpsReadLeavesTheListOff) {
    model().pps = 3;
    // The controls are first set to the opposite of what the printer holds, so the read has to
    // clear them and cannot pass by leaving them alone. The model's 3 stands for automatic.
    form->advancedPage()->PPSCheckBox->setChecked(true);
    form->advancedPage()->PPSComboBox->setCurrentIndex(2);
    form->advancedPage()->GetSettingsButton->click();
    EXPECT_FALSE(form->advancedPage()->PPSCheckBox->isChecked());
    EXPECT_EQ(form->advancedPage()->PPSComboBox->currentIndex(), -1);
    EXPECT_FALSE(form->advancedPage()->PPSComboBox->isEnabled());
}

// ------------------------------------------------------------------ margin wizard

TEST_F(ConnectedWindow, MarginWizardReadsWritesAndFilesTheMargins) {
    // Values with different signs, so that a mixed-up side or a lost sign shows in the labels, the
    // fields and the arrows.
    model().leftMargin = 35;
    model().topMargin = -12;
    form->MainTabControl->setCurrentWidget(form->MarginTabPage);
    form->standardSettingsPage()->MarginReadButton->click();
    EXPECT_EQ(form->standardSettingsPage()->LeftMarginValLabel->text(), margins::formatTenths(35));
    EXPECT_EQ(form->standardSettingsPage()->TopMarginValLabel->text(), margins::formatTenths(-12));
    EXPECT_DOUBLE_EQ(form->standardSettingsPage()->LeftMarginUpDown->value(), 3.5);
    EXPECT_DOUBLE_EQ(form->standardSettingsPage()->TopMarginUpDown->value(), -1.2);
    EXPECT_FALSE(form->standardSettingsPage()->NextButton->isHidden());
    // The page picture follows the fields; the arrows show the direction.
    EXPECT_EQ(form->standardSettingsPage()->MarginPageLabel->pos(), QPoint(28, 24));
    // A positive left margin shows the arrow to the right, a negative top margin the arrow
    // upwards.
    EXPECT_FALSE(form->standardSettingsPage()->RightPicBox->isHidden());
    EXPECT_FALSE(form->standardSettingsPage()->UpPicBox->isHidden());

    // The wizard goes from reading to setting to the list. On the setting page Next is hidden at
    // first, as nothing has been written yet.
    form->standardSettingsPage()->NextButton->click();
    EXPECT_EQ(form->standardSettingsPage()->MarginTabControl->currentWidget(),
              form->standardSettingsPage()->SetTabPage);
    EXPECT_FALSE(form->standardSettingsPage()->BackButton->isHidden());
    EXPECT_TRUE(form->standardSettingsPage()->NextButton->isHidden());
    form->standardSettingsPage()->LeftMarginUpDown->setValue(4.0);
    form->standardSettingsPage()->TopMarginUpDown->setValue(-1.5);
    form->standardSettingsPage()->MarginWriteButton->click();
    EXPECT_EQ(model().leftMargin, 40);
    EXPECT_EQ(model().topMargin, -15);
    // The label keeps the value that was read, 35, although the printer now has 40. The asterisk
    // marks it as overtaken by a write.
    EXPECT_EQ(form->standardSettingsPage()->LeftMarginValLabel->text(), margins::formatTenths(35) + '*');
    EXPECT_EQ(form->standardSettingsPage()->TopMarginValLabel->text(), margins::formatTenths(-12) + '*');
    // A second write, of the top margin: 0.5 becomes 5, the left margin stays at 40, and no second
    // asterisk is added.
    form->standardSettingsPage()->TopMarginUpDown->setValue(0.5);
    form->standardSettingsPage()->TopMarginButton->click();
    EXPECT_EQ(model().leftMargin, 40);
    EXPECT_EQ(model().topMargin, 5);
    EXPECT_EQ(form->standardSettingsPage()->TopMarginValLabel->text(), margins::formatTenths(-12) + '*')
        << "marked once";

    form->standardSettingsPage()->NextButton->click();
    EXPECT_EQ(form->standardSettingsPage()->MarginTabControl->currentWidget(),
              form->standardSettingsPage()->ListTabPage);
    form->standardSettingsPage()->ApplistEditCheckBox->setChecked(true);
    EXPECT_FALSE(form->standardSettingsPage()->ApplistComboEditPanel->isHidden());
    EXPECT_TRUE(form->standardSettingsPage()->AppListEditComboBox->isEditable());
    form->standardSettingsPage()->AppListEditComboBox->setEditText(QStringLiteral("Office"));
    form->standardSettingsPage()->AppListAddButton->click();
    // The two built-in entries come first and new ones are appended, which makes the new entry
    // index 2 further down.
    EXPECT_EQ(items(form->standardSettingsPage()->AppListComboBox),
              QStringList({"Laser printer", "Alignment/Druckkopfausrichtung", "Office"}));
    // The list for saving offers the operator's own entries and leaves out the built-in ones,
    // whose margins are fixed in the program.
    EXPECT_EQ(items(form->standardSettingsPage()->AppListSaveComboBox), QStringList{"Office"});
    EXPECT_FALSE(form->standardSettingsPage()->ApplistEditCheckBox->isChecked());
    EXPECT_TRUE(form->standardSettingsPage()->ApplistComboEditPanel->isHidden());
    // The file holds the operator's entries, one to a line ended by \r\n, without the built-in
    // ones.
    EXPECT_EQ(fileBytes(QStringLiteral("wRT84Ref/AppList.txt")), "Office\r\n");

    form->standardSettingsPage()->AppListSaveComboBox->setCurrentIndex(0);
    // Files the margins under the application's name in a file that belongs to this printer, named
    // after its list entry.
    form->standardSettingsPage()->AppListSaveButton->click();
    EXPECT_TRUE(fileBytes(QStringLiteral("wRT84Ref/TarvelinwRT84_TV84A0012345.txt")).contains("Office"));

    // Read back from the list: the application's margins, not the printer's.
    form->standardSettingsPage()->BackButton->click();
    form->standardSettingsPage()->BackButton->click();
    EXPECT_EQ(form->standardSettingsPage()->MarginTabControl->currentWidget(),
              form->standardSettingsPage()->ReadTabPage);
    EXPECT_TRUE(form->standardSettingsPage()->BackButton->isHidden());
    form->standardSettingsPage()->AppRadioButton->setChecked(true);
    EXPECT_FALSE(form->standardSettingsPage()->AppMarginPanel->isHidden());
    // Changing the source clears the reading, so that the printer's margins are not taken for
    // those of the application.
    EXPECT_EQ(form->standardSettingsPage()->LeftMarginValLabel->text(), u"x.x");
    form->standardSettingsPage()->AppListComboBox->setCurrentIndex(2);
    // A choice in the reading list is carried over to the list for saving.
    EXPECT_EQ(form->standardSettingsPage()->AppListSaveComboBox->currentText(), u"Office");
    // Moves the field away from 4.0, so that finding 4.0 again shows the read has filled it.
    form->standardSettingsPage()->LeftMarginUpDown->setValue(0);
    form->standardSettingsPage()->MarginReadButton->click();
    EXPECT_EQ(form->standardSettingsPage()->LeftMarginValLabel->text(), margins::formatTenths(40));
    EXPECT_DOUBLE_EQ(form->standardSettingsPage()->LeftMarginUpDown->value(), 4.0);

    // Deleting the entry takes it out of all three lists.
    form->standardSettingsPage()->ApplistEditCheckBox->setChecked(true);
    // The list for editing leaves out the built-in entries, so they cannot be chosen for deletion.
    EXPECT_EQ(items(form->standardSettingsPage()->AppListEditComboBox), QStringList{"Office"});
    form->standardSettingsPage()->AppListEditComboBox->setCurrentIndex(0);
    form->standardSettingsPage()->AppListDeleteButton->click();
    EXPECT_EQ(items(form->standardSettingsPage()->AppListComboBox),
              QStringList({"Laser printer", "Alignment/Druckkopfausrichtung"}));
    EXPECT_TRUE(items(form->standardSettingsPage()->AppListSaveComboBox).isEmpty());
    EXPECT_EQ(form->standardSettingsPage()->AppListEditComboBox->count(), 0);
    EXPECT_FALSE(fileBytes(QStringLiteral("wRT84Ref/AppList.txt")).contains("Office"));
}

TEST_F(ConnectedWindow, OlderFlowSetNarrowsTheFieldsAndSaysSoOfMarginsBeyond) {
    ASSERT_TRUE(model().setFlowRevision(QStringLiteral("MR1.0")));
    // 250 tenths are 25.0, exactly the limit of the narrowed fields: the value still fits and no
    // warning is due.
    model().leftMargin = 250;
    model().topMargin = 20;
    form->standardSettingsPage()->MarginReadButton->click();
    EXPECT_DOUBLE_EQ(form->standardSettingsPage()->LeftMarginUpDown->minimum(), -25.0);
    EXPECT_DOUBLE_EQ(form->standardSettingsPage()->TopMarginUpDown->maximum(), 25.0);
    EXPECT_DOUBLE_EQ(form->standardSettingsPage()->LeftMarginUpDown->value(), 25.0);
    EXPECT_TRUE(h.dialogs.shown.isEmpty()) << "25.0 mm fits the narrowed fields";

    // 25.5 lies half a millimetre beyond the limit. The label gives 25.5 while the field stops at
    // 25.0, and since a write takes its values from the fields, the operator has to be warned of
    // the difference.
    model().leftMargin = 255;
    form->standardSettingsPage()->MarginReadButton->click();
    EXPECT_EQ(form->standardSettingsPage()->LeftMarginValLabel->text(), margins::formatTenths(255))
        << "the label shows what was read";
    EXPECT_DOUBLE_EQ(form->standardSettingsPage()->LeftMarginUpDown->value(), 25.0);
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_EQ(h.dialogs.shown[0].icon, MessageIcon::Warning);
}

TEST(MarginLists, SavedApplicationsAreListedAtStart) {
    FormHarness h(false);
    // Read when the window loads, so it is written first. The entries keep the order of the file
    // behind the built-in ones.
    writeFile(QStringLiteral("wRT84Ref/AppList.txt"), "Office\r\nLabels\r\n");
    Form1& form = h.load();
    EXPECT_EQ(items(form.standardSettingsPage()->AppListComboBox),
              QStringList({"Laser printer", "Alignment/Druckkopfausrichtung", "Office", "Labels"}));
    EXPECT_EQ(items(form.standardSettingsPage()->AppListSaveComboBox), QStringList({"Office", "Labels"}));
}

// ------------------------------------------------------------------ service page

TEST_F(ConnectedWindow, ServiceRoutineLocksTheControlsThatWouldRunIntoIt) {
    // The controls that must be locked while a service routine runs, on the service page and on
    // three others. A new control that talks to the printer during a routine belongs in this list
    // too.
    QWidget* const locked[] = {form->servicePage()->APAButton,
                               form->servicePage()->VizizuButton,
                               form->servicePage()->PHServiceButton,
                               form->servicePage()->NozzlePatternButton,
                               form->servicePage()->NWConfigButton,
                               form->servicePage()->StrongCleanButton,
                               form->servicePage()->PageCountButton,
                               form->servicePage()->SpitOnPaperButton,
                               form->servicePage()->VezorStallButton,
                               form->standardSettingsPage()->MarginReadButton,
                               form->standardSettingsPage()->MarginWriteButton,
                               form->standardSettingsPage()->LeftMarginButton,
                               form->standardSettingsPage()->TopMarginButton,
                               form->advancedPage()->GetSettingsButton,
                               form->advancedPage()->SetSettingsButton,
                               form->printerSelectionPage()->setIPandSubBtn};
    // No settings have been read yet, so this button starts disabled. The last check depends on
    // it: the end of a routine must restore the earlier state, not enable everything.
    ASSERT_FALSE(form->advancedPage()->SetSettingsButton->isEnabled());
    QStringList enabledDuringRun;
    bool runningDuringMessage = false;
    // Called while the page count shows its message, which is inside the routine. isEnabled is
    // also false when a parent is disabled, so locking a whole group counts as well.
    h.dialogs.onMessage = [&](const MessageRequest&) {
        runningDuringMessage = form->serviceRoutineRunning();
        for (QWidget* control : locked)
            if (control->isEnabled())
                enabledDuringRun << control->objectName();
    };
    form->servicePage()->PageCountButton->click();
    ASSERT_FALSE(h.dialogs.shown.isEmpty());
    EXPECT_TRUE(h.dialogs.shown[0].text.startsWith(form->Text("String_PageCount")));
    EXPECT_TRUE(runningDuringMessage);
    EXPECT_TRUE(enabledDuringRun.isEmpty()) << enabledDuringRun.join(' ').toStdString();
    EXPECT_FALSE(form->serviceRoutineRunning());
    for (QWidget* control : locked) {
        if (control != form->advancedPage()->SetSettingsButton) {
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        }
    }
    EXPECT_FALSE(form->advancedPage()->SetSettingsButton->isEnabled())
        << "disabled before the routine: stays so";
    EXPECT_EQ(h.cursor.depth, 0);
}

TEST_F(ConnectedWindow, SkewMotorButtonSendsItsFlow) {
    model().skewMotorStalled = true;
    form->servicePage()->VezorStallButton->click();
    // One click gives exactly one recovery on the printer.
    EXPECT_EQ(model().skewRecoveries, 1);
}

// ------------------------------------------------------------------ the progress window

TEST(ProgressWindow, OneWindowOverTheMainWindowWithBarTextAndCancel) {
    FormHarness h(false);
    Form1& form = h.form();
    form.show();
    WindowOperator& op = h.op();
    // The window is created by the first showProgress; until then both questions must be
    // answerable, with null and false.
    EXPECT_EQ(op.progressWindow(), nullptr);
    EXPECT_FALSE(op.cancelRequested());

    // Title, text, value, maximum and the caption of the Cancel button, in that order.
    op.showProgress(
        {QStringLiteral("Scan"), QStringLiteral("Waiting\r\nfor answers"), 3, 10, QStringLiteral("Cancel")});
    ProgressWindow* window = form.findChild<ProgressWindow*>(QString::fromLatin1(ProgressWindow::WindowName));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, op.progressWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal()) << "the operation keeps running";
    EXPECT_EQ(window->windowTitle(), u"Scan");
    // The \r\n of the text is turned into a plain \n for the label.
    EXPECT_EQ(window->textLabel->text(), u"Waiting\nfor answers");
    EXPECT_EQ(window->textLabel->textFormat(), Qt::PlainText);
    EXPECT_FALSE(window->bar->isHidden());
    EXPECT_EQ(window->bar->value(), 3);
    EXPECT_EQ(window->bar->maximum(), 10);
    auto* cancel = window->findChild<QPushButton*>(QString::fromLatin1(ProgressWindow::CancelButtonName));
    ASSERT_EQ(cancel, window->cancelButton);
    // The caption comes in as "Cancel"; the window puts the & in front, which makes the first
    // letter the shortcut.
    EXPECT_EQ(cancel->text(), u"&Cancel") << "with its Alt key";
    EXPECT_GT(h.events.pumps, 0) << "the window paints at each update";

    // An update without a bar, in the same window.
    op.showProgress(
        {QStringLiteral("Service"), QStringLiteral("Cleaning"), 0, 0, QStringLiteral("Abbrechen")});
    // The window is reused and not rebuilt, so the pointers taken above stay valid for the rest of
    // the test.
    EXPECT_EQ(form.findChildren<ProgressWindow*>().size(), 1);
    // A maximum of 0 means that no progress can be measured, so the bar is hidden.
    EXPECT_TRUE(window->bar->isHidden());
    EXPECT_EQ(cancel->text(), u"&Abbrechen");

    cancel->click();
    EXPECT_TRUE(op.cancelRequested());
    // Disabled after the click, so the request is made once. hideProgress takes back both the
    // request and the lock.
    EXPECT_FALSE(cancel->isEnabled());
    op.hideProgress();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(op.cancelRequested()) << "the next wait starts afresh";
    EXPECT_TRUE(cancel->isEnabled());

    // Closing the window asks to cancel; the operation decides when it goes.
    op.showProgress({QStringLiteral("Scan"), QStringLiteral("Waiting"), 1, 2, QStringLiteral("Cancel")});
    // The close is turned into a request like the one from the button. The window stays visible,
    // since the running operation is the one to hide it.
    window->close();
    EXPECT_TRUE(op.cancelRequested());
    EXPECT_TRUE(window->isVisible());
}

TEST(ProgressWindow, AMessageTakesTheStageUntilTheNextUpdate) {
    FormHarness h(false);
    Form1& form = h.form();
    form.show();
    WindowOperator& op = h.op();
    op.showProgress({QStringLiteral("Service"), QStringLiteral("Cleaning"), 0, 0, QStringLiteral("Cancel")});
    // Starts as true, so the check below also fails if the message never reaches the hook.
    bool progressShownDuringMessage = true;
    // The answer the dialog will give. It is queued before showMessage, which has to hand it back
    // unchanged.
    h.dialogs.answers.push_back(MessageAnswer::Cancel);
    h.dialogs.onMessage = [&](const MessageRequest&) {
        progressShownDuringMessage = op.progressWindow()->isVisible();
    };
    MessageRequest prompt;
    prompt.text = QStringLiteral("Insert paper");
    prompt.buttons = MessageButtons::OkCancel;
    EXPECT_EQ(op.showMessage(prompt), MessageAnswer::Cancel);
    EXPECT_FALSE(progressShownDuringMessage);
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_EQ(h.dialogs.shown[0].text, u"Insert paper");
    op.showProgress({QStringLiteral("Service"), QStringLiteral("Cleaning"), 0, 0, QStringLiteral("Cancel")});
    EXPECT_TRUE(op.progressWindow()->isVisible());
}

TEST(WindowOperatorWait, TheWaitCursorNests) {
    FormHarness h(false);
    WindowOperator& op = h.op();
    op.beginWait();
    op.beginWait();
    // Two operations may overlap, so the first endWait must not end the wait of the other. The
    // depth counts up to 2 and is back at 0 after the second end.
    EXPECT_EQ(h.cursor.depth, 2);
    op.endWait();
    op.endWait();
    EXPECT_EQ(h.cursor.depth, 0);
    EXPECT_EQ(h.cursor.waitCursorsShown, 2);
}

} // namespace
