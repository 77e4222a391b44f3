// Reading and writing margins against the virtual printer, on the fake clock.

#include "functions/FlowRequest.h"
#include "tests/support/SessionHarness.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

// Drives the margin read and write calls of a session against a virtual printer and checks three
// views of each call: the flow commands the printer received, the margins it then holds, and the
// labels, fields and messages an operator would see. Margins travel as whole tenths, so -50 is
// shown as -5.0. A read replaces the labels, while a write keeps them and marks them with an
// asterisk. Later tests cover the file source, refusals when the printer is not idle, and the
// timing of flow results. The printer function here stays at global scope, beside QString, because
// GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using margins::MarginPair;

// Each test gets its own session, printer and clock, so a range narrowed or a state forced in one
// test does not reach the next.
class MarginsPrinter : public testing::Test {
protected:
    void SetUp() override {
        // The port setting has to exist before start(), and the printer's name is only checked
        // after a poll. A fatal failure here skips the test body.
        ASSERT_TRUE(h.saveUsbPortSetting());
        h.start();
        h.poll();
        ASSERT_EQ(h.session().status.state.PrinterName, QStringLiteral("TarvelinwRT84"));
        // This revision selects the current word layout. Tests of the older layout set their own
        // revision before reading.
        model().setFlowRevision(QStringLiteral("MR1.2"));
        // What the window would show: the labels, the fields and their range, from the signals.
        QObject::connect(
            &m(), &Margins::marginLabelsChanged,
            [this](const QString& left, const QString& top) { labelsShown = left + QLatin1Char('|') + top; });
        QObject::connect(&m(), &Margins::marginFieldsChanged, [this](qint32 left, qint32 top) {
            fields = MarginPair{left, top};
        });
        QObject::connect(&m(), &Margins::fieldRangeChanged, [this](qint32 low, qint32 high) {
            range = MarginPair{low, high};
        });
        // Startup sends commands too. Dropping them lets a test match the start of what was sent
        // and count messages from zero.
        h.op.shown.clear();
        h.printer->clearCommandsReceived();
    }

    Margins& m() { return h.session().margins; }
    sim::PrinterModel& model() { return h.printer->model(); }
    // Joined without a separator, so one substring check covers neighbouring commands and their
    // order as well.
    QString sent() const { return h.printer->commandsReceived().join(QString()); }
    // The arguments select the printer as the source; the file test passes true and the name of an
    // entry instead.
    Outcome read() { return m().App_MarginRead(false, QString()); }
    Outcome write(qint32 left, qint32 top) {
        return m().App_SetMarginsToPrinter(flow::BothMargins, left, top);
    }
    // The labels as the session holds them; the signal must have said the same.
    QString labels() {
        // The comparison sits in the getter, so every label check also proves that the signal
        // carried the same text. It is not fatal, and the held text is returned either way.
        const QString held = m().leftLabel + QLatin1Char('|') + m().topLabel;
        EXPECT_EQ(labelsShown, held);
        return held;
    }

    SessionHarness h;
    // Starts as the unread placeholder, so labels() also agrees with the session before a signal
    // has arrived.
    QString labelsShown = QStringLiteral("x.x|y.y");
    // Empty until the signal fires, so a test can tell "no signal" from "signal with zeros".
    std::optional<MarginPair> fields;
    std::optional<MarginPair> range;
};

TEST_F(MarginsPrinter, ReadDecodesTheWordInTheLayoutOfTheFreshFlowRevision) {
    model().leftMargin = -50;
    model().topMargin = 193;
    const Outcome outcome = read();
    EXPECT_TRUE(outcome);
    EXPECT_EQ(outcome.margins, (MarginValues{-50, 193}));
    EXPECT_EQ(labels(), QStringLiteral("-5.0|19.3"));
    EXPECT_EQ(fields, (MarginPair{-50, 193}));
    EXPECT_EQ(m().marginsRead, (MarginPair{-50, 193}));
    EXPECT_FALSE(h.session().identification.Oldmargin);
    // The optional is still empty, so the range signal was not sent at all.
    EXPECT_FALSE(range) << "the current layout keeps the full range";
    // The margin word first, then the flow-set revision that decides its layout.
    const QString flowRead = QStringLiteral("fm.push_value 2;fm.push_value 0;fm.push_value 0;fm.push_value 0;"
                                            "fm.flow 451;fm.pop;fm.get_variable 343;");
    const QString revisionRead =
        QStringLiteral("fm.push_value 6;fm.push_value 0;fm.push_value 0;fm.push_value 0;"
                       "fm.flow 451;fm.pop;fm.get_variable 343;");
    // Only the start of the traffic is fixed: selector 2 fetches the margin word, then selector 6
    // the revision. Further commands may follow.
    EXPECT_TRUE(sent().startsWith(flowRead + revisionRead)) << sent().toStdString();
    EXPECT_TRUE(h.op.shown.isEmpty());
    EXPECT_EQ(h.op.waitDepth, 0);
    // Without this, the zero depth above would also hold if no wait had ever been started.
    EXPECT_GT(h.op.waitsBegun, 0);
}

