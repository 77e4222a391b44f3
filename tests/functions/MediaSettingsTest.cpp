// The Advanced page's media settings, read from and written to the virtual printer.

#include "functions/SettingsWord.h"
#include "tests/support/FormHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Request = QList<qint32>;  // selector, A, B, C

// The flow requests among the commands a printer received, in order.
QList<Request> flowRequests(const QStringList& commands) {
    static const QRegularExpression push(QStringLiteral("^fm\\.push_value (-?\\d+);$"));
    QList<Request> requests;
    Request pushed;
    for (const QString& command : commands) {
        const QRegularExpressionMatch match = push.match(command);
        if (match.hasMatch())
            pushed.append(match.captured(1).toInt());
        else if (command == QStringLiteral("fm.flow 451;"))
            requests.append(pushed);
        if (!match.hasMatch())
            pushed.clear();
    }
    return requests;
}

Request setting(int number, int value) {
    return {3, number, value, 0};
}

class MediaSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // The printer on USB, as saved by an earlier run.
        ASSERT_TRUE(harness.saveUsbPortSetting());
        harness.load();
        harness.poll();
        ASSERT_TRUE(harness.form().Connected);
        // The page opens to the administrator only.
        harness.form().LoginSuccess = true;
        harness.form().App_Login();
        harness.printer->clearCommandsReceived();
    }
    Form1& form() { return harness.form(); }
    sim::PrinterModel& printer() { return harness.printer->model(); }
    QList<Request> requests() const { return flowRequests(harness.printer->commandsReceived()); }

    FormHarness harness;
};

TEST_F(MediaSettingsTest, ReadFillsThePageAndEnablesWriting) {
    // The word 0x1C07: every check on, PPS LOW, tolerance 0.7 mm.
    printer().pps = 0;
    printer().skewCheck = true;
    printer().autoPreload = true;
    printer().slowEdgeDetection = true;
    printer().skewTolerance = 7;
    ASSERT_EQ(printer().settingsWord(), 0x1C07);
    ASSERT_FALSE(form().SetSettingsButton->isEnabled());

    form().GetSettingsButton->click();

    EXPECT_EQ(requests(), (QList<Request>{{4, 0, 0, 0}}));
    EXPECT_TRUE(harness.printer->commandsReceived().contains(QStringLiteral("fm.get_variable 343;")));
    EXPECT_TRUE(form().SkewToleranceCheckBox->isChecked());
    EXPECT_TRUE(form().PreloadCheckBox->isChecked());
    EXPECT_TRUE(form().slowEdgeDetectionCheckbox->isChecked());
    EXPECT_TRUE(form().PPSCheckBox->isChecked());
    EXPECT_TRUE(form().PPSComboBox->isEnabled());
    EXPECT_EQ(form().PPSComboBox->currentText(), QStringLiteral("LOW"));
    EXPECT_DOUBLE_EQ(form().SkewToleranceUpDown->value(), 0.7);
    EXPECT_TRUE(form().SkewToleranceUpDown->isEnabled());
    EXPECT_TRUE(form().SetSettingsButton->isEnabled());
    EXPECT_GT(harness.cursor.waitCursorsShown, 0);
    EXPECT_EQ(harness.cursor.depth, 0);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
}

TEST_F(MediaSettingsTest, AutomaticPpsEmptiesAndDisablesTheList) {
    form().PPSCheckBox->setChecked(true);
    form().PPSComboBox->setCurrentIndex(2);
    printer().pps = 3;
    printer().skewCheck = true;
    printer().skewTolerance = 12;

    ASSERT_TRUE(form().App_ReadSettings());

    EXPECT_FALSE(form().PPSCheckBox->isChecked());
    EXPECT_EQ(form().PPSComboBox->currentIndex(), -1);
    EXPECT_FALSE(form().PPSComboBox->isEnabled());
    EXPECT_TRUE(form().SkewToleranceCheckBox->isChecked());
    EXPECT_DOUBLE_EQ(form().SkewToleranceUpDown->value(), 1.2);
    EXPECT_FALSE(form().PreloadCheckBox->isChecked());
}

TEST_F(MediaSettingsTest, FailedReadChangesNothing) {
    form().PreloadCheckBox->setChecked(true);
    form().SkewToleranceUpDown->setValue(2.5);
    printer().forcedState = sim::StateCode::PrintingJob;

    form().GetSettingsButton->click();

    EXPECT_TRUE(requests().isEmpty());
    EXPECT_TRUE(form().PreloadCheckBox->isChecked());
    EXPECT_DOUBLE_EQ(form().SkewToleranceUpDown->value(), 2.5);
    EXPECT_FALSE(form().SetSettingsButton->isEnabled());
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    EXPECT_EQ(harness.cursor.depth, 0);
}

TEST_F(MediaSettingsTest, SetSettingsStaysEnabledAfterAFailedRead) {
    form().GetSettingsButton->click();
    ASSERT_TRUE(form().SetSettingsButton->isEnabled());
    printer().forcedState = sim::StateCode::CoverOpen;
    form().GetSettingsButton->click();
    EXPECT_TRUE(form().SetSettingsButton->isEnabled());
}

