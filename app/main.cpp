#include "app/WindowApp.h"
#include "app/WindowProgram.h"
#include "fleetwindow/FleetLauncher.h"
#include "link/RecordingTransport.h"
#include "platform/ProgramOptions.h"
#include "platform/linux/LinuxPlatform.h"
#include "resources/SettingsFolder.h"

#include <QRadioButton>
#include <QTimer>

#include <memory>

namespace {

const QString programName = QStringLiteral("wrt84-servokit");

const QList<ProgramOption> options = {
    {QStringLiteral("--settings-dir"), QStringLiteral("DIR"),
     QStringLiteral("keep the settings in DIR/wRT84Ref and the administrator password in "
                    "DIR/RZN4000Ref/pw.txt. Without it: the working folder when it holds one of "
                    "them, else $XDG_CONFIG_HOME/wrt84-servokit (~/.config/wrt84-servokit)")},
    {QStringLiteral("--record"), QStringLiteral("FILE"),
     QStringLiteral("write the traffic with the printer into FILE, one event a line, for "
                    "wrt84-virtual-printer --replay FILE; the administrator password is never in it")},
    {QStringLiteral("--fleet"), QString(),
     QStringLiteral("open the fleet window too: every printer of the site (see wrt84-servokit-cli fleet)")},
};

QString helpText() {
    return programHelpText(
        programName +
            QStringLiteral(
                " [--settings-dir DIR] [--record FILE] [--fleet] [Qt options such as -platform NAME]"),
        QStringLiteral("Opens the service tool's window for printers of the Tarvelin wRT84 family, on USB\n"
                       "or the local network. The administrator's page (the last tab) asks for the\n"
                       "administrator password."),
        options);
}

} // namespace

int main(int argc, char** argv) {
    return runWindowProgram(
        argc, argv, {programName, options, helpText()}, [](const ParsedCommandLine& command) {
            const SettingsFolderChoice settings =
                chooseSettingsFolder(command.value(QStringLiteral("--settings-dir")));
            LinuxPlatform linuxPlatform;
            std::unique_ptr<TrafficRecorder> recorder;
            const QString recordedBy =
                QStringLiteral("recorded by ") + programVersionText(programName).trimmed();
            if (command.has(QStringLiteral("--record"))) {
                QString error;
                recorder =
                    TrafficRecorder::toFile(linuxPlatform.platform().clock,
                                            command.value(QStringLiteral("--record")), recordedBy, &error);
                if (!recorder) {
                    printText(
                        stderr,
                        QStringLiteral("%1: the recording cannot be written: %2\n").arg(programName, error));
                    return 2;
                }
            }
            {
                WindowApp app(linuxPlatform.platform(), settingsPathIn(settings.folder));
                if (recorder) {
                    app.session.connection.setRecorder(recorder.get());
                } else if (const QString refused = app.recordAsTheSettingsAsk(recordedBy);
                           !refused.isEmpty()) {
                    // The setting is for every run: the window still starts, the technician is told
                    // why there is no recording.
                    printText(stderr, QStringLiteral("%1: %2\n").arg(programName, refused));
                }
                // The fleet window, from the selection page's button or --fleet; a printer chosen
                // there is connected like a typed address.
                PrinterSelectionPage* selection = app.window.PrinterSelectTabPage;
                fleetwindow::FleetLauncher fleet(
                    linuxPlatform.platform().clock, settingsPathIn(settings.folder),
                    [selection](const QString& address) { selection->connectToAddress(address); });
                const auto language = [&app] { return app.texts.language(); };
                QObject::connect(selection, &PrinterSelectionPage::fleetRequested, selection,
                                 [&fleet, language] { fleet.show(language()); });
                // A later change of the window's language reaches the fleet window too.
                for (QRadioButton* button : {app.window.ENRadioButton, app.window.DERadioButton})
                    QObject::connect(button, &QRadioButton::toggled, selection, [&fleet, language](bool on) {
                        if (on)
                            fleet.setLanguage(language());
                    });
                // Once the window has loaded the language of the last run.
                if (command.has(QStringLiteral("--fleet")))
                    QTimer::singleShot(0, selection, [&fleet, language] { fleet.show(language()); });
                showUntilClosed(app);
                if (app.settingRecorder && app.settingRecorder->failed())
                    printText(stderr, QStringLiteral("%1: the recording stopped early: %2\n")
                                          .arg(programName, app.settingRecorder->error()));
            }
            if (recorder && recorder->failed())
                printText(stderr, QStringLiteral("%1: the recording stopped early: %2\n")
                                      .arg(programName, recorder->error()));
            return 0;
        });
}
