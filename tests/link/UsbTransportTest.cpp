// The USB transport over the in-process virtual printer and the fake clock: its results, and what
// the connection tells of them.

#include "link/CommandFrame.h"
#include "tests/support/CaseNames.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/SessionView.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The connection and the fake bus are given the same path, so faults set on the bus meet the
// commands sent by the connection.
const QString lp0 = QStringLiteral("/dev/usb/lp0");

// Tests that go through the connection see the messages shown to the operator; those that call the
// transport directly see its result alone, apart from the connection's notice of a refused node.
class UsbLink : public ::testing::Test {
protected:
    UsbLink() {
        connection.chooseUsbPath(lp0);
        // Twelve characters, which the printer's reply ends with a semicolon: 13 bytes, the count
        // the reply tests below rely on.
        printer().model().firmwareRevision = QStringLiteral("WR84.2611.B3");
    }
    sim::VirtualPrinter& printer() { return *harness.printer; }
    // The room is what the buffer holds, readSize is the reply size at which reading may stop. An
    // error gives "<absent>", so that it cannot be mistaken for an empty reply.
    QByteArray query(const QByteArray& command, int room = 132, int readSize = 128) {
        QByteArray buffer(room, '\0');
        const LinkResult read = connection.sendQuery(command, buffer, readSize);
        return read.ok() ? buffer.left(read.count) : QByteArray("<absent>");
    }
    LinkError write(const QByteArray& command) { return connection.sendCommand(command).error; }
    LinkResult printJob(const QByteArray& job) { return connection.sendPrintJob(job); }

    // Must stay ahead of the two references: members are initialised in the order they are
    // declared, and both are bound to the harness's session.
    SessionHarness harness;
    UsbTransport& usb = harness.session().usb;
    Connection& connection = harness.session().connection;
};

TEST_F(UsbLink, CommandIsWrittenAsItsFrameInOneWrite) {
    ASSERT_EQ(write("ds2.get 7;"), LinkError::None);
    const QList<QByteArray> writes = harness.usb.writes(lp0);
    ASSERT_EQ(writes.size(), 1);
    // 10 bytes of command plus 23 of frame. Over USB the frame goes out without the zero padding
    // to 256 bytes that the LAN uses.
    EXPECT_EQ(writes[0].size(), 33);
    EXPECT_EQ(writes[0], *CommandFrame::frame("ds2.get 7;"));
    EXPECT_EQ(printer().commandsReceived(), QStringList{QStringLiteral("ds2.get 7;")});
    // The node is opened for the one command and closed again after it.
    EXPECT_EQ(harness.usb.openDevices(), 0);
}

TEST_F(UsbLink, CommandTooLongForTheFrameIsRefusedWithoutOpening) {
    // 234 bytes plus the 23 of the frame are 257, one more than a frame may have. The length is
    // checked before the port is opened, so the refusal leaves no trace on the bus.
    EXPECT_EQ(write(QByteArray(234, 'x')), LinkError::TooLong);
    EXPECT_EQ(harness.usb.opens(lp0), 0);
    EXPECT_TRUE(harness.usb.writes(lp0).isEmpty());
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Error);
}

TEST_F(UsbLink, WriteFailureShowsTheUsbErrorAndAbsenceStaysSilent) {
    harness.usb.faults(lp0).writeFails = true;
    EXPECT_EQ(write("udw.get_fw_rev;"), LinkError::WriteFailed);
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].text, QStringLiteral("Printer USB Error!"));
    EXPECT_EQ(harness.op.shown[0].caption, QStringLiteral("Error"));

    // The write fault is still set, but opening comes first, so the result is Absent and not
    // WriteFailed.
    harness.usb.unplug(lp0);
    EXPECT_EQ(write("udw.get_fw_rev;"), LinkError::Absent);
    // Starts with old text to show that a failed query empties the string and does not leave a
    // stale ID behind.
    QString id = QStringLiteral("old");
    EXPECT_EQ(usb.deviceId(id).error, LinkError::Absent);
    EXPECT_TRUE(id.isEmpty());
    // Still the one message from the failed write; neither of the two absent results added
    // another.
    EXPECT_EQ(harness.op.shown.size(), 1);
}

