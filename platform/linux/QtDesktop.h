#pragma once

// The desktop facilities as Qt provides them on Linux.

#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Sounds.h"

#include <QElapsedTimer>

class QtClock final : public Clock {
public:
    QtClock();
    quint32 tickCount() override;
    void sleep(quint32 milliseconds) override;

private:
    QElapsedTimer started_;
};

class QtEventPump final : public EventPump {
public:
    void processEvents() override;
};

class QtDialogs final : public Dialogs {
public:
    MessageAnswer showMessage(const MessageRequest& request) override;
    int execModal(QDialog& dialog) override;
};

class QtSounds final : public Sounds {
public:
    void beep() override;
    void informationSound() override;
};

class QtCursor final : public Cursor {
public:
    void setWait() override;
    void restore() override;
};

class QtBrowser final : public Browser {
public:
    bool openUrl(const QString& address) override;
};