TEST_F(MarginsPrinter, AdjustWriteAndReadBack) {
    ASSERT_TRUE(read());
    EXPECT_TRUE(write(-25, 12)); // a sent write offers the next step
    // Pushed in the order 1, left, top, choice. The closing 3 stands for both margins.
    EXPECT_TRUE(sent().contains(QStringLiteral("fm.push_value 1;fm.push_value -25;fm.push_value 12;"
                                               "fm.push_value 3;fm.flow 451;fm.pop;")))
        << sent().toStdString();
    EXPECT_EQ(model().leftMargin, -25);
    EXPECT_EQ(model().topMargin, 12);
    // The printer model starts with 30 and 20 tenths, hence 3.0 and 2.0. The values just sent do
    // not appear until the next read.
    EXPECT_EQ(labels(), QStringLiteral("3.0*|2.0*")); // what was read, marked as written over
    write(-25, 12);
    EXPECT_EQ(labels(), QStringLiteral("3.0*|2.0*")); // one mark only

    // A fresh read replaces the whole label text and so drops the mark.
    ASSERT_TRUE(read());
    EXPECT_EQ(labels(), QStringLiteral("-2.5|1.2"));
    EXPECT_TRUE(h.op.shown.isEmpty());
}

TEST_F(MarginsPrinter, AnyOtherMarginChoiceIsSentAsBoth) {
    // None of these names a margin choice, so 3 must be sent in their place; the check after the
    // loop shows that 1 goes out unchanged.
    for (int type : {0, 4, -1}) {
        // Cleared on each pass, otherwise the send of the previous type would satisfy the check.
        h.printer->clearCommandsReceived();
        EXPECT_TRUE(m().App_SetMarginsToPrinter(type, 7, 0));
        EXPECT_TRUE(sent().contains(QStringLiteral("fm.push_value 7;fm.push_value 0;fm.push_value 3;")))
            << type;
    }
    h.printer->clearCommandsReceived();
    m().App_SetMarginsToPrinter(1, 7, 0);
    EXPECT_TRUE(sent().contains(QStringLiteral("fm.push_value 7;fm.push_value 0;fm.push_value 1;")));
}

