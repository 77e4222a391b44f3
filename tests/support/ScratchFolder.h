#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary working folder for a harness's lifetime: the process changes into it, so
// settings files of one test never reach another.
class ScratchFolder {
public:
    ScratchFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchFolder() { QDir::setCurrent(previous_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    QString path() const { return dir_.path(); }

    // The port setting an earlier run left with the family printer on USB, which start-up reads
    // (wRT84Ref/PortSetting.txt). False when it cannot be written.
    static bool saveUsbPortSetting() {
        QDir().mkpath(QStringLiteral("wRT84Ref"));
        QFile port(QStringLiteral("wRT84Ref/PortSetting.txt"));
        if (!port.open(QIODevice::WriteOnly))
            return false;
        port.write("USB:TarvelinwRT84_TV84A0012345\r\n");
        return port.flush();
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};
