// The device-ID poll against a virtual printer on a LAN of network namespaces: real ping, real
// SNMP, the window's own fakes for the desktop. The test runs itself again inside a new lab.

#include "platform/linux/PingLinux.h"
#include "tests/support/FormHarness.h"
#include "tests/support/LabSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using labtest::env;

TEST(ConnectionLab, SavedLanPrinterIsShownConnectedAndIdle) {
    RUN_IN_LAB(QStringLiteral("--printers"), QStringLiteral("1"))
    const QString printer = env("WRT84_LAB_PRINTER1");
    FormHarness harness(false, LanSide::Real);
    PingLinux pinger;
    // The program's echo waits 2 ms; resolve the printer's link address first, so that a busy
    // machine does not turn the first echo into a miss.
    ASSERT_EQ(pinger.ping(printer, 2000), PingResult::Reply);
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile setting(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
    setting.write("ETH:" + printer.toLatin1() + "\r\n");
    setting.close();

    Form1& form = harness.load();
    PrinterSession& session = harness.session();
    form.ENRadioButton->setChecked(true);
    EXPECT_TRUE(form.printerSelectionPage()->EthRadioButton->isChecked());
    EXPECT_EQ(session.connection.chosen().lanAddress, printer);
    EXPECT_EQ(form.printerSelectionPage()->EthSelectComboBox->count(), 1)
        << "start-up lists the saved printer";

    harness.clock.advance(1000);
    form.DevIDPollTimer_Tick();
    EXPECT_TRUE(session.connection.Connected);
    EXPECT_FALSE(form.TCPConnectedPic->isHidden());
    EXPECT_TRUE(form.TCPDisconnectedPic->isHidden());
    EXPECT_TRUE(form.USBConnectedPic->isHidden() && form.USBDisconnectedPic->isHidden());
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_EQ(form.SerialNumberLabel->text(), QStringLiteral("Ser# ") + env("WRT84_LAB_SERIAL1"));
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_EQ(harness.sounds.informationSounds, 0);
    for (const MessageRequest& box : harness.dialogs.shown)
        ADD_FAILURE() << "message: " << box.text.toStdString();
}

} // namespace
