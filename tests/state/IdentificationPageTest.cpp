// The identification page filled from the virtual printer through its refresh button.

#include "tests/support/FormHarness.h"

#include <QtWidgets>

#include <gtest/gtest.h>

// Lets GoogleTest show a QString as readable text when a check fails. It stands outside the
// unnamed namespace because GoogleTest finds it by argument-dependent lookup, which searches the
// namespace of QString.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Each test starts with a loaded form that has already polled a printer over USB. Tests change the
// printer's model, press refresh and then read the labels back.
class IdentificationPage : public testing::Test {
protected:
    void SetUp() override {
        // The port setting is saved before the form is loaded, and the poll that follows must have
        // found the printer name, or the tests would start from the wrong state.
        ASSERT_TRUE(h.saveUsbPortSetting());
        form = &h.load();
        form->setupFunctionControls();
        h.poll();
        ASSERT_EQ(form->PrinterName, QStringLiteral("TarvelinwRT84"));
        // Dialogs and commands caused by the start-up are discarded, so that a test sees only what
        // its own refresh produced.
        h.dialogs.shown.clear();
        h.printer->clearCommandsReceived();
    }

    sim::PrinterModel& model() { return h.printer->model(); }
    // click() runs directly connected slots before it returns, so the labels can be checked on the
    // next line.
    void refresh() { form->PrinterIDRefreshButton->click(); }
    QStringList page() const {
        return {form->MfgLabel->text(), form->ModelNameLabel->text(), form->SerialLabel->text(),
                form->FmwLabel->text(), form->MacAddrLabel->text()};
    }
    // Each flow request holds one "fm.flow 451;", so counting that command counts the flows.
    int flowsSent() const { return int(h.printer->commandsReceived().count(QStringLiteral("fm.flow 451;"))); }

    FormHarness h;
    Form1* form = nullptr;
};

TEST_F(IdentificationPage, StartsWithQuestionMarks) {
    EXPECT_EQ(page(), QStringList({"?", "?", "?", "?", "?"}));
}

TEST_F(IdentificationPage, RefreshShowsWhoThePrinterIsAndWhatItRuns) {
    refresh();
    EXPECT_EQ(page(), QStringList({"Tarvelin", "wRT84", "TV84A0012345",
                                   "WR84.2611.B3 (MR1.2) [ svn: 4711 ]  L-SKU", "02:54:56:38:34:01"}));
    EXPECT_EQ(form->FirmwareVersionStr, QStringLiteral("WR84.2611.B3"));
    EXPECT_EQ(form->FlowVersionStr, QStringLiteral("MR1.2"));
    EXPECT_FALSE(form->Oldmargin);
    // A depth of 0 together with a count above 0 shows that the wait cursor was set during the
    // refresh and also taken away again.
    EXPECT_EQ(h.cursor.depth, 0);
    EXPECT_GT(h.cursor.waitCursorsShown, 0);
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
}

