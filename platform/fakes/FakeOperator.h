#pragma once

#include "platform/Operator.h"

#include <QList>

#include <deque>
#include <functional>

// The operator of a test: answers messages from a queue (Ok when it is empty), records every
// message and progress shown, and cancels a wait when the script says so.
class ScriptedOperator final : public Operator {
public:
    MessageAnswer showMessage(const MessageRequest& request) override {
        shown.append(request);
        if (onMessage)
            onMessage(request);
        if (answers.empty())
            return MessageAnswer::Ok;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showProgress(const ProgressRequest& request) override {
        progress.append(request);
        progressShown = true;
        if (onProgress)
            onProgress(request);
    }
    void hideProgress() override {
        progressShown = false;
        cancel = false;
    }
    bool cancelRequested() override { return cancel; }
    void beginWait() override { ++waitDepth, ++waitsBegun; }
    void endWait() override { --waitDepth; }

    QList<MessageRequest> shown;
    std::deque<MessageAnswer> answers;
    std::function<void(const MessageRequest&)> onMessage;    // e.g. act on the printer at a prompt
    QList<ProgressRequest> progress;                         // every update, in order
    std::function<void(const ProgressRequest&)> onProgress;  // e.g. cancel after a few updates
    bool progressShown = false;
    bool cancel = false;  // what cancelRequested answers; set it to cancel the wait shown
    int waitDepth = 0;    // 0 when every wait cursor was ended
    int waitsBegun = 0;
};
