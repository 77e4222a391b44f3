#include "link/UsbTransport.h"
#include "link/CommandFrame.h"
#include "link/Connection.h"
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

LinkError linkErrorOf(UsbOpenError error) {
    switch (error) {
    case UsbOpenError::None:
        return LinkError::None;
    case UsbOpenError::PermissionDenied:
        return LinkError::NoAccess;
    case UsbOpenError::Busy:
        return LinkError::Busy;
    case UsbOpenError::PathTooLong:
        return LinkError::TooLong;
    case UsbOpenError::Absent:
    case UsbOpenError::Other:
        break;
    }
    return LinkError::Absent;
}

} // namespace

UsbTransport::UsbTransport(SessionContext& context, const Connection& owner, QObject* parent)
    : QObject(parent), context_(context), owner_(owner) {}

QString UsbTransport::chosenPath() const {
    return owner_.chosen().usbPath;
}

std::unique_ptr<UsbDevice> UsbTransport::openUsbPath(const QString& path, LinkError* error) {
    LinkError reason = LinkError::Absent;
    std::unique_ptr<UsbDevice> device;
    if (path.size() > UsbPrinterList::MaxPathLength) {
        reason = LinkError::TooLong;
    } else if (!path.isEmpty()) {
        UsbOpenError openError = UsbOpenError::None;
        device = context_.platform.usb.open(path, &openError);
        reason = device ? LinkError::None : linkErrorOf(openError);
    }
    if (reason == LinkError::None || reason == LinkError::NoAccess || reason == LinkError::Busy)
        emit usbPathOpened(reason, path);
    if (error)
        *error = reason;
    return device;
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
        KVTSeriesUSBDevFilePathArray[entries.size()] = PrinterUSBDevFilePathArray[i];
        entries.append(entry);
        deviceIds.append(deviceId);
    }
    USBPrinterList = entries;
    USBPrinterListIndex = -1;
    const QString chosenEntry = owner_.chosen().usbEntry;
    const int saved = AutoUpdateList ? int(entries.indexOf(chosenEntry)) : -1;
    ChosenPrinterListedDeviceId = saved >= 0 ? deviceIds[saved] : QString();
    if (saved >= 0)
        USBPrinterListIndex = saved;
    // The front end's handler of the re-selection runs inside this signal, before the path below
    // is taken, as it always has.
    emit usbListChanged(entries, saved, AutoUpdateList && !entries.isEmpty());
    if (saved >= 0) {
        context_.platform.events.processEvents();
        emit usbPrinterChosen(chosenEntry, KVTSeriesUSBDevFilePathArray[saved]);
    }
}

bool UsbTransport::RefreshUSBPort() {
    if (USBRefreshInProgress) {
        lastPresence_ = LinkError::Absent;
        return false;
    }
    USBRefreshInProgress = true;
    if (USBPnPDetected == 1) {
        EnumerateMultiUSBPorts(true);
        USBPnPDetected = 0;
    }
    const bool present = openUsbPath(chosenPath(), &lastPresence_) != nullptr;
    USBRefreshInProgress = false;
    return present;
}

LinkResult UsbTransport::USB_WriteCommandBytes(const QByteArray& DataStr) {
    const std::optional<QByteArray> frame = CommandFrame::frame(DataStr);
    if (!frame)
        return LinkResult::failed(LinkError::TooLong);
    LinkError error = LinkError::None;
    std::unique_ptr<UsbDevice> device = openUsbPath(chosenPath(), &error);
    if (!device)
        return LinkResult::failed(error);
    if (!device->write(*frame))
        return LinkResult::failed(LinkError::WriteFailed);
    LinkResult result;
    result.written = true;
    return result;
}

LinkResult UsbTransport::USB_ReadBytes(QByteArray& ReadBuffer, int ReadSize) {
    LinkError error = LinkError::None;
    std::unique_ptr<UsbDevice> device = openUsbPath(chosenPath(), &error);
    if (!device)
        return LinkResult::failed(error);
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
            total += n;
            last = context_.platform.clock.tickCount();
            if (ReadSize > 0 && total >= ReadSize)
                lastPass = true;
        }
        const quint32 since = context_.platform.clock.tickCount() - last;
        if (since > firstByteLimitMs && total == 0)
            lastPass = true;
        if (since > silenceLimitMs && total > 0)
            break;
        if (lastPass)
            break;
    }
    LinkResult result;
    result.count = stored;
    return result;
}

LinkResult UsbTransport::USB_WritePCLFileBytes(const QByteArray& DataBuff, qsizetype DataByteSize) {
    LinkError error = LinkError::None;
    std::unique_ptr<UsbDevice> device = openUsbPath(chosenPath(), &error);
    if (!device)
        return LinkResult::failed(error);
    const qsizetype size = qBound<qsizetype>(0, DataByteSize, DataBuff.size());
    const QByteArrayView job(DataBuff.constData(), size);
    LinkResult result;
    // No event turns here: the window stays responsive because the session has a thread of its
    // own, and a turn inside the job could start another operation on the device it holds.
    while (result.count < size) {
        const QByteArrayView piece = job.sliced(result.count, qMin(printJobPieceSize, size - result.count));
        qsizetype written = 0;
        const bool ok = device->write(piece, &written);
        result.count += qBound<qsizetype>(0, written, piece.size());
        if (!ok || written < piece.size()) {
            result.error = LinkError::WriteFailed;
            return result;
        }
    }
    return result;
}

LinkResult UsbTransport::USB_GetDeviceID(QString& DevIDBufferStr) {
    DevIDBufferStr.clear();
    LinkError error = LinkError::None;
    std::unique_ptr<UsbDevice> device = openUsbPath(chosenPath(), &error);
    if (!device)
        return LinkResult::failed(error);
    const std::optional<QByteArray> id = device->deviceId();
    if (!id)
        return LinkResult::failed(LinkError::WriteFailed);
    DevIDBufferStr = QString::fromLatin1(CommandFrame::commandText(*id));
    return {};
}

void UsbTransport::USB_PrinterSelectionChanged(int index, const QString& entry) {
    USBPrinterListIndex = index < 0 || index >= USBPrinterList.size() ? -1 : index;
    if (owner_.chosen().usbEntry == entry || index < 0)
        return;
    // A path only for an entry of the list: a choice beyond the slots keeps the former path.
    emit usbPrinterChosen(entry, index < UsbPathSlots ? KVTSeriesUSBDevFilePathArray[index] : chosenPath());
    emit usbPrinterChanged();
}

void UsbTransport::USB_DeviceChangeDetected() {
    if (USBPnPDetected == 0)
        USBPnPDetected = 1;
}

QString UsbTransport::USBPrinterListEntry() const {
    return USBPrinterListIndex < 0 ? QString() : USBPrinterList.value(USBPrinterListIndex);
}

LinkError UsbTransport::present() {
    RefreshUSBPort();
    return lastPresence_;
}

LinkResult UsbTransport::deviceId(QString& id) {
    return USB_GetDeviceID(id);
}

LinkResult UsbTransport::write(const QByteArray& command) {
    return USB_WriteCommandBytes(command);
}

LinkResult UsbTransport::exchange(const QByteArray& query, QByteArray& reply, int expectedSize) {
    const LinkResult sent = USB_WriteCommandBytes(query);
    if (!sent.ok())
        return sent;
    LinkResult read = USB_ReadBytes(reply, expectedSize);
    read.written = true;
    return read;
}

LinkResult UsbTransport::printJob(const QByteArray& job) {
    return USB_WritePCLFileBytes(job, job.size());
}
