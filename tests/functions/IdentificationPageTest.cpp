// The identification page read from the virtual printer.

#include "tests/support/SessionHarness.h"

#include <gtest/gtest.h>

// Has to stay outside the unnamed namespace: googletest finds PrintTo through the namespace of its
// argument's type, and QString lives in the global one. The quotes make empty texts and outer
// blanks visible in a failure message.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

class IdentificationPageTest : public testing::Test {
protected:
    // The port setting is saved before the start so that the session finds the printer, and the
    // poll has to yield the printer's name before a test may go on. The signal is connected and
    // both logs are cleared last, so the tests see only what their own refresh causes.
    void SetUp() override {
        ASSERT_TRUE(h.saveUsbPortSetting());
        h.start();
        h.poll();
        ASSERT_EQ(h.session().status.state.PrinterName, QStringLiteral("TarvelinwRT84"));
        QObject::connect(&id(), &IdentificationPage::printerIdRead,
                         [this](const PrinterIdentification& read) { emitted.append(read); });
        h.op.shown.clear();
        h.printer->clearCommandsReceived();
    }

    IdentificationPage& id() { return h.session().identification; }
    sim::PrinterModel& model() { return h.printer->model(); }
    // Keeps the outcome and returns it as well, so a test can check it in the same expression or
    // later.
    Outcome refresh() { return outcome = id().App_GetPrinterID(); }
    // What the page shows: the values last emitted, the same as those held.
    QStringList page() {
        // Before the first emission there is nothing to compare, so the check is skipped and only
        // the held values are returned. It uses EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        const PrinterIdentification& p = id().page;
        if (!emitted.isEmpty()) {
            EXPECT_EQ(emitted.last(), p);
        }
        return {p.manufacturer, p.model, p.serial, p.firmwareLine, p.macAddress};
    }
    // Ends the printer's idle time right after it answered the firmware query: no flow goes out.
    void startAJobAfterTheFirmwareQuery() {
        // The hook acts on the log of received commands, so the log must be cleared before the
        // refresh, or a firmware query from earlier would trigger it too soon.
        h.events.hook = [this] {
            if (h.printer->commandsReceived().contains(QStringLiteral("udw.get_fw_rev;")))
                model().forcedState = sim::StateCode::PrintingJob;
        };
    }
    // Counts only commands equal to this whole text, so a flow with another number would not show
    // up here.
    int flowsSent() const { return int(h.printer->commandsReceived().count(QStringLiteral("fm.flow 451;"))); }

    SessionHarness h;
    QList<PrinterIdentification> emitted;
    Outcome outcome; // of the last refresh
};

TEST_F(IdentificationPageTest, StartsWithQuestionMarks) {
    EXPECT_EQ(page(), QStringList({"?", "?", "?", "?", "?"}));
}

TEST_F(IdentificationPageTest, RefreshShowsWhoThePrinterIsAndWhatItRuns) {
    refresh();
    EXPECT_EQ(page(), QStringList({"Tarvelin", "wRT84", "TV84A0012345",
                                   "WR84.2611.B3 (MR1.2) [ svn: 4711 ]  L-SKU", "02:54:56:38:34:01"}));
    // All five values arrive in one emission, not one for each value.
    EXPECT_EQ(emitted.size(), 1);
    EXPECT_EQ(id().FirmwareVersionStr, QStringLiteral("WR84.2611.B3"));
    EXPECT_EQ(id().FlowVersionStr, QStringLiteral("MR1.2"));
    EXPECT_FALSE(id().Oldmargin);
    EXPECT_EQ(h.op.waitDepth, 0);
    // A depth of 0 would also result if no wait had ever begun, so this check gives the one above
    // its meaning.
    EXPECT_GT(h.op.waitsBegun, 0);
    EXPECT_TRUE(h.op.shown.isEmpty());
    EXPECT_EQ(outcome.kind, OutcomeKind::Done);
    EXPECT_EQ(outcome.firmwareLine, QStringLiteral("WR84.2611.B3 (MR1.2) [ svn: 4711 ]  L-SKU"));
    EXPECT_EQ(outcome.macAddress, QStringLiteral("02:54:56:38:34:01"));
    ASSERT_TRUE(h.session().outcomes.last());
    EXPECT_EQ(h.session().outcomes.last()->operation, Operation::Identification);
}

TEST_F(IdentificationPageTest, ACancelBetweenTheStepsIsCancelledWithWhatWasRead) {
    // The Cancel is raised at progress value 2. By then the firmware line is held and the MAC
    // address is not, and the outcome keeps the first and leaves the second unset.
    h.op.onProgress = [this](const ProgressRequest& progress) {
        if (progress.value == 2)
            h.op.cancel = true;
    };
    refresh();
    EXPECT_EQ(outcome.kind, OutcomeKind::Cancelled);
    EXPECT_TRUE(outcome.firmwareLine) << "the firmware was read before the Cancel";
    EXPECT_FALSE(outcome.macAddress);
}

