// The LAN operations of the window that need no network: the address change's refusals, the
// selection of an entry, and the progress window's Cancel.

#include "app/Form1.h"
#include "net/ScanProgressWindow.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeDesktop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Kept in the global namespace beside QString so that googletest finds it by argument-dependent
// lookup; a failed comparison then prints the quoted text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A bus that can be read but has nothing attached: the path list is present and empty, which is
// not the same as std::nullopt, and opening a path reports Absent.
class NoUsb final : public UsbBus {
public:
    std::optional<QStringList> presentPrinterPaths() override { return QStringList(); }
    std::unique_ptr<UsbDevice> open(const QString&, UsbOpenError* error) override {
        // A caller may pass null when it does not want the reason.
        if (error)
            *error = UsbOpenError::Absent;
        return nullptr;
    }
    void setDeviceChangeHandler(std::function<void()>) override {}
};

class LanWindow : public ::testing::Test {
protected:
    FakeClock clock;
    FakeEventPump events;
    ScriptedDialogs dialogs;
    FakeSounds sounds;
    FakeCursor cursor;
    FakeBrowser browser;
    NoUsb usb;
    FakePinger pinger;
    FakeNetInterfaces net;
    // Declared after the fakes, so the form is built from finished ones and destroyed before them.
    std::unique_ptr<Form1> form =
        std::make_unique<Form1>(Platform{clock, events, dialogs, sounds, cursor, browser, usb, pinger, net});
};

struct RefusedChange {
    const char* address;
    const char* mask;
};

// LanWindow already derives from ::testing::Test, so the parameter is mixed in with
// WithParamInterface; TestWithParam would bring a second Test base.
class RefusedAddressChange : public LanWindow, public ::testing::WithParamInterface<RefusedChange> {};

TEST_P(RefusedAddressChange, WarnsWithoutPingingOrSending) {
    form->setIPTextBox->setText(QString::fromUtf8(GetParam().address));
    form->setSubTextBox->setText(QString::fromUtf8(GetParam().mask));
    form->App_SetIPandSub();
    // No ping recorded means the refusal came before the form turned to the network.
    EXPECT_TRUE(pinger.pinged.isEmpty());
    // ASSERT rather than EXPECT, because the following lines index the first message and must not
    // run on an empty list.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, form->Text("String_CheckIP"));
    EXPECT_EQ(dialogs.shown[0].caption, form->MessageBoxCaption);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
}

// Leading zeros pass the rule but make the set command too long for the printer's buffer.
const std::string longMask = "255.255.255." + std::string(200, '0');
// In turn: a text without digits, an empty mask, three parts, a leading space, five parts, and a
// mask of 12 + 200 = 212 characters. The pointer from c_str() stays valid because longMask has
// static storage and is not changed.
INSTANTIATE_TEST_SUITE_P(Texts, RefusedAddressChange,
                         ::testing::Values(RefusedChange{"Connect to LAN", "255.255.255.0"},
                                           RefusedChange{"192.168.1.10", ""},
                                           RefusedChange{"192.168.1", "255.255.255.0"},
                                           RefusedChange{" 192.168.1.10", "255.255.255.0"},
                                           RefusedChange{"192.168.1.10", "255.255.255.0.0"},
                                           RefusedChange{"192.168.1.10", longMask.c_str()}));

// The empty part between two dots gets past the text rule, so this address does reach the ping.
// CannotSend then ends in the same message as a refusal by the rule.
TEST_F(LanWindow, AnAddressTheSystemCannotReadIsRefusedAfterTheRule) {
    form->setIPTextBox->setText(QStringLiteral("192.168..1.10")); // passes the rule
    form->setSubTextBox->setText(QStringLiteral("255.255.255.0"));
    pinger.results.insert(QStringLiteral("192.168..1.10"), PingResult::CannotSend);
    form->App_SetIPandSub();
    EXPECT_EQ(pinger.pinged, QStringList({"192.168..1.10"}));
    EXPECT_EQ(pinger.lastTimeout, 1000);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, form->Text("String_CheckIP"));
}

