#pragma once

// The window with the printer session it shows, built in the order they refer to each other:
// the texts of the chosen language and the window's operator, then the session on the device
// half of the platform, then the window. Destroyed the other way round: the session's thread
// ends first, then the window goes.

#include "app/Form1.h"
#include "session/PrinterSession.h"
#include "session/SessionThread.h"
#include "ui/WindowOperator.h"

#include <QString>

class WindowApp {
public:
    explicit WindowApp(const Platform& platform, const QString& settingsPath = QStringLiteral("wRT84Ref/"));
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;
    ~WindowApp();

    // From now on the session runs on its own thread and the window only posts requests to it
    // (the program and the demo). Without it every request runs at once on the caller's thread,
    // as the window's tests on the fake clock want. Call once, before the window is shown.
    void runSessionOnOwnThread();
    // The window closes: the running operation is cancelled (margins restored as at Cancel),
    // queued printer operations are dropped, settings changes still run, and the thread ends.
    void closeSession();

    Texts texts;
    WindowOperator op;
    HomeThreadPump sessionEvents; // the session's waits let the window's events through only on its thread
    PrinterSession session;
    Form1 window;
    SessionThread sessionThread; // last: stopped before anything it calls on goes
};
