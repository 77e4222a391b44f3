// The device-ID poll against a virtual printer on a LAN of network namespaces: real ping, real
// SNMP, the window's own fakes for the desktop. The test runs itself again inside a new lab.

#include "net/IpAddress.h"
#include "platform/linux/PingLinux.h"
#include "tests/support/FormHarness.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

bool insideLab() {
    return qEnvironmentVariableIsSet("WRT84_LAB_NETNS");
}

// Empty: passed inside the lab; "skip:" and the reason: the lab cannot run here.
QString runInLab(const QStringList& labOptions) {
    QProcess check;
    check.start(QStringLiteral(WRT84_LAB_SCRIPT), {QStringLiteral("check")});
    check.waitForFinished(30000);
    if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
        return QStringLiteral("skip:") + QString::fromLocal8Bit(check.readAll()).trimmed();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QStringList args{QStringLiteral("run"), QStringLiteral("--printer-bin"),
                     QStringLiteral(WRT84_VIRTUAL_PRINTER_BIN)};
    args << labOptions << QStringLiteral("--")
         << QStringLiteral("/proc/%1/exe").arg(QCoreApplication::applicationPid())
         << QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    QProcess lab;
    lab.setProcessChannelMode(QProcess::MergedChannels);
    lab.start(QStringLiteral(WRT84_LAB_SCRIPT), args);
    if (!lab.waitForFinished(180000)) {
        lab.kill();
        lab.waitForFinished();
        return QStringLiteral("the lab did not finish:\n") + QString::fromLocal8Bit(lab.readAll());
    }
    if (lab.exitStatus() != QProcess::NormalExit || lab.exitCode() != 0)
        return QStringLiteral("inside the lab (exit %1):\n%2")
            .arg(lab.exitCode())
            .arg(QString::fromLocal8Bit(lab.readAll()));
    return {};
}

quint32 ipv4(const QString& text) {
    return quint32(IPADDR(text).value);
}

TEST(ConnectionLab, SavedLanPrinterIsShownConnectedAndIdle) {
    if (!insideLab()) {
        const QString outcome = runInLab({QStringLiteral("--printers"), QStringLiteral("1")});
        if (outcome.startsWith(QStringLiteral("skip:")))
            GTEST_SKIP() << outcome.mid(5).toStdString();
        EXPECT_TRUE(outcome.isEmpty()) << outcome.toStdString();
        return;
    }
    const QString printer = qEnvironmentVariable("WRT84_LAB_PRINTER1");
    FormHarness harness(false);
    harness.net.list = {NetAdapter{QStringLiteral("eth0"), true, false, false,
                                   {{ipv4(qEnvironmentVariable("WRT84_LAB_HOST_ADDR")),
                                     ipv4(qEnvironmentVariable("WRT84_LAB_NETMASK"))}}}};
    PingLinux pinger;
    // The program's echo waits 2 ms; resolve the printer's link address first, so that a busy
    // machine does not turn the first echo into a miss.
    ASSERT_EQ(pinger.ping(printer, 2000), PingResult::Reply);
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile setting(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
    setting.write("ETH:" + printer.toLatin1() + "\r\n");
    setting.close();

    Form1 form(Platform{harness.clock, harness.events, harness.dialogs, harness.sounds, harness.cursor,
                        harness.browser, harness.usb, pinger, harness.net});
    form.Form1_Load();
    form.ENRadioButton->setChecked(true);
    EXPECT_TRUE(form.EthRadioButton->isChecked());
    EXPECT_EQ(form.SNMPAgentIPAddressStr, printer);
    EXPECT_EQ(form.EthSelectComboBox->count(), 1) << "start-up lists the saved printer";

    harness.clock.advance(1000);
    form.DevIDPollTimer_Tick();
    EXPECT_TRUE(form.Connected);
    EXPECT_FALSE(form.TCPConnectedPic->isHidden());
    EXPECT_TRUE(form.TCPDisconnectedPic->isHidden());
    EXPECT_TRUE(form.USBConnectedPic->isHidden() && form.USBDisconnectedPic->isHidden());
    EXPECT_EQ(form.PrinterNameLabel->text(), u"TarvelinwRT84");
    EXPECT_EQ(form.SerialNumberLabel->text(),
              QStringLiteral("Ser# ") + qEnvironmentVariable("WRT84_LAB_SERIAL1"));
    EXPECT_EQ(form.PrinterMSLabel->text(), u"IDLE");
    EXPECT_EQ(harness.sounds.informationSounds, 0);
    for (const MessageRequest& box : harness.dialogs.shown)
        ADD_FAILURE() << "message: " << box.text.toStdString();
}

} // namespace
