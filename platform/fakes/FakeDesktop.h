#pragma once

// Fakes of the desktop seams: they record what the window did and answer from a script.

#include "platform/Browser.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/ScriptedMessages.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <deque>
#include <functional>

// Answers message boxes from the script's queue and records every box shown; runs a modal
// dialog by its own script.
class ScriptedDialogs final : public Dialogs, public ScriptedMessages {
public:
    MessageAnswer showMessage(const MessageRequest& request) override { return answer(request); }
    // Without a script the dialog is rejected at once.
    int execModal(QDialog& dialog) override {
        ++modalDialogsRun;
        if (!dialogScripts.empty()) {
            auto script = std::move(dialogScripts.front());
            dialogScripts.pop_front();
            script(dialog);
        }
        return dialog.result();
    }

    std::deque<std::function<void(QDialog&)>> dialogScripts;
    int modalDialogsRun = 0;
};

class FakeCursor final : public Cursor {
public:
    void setWait() override {
        ++depth;
        ++waitCursorsShown;
    }
    void restore() override { --depth; }
    int depth = 0; // 0 when every wait cursor was restored
    int waitCursorsShown = 0;
};

class FakeBrowser final : public Browser {
public:
    bool openUrl(const QString& address) override {
        opened.append(address);
        return succeeds;
    }
    QStringList opened;
    bool succeeds = true;
};
