#include "link/PortSettings.h"
#include "tests/support/FormHarness.h"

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

const QString familyEntry = QStringLiteral("TarvelinwRT84_TV84A0012345");
const QColor gold(255, 215, 0);

QColor foreColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

void writePortSetting(const QByteArray& bytes) {
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readPortSetting() {
    QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The window started in English with the family printer chosen on USB.
Form1& loadWithFamilyPrinter(FormHarness& harness) {
    writePortSetting("USB:" + familyEntry.toUtf8() + "\r\n");
    Form1& form = harness.load();
    form.ENRadioButton->setChecked(true);
    return form;
}

TEST(PortSettingLine, KeyAndValueTrimmedKeyCaseSensitive) {
    using Port = PortSetting::Port;
    struct Case {
        const char* line;
        std::optional<Port> port;
        const char* value;
    } cases[] = {
        {"USB:TarvelinwRT84_TV0001", Port::Usb, "TarvelinwRT84_TV0001"},
        {"USB : TarvelinwRT84_TV0001 ", Port::Usb, "TarvelinwRT84_TV0001"},
        {"\tETH:\t192.168.1.20  ", Port::Eth, "192.168.1.20"},
        {"ETH:", Port::Eth, ""},
        {"USB:a:b", Port::Usb, "a:b"},  // split at the first colon only
        {"usb:TarvelinwRT84_TV0001", std::nullopt, ""},
        {"Eth:10.0.0.1", std::nullopt, ""},
        {"LPT:1", std::nullopt, ""},
        {"USB TarvelinwRT84", std::nullopt, ""},
        {"", std::nullopt, ""},
        {":", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto setting = parsePortSettingLine(QString::fromUtf8(c.line));
        ASSERT_EQ(setting.has_value(), c.port.has_value()) << c.line;
        if (setting) {
            EXPECT_EQ(setting->port, *c.port) << c.line;
            EXPECT_EQ(setting->value, QString::fromUtf8(c.value)) << c.line;
        }
    }
}

TEST(PortSettingFile, OnlyTheFirstLineOfAnyLineEndCounts) {
    struct Case {
        QByteArray bytes;
        const char* firstLine;
    } cases[] = {
        {"USB:x\r\nETH:1.2.3.4\r\n", "USB:x"},
        {"USB:x\nETH:1.2.3.4", "USB:x"},
        {"USB:x\rETH:1.2.3.4", "USB:x"},
        {"\xEF\xBB\xBFUSB:x\r\n", "USB:x"},  // byte-order mark
        {"USB:Dr\xC3\xBC" "cker\r\n", "USB:Dr\xC3\xBC" "cker"},
        {"\r\nUSB:x\r\n", ""},  // an empty first line: nothing is restored
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portSettingFirstLine(c.bytes), QString::fromUtf8(c.firstLine)) << c.bytes.toStdString();
}

TEST(PortSettingFile, WrittenAsOneLineWithCrLfAndReadBack) {
    const PortSetting usb{PortSetting::Port::Usb, QStringLiteral("TarvelinwRT84_Sér1")};
    const QByteArray bytes = portSettingFileBytes(usb);
    EXPECT_EQ(bytes, QByteArray("USB:TarvelinwRT84_S\xC3\xA9r1\r\n"));
    const auto back = parsePortSettingLine(portSettingFirstLine(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->port, PortSetting::Port::Usb);
    EXPECT_EQ(back->value, usb.value);
    EXPECT_EQ(portSettingFileBytes({PortSetting::Port::Eth, QStringLiteral("10.1.2.3")}),
              QByteArray("ETH:10.1.2.3\r\n"));
}

// ------------------------------------------------------------------ the window and its poll

TEST(ConnectionPoll, FirstRunWithoutPrinterShowsNotFoundAndSoundsOnce) {
    FormHarness harness(false);
    Form1& form = harness.load();
    form.ENRadioButton->setChecked(true);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.PrinterSelectTabPage);
    EXPECT_TRUE(form.USBRadioButton->isChecked());

    harness.poll();
    EXPECT_EQ(form.PrinterNameLabel->text(), u"Printer Not Found");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), gold);
    EXPECT_TRUE(form.PrinterMSLabel->text().isEmpty());
    EXPECT_FALSE(form.USBDisconnectedPic->isHidden());
    EXPECT_TRUE(form.USBConnectedPic->isHidden());
    EXPECT_TRUE(form.TCPConnectedPic->isHidden() && form.TCPDisconnectedPic->isHidden());
    EXPECT_FALSE(form.Connected);
    EXPECT_EQ(harness.sounds.informationSounds, 1);
    harness.poll(3);
    EXPECT_EQ(harness.sounds.informationSounds, 1);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    EXPECT_TRUE(form.DevIDPollTimer->isActive());
}

TEST(ConnectionPoll, SavedUsbPrinterIdleIsConnected) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    harness.poll();
    EXPECT_TRUE(form.Connected);
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), QColor(Qt::white));
    EXPECT_EQ(form.SerialNumberLabel->text(), u"Ser# TV84A0012345");
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_FALSE(form.USBConnectedPic->isHidden());
    EXPECT_TRUE(form.USBDisconnectedPic->isHidden());
    for (QWidget* page : {form.MarginTabPage, form.StatusTabPage, form.PrinterIDTabPage, form.ServiceTabPage})
        EXPECT_TRUE(page->isEnabled()) << page->objectName().toStdString();
    EXPECT_EQ(harness.sounds.informationSounds, 0);
}

