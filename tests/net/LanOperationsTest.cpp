// The LAN operations of the session on fakes and loopback: the address change's refusals, the
// choice of a list entry, the scan without an adapter, and the manual and start-up connection to
// a virtual printer's agent on a loopback address.

#include "net/DiscoveryProbe.h"
#include "sim/LanServer.h"
#include "tests/support/CaseNames.h"
#include "tests/support/DiscoverySignals.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/SessionHarness.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Stands outside the unnamed namespace so that GoogleTest finds it by the namespace of QString,
// and is inline so that the same definition may appear in several test sources of one program.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

class LanOperations : public ::testing::Test {
protected:
    LanOperations() { session.connection.setPort(PortKind::Lan); }

    // A missing file is kept apart from an empty one: nullopt says that no choice was ever saved
    // in this test.
    std::optional<QByteArray> portSettingFile() const {
        QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // Members are initialised in the order they are declared, and each of these needs the one
    // before: the session comes from the harness, discovery from the session, and the recorder
    // connects to discovery. Changing the order would bind references to objects that do not exist
    // yet.
    SessionHarness harness{false};
    PrinterSession& session = harness.session();
    Discovery& discovery = session.discovery;
    DiscoverySignals told{discovery};
};

// ------------------------------------------------------------------- address change

struct RefusedChange {
    const char* address;
    const char* mask;
};

// The parameter comes in through WithParamInterface because the fixture already derives from
// ::testing::Test by way of LanOperations; TestWithParam would bring in a second copy of that
// base.
class RefusedAddressChange : public LanOperations, public ::testing::WithParamInterface<RefusedChange> {};

// The refusal must come before the network is asked: no ping goes out, and the operator gets
// exactly one warning, whichever of the two texts is at fault.
TEST_P(RefusedAddressChange, WarnsWithoutPingingOrSending) {
    session.manual.App_SetIPandSub(QString::fromUtf8(GetParam().address), QString::fromUtf8(GetParam().mask));
    EXPECT_TRUE(harness.pinger.pinged.isEmpty());
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].text, session.context.Text("String_CheckIP"));
    EXPECT_EQ(harness.op.shown[0].caption, session.context.MessageBoxCaption);
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Warning);
}

// Leading zeros pass the rule but make the set command too long for the printer's buffer.
const std::string longMask = "255.255.255." + std::string(200, '0');
INSTANTIATE_TEST_SUITE_P(Texts, RefusedAddressChange,
                         ::testing::Values(RefusedChange{"Connect to LAN", "255.255.255.0"},
                                           RefusedChange{"192.168.1.10", ""},
                                           RefusedChange{"192.168.1", "255.255.255.0"},
                                           RefusedChange{" 192.168.1.10", "255.255.255.0"},
                                           RefusedChange{"192.168.1.10", "255.255.255.0.0"},
                                           RefusedChange{"192.168.1.10", longMask.c_str()}),
                         [](const auto& info) {
                             return casenames::caseName(info.index, std::string(info.param.address) + " " +
                                                                        info.param.mask);
                         });

TEST_F(LanOperations, AnAddressTheSystemCannotReadIsRefusedAfterTheRule) {
    // An empty piece passes the rule but gives the text no value: nothing to check, nothing sent.
    session.manual.App_SetIPandSub(QStringLiteral("192.168..1.10"), QStringLiteral("255.255.255.0"));
    // Two checks stand one behind the other: the form rule drops the empty piece and counts four,
    // then the reading of the value finds none. The operator sees the same warning as for a text
    // that fails the form.
    EXPECT_TRUE(harness.pinger.pinged.isEmpty());
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].text, session.context.Text("String_CheckIP"));
}

// ------------------------------------------------------------------- choosing an entry

TEST_F(LanOperations, ManualConnectionWithABlankFieldDoesNothing) {
    // The field is trimmed first and an empty rest ends the call, before the address is stored, a
    // box is shown or the list changes.
    session.manual.App_ManualPrinterIPConnect(QStringLiteral(" \t "));
    EXPECT_TRUE(session.manual.ManuallySelectedPrinterIP.isEmpty());
    EXPECT_TRUE(harness.op.shown.isEmpty());
    EXPECT_TRUE(told.lists.isEmpty());
}

