#include "link/Connection.h"
#include "link/PortSettings.h"
#include "link/SettingsFile.h"
#include "link/TcpTransport.h"
#include "link/UsbTransport.h"
#include "state/MachineStateTable.h"
#include "state/PrinterStatus.h"

#include <QDir>
#include <QFile>

namespace {
constexpr quint32 printingBeforeStatusPageMs = 3000;
constexpr qint64 portSettingReadLimit = 64 * 1024; // one line; anything longer is no setting of ours

QString portSettingPath(const QString& settingsPath) {
    return settingsPath + QStringLiteral("PortSetting.txt");
}
} // namespace

Connection::Connection(SessionContext& context, UsbTransport& usb, TcpTransport& tcp, PrinterStatus& status,
                       QObject* parent)
    : QObject(parent), context_(context), usb_(usb), tcp_(tcp), status_(status) {
    if (TrafficTrace::logEnabled()) {
        logRecorder_ = std::make_unique<TrafficRecorder>(context.platform.clock, TrafficRecorder::Sink());
        logRecorder_->addObserver(&logTrace_);
        setRecorder(nullptr);
    }
}

Connection::~Connection() {
    // A front end's recorder may outlive the session: it must not tell a log that is gone.
    if (recorder_)
        recorder_->removeObserver(&logTrace_);
}

void Connection::choosePort(PortKind kind) {
    port = kind;
    App_ShowPortConnectionLogo(false);
}

void Connection::setRecorder(TrafficRecorder* recorder) {
    if (recorder_ && recorder_ != logRecorder_.get())
        recorder_->removeObserver(&logTrace_);
    if (!recorder)
        recorder = logRecorder_.get();
    else if (logRecorder_)
        recorder->addObserver(&logTrace_);
    recorder_ = recorder;
    recordedUsb_.reset(recorder ? new RecordingTransport(usb_, traffic::Port::Usb, *recorder) : nullptr);
    recordedLan_.reset(recorder ? new RecordingTransport(tcp_, traffic::Port::Lan, *recorder) : nullptr);
}

Transport* Connection::transport() {
    switch (port) {
    case PortKind::Usb:
        return recordedUsb_ ? static_cast<Transport*>(recordedUsb_.get()) : &usb_;
    case PortKind::Lan:
        return recordedLan_ ? static_cast<Transport*>(recordedLan_.get()) : &tcp_;
    case PortKind::None:
        break;
    }
    return nullptr;
}

bool Connection::App_RefreshPrinterPort() {
    Transport* chosen = transport();
    if (chosen && chosen->present()) {
        emit printerNameLook(StatusLook::Plain);
        App_ShowPortConnectionLogo(true);
        USBDiconnectSoundPlayed = false;
        return true;
    }
    App_ShowPortConnectionLogo(false);
    emit printerNameLook(StatusLook::NotFound);
    emit printerNotFound(context_.Text("PrinterNotFoundText"));
    if (!USBDiconnectSoundPlayed) {
        context_.platform.sounds.informationSound();
        USBDiconnectSoundPlayed = true;
    }
    return false;
}

void Connection::App_ShowPortConnectionLogo(bool PrinterConnection) {
    if (port == PortKind::None)
        return;
    emit portLogoShown(port, PrinterConnection);
    context_.platform.events.processEvents();
}

QString Connection::acceptedDeviceId(const QString& deviceId) {
    // Whatever answers without the manufacturer key first is not a printer we can read.
    return deviceId.startsWith(u"MFG:") ? deviceId : QString();
}

int Connection::GetDeviceID(QString& DevIDBufferStr) {
    if (Transport* chosen = transport())
        DevIDBufferStr = chosen->deviceId();
    DevIDBufferStr = acceptedDeviceId(DevIDBufferStr);
    return int(DevIDBufferStr.size());
}

