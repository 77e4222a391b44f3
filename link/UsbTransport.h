#pragma once

// The chosen USB printer: the printer list, the path of the chosen printer and its I/O through
// the UsbBus seam. Settings files: link/SettingsFile.h.

#include "link/Transport.h"
#include "platform/SessionContext.h"
#include "platform/UsbBus.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>


class UsbTransport : public QObject, public Transport {
    Q_OBJECT

public:
    explicit UsbTransport(SessionContext& context, QObject* parent = nullptr);

    void EnumerateMultiUSBPorts(bool AutoUpdateList);
    void UpdateUSBDevPathForKVTSeries(int NumDevices, bool AutoUpdateList);
    bool RefreshUSBPort();
    bool USB_WriteCommandBytes(const QByteArray& DataStr);
    // ReadBuffer's size is its room; bytes beyond it are never written. Returns the count read.
    int USB_ReadBytes(QByteArray& ReadBuffer, int ReadSize);
    bool USB_WritePCLFileBytes(const QByteArray& DataBuff, qsizetype DataByteSize);
    bool USB_GetDeviceID(QString& DevIDBufferStr);
    // The window calls it whenever the printer list's chosen entry changes (index -1: none). A
    // different printer becomes the chosen one and usbPrinterChanged is emitted (the session saves
    // the port setting on it); the same entry again changes nothing.
    void USB_PrinterSelectionChanged(int index, const QString& entry);
    // The platform reported that the set of attached devices changed: the next presence test
    // re-reads the list.
    void USB_DeviceChangeDetected();

    // Opens a path through the USB seam. A node that exists but cannot be opened (no access,
    // held by another program) is told to the operator once, until the path opens again.
    std::unique_ptr<UsbDevice> openUsbPath(const QString& path);

    static constexpr int UsbPathSlots = 6;
    std::array<QString, UsbPathSlots> PrinterUSBDevFilePathArray;
    std::array<QString, UsbPathSlots> KVTSeriesUSBDevFilePathArray;
    QString PrinterDevFilePath;
    // The device-ID string the last listing read of the printer it chose again (empty when it
    // chose none), so that start-up need not read it a second time.
    QString ChosenPrinterListedDeviceId;
    QString UserSelectedUSBPrinterStr = QStringLiteral("Default");
    int USBPnPDetected = 0;
    bool USBRefreshInProgress = false;
    bool usbNoAccessTold = false;
    bool usbBusyTold = false;

    // The printer list as the window shows it: its entries and the chosen one (-1: none).
    QStringList USBPrinterList;
    int USBPrinterListIndex = -1;
    // The chosen entry's text, empty when none is chosen: what the port setting saves.
    QString USBPrinterListEntry() const;

    // Transport
    bool present() override;     // RefreshUSBPort
    QString deviceId() override; // USB_GetDeviceID
    bool write(const QByteArray& command) override;
    // USB_WriteCommandBytes, then USB_ReadBytes; -1 when the query did not go out.
    int exchange(const QByteArray& query, QByteArray& reply, int expectedSize) override;
    bool printJob(const QByteArray& job) override;
    bool queryNeedsIdlePrinter() const override { return true; }

signals:
    // The list was rebuilt: the window fills its list with `entries`, none chosen, without
    // treating that as a choice; then, when reselectedIndex >= 0, it chooses that entry as the
    // operator would (its handler runs once); the "select from the list" hint shows when
    // showSelectLabel.
    void usbListChanged(const QStringList& entries, int reselectedIndex, bool showSelectLabel);
    // The hint alone, at the start of each enumeration (the list stays as it is).
    void usbSelectLabelShown(bool shown);
    // Another printer was chosen: the port setting is saved, and margins read from the former
    // one no longer apply.
    void usbPrinterChanged();

private:
    SessionContext& context_;
};
