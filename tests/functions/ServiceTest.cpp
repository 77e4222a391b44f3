#include "functions/ServiceProgress.h"
#include "sim/LanServer.h"
#include "tests/link/LoopbackPeers.h"
#include "tests/support/FormHarness.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

using sim::StateCode::Idle;

// What the printer was asked to do, in order: each flow request as "flow S A B C", other commands
// as sent. Reads that every routine makes on its way (the margin word, the flow-set revision and
// the result variable) are left out so that the lists show the routine itself.
QStringList actions(const QStringList& commands) {
    QStringList out;
    QStringList values;
    for (QString command : commands) {
        if (command.endsWith(QLatin1Char(';')))
            command.chop(1);
        if (command.startsWith(QLatin1String("fm.push_value "))) {
            values.append(command.mid(14));
        } else if (command == QLatin1String("fm.flow 451")) {
            if (!values.isEmpty() && values.first() != QLatin1String("2") &&
                values.first() != QLatin1String("6"))
                out.append(QStringLiteral("flow ") + values.join(QLatin1Char(' ')));
            values.clear();
        } else if (command != QLatin1String("fm.pop") && command != QLatin1String("fm.get_variable 343")) {
            out.append(command);
        }
    }
    return out;
}

class ServiceTest : public testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(QStringLiteral("wRT84Ref"));
        QFile file(QStringLiteral("wRT84Ref/PortSetting.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("USB:TarvelinwRT84_TV84A0012345\r\n");
        file.close();
        form = &harness.load();
        form->ENRadioButton->setChecked(true);
        model().leftMargin = 30;
        model().topMargin = 20;
        harness.dialogs.shown.clear();
        printer().clearCommandsReceived();
        harness.events.hook = [this] {
            if (onPump)
                onPump();
        };
    }

    sim::VirtualPrinter& printer() { return *harness.printer; }
    sim::PrinterModel& model() { return harness.printer->model(); }
    QStringList done() { return actions(printer().commandsReceived()); }
    QString text(const char* key) { return form->Text(key); }
    QStringList messageTexts() {
        QStringList texts;
        for (const MessageRequest& message : harness.dialogs.shown)
            texts.append(message.text);
        return texts;
    }
    // Run `action` at the first pump at which `when` holds, once.
    void atPump(std::function<bool()> when, std::function<void()> action) {
        onPump = [this, when, action] {
            if (when()) {
                const std::function<void()> run = action; // clearing onPump destroys this lambda
                onPump = nullptr;
                run();
            }
        };
    }
    QPushButton* progressCancel() {
        QWidget* window = form->findChild<QWidget*>(QString::fromLatin1(ServiceProgress::WindowName));
        return window && window->isVisible()
                   ? window->findChild<QPushButton*>(QString::fromLatin1(ServiceProgress::CancelButtonName))
                   : nullptr;
    }
    quint32 now() { return harness.clock.tickCount(); }

    FormHarness harness;
    Form1* form = nullptr;
    std::function<void()> onPump;
};

// ------------------------------------------------------------------------------- the frame

TEST_F(ServiceTest, PageCountShowsTheNumberAndTheMarginsAreSwitchedAndRestored) {
    model().pageCount = 12345;
    form->PageCountButton_Click();

    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 30 20 3"}));
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    const MessageRequest& message = harness.dialogs.shown.first();
    EXPECT_EQ(message.text, text("String_PageCount") + QStringLiteral(" 12345"));
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("Total printed pages: ")));
    EXPECT_EQ(message.icon, MessageIcon::Information);
    EXPECT_EQ(message.caption, form->MessageBoxCaption);
    EXPECT_EQ(model().leftMargin, 30);
    EXPECT_EQ(model().topMargin, 20);
    EXPECT_EQ(harness.cursor.depth, 0);
}

TEST_F(ServiceTest, SavedMarginsComeBackAsTheyWere) {
    struct Case {
        int left, top;
        QStringList expected;
    } cases[] = {
        {50, 50, {"flow 10 0 0 0"}}, // already there: no margin request before or after
        {50, 30, {"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 50 30 3"}},
        {-25, -10, {"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 -25 -10 3"}},
    };
    for (const Case& c : cases) {
        model().leftMargin = c.left;
        model().topMargin = c.top;
        printer().clearCommandsReceived();
        form->PageCountButton_Click();
        EXPECT_EQ(done(), c.expected) << c.left << "/" << c.top;
        EXPECT_EQ(model().leftMargin, c.left);
        EXPECT_EQ(model().topMargin, c.top);
    }
}