bool Connection::App_UpdateDevIDStatus() {
    if (!App_RefreshPrinterPort()) {
        silentReadings_ = 0; // "not found" is said already
        return false;
    }
    GetDeviceID(status_.state.PrinterDevIDStr);
    if (status_.state.PrinterDevIDStr.isEmpty()) {
        // The address may answer ping while the printer itself is off: the last state and
        // name must not stand as if they were current.
        if (++silentReadings_ >= SilentReadingsTold) {
            emit printerNameLook(StatusLook::NotFound);
            emit printerNotFound(context_.Text("String_PrinterNoAnswer"));
        }
        return false;
    }
    silentReadings_ = 0;
    status_.Printer_GetPrinterName(false);
    if (!status_.Printer_DetectSupportedPrinter())
        return false;
    status_.Printer_GetPrinterMS(false);
    status_.Printer_GetPrintheadStatus(false);
    return true;
}

void Connection::App_SetConnected(bool connected) {
    emit mainMenuButtonsActivated(connected);
    if (Connected == connected)
        return;
    Connected = connected;
    emit connectedChanged(connected);
}

void Connection::App_DevIDPollEventHandler() {
    context_.platform.events.processEvents();

    const bool updated = App_UpdateDevIDStatus();
    const int state = status_.state.Printer_MachineState;
    App_SetConnected(updated && state == machinestate::Idle);

    if (StatusPageShown) {
        // A run that has just read the device ID fills the page from that string, not a second reading.
        status_.showPrinterStatusInfo(!updated);
        EventHandlerWaitStarted = false;
    } else if (state == machinestate::PrintingJob || state == machinestate::PrintingReports) {
        const quint32 now = context_.platform.clock.tickCount();
        if (!EventHandlerWaitStarted) {
            EventHandlerStartTick = now;
            EventHandlerWaitStarted = true;
        } else if (quint32(now - EventHandlerStartTick) > printingBeforeStatusPageMs) {
            emit statusPageWanted();
            EventHandlerWaitStarted = false;
        }
    } else {
        EventHandlerWaitStarted = false;
    }
}

void Connection::App_LoadPortSettingsFromDisc() {
    const QString path = portSettingPath(context_.settingsPath);
    if (!QFile::exists(path)) {
        // First run: nothing chosen yet, so the operator starts on the printer-selection page.
        usb_.UserSelectedUSBPrinterStr = QStringLiteral("Default");
        tcp_.SNMPAgentIPAddressStr.clear();
        emit printerSelectionPageWanted();
        return;
    }
    QByteArray bytes;
    QString error;
    if (!readSettingsFile(path, bytes, error, portSettingReadLimit)) {
        context_.App_ShowMessage(context_.Text("String_FileNotRead").arg(path, error), context_.Text("ExceptionError"),
                                 MessageIcon::Error);
        return;
    }
    const auto setting = parsePortSettingLine(portSettingFirstLine(bytes));
    if (!setting)
        return;
    if (setting->port == PortSetting::Port::Usb) {
        usb_.UserSelectedUSBPrinterStr = setting->value;
        port = PortKind::Usb;
    } else {
        tcp_.SNMPAgentIPAddressStr = setting->value;
        port = PortKind::Lan;
    }
    emit portChosen(port);
}

void Connection::App_SavePortSettingsToDisc() {
    const QString folder = context_.settingsPath.isEmpty() ? QStringLiteral(".") : context_.settingsPath;
    if (!QDir().mkpath(folder))
        return;
    QByteArray bytes;
    if (port == PortKind::Usb)
        bytes = portSettingFileBytes({PortSetting::Port::Usb, usb_.USBPrinterListEntry()});
    else if (port == PortKind::Lan)
        bytes = portSettingFileBytes({PortSetting::Port::Eth, tcp_.SNMPAgentIPAddressStr});

    const QString path = portSettingPath(context_.settingsPath);
    if (const std::optional<FileFault> fault = saveFileAtomically(path, bytes))
        context_.App_ShowMessage(context_.Text("String_FileNotSaved").arg(path, fault->reason()),
                                 context_.Text("ExceptionError"), MessageIcon::Error);
}
