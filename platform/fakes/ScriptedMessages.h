#pragma once

#include "platform/Dialogs.h"

#include <QList>

#include <deque>
#include <functional>

// The messages of a test's script: each one shown is recorded and answered from the queue (Ok
// when it is empty). The scripted operator and the scripted dialogs both answer through it.
struct ScriptedMessages {
    MessageAnswer answer(const MessageRequest& request) {
        shown.append(request);
        if (onMessage)
            onMessage(request);
        if (answers.empty())
            return MessageAnswer::Ok;
        const MessageAnswer next = answers.front();
        answers.pop_front();
        return next;
    }

    QList<MessageRequest> shown;
    std::deque<MessageAnswer> answers;
    std::function<void(const MessageRequest&)> onMessage; // e.g. act on the printer at a prompt
};
