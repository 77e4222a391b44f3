// Not a test: pictures of what the operator sees, for review, with the virtual printer on virtual
// time. Run under an X server:
//
//   xvfb-run -s "-screen 0 1024x768x24" ui_review_shots OUTDIR
//
// The status page with a media jam (German and English), the About page, the cleaning's progress
// window, and the window under a dark desktop theme (Fusion with a dark palette).

#include "functions/ServiceRules.h"
#include "session/PrinterSession.h"
#include "tests/support/FormHarness.h"
#include "ui/ProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStyleFactory>
#include <QtWidgets>

#include <cstdio>

namespace {

QString outDir;

void settle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

void saveWindow(QWidget& window, const QString& name) {
    settle();
    const QString path = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    window.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// The whole screen: the progress window stands over the main window.
void saveScreen(const QString& name) {
    settle();
    const QString path = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    QGuiApplication::primaryScreen()->grabWindow(0).copy(0, 0, 830, 640).save(path);
    std::printf("%s\n", qPrintable(path));
}

Form1& connected(FormHarness& harness, bool english) {
    harness.saveUsbPortSetting();
    Form1& form = harness.load();
    form.move(0, 0);
    form.show();
    (english ? form.ENRadioButton : form.DERadioButton)->setChecked(true);
    harness.poll();
    return form;
}

void jamAndAbout(bool english, const QString& prefix) {
    const QString language = english ? QStringLiteral("en") : QStringLiteral("de");
    FormHarness harness;
    Form1& form = connected(harness, english);
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.printer->model().cartridge(sim::Ink::M).expired = true;
    harness.printer->model().jam();
    harness.poll(2);
    saveWindow(form, prefix + QStringLiteral("status-jam-") + language);
    form.MainTabControl->setCurrentWidget(form.AboutTabPage);
    saveWindow(form, prefix + QStringLiteral("about-") + language);
    form.MainTabControl->setCurrentWidget(form.MarginTabPage);
    form.standardSettingsPage()->MarginTabControl->setCurrentWidget(form.standardSettingsPage()->SetTabPage);
    saveWindow(form, prefix + QStringLiteral("margins-step2-") + language);
    form.standardSettingsPage()->MarginTabControl->setCurrentWidget(form.standardSettingsPage()->ReadTabPage);
}

void cleaning(bool english) {
    FormHarness harness;
    Form1& form = connected(harness, english);
    form.MainTabControl->setCurrentWidget(form.ServiceTabPage);
    bool shot = false;
    const quint32 started = harness.clock.tickCount();
    harness.events.hook = [&] {
        auto* progress = form.findChild<ProgressWindow*>(QString::fromLatin1(ProgressWindow::WindowName));
        if (shot || !progress || !progress->isVisible() || harness.clock.tickCount() - started < 30000)
            return;
        shot = true;
        saveScreen(QStringLiteral("cleaning-progress-") +
                   (english ? QStringLiteral("en") : QStringLiteral("de")));
    };
    form.servicePage()->PHServiceButton->click();
    harness.events.hook = nullptr;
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
    jamAndAbout(false, QString());
    jamAndAbout(true, QString());
    cleaning(false);
    cleaning(true);

    // A dark desktop: the style and palette a dark theme gives the application.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(55, 55, 55));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    QApplication::setPalette(dark);
    jamAndAbout(false, QStringLiteral("dark-"));
    return 0;
}