TEST(ConnectionPoll, UnplugAndPlugAgainSoundsOnceAndRepaintsOnlyOnChange) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    harness.poll(3);
    ASSERT_TRUE(form.Connected);
    EXPECT_EQ(form.TabStripRepaints, 1);

    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    EXPECT_FALSE(form.Connected);
    EXPECT_EQ(form.PrinterNameLabel->text(), u"Printer Not Found");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), gold);
    for (QWidget* page : {form.MarginTabPage, form.PrinterIDTabPage, form.ServiceTabPage})
        EXPECT_FALSE(page->isEnabled()) << page->objectName().toStdString();
    EXPECT_TRUE(form.PrinterSelectTabPage->isEnabled());
    EXPECT_EQ(form.TabStripRepaints, 2);
    harness.poll(3);
    EXPECT_EQ(form.TabStripRepaints, 2);
    EXPECT_EQ(harness.sounds.informationSounds, 1);

    harness.usb.replug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    EXPECT_TRUE(form.Connected);
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_EQ(foreColour(form.PrinterNameLabel), QColor(Qt::white));
    EXPECT_TRUE(form.MarginTabPage->isEnabled());
    EXPECT_EQ(form.TabStripRepaints, 3);
    EXPECT_EQ(harness.sounds.informationSounds, 1) << "no sound on return";

    // A second absence sounds again.
    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness.poll(2);
    EXPECT_EQ(harness.sounds.informationSounds, 2);
}

TEST(ConnectionPoll, ReplyNotBeginningWithMfgIsNoPrinter) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    harness.poll();
    ASSERT_TRUE(form.Connected);

    harness.printer->model().deviceIdOverride = QByteArray("CMD:PCL;MFG:Tarvelin;MDL:wRT84;SN:X;");
    harness.poll();
    EXPECT_TRUE(form.PrinterDevIDStr.isEmpty());
    EXPECT_FALSE(form.Connected);
    EXPECT_FALSE(form.MarginTabPage->isEnabled());
    EXPECT_FALSE(form.USBConnectedPic->isHidden()) << "the port itself answered";
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84") << "the name label keeps its text";
}

TEST(ConnectionPoll, PrintingBringsStatusPageForwardAfterMoreThanThreeSeconds) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    harness.poll();
    form.MainTabControl->setCurrentWidget(form.MarginTabPage);

    harness.printer->model().forcedState = 2;  // printing a job
    harness.poll(3);  // the first run starts the clock; two seconds later it is not yet time
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.MarginTabPage);
    EXPECT_FALSE(form.Connected) << "a printing printer takes no commands";
    harness.poll(2);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.StatusTabPage);
    EXPECT_FALSE(form.EventHandlerWaitStarted);

    // Back on another page: a state other than printing resets the clock.
    form.MainTabControl->setCurrentWidget(form.AboutTabPage);
    harness.poll(2);
    harness.printer->model().forcedState = 0;
    harness.poll();
    EXPECT_FALSE(form.EventHandlerWaitStarted);
    harness.printer->model().forcedState = 4;  // printing reports
    harness.poll(3);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.AboutTabPage);
}

TEST(ConnectionPoll, StatusPageIsRefreshedWhileShown) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.printer->model().cartridge(sim::Ink::K).level = 57;
    harness.poll();
    EXPECT_EQ(form.KInkLevelLabel->text(), u" 57%");
    harness.printer->model().cartridge(sim::Ink::K).level = 56;
    harness.poll();
    EXPECT_EQ(form.KInkLevelLabel->text(), u" 56%");
}

// ------------------------------------------------------------------ the port setting file

