// The printer state as the session reads it through the chosen port: identity, machine state
// and the status page's texts, over the in-process virtual printer on USB.

#include "sim/LanServer.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/SessionHarness.h"
#include "tests/support/SessionView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Device path whose opens the harness counts. Tests take the count before and after a call, so the
// difference tells whether the call went to the printer or worked from the string already held.
const QString lp0 = QStringLiteral("/dev/usb/lp0");

// The session in English, connected to the family printer on USB after one poll.
class Connected : public ::testing::Test {
protected:
    // The port setting is saved before the session starts, and the poll comes last because it
    // brings the printer's identity and state into the session. Test bodies therefore begin with a
    // name, a state and a connection in place.
    Connected() {
        harness.saveUsbPortSetting();
        harness.start();
        harness.poll();
    }
    sim::PrinterModel& printer() { return harness.printer->model(); }

    // Declaration order matters. The references below bind to objects inside the harness, so it
    // must be built first and destroyed last. The view is made before the constructor body runs,
    // so it already exists during the first poll.
    SessionHarness harness;
    PrinterSession& session = harness.session();
    PrinterStatus& status = session.status;
    PrinterState& state = status.state;
    SessionView view{session};
};

// ------------------------------------------------------------------ identity

struct ForeignIdentity {
    const char* manufacturer;
    const char* model;
    const char* nameLabel;
};

class WrongPrinter : public Connected, public ::testing::WithParamInterface<ForeignIdentity> {};

TEST_P(WrongPrinter, OnlyTheExactFamilyNameIsServed) {
    ASSERT_TRUE(session.connection.Connected);
    printer().setForeignIdentity(QString::fromLatin1(GetParam().manufacturer),
                                 QString::fromLatin1(GetParam().model));
    printer().serialNumber = QStringLiteral("X1");
    // Drops whatever was received while the printer still had the family name, so the empty list
    // below speaks for the time after the change.
    harness.printer->clearCommandsReceived();
    harness.poll();
    EXPECT_FALSE(status.Printer_DetectSupportedPrinter());
    EXPECT_FALSE(session.connection.Connected);
    EXPECT_EQ(view.menuActive, false);
    EXPECT_EQ(view.nameLabel, QString::fromLatin1(GetParam().nameLabel));
    // The label hides the serial of a foreign printer while the state keeps the value read, so a
    // filled serial does not mean a supported printer.
    EXPECT_EQ(view.serialLabel, u"unknown");
    EXPECT_EQ(state.PrinterSerialNumStr, u"X1") << "its own values are kept";
    EXPECT_EQ(view.pagesEnabled, false);
    EXPECT_FALSE(session.channel.Printer_SendCommand("udw.get_fw_rev;"));
    EXPECT_TRUE(harness.printer->commandsReceived().isEmpty()) << "nothing goes to a wrong printer";

    // The name reading alone switches the pages off again.
    view.pagesEnabled.reset();
    // The value was reset just above, so the false below can only come from this call. It decodes
    // the held string and takes no new reading.
    EXPECT_FALSE(status.Printer_GetPrinterName(false));
    EXPECT_EQ(view.pagesEnabled, false);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WrongPrinter,
    ::testing::Values(ForeignIdentity{"Corvane", "HLV500", "Wrong Printer!- CorvaneHLV500"},
                      ForeignIdentity{"TARVELIN", "wRT84", "Wrong Printer!- TARVELINwRT84"},
                      ForeignIdentity{"Tarvelin", "wRT84 ", "Wrong Printer!- TarvelinwRT84 "}),
    [](const auto& info) {
        return casenames::caseName(info.index, std::string(info.param.manufacturer) + " " + info.param.model);
    });

TEST_F(Connected, EmptyDeviceIdIsUnknown) {
    state.PrinterDevIDStr.clear();
    EXPECT_FALSE(status.Printer_GetPrinterName(false));
    for (const QString& field :
         {state.PrinterMfgStr, state.PrinterModelStr, state.PrinterDesStr, state.PrinterSerialNumStr})
        EXPECT_EQ(field, u"Unknown");
    // The name is a single lower-case "unknown", not the two capitalised fields joined to
    // "UnknownUnknown": an empty string does not go through the usual joining.
    EXPECT_EQ(state.PrinterName, u"unknown");
    EXPECT_EQ(view.nameLabel, u"Wrong Printer!- unknown");
    EXPECT_EQ(view.serialLabel, u"unknown");
    EXPECT_EQ(view.pagesEnabled, false);
}

