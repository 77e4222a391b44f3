// Screenshots of the tab strip, the login dialog and the Advanced page for review: the real
// window on the virtual printer, shown on an X server.
//
//   navigation_shots OUTDIR   (run under an X server, e.g. xvfb-run)

#include "app/Form1.h"
#include "app/Login.h"
#include "tests/support/FormHarness.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>

namespace {

// Set once in main before the first shot, as an absolute path, so that a later change of the
// working directory does not move the output.
QString outDir;

// Handling one event can post others, such as a layout change followed by a paint, so a single
// pass may leave the window half drawn.
void settle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// Grabs the screen area under the window's frame, not the widget. Whatever lies on top is in the
// picture, which is how the login dialog appears in shots taken of the main window; parts outside
// the frame are cut off.
void shoot(const QWidget& window, const QString& name) {
    settle();
    const QRect frame = window.frameGeometry();
    const QString path = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(path);
    std::printf("%s\n", qPrintable(path));
}

// Callers write this before load(), so the form starts with the virtual USB printer as its port.
void savePortSetting() {
    QDir().mkpath(QStringLiteral("wRT84Ref"));
    QFile port(QStringLiteral("wRT84Ref/PortSetting.txt"));
    if (port.open(QIODevice::WriteOnly))
        port.write("USB:TarvelinwRT84_TV84A0012345\r\n");
}

// A language other than "de" selects English.
void chooseLanguage(Form1& form, const QString& language) {
    (language == QStringLiteral("de") ? form.DERadioButton : form.ENRadioButton)->setChecked(true);
}

void tabStrip(bool connected, const QString& language) {
    FormHarness harness(connected);
    if (connected)
        savePortSetting();
    Form1& form = harness.load();
    chooseLanguage(form, language);
    form.show();
    harness.poll();
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    // Gives names such as nav-tabs-not-connected-en.png.
    shoot(form, QStringLiteral("nav-tabs-%1-%2").arg(connected ? u"connected" : u"not-connected", language));
}

void loginDialog(const QString& language) {
    FormHarness harness(false);
    Form1& form = harness.load();
    chooseLanguage(form, language);
    form.show();
    settle();
    // Captures by reference, which is fine because the script runs inside the setCurrentWidget
    // call at the end, while form and language still exist.
    harness.dialogs.dialogScripts.push_back([&](QDialog& dialog) {
        Login& login = dynamic_cast<Login&>(dialog);
        // The shots are taken from the screen, so the dialog has to be really shown there.
        login.show();
        login.PWMaskedTextBox->setText(QStringLiteral("wrong"));
        shoot(form, QStringLiteral("nav-login-check-%1").arg(language));
        login.LoginButton->click();
        shoot(form, QStringLiteral("nav-login-wrong-%1").arg(language));
        // Ticked before the right password is entered, so that the login turns to set mode instead
        // of closing the dialog.
        login.PWChangeCheckBox->setChecked(true);
        login.PWMaskedTextBox->setText(QString::fromUtf8(BuildSettings::adminDefaultPassword));
        login.LoginButton->click();
        login.PWMaskedTextBox->setText(QStringLiteral("new one"));
        shoot(form, QStringLiteral("nav-login-set-%1").arg(language));
        // Cancelled after the shot, so "new one" is not stored and the default password stays in
        // force for later scenes.
        login.CancelButton->click();
    });
    form.MainTabControl->setCurrentWidget(form.AdvancedTabPage);
}

void advancedPage(const QString& language) {
    FormHarness harness;
    savePortSetting();
    // The model is given its values before the page reads them with GetSettingsButton, so the shot
    // shows settings that came from the printer.
    sim::PrinterModel& printer = harness.printer->model();
    printer.pps = 1;
    printer.skewCheck = true;
    printer.skewTolerance = 15;
    printer.autoPreload = true;
    printer.slowEdgeDetection = false;
    Form1& form = harness.load();
    chooseLanguage(form, language);
    form.show();
    harness.poll();
    harness.dialogs.dialogScripts.push_back([](QDialog& dialog) {
        Login& login = dynamic_cast<Login&>(dialog);
        login.PWMaskedTextBox->setText(QString::fromUtf8(BuildSettings::adminDefaultPassword));
        login.LoginButton->click();
    });
    form.MainTabControl->setCurrentWidget(form.AdvancedTabPage);
    form.advancedPage()->GetSettingsButton->click();
    shoot(form, QStringLiteral("nav-advanced-read-%1").arg(language));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: navigation_shots OUTDIR\n");
        return 2;
    }
    // The argument arrives in the local 8-bit encoding; fromLocal8Bit keeps folder names with
    // umlauts intact.
    outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir);
    for (const QString language : {QStringLiteral("en"), QStringLiteral("de")}) {
        tabStrip(false, language);
        tabStrip(true, language);
        loginDialog(language);
        advancedPage(language);
    }
    return 0;
}
