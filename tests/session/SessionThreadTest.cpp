// The session on its own thread: requests run there one after the other, the operator's part is
// answered on the window's thread, Cancel and closing end a wait at its next step.

#include "app/WindowApp.h"
#include "functions/ServiceRules.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeDesktop.h"
#include "sim/VirtualUsbBus.h"
#include "state/PrinterStatus.h"
#include "state/StatusPage.h"
#include "tests/support/ScratchFolder.h"
#include "ui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <thread>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

// Processes the window's events until `done` holds. The bound only keeps a broken build from
// hanging the suite; nothing is measured.
bool processEventsUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    return true;
}

// Virtual time whose sleeps on another thread than the test's stop at a gate while it is shut,
// so that the test acts while the session is inside a wait, at a point it knows.
class GatedClock final : public Clock {
public:
    explicit GatedClock(FakeClock& time) : time_(time), home_(QThread::currentThread()) {}
    quint32 tickCount() override { return time_.tickCount(); }
    void sleep(quint32 milliseconds) override {
        if (QThread::currentThread() != home_) {
            if (onSleep)
                onSleep(milliseconds);
            std::unique_lock lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_ || steps_ > 0; });
            if (!open_)
                --steps_;
            --held_;
        }
        time_.sleep(milliseconds);
    }
    void shut() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Lets the sleep held through; the next one is held again.
    void step() {
        const std::lock_guard lock(mutex_);
        ++steps_;
        changed_.notify_all();
    }
    bool holdsASleep() {
        const std::lock_guard lock(mutex_);
        return held_ > steps_;
    }
    std::function<void(quint32)> onSleep; // on the sleeping thread, before the gate

private:
    FakeClock& time_;
    QThread* home_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int held_ = 0;
    int steps_ = 0;
};

QStringList flowsOf(const QStringList& commands) {
    // The flows' values as "flow S A B C", the way the service tests show them.
    QStringList out;
    QStringList values;
    for (QString command : commands) {
        command.chop(command.endsWith(QLatin1Char(';')) ? 1 : 0);
        if (command.startsWith(QLatin1String("fm.push_value "))) {
            values.append(command.mid(14));
        } else if (command == QLatin1String("fm.flow 451")) {
            if (!values.isEmpty() && values.first() != QLatin1String("2") &&
                values.first() != QLatin1String("6"))
                out.append(QStringLiteral("flow ") + values.join(QLatin1Char(' ')));
            values.clear();
        }
    }
    return out;
}

class ThreadedWindow : public testing::Test {
protected:
    void SetUp() override {
        printer = &usb.plug(QStringLiteral("/dev/usb/lp0"));
        ASSERT_TRUE(ScratchFolder::saveUsbPortSetting());
        app = std::make_unique<WindowApp>(
            Platform{clock, events, dialogs, sounds, cursor, browser, usb, pinger, net});
        app->runSessionOnOwnThread();
        QObject::connect(&app->session.service, &ServiceRoutines::runningChanged, &app->window,
                         [this](bool running) { runningChanges.append(running); });
        app->window.Form1_Load();
        ASSERT_TRUE(idle());
        // The poll runs only where a test asks for it.
        app->window.DevIDPollTimer->stop();
        printer->model().leftMargin = 30;
        printer->model().topMargin = 20;
        printer->clearCommandsReceived();
        dialogs.shown.clear();
    }
    void TearDown() override { app.reset(); }