TEST_F(ServiceTest, AMarginBeyondTheFieldsRangeIsRestoredAsThePrinterHeldIt) {
    ASSERT_TRUE(model().setFlowRevision(QStringLiteral("MR1.0"))); // fields narrowed to 25.0 mm
    model().leftMargin = 253;
    form->MarginReadButton_Click(); // a read from an older printer narrows the fields
    printer().clearCommandsReceived();
    form->PageCountButton_Click();
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 10 0 0 0", "flow 1 253 20 3"}));
    EXPECT_EQ(model().leftMargin, 253);
    EXPECT_DOUBLE_EQ(form->LeftMarginUpDown->value(), 25.0) << "the field could not hold it";
}

TEST_F(ServiceTest, AButtonPressedWhileThePrinterIsBusySendsNothingAndSaysNothing) {
    model().loadPaper(1);
    ASSERT_TRUE(model().startReport());
    form->PageCountButton_Click();
    EXPECT_TRUE(done().isEmpty());
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    EXPECT_EQ(harness.cursor.depth, 0);
}

// ------------------------------------------------------------------------- report prints

TEST_F(ServiceTest, ReportPagesPrintWithTheirButtonAndTheMarginsReturnAfterwards) {
    struct Case {
        void (Form1::*click)();
        const char* command;
    } cases[] = {
        {&Form1::NozzlePatternButton_Click, "uifp.multi_button_push 18"},
        {&Form1::NWConfigButton_Click, "uifp.multi_button_push 240"},
    };
    for (const Case& c : cases) {
        model().loadPaper(1);
        printer().clearCommandsReceived();
        harness.dialogs.shown.clear();
        const qint32 pages = model().pageCount;
        (form->*c.click)();
        EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", c.command, "flow 1 30 20 3"}));
        EXPECT_TRUE(harness.dialogs.shown.isEmpty()) << "paper was in the tray";
        EXPECT_EQ(model().pageCount, pages + 1);
        EXPECT_EQ(model().machineState(), Idle);
        EXPECT_EQ(model().leftMargin, 30);
    }
}

TEST_F(ServiceTest, SpitInkOnPaperSendsTheEmbeddedJobAndThePrinterCountsItsPage) {
    model().loadPaper(1);
    const qint32 pages = model().pageCount;
    form->SpitOnPaperButton_Click();
    EXPECT_EQ(printer().jobsPrinted(), 1);
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "fm.multiple_logical_pages_on",
                                   "fm.multiple_logical_pages_off", "flow 1 30 20 3"}));
    EXPECT_EQ(model().pageCount, pages + 1);
    EXPECT_EQ(model().machineState(), Idle) << "the restore waited for the page";
}

TEST_F(ServiceTest, CancelAtTheMediaPromptSendsNothingButStillRestores) {
    harness.dialogs.answers = {MessageAnswer::Cancel};
    form->NozzlePatternButton_Click();
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown[0].text, text("String_InsertMedia"));
    EXPECT_EQ(harness.dialogs.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 1 30 20 3"}));
}

TEST(ServiceOverLan, TheEmbeddedJobGoesToPort9100AndIsPrinted) {
    FormHarness harness{false};
    Form1& form = harness.form();
    sim::VirtualPrinter printer(harness.clock);
    sim::LanOptions options;
    options.address = loopback::uniqueAddress();
    options.hearBroadcast = false;
    options.snmpPort = 0;
    sim::LanServer server(printer, options);
    QString error;
    if (!server.open(&error))
        GTEST_SKIP() << "virtual printer cannot serve here: " << error.toStdString();
    server.start();
    form.SNMPAgentIPAddressStr = options.address;
    {
        const QSignalBlocker quiet(form.EthRadioButton);
        form.EthRadioButton->setChecked(true);
    }
    ASSERT_TRUE(form.App_WritePCLFromResource(105));
    // The server thread may still be reading what the socket holds: wait for it, with a bound
    // far beyond any machine's need.
    for (int i = 0;
         i < 1000 && server.withPrinter([](sim::VirtualPrinter& p) { return p.jobsPrinted(); }) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server.stop();
    EXPECT_EQ(printer.jobsPrinted(), 1);
    EXPECT_GT(printer.jobBytesReceived(), 3'500'000);
}

TEST_F(ServiceTest, OnlyEmbeddedJob105IsSent) {
    EXPECT_FALSE(form->App_WritePCLFromResource(104));
    EXPECT_EQ(printer().jobBytesReceived(), 0);
    EXPECT_TRUE(form->App_WritePCLFromResource(105));
    EXPECT_GT(printer().jobBytesReceived(), 3'500'000);
}

// ------------------------------------------------------------------------------- cleaning

TEST_F(ServiceTest, AutoCleaningUsesThePrintersOwnIntensities) {
    struct Case {
        std::array<int, 4> own;
        const char* flow;
    } cases[] = {
        {{5, 6, 7, 8}, "flow 9 32773 24583 0"},
        {{4097, 6, 7, 8}, "flow 9 32769 24583 0"}, // only the low 12 bits count
    };
    for (const Case& c : cases) {
        model().cleaningIntensities = c.own;
        printer().clearCommandsReceived();
        harness.dialogs.shown.clear();
        form->PHServiceButton_Click();
        EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "ds2.get_sim_array 71578,0",
                                       "ds2.get_sim_array 71578,1", "ds2.get_sim_array 71578,2",
                                       "ds2.get_sim_array 71578,3", c.flow, "flow 1 30 20 3"}));
        EXPECT_EQ(messageTexts(), QStringList{text("string_ServiceWait")});
        EXPECT_EQ(model().machineState(), Idle);
    }
}