TEST_F(UsbLink, TheTransportAloneTellsNothingOnlyItsReason) {
    harness.usb.faults(lp0).writeFails = true;
    // The same failures that show a message when sent through the connection come back here as a
    // bare reason.
    EXPECT_EQ(usb.write("udw.get_fw_rev;").error, LinkError::WriteFailed);
    EXPECT_EQ(usb.write(QByteArray(234, 'x')).error, LinkError::TooLong);
    EXPECT_EQ(usb.printJob(QByteArray(100, 'j')).error, LinkError::WriteFailed);
    harness.usb.faults(lp0).writeFails = false;
    harness.usb.faults(lp0).openError = UsbOpenError::PermissionDenied;
    EXPECT_EQ(usb.present(), LinkError::NoAccess);
    // Three failed calls added nothing. The one message comes from the connection, which hears of
    // the refused open even when present() is called on the transport directly.
    EXPECT_TRUE(harness.op.shown.size() == 1 && harness.op.shown[0].text.contains(QStringLiteral("\"lp\"")))
        << "only the connection's once-told refusal of the node";
}

TEST_F(UsbLink, ReplyInTwoChunksIsCollectedAndEndsHalfASecondAfterTheSecond) {
    printer().model().replyFaults.splitMs = 100;
    QByteArray buffer(132, '\0');
    const quint32 start = harness.clock.tickCount();
    // 128 bytes are asked for and 13 come, so the expected size is never reached and silence has
    // to end the read.
    const LinkResult read = usb.exchange("udw.get_fw_rev;", buffer, 128);
    // Unsigned subtraction gives the right span even if the tick count wraps round in between.
    const quint32 elapsed = harness.clock.tickCount() - start;
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(buffer.left(read.count), QByteArray("WR84.2611.B3;"));
    EXPECT_GT(elapsed, 600u); // the second chunk at 100 ms, then more than 500 ms of silence
    EXPECT_LT(elapsed, 700u);
}

TEST_F(UsbLink, ReadEndsAtOnceWhenTheExpectedSizeArrived) {
    QByteArray buffer(132, '\0');
    const quint32 start = harness.clock.tickCount();
    // Asking for exactly the 13 bytes that come lets the read return without waiting for the half
    // second of silence.
    EXPECT_EQ(usb.exchange("udw.get_fw_rev;", buffer, 13).count, 13);
    EXPECT_LT(harness.clock.tickCount() - start, 100u);
}

TEST_F(UsbLink, NothingAtAllGivesZeroAfterASecondWithoutAMessage) {
    printer().model().replyFaults.missing = true;
    QByteArray buffer(132, '\0');
    const quint32 start = harness.clock.tickCount();
    const LinkResult read = connection.sendQuery("udw.get_fw_rev;", buffer, 128);
    // No reply is a success with a count of 0, not an error. The wait for the first byte is one
    // second, twice the silence that ends a reply already begun.
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.count, 0);
    const quint32 elapsed = harness.clock.tickCount() - start;
    EXPECT_GT(elapsed, 1000u);
    EXPECT_LT(elapsed, 1100u);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(UsbLink, LongReplyNeverRunsPastTheBuffer) {
    printer().model().replyFaults.oversize = true; // 300 bytes in one chunk
    const QByteArray reply = query("udw.get_fw_rev;", 132, 128);
    // The read stops at the 132 bytes of the buffer and not at the 128 asked for: a chunk larger
    // than expected is kept as far as there is room, and the rest of the 300 bytes is dropped.
    EXPECT_EQ(reply.size(), 132);
    EXPECT_TRUE(reply.startsWith("WR84.2611.B3;"));
}

