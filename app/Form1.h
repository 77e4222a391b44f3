#pragma once

// The main window: it owns the state and the operations of every subsystem. Each group of
// members is implemented in the folder of its subsystem, in the file named after its topic
// (see the folder READMEs). Operations keep the names under which technicians and the rest of
// the team know them.

#include "platform/Platform.h"
#include "ui/Form1Controls.h"
#include "ui/LangRes.h"
#include "net/IpAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QPainter;
class QRect;
class QStyleOptionTab;
class QShowEvent;
class ServiceProgress;

class Form1 : public QWidget, public Form1Controls {
    Q_OBJECT

public:
    // ---------------------------------------------------------------- shell (app/Form1.cpp)
    explicit Form1(const Platform& platform, QWidget* parent = nullptr);
    ~Form1() override;

    void Form1_Load();
    void App_CreateSettingsDirectory();
    void PreConfiguredPrintersDropDown_SelectedIndexChanged();
    void DevIDPollTimer_Tick();
    void MSBlinkTimer_Tick();
    // The platform reported that the set of attached devices changed.
    void WndProc_DeviceChange();
    // Load step 9: "printer.lst" into PreConfiguredPrinterList and its drop-down.
    void App_LoadPreConfiguredPrinters();

    Platform platform;  // references to the facilities; the caller keeps them alive

    // Fixed values of the constructor
    QString MessageBoxCaption;
    QString CompanyName;
    QString ColorScheme;
    QString ColorScheme2;
    QString settingsPath;
    LangRes langRes;
    QList<IpPrinter> PreConfiguredPrinterList;

    // Process-wide by nature; with one window per process they live here, so tests stay apart.
    int SelectedLanguage = 0;
    bool LoginSuccess = false;

    // Shared helpers: a message box with localized standard buttons, and the text of a key.
    MessageAnswer App_ShowMessage(const QString& text, const QString& caption,
                                  MessageIcon icon = MessageIcon::None,
                                  MessageButtons buttons = MessageButtons::Ok);
    QString Text(const char* key) const;  // the text of a key in SelectedLanguage, or empty

    // ------------------------------------------------------- ui (ui/Form1Layout.cpp, ui/Localization.cpp)
    void buildControls();
    void App_LanguageChange();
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

    // ------------------------------------------------ command channel (link/CommandChannel.cpp)
    bool Printer_SendCommand(const QByteArray& CmdStr);
    void Printer_GetResponse(QString& RespString, int ExpectedSize, const QByteArray& RespCmdStr);
    bool Printer_GetCmdResult(qint32& AddrReturnValue);
    int Printer_WaitForStateChange(int CurrentState, int ExpectedState, quint32 TimeoutMilliSec);

    // ----------------------------------------------------- USB transport (link/UsbTransport.cpp)
    void EnumerateMultiUSBPorts(bool AutoUpdateList);
    void UpdateUSBDevPathForKVTSeries(int NumDevices, bool AutoUpdateList);
    bool RefreshUSBPort();
    bool USB_WriteCommandBytes(const QByteArray& DataStr);
    // ReadBuffer's size is its room; bytes beyond it are never written. Returns the count read.
    int USB_ReadBytes(QByteArray& ReadBuffer, int ReadSize);
    bool USB_WritePCLFileBytes(const QByteArray& DataBuff, qsizetype DataByteSize);
    bool USB_GetDeviceID(QString& DevIDBufferStr);
    void USBPrinterListComboBox_SelectedIndexChanged();
    void USB_PrinterSelectionChanged();
    void UsbEnumerateButton_Click();

    static constexpr int UsbPathSlots = 6;
    std::array<QString, UsbPathSlots> PrinterUSBDevFilePathArray;
    std::array<QString, UsbPathSlots> KVTSeriesUSBDevFilePathArray;
    QString PrinterDevFilePath;
    QString UserSelectedUSBPrinterStr = QStringLiteral("Default");
    int USBPnPDetected = 0;
    bool USBRefreshInProgress = false;
    // Opens a path through the USB seam. A node that exists but cannot be opened (no access,
    // held by another program) is told to the operator once, until the path opens again.
    std::unique_ptr<UsbDevice> openUsbPath(const QString& path);
    bool usbNoAccessTold = false;
    bool usbBusyTold = false;
    // Ties the printer list and the list button to their handlers; calling it again is harmless.
    void connectUsbControls();

