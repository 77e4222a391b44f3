#include "link/PortSettings.h"
#include "link/UsbPrinterList.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/SessionView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString familyEntry = QStringLiteral("TarvelinwRT84_TV84A0012345");
// The bytes go to disk unchanged, so a test decides the line ends itself. The path is relative and
// depends on the current folder. A failed ASSERT leaves just this helper, not the test that called
// it.
void writePortSetting(const QByteArray& bytes) {
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray readPortSetting() {
    QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The session started with the family printer chosen on USB.
class StartedSession : public ::testing::Test {
protected:
    // The file is written between building the harness and starting it, since the start reads it.
    // An empty setting writes no file at all, which the session takes for a first run.
    explicit StartedSession(bool plugFamilyPrinter = true, const QByteArray& portSetting = {})
        : harness(plugFamilyPrinter) {
        if (!portSetting.isEmpty())
            writePortSetting(portSetting);
        harness.start();
    }
    SessionHarness harness;
    // The order of these members matters: the references and the view are built from the harness
    // above them, and all of them before the constructor body runs. The view is therefore attached
    // when the session starts and records the choices made there.
    PrinterSession& session = harness.session();
    Connection& connection = session.connection;
    SessionView view{session};
};

class FamilyPrinterOnUsb : public StartedSession {
protected:
    FamilyPrinterOnUsb() : StartedSession(true, "USB:" + familyEntry.toUtf8() + "\r\n") {}
};

// An empty value still makes a setting, as in "ETH:", but an empty or unknown key does not, nor
// does a line without a colon.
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
        {"USB:a:b", Port::Usb, "a:b"}, // split at the first colon only
        {"usb:TarvelinwRT84_TV0001", std::nullopt, ""},
        {"Eth:10.0.0.1", std::nullopt, ""},
        {"LPT:1", std::nullopt, ""},
        {"USB TarvelinwRT84", std::nullopt, ""},
        {"", std::nullopt, ""},
        {":", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto setting = parsePortSettingLine(QString::fromUtf8(c.line));
        // Presence is compared first and ends the test on a mismatch, so the expected port below
        // has a value whenever a setting was parsed.
        ASSERT_EQ(setting.has_value(), c.port.has_value()) << c.line;
        if (setting) {
            EXPECT_EQ(setting->port, *c.port) << c.line;
            EXPECT_EQ(setting->value, QString::fromUtf8(c.value)) << c.line;
        }
    }
}

// A lone carriage return ends the line just as a lone line feed does. The name with the umlaut is
// split into two literals because the c after the escape is a hex digit and would be taken into
// it.
TEST(PortSettingFile, OnlyTheFirstLineOfAnyLineEndCounts) {
    struct Case {
        QByteArray bytes;
        const char* firstLine;
    } cases[] = {
        {"USB:x\r\nETH:1.2.3.4\r\n", "USB:x"},
        {"USB:x\nETH:1.2.3.4", "USB:x"},
        {"USB:x\rETH:1.2.3.4", "USB:x"},
        {"\xEF\xBB\xBFUSB:x\r\n", "USB:x"}, // byte-order mark
        {"USB:Dr\xC3\xBC"
         "cker\r\n",
         "USB:Dr\xC3\xBC"
         "cker"},
        {"\r\nUSB:x\r\n", ""}, // an empty first line: nothing is restored
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portSettingFirstLine(c.bytes), QString::fromUtf8(c.firstLine)) << c.bytes.toStdString();
}

TEST(PortSettingFile, AListEntryWithControlsIsSavedAsOneLineThatSelectsItAgain) {
    // The serial comes from the printer: a line break in it must not split the saved line, and
    // an ordinary entry is saved exactly as before.
    const struct {
        const char* serial;
        const char* saved;
    } cases[] = {
        {"TV0001", "USB:TarvelinwRT84_TV0001\r\n"},
        {"TV\r\nETH:10.0.0.1", "USB:TarvelinwRT84_TV\xE2\x90\x8D\xE2\x90\x8A"
                               "ETH:10.0.0.1\r\n"},
        {"TV\t\x7f", "USB:TarvelinwRT84_TV\xE2\x90\x89\xE2\x90\xA1\r\n"},
        // The line is read back trimmed.
        {" TV1 \xC2\xA0", "USB:TarvelinwRT84_ TV1\r\n"},
    };
    for (const auto& c : cases) {
        const QString entry = UsbPrinterList::entryText(QStringLiteral("MFG:Tarvelin;MDL:wRT84;SN:") +
                                                        QString::fromUtf8(c.serial) + QLatin1Char(';'));
        const QByteArray bytes = portSettingFileBytes({PortSetting::Port::Usb, entry});
        EXPECT_EQ(bytes, QByteArray(c.saved)) << c.serial;
        const auto back = parsePortSettingLine(portSettingFirstLine(bytes));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->value, entry) << "the saved line must select the listed entry again";
    }
}