TEST_F(LanOperations, ManualConnectionWithoutAnAdapterIsRefusedAndSaysWhy) {
    const Outcome connected = session.manual.App_ManualPrinterIPConnect(QStringLiteral("10.0.0.7"));
    EXPECT_EQ(connected.kind, OutcomeKind::Refused);
    EXPECT_EQ(connected.refusal, Refusal::NoAdapter);
    ASSERT_EQ(harness.op.shown.size(), 1) << "one box, not the connection error besides";
    EXPECT_EQ(harness.op.shown[0].text, session.context.Text("String_NoActiveAdapter"));
    EXPECT_EQ(session.lan.SystemIPText,
              session.context.Text("String_SystemIPLabel") + session.context.Text("String_NoActiveAdapter"));
    EXPECT_TRUE(told.lists.isEmpty());
    ASSERT_TRUE(session.outcomes.last().has_value());
    EXPECT_EQ(session.outcomes.last()->operation, Operation::ManualConnect);
    EXPECT_EQ(session.outcomes.last()->outcome.refusal, Refusal::NoAdapter);
}

TEST_F(LanOperations, WithoutAnAdapterTheLanPrinterIsMissedForThatReasonAndCommandsAreRefused) {
    session.connection.chooseLanPrinter(QStringLiteral("10.0.0.5"));
    QStringList notFound;
    QObject::connect(&session.connection, &Connection::printerNotFound,
                     [&notFound](const QString& text) { notFound << text; });
    EXPECT_FALSE(session.connection.App_RefreshPrinterPort());
    EXPECT_EQ(session.connection.presence(), LinkError::NoAdapter);
    const Outcome sent = session.channel.Printer_SendCommand(QByteArrayLiteral("udw.quit;"));
    EXPECT_EQ(sent.kind, OutcomeKind::Refused);
    EXPECT_EQ(sent.refusal, Refusal::NoAdapter);
    EXPECT_EQ(harness.pinger.pinged, QStringList({"10.0.0.5", "10.0.0.5"})) << "the ping goes out as before";

    // With an adapter the same silence is the printer's absence.
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    EXPECT_FALSE(session.connection.App_RefreshPrinterPort());
    EXPECT_EQ(session.connection.presence(), LinkError::Absent);
    EXPECT_EQ(notFound, QStringList({session.context.Text("String_NoActiveAdapter"),
                                     session.context.Text("String_NoActiveAdapter"),
                                     session.context.Text("PrinterNotFoundText")}));
}