TEST(PortSettingLoad, BlanksAroundKeyAndValueSelectUsbEntry) {
    FormHarness harness;
    writePortSetting("USB : " + familyEntry.toUtf8() + " \r\n");
    Form1& form = harness.load();
    EXPECT_EQ(form.UserSelectedUSBPrinterStr, familyEntry);
    EXPECT_TRUE(form.USBRadioButton->isChecked());
    harness.poll();
    EXPECT_TRUE(form.Connected);
}

TEST(PortSettingLoad, LowerCaseKeyIsIgnored) {
    FormHarness harness;
    writePortSetting("usb:" + familyEntry.toUtf8() + "\r\n");
    Form1& form = harness.load();
    EXPECT_EQ(form.UserSelectedUSBPrinterStr, u"Default");
    EXPECT_TRUE(form.USBRadioButton->isChecked());
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST(PortSettingLoad, LanPortShowsItsGroupAndPictureAtOnce) {
    FormHarness harness;
    writePortSetting("ETH:10.9.8.7\r\n");
    Form1& form = harness.load();
    EXPECT_TRUE(form.EthRadioButton->isChecked());
    EXPECT_FALSE(form.USBRadioButton->isChecked());
    EXPECT_EQ(form.SNMPAgentIPAddressStr, u"10.9.8.7");
    // The page itself is off until the first poll finds no printer of the family.
    EXPECT_TRUE(form.EthGroupBox->isEnabledTo(form.PrinterSelectTabPage));
    EXPECT_FALSE(form.USBGroupBox->isEnabledTo(form.PrinterSelectTabPage));
    EXPECT_FALSE(form.TCPDisconnectedPic->isHidden());
    EXPECT_TRUE(form.USBConnectedPic->isHidden() && form.USBDisconnectedPic->isHidden());
}

TEST(PortSettingLoad, UnreadableFileIsReportedAndDefaultsStay) {
    FormHarness harness;
    QDir().mkpath(QStringLiteral("wRT84Ref/PortSetting.txt"));  // a folder where the file belongs
    Form1& form = harness.load();
    ASSERT_FALSE(harness.dialogs.shown.isEmpty());
    const MessageRequest& box = harness.dialogs.shown.first();
    EXPECT_EQ(box.caption, form.Text("ExceptionError"));
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_FALSE(box.text.isEmpty());
    EXPECT_TRUE(form.USBRadioButton->isChecked());
    EXPECT_EQ(form.UserSelectedUSBPrinterStr, u"Default");
}

TEST(PortSettingSave, WritesTheChosenPortOnly) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    form.USBPrinterListComboBox->setCurrentIndex(form.USBPrinterListComboBox->findText(familyEntry));
    form.App_SavePortSettingsToDisc();
    EXPECT_EQ(readPortSetting(), "USB:" + familyEntry.toUtf8() + "\r\n");

    // Switching the port alone writes nothing.
    form.EthRadioButton->setChecked(true);
    EXPECT_EQ(readPortSetting(), "USB:" + familyEntry.toUtf8() + "\r\n");
    EXPECT_TRUE(form.TCPDisconnectedPic->isVisibleTo(&form));
    EXPECT_FALSE(form.USBGroupBox->isEnabled());
    // The LAN list's hint shows only while the list has entries and none is chosen.
    EXPECT_TRUE(form.EthSelectFromListLabel->isHidden());
    form.EthSelectComboBox->addItem(QStringLiteral("TV1 > 10.1.2.3"));
    form.EthSelectComboBox->setCurrentIndex(-1);
    form.App_ShowPortConnectionLogo(false);
    EXPECT_FALSE(form.EthSelectFromListLabel->isHidden());
    form.EthSelectComboBox->setCurrentIndex(0);
    form.App_ShowPortConnectionLogo(true);
    EXPECT_TRUE(form.EthSelectFromListLabel->isHidden());
    EXPECT_TRUE(form.TCPConnectedPic->isVisibleTo(&form));
    EXPECT_TRUE(form.TCPDisconnectedPic->isHidden());

    form.SNMPAgentIPAddressStr = QStringLiteral("10.1.2.3");
    form.App_SavePortSettingsToDisc();
    EXPECT_EQ(readPortSetting(), "ETH:10.1.2.3\r\n");
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST(PortSettingSave, UnwritableFileIsReported) {
    FormHarness harness;
    Form1& form = loadWithFamilyPrinter(harness);
    QFile::remove(QStringLiteral("wRT84Ref/PortSetting.txt"));
    QDir().mkpath(QStringLiteral("wRT84Ref/PortSetting.txt"));
    form.App_SavePortSettingsToDisc();
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown.first().caption, form.Text("ExceptionError"));
}

} // namespace
