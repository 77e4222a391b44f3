// How the window paints what the connection and the USB transport report: the name label and its
// colour, the port pictures and groups, the pages that follow the connection, the status page
// brought forward, the USB printer list and its hint. What the session does is tested without a
// window in ConnectionTest and UsbTransportTest.

#include "tests/support/FormHarness.h"
#include "ui/StatusPage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Written as the USB list shows a printer: its name, an underscore, its serial number.
// ConnectedThenUnpluggedThenBack expects the two halves back in PrinterNameLabel and, after "Ser#
// ", in SerialNumberLabel.
const QString familyEntry = QStringLiteral("TarvelinwRT84_TV84A0012345");
// The name label's colour while no printer is found; with a printer connected the tests expect
// white.
const QColor gold(255, 215, 0);

// WindowText is the palette role a QLabel draws its text in.
QColor foreColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The path is relative, so the file lands in the current directory. Call this after the harness is
// made and before load(). WriteOnly truncates what was there, and the QFile destructor flushes and
// closes the file on return. A failed ASSERT_TRUE leaves this helper but not the test that called
// it.
void writePortSetting(const QByteArray& bytes) {
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The window started in English with the family printer chosen on USB.
Form1& loadWithFamilyPrinter(FormHarness& harness) {
    writePortSetting("USB:" + familyEntry.toUtf8() + "\r\n");
    Form1& form = harness.load();
    // German is the language checked when the window is created, and the tests compare English
    // texts such as "Printer Not Found".
    form.ENRadioButton->setChecked(true);
    return form;
}

TEST(ConnectionPainting, FirstRunWithoutPrinter) {
    // With false the harness starts with no printer plugged in; the USB list test below relies on
    // that to list just its own two.
    FormHarness harness(false);
    Form1& form = harness.load();
    form.ENRadioButton->setChecked(true);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.PrinterSelectTabPage);
    EXPECT_TRUE(form.printerSelectionPage()->USBRadioButton->isChecked());

    harness.poll();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"Printer Not Found");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), gold);
    EXPECT_TRUE(form.PrinterMSLabel->text().isEmpty());
    // isHidden() reads the flag of the picture itself, so the result does not depend on the window
    // being on screen, as isVisible() would.
    EXPECT_FALSE(form.USBDisconnectedPic->isHidden());
    EXPECT_TRUE(form.USBConnectedPic->isHidden());
    EXPECT_TRUE(form.TCPConnectedPic->isHidden() && form.TCPDisconnectedPic->isHidden());
    EXPECT_TRUE(form.DevIDPollTimer->isActive());
}

// Each step changes the simulated port first and polls afterwards, because the window learns of
// the change from the poll.
TEST(ConnectionPainting, ConnectedThenUnpluggedThenBack) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    harness.poll();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), QColor(Qt::white));
    EXPECT_EQ(form.SerialNumberLabel->text(), u"Ser# TV84A0012345");
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_FALSE(form.USBConnectedPic->isHidden());
    EXPECT_TRUE(form.USBDisconnectedPic->isHidden());
    // The list type is spelled out because the pages are of different classes, from which a braced
    // list could not deduce one element type.
    for (QWidget* page : std::initializer_list<QWidget*>{form.MarginTabPage, form.StatusTabPage,
                                                         form.PrinterIDTabPage, form.ServiceTabPage})
        EXPECT_TRUE(page->isEnabled()) << page->objectName().toStdString();

    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"Printer Not Found");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), gold);
    for (QWidget* page :
         std::initializer_list<QWidget*>{form.MarginTabPage, form.PrinterIDTabPage, form.ServiceTabPage})
        EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
    // The selection page has to stay usable without a printer, or the operator could not choose
    // another one.
    EXPECT_TRUE(form.PrinterSelectTabPage->isEnabled());

    harness.usb.replug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), QColor(Qt::white));
    EXPECT_TRUE(form.MarginTabPage->isEnabled());
}

TEST(ConnectionPainting, ThePrinterGoneClearsItsLevelsAndSerialAtThePollThatSaysSo) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    const StatusPage& page = *form.statusPage();
    // These labels must hold text before the printer goes; otherwise finding them empty afterwards
    // would not show that the poll cleared them.
    const QList<QLabel*> supplies{page.KYPenHealthLabel, page.KInkHealthLabel, page.KInkLevelLabel,
                                  page.YInkLevelLabel};
    for (QLabel* label : supplies)
        ASSERT_FALSE(label->text().isEmpty()) << label->objectName().toStdString();

    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"Printer Not Found");
    EXPECT_EQ(form.SerialNumberLabel->text(), QString());
    for (QLabel* label : supplies)
        EXPECT_EQ(label->text(), QString()) << label->objectName().toStdString();
}

