/*
 * Sends presence tests, commands, queries and print jobs to the transport of the chosen port, and
 * turns their results into signals and operator messages. Settings, list choices and discovery
 * change chosen_, and transport() looks at it again for each operation, so a port change takes
 * effect at the next call. A poll run tests the port, reads the device ID, then the name, family
 * and state, and stops at the first step that fails. Several steps process events or emit signals,
 * so other code can run, and change the choice, in the middle of a call.
 */
#include "link/Connection.h"
#include "link/CommandFrame.h"
#include "link/PortSettings.h"
#include "link/SettingsFile.h"
#include "link/TcpTransport.h"
#include "link/UsbTransport.h"
#include "state/MachineStateTable.h"
#include "state/PrinterStatus.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace {
constexpr quint32 printingBeforeStatusPageMs = 3000;
constexpr qint64 portSettingReadLimit = 64 * 1024; // one line; anything longer is no setting of ours

// No separator is added, so settingsPath must end with one or be empty: an empty path gives
// "PortSetting.txt" in the working directory.
QString portSettingPath(const QString& settingsPath) {
    return settingsPath + QStringLiteral("PortSetting.txt");
}
} // namespace

Connection::Connection(SessionContext& context, UsbTransport& usb, TcpTransport& tcp, PrinterStatus& status,
                       QObject* parent)
    : QObject(parent), context_(context), usb_(usb), tcp_(tcp), status_(status) {
    // The list's choices become the chosen printer; a refused node is told here, not by the list.
    connect(&usb_, &UsbTransport::usbPrinterChosen, this,
            [this](const QString& entry, const QString& path) { chooseUsbPrinter(entry, path); });
    connect(&usb_, &UsbTransport::usbPathOpened, this, &Connection::tellUsbPath);
    if (TrafficTrace::logEnabled()) {
        logRecorder_ = std::make_unique<TrafficRecorder>(context.platform.clock, TrafficRecorder::Sink());
        logRecorder_->addObserver(&logTrace_);
        // Null selects the log recorder just made, so both transports are wrapped from the start.
        // The recorder must exist and have its observer before this call.
        setRecorder(nullptr);
    }
}

// recorder_ is not owned when a front end set it, so that recorder must still exist here, or have
// been replaced through setRecorder before it was destroyed. The connection's own recorder is a
// member and is still alive in this body.
Connection::~Connection() {
    // A front end's recorder may outlive the session: it must not tell a log that is gone.
    if (recorder_)
        recorder_->removeObserver(&logTrace_);
}

// The picture starts as disconnected because nothing has tested the new port yet; the next
// App_RefreshPrinterPort corrects it.
void Connection::choosePort(PortKind kind) {
    chosen_.port = kind;
    App_ShowPortConnectionLogo(false);
}

void Connection::setPort(PortKind kind) {
    chosen_.port = kind;
}

void Connection::chooseUsbPrinter(const QString& entry, const QString& path) {
    chosen_.usbEntry = entry;
    chosen_.usbPath = path;
}

void Connection::chooseUsbPath(const QString& path) {
    chosen_.usbPath = path;
}

void Connection::chooseLanPrinter(const QString& address) {
    chosen_.lanAddress = address;
}

// The port and usbPath keep their values; only the entry and the address are reset.
void Connection::clearChosenPrinters() {
    chosen_.usbEntry = QStringLiteral("Default");
    chosen_.lanAddress.clear();
}

void Connection::setRecorder(TrafficRecorder* recorder) {
    // The log recorder got its observer once, in the constructor, and keeps it while a front end's
    // recorder takes its place. Removing it here would leave the log silent after the switch back.
    if (recorder_ && recorder_ != logRecorder_.get())
        recorder_->removeObserver(&logTrace_);
    if (!recorder)
        recorder = logRecorder_.get();
    else if (logRecorder_)
        recorder->addObserver(&logTrace_);
    recorder_ = recorder;
    // Each wrapper is bound to one recorder, so a change of recorder needs new wrappers. This
    // destroys the old ones: a pointer got earlier from transport() may dangle, so fetch it again
    // and do not switch recorders during an exchange.
    recordedUsb_.reset(recorder ? new RecordingTransport(usb_, traffic::Port::Usb, *recorder) : nullptr);
    recordedLan_.reset(recorder ? new RecordingTransport(tcp_, traffic::Port::Lan, *recorder) : nullptr);
}

