#pragma once

// The start that the program and the demo share: --help and --version before the window system
// is touched, the application under the desktop's names, the command line once Qt has taken its
// own options, and the window shown with its session on a thread of its own.

#include "platform/ProgramOptions.h"

#include <QList>
#include <QString>

#include <functional>

class WindowApp;

struct WindowProgram {
    QString name; // the program's file name, also the application's
    QList<ProgramOption> options;
    QString help;
};

// Runs `start` with the parsed command line inside the application; its value is the exit
// status. A command-line error exits 2, a window that cannot be built 1, both said on stderr.
int runWindowProgram(int argc, char** argv, const WindowProgram& program,
                     const std::function<int(const ParsedCommandLine&)>& start);

// Puts the session on its own thread (the printer's answers never hold up the window), shows the
// window, runs `beside` (what else opens with it) and returns when the window is closed.
void showUntilClosed(WindowApp& app, const std::function<void()>& beside = {});
