// Reading and writing margins through the wizard against the virtual printer, on the fake clock.

#include "tests/support/FormHarness.h"

#include <QtWidgets>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

class MarginsPrinter : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.saveUsbPortSetting());
        form = &h.load();
        form->setupFunctionControls();
        form->ENRadioButton->setChecked(true);
        h.poll();
        ASSERT_EQ(form->PrinterName, QStringLiteral("TarvelinwRT84"));
        model().setFlowRevision(QStringLiteral("MR1.2"));
        h.dialogs.shown.clear();
        h.printer->clearCommandsReceived();
    }

    sim::PrinterModel& model() { return h.printer->model(); }
    QString sent() const { return h.printer->commandsReceived().join(QString()); }
    void read() { form->MarginReadButton->click(); }
    void write(double left, double top) {
        form->LeftMarginUpDown->setValue(left);
        form->TopMarginUpDown->setValue(top);
        form->MarginWriteButton->click();
    }
    QString labels() const {
        return form->LeftMarginValLabel->text() + QLatin1Char('|') + form->TopMarginValLabel->text();
    }

    FormHarness h;
    Form1* form = nullptr;
};

TEST_F(MarginsPrinter, ReadDecodesTheWordInTheLayoutOfTheFreshFlowRevision) {
    model().leftMargin = -50;
    model().topMargin = 193;
    read();
    EXPECT_EQ(labels(), QStringLiteral("-5.0|19.3"));
    EXPECT_DOUBLE_EQ(form->LeftMarginUpDown->value(), -5.0);
    EXPECT_DOUBLE_EQ(form->TopMarginUpDown->value(), 19.3);
    EXPECT_FALSE(form->NextButton->isHidden());
    EXPECT_FALSE(form->Oldmargin);
    // The margin word first, then the flow-set revision that decides its layout.
    const QString flowRead = QStringLiteral("fm.push_value 2;fm.push_value 0;fm.push_value 0;fm.push_value 0;"
                                            "fm.flow 451;fm.pop;fm.get_variable 343;");
    const QString revisionRead =
        QStringLiteral("fm.push_value 6;fm.push_value 0;fm.push_value 0;fm.push_value 0;"
                       "fm.flow 451;fm.pop;fm.get_variable 343;");
    EXPECT_TRUE(sent().startsWith(flowRead + revisionRead)) << sent().toStdString();
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
    EXPECT_EQ(h.cursor.depth, 0);
    EXPECT_GT(h.cursor.waitCursorsShown, 0);
}

TEST_F(MarginsPrinter, AdjustWriteAndReadBack) {
    read();
    form->NextButton->click();
    ASSERT_EQ(form->MarginTabControl->currentWidget(), form->SetTabPage);
    EXPECT_TRUE(form->NextButton->isHidden());
    write(-2.5, 1.2);
    EXPECT_TRUE(sent().contains(QStringLiteral("fm.push_value 1;fm.push_value -25;fm.push_value 12;"
                                               "fm.push_value 3;fm.flow 451;fm.pop;")))
        << sent().toStdString();
    EXPECT_EQ(model().leftMargin, -25);
    EXPECT_EQ(model().topMargin, 12);
    EXPECT_EQ(labels(), QStringLiteral("3.0*|2.0*")); // what was read, marked as written over
    EXPECT_FALSE(form->NextButton->isHidden());       // a sent write offers the next step
    write(-2.5, 1.2);
    EXPECT_EQ(labels(), QStringLiteral("3.0*|2.0*")); // one mark only

    form->BackButton->click();
    ASSERT_EQ(form->MarginTabControl->currentWidget(), form->ReadTabPage);
    read();
    EXPECT_EQ(labels(), QStringLiteral("-2.5|1.2"));
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
}

TEST_F(MarginsPrinter, AnyOtherMarginChoiceIsSentAsBoth) {
    form->LeftMarginUpDown->setValue(0.7);
    for (int type : {0, 4, -1}) {
        h.printer->clearCommandsReceived();
        EXPECT_TRUE(form->App_SetMarginsToPrinter(type));
        EXPECT_TRUE(sent().contains(QStringLiteral("fm.push_value 7;fm.push_value 0;fm.push_value 3;")))
            << type;
    }
    h.printer->clearCommandsReceived();
    form->App_SetMarginsToPrinter(1);
    EXPECT_TRUE(sent().contains(QStringLiteral("fm.push_value 7;fm.push_value 0;fm.push_value 1;")));
}

