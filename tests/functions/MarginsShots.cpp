// Screenshots for review: the identification page filled from the virtual printer, and a margin
// read, write, save and read-back round trip, in German and in English.
//
//   margins_shots OUTDIR   (run under an X server, e.g. xvfb-run)

#include "tests/support/FormHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <cstdio>

namespace {

// Runs the real main form against a virtual printer, once in German and once in English, and saves
// a picture after each main step. The steps depend on one another: margins are read, changed and
// written, saved under an application name, and finally read back from that saved entry. Alongside
// the pictures, standard output gets the image paths, the raw margins file, the margins the
// printer holds and the messages shown. Nothing is asserted, so the result has to be judged by
// eye. The output folder is set in main() before the first picture is taken.
QString outDir;

// Handling one event can queue others, such as a layout followed by a repaint, so a single pass
// may leave the window half drawn.
void settle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// The language ends the file name, so the two runs do not overwrite each other: margins-1-read
// becomes margins-1-read-de.png and margins-1-read-en.png.
void shoot(QWidget& window, const QString& name, const QString& language) {
    settle();
    const QString path =
        outDir + QLatin1Char('/') + name + QLatin1Char('-') + language + QStringLiteral(".png");
    window.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

void runLanguage(bool english) {
    const QString language = english ? QStringLiteral("en") : QStringLiteral("de");
    FormHarness harness; // a fresh working folder until the end of the run
    harness.saveUsbPortSetting();
    sim::PrinterModel& model = harness.printer->model();
    // Tenths: the first read should show 3.5 and -1.2.
    model.leftMargin = 35;
    model.topMargin = -12;
    {
        Form1& form = harness.form();
        form.move(0, 0);
        form.show();
        settle();
        (english ? form.ENRadioButton : form.DERadioButton)->setChecked(true);
        harness.poll();

        form.MainTabControl->setCurrentWidget(form.PrinterIDTabPage);
        form.printerIdPage()->PrinterIDRefreshButton->click();
        shoot(form, QStringLiteral("identification"), language);

        form.MainTabControl->setCurrentWidget(form.MarginTabPage);
        form.standardSettingsPage()->MarginReadButton->click();
        shoot(form, QStringLiteral("margins-1-read"), language);

        form.standardSettingsPage()->NextButton->click();
        // The fields take whole units with a decimal, the printer tenths: 4.0 and -1.5 correspond
        // to 40 and -15 in the line printed further down.
        form.standardSettingsPage()->LeftMarginUpDown->setValue(4.0);
        form.standardSettingsPage()->TopMarginUpDown->setValue(-1.5);
        form.standardSettingsPage()->MarginWriteButton->click();
        shoot(form, QStringLiteral("margins-2-written"), language);

        form.standardSettingsPage()->NextButton->click();
        form.standardSettingsPage()->ApplistEditCheckBox->setChecked(true);
        form.standardSettingsPage()->AppListEditComboBox->setEditText(QStringLiteral("Office"));
        form.standardSettingsPage()->AppListAddButton->click();
        // The entry can be selected only after it has been added above; findText() returns -1 for
        // a text that is not in the list.
        form.standardSettingsPage()->AppListSaveComboBox->setCurrentIndex(
            form.standardSettingsPage()->AppListSaveComboBox->findText(QStringLiteral("Office")));
        form.standardSettingsPage()->AppListSaveButton->click();
        form.standardSettingsPage()->ApplistEditCheckBox->setChecked(true);
        shoot(form, QStringLiteral("margins-3-saved"), language);

        QFile saved(QStringLiteral("wRT84Ref/TarvelinwRT84_TV84A0012345.txt"));
        saved.open(QIODevice::ReadOnly);
        // The line ends are printed as visible \r\n, followed by a real line break, so the file's
        // exact format can be seen.
        std::printf("margins file (%s): %s", qPrintable(language),
                    saved.readAll().replace("\r\n", "\\r\\n\n").constData());
        std::printf("printer holds: left %d, top %d tenths\n", model.leftMargin, model.topMargin);

        form.standardSettingsPage()->ApplistEditCheckBox->setChecked(false);
        // Two steps back match the two steps forward above and return to the page where the source
        // is chosen.
        form.standardSettingsPage()->BackButton->click();
        form.standardSettingsPage()->BackButton->click();
        form.standardSettingsPage()->AppRadioButton->setChecked(true);
        form.standardSettingsPage()->AppListComboBox->setCurrentIndex(
            form.standardSettingsPage()->AppListComboBox->findText(QStringLiteral("Office")));
        // Clearing both fields first means that the values in the last picture must come from the
        // saved entry and are not left over from the write.
        form.standardSettingsPage()->LeftMarginUpDown->setValue(0);
        form.standardSettingsPage()->TopMarginUpDown->setValue(0);
        form.standardSettingsPage()->MarginReadButton->click();
        shoot(form, QStringLiteral("margins-4-read-from-list"), language);
        for (const MessageRequest& m : harness.dialogs.shown)
            std::printf("message: %s / %s\n", qPrintable(m.caption), qPrintable(m.text));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before any widget is created, and outlives both harnesses.
    QApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Saving a picture does not create missing folders, so the path is made first.
    QDir().mkpath(outDir);
    runLanguage(false);
    runLanguage(true);
    return 0;
}