TEST_F(LanOperations, AnEntryBecomesTheActivePrinterOnlyWhileItAnswers) {
    session.connection.chooseLanPrinter(QStringLiteral("10.0.0.1"));
    discovery.EthEntries = {QStringLiteral("SN1 > 10.0.0.1"), QStringLiteral("SN2 > 10.0.0.2")};

    discovery.Eth_ConnectSelectedEthDevice(1);
    EXPECT_EQ(harness.pinger.pinged, QStringList({"10.0.0.2"}));
    EXPECT_EQ(session.connection.chosen().lanAddress, "10.0.0.1");
    EXPECT_EQ(discovery.EthSelectedIndex, 1) << "the operator's choice stays shown";
    EXPECT_TRUE(told.chosen.isEmpty()) << "the margins shown stay those of the active printer";
    EXPECT_FALSE(portSettingFile().has_value());
    EXPECT_TRUE(harness.op.shown.isEmpty());
    EXPECT_EQ(told.pauses, QList<bool>({true, false})) << "the poll runs again afterwards";

    session.margins.leftLabel = QStringLiteral("12.5");
    session.margins.topLabel = QStringLiteral("3.0");
    harness.pinger.results.insert(QStringLiteral("10.0.0.2"), PingResult::Reply);
    discovery.Eth_ConnectSelectedEthDevice(1);
    EXPECT_EQ(session.connection.chosen().lanAddress, "10.0.0.2");
    EXPECT_EQ(portSettingFile(), QByteArray("ETH:10.0.0.2\r\n"));
    EXPECT_EQ(told.chosen, QStringList({"10.0.0.2"}));
    EXPECT_EQ(session.margins.leftLabel, "x.x") << "the margins shown were the former printer's";
    EXPECT_EQ(session.margins.topLabel, "y.y");
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(LanOperations, EntriesWithoutAnAddressAreNotPinged) {
    // No mark at all, a mark with nothing after it and an empty entry all give an empty address,
    // which must end the attempt before the ping.
    for (const char* entry : {"SN1 10.0.0.2", "SN1 > ", ""}) {
        discovery.EthEntries = {QString::fromLatin1(entry)};
        discovery.Eth_ConnectSelectedEthDevice(0);
    }
    discovery.EthEntries = {QStringLiteral("SN1 > 10.0.0.2")};
    discovery.Eth_ConnectSelectedEthDevice(-1); // the list was cleared
    // The index is out of range for a list of one entry. It is still kept as the selected index,
    // as the last expectation shows, but nothing is looked up or pinged.
    discovery.Eth_ConnectSelectedEthDevice(1);  // no such entry
    EXPECT_TRUE(harness.pinger.pinged.isEmpty());
    EXPECT_EQ(discovery.EthSelectedIndex, 1);
}

// ------------------------------------------------------------------- scan

TEST_F(LanOperations, AScanWithoutAnAdapterIsRefusedWithTheNoAdapterMessageAndRestoresEverything) {
    discovery.EthEntries = {QStringLiteral("SN1 > 10.0.0.1")};
    discovery.EthSelectedIndex = 0;
    std::optional<bool> runningAtNotice, pausedAtNotice;
    int waitDepthAtNotice = 0;
    harness.op.onMessage = [&](const MessageRequest&) {
        if (runningAtNotice)
            return;
        runningAtNotice = discovery.scanRunning && told.scans == QList<bool>({true});
        pausedAtNotice = discovery.pollPaused();
        waitDepthAtNotice = harness.op.waitDepth;
    };
    const Outcome scanned = discovery.Eth_ScanPrinters(lan::AddressTypeBroadcast);
    EXPECT_EQ(scanned.kind, OutcomeKind::Refused);
    EXPECT_EQ(scanned.refusal, Refusal::NoAdapter);
    EXPECT_TRUE(scanned.printersFound.isEmpty());
    ASSERT_EQ(session.outcomes.records().size(), 1);
    EXPECT_EQ(session.outcomes.records()[0].operation, Operation::Discovery);
    EXPECT_EQ(session.outcomes.records()[0].outcome.refusal, Refusal::NoAdapter);
    EXPECT_EQ(runningAtNotice, true) << "the Scan button is off while the scan runs";
    EXPECT_EQ(pausedAtNotice, true);
    EXPECT_EQ(waitDepthAtNotice, 1);

    ASSERT_EQ(harness.op.shown.size(), 2);
    EXPECT_EQ(harness.op.shown[0].text,
              "SNMP printer discovery: Port 161 (UDP/IP), Broadcast address: 255.255.255.255");
    EXPECT_TRUE(harness.op.shown[0].caption.isEmpty());
    // Nothing went out: not "no printers in the network", but why.
    EXPECT_EQ(harness.op.shown[1].text, session.context.Text("String_NoActiveAdapter"));
    EXPECT_EQ(harness.op.shown[1].caption, session.context.MessageBoxCaption);
    EXPECT_EQ(harness.op.shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(session.lan.SystemIPText,
              session.context.Text("String_SystemIPLabel") + session.context.Text("String_NoActiveAdapter"));

    EXPECT_TRUE(discovery.EthEntries.isEmpty());
    EXPECT_EQ(discovery.EthSelectedIndex, -1);
    ASSERT_EQ(told.lists.size(), 1);
    EXPECT_EQ(told.lists[0], qMakePair(QStringList(), -1));
    EXPECT_EQ(told.hints, QList<bool>({false}));
    EXPECT_EQ(told.scans, QList<bool>({true, false}));
    EXPECT_FALSE(discovery.scanRunning);
    EXPECT_EQ(told.pauses, QList<bool>({true, false}));
    EXPECT_TRUE(harness.op.progress.isEmpty()) << "no probe went out";
    EXPECT_EQ(harness.op.waitDepth, 0);
    EXPECT_EQ(harness.op.waitsBegun, 1);
}

TEST_F(LanOperations, AScanWhoseSocketCannotBeMadeFailsWithTheSystemsWords) {
    // 192.0.2.1 is no address of this machine: the probe's socket cannot be bound, nothing goes out.
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0xC0000201, 0xFFFFFF00}}}};
    const Outcome scanned = discovery.Eth_ScanPrinters(lan::AddressTypeBroadcast);
    EXPECT_EQ(scanned.kind, OutcomeKind::Failed);
    EXPECT_EQ(scanned.step, FailedStep::Socket);
    EXPECT_EQ(scanned.linkError, LinkError::SocketError);
    EXPECT_TRUE(scanned.detail.startsWith(QStringLiteral("bind: "))) << scanned.detail.toStdString();
    ASSERT_EQ(harness.op.shown.size(), 3);
    EXPECT_EQ(harness.op.shown[1].text, scanned.detail);
    EXPECT_EQ(harness.op.shown[1].icon, MessageIcon::Error);
    EXPECT_EQ(harness.op.shown[2].text, session.context.Text("String_NoNWPrinters"));
    ASSERT_TRUE(session.outcomes.last().has_value());
    EXPECT_EQ(session.outcomes.last()->outcome.step, FailedStep::Socket);
    EXPECT_FALSE(discovery.scanRunning);
}