    // Every request has run and the window has taken every answer, also a request that an answer
    // posted in turn (the port setting saved after the listing chose the printer).
    bool idle() {
        for (int round = 0; round < 1000; ++round) {
            if (!processEventsUntil([this] { return !app->sessionThread.busy(); }))
                return false;
            if (!app->sessionThread.busy())
                return true;
        }
        return false;
    }
    ProgressWindow* progress() { return app->op.progressWindow(); }
    bool progressShown() { return progress() && progress()->isVisible(); }
    // Holds the session at the first sleep at which `ready` holds, letting the sleeps before
    // through one by one. Call before the request starts.
    void holdWhen(const std::function<bool()>& ready) {
        clock.shut();
        for (int step = 0; step < 100000; ++step) {
            ASSERT_TRUE(processEventsUntil([&] { return clock.holdsASleep(); }));
            if (ready())
                return;
            clock.step();
        }
        FAIL() << "the session never came to the point waited for";
    }
    // In the alignment's wait for paper (none is loaded): the first prompt has been answered.
    void holdInTheWaitForPaper() {
        clock.shut();
        app->window.servicePage()->APAButton_Click();
        holdWhen([&] { return !dialogs.shown.isEmpty(); });
    }
    QString text(const char* key) { return app->texts.Text(key); }
    sim::PrinterModel& model() { return printer->model(); }
    // The printer's commands, read on the session's thread.
    QStringList flowsSent() {
        std::promise<QStringList> flows;
        app->sessionThread.post([&] { flows.set_value(flowsOf(printer->commandsReceived())); });
        auto future = flows.get_future();
        processEventsUntil(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return future.get();
    }

    ScratchFolder folder;
    FakeClock time;
    GatedClock clock{time};
    FakeEventPump events;
    ScriptedDialogs dialogs;
    FakeSounds sounds;
    FakeCursor cursor;
    FakeBrowser browser;
    sim::VirtualUsbBus usb{time};
    FakePinger pinger;
    FakeNetInterfaces net;
    sim::VirtualPrinter* printer = nullptr;
    std::unique_ptr<WindowApp> app;
    QList<bool> runningChanges;
};

TEST_F(ThreadedWindow, APromptOfTheSessionsThreadIsAnsweredOnTheWindowsThreadAndSteersTheRoutine) {
    model().loadPaper(5);
    QThread* askedOn = nullptr;
    int flowsAtPrompt = -1;
    dialogs.answers = {MessageAnswer::Cancel};
    dialogs.onMessage = [&](const MessageRequest&) {
        if (askedOn)
            return;
        askedOn = QThread::currentThread();
        // The routine waits for the answer: what it sent so far stays as it is.
        flowsAtPrompt = int(flowsOf(printer->commandsReceived()).size());
    };
    app->window.servicePage()->APAButton_Click();
    ASSERT_TRUE(idle());

    EXPECT_EQ(askedOn, QThread::currentThread());
    EXPECT_EQ(flowsAtPrompt, 1) << "only the margins for the routine were set when it asked";
    EXPECT_EQ(flowsSent(), (QStringList{"flow 1 50 50 3", "flow 1 30 20 3"})) << "Cancel: no alignment";
    EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
    EXPECT_FALSE(app->window.serviceRoutineRunning());
    EXPECT_EQ(cursor.depth, 0) << "every wait cursor is restored on the window's thread";
}

TEST_F(ThreadedWindow, CancelDuringAWaitEndsTheRoutineAtTheWaitsNextStep) {
    model().timings.strongCleaning = 20 * 60000;
    bool cancelled = false;
    quint32 sleptAfterCancel = 0;
    ServiceRoutines& service = app->session.service;
    clock.onSleep = [&](quint32 milliseconds) {
        if (cancelled && service.serviceRoutineRunning())
            sleptAfterCancel += milliseconds;
    };
    clock.shut();
    app->window.servicePage()->StrongCleanButton_Click();
    holdWhen([&] { return progressShown() && time.tickCount() > 60000; });
    EXPECT_TRUE(app->window.serviceRoutineRunning());
    EXPECT_FALSE(app->window.servicePage()->StrongCleanButton->isEnabled())
        << "no second routine while one runs";

    // The window takes the click while the session sleeps; the session reads it at its next step.
    cancelled = true;
    progress()->cancelButton->click();
    clock.open();
    ASSERT_TRUE(idle());

    EXPECT_LE(sleptAfterCancel, 100u) << "a wait sees Cancel within one step of at most 100 ms";
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.last().text.contains(text("String_StrongCleanCaption")))
        << dialogs.shown.last().text.toStdString();
    EXPECT_FALSE(progressShown());
    EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
    // The routine's polls saw the printer cleaning, which it goes on with: once it is idle, the
    // timer's next poll enables the buttons again.
    time.advance(model().timings.strongCleaning);
    app->window.DevIDPollTimer_Tick();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(app->window.servicePage()->StrongCleanButton->isEnabled());
    EXPECT_EQ(cursor.depth, 0);
}