Transport* Connection::transport() {
    switch (chosen_.port) {
    case PortKind::Usb:
        return recordedUsb_ ? static_cast<Transport*>(recordedUsb_.get()) : &usb_;
    case PortKind::Lan:
        return recordedLan_ ? static_cast<Transport*>(recordedLan_.get()) : &tcp_;
    case PortKind::None:
        break;
    }
    // Reached for PortKind::None; callers must test for null before use.
    return nullptr;
}

bool Connection::App_RefreshPrinterPort() {
    Transport* chosen = transport();
    // No chosen port counts as Absent, so it takes the same not-found path as a missing printer.
    presence_ = chosen ? chosen->present() : LinkError::Absent;
    if (presence_ == LinkError::None) {
        emit printerNameLook(StatusLook::Plain);
        App_ShowPortConnectionLogo(true);
        // Only a successful test arms the sound again, so a printer that stays away is heard once
        // however often the poll runs.
        USBDiconnectSoundPlayed = false;
        return true;
    }
    App_ShowPortConnectionLogo(false);
    emit printerNameLook(StatusLook::NotFound);
    emit printerNotFound(
        context_.Text(presence_ == LinkError::NoAdapter ? "String_NoActiveAdapter" : "PrinterNotFoundText"));
    if (!USBDiconnectSoundPlayed) {
        context_.platform.sounds.informationSound();
        USBDiconnectSoundPlayed = true;
    }
    return false;
}

void Connection::App_ShowPortConnectionLogo(bool PrinterConnection) {
    if (chosen_.port == PortKind::None)
        return;
    emit portLogoShown(chosen_.port, PrinterConnection);
    // Slots and timers may run here, before the caller continues.
    context_.platform.events.processEvents();
}

QString Connection::acceptedDeviceId(const QString& deviceId) {
    // Whatever answers without the manufacturer key first is not a printer we can read.
    return deviceId.startsWith(u"MFG:") ? deviceId : QString();
}

// Returns the number of characters accepted; 0 means there is no usable device ID.
int Connection::GetDeviceID(QString& DevIDBufferStr) {
    if (Transport* chosen = transport())
        chosen->deviceId(DevIDBufferStr);
    DevIDBufferStr = acceptedDeviceId(DevIDBufferStr);
    return int(DevIDBufferStr.size());
}

bool Connection::App_UpdateDevIDStatus() {
    if (!App_RefreshPrinterPort()) {
        // Only silence on a port that is present counts, so an absent port starts the count
        // afresh.
        silentReadings_ = 0; // "not found" is said already
        return false;
    }
    status_.readDeviceId();
    if (status_.state.PrinterDevIDStr.isEmpty()) {
        // The address may answer ping while the printer itself is off: the last state and
        // name must not stand as if they were current.
        if (++silentReadings_ >= SilentReadingsTold) {
            // The presence test above has just emitted Plain, so NotFound must follow in each
            // silent run from the third on, not in the third alone. Silent runs one and two leave
            // the label text as it was.
            emit printerNameLook(StatusLook::NotFound);
            emit printerNotFound(context_.Text("String_PrinterNoAnswer"));
        }
        return false;
    }
    // A printer of another family has answered too, so it ends the silence even though the run
    // then returns false.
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
    // Stored before the signal, so a slot that reads Connected sees the new value.
    Connected = connected;
    emit connectedChanged(connected);
}