TEST_F(IdentificationPage, VariantsOfTheFirmwareLine) {
    struct Case {
        const char* name;
        const char* flow;
        qint32 svn;
        bool rearFeeder;
        const char* line;
        bool oldMargin;
    };
    // The rear sheet feeder decides between SF-SKU and L-SKU. Source revisions 1 and 0 are both
    // left out of the line, while 2 is shown. The rows share one form, so Oldmargin must also go
    // back to false after the first row has set it.
    const Case cases[] = {
        {"RearFeederOlderFlows", "MR1.0", 4711, true, "WR84.2611.B3 (MR1.0) [ svn: 4711 ]  SF-SKU", true},
        {"NoSourceRevision", "BT2.5", 1, false, "WR84.2611.B3 (BT2.5) L-SKU", false},
        {"ZeroSourceRevision", "MR1.1", 0, false, "WR84.2611.B3 (MR1.1) L-SKU", false},
        {"UnknownLetters", "XY3.4", 2, false, "WR84.2611.B3 (UNKNOWN3.4) [ svn: 2 ]  L-SKU", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(model().setFlowRevision(QString::fromLatin1(c.flow))) << c.name;
        model().sourceRevision = c.svn;
        model().rearSheetFeeder = c.rearFeeder;
        refresh();
        EXPECT_EQ(form->FmwLabel->text(), QString::fromLatin1(c.line)) << c.name;
        EXPECT_EQ(form->Oldmargin, c.oldMargin) << c.name;
    }
}

TEST_F(IdentificationPage, AnEmptyFirmwareTextWithBothRevisionsRefusedShowsAQuestionMark) {
    // A firmware text made of blanks counts as empty. With both revisions absent too, the line
    // falls back to "?" and drops the SKU.
    model().firmwareRevision = QStringLiteral("   ");
    // The printer starts a job just after it answered the firmware query, so no flow is sent.
    h.events.hook = [this] {
        if (h.printer->commandsReceived().contains(QStringLiteral("udw.get_fw_rev;")))
            model().forcedState = sim::StateCode::PrintingJob;
    };
    refresh();
    EXPECT_EQ(form->FmwLabel->text(), QStringLiteral("?"));
    EXPECT_EQ(flowsSent(), 0);
}

// The same interruption as above, but with a real firmware text: the line keeps the firmware and
// the SKU and loses only the two revisions that would have needed a flow. The serial number is not
// affected.
TEST_F(IdentificationPage, RevisionsThatAreNotSentAreLeftOut) {
    h.events.hook = [this] {
        if (h.printer->commandsReceived().contains(QStringLiteral("udw.get_fw_rev;")))
            model().forcedState = sim::StateCode::PrintingJob;
    };
    refresh();
    EXPECT_EQ(form->FmwLabel->text(), QStringLiteral("WR84.2611.B3 L-SKU"));
    EXPECT_EQ(form->SerialLabel->text(), QStringLiteral("TV84A0012345"));
}

TEST_F(IdentificationPage, AnUnreadFlowRevisionIsLeftOutAndTheRestShown) {
    // The printer stays silent to the result query of the flow-set revision only.
    h.events.hook = [this] {
        const QStringList commands = h.printer->commandsReceived();
        // The value 6 is the selector of the flow-set revision, so its position in the log marks
        // the point where that flow was sent.
        const qsizetype flowSet = commands.indexOf(QStringLiteral("fm.push_value 6;"));
        // The fault is on from that moment until a result query appears later in the log, and then
        // off again so that the source revision can be read. The search starts at flowSet to skip
        // earlier queries. The flowSet >= 0 test has to come first, as a negative start makes
        // indexOf() count from the end of the list.
        model().replyFaults.missing =
            flowSet >= 0 && commands.indexOf(QStringLiteral("fm.get_variable 343;"), flowSet) < 0;
    };
    refresh();
    EXPECT_EQ(form->FmwLabel->text(), QStringLiteral("WR84.2611.B3 [ svn: 4711 ]  L-SKU"));
    // The stored version becomes "UNKNOWN", whereas the label simply omits the part in brackets.
    EXPECT_EQ(form->FlowVersionStr, QStringLiteral("UNKNOWN"));
    EXPECT_FALSE(form->Oldmargin);
}

// Manufacturer, model and serial number come from the device ID, which does not depend on command
// replies. Firmware and MAC address do, so these two fall back to question marks.
TEST_F(IdentificationPage, APrinterThatDoesNotAnswerGetsQuestionMarksAndNoFlows) {
    model().replyFaults.missing = true;
    refresh();
    EXPECT_EQ(page(), QStringList({"Tarvelin", "wRT84", "TV84A0012345", "?", "?"}));
    EXPECT_EQ(flowsSent(), 0); // without a firmware answer no revision is asked for
    EXPECT_EQ(h.cursor.depth, 0);
}

TEST_F(IdentificationPage, APrinterOutsideTheFamilyOrNoneLeavesThePageAsItWas) {
    refresh();
    const QStringList filled = page();
    model().setForeignIdentity(QStringLiteral("Other"), QStringLiteral("X1"));
    // The first refresh has filled the log, so it is emptied here; the check below then proves
    // that a foreign printer is sent no command at all.
    h.printer->clearCommandsReceived();
    refresh();
    EXPECT_EQ(page(), filled);
    EXPECT_TRUE(h.printer->commandsReceived().isEmpty());

    h.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    refresh();
    EXPECT_EQ(page(), filled);
    EXPECT_EQ(h.cursor.depth, 0);
}

// A QLabel detects rich text by default and would render these tags. With the plain-text format,
// whatever the printer reports appears literally.
TEST_F(IdentificationPage, TextsFromThePrinterAreShownAsPlainText) {
    model().serialNumber = QStringLiteral("<b>SN</b>");
    model().firmwareRevision = QStringLiteral("<i>fw</i>");
    refresh();
    EXPECT_EQ(form->SerialLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->FmwLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->SerialLabel->text(), QStringLiteral("<b>SN</b>"));
}

// Tooltip and accessible name carry the same text, and both must follow when the language is
// switched on a form that is already open.
TEST_F(IdentificationPage, ThePictureButtonsHaveNamesInTheChosenLanguage) {
    form->ENRadioButton->setChecked(true);
    EXPECT_EQ(form->PrinterIDRefreshButton->accessibleName(),
              QStringLiteral("Read the printer identification"));
    EXPECT_EQ(form->PrinterIDRefreshButton->toolTip(), form->PrinterIDRefreshButton->accessibleName());
    EXPECT_EQ(form->Advanced_logoutButton->accessibleName(), QStringLiteral("Log out"));
    form->DERadioButton->setChecked(true);
    EXPECT_EQ(form->PrinterIDRefreshButton->toolTip(), QStringLiteral("Druckeridentifikation lesen"));
    EXPECT_EQ(form->Advanced_logoutButton->toolTip(), QStringLiteral("Abmelden"));
}

} // namespace