TEST_F(ThreadedWindow, ALanguageSwitchDuringAnOperationReachesTheSessionOnlyAfterIt) {
    // The window's texts switch at once; the session's copy is written on its own thread between
    // requests, never while the running routine reads it.
    const Language before = app->window.texts.language();
    const Language after = before == Language::German ? Language::English : Language::German;
    ASSERT_EQ(app->session.context.texts.language(), before);
    model().timings.strongCleaning = 20 * 60000;
    clock.shut();
    app->window.servicePage()->StrongCleanButton_Click();
    holdWhen([&] { return progressShown() && time.tickCount() > 60000; });
    (before == Language::German ? app->window.ENRadioButton : app->window.DERadioButton)->setChecked(true);
    EXPECT_EQ(app->window.texts.language(), after);
    EXPECT_EQ(app->session.context.texts.language(), before) << "written inside the running routine";
    // A message of the window's own meanwhile is captioned in the window's new language.
    browser.succeeds = false;
    app->window.contactPage()->App_OpenWebLink();
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.last().text, app->window.texts.Text("WebsiteFailMsg"));
    EXPECT_EQ(dialogs.shown.last().cancelText, app->window.texts.Text("String_CancelButton"));
    EXPECT_NE(dialogs.shown.last().cancelText, app->session.context.texts.Text("String_CancelButton"));

    progress()->cancelButton->click();
    clock.open();
    ASSERT_TRUE(idle());
    EXPECT_EQ(app->session.context.texts.language(), after);
}

TEST_F(ThreadedWindow, TheStatusPageShownDuringARoutineFollowsThePrinterWhileItRuns) {
    std::mutex mutex;
    QStringList blackLevelsWhileRunning; // the status page's, as the session fills it
    QObject::connect(&app->session.status, &PrinterStatus::statusPageChanged,
                     [&](const StatusPageTexts& page) {
                         const std::lock_guard lock(mutex);
                         if (page.supplies && app->session.service.serviceRoutineRunning())
                             blackLevelsWhileRunning.append(page.supplies->kLevel);
                     });
    model().timings.strongCleaning = 20 * 60000;
    clock.shut();
    app->window.servicePage()->StrongCleanButton_Click();
    holdWhen([&] { return progressShown() && time.tickCount() > 60000; });
    // The page is shown (brought forward by the printing, or opened by the operator) while the
    // black cartridge is changed.
    app->window.MainTabControl->setCurrentWidget(app->window.StatusTabPage);
    model().cartridge(sim::Ink::K).level = 16;
    clock.open();
    ASSERT_TRUE(idle());

    const std::lock_guard lock(mutex);
    ASSERT_FALSE(blackLevelsWhileRunning.isEmpty()) << "no refresh until the routine ended";
    EXPECT_TRUE(blackLevelsWhileRunning.last().contains(QStringLiteral("16")))
        << blackLevelsWhileRunning.join(QLatin1Char('|')).toStdString();
}

TEST_F(ThreadedWindow, RequestsMadeDuringAnOperationRunAfterItNeverInsideIt) {
    holdInTheWaitForPaper();
    // Behind the routine: another routine (its button is locked, the request is made directly)
    // and a poll; the poll timer stands still while its request waits.
    app->window.servicePage()->PageCountButton_Click();
    app->window.DevIDPollTimer->start();
    app->window.DevIDPollTimer_Tick();
    EXPECT_FALSE(app->window.DevIDPollTimer->isActive()) << "no second poll while one is queued";
    EXPECT_TRUE(app->sessionThread.busy());

    // Paper in while the session sleeps: the alignment runs to its end, then the page count.
    model().loadPaper(5);
    clock.open();
    ASSERT_TRUE(idle());

    EXPECT_EQ(runningChanges, (QList<bool>{true, false, true, false})) << "one routine after the other";
    QStringList told;
    for (const MessageRequest& message : std::as_const(dialogs.shown))
        told.append(message.text);
    EXPECT_TRUE(told.contains(text("String_PHcalibOk"))) << "the alignment was not cut short";
    const QStringList flows = flowsSent();
    const qsizetype pageCount = flows.indexOf(QStringLiteral("flow 10 0 0 0"));
    ASSERT_GT(pageCount, 1) << flows.join(QStringLiteral(" | ")).toStdString();
    // The page count switches the margins for itself only after the alignment restored them.
    EXPECT_EQ(flows.mid(pageCount - 2, 3), (QStringList{"flow 1 30 20 3", "flow 1 50 50 3", "flow 10 0 0 0"}))
        << flows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(app->window.DevIDPollTimer->isActive()) << "the poll ran and its timer goes on";
}

