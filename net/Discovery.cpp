/*
 * Scans the LAN for printers of the family and makes one of them the active printer. A scan sends
 * one SNMP request, gathers the addresses that answer, asks each responder for its device ID and
 * lists those that give a family serial number. The probe and the family checks each run on their
 * own socket, with callbacks that collect replies, send more requests and show the progress.
 * Choosing an entry pings its address, hands it to the connection and saves the port setting. The
 * progress step handles pending events, so state such as scanRunning and the poll pause count must
 * be set before it runs.
 */
#include "net/Discovery.h"
#include "BuildSettings.h"
#include "link/Connection.h"
#include "link/TcpTransport.h"
#include "net/IpTextRules.h"
#include "net/LanAccess.h"
#include "net/NetLogging.h"
#include "net/SnmpMessage.h"
#include "net/SnmpSocket.h"
#include "platform/SessionContext.h"
#include "state/DeviceId.h"

#include <QMap>

#include <exception>
#include <optional>

namespace {

constexpr int probeReceiveTimeoutMs = 2000;
constexpr int checkReceiveTimeoutMs = 500; // the device-ID query's
// The family checks: requests sent at a time between two looks at the replies, the pause while
// none waits, and how often the progress (and Cancel) is shown.
constexpr int checkSendBurst = 256;
constexpr quint32 checkPauseMs = 10;
// The idle callback runs far more often than this, so the progress window is redrawn at most about
// five times a second while sending and list updates keep the faster pace.
constexpr quint32 progressEveryMs = 200;

QString faultText(const std::exception& fault) {
    return QString::fromLocal8Bit(fault.what());
}

// A socket step of the scan that failed, with the system's words (told already).
Outcome socketFailure(const QString& fault, LinkError error = LinkError::SocketError) {
    Outcome failed = Outcome::failed(FailedStep::Socket, error);
    failed.detail = fault;
    return failed;
}

// Number 5 with the description "x" gives "Error = 5 Exception:x". The same text goes to the
// operator's message and to the outcome's detail.
QString receiveErrorText(const SnmpSocket::ReceiveError& error) {
    return QStringLiteral("Error = %1 Exception:%2").arg(error.number).arg(error.description);
}

} // namespace

// Stops the device-ID poll for the length of a LAN operation; the window restarts it only if it
// ran. An operation within another pauses nothing more.
class Discovery::PollPause {
public:
    explicit PollPause(Discovery& discovery) : discovery_(discovery) {
        // Only the step from 0 to 1 emits. When a second pause is made inside the first the count
        // goes 1 to 2 in silence, and back from 2 to 1 in silence too; the outermost destructor,
        // reaching 0, lets the poll go on.
        if (discovery_.pollPauses_++ == 0)
            emit discovery_.pollPauseChanged(true);
    }
    ~PollPause() {
        if (--discovery_.pollPauses_ == 0)
            emit discovery_.pollPauseChanged(false);
    }
    // A copy would lower the count a second time for a single increase and end the pause too
    // early.
    PollPause(const PollPause&) = delete;
    PollPause& operator=(const PollPause&) = delete;

private:
    Discovery& discovery_;
};

Discovery::Discovery(SessionContext& context, LanAccess& lan, TcpTransport& tcp, Connection& connection,
                     OutcomeLog& outcomes)
    : context_(context), lan_(lan), tcp_(tcp), connection_(connection), outcomes_(outcomes) {}

// Both fields are set before the signal goes out, so a slot that reads them from this object sees
// the same state as the signal's arguments.
void Discovery::setList(const QStringList& entries, int selectedIndex) {
    EthEntries = entries;
    EthSelectedIndex = selectedIndex;
    emit lanListChanged(EthEntries, EthSelectedIndex);
}

// Returns true to go on and false once Cancel was asked for. The events are handled between
// showing and asking, because a click on Cancel has to be delivered before cancelRequested can
// report it.
bool Discovery::showScanProgress(const QString& text, int value, int maximum) {
    context_.op.showProgress(ProgressRequest{context_.Text("String_ScanProgressCaption"), text, value,
                                             maximum, context_.Text("String_CancelButton")});
    progressShown_ = true;
    context_.platform.events.processEvents();
    return !context_.op.cancelRequested();
}

// Does nothing unless a progress was shown, so both the normal path and the exception path of a
// scan may call it. Clearing the flag also keeps a Cancel left from this scan from counting in the
// next one.
void Discovery::hideScanProgress() {
    if (!progressShown_)
        return;
    progressShown_ = false;
    context_.op.hideProgress();
}

