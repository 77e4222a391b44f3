#pragma once

// The USB printers: the printer list and the I/O with the chosen one through the UsbBus seam.
// The chosen entry and path belong to the connection (Connection::chosen()); the list asks for a
// change of them by its signals. Settings files: link/SettingsFile.h.

#include "link/Transport.h"
#include "platform/SessionContext.h"
#include "platform/UsbBus.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class Connection;

class UsbTransport : public QObject, public Transport {
    Q_OBJECT

public:
    // `owner` holds the chosen printer; it is read at each call, never kept.
    UsbTransport(SessionContext& context, const Connection& owner, QObject* parent = nullptr);

    void EnumerateMultiUSBPorts(bool AutoUpdateList);
    void UpdateUSBDevPathForKVTSeries(int NumDevices, bool AutoUpdateList);
    // The window calls it whenever the printer list's chosen entry changes (index -1: none). A
    // different printer becomes the chosen one (usbPrinterChosen, then usbPrinterChanged: the
    // session saves the port setting on it); the same entry again changes nothing.
    void USB_PrinterSelectionChanged(int index, const QString& entry);
    // The platform reported that the set of attached devices changed: the next presence test
    // re-reads the list.
    void USB_DeviceChangeDetected();

    static constexpr int UsbPathSlots = 6;
    std::array<QString, UsbPathSlots> PrinterUSBDevFilePathArray;
    std::array<QString, UsbPathSlots> KVTSeriesUSBDevFilePathArray;
    // The device-ID string the last listing read of the printer it chose again (empty when it
    // chose none), so that start-up need not read it a second time.
    QString ChosenPrinterListedDeviceId;
    int USBPnPDetected = 0;
    bool USBRefreshInProgress = false;

    // The printer list as the window shows it: its entries and the chosen one (-1: none).
    QStringList USBPrinterList;
    int USBPrinterListIndex = -1;
    // The chosen entry's text, empty when none is chosen: what the port setting saves.
    QString USBPrinterListEntry() const;

    // Transport
    // RefreshUSBPort: re-reads the list after a device change, then opens the chosen path.
    LinkError present() override;
    LinkResult deviceId(QString& id) override;
    LinkResult write(const QByteArray& command) override;
    // The command, then the reply read with its time rules: the first byte within 1 s, the end
    // after 500 ms of silence.
    LinkResult exchange(const QByteArray& query, QByteArray& reply, int expectedSize) override;
    // In 64 KiB pieces straight from the job's bytes; a piece the printer does not take ends the
    // job (WriteFailed) with the count that went through.
    LinkResult printJob(const QByteArray& job) override;
    bool queryNeedsIdlePrinter() const override { return true; }

signals:
    // The list was rebuilt: the window fills its list with `entries`, none chosen, without
    // treating that as a choice; then, when reselectedIndex >= 0, it chooses that entry as the
    // operator would (its handler runs once); the "select from the list" hint shows when
    // showSelectLabel.
    void usbListChanged(const QStringList& entries, int reselectedIndex, bool showSelectLabel);
    // The hint alone, at the start of each enumeration (the list stays as it is).
    void usbSelectLabelShown(bool shown);
    // The list chose the printer at `path` for `entry`: the connection takes it as the chosen one.
    void usbPrinterChosen(const QString& entry, const QString& path);
    // Another printer was chosen: the port setting is saved, and margins read from the former
    // one no longer apply.
    void usbPrinterChanged();
    // A present node could not be opened (NoAccess or Busy), or a path opened again (None): the
    // connection tells the first refusal of a kind once.
    void usbPathOpened(LinkError reason, const QString& path);

private:
    bool RefreshUSBPort();
    LinkResult USB_WriteCommandBytes(const QByteArray& DataStr);
    // ReadBuffer's size is its room; bytes beyond it are never written. `count`: the count read.
    LinkResult USB_ReadBytes(QByteArray& ReadBuffer, int ReadSize);
    LinkResult USB_WritePCLFileBytes(const QByteArray& DataBuff, qsizetype DataByteSize);
    LinkResult USB_GetDeviceID(QString& DevIDBufferStr);
    // Opens a path through the USB seam; nullptr with the reason in `error`.
    std::unique_ptr<UsbDevice> openUsbPath(const QString& path, LinkError* error = nullptr);
    QString chosenPath() const;

    SessionContext& context_;
    const Connection& owner_;
    LinkError lastPresence_ = LinkError::None;
};
