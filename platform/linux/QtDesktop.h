#pragma once

// The desktop facilities as Qt provides them on Linux.

#include "platform/Browser.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Sounds.h"

#include "platform/linux/QtClock.h"

class QWidget;

// The window a message box belongs to and is centred on: the active window, else the open modal
// dialog, else the program's visible main window (one not minimized first); none without one.
QWidget* boxOwner();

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
