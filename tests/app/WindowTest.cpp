/*
 * These tests drive the main window as an operator would and check what it shows, stores and
 * sends, with a virtual printer, a virtual USB bus and recorded message boxes around it. A test
 * builds a FormHarness, puts files into its working folder if it needs them, and only then loads
 * the window, since loading is what reads the settings. Two tests build a WindowApp themselves,
 * because they have to look at the window before its load or after its end. The groups cover
 * start-up with good, bad and oversized printer lists, USB plug notifications, and captions and
 * messages in both languages.
 */
#include "link/SettingsFile.h"
#include "tests/support/FormHarness.h"

#include <QtWidgets>

#include <gtest/gtest.h>

namespace {

// Creating the parent folder here means that the window finds the settings folder already present.
// WriteOnly on its own truncates an existing file, so the bytes given are the whole content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList dropDownItems(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

TEST(StartUp, FirstRunInAnEmptyFolder) {
    FormHarness harness(false);
    Form1& form = harness.load();

    EXPECT_TRUE(QFileInfo(harness.workDir() + "/wRT84Ref").isDir());
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.PrinterSelectTabPage);
    EXPECT_TRUE(form.printerSelectionPage()->USBRadioButton->isChecked());
    // isHidden() tells whether the control itself was hidden. isVisible() would be false for every
    // control here, as the window has not been shown.
    EXPECT_TRUE(form.printerSelectionPage()->PreConfiguredPrintersDropDown->isHidden());
    EXPECT_EQ(form.printerSelectionPage()->PreConfiguredPrintersDropDown->count(), 0);
    EXPECT_TRUE(form.DevIDPollTimer->isActive());
    EXPECT_FALSE(form.MSBlinkTimer->isActive());
    EXPECT_EQ(form.texts.language(), Language::German);
    EXPECT_EQ(form.MainTabControl->tabText(0), "Drucker auswählen");
    EXPECT_EQ(harness.session().connection.chosen().usbEntry, "Default");
    // The four state pictures share one spot, so changing from one to another does not move the
    // display.
    for (QLabel* picture :
         {form.USBConnectedPic, form.USBDisconnectedPic, form.TCPConnectedPic, form.TCPDisconnectedPic})
        EXPECT_EQ(picture->pos(), QPoint(702, 9)) << picture->objectName().toStdString();
    // Nothing but the settings folder is written at start.
    EXPECT_EQ(QDir(harness.workDir() + "/wRT84Ref").entryList(QDir::Files), QStringList());
}

namespace {

// Folders are listed as well as files, so a newly made empty folder is noticed too. The iterator
// gives no fixed order, and without the sort two lists of the same tree could differ.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        files << entries.next();
    files.sort();
    return files;
}

} // namespace

TEST(StartUp, ConstructionTouchesNeitherDiskNorPrinterAndTheEndWritesNothing) {
    FormHarness harness(true);
    QStringList afterLoad;
    {
        // The window is built directly, so that the checks below see it constructed but not yet
        // loaded. The block's end destroys it, which puts the destructor's effects before the last
        // comparison.
        WindowApp app(harness.platform());
        Form1& window = app.window;
        EXPECT_FALSE(QFileInfo::exists(harness.workDir() + "/wRT84Ref"));
        EXPECT_TRUE(harness.printer->commandsReceived().isEmpty());
        EXPECT_FALSE(window.DevIDPollTimer->isActive());

        window.Form1_Load();
        // Taken after the load, which may create the settings folder. What the final comparison
        // finds in addition must come from closing or destroying the window.
        afterLoad = filesUnder(harness.workDir());
        window.close();
    }
    EXPECT_EQ(filesUnder(harness.workDir()), afterLoad);
}

TEST(StartUp, LoadRunsOnceWhenTheWindowIsShownAfterwards) {
    FormHarness harness(false);
    writeFile(harness.workDir() + "/wRT84Ref/printer.lst", "10.0.0.7 Hall B\n");
    Form1& form = harness.load();
    // Showing the window is a second occasion for the load to run. One entry in the file must
    // still give one entry in the drop-down, not two.
    form.show();
    EXPECT_EQ(form.printerSelectionPage()->PreConfiguredPrintersDropDown->count(), 1);
}