TEST_F(ThreadedWindow, ClosingDuringAnOperationCancelsItRestoresTheMarginsKeepsSettingsAndEndsTheThread) {
    holdInTheWaitForPaper();
    // Queued behind the routine: a printer operation, dropped at closing, and a settings change, kept.
    app->window.servicePage()->PageCountButton_Click();
    app->window.standardSettingsPage()->ApplistEditCheckBox->setChecked(true);
    app->window.standardSettingsPage()->AppListEditComboBox->setEditText(QStringLiteral("Layout tool"));
    app->window.standardSettingsPage()->AppListAddButton_Click();
    const int messagesBefore = int(dialogs.shown.size());

    clock.open();
    app->window.close();

    EXPECT_FALSE(app->sessionThread.threaded()) << "the thread has ended";
    // Back on the test's thread: the session's objects may be read here now.
    EXPECT_FALSE(app->session.service.serviceRoutineRunning());
    EXPECT_EQ(model().leftMargin, 30) << "margins restored as at Cancel";
    const QStringList flows = flowsOf(printer->commandsReceived());
    EXPECT_EQ(flows.last(), QStringLiteral("flow 1 30 20 3"));
    EXPECT_FALSE(flows.contains(QStringLiteral("flow 10 0 0 0"))) << "the queued routine was dropped";
    EXPECT_EQ(dialogs.shown.size(), messagesBefore) << "nothing is asked of an operator who has closed";
    EXPECT_TRUE(app->session.margins.applications().contains(QStringLiteral("Layout tool")));
    bool filed = false;
    for (QDirIterator files(QStringLiteral("wRT84Ref"), QDir::Files); files.hasNext();) {
        QFile file(files.next());
        filed = filed || (file.open(QIODevice::ReadOnly) && file.readAll().contains("Layout tool"));
    }
    EXPECT_TRUE(filed) << "the application list was written before the thread ended";
}

// ------------------------------------------------------------------ the operator's bridge

// Runs `work` on a thread of its own and waits for it: what it hands to the window's thread
// stays queued until the test processes events.
void onOtherThread(const std::function<void()>& work) {
    std::thread thread(work);
    thread.join();
}

TEST(WindowOperatorBridge, ACancelCountsForTheWaitShownOnlyNeverForTheNextOne) {
    ScriptedDialogs dialogs;
    FakeCursor cursor;
    FakeEventPump events;
    WindowOperator op(dialogs, cursor, events);
    const ProgressRequest wait{QStringLiteral("caption"), QStringLiteral("waiting"), 0, 0,
                               QStringLiteral("Cancel")};
    bool cancelled = true;

    onOtherThread([&] {
        op.beginWait();
        op.showProgress(wait);
        cancelled = op.cancelRequested();
    });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(op.progressWindow(), nullptr) << "nothing is shown before the window's turn";
    EXPECT_EQ(cursor.depth, 0);
    QCoreApplication::processEvents();
    ASSERT_NE(op.progressWindow(), nullptr);
    EXPECT_TRUE(op.progressWindow()->isVisible());
    EXPECT_EQ(cursor.depth, 1);

    op.progressWindow()->cancelButton->click();
    onOtherThread([&] { cancelled = op.cancelRequested(); });
    EXPECT_TRUE(cancelled) << "read without a turn of the window's loop";

    // The wait ends; a click on the window still shown before it hides counts for nothing.
    onOtherThread([&] { op.hideProgress(); });
    op.progressWindow()->cancelButton->setEnabled(true);
    op.progressWindow()->cancelButton->click();
    onOtherThread([&] {
        op.showProgress(wait);
        cancelled = op.cancelRequested();
        op.endWait();
    });
    EXPECT_FALSE(cancelled);
    QCoreApplication::processEvents();
    EXPECT_EQ(cursor.depth, 0);
    EXPECT_TRUE(op.progressWindow()->isVisible());
}