TEST_F(Connected, FamilyPrinterWithoutSerialAndMarkupInItsTexts) {
    // The serial runs from the first "SN:" to the next semicolon, here "<i>7</i>", although that
    // "SN:" stands inside the DES text. The tags pass through as plain characters.
    printer().deviceIdOverride =
        QByteArray("MFG:Tarvelin;MDL:wRT84;DES:<b>bold</b> SN:<i>7</i>;S:00000000000000000000;");
    harness.poll();
    EXPECT_TRUE(status.Printer_DetectSupportedPrinter());
    EXPECT_EQ(state.PrinterSerialNumStr, u"<i>7</i>") << "the first \"SN:\" counts, even inside DES";
    EXPECT_EQ(view.serialLabel, u"Ser# <i>7</i>");
    EXPECT_EQ(view.pagesEnabled, true);

    printer().deviceIdOverride = QByteArray("MFG:Tarvelin;MDL:wRT84;S:00000000000000000000;");
    harness.poll();
    EXPECT_TRUE(status.Printer_DetectSupportedPrinter());
    EXPECT_EQ(view.serialLabel, u"Ser# ");
}

TEST_F(Connected, DecodingTheHeldStringSendsNothing) {
    const int opens = harness.usb.opens(lp0);
    // Emptied so that the name found at the end must have been written by Printer_GetPrinterName.
    view.nameLabel.clear();
    EXPECT_TRUE(status.Printer_GetPrinterName(false));
    EXPECT_EQ(status.Printer_GetPrinterMS(false), 0);
    EXPECT_TRUE(status.Printer_GetPrintheadStatus(false));
    EXPECT_EQ(harness.usb.opens(lp0), opens);
    EXPECT_EQ(view.nameLabel, u"TarvelinwRT84");
}

TEST_F(Connected, LanCheckOfAnotherPrinterLeavesTheActiveOneAlone) {
    // The SNMP query goes out through the first adapter: one on the loopback network.
    harness.net.list = {NetAdapter{QStringLiteral("test0"), true, false, false, {{0x7F000001, 0xFF000000}}}};
    sim::VirtualPrinter other(harness.clock);
    sim::LanOptions options;
    options.address = loopback::uniqueAddress();
    options.tcpPort = 0;
    options.hearBroadcast = false;
    options.multicastGroup.clear();
    sim::LanServer server(other, options);
    QString error;
    if (!server.open(&error))
        GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
    server.start();

    const QString heldId = state.PrinterDevIDStr;
    view.nameLabel.clear();
    // A marker value: a successful check replaces it with the serial read over the network, a
    // refused one must leave it as it was.
    QString serial = QStringLiteral("before");
    EXPECT_TRUE(session.lan.Printer_EthReadPrinterNameAndCheckForRZN4000(options.address, serial));
    EXPECT_EQ(serial, u"TV84A0012345");

    // Until now the other printer also had the family name, so a leak into the active state could
    // have gone unnoticed. With a foreign name, the kept name and ID below do show that the check
    // stays apart. The server is already running, so the model is changed through withPrinter.
    server.withPrinter([](sim::VirtualPrinter& p) {
        p.model().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV500"));
    });
    serial = QStringLiteral("before");
    EXPECT_FALSE(session.lan.Printer_EthReadPrinterNameAndCheckForRZN4000(options.address, serial));
    EXPECT_EQ(serial, u"before");

    EXPECT_EQ(state.PrinterDevIDStr, heldId);
    EXPECT_EQ(state.PrinterName, u"TarvelinwRT84");
    EXPECT_TRUE(view.nameLabel.isEmpty()) << "the status bar is not touched";
    EXPECT_TRUE(status.Printer_DetectSupportedPrinter());
}

// ------------------------------------------------------------------ machine state

TEST_F(Connected, ErrorThenIdleLooksBusyThenPlain) {
    EXPECT_EQ(view.stateLabel, u"IDLE");
    EXPECT_EQ(view.stateLook, StatusLook::Plain);

    printer().forcedState = 9;
    harness.poll();
    EXPECT_EQ(state.Printer_MachineState, 9);
    EXPECT_EQ(view.stateLabel, u"OUT OF MEDIA (check status)");
    EXPECT_EQ(state.PrinterMSErrorStr,
              u"- Printer is in out of media state. Please check other errors to find root cause\r\n");
    EXPECT_EQ(view.stateLook, StatusLook::Busy);
    EXPECT_EQ(harness.sounds.beeps, 1);
    EXPECT_FALSE(session.channel.Printer_SendCommand("udw.get_fw_rev;")) << "commands wait for idle";

    printer().forcedState = 0;
    harness.poll();
    EXPECT_EQ(view.stateLook, StatusLook::Plain);
    EXPECT_EQ(view.stateLabel, u"IDLE");
    EXPECT_TRUE(state.PrinterMSErrorStr.isEmpty());
}

