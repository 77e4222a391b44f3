#pragma once

#include "platform/Operator.h"

#include <QPointer>
#include <QWidget>

class Cursor;
class Dialogs;
class EventPump;
class ProgressWindow;

// The operator of the window: message boxes through the Dialogs seam, the wait cursor through
// the Cursor seam, and the window's one progress window for every long wait.
class WindowOperator final : public Operator {
public:
    WindowOperator(Dialogs& dialogs, Cursor& cursor, EventPump& events);
    ~WindowOperator() override;

    // The window the progress window belongs to; until it is set the progress window stands alone.
    void setWindow(QWidget* window);

    MessageAnswer showMessage(const MessageRequest& request) override;
    void showProgress(const ProgressRequest& progress) override;
    void hideProgress() override;
    bool cancelRequested() override;
    void beginWait() override;
    void endWait() override;

    // Created at the first wait; null before.
    ProgressWindow* progressWindow() const;

private:
    Dialogs& dialogs_;
    Cursor& cursor_;
    EventPump& events_;
    QPointer<QWidget> window_;
    QPointer<ProgressWindow> progress_;
};
