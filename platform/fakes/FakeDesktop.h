#pragma once

// Fakes of the desktop seams: they record what the window did and answer from a script.

#include "platform/Browser.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/fakes/FakeDevice.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <deque>
#include <functional>

// Answers message boxes from a queue (Ok when the queue is empty) and records every box shown.
class ScriptedDialogs final : public Dialogs {
public:
    MessageAnswer showMessage(const MessageRequest& request) override {
        shown.append(request);
        if (onMessage)
            onMessage(request);
        if (answers.empty())
            return MessageAnswer::Ok;
        MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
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

    QList<MessageRequest> shown;
    std::deque<MessageAnswer> answers;
    std::deque<std::function<void(QDialog&)>> dialogScripts;
    std::function<void(const MessageRequest&)> onMessage;  // e.g. act on the printer at a prompt
    int modalDialogsRun = 0;
};

class FakeCursor final : public Cursor {
public:
    void setWait() override { ++depth; ++waitCursorsShown; }
    void restore() override { --depth; }
    int depth = 0;  // 0 when every wait cursor was restored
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