// A plain TEST, because each case needs a session of its own. MSErrorSoundPlayed spans an episode:
// an error beeps while it is unset, other non-zero codes leave it alone, and 0 clears it. So 9, 2,
// 14 beeps at the 9 alone, while 9, 0, 14 beeps twice.
TEST(MachineState, OneBeepPerErrorEpisode) {
    struct Case {
        std::vector<int> states;
        int beeps;
    } cases[] = {
        {{9, 2, 14}, 1},                                       // error, printing, another error: one episode
        {{9, 0, 14}, 2},                                       // idle between them: two
        {{14, 14, 14}, 1}, {{2, 4, 5}, 0}, {{8, 23, 8, 0}, 1}, // a code without a row keeps the episode
    };
    for (const auto& c : cases) {
        SessionHarness harness;
        harness.saveUsbPortSetting();
        harness.start();
        harness.poll();
        for (int state : c.states) {
            harness.printer->model().forcedState = state;
            harness.poll();
        }
        EXPECT_EQ(harness.sounds.beeps, c.beeps) << ::testing::PrintToString(c.states);
        // The flag stays set when an error has beeped and the run does not end in idle: true for
        // 9, 2, 14, false for 8, 23, 8, 0, and false for 2, 4, 5, which had no beep.
        EXPECT_EQ(harness.session().status.MSErrorSoundPlayed, c.states.back() != 0 && c.beeps > 0)
            << ::testing::PrintToString(c.states);
    }
}

TEST_F(Connected, CodeWithoutTextKeepsTheTextButLooksBusy) {
    // The label keeps the "IDLE" of the first poll although the stored code changes and the
    // session no longer counts as connected. The label alone therefore does not tell the state;
    // Printer_MachineState does.
    printer().forcedState = 23;
    harness.poll();
    EXPECT_EQ(state.Printer_MachineState, 23);
    EXPECT_EQ(view.stateLabel, u"IDLE");
    EXPECT_EQ(view.stateLook, StatusLook::Busy);
    EXPECT_FALSE(session.connection.Connected);

    printer().forcedState = 255;
    harness.poll();
    EXPECT_EQ(state.Printer_MachineState, 255);
    EXPECT_EQ(view.stateLabel, u"IDLE");
    EXPECT_EQ(harness.sounds.beeps, 0);
}

class UnreadableStatus : public Connected, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableStatus, ChangesNothing) {
    const char* deviceId = GetParam();
    // Starting from 9 rather than idle makes a mistaken reset to 0 visible.
    printer().forcedState = 9;
    harness.poll();
    ASSERT_EQ(state.Printer_MachineState, 9);
    printer().deviceIdOverride = QByteArray(deviceId);
    view.stateLook.reset();
    // 239 is the return value for a status that cannot be read. It goes to the caller but not into
    // Printer_MachineState, which keeps 9.
    EXPECT_EQ(status.Printer_GetPrinterMS(true), 239);
    harness.poll();
    EXPECT_EQ(state.Printer_MachineState, 9);
    EXPECT_EQ(state.PrinterMSString, u"OUT OF MEDIA (check status)");
    EXPECT_EQ(harness.sounds.beeps, 1);
    EXPECT_FALSE(view.stateLook) << "nothing new to show";
}

INSTANTIATE_TEST_SUITE_P(
    DeviceIds, UnreadableStatus,
    ::testing::Values("MFG:Tarvelin;MDL:wRT84;SN:1;", // no ";S:"
                      "MFG:Tarvelin;MDL:wRT84;DES:S:0000000000000000"
                      "09;SN:1;",                                            // only "S:" inside DES
                      "MFG:Tarvelin;MDL:wRT84;SN:1;S:00000000000000000",     // one digit short
                      "MFG:Tarvelin;MDL:wRT84;SN:1;S:00000000000000000x0;"), // not hexadecimal
    casenames::ByText{"MFG:Tarvelin;MDL:wRT84;"});

// ------------------------------------------------------------------ status page

