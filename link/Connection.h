#pragma once

// The chosen port and the printer on it: presence, device ID, the poll, and the port setting
// file. transport() is the one place that picks USB or the LAN. Settings files:
// link/SettingsFile.h.

#include "link/RecordingTransport.h"
#include "link/TrafficTrace.h"
#include "link/Transport.h"
#include "platform/SessionContext.h"
#include "state/DeviceIdSource.h"
#include "state/StatusLook.h"

#include <QObject>
#include <QString>

class PrinterStatus;
class TcpTransport;
class UsbTransport;

enum class PortKind { None, Usb, Lan };

// The printer the operator chose, on each port. One value, owned by the connection and changed
// only through it; the transports read it at each call.
struct ChosenPrinter {
    PortKind port = PortKind::Usb;
    // The USB list entry chosen (what the port setting keeps); "Default" until one is.
    QString usbEntry = QStringLiteral("Default");
    QString usbPath;    // its device path; empty: none
    QString lanAddress; // the LAN printer's dotted address; empty: none chosen
    bool operator==(const ChosenPrinter&) const = default;
};

class Connection : public QObject, public DeviceIdSource {
    Q_OBJECT

public:
    Connection(SessionContext& context, UsbTransport& usb, TcpTransport& tcp, PrinterStatus& status,
               QObject* parent = nullptr);
    ~Connection() override;

    // ---------------------------------------------------------------- the chosen printer
    const ChosenPrinter& chosen() const { return chosen_; }
    // Chosen by the front end's port choice and by App_LoadPortSettingsFromDisc. USB until then,
    // as the window's choice starts.
    PortKind port() const { return chosen_.port; }
    // The front end's port choice: the port, then the logo of an unconnected printer on it.
    void choosePort(PortKind kind);
    // The port alone, before anything is shown (the window's start).
    void setPort(PortKind kind);
    // The USB printer of a list entry and its path (the list's choice, a command-line target);
    // the path alone keeps the entry.
    void chooseUsbPrinter(const QString& entry, const QString& path);
    void chooseUsbPath(const QString& path);
    // The LAN printer at a dotted address (discovery, manual connection, a command-line target).
    void chooseLanPrinter(const QString& address);
    // No printer chosen on either port: the entry "Default" and no address (before the port
    // setting is read).
    void clearChosenPrinters();

    // ---------------------------------------------------------------- the chosen transport
    // The transport of the chosen port, asked at each operation; nullptr when none is chosen.
    Transport* transport();
    // While a recorder is set, transport() hands out the chosen port's transport behind it, so
    // that every reading, command and job is noted; nullptr ends the recording. While the
    // logging category lcLinkTrace is on (when the connection is built), the recorder set also
    // feeds that log, and a recorder of the connection's own, keeping no lines, does while none is.
    void setRecorder(TrafficRecorder* recorder);
    // The recorder the transports note into (the front end's or the protocol log's), for the LAN
    // exchanges that pass no transport; nullptr when there is none.
    TrafficRecorder* recorder() const { return recorder_; }

    // The presence test: the port pictures and the status bar follow it; a printer that is not
    // there is told once by its sound. presence() keeps its reason.
    bool App_RefreshPrinterPort();
    LinkError presence() const { return presence_; }
    // A command, a query with its reply, and a print job to the chosen printer, each told to the
    // operator by its reason (the transport tells nothing). See Transport for the results.
    LinkResult sendCommand(const QByteArray& command);
    LinkResult sendQuery(const QByteArray& query, QByteArray& reply, int expectedSize);
    LinkResult sendPrintJob(const QByteArray& job);
    // A USB node found but refused (no access, held by another program) is told once, until a
    // path opens again; these say whether it has been.
    bool usbNoAccessTold() const { return usbNoAccessTold_; }
    bool usbBusyTold() const { return usbBusyTold_; }
    // Emits portLogoShown for the chosen port (nothing when none is chosen), then lets the front
    // end repaint.
    void App_ShowPortConnectionLogo(bool PrinterConnection);
    int GetDeviceID(QString& DevIDBufferStr) override;
    // A device-ID string as the session takes it: empty unless it starts with the manufacturer key.
    static QString acceptedDeviceId(const QString& deviceId);
    bool App_UpdateDevIDStatus();
    // One run of the device-ID poll; the front end's timer calls it, stopped meanwhile.
    void App_DevIDPollEventHandler();
    void App_LoadPortSettingsFromDisc();
    void App_SavePortSettingsToDisc();

    bool Connected = false;
    bool USBDiconnectSoundPlayed = false;
    quint32 EventHandlerStartTick = 0;
    bool EventHandlerWaitStarted = false;
    // Told by the front end: its status page is the one shown, so the poll refreshes it.
    bool StatusPageShown = false;

    // Device-ID readings in a row that brought nothing although the port answered; from the
    // third on the status bar says the printer does not answer.
    static constexpr int SilentReadingsTold = 3;
    int silentReadings() const { return silentReadings_; }

signals:
    // The port pictures and groups: the chosen port's group enabled, the other's disabled, the
    // chosen port's connected or disconnected picture shown and the other port's hidden. On the
    // LAN the list's "select" hint shows while the list has entries and none is chosen.
    void portLogoShown(PortKind port, bool connected);
    // At each presence test: Plain when the printer of the port answered, NotFound when not.
    void printerNameLook(StatusLook look);
    // The printer is absent or does not answer: the name label shows `text`, the machine-state
    // label is cleared.
    void printerNotFound(const QString& text);
    // Each poll run: whether the printer is there, of the family and idle (the main menu's
    // buttons and the pages that need a printer follow it).
    void mainMenuButtonsActivated(bool activate);
    // Connected changed (the tab strip is repainted on a change only).
    void connectedChanged(bool connected);
    // The printer has been printing for more than three seconds while another page is shown.
    void statusPageWanted();
    // First run, no port setting yet: the operator starts on the printer-selection page.
    void printerSelectionPageWanted();
    // The port setting file chose a port: the front end shows it as chosen.
    void portChosen(PortKind port);

private:
    void App_SetConnected(bool connected);
    void tellUsbPath(LinkError reason, const QString& path);
    void tellLink(const LinkResult& result, const QByteArray& command, bool query);
    void tellPrintJob(const LinkResult& result, qsizetype size);
    QString socketErrorText(int error) const;

    ChosenPrinter chosen_;
    LinkError presence_ = LinkError::None;
    bool usbNoAccessTold_ = false;
    bool usbBusyTold_ = false;
    int silentReadings_ = 0;
    TrafficRecorder* recorder_ = nullptr;
    TrafficTrace logTrace_ = TrafficTrace::toLog();
    std::unique_ptr<TrafficRecorder> logRecorder_;
    std::unique_ptr<RecordingTransport> recordedUsb_;
    std::unique_ptr<RecordingTransport> recordedLan_;

    SessionContext& context_;
    UsbTransport& usb_;
    TcpTransport& tcp_;
    PrinterStatus& status_;
};