TEST_F(IdentificationPageTest, VariantsOfTheFirmwareLine) {
    struct Case {
        const char* name;
        const char* flow;
        qint32 svn;
        bool rearFeeder;
        const char* line;
        bool oldMargin;
    };
    // The source revision appears only above 1: 4711 and 2 are shown, 1 and 0 are left out with
    // their brackets. Unknown letters become UNKNOWN while the digits stay, so XY3.4 gives
    // UNKNOWN3.4. The rear feeder turns L-SKU into SF-SKU. MR1.0 sets Oldmargin, while MR1.1 does
    // not.
    const Case cases[] = {
        {"RearFeederOlderFlows", "MR1.0", 4711, true, "WR84.2611.B3 (MR1.0) [ svn: 4711 ]  SF-SKU", true},
        {"NoSourceRevision", "BT2.5", 1, false, "WR84.2611.B3 (BT2.5) L-SKU", false},
        {"ZeroSourceRevision", "MR1.1", 0, false, "WR84.2611.B3 (MR1.1) L-SKU", false},
        {"UnknownLetters", "XY3.4", 2, false, "WR84.2611.B3 (UNKNOWN3.4) [ svn: 2 ]  L-SKU", false},
    };
    // The cases share one session, so Oldmargin, set by the first case, has to fall back to false
    // in the second.
    for (const Case& c : cases) {
        ASSERT_TRUE(model().setFlowRevision(QString::fromLatin1(c.flow))) << c.name;
        model().sourceRevision = c.svn;
        model().rearSheetFeeder = c.rearFeeder;
        refresh();
        EXPECT_EQ(id().page.firmwareLine, QString::fromLatin1(c.line)) << c.name;
        EXPECT_EQ(id().Oldmargin, c.oldMargin) << c.name;
    }
}

TEST_F(IdentificationPageTest, AnEmptyFirmwareTextWithBothRevisionsRefusedShowsAQuestionMark) {
    // Blanks alone count as no firmware text. With both revisions missing too, the line becomes a
    // question mark instead of a lone SKU part.
    model().firmwareRevision = QStringLiteral("   ");
    startAJobAfterTheFirmwareQuery();
    refresh();
    EXPECT_EQ(id().page.firmwareLine, QStringLiteral("?"));
    EXPECT_EQ(flowsSent(), 0);
}

TEST_F(IdentificationPageTest, RevisionsThatAreNotSentAreLeftOut) {
    startAJobAfterTheFirmwareQuery();
    refresh();
    EXPECT_EQ(id().page.firmwareLine, QStringLiteral("WR84.2611.B3 L-SKU"));
    EXPECT_EQ(id().page.serial, QStringLiteral("TV84A0012345"));
}

TEST_F(IdentificationPageTest, AnUnreadFlowRevisionIsLeftOutAndTheRestShown) {
    // The printer stays silent to the result query of the flow-set revision only.
    h.events.hook = [this] {
        const QStringList commands = h.printer->commandsReceived();
        // Replies are held back from this push until a get_variable 343 follows it in the log. The
        // second search starts at the push, so the same query sent for an earlier flow does not
        // count. Without the test for 0 or more, a missing push would pass -1 as the start, which
        // indexOf counts from the end.
        const qsizetype flowSet = commands.indexOf(QStringLiteral("fm.push_value 6;"));
        model().replyFaults.missing =
            flowSet >= 0 && commands.indexOf(QStringLiteral("fm.get_variable 343;"), flowSet) < 0;
    };
    refresh();
    EXPECT_EQ(id().page.firmwareLine, QStringLiteral("WR84.2611.B3 [ svn: 4711 ]  L-SKU"));
    // The held string says UNKNOWN although the line on the page leaves the revision out.
    EXPECT_EQ(id().FlowVersionStr, QStringLiteral("UNKNOWN"));
    EXPECT_FALSE(id().Oldmargin);
}

TEST_F(IdentificationPageTest, APrinterThatDoesNotAnswerGetsQuestionMarksAndNoFlows) {
    model().replyFaults.missing = true;
    refresh();
    // The first three values do not depend on the replies held back here, so they are still filled
    // in.
    EXPECT_EQ(page(), QStringList({"Tarvelin", "wRT84", "TV84A0012345", "?", "?"}));
    EXPECT_FALSE(outcome.firmwareLine) << "a value not read is no value";
    EXPECT_FALSE(outcome.macAddress);
    EXPECT_EQ(flowsSent(), 0); // without a firmware answer no revision is asked for
    EXPECT_EQ(h.op.waitDepth, 0);
}

TEST_F(IdentificationPageTest, APrinterOutsideTheFamilyOrNoneLeavesThePageAsItWas) {
    refresh();
    const QStringList filled = page();
    model().setForeignIdentity(QStringLiteral("Other"), QStringLiteral("X1"));
    // Emptied so that the check below covers the refused refresh alone: a foreign printer is
    // turned down before any command goes out to it.
    h.printer->clearCommandsReceived();
    EXPECT_EQ(refresh().refusal, Refusal::NotOfFamily);
    EXPECT_EQ(page(), filled);
    EXPECT_TRUE(h.printer->commandsReceived().isEmpty());

    h.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(refresh().refusal, Refusal::PortAbsent);
    EXPECT_EQ(page(), filled);
    // The single emission is the one of the first refresh; neither refusal emits.
    EXPECT_EQ(emitted.size(), 1) << "nothing new to show";
    EXPECT_EQ(h.op.waitDepth, 0);
}

TEST_F(IdentificationPageTest, TextsFromThePrinterArePassedOnAsTheyCame) {
    // The markup characters come through unescaped, so whatever displays these values has to treat
    // them as plain text.
    model().serialNumber = QStringLiteral("<b>SN</b>");
    model().firmwareRevision = QStringLiteral("<i>fw</i>");
    refresh();
    EXPECT_EQ(id().page.serial, QStringLiteral("<b>SN</b>"));
    EXPECT_TRUE(id().page.firmwareLine.startsWith(QStringLiteral("<i>fw</i> ")))
        << id().page.firmwareLine.toStdString();
}

} // namespace