// The running test comes before the list is cleared, so a refused second call leaves the first
// scan's list alone. scanRunning is raised before any event is handled, because an event handled
// during the scan could call this method again.
Outcome Discovery::Eth_ScanPrinters(int enum_AddressType) {
    OutcomeLog::Scope scope(outcomes_, Operation::Discovery);
    if (scanRunning)
        return scope.finish(Outcome::refused(Refusal::AlreadyRunning));
    scanRunning = true;
    setList({}, -1);
    emit scanRunningChanged(true);
    context_.op.beginWait();
    context_.platform.events.processEvents();
    Outcome outcome;
    {
        // The inner block ends the pause before the end of the scan is announced, on the exception
        // path as well.
        PollPause pause(*this);
        try {
            context_.App_ShowMessage(lan::discoveryNotice(enum_AddressType), QString());
            // An empty text means that no adapter is active. The scan then sends nothing and ends
            // as a refusal, which keeps its own message below apart from the "no printers" one.
            const QString adapterText = lan_.takeLocalAdapterForExchange();
            bool cancelled = false;
            if (adapterText.isEmpty()) {
                // Nothing could go out: "no printers" would not be true.
                outcome = Outcome::refused(Refusal::NoAdapter);
            } else {
                QStringList responders;
                outcome = probe(adapterText, responders, enum_AddressType);

                // A Cancel counts only for the progress of this scan.
                cancelled = progressShown_ && context_.op.cancelRequested();
                // The checks also run after a probe that failed with a receive error, since the
                // responders gathered until then are kept. With no responders there is nothing to
                // check, and the probe's outcome stands.
                if (!cancelled && !responders.isEmpty()) {
                    const Outcome checked = checkFamily(responders);
                    cancelled = checked.kind == OutcomeKind::Cancelled;
                    // The first failure stays what the scan tells.
                    if (outcome || cancelled)
                        outcome = checked;
                }
                if (cancelled)
                    outcome = Outcome::cancelled();
            }
            hideScanProgress();

            // The list decides here, not the outcome: a scan that was cancelled or failed after
            // finding a printer still shows the hint and gives no "no printers" message.
            if (!EthEntries.isEmpty()) {
                emit selectHintChanged(true);
            } else {
                emit selectHintChanged(false);
                if (outcome.refusal == Refusal::NoAdapter)
                    context_.App_ShowMessage(context_.Text("String_NoActiveAdapter"),
                                             context_.MessageBoxCaption, MessageIcon::Warning);
                // After Cancel the operator knows why nothing is listed.
                else if (!cancelled)
                    context_.App_ShowMessage(context_.Text("String_NoNWPrinters"), context_.MessageBoxCaption,
                                             MessageIcon::Information);
            }
        } catch (const std::exception& fault) {
            // The throw may have skipped the earlier call, and the progress must be gone before
            // the message is shown.
            hideScanProgress();
            context_.App_ShowMessage(faultText(fault), context_.MessageBoxCaption, MessageIcon::Error);
            outcome = Outcome::failed(FailedStep::None);
            outcome.detail = faultText(fault);
        }
    }
    emit scanRunningChanged(false);
    context_.op.endWait();
    scanRunning = false;
    context_.platform.events.processEvents();
    // Set last and for each kind of outcome that gets this far, so a cancelled or failed scan also
    // reports what it had listed.
    outcome.printersFound = EthEntries;
    return scope.finish(outcome);
}

// Returns the number of responders. It is 0 as well when no adapter is active, when the probe
// could not go out and after an exception, so the count alone does not tell these apart.
int Discovery::Eth_SNMPDiscoverPrinterBroadcast(QStringList& str_SrvlocReplyIPArray, int enum_AddressType) {
    str_SrvlocReplyIPArray.clear();
    try {
        const QString adapterText = lan_.takeLocalAdapterForExchange();
        if (!adapterText.isEmpty())
            probe(adapterText, str_SrvlocReplyIPArray, enum_AddressType);
    } catch (const std::exception& fault) {
        context_.App_ShowMessage(faultText(fault), context_.MessageBoxCaption, MessageIcon::Error);
        str_SrvlocReplyIPArray.clear();
    }
    return int(str_SrvlocReplyIPArray.size());
}