TEST_F(MarginsPrinter, AnOlderPrinterNarrowsTheRangeForTheRestOfTheRun) {
    model().setFlowRevision(QStringLiteral("MR1.0"));
    model().leftMargin = -25;
    model().topMargin = 250; // within the older word's reach, beyond what the fields then take
    read();
    EXPECT_TRUE(form->Oldmargin);
    EXPECT_EQ(labels(), QStringLiteral("-2.5|25.0"));
    for (QDoubleSpinBox* field : {form->LeftMarginUpDown, form->TopMarginUpDown}) {
        EXPECT_DOUBLE_EQ(field->minimum(), -25.0);
        EXPECT_DOUBLE_EQ(field->maximum(), 25.0);
    }
    EXPECT_TRUE(h.dialogs.shown.isEmpty());

    // A later printer with the current layout and a larger margin: the field takes the nearer
    // limit, the label what the printer holds, and the operator is told.
    model().setFlowRevision(QStringLiteral("MR1.1"));
    model().leftMargin = 300;
    model().topMargin = -1000;
    read();
    EXPECT_FALSE(form->Oldmargin);
    EXPECT_DOUBLE_EQ(form->LeftMarginUpDown->maximum(), 25.0);
    EXPECT_EQ(labels(), QStringLiteral("30.0|-100.0"));
    EXPECT_DOUBLE_EQ(form->LeftMarginUpDown->value(), 25.0);
    EXPECT_DOUBLE_EQ(form->TopMarginUpDown->value(), -25.0);
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_EQ(h.dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(h.dialogs.shown[0].caption, form->MessageBoxCaption);
    EXPECT_TRUE(h.dialogs.shown[0].text.contains(QStringLiteral("30.0")))
        << h.dialogs.shown[0].text.toStdString();
    EXPECT_TRUE(h.dialogs.shown[0].text.contains(QStringLiteral("-25.0 to 25.0")));
}

TEST_F(MarginsPrinter, AValueThatFitsUntilTheRangeNarrowsIsNotPulledInSilently) {
    model().setFlowRevision(QStringLiteral("MR0.9"));
    model().leftMargin = 253;
    model().topMargin = 0;
    read();
    EXPECT_EQ(labels(), QStringLiteral("25.3|0.0"));
    EXPECT_DOUBLE_EQ(form->LeftMarginUpDown->value(), 25.0);
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_EQ(h.dialogs.shown[0].icon, MessageIcon::Warning);
}

TEST_F(MarginsPrinter, APrinterThatIsNotIdleIsSentNothingAndNothingIsSaid) {
    form->LeftMarginUpDown->setValue(1.0);
    model().forcedState = sim::StateCode::PrintingJob;
    read();
    write(3.0, 3.0);
    EXPECT_FALSE(sent().contains(QStringLiteral("fm."))) << sent().toStdString();
    EXPECT_TRUE(form->NextButton->isHidden());
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
    EXPECT_EQ(labels(), QStringLiteral("x.x*|y.y*")); // a failed write still marks the labels
    EXPECT_EQ(model().leftMargin, 30);
    EXPECT_EQ(h.cursor.depth, 0);
}

// The page count waits up to 500 ms for the printer to start printing, then reads anyway; other
// operations read at once. Both reads cost the same transport time, so the difference is the wait.
TEST_F(MarginsPrinter, OnlyThePageCountWaitsForPrintingAndReadsWithoutIt) {
    qint32 revision = 0;
    quint32 start = h.clock.tickCount();
    ASSERT_TRUE(form->runFlowForResult(255, revision));
    const quint32 plain = h.clock.tickCount() - start;
    EXPECT_EQ(revision, 4711);

    qint32 count = 0;
    start = h.clock.tickCount();
    ASSERT_TRUE(form->runFlowForResult(10, count));
    const quint32 withWait = h.clock.tickCount() - start;
    EXPECT_EQ(count, model().pageCount);
    EXPECT_GE(withWait - plain, 500u);
    EXPECT_LT(withWait - plain, 1000u);
}

TEST_F(MarginsPrinter, NothingIsReadAfterARefusedSend) {
    qint32 revision = 0;
    model().forcedState = sim::StateCode::CoverOpen;
    EXPECT_FALSE(form->runFlowForResult(255, revision));
    EXPECT_FALSE(form->runFlow(7, 4));
    EXPECT_FALSE(sent().contains(QStringLiteral("fm."))) << sent().toStdString();
}

} // namespace