TEST(WindowOperatorBridge, AMessageWaitsForItsAnswerAndClosingAnswersCancel) {
    ScriptedDialogs dialogs;
    FakeCursor cursor;
    FakeEventPump events;
    WindowOperator op(dialogs, cursor, events);
    const MessageRequest question{QStringLiteral("caption"), QStringLiteral("Paper?"),
                                  MessageButtons::OkCancel,  MessageIcon::Information,
                                  QStringLiteral("OK"),      QStringLiteral("Cancel")};

    // Meanwhile the asking thread goes on with its own work (the poll).
    std::atomic<int> workWhileWaiting = 0;
    std::atomic<bool> workOnAskingThread = true;
    std::atomic<std::thread::id> asking;
    op.setWhileWaiting([&] {
        workOnAskingThread = workOnAskingThread && std::this_thread::get_id() == asking.load();
        ++workWhileWaiting;
    });

    dialogs.answers = {MessageAnswer::Ok};
    auto answer = std::async(std::launch::async, [&] {
        asking = std::this_thread::get_id();
        return op.showMessage(question);
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (workWhileWaiting < 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "no answer before the window shows the message";
    EXPECT_GE(workWhileWaiting, 2);
    EXPECT_TRUE(workOnAskingThread);
    ASSERT_TRUE(processEventsUntil(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), MessageAnswer::Ok);
    EXPECT_EQ(dialogs.shown.size(), 1);

    // The window closes while a message waits for its turn: the routine gets Cancel, and the
    // message is never shown.
    auto late = std::async(std::launch::async, [&] { return op.showMessage(question); });
    op.close();
    EXPECT_EQ(late.get(), MessageAnswer::Cancel);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.shown.size(), 1);
    onOtherThread([&] { EXPECT_TRUE(op.cancelRequested()) << "every wait ends once the window closes"; });
}

// --------------------------------------------------------------------------- the host

TEST(SessionThreadHost, RequestsRunInOrderOnTheirThreadAndStoppingKeepsOnlySettings) {
    struct Case {
        const char* name;
        bool started;
    };
    for (const Case& c : {Case{"not started: at once, on the caller's thread", false},
                          Case{"started: queued, on its own thread", true}}) {
        SCOPED_TRACE(c.name);
        QObject part;
        SessionThread host;
        if (c.started)
            host.start({&part});
        QList<int> ran;
        std::mutex mutex;
        std::atomic<QThread*> ranOn = nullptr;
        host.post([&] {
            ranOn = QThread::currentThread();
            // Holds the queue until stop has begun, so that the next ones are still queued then.
            while (c.started && !host.stopping())
                std::this_thread::yield();
            const std::lock_guard lock(mutex);
            ran.append(1);
        });
        host.post([&] {
            const std::lock_guard lock(mutex);
            ran.append(2);
        });
        host.post(
            [&] {
                const std::lock_guard lock(mutex);
                ran.append(3);
            },
            SessionThread::AtStop::Run);
        if (c.started) {
            EXPECT_TRUE(host.busy());
            while (!ranOn)
                std::this_thread::yield();
            host.stop();
            EXPECT_NE(ranOn, QThread::currentThread());
            EXPECT_EQ(ran, (QList<int>{1, 3})) << "the queued printer operation was dropped";
            EXPECT_EQ(part.thread(), QThread::currentThread()) << "the part is back home";
        } else {
            EXPECT_EQ(ranOn, QThread::currentThread());
            EXPECT_EQ(ran, (QList<int>{1, 2, 3}));
        }
        EXPECT_FALSE(host.busy());
    }
}

} // namespace
