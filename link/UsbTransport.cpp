#include "app/Form1.h"
#include "link/CommandFrame.h"
#include "link/UsbPrinterList.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int readChunkSize = 1024;
constexpr int printJobPieceSize = 256;
constexpr quint32 firstByteLimitMs = 1000;
constexpr quint32 silenceLimitMs = 500;

} // namespace

std::unique_ptr<UsbDevice> Form1::openUsbPath(const QString& path) {
    if (path.isEmpty() || path.size() > UsbPrinterList::MaxPathLength)
        return nullptr;
    UsbOpenError error = UsbOpenError::None;
    std::unique_ptr<UsbDevice> device = platform.usb.open(path, &error);
    if (device) {
        usbNoAccessTold = false;
        usbBusyTold = false;
        return device;
    }
    if (error == UsbOpenError::PermissionDenied && !usbNoAccessTold) {
        usbNoAccessTold = true;
        App_ShowMessage(Text("String_UsbNoAccess").arg(path), MessageBoxCaption, MessageIcon::Warning);
    } else if (error == UsbOpenError::Busy && !usbBusyTold) {
        usbBusyTold = true;
        App_ShowMessage(Text("String_UsbBusy").arg(path), MessageBoxCaption, MessageIcon::Warning);
    }
    return nullptr;
}

void Form1::EnumerateMultiUSBPorts(bool AutoUpdateList) {
    UsbSelectFromListLabel->hide();
    const std::optional<QStringList> paths = platform.usb.presentPrinterPaths();
    if (!paths)
        return;
    int count = 0;
    for (const QString& path : *paths) {
        if (count == UsbPathSlots)
            break;
        // A path that does not fit a slot is refused; the enumeration moves on.
        if (path.isEmpty() || path.size() > UsbPrinterList::MaxPathLength)
            continue;
        PrinterUSBDevFilePathArray[count++] = path;
    }
    UpdateUSBDevPathForKVTSeries(count, AutoUpdateList);
}

void Form1::UpdateUSBDevPathForKVTSeries(int NumDevices, bool AutoUpdateList) {
    {
        // Rebuilding the list is no choice of the operator: the handler runs only for the
        // re-selection below.
        const QSignalBlocker blocker(USBPrinterListComboBox);
        USBPrinterListComboBox->clear();
        int k = 0;
        for (int i = 0; i < qBound(0, NumDevices, int(UsbPathSlots)); ++i) {
            std::unique_ptr<UsbDevice> device = openUsbPath(PrinterUSBDevFilePathArray[i]);
            if (!device)
                continue;
            const std::optional<QByteArray> id = device->deviceId();
            if (!id || id->isEmpty())
                continue;
            const QString entry =
                UsbPrinterList::entryText(QString::fromLatin1(CommandFrame::commandText(*id)));
            if (!UsbPrinterList::isListed(entry))
                continue;
            USBPrinterListComboBox->addItem(entry);
            KVTSeriesUSBDevFilePathArray[k++] = PrinterUSBDevFilePathArray[i];
        }
        USBPrinterListComboBox->setCurrentIndex(-1);
    }
    if (!AutoUpdateList)
        return;
    if (USBPrinterListComboBox->count() == 0) {
        UsbSelectFromListLabel->hide();
        return;
    }
    const int saved = USBPrinterListComboBox->findText(UserSelectedUSBPrinterStr,
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (saved >= 0) {
        USBPrinterListComboBox->setCurrentIndex(saved);
        platform.events.processEvents();
        PrinterDevFilePath = KVTSeriesUSBDevFilePathArray[saved];
    }
    UsbSelectFromListLabel->show();
}

bool Form1::RefreshUSBPort() {
    if (USBRefreshInProgress)
        return false;
    USBRefreshInProgress = true;
    if (USBPnPDetected == 1) {
        EnumerateMultiUSBPorts(true);
        USBPnPDetected = 0;
    }
    const bool present = openUsbPath(PrinterDevFilePath) != nullptr;
    USBRefreshInProgress = false;
    return present;
}

bool Form1::USB_WriteCommandBytes(const QByteArray& DataStr) {
    const std::optional<QByteArray> frame = CommandFrame::frame(DataStr);
    if (!frame) {
        App_ShowMessage(Text("String_CommandTooLong")
                            .arg(CommandFrame::commandText(DataStr).size())
                            .arg(CommandFrame::MaxCommandLength),
                        Text("DialogErrorText"), MessageIcon::Error);
        return false;
    }
    std::unique_ptr<UsbDevice> device = openUsbPath(PrinterDevFilePath);
    if (!device)
        return false;
    if (!device->write(*frame)) {
        App_ShowMessage(Text("USBErrorMsg"), Text("DialogErrorText"), MessageIcon::Error);
        return false;
    }
    return true;
}

int Form1::USB_ReadBytes(QByteArray& ReadBuffer, int ReadSize) {
    std::unique_ptr<UsbDevice> device = openUsbPath(PrinterDevFilePath);
    if (!device) {
        App_ShowMessage(Text("USBErrorMsg"), Text("DialogErrorText"), MessageIcon::Error);
        return -1;
    }
    const qsizetype room = ReadBuffer.size();
    qsizetype stored = 0;
    qsizetype total = 0;
    quint32 last = platform.clock.tickCount();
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
            last = platform.clock.tickCount();
            if (ReadSize > 0 && total >= ReadSize)
                lastPass = true;
        }
        const quint32 since = platform.clock.tickCount() - last;
        if (since > firstByteLimitMs && total == 0)
            lastPass = true;
        if (since > silenceLimitMs && total > 0)
            break;
        if (lastPass)
            break;
    }
    return int(stored);
}