    // ----------------------------------------------------- TCP transport (link/TcpTransport.cpp)
    bool Socket_TCPSendData(const QByteArray& pTCPMessage);
    // ReadBuffer's size is its room; the reply and one zero byte are copied within it.
    int Socket_TCPGetPrinterResponse(QByteArray& ReadBuffer, int ReadSize, const QByteArray& RespCmdStr);
    bool Socket_SendPCLFile(const QByteArray& DataBuff, qsizetype DataByteSize);

    // ------------------------------------------- connection management (link/Connection.cpp)
    bool App_RefreshPrinterPort();
    void App_ShowPortConnectionLogo(bool PrinterConnection);
    int GetDeviceID(QString& DevIDBufferStr);
    bool App_UpdateDevIDStatus();
    void App_DevIDPollEventHandler();
    void App_LoadPortSettingsFromDisc();
    void App_SavePortSettingsToDisc();
    void USBRadioButton_CheckedChanged();
    void EthRadioButton_CheckedChanged();

    QString SNMPAgentIPAddressStr;
    QString PrinterDevIDStr;
    bool Connected = false;
    bool USBDiconnectSoundPlayed = false;
    quint32 EventHandlerStartTick = 0;
    bool EventHandlerWaitStarted = false;
    int TabStripRepaints = 0;  // how often the poll repainted the tab strip (it does so on change only)
    // Ties the port radio buttons to their handlers; runs once however often it is called (the
    // port-setting load calls it before it sets the buttons).
    void setupConnectionControls();

private:
    void App_SetConnected(bool connected);
    bool connectionControlsSetUp_ = false;

public:

    // ------------------------------------------------------------ SNMP access (net/SnmpAccess.cpp)
    void Eth_GetLocalIPAddressAndSubnetMask(QString& LocalIPAddrAndSubnetStr);
    int SNMP_GetDeviceID(QString& DevIDBufferStr, const QString& str_DeviceIPAddr);
    // Ping (net/Ping.cpp, declared with discovery): the missing ICMP permission is told once.
    bool pingNotPermittedTold = false;

    // ------------------------------------------------------------- discovery (net/Discovery.cpp)
    void EthScanButton_Click();
    void Eth_ScanPrinters();
    int Eth_SNMPDiscoverPrinterBroadcast(QStringList& str_SrvlocReplyIPArray, int enum_AddressType);
    void EthSelectComboBox_SelectedIndexChanged();
    void Eth_ConnectSelectedEthDevice();
    void Eth_AutoConnectEthDevice();
    bool Socket_PingDeviceIP(const QString& Str_DeviceIPAddress, int timeoutMilliseconds = 2);
    bool Socket_PingPrinter();

    // The small window that shows how far a scan is (net/ScanProgressWindow.h); a child of this
    // window, created on the first scan. Its Cancel ends the scan after the current step.
    class ScanProgressWindow;
    ScanProgressWindow* scanProgressWindow = nullptr;
    bool scanRunning = false;
    // Ties the LAN group's buttons and list and the address change to their handlers; the
    // constructor calls it once the controls exist (a second call changes nothing).
    void connectLanControls();

private:
    // Shows the progress window (text above a bar of value out of maximum) and lets the window
    // repaint; false once the operator has asked to cancel the scan.
    bool showScanProgress(const QString& text, int value, int maximum);
    void hideScanProgress();
    // Selects the first entry of EthSelectComboBox; the selection handler runs exactly once.
    void selectFirstDiscoveredEntry();

public:
    // ----------------------------------- manual connection and address (net/ManualConnection.cpp)
    void ManualIPConnectButton_Click();
    void setIPandSubBtn_Click();
    void App_ManualPrinterIPConnect();
    void App_SetIPandSub();
    bool Printer_GetIPAddress();
    bool Printer_GetMACAddress();

    QString ManuallySelectedPrinterIP;

    // ------------------------------------------------------- device identity (state/Identity.cpp)
    bool Printer_GetPrinterName(bool ReadDevID);
    bool Printer_DetectSupportedPrinter();
    bool Printer_EthReadPrinterNameAndCheckForRZN4000(const QString& str_PrinterIPAddrStr,
                                                      QString& str_PrinterSerialNumParam);

    QString PrinterName;  // null until the first reading
    QString PrinterSerialNumStr;
    QString PrinterMfgStr;
    QString PrinterModelStr;
    QString PrinterDesStr;

