#include "app/WindowApp.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QApplication application(argc, argv); // command-line arguments are ignored
    QApplication::setApplicationName(QStringLiteral("wrt84-servokit"));
    LinuxPlatform linuxPlatform;
    try {
        WindowApp app(linuxPlatform.platform());
        app.window.show();
        application.exec();
    } catch (const std::exception& error) {
        // A window that cannot be built is released and the program does not start.
        std::fprintf(stderr, "wrt84-servokit: the main window could not be created: %s\n", error.what());
        return 1;
    }
    return 0;
}