TEST(StartUp, AHugePrinterListIsReadUpToTheCapSaidOnceAndStartUpGoesOn) {
    FormHarness harness(false);
    // 15 bytes a line, about 3 MB: only the lines within the cap are taken, none cut.
    QByteArray file;
    const int lines = 200000;
    file.reserve(lines * 15);
    for (int i = 0; i < lines; ++i)
        file += "10.0." + QByteArray::number(i / 250 % 250).rightJustified(3, '0') + '.' +
                QByteArray::number(1 + i % 250).rightJustified(3, '0') + " P\n";
    writeFile(harness.workDir() + "/wRT84Ref/printer.lst", file);
    Form1& form = harness.load();
    // The integer division drops the line that the cap cuts through. With the 1024 KiB named in
    // the message, 1048576 / 15 gives 69905 whole lines and one byte over. The addresses repeat
    // after 250 * 250 = 62500 lines, so the count also relies on repeated addresses being kept.
    EXPECT_EQ(form.printerSelectionPage()->PreConfiguredPrinterList.size(), int(ListFileReadLimit / 15));
    int capTold = 0;
    // Only boxes naming both the cap and the file are counted, so the check fails if the message
    // is missing or repeated but not because of some other box.
    for (const MessageRequest& box : harness.dialogs.shown)
        capTold += box.text.contains("1024 KiB") && box.text.contains("printer.lst") ? 1 : 0;
    EXPECT_EQ(capTold, 1);
    EXPECT_TRUE(form.DevIDPollTimer->isActive());
}

TEST(StartUp, SettingsFolderThatCannotBeCreatedIsReportedAndStartUpGoesOn) {
    FormHarness harness(false);
    // With a file of that name in the way the folder cannot be created, whatever rights the user
    // has.
    writeFile(harness.workDir() + "/wRT84Ref", "a file where the folder belongs");
    Form1& form = harness.load();

    // front() on an empty list is undefined, so the test has to stop here if no box was shown.
    ASSERT_FALSE(harness.dialogs.shown.isEmpty());
    const MessageRequest& box = harness.dialogs.shown.front();
    // In the window's language (German at a first run), caption and text alike.
    EXPECT_EQ(box.caption, "AUSNAHMEFEHLER");
    EXPECT_TRUE(box.text.startsWith("In den Einstellungsordner")) << box.text.toStdString();
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_TRUE(box.text.contains("wRT84Ref")) << box.text.toStdString();
    EXPECT_TRUE(form.DevIDPollTimer->isActive());
}

// One printer list with the outcome expected of it. items and addresses run in parallel: entry i
// of the drop-down must put addresses[i] into the address field. Both are empty where no line of
// the file is usable.
struct PrinterListCase {
    const char* name;
    QByteArray file;
    QStringList items;     // the drop-down's texts
    QStringList addresses; // what choosing each entry puts into the address field
};

// ctest lists a case by this instead of its bytes.
void PrintTo(const PrinterListCase& c, std::ostream* out) {
    *out << c.name;
}

class PrinterList : public ::testing::TestWithParam<PrinterListCase> {};

