#include "app/Form1.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);  // command-line arguments are ignored
    LinuxPlatform linuxPlatform;
    Form1 window(linuxPlatform.platform());
    window.show();
    application.exec();
    return 0;
}