// The accented letter takes two bytes in the file, as the line is written in UTF-8. Writing adds
// no byte-order mark, though reading accepts one.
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

// ------------------------------------------------------------------ the poll

TEST(ConnectionPoll, FirstRunWithoutPrinterShowsNotFoundAndSoundsOnce) {
    SessionHarness harness(false);
    SessionView view(harness.session());
    Connection& connection = harness.start().connection;
    EXPECT_EQ(view.selectionPageCalls, 1);
    EXPECT_EQ(connection.port(), PortKind::Usb);

    harness.poll();
    EXPECT_EQ(view.nameLabel, u"Printer Not Found");
    EXPECT_EQ(view.nameLook, StatusLook::NotFound);
    EXPECT_TRUE(view.stateLabel.isEmpty());
    EXPECT_EQ(view.logoPort, PortKind::Usb);
    EXPECT_EQ(view.logoConnected, false);
    EXPECT_FALSE(connection.Connected);
    EXPECT_EQ(view.menuActive, false);
    EXPECT_EQ(harness.sounds.informationSounds, 1);
    harness.poll(3);
    EXPECT_EQ(harness.sounds.informationSounds, 1);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(FamilyPrinterOnUsb, IdlePrinterIsConnected) {
    harness.poll();
    EXPECT_TRUE(connection.Connected);
    EXPECT_EQ(view.menuActive, true);
    EXPECT_EQ(view.nameLabel, u"TarvelinwRT84");
    EXPECT_EQ(view.nameLook, StatusLook::Plain);
    EXPECT_EQ(view.serialLabel, u"Ser# TV84A0012345");
    EXPECT_EQ(view.stateLabel, u"IDLE");
    EXPECT_EQ(view.stateLook, StatusLook::Plain);
    EXPECT_EQ(view.logoPort, PortKind::Usb);
    EXPECT_EQ(view.logoConnected, true);
    EXPECT_EQ(view.pagesEnabled, true);
    EXPECT_EQ(harness.sounds.informationSounds, 0);
}

// Two failed readings leave the last good display standing, and the third replaces it. The loop
// below covers readings three to five, so the notice must also stay and not appear once. A good
// reading sets the count back to zero, which is why two further failures at the end change
// nothing.
TEST_F(FamilyPrinterOnUsb, ThreeSilentReadingsInARowAreToldAndTheNextGoodOneRestoresTheBar) {
    harness.poll();
    ASSERT_EQ(view.stateLabel, u"IDLE");
    // The port answers, the device ID does not (as a LAN address that answers ping while the
    // printer's agent is silent).
    sim::UsbFaults& faults = harness.usb.faults(QStringLiteral("/dev/usb/lp0"));
    faults.deviceIdFails = true;
    harness.poll(2);
    EXPECT_EQ(view.nameLabel, u"TarvelinwRT84") << "two silent readings may be a hiccup";
    EXPECT_EQ(view.stateLabel, u"IDLE");
    for (int more = 0; more < 3; ++more) {
        harness.poll();
        EXPECT_EQ(view.nameLabel, u"Printer does not answer") << "silent reading " << 3 + more;
        EXPECT_EQ(view.nameLook, StatusLook::NotFound);
        EXPECT_TRUE(view.stateLabel.isEmpty()) << "a state that is no longer read stood as current";
        EXPECT_FALSE(connection.Connected);
    }
    faults.deviceIdFails = false;
    harness.poll();
    EXPECT_EQ(view.nameLabel, u"TarvelinwRT84");
    EXPECT_EQ(view.nameLook, StatusLook::Plain);
    EXPECT_EQ(view.stateLabel, u"IDLE");
    EXPECT_TRUE(connection.Connected);
    // The count starts again after a good reading.
    faults.deviceIdFails = true;
    harness.poll(2);
    EXPECT_EQ(view.nameLabel, u"TarvelinwRT84");
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

// The count of changes goes 1, 2, 3 for found, lost and found again, however many polls lie
// between. The sound belongs to the loss: one for each absence, none for the return.
TEST_F(FamilyPrinterOnUsb, UnplugAndPlugAgainSoundsOnceAndReportsOnlyChanges) {
    harness.poll(3);
    ASSERT_TRUE(connection.Connected);
    EXPECT_EQ(view.connectedChanges, 1);

    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    EXPECT_FALSE(connection.Connected);
    EXPECT_EQ(view.menuActive, false);
    EXPECT_EQ(view.nameLabel, u"Printer Not Found");
    EXPECT_EQ(view.nameLook, StatusLook::NotFound);
    EXPECT_EQ(view.logoConnected, false);
    EXPECT_EQ(view.connectedChanges, 2);
    harness.poll(3);
    EXPECT_EQ(view.connectedChanges, 2);
    EXPECT_EQ(harness.sounds.informationSounds, 1);

    harness.usb.replug(QStringLiteral("/dev/usb/lp0"));
    harness.poll();
    EXPECT_TRUE(connection.Connected);
    EXPECT_EQ(view.menuActive, true);
    EXPECT_EQ(view.nameLabel, u"TarvelinwRT84");
    EXPECT_EQ(view.nameLook, StatusLook::Plain);
    EXPECT_EQ(view.connectedChanges, 3);
    EXPECT_EQ(harness.sounds.informationSounds, 1) << "no sound on return";

    // A second absence sounds again.
    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    harness.poll(2);
    EXPECT_EQ(harness.sounds.informationSounds, 2);
}

TEST_F(FamilyPrinterOnUsb, ReplyNotBeginningWithMfgIsNoPrinter) {
    harness.poll();
    ASSERT_TRUE(connection.Connected);

    // The maker is present in this ID but does not come first. A search for it anywhere in the
    // text would accept the reply.
    harness.printer->model().deviceIdOverride = QByteArray("CMD:PCL;MFG:Tarvelin;MDL:wRT84;SN:X;");
    harness.poll();
    EXPECT_TRUE(session.status.state.PrinterDevIDStr.isEmpty());
    EXPECT_FALSE(connection.Connected);
    EXPECT_EQ(view.menuActive, false);
    EXPECT_EQ(view.logoConnected, true) << "the port itself answered";
    EXPECT_EQ(view.nameLabel, u"TarvelinwRT84") << "the name label keeps its text";
    QString id = QStringLiteral("old");
    // The caller's old text must be cleared along with the zero return, or a rejected reply would
    // leave the previous ID in use.
    EXPECT_EQ(connection.GetDeviceID(id), 0);
    EXPECT_TRUE(id.isEmpty());
}

// A poll stands for one second. The first one in state 2 starts the clock, the third is at two
// seconds, and of the two that follow, at three and four seconds, one brings the page forward.
// That also stops the clock.
TEST_F(FamilyPrinterOnUsb, PrintingBringsStatusPageForwardAfterMoreThanThreeSeconds) {
    harness.poll();
    connection.StatusPageShown = false;

    harness.printer->model().forcedState = 2; // printing a job
    harness.poll(3); // the first run starts the clock; two seconds later it is not yet time
    EXPECT_EQ(view.statusPageCalls, 0);
    EXPECT_FALSE(connection.Connected) << "a printing printer takes no commands";
    harness.poll(2);
    EXPECT_EQ(view.statusPageCalls, 1);
    EXPECT_FALSE(connection.EventHandlerWaitStarted);

    // Back on another page: a state other than printing resets the clock.
    connection.StatusPageShown = false;
    harness.poll(2);
    harness.printer->model().forcedState = 0;
    harness.poll();
    EXPECT_FALSE(connection.EventHandlerWaitStarted);
    // Both 2 and 4 count as printing. These three polls span two seconds on a fresh clock, so no
    // second call comes. Had the idle reading not reset it, the clock would stand at five seconds
    // and the page would be called.
    harness.printer->model().forcedState = 4; // printing reports
    harness.poll(3);
    EXPECT_EQ(view.statusPageCalls, 1);
}

TEST_F(FamilyPrinterOnUsb, StatusPageIsRefreshedWhileShown) {
    connection.StatusPageShown = true;
    harness.printer->model().cartridge(sim::Ink::K).level = 57;
    harness.poll();
    ASSERT_TRUE(view.page.supplies);
    EXPECT_EQ(view.page.supplies->kLevel, u" 57%");
    harness.printer->model().cartridge(sim::Ink::K).level = 56;
    harness.poll();
    EXPECT_EQ(view.page.supplies->kLevel, u" 56%");

    // Not shown: not refreshed.
    connection.StatusPageShown = false;
    // The number of refreshes is compared and not the text, since an unchanged level would look
    // the same after a refresh.
    const int pages = view.statusPages;
    harness.poll();
    EXPECT_EQ(view.statusPages, pages);
}

// ------------------------------------------------------------------ the port setting file

class PortSettingLoad : public StartedSession {
protected:
    // The file content has to be known before the base constructor starts the session, and a test
    // fixture is built without arguments. So each content gets a small fixture type of its own
    // that hands it down through this constructor.
    explicit PortSettingLoad(const QByteArray& setting) : StartedSession(true, setting) {}
};

struct BlanksAroundKeyAndValue : PortSettingLoad {
    BlanksAroundKeyAndValue() : PortSettingLoad("USB : " + familyEntry.toUtf8() + " \r\n") {}
};
TEST_F(BlanksAroundKeyAndValue, SelectTheUsbEntry) {
    EXPECT_EQ(session.connection.chosen().usbEntry, familyEntry);
    EXPECT_EQ(connection.port(), PortKind::Usb);
    EXPECT_EQ(view.chosenPort, PortKind::Usb);
    harness.poll();
    EXPECT_TRUE(connection.Connected);
}

struct LowerCaseKey : PortSettingLoad {
    LowerCaseKey() : PortSettingLoad("usb:" + familyEntry.toUtf8() + "\r\n") {}
};
TEST_F(LowerCaseKey, IsIgnored) {
    EXPECT_EQ(session.connection.chosen().usbEntry, u"Default");
    EXPECT_EQ(connection.port(), PortKind::Usb);
    EXPECT_FALSE(view.chosenPort);
    EXPECT_EQ(view.selectionPageCalls, 0) << "a file exists, so this is no first run";
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

struct LanPortSetting : PortSettingLoad {
    LanPortSetting() : PortSettingLoad("ETH:10.9.8.7\r\n") {}
};
TEST_F(LanPortSetting, ChoosesTheLanAndItsAddress) {
    EXPECT_EQ(connection.port(), PortKind::Lan);
    EXPECT_EQ(view.chosenPort, PortKind::Lan);
    EXPECT_EQ(session.connection.chosen().lanAddress, u"10.9.8.7");
    EXPECT_EQ(connection.transport(), &session.tcp);
    // The window answers the choice as the operator's: the LAN's picture at once.
    connection.choosePort(*view.chosenPort);
    EXPECT_EQ(view.logoPort, PortKind::Lan);
    EXPECT_EQ(view.logoConnected, false);
}

TEST(PortSettingFile, UnreadableFileIsReportedAndDefaultsStay) {
    SessionHarness harness;
    QDir().mkpath(QStringLiteral("wRT84Ref/PortSetting.txt")); // a folder where the file belongs
    PrinterSession& session = harness.start();
    ASSERT_FALSE(harness.op.shown.isEmpty());
    const MessageRequest& box = harness.op.shown.first();
    EXPECT_EQ(box.caption, harness.texts.Text("ExceptionError"));
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_FALSE(box.text.isEmpty());
    EXPECT_EQ(session.connection.port(), PortKind::Usb);
    EXPECT_EQ(session.connection.chosen().usbEntry, u"Default");
}

TEST_F(FamilyPrinterOnUsb, SaveWritesTheChosenPortOnly) {
    ASSERT_EQ(session.usb.USBPrinterListEntry(), familyEntry) << "re-selected at the start";
    connection.App_SavePortSettingsToDisc();
    EXPECT_EQ(readPortSetting(), "USB:" + familyEntry.toUtf8() + "\r\n");

    // Switching the port alone writes nothing.
    connection.choosePort(PortKind::Lan);
    EXPECT_EQ(readPortSetting(), "USB:" + familyEntry.toUtf8() + "\r\n");
    EXPECT_EQ(view.logoPort, PortKind::Lan);
    EXPECT_EQ(view.logoConnected, false);

    session.connection.chooseLanPrinter(QStringLiteral("10.1.2.3"));
    connection.App_SavePortSettingsToDisc();
    EXPECT_EQ(readPortSetting(), "ETH:10.1.2.3\r\n");

    // Back on USB with the list rebuilt and nothing chosen, the entry saved is empty, as the
    // list shows it.
    connection.choosePort(PortKind::Usb);
    session.usb.EnumerateMultiUSBPorts(false);
    connection.App_SavePortSettingsToDisc();
    EXPECT_EQ(readPortSetting(), "USB:\r\n");
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

// Here the session starts normally from a good file, and the obstacle is set up afterwards, so the
// save is what fails.
TEST_F(FamilyPrinterOnUsb, UnwritableFileIsReportedAndTheFolderStays) {
    // The file written by the fixture has to go first, since a folder cannot be created where a
    // file of that name exists.
    QFile::remove(QStringLiteral("wRT84Ref/PortSetting.txt"));
    QDir().mkpath(QStringLiteral("wRT84Ref/PortSetting.txt"));
    // Cleared so that the single message counted below is the one from the save.
    harness.op.shown.clear();
    connection.App_SavePortSettingsToDisc();
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown.first().caption, harness.texts.Text("ExceptionError"));
    // The failed save must not remove or replace what stands in the file's place.
    EXPECT_TRUE(QFileInfo(QStringLiteral("wRT84Ref/PortSetting.txt")).isDir());
}

} // namespace
