/*
 * Decodes one SNMPv1 request from the outside in and builds the reply from the printer model. The
 * message, its PDU and its bindings are checked in turn, and the first part that does not fit ends
 * in silence with a reason for the log. What the reply repeats is copied in its encoded form, so
 * version, community, request ID and object names go back just as they were sent. The first object
 * that cannot be served turns the whole reply into an error.
 */
#include "sim/SnmpAgent.h"

#include "sim/Ber.h"

#include <QStringList>

namespace sim {

namespace {

// Error-status numbers as SNMPv1 defines them.
constexpr int NoSuchName = 2;
constexpr int TooBig = 1;
// Keeps the reply below the 65507 bytes that one UDP datagram can carry over IPv4.
constexpr qsizetype MaxReply = 65000;

SnmpExchange silent(const QString& why) {
    return {std::nullopt, why};
}

} // namespace

SnmpExchange answerSnmp(const QByteArray& datagram, const QByteArray& community, PrinterModel& model) {
    using namespace ber;
    if (!model.poweredOn())
        return silent(QStringLiteral("printer off, silent"));
    qsizetype position = 0;
    const auto message = read(datagram, position);
    if (!message || message->tag != Tag::Sequence)
        return silent(QStringLiteral("not an SNMP message, silent"));
    // The three parts are version, community and PDU.
    const auto parts = readAll(message->value);
    if (!parts || parts->size() != 3 || (*parts)[0].tag != Tag::Integer ||
        (*parts)[1].tag != Tag::OctetString)
        return silent(QStringLiteral("malformed message, silent"));
    // SNMPv1 is sent as version number 0; SNMPv2c would be 1.
    if (toInteger((*parts)[0].value) != 0)
        return silent(QStringLiteral("not SNMPv1, silent"));
    if ((*parts)[1].value != community)
        return silent(
            QStringLiteral("wrong community \"%1\", silent").arg(QString::fromLatin1((*parts)[1].value)));
    const Element& pdu = (*parts)[2];
    // Responses and traps are not requests, and answering them could set two agents replying to
    // each other.
    if (pdu.tag != Tag::GetRequest && pdu.tag != Tag::GetNextRequest && pdu.tag != Tag::SetRequest)
        return silent(QStringLiteral("PDU type 0x%1 not answered").arg(pdu.tag, 2, 16, QLatin1Char('0')));
    // The four fields are request ID, error status, error index and the binding list. The two
    // error fields mean nothing in a request and are not checked.
    const auto fields = readAll(pdu.value);
    if (!fields || fields->size() != 4 || (*fields)[0].tag != Tag::Integer ||
        (*fields)[3].tag != Tag::Sequence || !toInteger((*fields)[0].value))
        return silent(QStringLiteral("malformed PDU, silent"));
    const auto bindings = readAll((*fields)[3].value);
    if (!bindings)
        return silent(QStringLiteral("malformed bindings, silent"));

    QByteArray answered;
    QStringList names;
    int errorStatus = 0;
    int errorIndex = 0;
    for (qsizetype i = 0; i < bindings->size(); ++i) {
        const Element& binding = (*bindings)[i];
        const auto pair = binding.tag == Tag::Sequence ? readAll(binding.value) : std::nullopt;
        if (!pair || pair->size() != 2 || (*pair)[0].tag != Tag::ObjectId)
            return silent(QStringLiteral("malformed binding, silent"));
        const auto arcs = toObjectId((*pair)[0].value);
        if (!arcs)
            return silent(QStringLiteral("malformed object identifier, silent"));
        const QString name = objectIdText(*arcs);
        names << name;
        QByteArray value;
        if (pdu.tag == Tag::GetRequest && name == QLatin1String(DeviceIdObject))
            value = element(Tag::OctetString, model.deviceIdString());
        else if (pdu.tag == Tag::GetRequest && name == QLatin1String(ConfigChangesObject))
            value = integer(model.configChanges);
        // An empty value marks an object that is not served. Only the first one is reported,
        // counted from 1: if the second of three bindings is unknown, errorIndex is 2. The loop
        // goes on, so that a malformed binding further back still leads to silence and the log
        // names every object.
        if (value.isEmpty() && errorStatus == 0) {
            errorStatus = NoSuchName; // a read-only agent without a walk answers every other request so
            errorIndex = static_cast<int>(i + 1);
        }
        // After an error this list lacks a value, but it is not sent then.
        answered += element(Tag::Sequence, (*pair)[0].raw + value);
    }
    // With an error the bindings go back as they came.
    const QByteArray bindingList = errorStatus ? (*fields)[3].raw : element(Tag::Sequence, answered);
    // Takes the list as an argument because the size check below may need a second reply with
    // other bindings.
    auto build = [&](int status, int index, const QByteArray& list) {
        const QByteArray body = (*fields)[0].raw + integer(status) + integer(index) + list;
        return element(Tag::Sequence, (*parts)[0].raw + (*parts)[1].raw + element(Tag::GetResponse, body));
    };
    QByteArray reply = build(errorStatus, errorIndex, bindingList);
    // The error reply carries the request's own bindings, which leaves out the long values; index
    // 0 says that no single binding is to blame.
    if (reply.size() > MaxReply)
        reply = build(TooBig, 0, (*fields)[3].raw);
    const QString what = pdu.tag == Tag::GetRequest       ? QStringLiteral("GetRequest")
                         : pdu.tag == Tag::GetNextRequest ? QStringLiteral("GetNextRequest")
                                                          : QStringLiteral("SetRequest");
    return {reply, QStringLiteral("%1 %2: %3")
                       .arg(what, names.join(QLatin1Char(' ')),
                            errorStatus ? QStringLiteral("noSuchName") : QStringLiteral("answered"))};
}

} // namespace sim