TEST_F(UsbLink, ReadOfAPrinterGoneAfterTheQueryShowsTheUsbErrorAndAFailedReadEnds) {
    // The query goes out; the printer is gone before its reply is read.
    bool gone = false;
    // The exchange opens the node once to write and again to read. The first successful open arms
    // the fault, so the query still goes out on the open device and the second open finds nothing.
    // The flag keeps later opens in this test from arming it again.
    QObject::connect(&usb, &UsbTransport::usbPathOpened, [this, &gone](LinkError reason, const QString&) {
        if (reason == LinkError::None && !gone) {
            gone = true;
            harness.usb.faults(lp0).openError = UsbOpenError::Absent;
        }
    });
    QByteArray buffer(132, '\0');
    const LinkResult read = connection.sendQuery("udw.get_fw_rev;", buffer, 128);
    EXPECT_EQ(read.error, LinkError::Absent);
    // This flag separates a printer lost after the query, which is shown to the operator, from one
    // that was never there, which stays silent.
    EXPECT_TRUE(read.written);
    EXPECT_EQ(printer().commandsReceived(), QStringList{QStringLiteral("udw.get_fw_rev;")});
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].text, QStringLiteral("Printer USB Error!"));

    // Unplugged before the query: nothing went out, and absence stays silent.
    harness.usb.unplug(lp0);
    harness.op.shown.clear();
    EXPECT_EQ(connection.sendQuery("udw.get_fw_rev;", buffer, 128).error, LinkError::Absent);
    EXPECT_TRUE(harness.op.shown.isEmpty());

    harness.usb.replug(lp0);
    // Replugging is not enough, because the handler above left the open error on this path.
    harness.usb.faults(lp0).openError = UsbOpenError::None;
    harness.usb.faults(lp0).readFails = true;
    const LinkResult failedRead = usb.exchange("udw.get_fw_rev;", buffer, 128);
    // A read that fails counts as the end of the reply: the result is what came so far, here
    // nothing, and no error.
    EXPECT_TRUE(failedRead.ok());
    EXPECT_EQ(failedRead.count, 0);
}

// A job size and the sizes of the writes it must be cut into, which add up to it.
struct PieceCase {
    int size;
    std::vector<int> pieces;
};

