#include "app/Form1.h"
#include "app/Login.h"
#include "session/PrinterSession.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Pages that need a ready printer: their tabs are drawn grey while none is connected.
constexpr int pagesNeedingPrinter[] = {1, 3, 4, 7};
// Pages that App_ActivateMainMenuButtons switches; page 7 belongs to the login.
constexpr int pagesAlwaysEnabled[] = {0, 2, 5, 6};
// Together with pagesAlwaysEnabled this names pages 0 to 6 once each. The numbers are indexes into
// mainPage, whose result is used unchecked, so they must stay within its table.
constexpr int pagesEnabledWhenConnected[] = {1, 3, 4};

const QColor greyTabText = QColor::fromRgba(0xFF848383);
const QColor greyTabBackground = QColor(188, 188, 188);

bool needsPrinter(int index) {
    for (int page : pagesNeedingPrinter)
        if (page == index)
            return true;
    return false;
}

// An ARGB colour written as eight hexadecimal digits.
QColor colourFromArgbText(const QString& text, const QColor& fallback) {
    bool ok = false;
    // "FFE18228" gives alpha 255, red 225, green 130 and blue 40. Text that is not hexadecimal or
    // exceeds 32 bits gives the fallback.
    const uint argb = text.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : fallback;
}

QFont tabFont() {
    QFont font;
    // Arial is rarely installed on Linux; Liberation Sans has the same metrics.
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

} // namespace

// The grey case is tested first, so a page that needs a printer is drawn grey even while selected.
// The connection state is the window's own copy, so painting does not touch the session.
void Form1::MainTabControl_DrawItem(QPainter& painter, int index, const QRect& bounds, bool selected) {
    const QPalette palette = MainTabControl->palette();
    QColor textColour;
    if (!printerConnected_ && needsPrinter(index)) {
        painter.fillRect(bounds, greyTabBackground);
        textColour = greyTabText;
    } else if (selected) {
        painter.fillRect(bounds, colourFromArgbText(ColorScheme2, palette.color(QPalette::Base)));
        textColour = colourFromArgbText(ColorScheme, palette.color(QPalette::Highlight));
    } else {
        painter.fillRect(bounds, palette.color(QPalette::Button));
        textColour = palette.color(QPalette::ButtonText);
    }
    // The painter belongs to the caller and gets its font and pen back at the end.
    painter.save();
    painter.setFont(tabFont());
    painter.setPen(textColour);
    // Long captions ("Erweiterte Einstellungen") wrap at a blank rather than run out of the tab.
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextWordWrap, MainTabControl->tabText(index));
    painter.restore();
}

void Form1::MainTabControl_Selecting() {
    // The poll refreshes the status page only while it is the one shown; a running routine's
    // poll hears of it at its next wait.
    PrinterSession* s = &session;
    requests->postToWaits([s, shown = MainTabControl->currentWidget() == StatusTabPage] {
        s->connection.StatusPageShown = shown;
    });
    if (MainTabControl->currentWidget() == AdvancedTabPage)
        App_Login();
}

void Form1::App_ActivateMainMenuButtons(bool ActivateButtons) {
    for (int page : pagesAlwaysEnabled)
        mainPage(page)->setEnabled(true);
    for (int page : pagesEnabledWhenConnected)
        mainPage(page)->setEnabled(ActivateButtons);
}

void Form1::App_Login() {
    if (!LoginSuccess) {
        // The page is already the current one when its tab was clicked, so it is disabled until
        // the login has succeeded.
        AdvancedTabPage->setEnabled(false);
        Login dialog(*this, this);
        dialog.Login_LoadForm();
        platform.dialogs.execModal(dialog);
    }
    if (LoginSuccess) {
        // Coming from another page, this triggers MainTabControl_Selecting and a nested App_Login,
        // which shows no dialog because LoginSuccess is already true.
        MainTabControl->setCurrentWidget(AdvancedTabPage);
        AdvancedTabPage->setEnabled(true);
    } else {
        MainTabControl->setCurrentWidget(StatusTabPage);
    }
}

// Works both ways: without a login it offers one instead. After a log-out only an operator on the
// Advanced page is moved, to a status page requested afresh.
void Form1::App_LogOut() {
    if (!LoginSuccess) {
        App_Login();
        return;
    }
    LoginSuccess = false;
    if (MainTabControl->currentWidget() == AdvancedTabPage) {
        App_DisplayPrinterStatusInfo();
        MainTabControl->setCurrentWidget(StatusTabPage);
    }
}
