#pragma once

#include <QString>

class QDialog;

enum class MessageIcon { None, Information, Warning, Error };
enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

struct MessageRequest {
    QString caption;
    QString text; // plain text; CR LF are line breaks
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    QString okText; // captions of the standard buttons, in the window's language
    QString cancelText;
};

// Modal interaction with the operator.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal message box and returns the button pressed; closing the box counts as Cancel
    // for OK/Cancel boxes and as Ok for OK-only boxes.
    virtual MessageAnswer showMessage(const MessageRequest& request) = 0;
    // Runs an already built dialog modally (the login dialog) and returns its result code.
    // A test's implementation drives the dialog's widgets instead of waiting for a person.
    virtual int execModal(QDialog& dialog) = 0;
};
