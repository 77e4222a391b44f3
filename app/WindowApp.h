#pragma once

// The window with the printer session it shows, built in the order they refer to each other:
// the texts of the chosen language and the window's operator, then the session on the device
// half of the platform, then the window. Destroyed the other way round: the window goes first.

#include "app/Form1.h"
#include "session/PrinterSession.h"
#include "ui/WindowOperator.h"

#include <QString>

class WindowApp {
public:
    explicit WindowApp(const Platform& platform, const QString& settingsPath = QStringLiteral("wRT84Ref/"));
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    Texts texts;
    WindowOperator op;
    PrinterSession session;
    Form1 window;
};