// The name becomes part of the test's name, so it must be unique in the list and hold letters,
// digits or underscores.
struct NoticeCase {
    const char* name;
    int addressType;
    const char* notice;
};

class ScanNotice : public LanOperations, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(ScanNotice, NamesTheDestinationOfTheChosenAddressType) {
    // The harness has no adapter here, so the scan ends without a probe, but the notice has been
    // shown by then.
    discovery.Eth_ScanPrinters(GetParam().addressType);
    ASSERT_FALSE(harness.op.shown.isEmpty());
    EXPECT_EQ(harness.op.shown[0].text, QString::fromLatin1(GetParam().notice));
}

INSTANTIATE_TEST_SUITE_P(
    AddressTypes, ScanNotice,
    ::testing::Values(
        NoticeCase{"Broadcast", lan::AddressTypeBroadcast,
                   "SNMP printer discovery: Port 161 (UDP/IP), Broadcast address: 255.255.255.255"},
        NoticeCase{"Multicast", lan::AddressTypeMulticast,
                   "SNMP printer discovery: Port 161 (UDP/IP), Multicast address: 224.0.1.60"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------- a printer's agent on loopback

// A family printer's SNMP agent on a loopback address, reached through an adapter on the loopback
// network. The printer keeps a clock of its own: the session's moves while the server reads it.
class LoopbackPrinter : public LanOperations {
protected:
    void SetUp() override {
        harness.net.list = {
            NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
        QString error;
        if (!server.open(&error))
            GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
        server.start();
        harness.pinger.results.insert(address, PingResult::Reply);
    }
    QString entry() const { return QStringLiteral("TV84A0012345 > ") + address; }
    static sim::LanOptions agentOnly(const QString& address) {
        sim::LanOptions options;
        options.address = address;
        options.tcpPort = 0;
        options.hearBroadcast = false;
        options.multicastGroup.clear();
        return options;
    }

    // Address, clock and printer are declared before the server because its initialiser uses them.
    QString address = loopback::uniqueAddress();
    FakeClock printerClock;
    sim::VirtualPrinter printer{printerClock};
    sim::LanServer server{printer, agentOnly(address)};
};

TEST_F(LoopbackPrinter, ManualConnectionListsTheFamilyPrinterAloneAndChoosesIt) {
    discovery.EthEntries = {QStringLiteral("SN9 > 10.0.0.9")};
    session.manual.App_ManualPrinterIPConnect(QStringLiteral(" \t") + address + QStringLiteral("\t "));
    EXPECT_EQ(session.manual.ManuallySelectedPrinterIP, address);
    EXPECT_EQ(discovery.EthEntries, QStringList({entry()}));
    EXPECT_EQ(discovery.EthSelectedIndex, 0);
    ASSERT_FALSE(told.lists.isEmpty());
    EXPECT_EQ(told.lists.last(), qMakePair(QStringList({entry()}), 0));
    EXPECT_EQ(told.hints, QList<bool>({true}));
    EXPECT_EQ(session.connection.chosen().lanAddress, address);
    EXPECT_EQ(portSettingFile(), "ETH:" + address.toLatin1() + "\r\n");
    EXPECT_EQ(told.chosen, QStringList({address}));
    EXPECT_TRUE(harness.op.shown.isEmpty());

    // Another make: the box, and the list and the active printer stay.
    server.withPrinter([](sim::VirtualPrinter& p) {
        p.model().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV500"));
    });
    told.lists.clear();
    session.manual.App_ManualPrinterIPConnect(address);
    ASSERT_EQ(harness.op.shown.size(), 1);
    EXPECT_EQ(harness.op.shown[0].text, QStringLiteral("Connection Error IP: ") + address);
    EXPECT_TRUE(harness.op.shown[0].caption.isEmpty());
    EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(told.lists.isEmpty());
    EXPECT_EQ(discovery.EthEntries, QStringList({entry()}));
}

TEST_F(LoopbackPrinter, StartUpListsAndChoosesTheSavedPrinterOnlyWhenNothingIsChosen) {
    session.connection.chooseLanPrinter(address);
    discovery.Eth_AutoConnectEthDevice();
    EXPECT_EQ(discovery.EthEntries, QStringList({entry()}));
    EXPECT_EQ(discovery.EthSelectedIndex, 0);
    ASSERT_FALSE(told.lists.isEmpty());
    EXPECT_EQ(told.lists.last(), qMakePair(QStringList({entry()}), 0));
    EXPECT_EQ(portSettingFile(), "ETH:" + address.toLatin1() + "\r\n");
    EXPECT_EQ(told.pauses, QList<bool>({true, false})) << "the nested choice pauses the poll once";

    // A second run adds nothing while an entry is chosen.
    discovery.Eth_AutoConnectEthDevice();
    EXPECT_EQ(discovery.EthEntries, QStringList({entry()}));

    // A saved printer that does not answer is not listed.
    discovery.EthEntries.clear();
    discovery.EthSelectedIndex = -1;
    harness.pinger.results.insert(address, PingResult::NoReply);
    discovery.Eth_AutoConnectEthDevice();
    EXPECT_TRUE(discovery.EthEntries.isEmpty());
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

TEST_F(LoopbackPrinter, ManualConnectionTakesTheAddressesValueAndFailsWithOneBoxInTheWindowsLanguage) {
    // Leading zeros: the value is reached, listed and saved in the form the system writes.
    QStringList padded;
    for (const QString& piece : address.split(QLatin1Char('.')))
        padded << piece.rightJustified(3, QLatin1Char('0'));
    session.manual.App_ManualPrinterIPConnect(padded.join(QLatin1Char('.')));
    EXPECT_EQ(discovery.EthEntries, QStringList({entry()}));
    EXPECT_EQ(session.connection.chosen().lanAddress, address);
    EXPECT_TRUE(harness.op.shown.isEmpty());

    const struct {
        Language language;
        const char* text;
        const char* box;
    } failures[] = {
        {Language::English, "printer.example", "Connection Error IP: printer.example"},
        {Language::German, "printer.example", "Verbindungsfehler IP: printer.example"},
        {Language::German, "10.0..1", "Verbindungsfehler IP: 10.0..1"},
    };
    for (const auto& failure : failures) {
        harness.op.shown.clear();
        harness.texts.setLanguage(failure.language);
        session.manual.App_ManualPrinterIPConnect(QString::fromUtf8(failure.text));
        ASSERT_EQ(harness.op.shown.size(), 1) << failure.text;
        EXPECT_EQ(harness.op.shown[0].text, QString::fromUtf8(failure.box));
        EXPECT_EQ(harness.op.shown[0].icon, MessageIcon::Error);
    }
}

TEST_F(LoopbackPrinter, ASerialWithMarksAndControlsIsListedVisiblyAndItsEntryConnects) {
    server.withPrinter(
        [](sim::VirtualPrinter& p) { p.model().serialNumber = QStringLiteral("TV>84\n > 1"); });
    session.manual.App_ManualPrinterIPConnect(address);
    const QString listed = QStringLiteral("TV>84\u240a > 1 > ") + address;
    EXPECT_EQ(discovery.EthEntries, QStringList({listed}));
    EXPECT_EQ(session.connection.chosen().lanAddress, address);
    session.connection.chooseLanPrinter(QString());
    discovery.Eth_ConnectSelectedEthDevice(0);
    EXPECT_EQ(session.connection.chosen().lanAddress, address)
        << "the entry's address was read at a mark in the serial";
    EXPECT_EQ(portSettingFile(), "ETH:" + address.toLatin1() + "\r\n");
}

} // namespace