TEST_F(LanWindow, ManualConnectionWithABlankFieldDoesNothing) {
    // Spaces and tabs alone count as blank, so no address is stored and no message appears.
    form->manualIpTextBox->setText(QStringLiteral(" \t "));
    form->App_ManualPrinterIPConnect();
    EXPECT_TRUE(form->ManuallySelectedPrinterIP.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(LanWindow, SelectionOfAnEntryWhosePrinterIsSilentChangesNothing) {
    form->SNMPAgentIPAddressStr = QStringLiteral("10.0.0.1");
    form->LeftMarginValLabel->setText(QStringLiteral("12.5"));
    // Started beforehand, so that the last check would notice a poll left stopped.
    form->DevIDPollTimer->start(1000);
    form->EthSelectComboBox->addItem(QStringLiteral("SN2 > 10.0.0.2"));
    form->EthSelectComboBox->setCurrentIndex(0);
    form->Eth_ConnectSelectedEthDevice();
    EXPECT_EQ(form->SNMPAgentIPAddressStr, "10.0.0.1");
    EXPECT_EQ(form->LeftMarginValLabel->text(), "12.5");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(form->DevIDPollTimer->isActive()) << "the poll runs again afterwards";
}

// The address is what follows " > ". The three entries lack the separator, lack the text behind
// it, and lack both.
TEST_F(LanWindow, EntriesWithoutAnAddressAreNotPinged) {
    for (const char* entry : {"SN1 10.0.0.2", "SN1 > ", ""}) {
        form->EthSelectComboBox->clear();
        form->EthSelectComboBox->addItem(QString::fromLatin1(entry));
        form->EthSelectComboBox->setCurrentIndex(0);
        form->Eth_ConnectSelectedEthDevice();
    }
    EXPECT_TRUE(pinger.pinged.isEmpty());
}

TEST_F(LanWindow, AScanWithoutAnAdapterEndsWithTheNoPrintersMessageAndRestoresEverything) {
    form->DevIDPollTimer->start(1000);
    form->EthSelectComboBox->addItem(QStringLiteral("SN1 > 10.0.0.1"));
    form->BroadcastRadioButton->setChecked(true);
    bool buttonOffDuringScan = false;
    bool pollOffDuringScan = false;
    // Each call overwrites both flags, so the values checked afterwards are those at the last
    // message: button and poll are still off while the closing message is up.
    dialogs.onMessage = [&](const MessageRequest&) {
        // isEnabledTo() asks for the button's own state below the group box, so a disabled group
        // box or window does not distort the answer.
        buttonOffDuringScan = !form->EthScanButton->isEnabledTo(form->EthGroupBox);
        pollOffDuringScan = !form->DevIDPollTimer->isActive();
    };
    form->Eth_ScanPrinters();
    EXPECT_TRUE(buttonOffDuringScan);
    EXPECT_TRUE(pollOffDuringScan);

    // The notice comes first and the result second; the checks below rely on that order.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].text,
              "SNMP printer discovery: Port 161 (UDP/IP), Broadcast address: 255.255.255.255");
    EXPECT_TRUE(dialogs.shown[0].caption.isEmpty());
    EXPECT_EQ(dialogs.shown[1].text, form->Text("String_NoNWPrinters"));
    EXPECT_EQ(dialogs.shown[1].caption, form->MessageBoxCaption);
    EXPECT_EQ(form->SystemIPLabel->text(),
              form->Text("String_SystemIPLabel") + form->Text("String_NoActiveAdapter"));
    // The entry added before the scan is gone: a scan that finds nothing leaves no old printers to
    // choose from.
    EXPECT_EQ(form->EthSelectComboBox->count(), 0);
    // isHidden() reads the label's own flag. isVisible() would be false anyway, as this test never
    // shows the form.
    EXPECT_TRUE(form->EthSelectFromListLabel->isHidden());
    EXPECT_TRUE(form->EthScanButton->isEnabledTo(form->EthGroupBox));
    EXPECT_TRUE(form->DevIDPollTimer->isActive());
    // Depth 0 with one wait cursor shown means the single change of cursor was also undone.
    EXPECT_EQ(cursor.depth, 0);
    EXPECT_EQ(cursor.waitCursorsShown, 1);
}

TEST_F(LanWindow, ProgressWindowCancelIsClearedForTheNextScan) {
    Form1::ScanProgressWindow window(*form);
    window.setProgress("Scan", "Waiting", 1000, 5000, "Cancel");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.bar->value(), 1000);
    window.close(); // closing asks to cancel, the window stays until the scan ends
    EXPECT_TRUE(window.cancelRequested());
    EXPECT_TRUE(window.isVisible());
    // start() withdraws the earlier request; without that, the next scan would see itself
    // cancelled at once.
    window.start();
    EXPECT_FALSE(window.cancelRequested());
    EXPECT_TRUE(window.cancelButton->isEnabled());
}

} // namespace

namespace {

TEST_F(LanWindow, AMulticastScanNamesTheGroupInItsNotice) {
    form->MulticastRadioButton->setChecked(true);
    form->Eth_ScanPrinters();
    // Only the first message matters here, so the test asks for at least one and leaves the later
    // ones open.
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown[0].text,
              "SNMP printer discovery: Port 161 (UDP/IP), Multicast address: 224.0.1.60");
}

} // namespace
