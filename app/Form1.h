#pragma once

// The main window's shell: the language buttons, the page strip with its eight pages, the status
// bar, the two timers and the link to the printer session. Each page is a class of its own
// (ui/*Page.h) with its controls, captions and wiring, built when it is first shown or needed.
// The window holds no printer state: that lives in the session's parts (session/PrinterSession.h).

#include "platform/Platform.h"
#include "resources/LangRes.h"
#include "session/SessionThread.h"
#include "ui/AboutPage.h"
#include "ui/AdvancedSettingsPage.h"
#include "ui/ContactPage.h"
#include "ui/PrinterIdPage.h"
#include "ui/PrinterSelectionPage.h"
#include "ui/ServicePage.h"
#include "ui/StandardSettingsPage.h"
#include "ui/StatusPage.h"
#include "ui/WindowPage.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class PrinterSession;
class QFrame;
class QLabel;
class QPainter;
class QRadioButton;
class QRect;
class QTabWidget;
class QTimer;
class QCloseEvent;
class QShowEvent;
enum class PortKind;
enum class StatusLook;

class Form1 : public QWidget {
    Q_OBJECT

public:
    // ------------------------------------------------------------- shell (app/Form1.cpp)
    // `session` runs on the same platform and outlives the window.
    Form1(const Platform& platform, PrinterSession& session, QWidget* parent = nullptr);
    ~Form1() override;

    void Form1_Load();
    void App_CreateSettingsDirectory();
    void DevIDPollTimer_Tick();
    void MSBlinkTimer_Tick();
    // The platform reported that the set of attached devices changed.
    void WndProc_DeviceChange();

    Platform platform; // references to the facilities; the caller keeps them alive
    // Every printer operation goes through `requests`; only it touches `session`'s printer state
    // once the session runs on its own thread. Not started, a request runs at once.
    PrinterSession& session;
    SessionThread* requests = &inlineRequests_;
    // Asked when the window closes, before it goes (app/WindowApp stops the session's thread).
    std::function<void()> closing;
    // The window's own copy of the session's texts: the language changes here at once and reaches
    // the session's copy as a request, so that its thread never reads a value being written.
    Texts texts;

    // The selected tab's colours (ARGB).
    QString ColorScheme = QStringLiteral("FFE18228");
    QString ColorScheme2 = QStringLiteral("FFFFFFFF");

    // With one window per process this lives here, so tests stay apart.
    bool LoginSuccess = false;

    // A message box with localized standard buttons (through the session's operator), and the
    // text of a key in the chosen language.
    MessageAnswer App_ShowMessage(const QString& text, const QString& caption,
                                  MessageIcon icon = MessageIcon::None,
                                  MessageButtons buttons = MessageButtons::Ok);
    QString Text(const char* key) const;

    // Each page, built first: what a test or another page reads of it exists.
    PrinterSelectionPage* printerSelectionPage() const;
    StandardSettingsPage* standardSettingsPage() const;
    StatusPage* statusPage() const;
    PrinterIdPage* printerIdPage() const;
    ServicePage* servicePage() const;
    AboutPage* aboutPage() const;
    ContactPage* contactPage() const;
    AdvancedSettingsPage* advancedPage() const;
    // The page at a tab index (0 to 7), by name, whatever the strip holds; not built for it.
    WindowPage* mainPage(int index) const;

    // ----------------------------------------------------- language (app/Language.cpp)
    void App_LanguageChange();
    // The language of the last run (the settings folder's Language.txt) checks its button; the
    // operator's switch is written there. A file that cannot be read or written keeps German.
    void App_RestoreLanguage();
    void App_SaveLanguage();
    void DERadioButton_CheckedChanged();
    void ENRadioButton_CheckedChanged();

    // ------------------------------------------- page strip and login (app/Navigation.cpp)
    void MainTabControl_DrawItem(QPainter& painter, int index, const QRect& bounds, bool selected);
    void MainTabControl_Selecting();
    void App_ActivateMainMenuButtons(bool ActivateButtons);
    void App_Login();
    void App_LogOut();

    // ---------------------------------------------------- status bar (app/StatusBar.cpp)
    void App_MSBlinking();
    void showMachineState(const QString& text, StatusLook look);
    void showPrinterName(const QString& name, const QString& serial);
    void showPrinterPagesEnabled(bool enabled);
    // What the connection reports: the chosen port's pictures and the page's groups.
    void App_ShowPortConnectionLogo(PortKind port, bool PrinterConnection);
    // In the dark phase of its blinking the machine-state text is drawn in no colour.
    bool machineStateBlinkedOff() const { return blinkedOff_; }
    // Reads the printer's supplies and status and fills the status page.
    void App_DisplayPrinterStatusInfo();
    bool serviceRoutineRunning() const { return serviceRunning_; }

    // Window top, strip and pages
    QRadioButton* DERadioButton = nullptr;
    QRadioButton* ENRadioButton = nullptr;
    QTabWidget* MainTabControl = nullptr;
    PrinterSelectionPage* PrinterSelectTabPage = nullptr;
    StandardSettingsPage* MarginTabPage = nullptr;
    StatusPage* StatusTabPage = nullptr;
    PrinterIdPage* PrinterIDTabPage = nullptr;
    ServicePage* ServiceTabPage = nullptr;
    AboutPage* AboutTabPage = nullptr;
    ContactPage* ContactTabPage = nullptr;
    AdvancedSettingsPage* AdvancedTabPage = nullptr;

    // Status bar
    QFrame* StatusPanel = nullptr;
    QLabel* PrinterNameLabel = nullptr;
    QLabel* SerialNumberLabel = nullptr;
    QLabel* PrinterMSLabel = nullptr;
    QLabel* TCPDisconnectedPic = nullptr;
    QLabel* TCPConnectedPic = nullptr;
    QLabel* USBDisconnectedPic = nullptr;
    QLabel* USBConnectedPic = nullptr;

    // Timers
    QTimer* DevIDPollTimer = nullptr;
    QTimer* MSBlinkTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildShell();
    void retranslateStatusBar();
    void connectSession();
    void showBlinkPhase(bool off);
    // A request to the session, and the window's part of its answer: run on the window's thread
    // (at once when the request ran there), never after the window is gone.
    void toSession(std::function<void()> request, SessionThread::AtStop atStop = SessionThread::AtStop::Drop);
    void toWindow(std::function<void()> answer);
    SessionThread inlineRequests_;
    WindowLink link_{platform, session, requests, texts};
    QList<WindowPage*> pages_;
    // What the session last reported, for the painting and the checks of the window's thread.
    bool printerConnected_ = false;
    bool serviceRunning_ = false;
    bool blinkedOff_ = false;

    // While a routine runs: the service buttons and everything that reads or writes margins or
    // settings, disabled, with the state each had before; a page built meanwhile is locked too.
    void lockServiceControls(bool locked);
    void lockControls(const QList<QWidget*>& controls);
    QList<QPair<QWidget*, bool>> serviceLockedControls_;
    // A LAN operation paused the poll; it starts again afterwards only if it ran before.
    bool pollRanBeforePause_ = false;
    bool loaded_ = false;
};
