/*
 * Takes the program from its command line to the running window and reports how it ended. It
 * settles the options, the settings folder and an optional recording, then builds the window,
 * moves the session to its own thread and enters Qt's event loop. A bad command line or a --record
 * file that cannot be written ends the program with 2 before any window exists, and a standard
 * exception from the window's part gives 1. A recording refused by the settings file or broken off
 * midway only prints a message.
 */
#include "app/WindowApp.h"
#include "link/RecordingTransport.h"
#include "platform/ProgramOptions.h"
#include "platform/linux/LinuxPlatform.h"
#include "resources/SettingsFolder.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

const QString programName = QStringLiteral("wrt84-servokit");

// The same table feeds the help text and the parser. The lookups in main repeat the option names
// as literals, so a renamed option must change in both places.
const QList<ProgramOption> options = {
    {QStringLiteral("--settings-dir"), QStringLiteral("DIR"),
     QStringLiteral("keep the settings in DIR/wRT84Ref and the administrator password in "
                    "DIR/RZN4000Ref/pw.txt. Without it: the working folder when it holds one of "
                    "them, else $XDG_CONFIG_HOME/wrt84-servokit (~/.config/wrt84-servokit)")},
    {QStringLiteral("--record"), QStringLiteral("FILE"),
     QStringLiteral("write the traffic with the printer into FILE, one event a line, for "
                    "wrt84-virtual-printer --replay FILE; the administrator password is never in it")},
};

QString helpText() {
    return programHelpText(
        programName +
            QStringLiteral(" [--settings-dir DIR] [--record FILE] [Qt options such as -platform NAME]"),
        QStringLiteral("Opens the service tool's window for printers of the Tarvelin wRT84 family, on USB\n"
                       "or the local network. The administrator's page (the last tab) asks for the\n"
                       "administrator password."),
        options);
}

} // namespace

int main(int argc, char** argv) {
    // A status of 0 or more is the exit code of a finished help or version request; a negative one
    // means carry on. This comes before QApplication, which needs a display to start.
    if (const int status = printHelpOrVersionBeforeStart(argc, argv, options, programName, helpText());
        status >= 0)
        return status;
    QApplication application(argc, argv);
    QApplication::setApplicationName(programName);
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.tarvelin.Wrt84Servokit"));
    // Qt has taken its own options away: what is left is ours alone.
    const ParsedCommandLine command = parseCommandLine(application.arguments().mid(1), options);
    if (command.action == ParsedCommandLine::Action::Error) {
        printText(stderr, QStringLiteral("%1: %2 (see --help)\n").arg(programName, command.error));
        return 2;
    }
    const SettingsFolderChoice settings =
        chooseSettingsFolder(command.value(QStringLiteral("--settings-dir")));
    // Declared before the recorder and the window so that it is destroyed after them: WindowApp
    // keeps a reference to its clock.
    LinuxPlatform linuxPlatform;
    // Stays null without --record. It lives outside the try block, so it outlasts the session
    // whose connection points to it.
    std::unique_ptr<TrafficRecorder> recorder;
    const QString recordedBy = QStringLiteral("recorded by ") + programVersionText(programName).trimmed();
    if (command.has(QStringLiteral("--record"))) {
        QString error;
        recorder = TrafficRecorder::toFile(linuxPlatform.platform().clock,
                                           command.value(QStringLiteral("--record")), recordedBy, &error);
        if (!recorder) {
            printText(stderr,
                      QStringLiteral("%1: the recording cannot be written: %2\n").arg(programName, error));
            return 2;
        }
    }
    try {
        WindowApp app(linuxPlatform.platform(), settingsPathIn(settings.folder));
        // Either way the recorder is attached before the session's thread starts, so the
        // connection is not changed under a running session. With --record the settings file is
        // not even read, which leaves one recorder at most.
        if (recorder) {
            app.session.connection.setRecorder(recorder.get());
        } else if (const QString refused = app.recordAsTheSettingsAsk(recordedBy); !refused.isEmpty()) {
            // The setting is for every run: the window still starts, the technician is told why
            // there is no recording.
            printText(stderr, QStringLiteral("%1: %2\n").arg(programName, refused));
        }
        // The printer's answers never hold up the window.
        app.runSessionOnOwnThread();
        app.window.show();
        // The event loop's result is not used: a normal end gives 0, even when a recording stopped
        // early.
        application.exec();
        // This recorder belongs to app and is gone after the try block, so its failure has to be
        // read here.
        if (app.settingRecorder && app.settingRecorder->failed())
            printText(stderr, QStringLiteral("%1: the recording stopped early: %2\n")
                                  .arg(programName, app.settingRecorder->error()));
    } catch (const std::exception& error) {
        // A window that cannot be built is released and the program does not start.
        std::fprintf(stderr, "wrt84-servokit: the main window could not be created: %s\n", error.what());
        return 1;
    }
    // By now app is destroyed and its session ended, so an error while the session was closing
    // down is reported too.
    if (recorder && recorder->failed())
        printText(
            stderr,
            QStringLiteral("%1: the recording stopped early: %2\n").arg(programName, recorder->error()));
    return 0;
}