// Sends one request and then listens for the whole wait, because the number of printers that will
// answer is unknown. A Cancel ends the wait early but still returns Done; Eth_ScanPrinters asks
// the operator object itself to learn of it.
Outcome Discovery::probe(const QString& adapterText, QStringList& str_SrvlocReplyIPArray,
                         int enum_AddressType) {
    str_SrvlocReplyIPArray.clear();
    SnmpSocket::RequestSocket socket;
    QString fault;
    // The group is reached through the adapter the socket is bound to.
    if (!socket.open(SnmpSocket::adapterAddress(adapterText), probeReceiveTimeoutMs, fault,
                     SnmpSocket::MulticastInterface::BoundAdapter)) {
        context_.App_ShowMessage(fault, context_.MessageBoxCaption, MessageIcon::Error);
        return socketFailure(fault);
    }
    switch (socket.send(lan::discoveryDestination(enum_AddressType),
                        SnmpMessage::discoveryRequest(BuildSettings::snmpCommunity), fault)) {
    case SnmpSocket::SendOutcome::Failed:
        context_.App_ShowMessage(fault, context_.MessageBoxCaption, MessageIcon::Error);
        return socketFailure(fault);
    case SnmpSocket::SendOutcome::Short:
        // Not told on its own: the scan's "no printers" follows.
        return socketFailure(QString(), LinkError::WriteFailed);
    case SnmpSocket::SendOutcome::Sent:
        break;
    }

    // Taken right after the request left and before the wait, so that the recording, written once
    // the wait is over, carries the time of the probe.
    const qint64 probeMs = connection_.recorder() ? connection_.recorder()->elapsed() : 0;
    lan::ResponderList responders;
    lan::ScanProgress progress;
    const QString probeText = context_.Text("String_ScanProgressProbe");
    const std::optional<SnmpSocket::ReceiveError> error = socket.poll(
        context_.platform.clock, lan::ScanProgress::ProbeWaitMs,
        [&](const SnmpSocket::Datagram& datagram) {
            // Only an answer to this probe names a responder; the rest are counted and dropped.
            if (SnmpMessage::responseRequestId(datagram.bytes) == SnmpMessage::SingleRequestId)
                responders.noteDatagram(datagram.sender);
            else
                responders.noteForeign();
            return SnmpSocket::Verdict::Continue;
        },
        [&](quint32 elapsedMs) {
            progress.probeElapsedMs = elapsedMs;
            progress.answered = int(responders.addresses().size());
            // Outside a scan (a benchmark, a test) the probe shows no progress.
            const bool goOn = !scanRunning || showScanProgress(progress.text(probeText, {}), progress.value(),
                                                               progress.maximum());
            return goOn ? SnmpSocket::Verdict::Continue : SnmpSocket::Verdict::Stop;
        });
    if (error)
        context_.App_ShowMessage(receiveErrorText(*error), QString(), MessageIcon::Error);
    // Copied before the error decides the return value, so the answers received ahead of a receive
    // error reach the caller.
    str_SrvlocReplyIPArray = responders.addresses();
    // Kept in members because checkFamily reports them in its one summary line, after this method
    // has returned.
    probeForeign_ = responders.foreignDatagrams();
    probeLeftOut_ = responders.sendersLeftOut();
    noteProbe(probeMs, enum_AddressType, str_SrvlocReplyIPArray);
    return error ? socketFailure(receiveErrorText(*error)) : Outcome::done();
}

