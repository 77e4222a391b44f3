#pragma once

#include "platform/Dialogs.h"

#include <QString>

// A long wait as the operator sees it: a small window (or a terminal line) with a text, an
// optional bar and a Cancel.
struct ProgressRequest {
    QString caption; // window title
    QString text;    // what the operation waits for; CR LF are line breaks
    int value = 0;   // the bar: value out of maximum; maximum 0 shows no bar
    int maximum = 0;
    QString cancelText; // caption of the Cancel button in the window's language
    // What the operator should know meanwhile (keep the printer on ...): shown with the wait, on
    // a terminal once; empty for none.
    QString notice;
};

// What a printer operation asks or tells the person at the front end while it runs. The window
// answers with message boxes, its progress window and the wait cursor; the command-line tool on
// the terminal; tests from a script.
class Operator {
public:
    virtual ~Operator() = default;
    // A modal message; the answer steers the operation (only Ok continues an OK/Cancel box).
    virtual MessageAnswer showMessage(const MessageRequest& request) = 0;
    // Shows the progress of a wait, or updates it when it is shown already.
    virtual void showProgress(const ProgressRequest& progress) = 0;
    // Takes the progress away; a later showProgress starts with no Cancel pending.
    virtual void hideProgress() = 0;
    // True once the operator asked to cancel the wait that is shown.
    virtual bool cancelRequested() = 0;
    // The wait cursor of long operations; calls nest, each beginWait matched by one endWait.
    virtual void beginWait() = 0;
    virtual void endWait() = 0;
};