TEST_F(MediaSettingsTest, WriteSendsFiveRequestsInOrderAndReadsBack) {
    form().PPSCheckBox->setChecked(true);
    form().PPSComboBox->setCurrentIndex(1);  // MEDIUM
    form().SkewToleranceCheckBox->setChecked(true);
    form().SkewToleranceUpDown->setValue(4.5);
    form().PreloadCheckBox->setChecked(false);
    form().slowEdgeDetectionCheckbox->setChecked(true);

    form().App_WriteSettings();

    EXPECT_EQ(requests(), (QList<Request>{setting(1, 1), setting(2, 1), setting(3, 45), setting(5, 0), setting(6, 1)}));
    EXPECT_FALSE(harness.printer->commandsReceived().contains(QStringLiteral("fm.get_variable 343;")));
    EXPECT_EQ(printer().pps, 1);
    EXPECT_TRUE(printer().skewCheck);
    EXPECT_EQ(printer().skewTolerance, 45);
    EXPECT_FALSE(printer().autoPreload);
    EXPECT_TRUE(printer().slowEdgeDetection);
    EXPECT_EQ(harness.cursor.depth, 0);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());

    // The read-back field holds five bits: the page shows what the printer answers.
    ASSERT_TRUE(form().App_ReadSettings());
    EXPECT_DOUBLE_EQ(form().SkewToleranceUpDown->value(),
                     decodeSettingsWord(printer().settingsWord()).skewToleranceTenths / 10.0);
    EXPECT_EQ(form().PPSComboBox->currentText(), QStringLiteral("MEDIUM"));
}

TEST_F(MediaSettingsTest, SkewCheckOffSendsNoToleranceAndKeepsTheField) {
    form().SkewToleranceCheckBox->setChecked(true);
    form().SkewToleranceUpDown->setValue(1.3);
    form().SkewToleranceCheckBox->setChecked(false);
    EXPECT_FALSE(form().SkewToleranceUpDown->isEnabled());
    EXPECT_DOUBLE_EQ(form().SkewToleranceUpDown->value(), 1.3);
    form().PreloadCheckBox->setChecked(true);

    form().SetSettingsButton->setEnabled(true);
    form().SetSettingsButton->click();

    EXPECT_EQ(requests(), (QList<Request>{setting(1, 3), setting(2, 0), setting(5, 1), setting(6, 0)}));
    EXPECT_FALSE(printer().skewCheck);
    EXPECT_EQ(printer().skewTolerance, 10);  // the printer's value stays as it was
}

TEST_F(MediaSettingsTest, ManualPpsWithoutChoiceIsWrittenAsAutomatic) {
    form().PPSCheckBox->setChecked(true);
    ASSERT_EQ(form().PPSComboBox->currentIndex(), -1);
    printer().pps = 2;
    form().App_WriteSettings();
    ASSERT_FALSE(requests().isEmpty());
    EXPECT_EQ(requests().first(), setting(1, 3));
    EXPECT_EQ(printer().pps, 3);
}

TEST_F(MediaSettingsTest, UntickingManualPpsClearsTheChoice) {
    form().PPSCheckBox->setChecked(true);
    EXPECT_TRUE(form().PPSComboBox->isEnabled());
    form().PPSComboBox->setCurrentIndex(2);
    form().PPSCheckBox->setChecked(false);
    EXPECT_EQ(form().PPSComboBox->currentIndex(), -1);
    EXPECT_FALSE(form().PPSComboBox->isEnabled());
}

TEST_F(MediaSettingsTest, RequestsRefusedWhileBusyAreDroppedSilently) {
    // The printer starts printing once the first request has arrived and is idle again after one
    // refused attempt: that request is lost, the ones after it still go.
    int pumpsUntilIdle = 0;
    harness.printer->log = [&](const QString& line) {
        if (line.contains(QStringLiteral("fm.pop;")) && flowRequests(harness.printer->commandsReceived()).size() == 1) {
            printer().forcedState = sim::StateCode::PrintingJob;
            pumpsUntilIdle = 2;
        }
    };
    harness.events.hook = [&] {
        if (pumpsUntilIdle > 0 && --pumpsUntilIdle == 0)
            printer().forcedState.reset();
    };
    form().SkewToleranceCheckBox->setChecked(true);
    form().SkewToleranceUpDown->setValue(0.5);

    form().App_WriteSettings();

    const QList<Request> sent = requests();
    const QList<Request> all{setting(1, 3), setting(2, 1), setting(3, 5), setting(5, 0), setting(6, 0)};
    ASSERT_LT(sent.size(), all.size());
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.first(), all.first());
    EXPECT_EQ(sent.last(), all.last());
    // What went out is the full list with the refused requests left out, in order.
    qsizetype next = 0;
    for (const Request& request : sent) {
        next = all.indexOf(request, next);
        ASSERT_GE(next, 0);
        ++next;
    }
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    EXPECT_EQ(harness.cursor.depth, 0);
}

TEST_F(MediaSettingsTest, NothingGoesOutWhileThePrinterIsNotIdle) {
    printer().forcedState = sim::StateCode::MediaJam;
    form().PreloadCheckBox->setChecked(true);
    form().App_WriteSettings();
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_FALSE(printer().autoPreload);
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    EXPECT_EQ(harness.cursor.depth, 0);
}

}  // namespace
