/*
 * Carries a page from an empty widget to a working one: the first show or the first report builds
 * the controls, then come captions, shortcut letters and the built() signal. Building waits until
 * then because a constructor cannot reach a derived class's build(). For a built page applyTexts
 * repeats the captions and letters. Requests leave through link.requests, and answers come back on
 * the page's own thread.
 */
#include "ui/WindowPage.h"

#include "session/PrinterSession.h"
#include "ui/WindowPalette.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QSet>
#include <QShowEvent>
#include <QToolButton>

WindowPage::WindowPage(const WindowLink& link_, const char* objectName)
    : platform(link_.platform), session(link_.session), link(link_) {
    setObjectName(QLatin1String(objectName));
    setPalette(lightPalette());
    setAutoFillBackground(true);
}

void WindowPage::ensureBuilt() {
    if (built_)
        return;
    // Set before build(), so that a nested call cannot create the controls twice and applyTexts
    // below does not turn back.
    built_ = true;
    build();
    applyTexts();
    // A page built while it shows: Qt showed its children before they existed.
    if (isVisible()) {
        // Direct children are enough, since showing one also shows what is inside it. A child that
        // build() itself hid stays hidden.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
    }
    emit built();
}

void WindowPage::applyTexts() {
    if (!built_)
        return;
    applyCaptions();
    // Follows the captions because the letters are chosen from them.
    giveMnemonics(this, QString::fromUtf16(windowMnemonics));
}

void WindowPage::showEvent(QShowEvent* event) {
    ensureBuilt();
    QWidget::showEvent(event);
}

QString WindowPage::Text(const char* key) const {
    return link.texts.Text(key);
}

MessageAnswer WindowPage::App_ShowMessage(const QString& text, const QString& caption, MessageIcon icon,
                                          MessageButtons buttons) {
    return session.context.op.showMessage(standardMessage(link.texts, text, caption, icon, buttons));
}

void WindowPage::toSession(std::function<void()> request, SessionThread::AtStop atStop) {
    link.requests->post(std::move(request), atStop);
}

void WindowPage::toWindow(std::function<void()> answer) {
    // Runs at once on the page's thread, otherwise queued to it; Qt drops a queued answer if the
    // page is destroyed first.
    QMetaObject::invokeMethod(this, std::move(answer), Qt::AutoConnection);
}

QString displayText(const QString& text) {
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

namespace {

// A caption without its mnemonic marker; "&&" stays a literal "&".
QString withoutMnemonic(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The next character is copied unexamined: "&Save" gives "Save" and "A&&B" gives "A&B". A
        // final "&" stays.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

bool mnemonicCandidate(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

// Only the shown page's buttons take their keys, so pages may repeat each other's letters.
void giveMnemonics(QWidget* widget, const QString& taken) {
    QSet<QChar> used;
    for (QChar letter : taken)
        used.insert(letter.toUpper());
    const auto escaped = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QToolButton*>(button))
            continue; // picture buttons: no caption to mark
        // The old marker goes first, so a repeated run does not pile up markers.
        const QString caption = withoutMnemonic(button->text());
        if (caption.isEmpty())
            continue;
        qsizetype chosen = -1;
        // With D and E taken, "Detect" has no free word start, so the second pass gives "De&tect";
        // a later "Test" then becomes "Te&st".
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const bool wordStart = i == 0 || !caption[i - 1].isLetterOrNumber();
                if ((pass == 0 && !wordStart) || !mnemonicCandidate(caption[i]) ||
                    used.contains(caption[i].toUpper()))
                    continue;
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            button->setText(escaped(caption));
            continue;
        }
        used.insert(caption[chosen].toUpper());
        // Literal ampersands are doubled again, or Qt would read them as markers: "A&B" becomes
        // "&A&&B".
        button->setText(escaped(caption.left(chosen)) + u'&' + escaped(caption.mid(chosen)));
    }
}