void Connection::App_DevIDPollEventHandler() {
    context_.platform.events.processEvents();

    const bool updated = App_UpdateDevIDStatus();
    const int state = status_.state.Printer_MachineState;
    // After a failed update the state may be left from an earlier run, so Idle alone does not
    // prove that a printer is there.
    App_SetConnected(updated && state == machinestate::Idle);

    if (StatusPageShown) {
        // A run that has just read the device ID fills the page from that string, not a second reading.
        status_.showPrinterStatusInfo(!updated);
        EventHandlerWaitStarted = false;
    } else if (state == machinestate::PrintingJob || state == machinestate::PrintingReports) {
        const quint32 now = context_.platform.clock.tickCount();
        if (!EventHandlerWaitStarted) {
            EventHandlerStartTick = now;
            // The first printing run only notes the time. With a start at tick 10000, a run at
            // 13000 is still too early and one at 13001 asks for the page. The unsigned difference
            // survives the counter's wrap: start 4294967000 and now 3000 give 3296.
            EventHandlerWaitStarted = true;
        } else if (quint32(now - EventHandlerStartTick) > printingBeforeStatusPageMs) {
            emit statusPageWanted();
            // If the page is not shown after the signal, the next printing run starts a new wait
            // instead of asking in every run.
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
        clearChosenPrinters();
        emit printerSelectionPageWanted();
        return;
    }
    QByteArray bytes;
    QString error;
    if (!readSettingsFile(path, bytes, error, portSettingReadLimit)) {
        context_.App_ShowMessage(context_.Text("String_FileNotRead").arg(path, error),
                                 context_.Text("ExceptionError"), MessageIcon::Error);
        // The choice made so far stays in force, as it does below when the line cannot be parsed;
        // portChosen is emitted in neither case.
        return;
    }
    const auto setting = parsePortSettingLine(portSettingFirstLine(bytes));
    if (!setting)
        return;
    // Only the named port's value is replaced. For USB that is the list entry; usbPath is not set
    // here.
    if (setting->port == PortSetting::Port::Usb) {
        chosen_.usbEntry = setting->value;
        chosen_.port = PortKind::Usb;
    } else {
        chosen_.lanAddress = setting->value;
        chosen_.port = PortKind::Lan;
    }
    // Emitted last, so that a slot reading chosen() finds the port and its value already matching.
    emit portChosen(chosen_.port);
}

void Connection::App_SavePortSettingsToDisc() {
    // mkpath needs a name, and "." is the folder that portSettingPath means by an empty path.
    const QString folder = context_.settingsPath.isEmpty() ? QStringLiteral(".") : context_.settingsPath;
    if (!QDir().mkpath(folder))
        return;
    // Stays empty when no port is chosen.
    QByteArray bytes;
    if (chosen_.port == PortKind::Usb)
        bytes = portSettingFileBytes({PortSetting::Port::Usb, usb_.USBPrinterListEntry()});
    else if (chosen_.port == PortKind::Lan)
        bytes = portSettingFileBytes({PortSetting::Port::Eth, chosen_.lanAddress});

    const QString path = portSettingPath(context_.settingsPath);
    if (const std::optional<FileFault> fault = saveFileAtomically(path, bytes))
        context_.App_ShowMessage(context_.Text("String_FileNotSaved").arg(path, fault->reason()),
                                 context_.Text("ExceptionError"), MessageIcon::Error);
}

// ------------------------------------------------------------ what the operator is told

void Connection::tellUsbPath(LinkError reason, const QString& path) {
    // Each reason has its own flag: NoAccess followed by Busy gives two messages, NoAccess twice
    // gives one. Only a path that opens clears both; other reasons change nothing.
    if (reason == LinkError::None) {
        usbNoAccessTold_ = false;
        usbBusyTold_ = false;
    } else if (reason == LinkError::NoAccess && !usbNoAccessTold_) {
        usbNoAccessTold_ = true;
        context_.App_ShowMessage(context_.Text("String_UsbNoAccess").arg(path), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
    } else if (reason == LinkError::Busy && !usbBusyTold_) {
        usbBusyTold_ = true;
        context_.App_ShowMessage(context_.Text("String_UsbBusy").arg(path), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
    }
}

QString Connection::socketErrorText(int error) const {
    // This code is told as a malformed address, with the text the operator chose, since the
    // system's wording would not show what to correct.
    if (error == EDESTADDRREQ)
        return context_.Text("String_NotAnIPv4Address").arg(chosen_.lanAddress);
    return QString::fromLocal8Bit(std::strerror(error));
}

void Connection::tellLink(const LinkResult& result, const QByteArray& command, bool query) {
    const QString caption = context_.Text("DialogErrorText");
    // Tested before the port because the limit is the same on both. The size is counted up to the
    // first zero byte, so a 240-byte text is reported as 240 against 233.
    if (result.error == LinkError::TooLong) {
        context_.App_ShowMessage(context_.Text("String_CommandTooLong")
                                     .arg(CommandFrame::commandText(command).size())
                                     .arg(CommandFrame::MaxCommandLength),
                                 caption, MessageIcon::Error);
        return;
    }
    if (chosen_.port == PortKind::Usb) {
        // A node that did not open was told when it was opened; a query whose reply could not be
        // read, or a write the device did not take, is told as a USB error.
        if (result.error == LinkError::WriteFailed || (query && result.written && !result.ok()))
            context_.App_ShowMessage(context_.Text("USBErrorMsg"), caption, MessageIcon::Error);
        return;
    }
    // With a system error set, NoAddress goes on to the socket text below instead, which can name
    // the address.
    if (result.error == LinkError::NoAddress && result.systemError == 0) {
        context_.App_ShowMessage(context_.Text("EmptyIPText"), caption, MessageIcon::Error);
        return;
    }
    // A time-out is the printer's silence: the caller tells what it means.
    if (result.systemError != 0 && result.error != LinkError::TimeOut)
        context_.App_ShowMessage((query ? QStringLiteral("SocketException: ") : QString()) +
                                     socketErrorText(result.systemError),
                                 caption, MessageIcon::Error);
    // Independent of the test above: a failed close is told after a successful exchange as well,
    // and can follow another message.
    if (result.closeFailed)
        context_.App_ShowMessage(context_.Text("SocketCloseErrorText"), caption, MessageIcon::Error);
}

void Connection::tellPrintJob(const LinkResult& result, qsizetype size) {
    if (result.ok())
        return;
    // Both ports use this text: the bytes that went out, then the job's full size, such as 4096 of
    // 10000.
    const QString stalled = context_.Text("String_PrintJobStalled").arg(result.count).arg(size);
    if (chosen_.port == PortKind::Usb) {
        if (result.error == LinkError::WriteFailed)
            context_.App_ShowMessage(stalled, context_.Text("DialogErrorText"), MessageIcon::Error);
        return;
    }
    if (result.error == LinkError::NoAddress && result.systemError == 0) {
        context_.App_ShowMessage(context_.Text("EmptyIPText"), context_.Text("DialogErrorText"),
                                 MessageIcon::Error);
        return;
    }
    const QString caption = QStringLiteral("Exception");
    // A time-out after some bytes is told as a stalled job with its progress. With a count of 0
    // there is no progress to show, so the system's error text is used; unlike tellLink, this
    // method does not leave time-outs to the caller.
    if (result.error == LinkError::TimeOut && result.count > 0)
        context_.App_ShowMessage(stalled, caption, MessageIcon::Error);
    else
        context_.App_ShowMessage(socketErrorText(result.systemError), caption, MessageIcon::Error);
}

LinkResult Connection::sendCommand(const QByteArray& command) {
    Transport* chosen = transport();
    if (!chosen)
        return LinkResult::failed(LinkError::Absent);
    const LinkResult result = chosen->write(command);
    // The operator has been told by the time the result is returned, so callers use it to choose
    // their next step, not to show the same error again. A missing transport returns earlier,
    // without a message.
    tellLink(result, command, false);
    return result;
}

// The caller sizes reply beforehand; Printer_GetResponse gives it four bytes more than
// expectedSize. On failure, result.written separates a query that never went out from one whose
// reply failed.
LinkResult Connection::sendQuery(const QByteArray& query, QByteArray& reply, int expectedSize) {
    Transport* chosen = transport();
    if (!chosen)
        return LinkResult::failed(LinkError::Absent);
    const LinkResult result = chosen->exchange(query, reply, expectedSize);
    tellLink(result, query, true);
    return result;
}

LinkResult Connection::sendPrintJob(const QByteArray& job) {
    Transport* chosen = transport();
    if (!chosen)
        return LinkResult::failed(LinkError::Absent);
    const LinkResult result = chosen->printJob(job);
    // Takes the full job size because the result holds only the count reached.
    tellPrintJob(result, job.size());
    return result;
}