TEST_F(ServiceTest, StrongCleaningWaitsForThePrinterUpToTenMinutesOfVirtualTime) {
    model().leftMargin = 50;
    model().topMargin = 50; // no restore, so the routine ends with its own wait
    const qint32 strong = 101 * 4096 + 101;

    model().timings.strongCleaning = 240000;
    quint32 start = now();
    form->StrongCleanButton_Click();
    EXPECT_EQ(done(), QStringList{QStringLiteral("flow 9 %1 %1 0").arg(strong)});
    EXPECT_GE(now() - start, 240000u);
    EXPECT_LT(now() - start, 250000u) << "the wait ends as soon as the printer is idle";

    // A printer that services longer than ten minutes is left to finish on its own.
    model().timings.strongCleaning = 20 * 60000;
    start = now();
    form->StrongCleanButton_Click();
    EXPECT_GE(now() - start, 600000u);
    EXPECT_LT(now() - start, 615000u);
    EXPECT_EQ(model().machineState(), sim::StateCode::PrintingJob);
}

// ------------------------------------------------------------------------------- alignment

TEST_F(ServiceTest, AlignmentWithPaperSucceedsAndMarksTheMarginLabels) {
    model().loadPaper(5);
    model().nextAlignment1Result = 1;
    model().nextAlignment2Result = 3;
    form->APAButton_Click();

    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "uifp.multi_button_push 3", "ds2.get 70197",
                                   "ds2.get 71462", "flow 1 30 20 3"}));
    EXPECT_EQ(messageTexts(), (QStringList{text("String_CalibMsg"), text("String_PHcalibOk")}));
    EXPECT_EQ(harness.dialogs.shown[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(harness.dialogs.shown[1].icon, MessageIcon::Information);
    EXPECT_EQ(form->LeftMarginValLabel->text(), QStringLiteral("x.x*"));
    EXPECT_EQ(form->TopMarginValLabel->text(), QStringLiteral("y.y*"));
    EXPECT_EQ(model().leftMargin, 30) << "the alignment's factory margins were replaced by the saved ones";
    EXPECT_EQ(model().topMargin, 20);
}

TEST_F(ServiceTest, AlignmentTwoStartsWithItsOwnButton) {
    model().loadPaper(5);
    form->VizizuButton_Click();
    EXPECT_TRUE(done().contains(QStringLiteral("uifp.multi_button_push 146")));
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibOk"));
}

TEST_F(ServiceTest, AFailedAlignmentNamesEachFailedResult) {
    struct Case {
        qint32 r1, r2;
        const char* detail;
    } cases[] = {
        {1, 4, ":Vizizu (Fail) = 4"},
        {0, 0, "APA (Fail) = 0"},
        {2, 9, "APA (Fail) = 2:Vizizu (Fail) = 9"},
    };
    for (const Case& c : cases) {
        model().loadPaper(5);
        model().nextAlignment1Result = c.r1;
        model().alignment2Result = c.r2; // alignment 1 leaves the second result as it was
        harness.dialogs.shown.clear();
        form->APAButton_Click();
        ASSERT_FALSE(harness.dialogs.shown.isEmpty());
        EXPECT_EQ(harness.dialogs.shown.last().text,
                  text("String_PHcalibFail") + QStringLiteral("\r\n") + QString::fromLatin1(c.detail));
        EXPECT_EQ(harness.dialogs.shown.last().icon, MessageIcon::Error);
    }
}

TEST_F(ServiceTest, AlignmentResultsThatCannotBeReadShowNothing) {
    model().loadPaper(5);
    const qint32 pages = model().pageCount;
    atPump([&] { return model().pageCount == pages + 2; }, [&] { model().replyFaults.missing = true; });
    form->APAButton_Click();
    EXPECT_EQ(messageTexts(), QStringList{text("String_CalibMsg")});
    EXPECT_TRUE(done().contains(QStringLiteral("ds2.get 70197")));
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
    EXPECT_EQ(form->LeftMarginValLabel->text(), QStringLiteral("x.x*")) << "a marked exit all the same";
}

TEST_F(ServiceTest, CancelAtTheStartPromptSendsNoAlignmentCommand) {
    model().loadPaper(5);
    harness.dialogs.answers = {MessageAnswer::Cancel};
    form->APAButton_Click();
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 1 30 20 3"}));
    EXPECT_EQ(messageTexts().size(), 1);
    EXPECT_NE(form->LeftMarginValLabel->text(), QStringLiteral("x.x*")) << "a plain exit marks nothing";
}

TEST_F(ServiceTest, WithoutPaperThePromptComesBackUntilPaperIsInTheTray) {
    int paperPrompts = 0;
    harness.dialogs.onMessage = [&](const MessageRequest& message) {
        if (message.text == text("String_InsertMedia") && ++paperPrompts == 3)
            model().loadPaper(5);
    };
    form->APAButton_Click();

    const QStringList texts = messageTexts();
    ASSERT_GE(texts.size(), 5);
    EXPECT_EQ(texts[0], text("String_CalibMsg") + "\r\n\r\n" + text("String_CheckMargins") + "\r\n\r\n" +
                            text("String_InsertMedia"));
    EXPECT_EQ(paperPrompts, 3);
    EXPECT_EQ(harness.dialogs.shown[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(texts.last(), text("String_PHcalibOk"));
}

TEST_F(ServiceTest, OutOfMediaDuringTheRunContinuesOnceTheOperatorLoadsPaper) {
    model().loadPaper(1); // the second alignment page finds the tray empty
    int paperPrompts = 0;
    harness.dialogs.onMessage = [&](const MessageRequest& message) {
        if (message.text == text("String_InsertMedia")) {
            ++paperPrompts;
            EXPECT_EQ(message.icon, MessageIcon::Error);
            EXPECT_EQ(message.buttons, MessageButtons::OkCancel);
            model().loadPaper(1);
        }
    };
    form->APAButton_Click();
    EXPECT_EQ(paperPrompts, 1);
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibOk"));
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
}

TEST_F(ServiceTest, CancelingOnThePrinterWhileItWaitsForPaperFailsTheAlignment) {
    model().loadPaper(1);
    harness.dialogs.onMessage = [&](const MessageRequest& message) {
        if (message.text == text("String_InsertMedia"))
            model().pressCancel(); // OK, but the operator cancels on the printer instead of loading
    };
    form->APAButton_Click();
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibFail"));
    EXPECT_FALSE(done().contains(QStringLiteral("ds2.get 70197"))) << "no results read after an abort";
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
    EXPECT_EQ(form->LeftMarginValLabel->text(), QStringLiteral("x.x*"));
}

TEST_F(ServiceTest, CancelAtThePaperPromptAsksForThePrintersCancelButtonThenFails) {
    model().loadPaper(1);
    harness.dialogs.onMessage = [&](const MessageRequest& message) {
        if (message.text == text("String_InsertMedia"))
            harness.dialogs.answers = {MessageAnswer::Cancel};
        if (message.text == text("String_CalibAbortMsg"))
            model().pressCancel();
    };
    form->APAButton_Click();
    EXPECT_EQ(messageTexts(), (QStringList{text("String_CalibMsg"), text("String_InsertMedia"),
                                           text("String_CalibAbortMsg"), text("String_PHcalibFail")}));
    EXPECT_EQ(done().last(), QStringLiteral("flow 1 30 20 3"));
}

// --------------------------------------------------------------- no wait without a way out

TEST_F(ServiceTest, CancelInTheProgressWindowEndsTheRoutineAtOnce) {
    model().timings.strongCleaning = 20 * 60000;
    quint32 cancelledAt = 0;
    int commandsAtCancel = 0;
    atPump([&] { return progressCancel() && now() > 60000; },
           [&] {
               EXPECT_FALSE(form->APAButton->isEnabled());
               EXPECT_FALSE(form->MarginWriteButton->isEnabled());
               EXPECT_FALSE(form->GetSettingsButton->isEnabled());
               cancelledAt = now();
               commandsAtCancel = printer().commandsReceived().size();
               progressCancel()->click();
           });
    form->StrongCleanButton_Click();

    ASSERT_NE(cancelledAt, 0u);
    EXPECT_LT(now() - cancelledAt, 2000u);
    EXPECT_EQ(printer().commandsReceived().size(), commandsAtCancel) << "the printer is cleaning: no restore";
    ASSERT_FALSE(harness.dialogs.shown.isEmpty());
    const QString message = harness.dialogs.shown.last().text;
    EXPECT_TRUE(message.contains(QStringLiteral("was cancelled"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("could not be set back"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("3.0 mm (left) and 2.0 mm (top)"))) << message.toStdString();

    // The window is usable again: buttons back, no progress window, the next routine runs.
    EXPECT_FALSE(form->serviceRoutineRunning());
    EXPECT_TRUE(form->APAButton->isEnabled());
    EXPECT_TRUE(form->MarginWriteButton->isEnabled());
    EXPECT_TRUE(form->GetSettingsButton->isEnabled());
    EXPECT_FALSE(form->SetSettingsButton->isEnabled()) << "disabled before the routine: stays so";
    EXPECT_EQ(form->findChild<QWidget*>(QString::fromLatin1(ServiceProgress::WindowName)), nullptr);
    EXPECT_EQ(harness.cursor.depth, 0);
    harness.clock.advance(20 * 60000);
    printer().clearCommandsReceived();
    form->PageCountButton_Click();
    EXPECT_TRUE(done().contains(QStringLiteral("flow 10 0 0 0")));
}

TEST_F(ServiceTest, CancelWhileWaitingForPaperRestoresTheMargins) {
    atPump([&] { return progressCancel() != nullptr; }, [&] { progressCancel()->click(); });
    form->APAButton_Click();
    EXPECT_EQ(done(), (QStringList{"flow 1 50 50 3", "flow 1 30 20 3"}));
    const QString message = harness.dialogs.shown.last().text;
    EXPECT_TRUE(message.contains(QStringLiteral("was set back")) ||
                message.contains(QStringLiteral("were set back")))
        << message.toStdString();
    EXPECT_EQ(model().leftMargin, 30);
}

TEST_F(ServiceTest, APrinterSwitchedOffMidRoutineEndsItAfterThirtySeconds) {
    model().loadPaper(5);
    quint32 offAt = 0;
    atPump([&] { return model().machineState() == sim::StateCode::PrintingReports; },
           [&] {
               offAt = now();
               model().powerOff();
           });
    form->APAButton_Click();

    ASSERT_NE(offAt, 0u);
    EXPECT_GE(now() - offAt, 30000u);
    EXPECT_LT(now() - offAt, 35000u);
    const QString message = harness.dialogs.shown.last().text;
    EXPECT_TRUE(message.contains(QStringLiteral("has not answered for 30 seconds"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("could not be set back"))) << message.toStdString();
    EXPECT_EQ(harness.dialogs.shown.last().icon, MessageIcon::Error);
    EXPECT_FALSE(form->serviceRoutineRunning());
    EXPECT_TRUE(form->PageCountButton->isEnabled());

    model().powerOn();
    harness.clock.advance(10000);
    printer().clearCommandsReceived();
    form->PageCountButton_Click();
    EXPECT_TRUE(done().contains(QStringLiteral("flow 10 0 0 0"))) << "the window works with the printer back";
}

TEST_F(ServiceTest, NoSecondRoutineStartsInsideARunningOne) {
    model().loadPaper(5);
    atPump([&] { return model().machineState() == sim::StateCode::PrintingReports; },
           [&] { form->PageCountButton_Click(); });
    form->APAButton_Click();
    EXPECT_FALSE(done().contains(QStringLiteral("flow 10 0 0 0")));
    EXPECT_EQ(messageTexts().last(), text("String_PHcalibOk"));

    // Also a second click while the first is still reading the margins.
    printer().clearCommandsReceived();
    harness.dialogs.shown.clear();
    atPump([] { return true; }, [&] { form->PageCountButton_Click(); });
    form->PageCountButton_Click();
    EXPECT_EQ(done().count(QStringLiteral("flow 10 0 0 0")), 1);
    EXPECT_EQ(harness.dialogs.shown.size(), 1);
}

TEST_F(ServiceTest, TheButtonsStartTheirRoutines) {
    ASSERT_TRUE(form->VezorStallButton->isEnabled());
    form->VezorStallButton->click();
    EXPECT_EQ(done(), QStringList{"flow 7 4 0 0"}) << "skew motor recovery: one flow, no frame";
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());

    printer().clearCommandsReceived();
    form->PageCountButton->click();
    EXPECT_TRUE(done().contains(QStringLiteral("flow 10 0 0 0")));
    EXPECT_EQ(harness.dialogs.shown.size(), 1);
}

} // namespace
