// The USB transport over the in-process virtual printer and the fake clock.

#include "link/CommandFrame.h"
#include "tests/support/FormHarness.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

const QString lp0 = QStringLiteral("/dev/usb/lp0");

class UsbTransport : public ::testing::Test {
protected:
    UsbTransport() {
        form.PrinterDevFilePath = lp0;
        printer().model().firmwareRevision = QStringLiteral("WR84.2611.B3");
    }
    sim::VirtualPrinter& printer() { return *harness.printer; }
    QByteArray query(const QByteArray& command, int room = 132, int readSize = 128) {
        EXPECT_TRUE(form.USB_WriteCommandBytes(command));
        QByteArray buffer(room, '\0');
        const int count = form.USB_ReadBytes(buffer, readSize);
        return count < 0 ? QByteArray("<absent>") : buffer.left(count);
    }

    FormHarness harness;
    Form1& form = harness.form();
};

TEST_F(UsbTransport, CommandIsWrittenAsItsFrameInOneWrite) {
    ASSERT_TRUE(form.USB_WriteCommandBytes("ds2.get 7;"));
    const QList<QByteArray> writes = harness.usb.writes(lp0);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].size(), 33);
    EXPECT_EQ(writes[0], *CommandFrame::frame("ds2.get 7;"));
    EXPECT_EQ(printer().commandsReceived(), QStringList{QStringLiteral("ds2.get 7;")});
    EXPECT_EQ(harness.usb.openDevices(), 0);
}

TEST_F(UsbTransport, CommandTooLongForTheFrameIsRefusedWithoutOpening) {
    EXPECT_FALSE(form.USB_WriteCommandBytes(QByteArray(234, 'x')));
    EXPECT_EQ(harness.usb.opens(lp0), 0);
    EXPECT_TRUE(harness.usb.writes(lp0).isEmpty());
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown[0].icon, MessageIcon::Error);
}

TEST_F(UsbTransport, WriteFailureShowsTheUsbErrorAndAbsenceStaysSilent) {
    harness.usb.faults(lp0).writeFails = true;
    EXPECT_FALSE(form.USB_WriteCommandBytes("udw.get_fw_rev;"));
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown[0].text, QStringLiteral("Printer USB Error!"));
    EXPECT_EQ(harness.dialogs.shown[0].caption, QStringLiteral("Error"));

    harness.usb.unplug(lp0);
    EXPECT_FALSE(form.USB_WriteCommandBytes("udw.get_fw_rev;"));
    QString id = QStringLiteral("old");
    EXPECT_FALSE(form.USB_GetDeviceID(id));
    EXPECT_TRUE(id.isEmpty());
    EXPECT_EQ(harness.dialogs.shown.size(), 1);
}

TEST_F(UsbTransport, ReplyInTwoChunksIsCollectedAndEndsHalfASecondAfterTheSecond) {
    printer().model().replyFaults.splitMs = 100;
    ASSERT_TRUE(form.USB_WriteCommandBytes("udw.get_fw_rev;"));
    QByteArray buffer(132, '\0');
    const quint32 start = harness.clock.tickCount();
    const int count = form.USB_ReadBytes(buffer, 128);
    const quint32 elapsed = harness.clock.tickCount() - start;
    EXPECT_EQ(buffer.left(count), QByteArray("WR84.2611.B3;"));
    EXPECT_GT(elapsed, 600u); // the second chunk at 100 ms, then more than 500 ms of silence
    EXPECT_LT(elapsed, 700u);
}

TEST_F(UsbTransport, ReadEndsAtOnceWhenTheExpectedSizeArrived) {
    ASSERT_TRUE(form.USB_WriteCommandBytes("udw.get_fw_rev;"));
    QByteArray buffer(132, '\0');
    const quint32 start = harness.clock.tickCount();
    EXPECT_EQ(form.USB_ReadBytes(buffer, 13), 13);
    EXPECT_LT(harness.clock.tickCount() - start, 100u);
}

TEST_F(UsbTransport, NothingAtAllGivesZeroAfterASecondWithoutAMessage) {
    printer().model().replyFaults.missing = true;
    ASSERT_TRUE(form.USB_WriteCommandBytes("udw.get_fw_rev;"));
    QByteArray buffer(132, '\0');
    const quint32 start = harness.clock.tickCount();
    EXPECT_EQ(form.USB_ReadBytes(buffer, 128), 0);
    const quint32 elapsed = harness.clock.tickCount() - start;
    EXPECT_GT(elapsed, 1000u);
    EXPECT_LT(elapsed, 1100u);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST_F(UsbTransport, LongReplyNeverRunsPastTheBuffer) {
    printer().model().replyFaults.oversize = true; // 300 bytes in one chunk
    const QByteArray reply = query("udw.get_fw_rev;", 132, 128);
    EXPECT_EQ(reply.size(), 132);
    EXPECT_TRUE(reply.startsWith("WR84.2611.B3;"));
}

TEST_F(UsbTransport, ReadOfAnAbsentPrinterShowsTheUsbErrorAndAFailedReadEnds) {
    harness.usb.unplug(lp0);
    QByteArray buffer(132, '\0');
    EXPECT_EQ(form.USB_ReadBytes(buffer, 128), -1);
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown[0].text, QStringLiteral("Printer USB Error!"));

    harness.usb.replug(lp0);
    harness.usb.faults(lp0).readFails = true;
    EXPECT_EQ(form.USB_ReadBytes(buffer, 128), 0);
}

