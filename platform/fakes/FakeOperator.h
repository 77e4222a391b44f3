#pragma once

#include "platform/Operator.h"
#include "platform/fakes/ScriptedMessages.h"

#include <QList>

#include <deque>
#include <functional>

// The operator of a test: answers messages from a queue (Ok when it is empty), records every
// message and progress shown, and cancels a wait when the script says so.
class ScriptedOperator final : public Operator, public ScriptedMessages {
public:
    MessageAnswer showMessage(const MessageRequest& request) override { return answer(request); }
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

    QList<ProgressRequest> progress;                        // every update, in order
    std::function<void(const ProgressRequest&)> onProgress; // e.g. cancel after a few updates
    bool progressShown = false;
    bool cancel = false; // what cancelRequested answers; set it to cancel the wait shown
    int waitDepth = 0;   // 0 when every wait cursor was ended
    int waitsBegun = 0;
};
