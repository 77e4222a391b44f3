#pragma once

// The main window: it builds the controls, paints what the printer session reports and forwards
// the operator's clicks and entries to the session. It holds no printer state: that lives in the
// session's parts (session/PrinterSession.h). Each group of members is implemented in the file
// named in its heading.

#include "net/IpAddress.h"
#include "platform/Platform.h"
#include "resources/LangRes.h"
#include "session/SessionThread.h"
#include "ui/Form1Controls.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class PrinterSession;
class QPainter;
class QRect;
class QCloseEvent;
class QShowEvent;
struct MediaSettingValues;
struct PrinterIdentification;
struct StatusPageTexts;
enum class PortKind;
enum class StatusLook;

class Form1 : public QWidget, public Form1Controls {
    Q_OBJECT

public:
    // ---------------------------------------------------------------- shell (app/Form1.cpp)
    // `session` runs on the same platform and outlives the window.
    Form1(const Platform& platform, PrinterSession& session, QWidget* parent = nullptr);
    ~Form1() override;

    void Form1_Load();
    void App_CreateSettingsDirectory();
    void PreConfiguredPrintersDropDown_SelectedIndexChanged();
    void DevIDPollTimer_Tick();
    void MSBlinkTimer_Tick();
    // The platform reported that the set of attached devices changed.
    void WndProc_DeviceChange();
    // "printer.lst" into PreConfiguredPrinterList and its drop-down.
    void App_LoadPreConfiguredPrinters();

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

    // Fixed values of the constructor
    QString CompanyName;
    QString ColorScheme;
    QString ColorScheme2;
    QList<IpPrinter> PreConfiguredPrinterList;

    // With one window per process this lives here, so tests stay apart.
    bool LoginSuccess = false;

    // A message box with localized standard buttons (through the session's operator), and the
    // text of a key in the chosen language.
    MessageAnswer App_ShowMessage(const QString& text, const QString& caption,
                                  MessageIcon icon = MessageIcon::None,
                                  MessageButtons buttons = MessageButtons::Ok);
    QString Text(const char* key) const;

    // ------------------------------------------------------- ui (ui/Form1Layout.cpp, ui/Localization.cpp)
    void buildControls();
    void App_LanguageChange();
    // The language of the last run (the settings folder's Language.txt) checks its button; the
    // operator's switch is written there. A file that cannot be read or written keeps German.
    void App_RestoreLanguage();
    void App_SaveLanguage();
    void DERadioButton_CheckedChanged();
    void ENRadioButton_CheckedChanged();

    // ------------------------------------------------- navigation and login (app/Navigation.cpp)
    void MainTabControl_DrawItem(QPainter& painter, int index, const QRect& bounds, bool selected);
    void MainTabControl_Selecting();
    void App_ActivateMainMenuButtons(bool ActivateButtons);
    void App_Login();
    void App_LogOut();
    void Advanced_logoutButton_Click();
    void App_OpenWebLink();
    void WebLinkLabel_LinkClicked();
    // Ties the tab strip, the log-out button, the web link and the Advanced page's controls to
    // their handlers; the constructor calls it once the controls exist.
    void connectNavigationAndSettings();
    // The page of MainTabControl at a tab index (0 to 7), by name, whatever the strip holds.
    QWidget* mainPage(int index) const;

    // ------------------------------------ port, status bar and printer selection (ui/ConnectionView.cpp)
    void USBRadioButton_CheckedChanged();
    void EthRadioButton_CheckedChanged();
    void USBPrinterListComboBox_SelectedIndexChanged();
    void UsbEnumerateButton_Click();
    void EthScanButton_Click();
    void EthSelectComboBox_SelectedIndexChanged();
    void ManualIPConnectButton_Click();
    void setIPandSubBtn_Click();
    // What the connection reports: the chosen port's group and pictures.
    void App_ShowPortConnectionLogo(PortKind port, bool PrinterConnection);
    // The port the radio buttons show; None when neither is checked.
    PortKind chosenPort() const;
    // Ties the port, USB and LAN controls to the session and the session's reports to them.
    void connectPrinterSelection();