struct PieceCase {
    int size;
    std::vector<int> pieces;
};

class UsbPrintJob : public UsbTransport, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(UsbPrintJob, IsWrittenIn256BytePiecesAndARemainder) {
    QByteArray job(GetParam().size, '\0');
    for (int i = 0; i < job.size(); ++i)
        job[i] = char(i * 7);
    ASSERT_TRUE(form.USB_WritePCLFileBytes(job, job.size()));
    std::vector<int> sizes;
    QByteArray joined;
    for (const QByteArray& write : harness.usb.writes(lp0)) {
        sizes.push_back(int(write.size()));
        joined += write;
    }
    EXPECT_EQ(sizes, GetParam().pieces);
    EXPECT_EQ(joined, job);
    EXPECT_GT(harness.events.pumps, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UsbPrintJob,
                         ::testing::Values(PieceCase{600, {256, 256, 88}}, PieceCase{256, {256}},
                                           PieceCase{512, {256, 256}}, PieceCase{100, {100}}));

TEST_F(UsbTransport, PrintJobPieceFailureEndsTheJobSilently) {
    harness.usb.faults(lp0).writeFails = true;
    EXPECT_FALSE(form.USB_WritePCLFileBytes(QByteArray(1000, 'j'), 1000));
    EXPECT_LE(harness.usb.writes(lp0).size(), 1);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST_F(UsbTransport, FailedLastPieceFailsThePrintJob) {
    harness.usb.faults(lp0).writeFails = true;
    EXPECT_FALSE(form.USB_WritePCLFileBytes(QByteArray(100, 'j'), 100)); // the job is one piece

    // Two full pieces go out; the remainder's write fails.
    harness.usb.faults(lp0).writeFails = false;
    harness.events.hook = [&] {
        if (harness.usb.writes(lp0).size() == 2)
            harness.usb.faults(lp0).writeFails = true;
    };
    EXPECT_FALSE(form.USB_WritePCLFileBytes(QByteArray(600, 'j'), 600));
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST_F(UsbTransport, DeviceIdIsTheDriversText) {
    QString id;
    ASSERT_TRUE(form.USB_GetDeviceID(id));
    EXPECT_EQ(id, QString::fromLatin1(printer().model().deviceIdString()));
    harness.usb.faults(lp0).deviceIdFails = true;
    EXPECT_FALSE(form.USB_GetDeviceID(id));
    EXPECT_TRUE(id.isEmpty());
}

TEST_F(UsbTransport, NodeWithoutAccessOrHeldElsewhereIsToldOnceEach) {
    harness.usb.faults(lp0).openError = UsbOpenError::PermissionDenied;
    EXPECT_FALSE(form.RefreshUSBPort());
    EXPECT_FALSE(form.RefreshUSBPort());
    QString id;
    EXPECT_FALSE(form.USB_GetDeviceID(id));
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_TRUE(harness.dialogs.shown[0].text.contains(QStringLiteral("\"lp\"")));

    harness.usb.faults(lp0).openError = UsbOpenError::Busy;
    EXPECT_FALSE(form.RefreshUSBPort());
    EXPECT_FALSE(form.RefreshUSBPort());
    ASSERT_EQ(harness.dialogs.shown.size(), 2);
    EXPECT_TRUE(harness.dialogs.shown[1].text.contains(QStringLiteral("another program")));

    // Once the node opens again, a later refusal is news again.
    harness.usb.faults(lp0).openError = UsbOpenError::None;
    EXPECT_TRUE(form.RefreshUSBPort());
    harness.usb.faults(lp0).openError = UsbOpenError::Busy;
    EXPECT_FALSE(form.RefreshUSBPort());
    EXPECT_EQ(harness.dialogs.shown.size(), 3);
}

// ------------------------------------------------------------------- the printer list

class UsbPrinterListing : public ::testing::Test {
protected:
    FormHarness harness{false};
    Form1& form = harness.form();
    QStringList entries() {
        QStringList texts;
        for (int i = 0; i < form.USBPrinterListComboBox->count(); ++i)
            texts << form.USBPrinterListComboBox->itemText(i);
        return texts;
    }
    sim::VirtualPrinter& plugFamily(const QString& path, const QString& serial) {
        sim::VirtualPrinter& printer = harness.usb.plug(path);
        printer.model().serialNumber = serial;
        return printer;
    }
};

TEST_F(UsbPrinterListing, OnlyTheFirstSixInterfacesAreExamined) {
    for (int i = 0; i < 6; ++i)
        harness.usb.plugForeign(QStringLiteral("/dev/usb/lp%1").arg(i), "MFG:Other;MDL:Box;SN:1;");
    plugFamily(QStringLiteral("/dev/usb/lp6"), QStringLiteral("S7"));
    form.EnumerateMultiUSBPorts(true);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(form.UsbSelectFromListLabel->isVisibleTo(&form));
    EXPECT_EQ(harness.usb.opens(QStringLiteral("/dev/usb/lp6")), 0);
}

TEST_F(UsbPrinterListing, ListsFamilyPrintersAndReselectsTheSavedOne) {
    harness.usb.plugForeign(QStringLiteral("/dev/usb/lp0"), "MFG:Other;MDL:Box;SN:1;");
    plugFamily(QStringLiteral("/dev/usb/lp1"), QStringLiteral("A1"));
    harness.usb.plugForeign(QStringLiteral("/dev/usb/lp2"), "MFG:Tarvelin;MDL:wRT84;");
    plugFamily(QStringLiteral("/dev/usb/lp3"), QStringLiteral("B2"));
    form.connectUsbControls();
    form.UserSelectedUSBPrinterStr = QStringLiteral("TarvelinwRT84_B2");
    form.EnumerateMultiUSBPorts(true);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("TarvelinwRT84_A1"), QStringLiteral("TarvelinwRT84_"),
                                      QStringLiteral("TarvelinwRT84_B2")}));
    EXPECT_EQ(form.USBPrinterListComboBox->currentIndex(), 2);
    EXPECT_EQ(form.PrinterDevFilePath, QStringLiteral("/dev/usb/lp3"));
    EXPECT_TRUE(form.UsbSelectFromListLabel->isVisibleTo(&form));
    EXPECT_EQ(harness.usb.openDevices(), 0);