// Keeps several requests under way at once and matches each reply to its responder by request id
// and sender. The index into `responders` is the key throughout: for the request ids, the device
// IDs, the list entries and the recording.
Outcome Discovery::checkFamily(const QStringList& responders) {
    const int count = int(responders.size());
    lan::ScanProgress progress;
    progress.phase = lan::ScanProgress::Phase::Checks;
    progress.checksTotal = count;
    const QString checkText = context_.Text("String_ScanProgressCheck");
    if (!showScanProgress(progress.text(QString(), checkText), progress.value(), progress.maximum()))
        return Outcome::cancelled();
    // Asked for again instead of reusing the probe's text, since the adapter may have gone away
    // during the wait.
    const QString adapterText = lan_.takeLocalAdapterForExchange();
    if (adapterText.isEmpty())
        // The adapter went after the probe: no check could go out.
        return socketFailure(context_.Text("String_NoActiveAdapter"), LinkError::NoAddress);
    SnmpSocket::RequestSocket socket;
    QString fault;
    if (!socket.open(SnmpSocket::adapterAddress(adapterText), checkReceiveTimeoutMs, fault)) {
        context_.App_ShowMessage(fault, context_.MessageBoxCaption, MessageIcon::Error);
        return socketFailure(fault);
    }

    Clock& clock = context_.platform.clock;
    const quint32 start = clock.tickCount();
    const qint64 recordedStart = connection_.recorder() ? connection_.recorder()->elapsed() : 0;
    lan::FamilyChecks checks(responders);
    // One place for each responder. A place left empty means that no device ID came, and the
    // recording later notes it as no reply.
    std::vector<std::optional<QString>> deviceIds(static_cast<size_t>(count)); // the answered checks' strings
    // A QMap gives its values in ascending key order. If responder 2 answers before responder 0,
    // the list still shows 0 ahead of 2.
    QMap<int, QString> entries;                                                // the family's, by responder
    bool listChanged = false;
    QMap<QString, int> sendFaults; // "sendto: Network is unreachable" and the like, with their count
    const QByteArray community(BuildSettings::snmpCommunity);
    const auto sendMore = [&] {
        // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFFF0
        // and a tick of 0x10 give 32 ms.
        const quint32 now = clock.tickCount() - start;
        checks.expire(now);
        // Only the requests that leave count: one the system refuses at once costs no room.
        for (int sent = 0; sent < checkSendBurst;) {
            // Expiring comes before this, so checks past their deadline are settled before new
            // ones are asked for. The loop ends after 256 requests that left, or as soon as there
            // is no index to send.
            const std::optional<int> index = checks.nextToSend();
            if (!index)
                break;
            QString why;
            const QByteArray request =
                SnmpMessage::deviceIdRequest(community, lan::FamilyChecks::requestIdOf(*index));
            if (socket.send(responders[*index], request, why) == SnmpSocket::SendOutcome::Sent) {
                checks.sent(*index, now);
                ++sent;
            } else {
                checks.sendFailed(*index);
                ++sendFaults[why.isEmpty() ? QStringLiteral("sent short") : why];
            }
        }
    };
    bool cancelled = false;
    quint32 lastShownMs = 0;
    // The first requests go out before the poll starts, so that it has replies to wait for.
    sendMore();
    // The longest the poll may run, in ms: the number of windows rounded up, plus one spare, each
    // given the deadline and 500 ms more. A count equal to Window gives 1 + 1 = 2 rounds, and one
    // responder more gives 3.
    const quint32 bound = quint32((count + lan::FamilyChecks::Window - 1) / lan::FamilyChecks::Window + 1) *
                          (lan::FamilyChecks::DeadlineMs + 500);
    const std::optional<SnmpSocket::ReceiveError> error = socket.poll(
        clock, bound,
        [&](const SnmpSocket::Datagram& datagram) {
            const std::optional<qint32> id = SnmpMessage::responseRequestId(datagram.bytes);
            // A reply must carry a readable request id and come from the agent port before it is
            // matched at all; anything else is just counted.
            if (!id || datagram.senderPort != SnmpMessage::AgentPort) {
                checks.drop();
            } else if (const std::optional<int> index = checks.takeAnswer(*id, datagram.sender)) {
                deviceIds[size_t(*index)] = SnmpMessage::deviceIdString(datagram.bytes);
                // A responder without a family serial number keeps its device ID for the recording
                // but gets no entry in the list.
                if (const auto serial = devid::familySerialNumber(*deviceIds[size_t(*index)])) {
                    entries.insert(*index, lan::discoveredEntry(*serial, responders[*index]));
                    listChanged = true;
                }
            }
            // Stops as soon as the last check is settled instead of waiting out the bound.
            return checks.done() ? SnmpSocket::Verdict::Stop : SnmpSocket::Verdict::Continue;
        },
        [&](quint32 elapsedMs) {
            sendMore();
            // Listing never selects: the operator picks the printer. In the order of the answers
            // to the probe, however the checks' replies came.
            if (listChanged) {
                // Replies only set the flag, and the list is sent from here. Several replies
                // between two idle calls therefore cost one refill of the window's list.
                listChanged = false;
                setList(entries.values(), -1);
            }
            if (elapsedMs - lastShownMs >= progressEveryMs) {
                lastShownMs = elapsedMs;
                progress.checksDone = checks.finished();
                cancelled = !showScanProgress(progress.text(QString(), checkText), progress.value(),
                                              progress.maximum());
            }
            return cancelled || checks.done() ? SnmpSocket::Verdict::Stop : SnmpSocket::Verdict::Continue;
        },
        checkPauseMs);
    // The reply that settles the last check stops the poll from the datagram callback, so no idle
    // call may follow it. Without this step the entry from that reply would be missing from the
    // list.
    if (listChanged || EthEntries.size() != entries.size())
        setList(entries.values(), -1);
    if (error)
        context_.App_ShowMessage(receiveErrorText(*error), QString(), MessageIcon::Error);

    // The recording has every check in the order of the responders, as a scan has always noted them.
    if (TrafficRecorder* recorder = connection_.recorder()) {
        for (int i = 0; i < count; ++i) {
            traffic::Event event;
            // Puts the check on the recording's clock: a start at 1200 and a request sent 30 ms
            // into the checks give 1230.
            event.ms = recordedStart + checks.sentAtMs(i);
            event.port = traffic::Port::Lan;
            event.kind = deviceIds[size_t(i)] ? traffic::Kind::SnmpId : traffic::Kind::SnmpNoReply;
            event.address = responders[i].toLatin1();
            event.text = deviceIds[size_t(i)] ? deviceIds[size_t(i)]->toLatin1() : QByteArray();
            recorder->note(event);
        }
    }

    // What a flood cost, in one line, never a line a datagram.
    const int silent = count - int(entries.size()) - checks.unsent();
    if (checks.unsent() > 0 || checks.dropped() > 0 || probeForeign_ > 0 || probeLeftOut_ > 0) {
        QStringList faults;
        for (auto it = sendFaults.cbegin(); it != sendFaults.cend(); ++it)
            faults << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        qCWarning(
            lcSnmp,
            "scan: %d responders (%d more left out), %d of the family, %d not of it or silent, %d checks "
            "not sent (%s), %d replies and %d probe answers dropped (another port, request id or sender)",
            count, probeLeftOut_, int(entries.size()), silent, checks.unsent(),
            qPrintable(faults.join(QStringLiteral(", "))), checks.dropped(), probeForeign_);
    }
    if (cancelled)
        return Outcome::cancelled();
    return error ? socketFailure(receiveErrorText(*error)) : Outcome::done();
}

