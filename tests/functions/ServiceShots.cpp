// Screenshots of the service routines for review: the window with the virtual printer on the
// virtual USB bus, real message boxes and the progress window, on virtual time. Each message box
// is photographed (the whole screen) and then answered as a technician would.
//
//   service_shots OUTDIR   (run under an X server, e.g. xvfb-run)

#include "app/WindowApp.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeDesktop.h"
#include "platform/linux/QtDesktop.h"
#include "sim/VirtualUsbBus.h"
#include "tests/support/FormHarness.h"
#include "ui/ProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QString outDir;
QString language;

void shoot(const QString& name) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString path =
        outDir + QLatin1Char('/') + name + QLatin1Char('-') + language + QStringLiteral(".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s\n", qPrintable(path));
}

// Real message boxes, each photographed and answered after it has been painted.
class ShotDialogs final : public Dialogs {
public:
    // Name of the picture (empty: none) and the answer, chosen per message.
    std::function<std::pair<QString, MessageAnswer>(const MessageRequest&)> plan;

    MessageAnswer showMessage(const MessageRequest& request) override {
        const auto [name, answer] = plan ? plan(request) : std::pair{QString(), MessageAnswer::Ok};
        QTimer::singleShot(300, [name = name, answer = answer] {
            if (!name.isEmpty())
                shoot(name);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                for (QAbstractButton* button : box->buttons()) {
                    const bool accept = box->buttonRole(button) == QMessageBox::AcceptRole;
                    if (accept == (answer == MessageAnswer::Ok)) {
                        button->click();
                        break;
                    }
                }
            }
        });
        return real_.showMessage(request);
    }
    int execModal(QDialog& dialog) override { return real_.execModal(dialog); }

private:
    QtDialogs real_;
};

class ShotPump final : public EventPump {
public:
    void processEvents() override {
        real_.processEvents();
        if (hook)
            hook();
    }
    std::function<void()> hook;

private:
    QtEventPump real_;
};

QWidget* visibleProgress(Form1& form) {
    QWidget* window = form.findChild<QWidget*>(QString::fromLatin1(ProgressWindow::WindowName));
    return window && window->isVisible() ? window : nullptr;
}

void runLanguage(bool english) {
    language = english ? QStringLiteral("en") : QStringLiteral("de");
    // The harness for its working folder, clock, bus and printer; real dialogs, pump and cursor.
    FormHarness harness;
    harness.saveUsbPortSetting();
    FakeClock& clock = harness.clock;
    ShotPump events;
    ShotDialogs dialogs;
    QtCursor cursor;
    sim::VirtualPrinter& printer = *harness.printer;
    sim::PrinterModel& model = printer.model();
    model.leftMargin = 30;
    model.topMargin = 20;
    model.pageCount = 12345;

    {
        WindowApp app(Platform{clock, events, dialogs, harness.sounds, cursor, harness.browser, harness.usb,
                               harness.pinger, harness.net});
        Form1& form = app.window;
        form.move(0, 0);
        form.show();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        if (english)
            form.ENRadioButton->setChecked(true);
        form.MainTabControl->setCurrentWidget(form.ServiceTabPage);
        QApplication::processEvents();

        // The total page count.
        dialogs.plan = [](const MessageRequest&) {
            return std::pair{QStringLiteral("page-count"), MessageAnswer::Ok};
        };
        form.servicePage()->PageCountButton_Click();

        // Alignment 1 without paper: start prompt, paper prompt (paper goes in), progress, success.
        int message = 0;
        dialogs.plan = [&](const MessageRequest& request) {
            ++message;
            if (message == 1)
                return std::pair{QStringLiteral("alignment-start"), MessageAnswer::Ok};
            if (message == 2) {
                model.loadPaper(5);
                return std::pair{QStringLiteral("alignment-paper"), MessageAnswer::Ok};
            }
            if (request.text == form.Text("String_PHcalibOk"))
                return std::pair{QStringLiteral("alignment-success"), MessageAnswer::Ok};
            return std::pair{QString(), MessageAnswer::Ok};
        };
        bool progressShot = false;
        const quint32 started = clock.tickCount();
        events.hook = [&] {
            if (!progressShot && visibleProgress(form) &&
                model.machineState() == sim::StateCode::PrintingReports &&
                clock.tickCount() - started > 25000) {
                progressShot = true;
                shoot(QStringLiteral("progress"));
            }
        };
        form.servicePage()->APAButton_Click();

        // Strong cleaning, cancelled in the progress window.
        model.leftMargin = 30;
        bool cancelled = false;
        events.hook = [&] {
            if (!cancelled && visibleProgress(form) && clock.tickCount() - started > 120000) {
                cancelled = true;
                visibleProgress(form)
                    ->findChild<QPushButton*>(QString::fromLatin1(ProgressWindow::CancelButtonName))
                    ->click();
            }
        };
        const QString routine = form.Text("String_StrongCleanCaption");
        dialogs.plan = [routine](const MessageRequest& request) {
            return std::pair{request.text.contains(routine) ? QStringLiteral("cancelled") : QString(),
                             MessageAnswer::Ok};
        };
        form.servicePage()->StrongCleanButton_Click();
        events.hook = nullptr;
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    runLanguage(false);
    runLanguage(true);
    return 0;
}