    // The operator's choice takes the path of its own slot.
    form.USBPrinterListComboBox->setCurrentIndex(0);
    EXPECT_EQ(form.UserSelectedUSBPrinterStr, QStringLiteral("TarvelinwRT84_A1"));
    EXPECT_EQ(form.PrinterDevFilePath, QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(form.LeftMarginValLabel->text(), QStringLiteral("x.x"));
    EXPECT_EQ(form.TopMarginValLabel->text(), QStringLiteral("y.y"));
}

TEST_F(UsbPrinterListing, SavedEntryMissingLeavesThePathAndNothingSelected) {
    plugFamily(QStringLiteral("/dev/usb/lp0"), QStringLiteral("A1"));
    form.UserSelectedUSBPrinterStr = QStringLiteral("TarvelinwRT84_GONE");
    form.EnumerateMultiUSBPorts(true);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("TarvelinwRT84_A1")});
    EXPECT_EQ(form.USBPrinterListComboBox->currentIndex(), -1);
    EXPECT_TRUE(form.PrinterDevFilePath.isEmpty());
    EXPECT_TRUE(form.UsbSelectFromListLabel->isVisibleTo(&form));
}

TEST_F(UsbPrinterListing, InterfaceSetThatCannotBeObtainedLeavesTheListAlone) {
    plugFamily(QStringLiteral("/dev/usb/lp0"), QStringLiteral("A1"));
    form.EnumerateMultiUSBPorts(true);
    harness.usb.enumerationFails = true;
    form.EnumerateMultiUSBPorts(true);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("TarvelinwRT84_A1")});
}

TEST_F(UsbPrinterListing, PresenceTestReenumeratesAfterADeviceChangeAndRefusesToReenter) {
    plugFamily(QStringLiteral("/dev/usb/lp0"), QStringLiteral("A1"));
    form.UserSelectedUSBPrinterStr = QStringLiteral("TarvelinwRT84_A1");
    form.USBPnPDetected = 1;
    int nestedCalls = 0;
    bool nestedResult = true;
    harness.events.hook = [&] {
        if (nestedCalls++ == 0)
            nestedResult = form.RefreshUSBPort();
    };
    EXPECT_TRUE(form.RefreshUSBPort());
    EXPECT_GT(nestedCalls, 0);
    EXPECT_FALSE(nestedResult); // met the guard while the list was being re-read
    EXPECT_EQ(form.USBPnPDetected, 0);
    EXPECT_FALSE(form.USBRefreshInProgress);
    EXPECT_EQ(form.PrinterDevFilePath, QStringLiteral("/dev/usb/lp0"));

    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    EXPECT_FALSE(form.RefreshUSBPort());
}

} // namespace
