// Screenshots of the LAN scan for review, not for comparison: one while the scan waits for
// answers and one of its result. Run by tests/net/shots/lan-shots.sh in the LAN lab under Xvfb.

#include "app/WindowApp.h"
#include "platform/fakes/FakeDesktop.h"
#include "platform/linux/QtDesktop.h"
#include "sim/VirtualUsbBus.h"
#include "tests/support/MachineLan.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Lets the window paint during the scan's waits and takes the in-progress shot there.
class ShotPump final : public EventPump {
public:
    void processEvents() override {
        QApplication::processEvents();
        if (hook)
            hook();
    }
    std::function<void()> hook;
};

void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool shoot(const QString& path) {
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lan_shots OUTPUT-FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    QtClock clock;
    ShotPump events;
    ScriptedDialogs dialogs; // the notice is answered with OK at once
    FakeSounds sounds;
    FakeCursor cursor;
    FakeBrowser browser;
    sim::VirtualUsbBus usb{clock};
    MachineLan lan;
    WindowApp app(Platform{clock, events, dialogs, sounds, cursor, browser, usb, lan.pinger, lan.net});
    Form1& form = app.window;
    form.ENRadioButton->setChecked(true);
    form.move(20, 20);
    form.show();
    settle(800);
    form.printerSelectionPage()->EthRadioButton->setChecked(true);
    app.session.connection.App_ShowPortConnectionLogo(false);
    form.MainTabControl->setCurrentWidget(form.PrinterSelectTabPage);
    settle(500);

    bool inProgressTaken = false;
    QElapsedTimer scanTime;
    events.hook = [&] {
        if (!inProgressTaken && scanTime.isValid() && scanTime.elapsed() > 2500) {
            inProgressTaken = true;
            settle(100);
            shoot(out + QStringLiteral("/lan-scan-in-progress.png"));
        }
    };
    scanTime.start();
    form.printerSelectionPage()->EthScanButton_Click();
    events.hook = {};
    settle(300);
    form.printerSelectionPage()->EthSelectComboBox->showPopup(); // the listed printers; the scan selects none
    settle(600);
    const bool result = shoot(out + QStringLiteral("/lan-scan-result.png"));
    return inProgressTaken && result ? 0 : 1;
}
