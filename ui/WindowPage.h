#pragma once

// One page of the main window: its controls, built when the page is first shown or first needed,
// its captions in the chosen language, and its wiring to the printer session. The window's shell
// (app/Form1) holds the pages on its strip and tells them when the language changes.

#include "platform/Platform.h"
#include "resources/LangRes.h"
#include "session/SessionThread.h"
#include "ui/SessionSignals.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class PrinterSession;

// What a page shares with the window: the platform, the session, the way to it and the texts.
struct WindowLink {
    const Platform& platform;
    PrinterSession& session;
    // Every printer operation goes through the window's requests (session/SessionThread.h).
    SessionThread* const& requests;
    // The window's copy of the texts: the language changes there at once.
    const Texts& texts;
};

class WindowPage : public QWidget {
    Q_OBJECT

public:
    WindowPage(const WindowLink& link, const char* objectName);

    // Builds the controls once, captions them and wires them; later calls do nothing.
    void ensureBuilt();
    bool isBuilt() const { return built_; }
    // The captions of the chosen language; a page not built yet takes them when it is built.
    void applyTexts();
    // What a running service routine locks on this page (none before the page is built).
    virtual QList<QWidget*> serviceLockedControls() const { return {}; }

signals:
    // The page's controls exist now (the shell locks them while a routine runs).
    void built();

protected:
    // Creates the page's controls (each named and placed) and connects their handlers.
    virtual void build() = 0;
    virtual void applyCaptions() {}
    void showEvent(QShowEvent* event) override;

    QString Text(const char* key) const;
    // A message of the window's own, its buttons captioned from the window's copy of the texts
    // (the session's copy is written on the session's thread).
    MessageAnswer App_ShowMessage(const QString& text, const QString& caption,
                                  MessageIcon icon = MessageIcon::None,
                                  MessageButtons buttons = MessageButtons::Ok);
    // A request to the session, and the page's part of its answer, run on the window's thread.
    void toSession(std::function<void()> request, SessionThread::AtStop atStop = SessionThread::AtStop::Drop);
    void toWindow(std::function<void()> answer);
    // A session report this page paints: the page is built first, so that nothing reported
    // before the page was shown is lost.
    template <class Sender, class Signal, class Slot>
    void onReport(Sender* sender, Signal signal, Slot slot) {
        follow(sender, signal, this, [this, slot](auto&&... values) {
            ensureBuilt();
            slot(std::forward<decltype(values)>(values)...);
        });
    }

    const Platform& platform;
    PrinterSession& session;
    WindowLink link;

private:
    bool built_ = false;
};

// Widgets show line breaks as LF; the tables keep the CR LF that message boxes expect.
QString displayText(const QString& text);
// Alt+letter for each button below `widget` that shows a caption, each letter once and none of
// `taken`: the first free letter that starts a word, else the first free letter at all.
void giveMnemonics(QWidget* widget, const QString& taken = {});
// The letters of the window's own buttons, DE and EN, which no page's button may take.
inline constexpr char16_t windowMnemonics[] = u"DE";