class StatusPageShown : public Connected {
protected:
    // The base constructor has already polled by now, so the flag counts from the test's own first
    // poll.
    StatusPageShown() { session.connection.StatusPageShown = true; }
};

TEST_F(StatusPageShown, FilledFromTheFamilyPrinter) {
    printer().cartridge(sim::Ink::K).level = 57;
    printer().cartridge(sim::Ink::C).level = 100;
    printer().cartridge(sim::Ink::M).level = 255;
    printer().printhead(sim::Printhead::MC).health = 3;
    printer().cartridge(sim::Ink::Y).health = 3;
    printer().loadPaper();
    harness.poll();

    const supplies::PartNumbers& numbers = view.page.partNumbers;
    EXPECT_EQ(numbers.ky, u"TV-WRT84-KY");
    EXPECT_EQ(numbers.mc, u"TV-WRT84-MC");
    EXPECT_EQ(numbers.k, u"TV-WRT84-PB");
    EXPECT_EQ(numbers.y, u"TV-WRT84-DY");
    EXPECT_EQ(numbers.m, u"TV-WRT84-DM");
    EXPECT_EQ(numbers.c, u"TV-WRT84-DC");
    ASSERT_TRUE(view.page.supplies && view.page.messages);
    const StatusPageTexts::Supplies& shown = *view.page.supplies;
    EXPECT_EQ(shown.kyHealth, u"OK");
    EXPECT_EQ(shown.mcHealth, u"BAD");
    EXPECT_EQ(shown.yHealth, u"FAILED");
    EXPECT_EQ(shown.kHealth, u"OK");
    EXPECT_EQ(shown.kLevel, u" 57%");
    EXPECT_EQ(shown.cLevel, u" 100%");
    EXPECT_EQ(shown.mLevel, u" 255%");
    EXPECT_TRUE(view.page.messages->errors.isEmpty());
    EXPECT_TRUE(view.page.messages->media.contains(u"Media detected in front tray"));
}

TEST_F(Connected, PollRunFillsTheShownPageWithoutASecondReading) {
    auto opensOfOneRun = [&] {
        const int before = harness.usb.opens(lp0);
        harness.poll();
        return harness.usb.opens(lp0) - before;
    };
    session.connection.StatusPageShown = false;
    const int elsewhere = opensOfOneRun();
    session.connection.StatusPageShown = true;
    // Equal counts mean the page is filled from the ID string the poll has read anyway, not by a
    // reading of its own.
    EXPECT_EQ(opensOfOneRun(), elsewhere);
    ASSERT_TRUE(view.page.supplies);
    EXPECT_EQ(view.page.supplies->kLevel, u" 80%");
}

TEST_F(Connected, DisplayingTheStatusPageReadsAFreshDeviceId) {
    printer().cartridge(sim::Ink::K).level = 33;
    const int before = harness.usb.opens(lp0);
    // No poll here: the level was changed after the last one, so 33 can appear only if this call
    // reads the ID itself, and the count shows that it does so once.
    status.App_DisplayPrinterStatusInfo();
    EXPECT_EQ(harness.usb.opens(lp0) - before, 1);
    ASSERT_TRUE(view.page.supplies);
    EXPECT_EQ(view.page.supplies->kLevel, u" 33%");
    EXPECT_EQ(state.supplies.k.inkLevel, 33);
}

TEST_F(StatusPageShown, MissingPrintheadsAndCartridges) {
    // Absence comes in two forms, a present flag turned off or a type of 128, and both give
    // "MISSING". A missing cartridge also loses its level, shown as "xx" instead of a percentage.
    printer().printhead(sim::Printhead::KY).present = false; // type 00
    printer().printhead(sim::Printhead::MC).type = 128;
    printer().printhead(sim::Printhead::MC).health = 1;
    printer().cartridge(sim::Ink::C).present = false; // type 64
    harness.poll();
    ASSERT_TRUE(view.page.supplies);
    const StatusPageTexts::Supplies& shown = *view.page.supplies;
    EXPECT_EQ(shown.kyHealth, u"MISSING");
    EXPECT_EQ(shown.mcHealth, u"MISSING") << "type 128 whatever the health says";
    EXPECT_EQ(shown.cHealth, u"MISSING");
    EXPECT_EQ(shown.cLevel, u"xx");
    EXPECT_EQ(shown.kHealth, u"OK");
}