TEST(ConnectionPainting, NoMfgReplyKeepsTheNameAndThePortPicture) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    harness.poll();
    // The port goes on answering, but with this device ID in place of the model's own. Unlike
    // after an unplug, the name and the connected picture stay, while the margin page is switched
    // off.
    harness.printer->model().deviceIdOverride = QByteArray("CMD:PCL;MFG:Tarvelin;MDL:wRT84;SN:X;");
    harness.poll();
    EXPECT_FALSE(form.MarginTabPage->isEnabled());
    EXPECT_FALSE(form.USBConnectedPic->isHidden()) << "the port itself answered";
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
}

TEST(ConnectionPainting, PrintingBringsTheStatusPageForwardAndItIsRefreshed) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    harness.poll();
    form.MainTabControl->setCurrentWidget(form.MarginTabPage);
    // The forced state holds until reset() below, so each poll in between gets the same report.
    harness.printer->model().forcedState = 2;
    // Three printing reports leave the operator's page in front; by the fifth the status page has
    // replaced it. The switch therefore falls on the fourth or the fifth.
    harness.poll(3);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.MarginTabPage);
    harness.poll(2);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.StatusTabPage);

    harness.printer->model().forcedState.reset();
    // Two levels in a row, 57 and then 56, show that each poll repaints the page and not just the
    // one that brought it forward.
    harness.printer->model().cartridge(sim::Ink::K).level = 57;
    harness.poll();
    EXPECT_EQ(form.statusPage()->KInkLevelLabel->text(), u" 57%");
    harness.printer->model().cartridge(sim::Ink::K).level = 56;
    harness.poll();
    EXPECT_EQ(form.statusPage()->KInkLevelLabel->text(), u" 56%");

    // Another page: printing reports for under three seconds leaves it there.
    form.MainTabControl->setCurrentWidget(form.AboutTabPage);
    // The two polls without a forced state have ended the earlier run. If its five reports still
    // counted, these three would pull the status page forward at once.
    harness.printer->model().forcedState = 4;
    harness.poll(3);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.AboutTabPage);
}

TEST(ConnectionPainting, LanPortShowsItsGroupAndPictureAtOnce) {
    FormHarness harness;
    // Written between making the harness and load(), and no poll follows: the group and the
    // picture have to come from start-up alone.
    writePortSetting("ETH:10.9.8.7\r\n");
    Form1& form = harness.load();
    EXPECT_TRUE(form.printerSelectionPage()->EthRadioButton->isChecked());
    EXPECT_FALSE(form.printerSelectionPage()->USBRadioButton->isChecked());
    // The page itself is off until the first poll finds no printer of the family.
    EXPECT_TRUE(form.printerSelectionPage()->EthGroupBox->isEnabledTo(form.PrinterSelectTabPage));
    // isEnabledTo() looks no higher than the page, so the page's own disabled state does not
    // count. isEnabled() would be false for both groups and could not tell them apart.
    EXPECT_FALSE(form.printerSelectionPage()->USBGroupBox->isEnabledTo(form.PrinterSelectTabPage));
    EXPECT_FALSE(form.TCPDisconnectedPic->isHidden());
    EXPECT_TRUE(form.USBConnectedPic->isHidden() && form.USBDisconnectedPic->isHidden());
}