    // ------------------------------------------------------ machine state (state/MachineState.cpp)
    int Printer_GetPrinterMS(bool ReadDevID);
    void App_MSBlinking();

    int Printer_MachineState = 0;
    QString PrinterMSString;
    QString PrinterMSErrorStr;
    bool MSErrorSoundPlayed = false;

    // ---------------------------------------------- supplies and error status (state/Supplies.cpp)
    bool Printer_GetPrintheadStatus(bool ReadDevID);
    bool Printer_GetOEMDevStatus(bool ReadDevID);
    void App_DisplayPrinterStatusInfo();

    // Media flags of the OEM device status (0 or 1), read by the service routines.
    int MediaInFrontTray = 0;
    int MediaPreLoaded = 0;
    int WaitingForMediaInsert = 0;
    int ErrorNoMedia = 0;
    int NoGripOnMedia = 0;
    // The rest of the OEM device status; RearSheetFeederSKU is read by the identification page.
    int WaitingForMediaRemoval = 0;
    int RearSheetFeederSKU = 0;
    int ErrorSkewTolerance = 0;
    int ErrorRefilledInkK = 0, ErrorRefilledInkC = 0, ErrorRefilledInkM = 0, ErrorRefilledInkY = 0;
    int ErrorExpiredInkK = 0, ErrorExpiredInkC = 0, ErrorExpiredInkM = 0, ErrorExpiredInkY = 0;
    int ErrorWrongInkCodeK = 0, ErrorWrongInkCodeC = 0, ErrorWrongInkCodeM = 0, ErrorWrongInkCodeY = 0;
    int ErrorCodeVal = 0;

    // Printhead and ink records of the status field.
    int KY_PenType = 0, KY_PenHealth = 0;
    int MC_PenType = 0, MC_PenHealth = 0;
    int K_InkType = 0, K_inkLevelTrig = 0, K_InkHealth = 0, K_inkOEMField = 0, K_inkLevel = 0;
    int C_InkType = 0, C_inkLevelTrig = 0, C_InkHealth = 0, C_inkOEMField = 0, C_inkLevel = 0;
    int M_InkType = 0, M_inkLevelTrig = 0, M_InkHealth = 0, M_inkOEMField = 0, M_inkLevel = 0;
    int Y_InkType = 0, Y_inkLevelTrig = 0, Y_InkHealth = 0, Y_inkOEMField = 0, Y_inkLevel = 0;

private:
    // App_DisplayPrinterStatusInfo on the string read last when `readDeviceId` is false: the poll
    // has just read and checked it.
    void showPrinterStatusInfo(bool readDeviceId);

public:

    // ---------------------------------------- identification page (state/IdentificationPage.cpp)
    void App_GetPrinterID();
    bool Printer_GetFirmwareVersion();
    bool Printer_GetPrinterFlowRev();
    int Printer_GetPrinterSvnRev();
    void PrinterIDRefreshButton_Click();

    bool Oldmargin = false;
    QString FirmwareVersionStr;
    QString FlowVersionStr;

private:
    // The start of every revision query: a fresh device ID (the status bar follows), then the
    // family test. False for a printer outside the family.
    bool beginRevisionQuery();

public:

    // ------------------------------------------------- flow commands (functions/FlowCommands.cpp)
    // Run one numbered firmware operation (selectors in functions/FlowRequest.h). runFlow is for
    // operations without an answer: true when the request was written. runFlowForResult also reads
    // the answer (for GetPageCount after waiting up to 500 ms for "PRINTING JOB"): true when the
    // request was written and an answer came; nothing is read after a refused send.
    bool runFlow(qint32 selector, qint32 a = 0, qint32 b = 0, qint32 c = 0);
    bool runFlowForResult(qint32 selector, qint32& result, qint32 a = 0, qint32 b = 0, qint32 c = 0);

