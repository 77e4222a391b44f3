#pragma once

// Finding the family's printers on the LAN and choosing one: the scan (an SNMP probe to the
// broadcast address or the multicast group, then a family check of every responder), the list
// of found printers ("serial > address") and the choice of an entry. No widgets: the list, the
// "select from the list" hint and the pause of the device-ID poll leave as signals, the scan's
// progress and Cancel go through the operator.

#include "link/Outcome.h"
#include "net/DiscoveryProbe.h" // lan::AddressTypeBroadcast, lan::AddressTypeMulticast

#include <QObject>
#include <QString>
#include <QStringList>

struct SessionContext;
class Connection;
class LanAccess;
class TcpTransport;

class Discovery : public QObject {
    Q_OBJECT

public:
    Discovery(SessionContext& context, LanAccess& lan, TcpTransport& tcp, Connection& connection,
              OutcomeLog& outcomes);

    // The scan: the notice, the probe, a family check of every responder, with the progress
    // window and its Cancel. `enum_AddressType` is lan::AddressTypeBroadcast or
    // lan::AddressTypeMulticast (the window's Broadcast/Multicast choice). The list is cleared
    // first and lists what was found, with nothing selected. Done with `printersFound` (the list,
    // also of a scan cancelled or failed on the way); Refused NoAdapter (told, nothing sent)
    // without an active IPv4 adapter, AlreadyRunning while a scan runs; Cancelled; Failed with
    // the step Socket (the system's words in `detail`, told).
    Outcome Eth_ScanPrinters(int enum_AddressType);
    // The probe alone: the addresses that answered, each once, in order of first answer. Shows
    // progress only within a scan.
    int Eth_SNMPDiscoverPrinterBroadcast(QStringList& str_SrvlocReplyIPArray, int enum_AddressType);
    // The operator chose entry `index` of the list (-1: none). A printer that answers a ping
    // becomes the active LAN printer and is saved as the port setting; otherwise nothing changes.
    void Eth_ConnectSelectedEthDevice(int index);
    // At start-up: the saved LAN printer, when it answers, is of the family and nothing is
    // selected yet, is listed and selected.
    void Eth_AutoConnectEthDevice();
    // The manual connection's entry: the list holds it alone, the hint shows, and it is selected.
    void listAloneAndSelect(const QString& entry);

    // The list as the window's EthSelectComboBox shows it.
    QStringList EthEntries;
    int EthSelectedIndex = -1;
    bool scanRunning = false;
    // True while a LAN operation runs that the device-ID poll must not interrupt.
    bool pollPaused() const { return pollPauses_ > 0; }

signals:
    // The list changed (entries and the selected index, -1 for none). The window fills its list
    // without taking that as the operator's choice (signals blocked).
    void lanListChanged(const QStringList& entries, int selectedIndex);
    // The "select a printer from the list" hint (EthSelectFromListLabel) shows or hides.
    void selectHintChanged(bool visible);
    // A scan began (the window disables its Scan button) or ended.
    void scanRunningChanged(bool running);
    // The device-ID poll stops for a LAN operation (paused true) and, if it ran before, starts
    // again when it ends (false). Nested operations pause once.
    void pollPauseChanged(bool paused);
    // Another LAN printer became the active one; the margin labels show the unknown texts.
    void lanPrinterChosen(const QString& address);

private:
    class PollPause;
    bool showScanProgress(const QString& text, int value, int maximum);
    void hideScanProgress();
    // The probe out of the adapter `adapterText` ("address>mask"): Done, or Failed Socket (told;
    // the responders until a receive error stay).
    Outcome probe(const QString& adapterText, QStringList& responders, int addressType);
    // The family check of every responder, side by side on one socket; lists the family's
    // printers in the order of the responders. Done, Cancelled, or Failed Socket.
    Outcome checkFamily(const QStringList& responders);
    // The probe and its answers, in the recording when one is made (they pass no transport).
    void noteProbe(qint64 ms, int addressType, const QStringList& answers);
    void setList(const QStringList& entries, int selectedIndex);
    // Selects the first entry; the choice is taken once.
    void selectFirstDiscoveredEntry();

    SessionContext& context_;
    LanAccess& lan_;
    TcpTransport& tcp_;
    Connection& connection_;
    OutcomeLog& outcomes_;
    int pollPauses_ = 0;
    bool progressShown_ = false;
    // What the last probe dropped: answers to no probe of ours, senders beyond the list's room.
    int probeForeign_ = 0;
    int probeLeftOut_ = 0;
};