// The answers are noted with the probe's own time, not with their arrival, and follow it in order
// of first answer. The same event object is reused, so its text is cleared before the addresses
// are filled in.
void Discovery::noteProbe(qint64 ms, int addressType, const QStringList& answers) {
    TrafficRecorder* recorder = connection_.recorder();
    if (!recorder)
        return;
    traffic::Event event;
    event.ms = ms;
    event.port = traffic::Port::Lan;
    event.kind = traffic::Kind::Probe;
    event.text = addressType == lan::AddressTypeMulticast ? "multicast" : "broadcast";
    recorder->note(event);
    event.kind = traffic::Kind::ProbeAnswer;
    event.text.clear();
    for (const QString& address : answers) {
        event.address = address.toLatin1();
        recorder->note(event);
    }
}

void Discovery::selectFirstDiscoveredEntry() {
    // The window shows the selection without taking it as a choice of its own; the choice is
    // taken here, once.
    setList(EthEntries, 0);
    Eth_ConnectSelectedEthDevice(0);
}

void Discovery::listAloneAndSelect(const QString& entry) {
    emit selectHintChanged(true);
    EthEntries = QStringList{entry};
    selectFirstDiscoveredEntry();
}

// The index is stored first, even if the printer then proves unreachable; in that case the
// connection keeps its former printer. An index past the end gives an empty entry text instead of
// a fault, as QStringList::value does.
void Discovery::Eth_ConnectSelectedEthDevice(int index) {
    EthSelectedIndex = index;
    if (index < 0)
        return;
    PollPause pause(*this);
    try {
        const QString address = lan::entryAddress(EthEntries.value(index));
        if (address.isEmpty())
            return;
        if (!lan_.Socket_PingDeviceIP(address))
            return;
        // The connection takes the address before the settings are saved, and the signal comes
        // last, so its receivers find the new printer already chosen.
        connection_.chooseLanPrinter(address);
        connection_.App_SavePortSettingsToDisc();
        emit lanPrinterChosen(address);
    } catch (const std::exception& fault) {
        context_.App_ShowMessage(faultText(fault), context_.MessageBoxCaption, MessageIcon::Error);
    }
}

// The pause made here is still held when selecting the entry makes a second one: the count goes to
// 2 and back, and the window sees a single stop and restart of the poll.
void Discovery::Eth_AutoConnectEthDevice() {
    PollPause pause(*this);
    try {
        const QString address = connection_.chosen().lanAddress;
        // An empty address ends the test before any ping is sent. An existing selection also ends
        // it, so start-up does not replace a choice already made.
        if (address.isEmpty() || !lan_.Socket_PingDeviceIP(address) || EthSelectedIndex >= 0)
            return;
        QString serialNumber;
        if (!lan_.Printer_EthReadPrinterNameAndCheckForRZN4000(address, serialNumber))
            return;
        EthEntries.append(lan::discoveredEntry(serialNumber, address));
        selectFirstDiscoveredEntry();
    } catch (const std::exception& fault) {
        context_.App_ShowMessage(faultText(fault), context_.MessageBoxCaption, MessageIcon::Error);
    }
}