TEST_F(StatusPageShown, ErrorAndMediaTextsInTheirOrder) {
    // Skew is set last but comes first in the text, so the order is that of the page and not of
    // the events. Inks with the same fault share one line, as in " K Y".
    printer().cartridge(sim::Ink::K).wrongInk = true;
    printer().cartridge(sim::Ink::Y).wrongInk = true;
    printer().cartridge(sim::Ink::M).expired = true;
    printer().setSkewError(true);
    harness.poll();
    ASSERT_TRUE(view.page.messages);
    const Texts& texts = harness.texts;
    EXPECT_EQ(view.page.messages->errors, texts.Text("String_SkewError") + "\n" +
                                              texts.Text("NonApprovInkText") + " K Y\n" +
                                              texts.Text("ExpiredInkErrorText") + " M\n");
    EXPECT_EQ(state.oem.ErrorCodeVal, 0x0492);
    EXPECT_EQ(state.oem.wrongInkCode.K + state.oem.wrongInkCode.Y, 2);
}

TEST_F(StatusPageShown, InitializingKeepsTheTextBoxes) {
    printer().loadPaper();
    harness.poll();
    ASSERT_TRUE(view.page.messages);
    const QString media = view.page.messages->media;
    ASSERT_FALSE(media.isEmpty());

    // The level moves on to 12 while the media text and MediaInFrontTray still tell of paper that
    // is gone, so whoever reads those must allow for old values during initializing.
    printer().forcedState = 1;
    printer().removePaper();
    printer().cartridge(sim::Ink::K).level = 12;
    harness.poll();
    EXPECT_EQ(state.PrinterMSString, u"INITIALIZING");
    EXPECT_EQ(view.page.supplies->kLevel, u" 12%") << "health and levels still update";
    EXPECT_EQ(view.page.messages->media, media);
    EXPECT_EQ(state.oem.MediaInFrontTray, 1) << "the OEM flags keep their values";
    EXPECT_FALSE(status.Printer_GetOEMDevStatus(true));

    printer().forcedState.reset();
    harness.poll();
    EXPECT_TRUE(view.page.messages->media.isEmpty());
    EXPECT_EQ(state.oem.MediaInFrontTray, 0);
}

class BadRecords : public StatusPageShown, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadRecords, LeaveTheStateAndThePage) {
    const char* deviceId = GetParam();
    harness.poll();
    ASSERT_TRUE(view.page.supplies);
    const QString level = view.page.supplies->kLevel;
    const QString health = view.page.supplies->mcHealth;
    ASSERT_EQ(level, u" 80%");
    const int inkLevel = state.supplies.k.inkLevel;

    printer().deviceIdOverride = QByteArray(deviceId);
    // Counts page refreshes. Unless it grows, unchanged texts would only show that the page was
    // not filled again.
    const int pages = view.statusPages;
    harness.poll();
    EXPECT_GT(view.statusPages, pages) << "the page was refreshed";
    // Decoding the held string fails too, so the poll did take in the bad string, and its
    // rejection is what kept the old values.
    EXPECT_FALSE(status.Printer_GetPrintheadStatus(false));
    EXPECT_EQ(view.page.supplies->kLevel, level);
    EXPECT_EQ(view.page.supplies->mcHealth, health);
    EXPECT_EQ(state.supplies.k.inkLevel, inkLevel);
    EXPECT_TRUE(harness.op.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    DeviceIds, BadRecords,
    ::testing::Values(
        "MFG:Tarvelin;MDL:wRT84;S:0000000000000000000;", // records missing
        "MFG:Tarvelin;MDL:wRT84;S:0000000000000000000"
        "1100400011004000310000103100005031000050310000G0;Z:0102,1700000001;", // a non-hex level
        "MFG:Tarvelin;MDL:wRT84;Z:0102,1700000001;"),                          // no status field
    casenames::ByText{"MFG:Tarvelin;MDL:wRT84;"});

TEST_F(StatusPageShown, ModelWithoutRowShowsQuestionMarks) {
    // The status page is filled even for a foreign printer. This model has no part numbers, hence
    // the "?", but the health texts do not depend on knowing the model.
    printer().setForeignIdentity(QStringLiteral("Corvane"), QStringLiteral("HLV999"));
    harness.poll();
    const supplies::PartNumbers& numbers = view.page.partNumbers;
    for (const QString& number : {numbers.ky, numbers.mc, numbers.k, numbers.y, numbers.m, numbers.c})
        EXPECT_EQ(number, u"?");
    ASSERT_TRUE(view.page.supplies);
    EXPECT_EQ(view.page.supplies->kHealth, u"OK") << "the rest of the page is filled as usual";
}

} // namespace