TEST_F(MarginsPrinter, AnOlderPrinterNarrowsTheRangeForTheRestOfTheRun) {
    model().setFlowRevision(QStringLiteral("MR1.0"));
    model().leftMargin = -25;
    model().topMargin = 250; // within the older word's reach, beyond what the fields then take
    EXPECT_TRUE(read());
    EXPECT_TRUE(h.session().identification.Oldmargin);
    EXPECT_EQ(labels(), QStringLiteral("-2.5|25.0"));
    // In tenths, so the fields now take -25.0 to 25.0.
    EXPECT_EQ(range, (MarginPair{-250, 250}));
    EXPECT_EQ(m().fieldLowTenths(), -250);
    EXPECT_EQ(m().fieldHighTenths(), 250);
    EXPECT_EQ(fields, (MarginPair{-25, 250}));
    EXPECT_TRUE(h.op.shown.isEmpty());

    // A later printer with the current layout and a larger margin: the field takes the nearer
    // limit, the label what the printer holds, and the operator is told.
    model().setFlowRevision(QStringLiteral("MR1.1"));
    // Both values lie outside the narrowed range: 300 is cut to 250 and -1000 to -250, while
    // labels and marginsRead keep the uncut numbers.
    model().leftMargin = 300;
    model().topMargin = -1000;
    EXPECT_TRUE(read());
    EXPECT_FALSE(h.session().identification.Oldmargin);
    // The old-layout flag has gone back to false, yet the limit stays at 250: narrowing is not
    // undone within a session.
    EXPECT_EQ(m().fieldHighTenths(), 250);
    EXPECT_EQ(labels(), QStringLiteral("30.0|-100.0"));
    EXPECT_EQ(fields, (MarginPair{250, -250}));
    EXPECT_EQ(m().marginsRead, (MarginPair{300, -1000})) << "what the printer holds, for putting it back";
    ASSERT_EQ(h.op.shown.size(), 1);
    EXPECT_EQ(h.op.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(h.op.shown[0].caption, h.session().context.MessageBoxCaption);
    EXPECT_TRUE(h.op.shown[0].text.contains(QStringLiteral("30.0"))) << h.op.shown[0].text.toStdString();
    EXPECT_TRUE(h.op.shown[0].text.contains(QStringLiteral("-25.0 to 25.0")));
}

TEST_F(MarginsPrinter, AValueThatFitsUntilTheRangeNarrowsIsNotPulledInSilently) {
    model().setFlowRevision(QStringLiteral("MR0.9"));
    // Three tenths above the narrowed limit of 250. The same read that narrows the range must also
    // cut the field to 250 and warn.
    model().leftMargin = 253;
    model().topMargin = 0;
    EXPECT_TRUE(read());
    EXPECT_EQ(labels(), QStringLiteral("25.3|0.0"));
    EXPECT_EQ(fields, (MarginPair{250, 0}));
    ASSERT_EQ(h.op.shown.size(), 1);
    EXPECT_EQ(h.op.shown[0].icon, MessageIcon::Warning);
}

// The file check uses the range the fields have now, not the one they started with.
TEST_F(MarginsPrinter, AFileEntryBeyondTheNarrowedRangeIsRefused) {
    QFile file(QStringLiteral("wRT84Ref/TarvelinwRT84_TV84A0012345.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line is name:left,top in tenths. Office is one tenth over the limit, while CAD sits
    // exactly on both limits, which must still be accepted.
    file.write("Office:251,0\r\nCAD:250,-250\r\n");
    // Closing flushes the buffer, so the read below finds both lines on disk.
    file.close();
    model().setFlowRevision(QStringLiteral("MR1.0"));
    ASSERT_TRUE(m().App_MarginRead(true, QStringLiteral("CAD")));
    EXPECT_EQ(fields, (MarginPair{250, -250}));
    EXPECT_TRUE(h.op.shown.isEmpty());

    EXPECT_FALSE(m().App_MarginRead(true, QStringLiteral("Office")));
    // The fields keep the CAD values: a refused entry changes neither of them, although its top
    // margin of 0 would fit.
    EXPECT_EQ(fields, (MarginPair{250, -250}));
    ASSERT_EQ(h.op.shown.size(), 1);
    EXPECT_EQ(h.op.shown[0].caption, h.texts.Text("ExceptionError"));
    EXPECT_TRUE(h.op.shown[0].text.contains(QStringLiteral("Office:251,0")))
        << h.op.shown[0].text.toStdString();
    EXPECT_TRUE(h.op.shown[0].text.contains(QStringLiteral("25.0"))) << h.op.shown[0].text.toStdString();
}

TEST_F(MarginsPrinter, APrinterThatIsNotIdleIsSentNothingAndNothingIsSaid) {
    model().forcedState = sim::StateCode::PrintingJob;
    // The braces run read() and then write() before the loop body starts, so the checks after the
    // loop see the effect of both.
    for (const Outcome& refused : {read(), write(30, 30)}) {
        EXPECT_EQ(refused.refusal, Refusal::NotIdle);
        EXPECT_EQ(refused.state, sim::StateCode::PrintingJob);
        EXPECT_FALSE(refused.margins);
    }
    // Only flow commands are ruled out; other traffic, such as a state query, would not fail this.
    EXPECT_FALSE(sent().contains(QStringLiteral("fm."))) << sent().toStdString();
    EXPECT_FALSE(fields);
    EXPECT_TRUE(h.op.shown.isEmpty());
    EXPECT_EQ(labels(), QStringLiteral("x.x*|y.y*")); // a failed write still marks the labels
    EXPECT_EQ(model().leftMargin, 30);
    EXPECT_EQ(h.op.waitDepth, 0);
}

TEST_F(MarginsPrinter, TheLabelResetIsOneStepForEveryone) {
    ASSERT_TRUE(read());
    m().App_ResetMarginLabels();
    EXPECT_EQ(labels(), QStringLiteral("x.x|y.y"));
    ASSERT_TRUE(read());
    // Passing true resets to the placeholder with the mark already set, and the write that follows
    // must not add a second one.
    m().App_ResetMarginLabels(true);
    EXPECT_EQ(labels(), QStringLiteral("x.x*|y.y*"));
    write(1, 1);
    EXPECT_EQ(labels(), QStringLiteral("x.x*|y.y*"));
}

// The page count waits up to 500 ms for the printer to start printing, then reads anyway; other
// operations read at once. Both reads cost the same transport time, so the difference is the wait.
TEST_F(MarginsPrinter, OnlyThePageCountWaitsForPrintingAndReadsWithoutIt) {
    FlowCommands& flows = h.session().flows;
    qint32 revision = 0;
    // Ticks come from the harness clock, so the differences do not depend on the speed of the
    // machine.
    quint32 start = h.clock.tickCount();
    // Flow 255 gives the baseline without a wait; flow 10, the page count, is measured against it.
    ASSERT_TRUE(flows.runFlowForResult(255, revision));
    const quint32 plain = h.clock.tickCount() - start;
    EXPECT_EQ(revision, 4711);

    qint32 count = 0;
    start = h.clock.tickCount();
    ASSERT_TRUE(flows.runFlowForResult(10, count));
    const quint32 withWait = h.clock.tickCount() - start;
    EXPECT_EQ(count, model().pageCount);
    EXPECT_GE(withWait - plain, 500u);
    // The upper bound catches a wait done twice. It also catches a page count faster than the
    // baseline, because the unsigned difference would then wrap to a huge number.
    EXPECT_LT(withWait - plain, 1000u);
}

TEST_F(MarginsPrinter, NothingIsReadAfterARefusedSend) {
    FlowCommands& flows = h.session().flows;
    qint32 revision = 0;
    model().forcedState = sim::StateCode::CoverOpen;
    EXPECT_FALSE(flows.runFlowForResult(255, revision));
    EXPECT_FALSE(flows.runFlow(7, 4));
    // Covers both calls: neither the pushes nor the request for the result may go out once the
    // state check has refused.
    EXPECT_FALSE(sent().contains(QStringLiteral("fm."))) << sent().toStdString();
}

} // namespace
