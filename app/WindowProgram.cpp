#include "app/WindowProgram.h"

#include "app/WindowApp.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int runWindowProgram(int argc, char** argv, const WindowProgram& program,
                     const std::function<int(const ParsedCommandLine&)>& start) {
    if (const int status =
            printHelpOrVersionBeforeStart(argc, argv, program.options, program.name, program.help);
        status >= 0)
        return status;
    QApplication application(argc, argv);
    QApplication::setApplicationName(program.name);
    // Desktops match the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.tarvelin.Wrt84Servokit"));
    // Qt has taken its own options away: what is left is ours alone.
    const ParsedCommandLine command = parseCommandLine(application.arguments().mid(1), program.options);
    if (command.action == ParsedCommandLine::Action::Error) {
        printText(stderr, QStringLiteral("%1: %2 (see --help)\n").arg(program.name, command.error));
        return 2;
    }
    try {
        return start(command);
    } catch (const std::exception& error) {
        // A window that cannot be built is released and the program does not start.
        printText(stderr, QStringLiteral("%1: the main window could not be created: %2\n")
                              .arg(program.name, QString::fromLocal8Bit(error.what())));
        return 1;
    }
}

void showUntilClosed(WindowApp& app, const std::function<void()>& beside) {
    app.runSessionOnOwnThread();
    app.window.show();
    if (beside)
        beside();
    QApplication::exec();
}