bool Form1::USB_WritePCLFileBytes(const QByteArray& DataBuff, qsizetype DataByteSize) {
    std::unique_ptr<UsbDevice> device = openUsbPath(PrinterDevFilePath);
    if (!device)
        return false;
    const qsizetype size = qBound<qsizetype>(0, DataByteSize, DataBuff.size());
    const qsizetype pieces = size <= printJobPieceSize ? 0 : size / printJobPieceSize;
    const qsizetype remainder = size <= printJobPieceSize ? size : size % printJobPieceSize;
    for (qsizetype i = 0; i < pieces; ++i) {
        platform.events.processEvents();
        if (!device->write(DataBuff.mid(i * printJobPieceSize, printJobPieceSize)))
            return false;
        platform.events.processEvents();
    }
    platform.events.processEvents();
    // The last piece counts like the others: a job of one piece would otherwise never fail.
    return remainder == 0 || device->write(DataBuff.mid(pieces * printJobPieceSize, remainder));
}

bool Form1::USB_GetDeviceID(QString& DevIDBufferStr) {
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

void Form1::USBPrinterListComboBox_SelectedIndexChanged() {
    if (UserSelectedUSBPrinterStr != USBPrinterListComboBox->currentText())
        USB_PrinterSelectionChanged();
    Printer_GetIPAddress();
}

void Form1::USB_PrinterSelectionChanged() {
    const int index = USBPrinterListComboBox->currentIndex();
    if (UserSelectedUSBPrinterStr == USBPrinterListComboBox->currentText() || index < 0)
        return;
    UserSelectedUSBPrinterStr = USBPrinterListComboBox->currentText();
    if (index < UsbPathSlots)
        PrinterDevFilePath = KVTSeriesUSBDevFilePathArray[index];
    App_SavePortSettingsToDisc();
    LeftMarginValLabel->setText(QStringLiteral("x.x"));
    TopMarginValLabel->setText(QStringLiteral("y.y"));
}

void Form1::UsbEnumerateButton_Click() {
    EnumerateMultiUSBPorts(true);
}

void Form1::connectUsbControls() {
    connect(USBPrinterListComboBox, &QComboBox::currentIndexChanged, this,
            &Form1::USBPrinterListComboBox_SelectedIndexChanged, Qt::UniqueConnection);
    connect(UsbEnumerateButton, &QPushButton::clicked, this, &Form1::UsbEnumerateButton_Click,
            Qt::UniqueConnection);
}
