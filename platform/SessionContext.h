#pragma once

#include "platform/Operator.h"
#include "platform/Platform.h"
#include "resources/LangRes.h"

#include <QString>

// A message with the standard buttons captioned from `texts`: the session's copy for the
// session's messages, the window's own copy for the window's (the session's is written on the
// session's thread).
inline MessageRequest standardMessage(const Texts& texts, const QString& text, const QString& caption,
                                      MessageIcon icon = MessageIcon::None,
                                      MessageButtons buttons = MessageButtons::Ok) {
    return MessageRequest{
        caption, text, buttons, icon, QStringLiteral("OK"), texts.Text("String_CancelButton")};
}

// What every part of the printer session shares: the platform facilities, the operator, the
// texts of the chosen language and the settings folder.
struct SessionContext {
    DevicePlatform platform;
    Operator& op;
    Texts& texts;
    QString settingsPath = QStringLiteral("wRT84Ref/"); // ends in "/"; settings files are appended
    QString MessageBoxCaption = QStringLiteral("Tarvelin wRT84");

    QString Text(const char* key) const { return texts.Text(key); }
    // A message with the standard buttons captioned in the chosen language.
    MessageAnswer App_ShowMessage(const QString& text, const QString& caption,
                                  MessageIcon icon = MessageIcon::None,
                                  MessageButtons buttons = MessageButtons::Ok) const {
        return op.showMessage(standardMessage(texts, text, caption, icon, buttons));
    }
};