TEST_P(PrinterList, EntriesAndTheirAddresses) {
    const PrinterListCase& c = GetParam();
    FormHarness harness(false);
    writeFile(harness.workDir() + "/wRT84Ref/printer.lst", c.file);
    Form1& form = harness.load();
    QComboBox* dropDown = form.printerSelectionPage()->PreConfiguredPrintersDropDown;

    EXPECT_EQ(dropDownItems(dropDown), c.items);
    // The drop-down is to be hidden exactly when no line gave an entry, so a file full of invalid
    // lines looks to the operator like a missing one.
    EXPECT_EQ(dropDown->isHidden(), c.items.isEmpty());
    EXPECT_EQ(form.printerSelectionPage()->PreConfiguredPrinterList.size(), c.items.size());
    // Filling the list chooses nothing.
    EXPECT_EQ(dropDown->currentIndex(), -1);
    EXPECT_EQ(form.printerSelectionPage()->manualIpTextBox->text(), "");
    // The loop starts from index -1, so choosing entry 0 is already a change. A combo box signals
    // only changes, and the address field would otherwise stay empty for the first entry.
    for (int i = 0; i < c.addresses.size(); ++i) {
        dropDown->setCurrentIndex(i);
        EXPECT_EQ(form.printerSelectionPage()->manualIpTextBox->text(), c.addresses[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PrinterList,
    ::testing::Values(
        PrinterListCase{"valid", "10.0.0.7 Hall B\r\n", {"10.0.0.7  Hall B"}, {"10.0.0.7"}},
        PrinterListCase{"leadingZerosDisappear",
                        "192.168.001.020 Line 3 printer\r\n",
                        {"192.168.1.20  Line 3 printer"},
                        {"192.168.1.20"}},
        PrinterListCase{
            "labelKeptAsWritten", "10.1.2.3  two  blanks \n", {"10.1.2.3   two  blanks "}, {"10.1.2.3"}},
        PrinterListCase{"noBlankOrLeadingBlankOnly", "10.0.0.7\n 10.0.0.8 Hall C\n", {}, {}},
        PrinterListCase{
            "invalidAddressesSkipped",
            "10.0.0.256 Too big\n10.0.0 Three parts\nprinter.local Name\n10.0.0.9 Good\n1.2.3.4.5 Five\n",
            {"10.0.0.9  Good"},
            {"10.0.0.9"}},
        PrinterListCase{"orderKeptAndLineEndsMixed",
                        "10.0.0.1 One\r10.0.0.2 Two\n10.0.0.3 Three\r\n\r\n",
                        {"10.0.0.1  One", "10.0.0.2  Two", "10.0.0.3  Three"},
                        {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        PrinterListCase{"byteOrderMarkAndUmlauts",
                        "\xEF\xBB\xBF"
                        "10.0.0.5 Büro Süd\n",
                        {QString::fromUtf8("10.0.0.5  Büro Süd")},
                        {"10.0.0.5"}},
        PrinterListCase{"emptyFile", "", {}, {}}),
    [](const ::testing::TestParamInfo<PrinterListCase>& info) { return std::string(info.param.name); });

namespace {

// Types text as key presses followed by Return, where setText would bypass the combo box's
// completion and its handling of Return. sendEvent delivers at once, so the caller can check the
// result straight after the call.
void typeInto(QComboBox* dropDown, const QString& text) {
    dropDown->lineEdit()->clear();
    for (const QChar character : text) {
        // Qt's key codes of printable ASCII are the upper-case characters.
        QKeyEvent press(QEvent::KeyPress, character.toUpper().unicode(), Qt::NoModifier, QString(character));
        QApplication::sendEvent(dropDown->lineEdit(), &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dropDown->lineEdit(), &enter);
}

} // namespace

TEST(StartUp, TypingIntoThePreConfiguredDropDownChangesNoAddress) {
    FormHarness harness(false);
    writeFile(harness.workDir() + "/wRT84Ref/printer.lst", "10.0.0.7 Hall B\n10.0.0.8 Hall C\n");
    Form1& form = harness.load();
    form.show();
    // As with the LAN port chosen and a printer of the family answering.
    form.PrinterSelectTabPage->setEnabled(true);
    form.printerSelectionPage()->EthGroupBox->setEnabled(true);
    form.printerSelectionPage()->manualIpTextBox->setText("192.168.5.5");
    QComboBox* dropDown = form.printerSelectionPage()->PreConfiguredPrintersDropDown;
    dropDown->setFocus();

    // Neither free text nor the beginning of an entry's address picks that entry.
    for (const QString& typed : {QStringLiteral("10.0.0.9 typed"), QStringLiteral("10.0.0.8")}) {
        typeInto(dropDown, typed);
        EXPECT_EQ(dropDown->currentText(), typed);
        EXPECT_EQ(dropDown->count(), 2); // typed text becomes no entry
        EXPECT_EQ(form.printerSelectionPage()->manualIpTextBox->text(), "192.168.5.5") << typed.toStdString();
    }
}

TEST(DeviceChange, NotificationsSetTheFlagOnce) {
    FormHarness harness(true);
    // Called to have the window built, since it is the window that puts its handler on the bus;
    // the result is not needed.
    harness.form();
    // A reference, so that each check below reads the current value. The second notification
    // leaves it at 1: it is a flag and not a count of changes.
    const UsbTransport& usb = harness.session().usb;
    EXPECT_EQ(usb.USBPnPDetected, 0);
    harness.usb.unplug("/dev/usb/lp0");
    EXPECT_EQ(usb.USBPnPDetected, 1);
    harness.usb.replug("/dev/usb/lp0");
    EXPECT_EQ(usb.USBPnPDetected, 1);
}

namespace {

// The virtual bus, keeping the handler the window leaves on it.
class HandlerRecordingBus final : public UsbBus {
public:
    explicit HandlerRecordingBus(UsbBus& bus) : bus_(bus) {}
    std::optional<QStringList> presentPrinterPaths() override { return bus_.presentPrinterPaths(); }
    std::unique_ptr<UsbDevice> open(const QString& path, UsbOpenError* error) override {
        return bus_.open(path, error);
    }
    void setDeviceChangeHandler(std::function<void()> newHandler) override {
        // Copied before it is passed on, because the move in the next line leaves newHandler
        // without a dependable value. An empty handler is recorded too, which is how the test sees
        // the window take its own away.
        handler = newHandler;
        bus_.setDeviceChangeHandler(std::move(newHandler));
    }
    std::function<void()> handler;

private:
    // Not owned: the wrapped bus must outlive this object. In the test below the harness is
    // declared first and so destroyed last.
    UsbBus& bus_;
};

} // namespace

TEST(DeviceChange, NoHandlerIsLeftOnTheBusOnceTheWindowIsGone) {
    FormHarness harness(true);
    HandlerRecordingBus bus(harness.usb);
    Platform platform = harness.platform();
    // The members are filled by position, so the recording bus has to stand where the harness's
    // own bus would. Everything else is taken over from the harness.
    Platform recorded{platform.clock,
                      platform.events,
                      platform.dialogs,
                      platform.sounds,
                      platform.cursor,
                      platform.browser,
                      bus,
                      platform.pinger,
                      platform.net};
    {
        WindowApp app(recorded);
        EXPECT_TRUE(bool(bus.handler));
    }
    // An empty std::function converts to false. The window must have replaced its handler by an
    // empty one before it went, as the bus outlives it and would otherwise call into a destroyed
    // object.
    EXPECT_FALSE(bool(bus.handler));
    harness.usb.unplug("/dev/usb/lp0"); // would run the handler of the destroyed window
}

namespace {

// A control's object name with its caption in both languages, as UTF-8. A null caption means that
// the control must show some text in that language but that its wording is not compared.
struct Caption {
    const char* control;
    const char* english;
    const char* german;
};

// Some entries are equal in both languages, such as "Status" and "Service", so these alone do not
// show that a switch took place. The long help texts are null here; the language test checks the
// service help by its beginning and by comparing it before and after the switch.
const Caption Captions[] = {
    {"PrinterSelectTabPage", "Printer selection", "Drucker auswählen"},
    {"MarginTabPage", "Standard settings", "Standard Einstellungen"},
    {"AdvancedTabPage", "Advanced settings", "Erweiterte Einstellungen"},
    {"StatusTabPage", "Status", "Status"},
    {"PrinterIDTabPage", "Printer ID", "Drucker ID"},
    {"ServiceTabPage", "Service", "Service"},
    {"AboutTabPage", "About", "Über"},
    {"ContactTabPage", "Contact", "Kontakt"},
    {"MarginGroupBox", "Margins", "Ränder"},
    {"AppListLabel", "Application list", "Anwendungs Liste"},
    {"AppListSaveLabel", "Application list", "Anwendungs Liste"},
    {"ApplistEditCheckBox", "Edit list", "Liste bearbeiten"},
    {"AppListAddButton", "Add", "Hinzufügen"},
    {"AppListDeleteButton", "Delete", "Löschen"},
    {"PrinterRadioButton", "Printer", "Drucker"},
    {"AppRadioButton", "Saved application", "Gespeicherte Anwendung"},
    {"MarginReadButton", "READ", "Lesen"},
    {"AppListSaveButton", "SAVE", "Speichern"},
    {"MarginWriteButton", "WRITE", "Schreiben"},
    {"MarginListCreateLabel",
     "Add: Write application name and press Add button\n\nDelete: Select application name from list and "
     "press "
     "Delete button",
     nullptr},
    {"FeaturesGroupBox", "Features", "Eigenschaften"},
    {"PPSCheckBox", "Manual PPS ON", "PPS manuell An"},
    {"SkewToleranceCheckBox", "Skew tolerance ON", "Secure feed An"},
    {"PreloadCheckBox", "Preload ON", "Preload An"},
    {"SetSettingsButton", "WRITE SETTINGS", "Einstellungen speichern"},
    {"GetSettingsButton", "READ SETTINGS", "Einstellungen auslesen"},
    {"AdvFeaturesInfoTextBox", nullptr, nullptr},
    {"slowEdgeDetectionCheckbox", "Edge Detection (pre-printed Paper)",
     "Kantenerkennung (vorbedrucktes Papier)"},
    {"UsbSelectFromListLabel", "Select from list", "Aus Liste wählen"},
    {"UsbEnumerateButton", "SEARCH", "Suchen"},
    {"EthSelectFromListLabel", "Select from list", "Aus Liste wählen"},
    {"EthScanButton", "SEARCH", "Suchen"},
    {"SystemIPLabel", "System IP: ", "System IP-Adresse: "},
    {"ManualIPConnectButton", "Manual IP", "Manuelle IP"},
    {"setIPandSubBtn", "Save network configuration", "Netzwerkkonfiguration speichern"},
    {"SupplyStatusGroupBox", "Supply status", "Versorgungsstatus"},
    {"ErrorStatusGroupBox", "Error Status", "Fehlerstatus"},
    {"PrinterIDGroupBox", "Printer identification", "Drucker Identifizierung"},
    {"MfgCaptionLabel", "Manufacturer", "Hersteller"},
    {"ModelCaptionLabel", "Model", "Modell"},
    {"SerialCaptionLabel", "Serial number", "Seriennummer"},
    {"FmwCaptionLabel", "Firmware revision", "Firmware Revision"},
    {"ServiceGroupBox", "Service menu", "Service Menü"},
    {"APAButton", "PRINTHEAD ALIGNMENT 1", "Druckkopf Ausrichtung 1"},
    {"VizizuButton", "PRINTHEAD ALIGNMENT 2", "Druckkopfausrichtung 2"},
    {"PHServiceButton", "PRINTHEAD AUTO CLEANING", "Autom. Druckkopfreinigung"},
    {"NozzlePatternButton", "PRINT NOZZLE PATTERN", "Drucke Düsenmuster"},
    {"NWConfigButton", "PRINT NW CONFIG", "Drucke NW Konfiguration"},
    {"VezorStallButton", "RECOVER SKEW MOTOR", "Skew Motor wiederherstellen"},
    {"ServiceInfoTextBox", nullptr, nullptr},
    {"PageCountButton", "TOTAL PAGE COUNT", "Seitenzähler"},
    {"StrongCleanButton", "STRONG CLEANING", "Starke Reinigung"},
    {"SpitOnPaperButton", "SPIT INK ON PAPER", "Reinigung auf Papier"},
};

// Finds a control by its object name at any depth and returns the text the operator sees. Pages
// are tried first, because their caption belongs to the tab bar and not to the page widget. The
// casts then pick the property that holds the caption of each kind of control.
QString shownCaption(Form1& form, const char* name) {
    QWidget* control = form.findChild<QWidget*>(QLatin1String(name));
    if (!control)
        return QStringLiteral("<no control>");
    // indexOf() gives -1 for a widget that is not a page of the tab control, and the search then
    // goes on with the kinds below.
    if (const int tab = form.MainTabControl->indexOf(control); tab >= 0)
        return form.MainTabControl->tabText(tab);
    // An ampersand in front of a character marks the shortcut letter and is not shown as such, so
    // "&Add" is compared as "Add". One at the very end has nothing to mark and stays.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?=.)"))); // the mnemonic
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        return text->toPlainText();
    return QStringLiteral("<no caption>");
}

void expectCaptions(Form1& form, bool english) {
    // Every page as once shown: a page built late takes the language of its time.
    for (int index = 0; index < form.MainTabControl->count(); ++index)
        form.mainPage(index)->ensureBuilt();
    // The checks are EXPECTs, so one run reports every wrong caption, each with the name of its
    // control.
    for (const Caption& caption : Captions) {
        const QString shown = shownCaption(form, caption.control);
        const char* expected = english ? caption.english : caption.german;
        EXPECT_FALSE(shown.isEmpty()) << caption.control;
        if (expected)
            EXPECT_EQ(shown, QString::fromUtf8(expected)) << caption.control;
    }
}

} // namespace

TEST(Language, WindowComesUpInGermanAndSwitchesEveryCaption) {
    FormHarness harness(false);
    Form1& form = harness.load();
    expectCaptions(form, false);
    // Kept for two comparisons: the English help must differ from it, and after the switch back
    // the text must be the same again.
    const QString germanHelp = form.servicePage()->ServiceInfoTextBox->toPlainText();
    EXPECT_TRUE(form.aboutPage()->CopyrightLabel->text().startsWith("Tarvelin GmbH "));
    EXPECT_TRUE(form.aboutPage()->CopyrightLabel->text().contains("Alle Rechte vorbehalten"));

    form.ENRadioButton->click();
    EXPECT_EQ(form.texts.language(), Language::English);
    expectCaptions(form, true);
    EXPECT_NE(form.servicePage()->ServiceInfoTextBox->toPlainText(), germanHelp);
    EXPECT_TRUE(
        form.servicePage()->ServiceInfoTextBox->toPlainText().startsWith("PRINTHEAD ALIGNMENT (1 & 2):\n"));
    EXPECT_FALSE(form.advancedPage()->AdvFeaturesInfoTextBox->toPlainText().contains('\r'));
    EXPECT_TRUE(form.aboutPage()->CopyrightLabel->text().contains("All rights reserved"));

    form.DERadioButton->click();
    EXPECT_EQ(form.texts.language(), Language::German);
    expectCaptions(form, false);
    EXPECT_EQ(form.servicePage()->ServiceInfoTextBox->toPlainText(), germanHelp);
}

TEST(Language, MessagesAfterTheSwitchAreInTheNewLanguage) {
    FormHarness harness(false);
    Form1& form = harness.load();
    // Boxes from the load are dropped, so that indices 0 and 1 below are the two messages of this
    // test.
    harness.dialogs.shown.clear();

    // The texts are looked up at the time of the call and the same call is repeated after the
    // switch, so only the language differs. The Cancel text is not passed in and has to follow the
    // language on its own.
    form.App_ShowMessage(form.Text("USBErrorMsg"), form.Text("DialogErrorText"), MessageIcon::Error,
                         MessageButtons::OkCancel);
    form.ENRadioButton->click();
    form.App_ShowMessage(form.Text("USBErrorMsg"), form.Text("DialogErrorText"), MessageIcon::Error,
                         MessageButtons::OkCancel);

    ASSERT_EQ(harness.dialogs.shown.size(), 2);
    EXPECT_EQ(harness.dialogs.shown[0].caption, "Fehler");
    EXPECT_EQ(harness.dialogs.shown[0].cancelText, "Abbrechen");
    EXPECT_EQ(harness.dialogs.shown[1].caption, "Error");
    EXPECT_EQ(harness.dialogs.shown[1].text, "Printer USB Error!");
    EXPECT_EQ(harness.dialogs.shown[1].cancelText, "Cancel");
    // An unknown key gives an empty text instead of an error or the key itself.
    EXPECT_EQ(form.Text("NoSuchKey"), QString());
}

// One reading lists the printer, one is the fresh state reading of the address query's check;
// the status bar is filled from those, not from readings of its own.
TEST(StartUp, UsbStartUpReadsTheDeviceIdForTheListAndTheAddressQueryOnly) {
    FormHarness harness(true);
    // Must come before the load, which reads the stored port. ASSERT, because the checks below
    // make sense only with USB chosen.
    ASSERT_TRUE(harness.saveUsbPortSetting());
    Form1& form = harness.load();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_EQ(form.SerialNumberLabel->text(), u"Ser# TV84A0012345");
    // An exact count: an additional reading, for instance one made to fill the two labels checked
    // above, would fail the test.
    EXPECT_EQ(harness.usb.deviceIdRequests(QStringLiteral("/dev/usb/lp0")), 2);
    EXPECT_TRUE(harness.printer->commandsReceived().contains(u"nca.get_ip_addr ETH0;"))
        << harness.printer->commandsReceived().join(u' ').toStdString();
}
