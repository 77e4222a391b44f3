/*
 * Lists the printers found on USB and carries commands, replies and print jobs between the session
 * and the chosen one. A device change only sets USBPnPDetected; the next presence test then
 * enumerates the paths, reads the device IDs and turns the accepted ones into list entries with a
 * parallel array of paths. Choosing an entry, or finding the saved one again, sets
 * PrinterDevFilePath, which the I/O methods open afresh for each operation and release when their
 * local device pointer goes out of scope.
 */
#include "link/UsbTransport.h"
#include "link/CommandFrame.h"
#include "link/UsbPrinterList.h"

namespace {

constexpr int readChunkSize = 1024;
// Eight of the printer driver's 8 KiB transfers: one system call per piece, and pieces small
// enough for the device's write bound.
constexpr qsizetype printJobPieceSize = 64 * 1024;
// Both limits are tested only after a device read has returned, so a read that blocks adds its own
// time to them.
constexpr quint32 firstByteLimitMs = 1000;
constexpr quint32 silenceLimitMs = 500;

} // namespace

UsbTransport::UsbTransport(SessionContext& context, QObject* parent)
    : QObject(parent), context_(context) {}

// Returns null without a message for an empty path, a path over 255 characters, or a failure other
// than no access and busy.
std::unique_ptr<UsbDevice> UsbTransport::openUsbPath(const QString& path) {
    if (path.isEmpty() || path.size() > UsbPrinterList::MaxPathLength)
        return nullptr;
    UsbOpenError error = UsbOpenError::None;
    std::unique_ptr<UsbDevice> device = context_.platform.usb.open(path, &error);
    if (device) {
        // Without the two flags, each presence test on a refused printer would show its message
        // again. A successful open, on whichever path, arms both messages anew.
        usbNoAccessTold = false;
        usbBusyTold = false;
        return device;
    }
    if (error == UsbOpenError::PermissionDenied && !usbNoAccessTold) {
        usbNoAccessTold = true;
        context_.App_ShowMessage(context_.Text("String_UsbNoAccess").arg(path), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
    } else if (error == UsbOpenError::Busy && !usbBusyTold) {
        usbBusyTold = true;
        context_.App_ShowMessage(context_.Text("String_UsbBusy").arg(path), context_.MessageBoxCaption,
                                 MessageIcon::Warning);
    }
    return nullptr;
}

void UsbTransport::EnumerateMultiUSBPorts(bool AutoUpdateList) {
    emit usbSelectLabelShown(false);
    // No value means the enumeration gave no result, and the list and its paths stay as they are.
    // An empty list of paths is a result: it goes on and empties the printer list.
    const std::optional<QStringList> paths = context_.platform.usb.presentPrinterPaths();
    if (!paths)
        return;
    int count = 0;
    for (const QString& path : *paths) {
        if (count == UsbPathSlots)
            break;
        // A path that does not fit a slot is refused; the enumeration moves on.
        if (path.isEmpty() || path.size() > UsbPrinterList::MaxPathLength)
            continue;
        // The count moves on only for an accepted path, so the slots fill without gaps. Slots from
        // count on may still hold paths of an earlier listing, which is why the count is passed
        // along.
        PrinterUSBDevFilePathArray[count++] = path;
    }
    UpdateUSBDevPathForKVTSeries(count, AutoUpdateList);
}

void UsbTransport::UpdateUSBDevPathForKVTSeries(int NumDevices, bool AutoUpdateList) {
    QStringList entries;
    QStringList deviceIds;
    for (int i = 0; i < qBound(0, NumDevices, int(UsbPathSlots)); ++i) {
        std::unique_ptr<UsbDevice> device = openUsbPath(PrinterUSBDevFilePathArray[i]);
        if (!device)
            continue;
        const std::optional<QByteArray> id = device->deviceId();
        if (!id || id->isEmpty())
            continue;
        const QString deviceId = QString::fromLatin1(CommandFrame::commandText(*id));
        const QString entry = UsbPrinterList::entryText(deviceId);
        if (!UsbPrinterList::isListed(entry))
            continue;
        // entries.size() is read before the append, so path and entry share one index. If slot 1
        // of three is skipped, slot 2's path lands at index 1 beside the second entry. The index
        // never passes i, so it stays within the array.
        KVTSeriesUSBDevFilePathArray[entries.size()] = PrinterUSBDevFilePathArray[i];
        entries.append(entry);
        deviceIds.append(deviceId);
    }
    USBPrinterList = entries;
    USBPrinterListIndex = -1;
    // The saved choice is found by its exact entry text, and the first of two equal entries wins.
    // With AutoUpdateList false nothing is chosen again.
    const int saved = AutoUpdateList ? int(entries.indexOf(UserSelectedUSBPrinterStr)) : -1;
    ChosenPrinterListedDeviceId = saved >= 0 ? deviceIds[saved] : QString();
    if (saved >= 0)
        USBPrinterListIndex = saved;
    // The front end's handler of the re-selection runs inside this signal, before the path below
    // is taken, as it always has.
    emit usbListChanged(entries, saved, AutoUpdateList && !entries.isEmpty());
    // The same printer may have come back under another path. USB_PrinterSelectionChanged returns
    // early for an unchanged entry text, so the new path has to be taken here. When the saved
    // entry is not listed, PrinterDevFilePath keeps its value.
    if (saved >= 0) {
        context_.platform.events.processEvents();
        PrinterDevFilePath = KVTSeriesUSBDevFilePathArray[saved];
    }
}

bool UsbTransport::RefreshUSBPort() {
    // The listing below emits signals and turns the event loop, so a presence test can arrive
    // while one is running. The nested call answers false instead of rebuilding the list under the
    // outer one.
    if (USBRefreshInProgress)
        return false;
    USBRefreshInProgress = true;
    if (USBPnPDetected == 1) {
        EnumerateMultiUSBPorts(true);
        USBPnPDetected = 0;
    }
    // Present means that the path opens now; the temporary device is released at the end of this
    // statement.
    const bool present = openUsbPath(PrinterDevFilePath) != nullptr;
    USBRefreshInProgress = false;
    return present;
}

bool UsbTransport::USB_WriteCommandBytes(const QByteArray& DataStr) {
    // The frame is built before the device is opened, so a command that is too long is refused
    // even when no printer is attached.
    const std::optional<QByteArray> frame = CommandFrame::frame(DataStr);
    if (!frame) {
        context_.App_ShowMessage(context_.Text("String_CommandTooLong")
                                     .arg(CommandFrame::commandText(DataStr).size())
                                     .arg(CommandFrame::MaxCommandLength),
                                 context_.Text("DialogErrorText"), MessageIcon::Error);
        return false;
    }
    std::unique_ptr<UsbDevice> device = openUsbPath(PrinterDevFilePath);
    if (!device)
        return false;
    if (!device->write(*frame)) {
        context_.App_ShowMessage(context_.Text("USBErrorMsg"), context_.Text("DialogErrorText"),
                                 MessageIcon::Error);
        return false;
    }
    return true;
}

// Returns -1 only when the path does not open. Silence or a read error ends the loop with the
// count stored so far, which may be 0.
int UsbTransport::USB_ReadBytes(QByteArray& ReadBuffer, int ReadSize) {
    std::unique_ptr<UsbDevice> device = openUsbPath(PrinterDevFilePath);
    if (!device) {
        context_.App_ShowMessage(context_.Text("USBErrorMsg"), context_.Text("DialogErrorText"),
                                 MessageIcon::Error);
        return -1;
    }
    const qsizetype room = ReadBuffer.size();
    qsizetype stored = 0;
    qsizetype total = 0;
    quint32 last = context_.platform.clock.tickCount();
    char chunk[readChunkSize];
    for (;;) {
        bool lastPass = false;
        const int n = device->read(chunk, readChunkSize);
        if (n < 0) {
            lastPass = true;
        } else if (n > 0) {
            // Bytes beyond the caller's room are dropped, never written past it.
            const qsizetype fits = qMin<qsizetype>(n, room - stored);
            std::copy(chunk, chunk + fits, ReadBuffer.data() + stored);
            stored += fits;
            // The total counts dropped bytes too, so ReadSize refers to what the printer sent.
            // With room for 4, a ReadSize of 6 and 6 bytes arriving, 4 are stored, the read ends
            // and 4 is returned. A ReadSize of 0 or less leaves the end to the silence limit.
            total += n;
            last = context_.platform.clock.tickCount();
            if (ReadSize > 0 && total >= ReadSize)
                lastPass = true;
        }
        // The quint32 difference survives a wrap of a 32-bit counter: from 0xFFFFFF00 to
        // 0x00000100 it gives 512.
        const quint32 since = context_.platform.clock.tickCount() - last;
        if (since > firstByteLimitMs && total == 0)
            lastPass = true;
        if (since > silenceLimitMs && total > 0)
            break;
        if (lastPass)
            break;
    }
    return int(stored);
}

bool UsbTransport::USB_WritePCLFileBytes(const QByteArray& DataBuff, qsizetype DataByteSize) {
    std::unique_ptr<UsbDevice> device = openUsbPath(PrinterDevFilePath);
    if (!device)
        return false;
    // DataByteSize is held within the buffer, so the view cannot reach past it. A size of 0 writes
    // nothing and returns true once the device has opened.
    const qsizetype size = qBound<qsizetype>(0, DataByteSize, DataBuff.size());
    const QByteArrayView job(DataBuff.constData(), size);
    qsizetype sent = 0;
    // No event turns here: the window stays responsive because the session has a thread of its
    // own, and a turn inside the job could start another operation on the device it holds.
    while (sent < size) {
        // A job of 150000 bytes goes out as pieces of 65536, 65536 and 18928.
        const QByteArrayView piece = job.sliced(sent, qMin(printJobPieceSize, size - sent));
        qsizetype written = 0;
        const bool ok = device->write(piece, &written);
        sent += qBound<qsizetype>(0, written, piece.size());
        // A short write ends the job even when the device reported success; the remainder is not
        // retried. The bounded sum above keeps the count in the message between 0 and size.
        if (!ok || written < piece.size()) {
            context_.App_ShowMessage(context_.Text("String_PrintJobStalled").arg(sent).arg(size),
                                     context_.Text("DialogErrorText"), MessageIcon::Error);
            return false;
        }
    }
    return true;
}

bool UsbTransport::USB_GetDeviceID(QString& DevIDBufferStr) {
    // Cleared first, so a failure leaves an empty string and not the ID of an earlier call;
    // deviceId() relies on this.
    DevIDBufferStr.clear();
    std::unique_ptr<UsbDevice> device = openUsbPath(PrinterDevFilePath);
    if (!device)
        return false;
    const std::optional<QByteArray> id = device->deviceId();
    if (!id)
        return false;
    DevIDBufferStr = QString::fromLatin1(CommandFrame::commandText(*id));
    return true;
}

void UsbTransport::USB_PrinterSelectionChanged(int index, const QString& entry) {
    USBPrinterListIndex = index < 0 || index >= USBPrinterList.size() ? -1 : index;
    // Losing the selection (index -1) clears only the index: the last chosen text and path stay,
    // so the next listing can find that printer again.
    if (UserSelectedUSBPrinterStr == entry || index < 0)
        return;
    UserSelectedUSBPrinterStr = entry;
    if (index < UsbPathSlots)
        PrinterDevFilePath = KVTSeriesUSBDevFilePathArray[index];
    emit usbPrinterChanged();
}

void UsbTransport::USB_DeviceChangeDetected() {
    if (USBPnPDetected == 0)
        USBPnPDetected = 1;
}

QString UsbTransport::USBPrinterListEntry() const {
    return USBPrinterListIndex < 0 ? QString() : USBPrinterList.value(USBPrinterListIndex);
}

bool UsbTransport::present() {
    return RefreshUSBPort();
}

QString UsbTransport::deviceId() {
    QString id;
    USB_GetDeviceID(id);
    return id;
}

bool UsbTransport::write(const QByteArray& command) {
    return USB_WriteCommandBytes(command);
}

int UsbTransport::exchange(const QByteArray& query, QByteArray& reply, int expectedSize) {
    // The query's device is released before USB_ReadBytes opens the same path again for the reply.
    if (!USB_WriteCommandBytes(query))
        return -1;
    return USB_ReadBytes(reply, expectedSize);
}

bool UsbTransport::printJob(const QByteArray& job) {
    return USB_WritePCLFileBytes(job, job.size());
}
