#pragma once

// Bookkeeping of one discovery probe and of the scan's progress, without sockets or widgets.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace lan {

inline constexpr int AddressTypeMulticast = 1;
inline constexpr int AddressTypeBroadcast = 2;
// Any other type is taken as broadcast, the scan's default.
QString discoveryDestination(int addressType);
// The notice shown before the probe goes out (a fixed English text).
QString discoveryNotice(int addressType);

// The senders of the probe's replies, each address once, in the order of its first answer.
class ResponderList {
public:
    // Room of the caller's list; the probe also stops listening after this many datagrams.
    static constexpr int Room = 8092;

    // Notes one datagram's sender. Returns false once Room datagrams are noted: stop listening.
    bool noteDatagram(const QString& senderAddress);
    const QStringList& addresses() const { return addresses_; }
    int datagramsNoted() const { return datagrams_; }
    bool full() const { return datagrams_ >= Room; }

private:
    QStringList addresses_;
    QSet<QString> seen_;
    int datagrams_ = 0;
};

// How far a scan has come, for the progress window: the probe's fixed wait first, then one
// family check per responder.
struct ScanProgress {
    static constexpr quint32 ProbeWaitMs = 5000;

    enum class Phase { Probe, Checks };
    Phase phase = Phase::Probe;
    quint32 probeElapsedMs = 0; // since the probe was sent
    int answered = 0;           // distinct responders so far
    int checksDone = 0;         // family checks finished
    int checksTotal = 0;        // responders to check

    // The bar: value out of maximum (the probe in milliseconds, the checks in addresses).
    int maximum() const;
    int value() const;
    // The line above the bar, from the two templates of the window's language:
    // probeTemplate with %1 seconds waited, %2 seconds in all, %3 hosts that answered;
    // checkTemplate with %1 the address being checked (1-based), %2 addresses in all.
    QString text(const QString& probeTemplate, const QString& checkTemplate) const;
};

} // namespace lan