    // ---------------------------- machine state, status bar and status page (ui/StatusView.cpp)
    void App_MSBlinking();
    void showMachineState(const QString& text, StatusLook look);
    void showPrinterName(const QString& name, const QString& serial);
    void showPrinterPagesEnabled(bool enabled);
    void showStatusPage(const StatusPageTexts& page);
    // Reads the printer's supplies and status and fills the status page.
    void App_DisplayPrinterStatusInfo();
    void connectStatusView();

    // ------------------------------------------- margin wizard and application list (ui/MarginsPage.cpp)
    void App_CopyAppListToEditList();
    void App_AppListComboAddItem();
    void App_AppListComboDeleteItem();
    void App_MarginMenuNext();
    void App_MarginMenuBack();
    void MarginReadButton_Click();
    void MarginWriteButton_Click();
    void PrinterRadioButton_CheckedChanged();
    void AppRadioButton_CheckedChanged();
    void AppListComboBox_SelectedIndexChanged();
    void LeftMarginUpDown_ValueChanged();
    void TopMarginUpDown_ValueChanged();
    void ApplistEditCheckBox_CheckedChanged();
    void AppListAddButton_Click();
    void AppListDeleteButton_Click();
    void AppListSaveButton_Click();
    void NextButton_Click();
    void BackButton_Click();
    void LeftMarginButton_Click();
    void TopMarginButton_Click();
    // Ties the margin wizard's controls to their handlers and the margins' reports to the wizard,
    // and gives the picture buttons an accessible name and a tooltip in the chosen language. The
    // constructor calls it once; later calls do nothing.
    void setupFunctionControls();

    // ------------------------- identification, media settings and service (ui/FunctionPages.cpp)
    void PrinterIDRefreshButton_Click();
    void showPrinterIdentification(const PrinterIdentification& page);
    void GetSettingsButton_Click();
    void SetSettingsButton_Click();
    void PPSCheckBox_CheckedChanged();
    void SkewToleranceCheckBox_CheckedChanged();
    void PreloadCheckBox_CheckedChanged();
    void showMediaSettings(const MediaSettingValues& settings);
    MediaSettingValues mediaSettingsOfControls() const;
    void APAButton_Click();
    void VizizuButton_Click();
    void PHServiceButton_Click();
    void NozzlePatternButton_Click();
    void NWConfigButton_Click();
    void StrongCleanButton_Click();
    void PageCountButton_Click();
    void SpitOnPaperButton_Click();
    void VezorStallButton_Click();
    // Connects the identification, settings and service controls to their handlers and the
    // session's reports to those pages; once, after buildControls.
    void wireServiceButtons();
    bool serviceRoutineRunning() const;
    // One of service::Type, run on the session's thread.
    void runServiceRoutine(int routine);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A request to the session, and the window's part of its answer: run on the window's thread
    // (at once when the request ran there), never after the window is gone.
    void toSession(std::function<void()> request, SessionThread::AtStop atStop = SessionThread::AtStop::Drop);
    void toWindow(std::function<void()> answer);
    SessionThread inlineRequests_;
    // What the session last reported, for the painting and the checks of the window's thread.
    bool printerConnected_ = false;
    bool serviceRunning_ = false;

    // While a routine runs: the service buttons and everything that reads or writes margins or
    // settings, disabled, with the state each had before.
    void lockServiceControls(bool locked);
    QList<QPair<QWidget*, bool>> serviceLockedControls_;
    void applyFunctionControlTexts();
    bool functionControlsSetUp_ = false;
    // A LAN operation paused the poll; it starts again afterwards only if it ran before.
    bool pollRanBeforePause_ = false;
    bool loaded_ = false;
};