class UsbPrintJob : public UsbLink, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(UsbPrintJob, IsWrittenIn64KiBPiecesInOrderWithoutEventTurns) {
    QByteArray job(GetParam().size, '\0');
    // The pattern i * 7 repeats every 256 bytes and would make all full pieces equal. The second
    // term shifts each piece by one: byte 0 is 0, byte 65536 is 1, byte 131072 is 2.
    for (int i = 0; i < job.size(); ++i)
        job[i] = char(i * 7 + i / 65536); // a piece out of place or repeated changes the bytes
    ASSERT_TRUE(printJob(job).ok());
    std::vector<int> sizes;
    QByteArray joined;
    for (const QByteArray& write : harness.usb.writes(lp0)) {
        sizes.push_back(int(write.size()));
        joined += write;
    }
    // 65537 bytes give a full piece and one of a single byte. A job of 0 bytes succeeds without
    // any write.
    EXPECT_EQ(sizes, GetParam().pieces);
    EXPECT_EQ(joined, job);
    // No events are handled between pieces, so nothing else can run in the middle of a job.
    EXPECT_EQ(harness.events.pumps, 0);
    EXPECT_TRUE(harness.op.shown.isEmpty());
    EXPECT_EQ(harness.usb.openDevices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UsbPrintJob,
                         ::testing::Values(PieceCase{0, {}}, PieceCase{100, {100}}, PieceCase{65536, {65536}},
                                           PieceCase{65537, {65536, 1}},
                                           PieceCase{3 * 65536 + 88, {65536, 65536, 65536, 88}}),
                         [](const auto& info) {
                             return casenames::caseName(info.index,
                                                        std::to_string(info.param.size) + " bytes");
                         });

TEST_F(UsbLink, PrintJobTakenWholeCountsItsBytes) {
    // 100000 bytes go out as 65536 and 34464, so the count has to be summed over two pieces and
    // not taken from the last one.
    const QByteArray buffer = QByteArray(70000, 'a') + QByteArray(30000, 'b');
    const LinkResult sent = printJob(buffer);
    ASSERT_TRUE(sent.ok());
    EXPECT_EQ(sent.count, buffer.size());
    EXPECT_EQ(harness.usb.writes(lp0).join(), buffer);
}

// One way for a job to break off. A takes of -1 makes the write fail outright; 0 or more lets that
// many bytes through first.
struct StallCase {
    const char* name;
    qsizetype takes; // bytes the printer takes before it stops; -1: every write fails outright
    int jobSize;
    int writes; // writes attempted, the failed one included
};

class UsbPrintJobStall : public UsbLink, public ::testing::WithParamInterface<StallCase> {};

TEST_P(UsbPrintJobStall, EndsTheJobWithTheCountThatWentThrough) {
    const StallCase& c = GetParam();
    if (c.takes < 0)
        harness.usb.faults(lp0).writeFails = true;
    else
        harness.usb.faults(lp0).bytesUntilStall = c.takes;
    QByteArray job(c.jobSize, '\0');
    for (int i = 0; i < job.size(); ++i)
        job[i] = char(i * 13);
    const LinkResult sent = printJob(job);
    EXPECT_EQ(sent.error, LinkError::WriteFailed);

    // An outright failure lets nothing through, so -1 becomes 0 for the expected count and
    // message.
    const qsizetype through = qMax<qsizetype>(0, c.takes);
    EXPECT_EQ(sent.count, through);
    // The bus records what it took of each write, so a short piece appears with its taken part and
    // the whole is a prefix of the job.
    EXPECT_EQ(harness.usb.writes(lp0).join(), job.left(through));
    // With 70000 of 200000 bytes the first piece goes whole and the second gives 4464, which makes
    // two writes. At exactly 65536 the second piece is still tried and takes nothing, so it is two
    // again.
    if (c.takes >= 0) {
        EXPECT_EQ(harness.usb.writes(lp0).size(), c.writes); // nothing after the failed piece
    }
    ASSERT_EQ(harness.op.shown.size(), 1);
    // The operator sees the transport's own count, so it must include the part of the piece that
    // failed.
    EXPECT_EQ(harness.op.shown[0].text,
              QStringLiteral("The printer stopped taking the print job after %1 of %2 bytes.")
                  .arg(through)
                  .arg(c.jobSize));
    EXPECT_EQ(harness.op.shown[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(harness.usb.openDevices(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UsbPrintJobStall,
    ::testing::Values(StallCase{"FirstWriteFails", -1, 1000, 0}, StallCase{"NothingTaken", 0, 200000, 1},
                      StallCase{"ShortFirstPiece", 100, 1000, 1}, StallCase{"MidPiece", 70000, 200000, 2},
                      StallCase{"AtAPieceBoundary", 65536, 200000, 2},
                      StallCase{"ShortLastPiece", 196607, 196608, 3}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

TEST_F(UsbLink, DeviceIdIsTheDriversText) {
    QString id;
    ASSERT_TRUE(usb.deviceId(id).ok());
    EXPECT_EQ(id, QString::fromLatin1(printer().model().deviceIdString()));
    harness.usb.faults(lp0).deviceIdFails = true;
    // The string still holds the ID read above, and the failure has to clear it.
    EXPECT_FALSE(usb.deviceId(id).ok());
    EXPECT_TRUE(id.isEmpty());
}

TEST_F(UsbLink, NodeWithoutAccessOrHeldElsewhereIsToldOnceEach) {
    harness.usb.faults(lp0).openError = UsbOpenError::PermissionDenied;
    EXPECT_EQ(usb.present(), LinkError::NoAccess);
    EXPECT_EQ(usb.present(), LinkError::NoAccess);
    QString id;
    EXPECT_EQ(usb.deviceId(id).error, LinkError::NoAccess);
    // Three refusals of the same kind, from two different calls, give a single message.
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_TRUE(harness.op.shown[0].text.contains(QStringLiteral("\"lp\"")));
    EXPECT_TRUE(connection.usbNoAccessTold());

    // A different reason is told even though the node was never opened in between.
    harness.usb.faults(lp0).openError = UsbOpenError::Busy;
    EXPECT_EQ(usb.present(), LinkError::Busy);
    EXPECT_EQ(usb.present(), LinkError::Busy);
    ASSERT_EQ(harness.op.shown.size(), 2);
    EXPECT_TRUE(harness.op.shown[1].text.contains(QStringLiteral("another program")));

    // Once the node opens again, a later refusal is news again.
    harness.usb.faults(lp0).openError = UsbOpenError::None;
    EXPECT_EQ(usb.present(), LinkError::None);
    EXPECT_FALSE(connection.usbNoAccessTold());
    harness.usb.faults(lp0).openError = UsbOpenError::Busy;
    EXPECT_EQ(usb.present(), LinkError::Busy);
    // Busy is told a second time because the successful open before it reset what had been told.
    EXPECT_EQ(harness.op.shown.size(), 3);
}

// ------------------------------------------------------------------- the printer list

class UsbPrinterListing : public ::testing::Test {
protected:
    SessionHarness harness{false};
    UsbTransport& usb = harness.session().usb;
    // Listens to the session's reports from before the first enumeration, so each test compares
    // what was announced with what the transport holds.
    SessionView view{harness.session()};
    const ChosenPrinter& chosen() { return harness.session().connection.chosen(); }
    // The list as reported, which must be the list the transport holds.
    QStringList entries() {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that has a result.
        EXPECT_EQ(view.usbList, usb.USBPrinterList);
        return view.usbList;
    }
    // The serial becomes the end of the list entry: A1 is listed as "TarvelinwRT84_A1".
    sim::VirtualPrinter& plugFamily(const QString& path, const QString& serial) {
        sim::VirtualPrinter& printer = harness.usb.plug(path);
        printer.model().serialNumber = serial;
        return printer;
    }
};

TEST_F(UsbPrinterListing, OnlyTheFirstSixInterfacesAreExamined) {
    // Foreign printers fill lp0 to lp5. They are not listed but still use up the limit, so the
    // family printer on lp6 is the seventh and is not even opened.
    for (int i = 0; i < 6; ++i)
        harness.usb.plugForeign(QStringLiteral("/dev/usb/lp%1").arg(i), "MFG:Other;MDL:Box;SN:1;");
    plugFamily(QStringLiteral("/dev/usb/lp6"), QStringLiteral("S7"));
    usb.EnumerateMultiUSBPorts(true);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(view.usbHint);
    EXPECT_EQ(harness.usb.opens(QStringLiteral("/dev/usb/lp6")), 0);
}

TEST_F(UsbPrinterListing, ListsFamilyPrintersAndReselectsTheSavedOne) {
    harness.usb.plugForeign(QStringLiteral("/dev/usb/lp0"), "MFG:Other;MDL:Box;SN:1;");
    plugFamily(QStringLiteral("/dev/usb/lp1"), QStringLiteral("A1"));
    harness.usb.plugForeign(QStringLiteral("/dev/usb/lp2"), "MFG:Tarvelin;MDL:wRT84;");
    plugFamily(QStringLiteral("/dev/usb/lp3"), QStringLiteral("B2"));
    // Saved by its entry with an empty path, as the path is for the enumeration to find.
    harness.session().connection.chooseUsbPrinter(QStringLiteral("TarvelinwRT84_B2"), QString());
    // The window's handler of the re-selection runs inside the report, before the path is taken.
    QString pathDuringReselection = QStringLiteral("<no re-selection>");
    // Connected directly, so it runs inside the report. The starting text differs from an empty
    // path, so the check below also proves that the handler ran with an index.
    QObject::connect(&usb, &UsbTransport::usbListChanged, [&](const QStringList&, int index, bool) {
        if (index >= 0)
            pathDuringReselection = chosen().usbPath;
    });
    usb.EnumerateMultiUSBPorts(true);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("TarvelinwRT84_A1"), QStringLiteral("TarvelinwRT84_"),
                                      QStringLiteral("TarvelinwRT84_B2")}));
    // An index into the list, not an interface number: lp0 is skipped, so lp1, lp2 and lp3 are
    // entries 0, 1 and 2. The printer without a serial keeps its place, with nothing after the
    // underscore.
    EXPECT_EQ(view.usbIndex, 2);
    EXPECT_EQ(usb.USBPrinterListEntry(), QStringLiteral("TarvelinwRT84_B2"));
    EXPECT_TRUE(pathDuringReselection.isEmpty());
    EXPECT_EQ(chosen().usbPath, QStringLiteral("/dev/usb/lp3"));
    EXPECT_TRUE(view.usbHint);
    EXPECT_EQ(harness.usb.openDevices(), 0);
    EXPECT_EQ(view.usbPrinterChanges, 0) << "re-selecting the saved printer is no new choice";

    // The operator's choice takes the path of its own slot and is saved.
    usb.USB_PrinterSelectionChanged(0, QStringLiteral("TarvelinwRT84_A1"));
    EXPECT_EQ(chosen().usbEntry, QStringLiteral("TarvelinwRT84_A1"));
    EXPECT_EQ(chosen().usbPath, QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(view.usbPrinterChanges, 1);
    QFile setting(QStringLiteral("wRT84Ref/PortSetting.txt"));
    ASSERT_TRUE(setting.open(QIODevice::ReadOnly));
    EXPECT_EQ(setting.readAll(), QByteArray("USB:TarvelinwRT84_A1\r\n"));

    // The same entry again changes nothing.
    usb.USB_PrinterSelectionChanged(0, QStringLiteral("TarvelinwRT84_A1"));
    EXPECT_EQ(view.usbPrinterChanges, 1);
}

TEST_F(UsbPrinterListing, SavedEntryMissingLeavesThePathAndNothingSelected) {
    plugFamily(QStringLiteral("/dev/usb/lp0"), QStringLiteral("A1"));
    harness.session().connection.chooseUsbPrinter(QStringLiteral("TarvelinwRT84_GONE"), QString());
    usb.EnumerateMultiUSBPorts(true);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("TarvelinwRT84_A1")});
    EXPECT_EQ(view.usbIndex, -1);
    EXPECT_TRUE(usb.USBPrinterListEntry().isEmpty());
    // Another printer is present, but it is not taken in place of the saved one.
    EXPECT_TRUE(chosen().usbPath.isEmpty());
    // The hint needs a list with entries and a call that asks for re-selection; it does not need
    // the saved entry to be found.
    EXPECT_TRUE(view.usbHint);
}

TEST_F(UsbPrinterListing, ListWithoutReselectionShowsNoHint) {
    plugFamily(QStringLiteral("/dev/usb/lp0"), QStringLiteral("A1"));
    harness.session().connection.chooseUsbPrinter(QStringLiteral("TarvelinwRT84_A1"), QString());
    // Even a matching saved entry is left unselected and without a path when the argument is
    // false.
    usb.EnumerateMultiUSBPorts(false);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("TarvelinwRT84_A1")});
    EXPECT_EQ(view.usbIndex, -1);
    EXPECT_FALSE(view.usbHint);
    EXPECT_TRUE(chosen().usbPath.isEmpty());
}

TEST_F(UsbPrinterListing, InterfaceSetThatCannotBeObtainedLeavesTheListAlone) {
    plugFamily(QStringLiteral("/dev/usb/lp0"), QStringLiteral("A1"));
    usb.EnumerateMultiUSBPorts(true);
    harness.usb.enumerationFails = true;
    usb.EnumerateMultiUSBPorts(true);
    // The failed call keeps the entry found by the first one, where an empty set of interfaces
    // would have cleared it.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("TarvelinwRT84_A1")});
    EXPECT_FALSE(view.usbHint);
}

TEST_F(UsbPrinterListing, PresenceTestReenumeratesAfterADeviceChangeAndRefusesToReenter) {
    plugFamily(QStringLiteral("/dev/usb/lp0"), QStringLiteral("A1"));
    harness.session().connection.chooseUsbPrinter(QStringLiteral("TarvelinwRT84_A1"), QString());
    // Notes the change and no more; the list is read again at the next presence test.
    usb.USB_DeviceChangeDetected();
    EXPECT_EQ(usb.USBPnPDetected, 1);
    int nestedCalls = 0;
    bool nestedResult = true;
    // Called while present() lets events run. Only the first call nests another present(), so the
    // hook does not call itself again and again.
    harness.events.hook = [&] {
        if (nestedCalls++ == 0)
            nestedResult = usb.present() == LinkError::None;
    };
    EXPECT_EQ(usb.present(), LinkError::None);
    EXPECT_GT(nestedCalls, 0);
    EXPECT_FALSE(nestedResult); // met the guard while the list was being re-read
    // The outer call has used up the change and released its guard, so the next presence test
    // starts fresh.
    EXPECT_EQ(usb.USBPnPDetected, 0);
    EXPECT_FALSE(usb.USBRefreshInProgress);
    EXPECT_EQ(chosen().usbPath, QStringLiteral("/dev/usb/lp0"));

    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(usb.present(), LinkError::Absent);
}

} // namespace