    // ------------------------------------------- margins and application list (functions/Margins.cpp)
    bool App_GetMarginsFromPrinter();
    bool App_SetMarginsToPrinter(int MarginType);
    bool App_LoadMarginsFromFile(bool flag);
    void App_SaveMarginsToFile();
    void App_DeleteMarginEntryFromFile(const QString& name);
    void App_LoadAppListFromFile();
    void App_SaveAppListToFile();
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
    // Ties the margin wizard's and the identification page's controls to their handlers, makes
    // their value labels plain text and gives the picture buttons an accessible name and a
    // tooltip in the chosen language. The constructor calls it once; later calls do nothing.
    void setupFunctionControls();

private:
    enum class MarginsFileError { None, TooManyLines, NoComma, NotAnInteger, OutOfRange };
    QString marginsFilePath() const;
    QString marginsFileErrorText(MarginsFileError error, const QString& detail) const;
    // Whole-file reads and atomic writes; on failure `error` holds the description to show.
    bool readSettingsFile(const QString& path, QByteArray& content, QString& error) const;
    bool writeSettingsFile(const QString& path, const QByteArray& content, QString& error) const;
    void showFileError(const QString& description);
    // Margins that were read go into the labels as read and into the fields within their range;
    // a value the fields cannot hold is pulled to the nearer limit and told once per read.
    void showReadMargins(qint32 leftTenths, qint32 topTenths, bool setFields);
    void warnIfFieldsCannotHoldReadMargins();
    void applyFunctionControlTexts();
    bool functionControlsSetUp_ = false;
    qint32 marginsReadLeft_ = 0, marginsReadTop_ = 0;  // the last margins put into the fields
    bool marginsReadIntoFields_ = false;
    bool marginRangeWarned_ = false;

public:
    // --------------------------------------------- media settings (functions/MediaSettings.cpp)
    bool App_ReadSettings();
    void App_WriteSettings();
    void GetSettingsButton_Click();
    void SetSettingsButton_Click();
    void PPSCheckBox_CheckedChanged();
    void SkewToleranceCheckBox_CheckedChanged();
    void PreloadCheckBox_CheckedChanged();

    // ------------------------------- service routines and print job (functions/ServiceRoutines.cpp)
    void App_ExecuteServiceCommands(int int_ServiceType);
    void App_PenService(bool Auto_Intensity, int Intensity_Level);
    bool App_WritePCLFromResource(int ResourceID);
    void App_SkewPinchMove(int MoveDir);
    void APAButton_Click();
    void VizizuButton_Click();
    void PHServiceButton_Click();
    void NozzlePatternButton_Click();
    void NWConfigButton_Click();
    void StrongCleanButton_Click();
    void PageCountButton_Click();
    void SpitOnPaperButton_Click();
    void VezorStallButton_Click();
    // Connects the service buttons to their handlers; once, after buildControls.
    void wireServiceButtons();
    bool serviceRoutineRunning() const { return serviceRun_ != nullptr; }

private:
    // How the alignment routine ended: a marked exit also marks the margin labels.
    enum class AlignmentExit { Plain, Marked };
    enum class ServiceStop { None, Cancelled, Lost };
    // One run of the service frame. Only one exists at a time.
    struct ServiceRun {
        QString name;                        // the routine's button caption
        quint32 startTick = 0;
        bool printerSilent = false;          // the last device-ID reading failed
        quint32 silentSince = 0;             // tick of the first failed reading in a row
        ServiceStop stop = ServiceStop::None;
        ServiceProgress* progress = nullptr;  // shown once a long wait begins
        QList<QPair<QWidget*, bool>> lockedControls;  // disabled for the run, with their former state
    };
    std::unique_ptr<ServiceRun> serviceRun_;

    // functions/Alignment.cpp
    AlignmentExit App_PrintheadAlignment(int int_ServiceType);
    AlignmentExit alignmentAbort();

    // functions/ServiceRoutines.cpp
    void servicePageCount();
    void serviceReportPrint(int int_ServiceType);
    void serviceLockControls();
    void serviceUnlockControls();
    void serviceEndRun(bool switched, bool restored, qint32 savedLeft, qint32 savedTop);
    bool serviceStopped();
    void serviceNoteReading();
    void serviceUpdateProgress();
    void serviceShowProgress();
    // The waits of the routines: Printer_WaitForStateChange in slices of at most a second, so that
    // Cancel and a silent printer end the routine promptly. -1 once the routine must end.
    int serviceWait(int from, int to, quint32 limitMs);
    bool serviceWaitForIdle();
    bool serviceLetMessagesThrough();   // false once the routine must end
    bool servicePause(quint32 milliseconds);
    bool serviceRefreshMediaFlags();    // false once the routine must end
    MessageAnswer serviceMessage(const QString& text, MessageIcon icon, MessageButtons buttons);
    std::optional<qint32> serviceQueryNumber(const QByteArray& query);

public:

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loaded_ = false;
};