TEST(ConnectionPainting, SwitchingToTheLanAndTheListsHint) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    form.printerSelectionPage()->EthRadioButton->setChecked(true);
    EXPECT_TRUE(form.TCPDisconnectedPic->isVisibleTo(&form));
    EXPECT_FALSE(form.printerSelectionPage()->USBGroupBox->isEnabled());
    // The LAN list's hint shows only while the list has entries and none is chosen.
    EXPECT_TRUE(form.printerSelectionPage()->EthSelectFromListLabel->isHidden());
    form.printerSelectionPage()->EthSelectComboBox->addItem(QStringLiteral("TV1 > 10.1.2.3"));
    // Qt makes the first item added to an empty combo box the current one, so the choice has to be
    // taken back to get a list with entries and none chosen.
    form.printerSelectionPage()->EthSelectComboBox->setCurrentIndex(-1);
    // The argument picks the picture, false for disconnected and true for connected. The same call
    // works out the hint again, which is why it follows each change of the list.
    form.session.connection.App_ShowPortConnectionLogo(false);
    EXPECT_FALSE(form.printerSelectionPage()->EthSelectFromListLabel->isHidden());
    form.printerSelectionPage()->EthSelectComboBox->setCurrentIndex(0);
    form.session.connection.App_ShowPortConnectionLogo(true);
    EXPECT_TRUE(form.printerSelectionPage()->EthSelectFromListLabel->isHidden());
    EXPECT_TRUE(form.TCPConnectedPic->isVisibleTo(&form));
    EXPECT_TRUE(form.TCPDisconnectedPic->isHidden());
}

// ------------------------------------------------------------------- the USB printer list

QStringList entries(const Form1& form) {
    QStringList texts;
    for (int i = 0; i < form.printerSelectionPage()->USBPrinterListComboBox->count(); ++i)
        texts << form.printerSelectionPage()->USBPrinterListComboBox->itemText(i);
    return texts;
}

TEST(UsbListPainting, ListReselectionHintAndTheOperatorsChoice) {
    FormHarness harness(false);
    Form1& form = harness.form();
    // Each printer gets its own serial number before the ports are enumerated, since the entry is
    // built from it: "A1" becomes TarvelinwRT84_A1. std::pair is named because nested braces alone
    // give the loop no type.
    for (const auto& [path, serial] : {std::pair{"/dev/usb/lp1", "A1"}, std::pair{"/dev/usb/lp3", "B2"}})
        harness.usb.plug(QString::fromLatin1(path)).model().serialNumber = QString::fromLatin1(serial);
    // Chosen by entry with an empty path, before the list exists. The enumeration must find the
    // entry again and select it: lp1 gives index 0, lp3 with B2 gives index 1.
    form.session.connection.chooseUsbPrinter(QStringLiteral("TarvelinwRT84_B2"), QString());
    form.session.usb.EnumerateMultiUSBPorts(true);
    EXPECT_EQ(entries(form),
              (QStringList{QStringLiteral("TarvelinwRT84_A1"), QStringLiteral("TarvelinwRT84_B2")}));
    EXPECT_EQ(form.printerSelectionPage()->USBPrinterListComboBox->currentIndex(), 1);
    // Unlike the LAN list's hint, this one shows although an entry is selected.
    EXPECT_TRUE(form.printerSelectionPage()->UsbSelectFromListLabel->isVisibleTo(&form));

    // Changing the index from code emits the same signal as a pick by the operator. The session
    // must take over both the entry and its path, and the margin labels must read their
    // placeholders, not values of another printer.
    form.printerSelectionPage()->USBPrinterListComboBox->setCurrentIndex(0);
    EXPECT_EQ(form.session.connection.chosen().usbEntry, QStringLiteral("TarvelinwRT84_A1"));
    EXPECT_EQ(form.session.connection.chosen().usbPath, QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(form.standardSettingsPage()->LeftMarginValLabel->text(), QStringLiteral("x.x"));
    EXPECT_EQ(form.standardSettingsPage()->TopMarginValLabel->text(), QStringLiteral("y.y"));

    // A saved entry that is gone: nothing chosen, the hint shows.
    form.session.connection.chooseUsbPrinter(QStringLiteral("TarvelinwRT84_GONE"), QString());
    form.session.usb.EnumerateMultiUSBPorts(true);
    EXPECT_EQ(form.printerSelectionPage()->USBPrinterListComboBox->currentIndex(), -1);
    EXPECT_TRUE(form.printerSelectionPage()->UsbSelectFromListLabel->isVisibleTo(&form));

    // No family printer at all: no hint.
    harness.usb.unplug(QStringLiteral("/dev/usb/lp1"));
    // With both printers gone the next enumeration empties the list, and a hint to select from it
    // would have no meaning.
    harness.usb.unplug(QStringLiteral("/dev/usb/lp3"));
    form.session.usb.EnumerateMultiUSBPorts(true);
    EXPECT_TRUE(entries(form).isEmpty());
    EXPECT_FALSE(form.printerSelectionPage()->UsbSelectFromListLabel->isVisibleTo(&form));
}

} // namespace
