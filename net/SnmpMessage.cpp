/*
 * Builds BER-encoded SNMP GetRequests and decodes GetResponses. A request is nested from its
 * innermost element outward; a reply is walked by one position that the helpers move forward,
 * checking the datagram's end before they read. The first step that does not fit ends the decoding
 * with nullopt. No state is kept between calls: a caller matches port and request id first, then
 * has the string decoded.
 */
#include "net/SnmpMessage.h"

namespace SnmpMessage {

namespace {

enum Tag : char {
    Integer = 0x02,
    OctetString = 0x04,
    Null = 0x05,
    ObjectIdentifier = 0x06,
    Sequence = 0x30,
    // Where char is signed, 0xA0 does not fit without the cast; datagram bytes are compared as the
    // same type.
    GetRequestPdu = char(0xA0),
    GetResponsePdu = char(0xA2),
};

QByteArray encodeLength(qsizetype length) {
    if (length < 0x80)
        return QByteArray(1, char(length));
    // Long form: a count byte with the top bit set, then the length big-endian. 300 becomes 82 01
    // 2C.
    QByteArray digits;
    for (qsizetype rest = length; rest > 0; rest >>= 8)
        digits.prepend(char(rest & 0xFF));
    return QByteArray(1, char(0x80 | digits.size())) + digits;
}

QByteArray element(char tag, const QByteArray& value) {
    return QByteArray(1, tag) + encodeLength(value.size()) + value;
}

// Steps over a tag and its length bytes; the header's value stays to be read.
bool enter(const QByteArray& datagram, qsizetype& position, char tag) {
    if (position >= datagram.size() || datagram[position] != tag)
        return false;
    ++position;
    // The value's length is not compared with the datagram's end here; the steps that read inside
    // it make their own checks.
    return readLength(datagram, position).has_value();
}

// Steps over a whole element, whatever its tag.
bool skip(const QByteArray& datagram, qsizetype& position) {
    if (position >= datagram.size())
        return false;
    ++position;
    const std::optional<qsizetype> length = readLength(datagram, position);
    if (!length)
        return false;
    // Subtracting avoids an overflowing sum; a length saturated by readLength always fails here.
    if (*length > datagram.size() - position)
        return false;
    position += *length;
    return true;
}

// The shortest two's-complement form, big-endian.
QByteArray integerBytes(qint32 value) {
    QByteArray bytes;
    qint64 rest = value;
    do {
        bytes.prepend(char(rest & 0xFF));
        rest >>= 8;
    } while (!((rest == 0 && !(bytes[0] & 0x80)) || (rest == -1 && (bytes[0] & 0x80))));
    return bytes;
}

} // namespace

QByteArray deviceIdObject() {
    // fromHex skips the space.
    return QByteArray::fromHex("2B06010401 0B02030901010700");
}

QByteArray discoveryObject() {
    return QByteArray::fromHex("2B06010201 2B05010101 01");
}

QByteArray getRequest(const QByteArray& community, const QByteArray& encodedObject, qint32 requestId) {
    // One element serves three fields: the version (0 is SNMPv1), error-status and error-index.
    const QByteArray zero = element(Integer, QByteArray(1, '\0'));
    const QByteArray binding =
        element(Sequence, element(ObjectIdentifier, encodedObject) + element(Null, {}));
    const QByteArray pdu =
        element(Integer, integerBytes(requestId)) + zero + zero + element(Sequence, binding);
    return element(Sequence, zero + element(OctetString, community) + element(GetRequestPdu, pdu));
}

QByteArray deviceIdRequest(const QByteArray& community, qint32 requestId) {
    return getRequest(community, deviceIdObject(), requestId);
}

QByteArray discoveryRequest(const QByteArray& community) {
    return getRequest(community, discoveryObject());
}

std::optional<qsizetype> readLength(const QByteArray& datagram, qsizetype& position) {
    if (position >= datagram.size())
        return std::nullopt;
    const auto first = quint8(datagram[position]);
    // Works on a copy, so that a failure leaves the caller's position unmoved.
    qsizetype next = position + 1;
    qsizetype length = 0;
    if (first < 0x80) {
        length = first;
    } else {
        const int digits = first & 0x7F;
        if (digits > datagram.size() - next)
            return std::nullopt;
        // In a 50-byte datagram, 82 01 2C gives 1, then 300 cut to 51.
        for (int i = 0; i < digits; ++i) {
            // No step can pass the datagram's end, so a length beyond it may saturate there.
            length = qMin<qsizetype>((length << 8) | quint8(datagram[next + i]), datagram.size() + 1);
        }
        next += digits;
    }
    position = next;
    return length;
}

std::optional<QByteArray> deviceIdValue(const QByteArray& datagram) {
    qsizetype p = 0;
    if (!enter(datagram, p, Sequence))
        return std::nullopt;
    if (!skip(datagram, p) || !skip(datagram, p)) // version, community
        return std::nullopt;
    if (!enter(datagram, p, GetResponsePdu))
        return std::nullopt;
    for (int i = 0; i < 3; ++i) // request-id, error-status, error-index: not examined
        if (!skip(datagram, p))
            return std::nullopt;
    // The binding list, then its first binding; later ones are not read.
    if (!enter(datagram, p, Sequence) || !enter(datagram, p, Sequence))
        return std::nullopt;
    if (p >= datagram.size() || datagram[p] != ObjectIdentifier || !skip(datagram, p))
        return std::nullopt;
    // A NULL or other non-string value ends here.
    if (p >= datagram.size() || datagram[p] != OctetString)
        return std::nullopt;
    ++p;
    const std::optional<qsizetype> length = readLength(datagram, p);
    if (!length || *length > datagram.size() - p)
        return std::nullopt;
    return datagram.mid(p, *length);
}

std::optional<qint32> responseRequestId(const QByteArray& datagram) {
    qsizetype p = 0;
    if (!enter(datagram, p, Sequence) || !skip(datagram, p) || !skip(datagram, p))
        return std::nullopt;
    if (!enter(datagram, p, GetResponsePdu) || p >= datagram.size() || datagram[p] != Integer)
        return std::nullopt;
    ++p;
    const std::optional<qsizetype> length = readLength(datagram, p);
    if (!length || *length < 1 || *length > 4 || *length > datagram.size() - p)
        return std::nullopt;
    qint32 value = qint8(datagram[p]); // sign of the first byte
    // Shifted as unsigned because the value may be negative: FF 7F gives -1, then -129.
    for (qsizetype i = 1; i < *length; ++i)
        value = qint32(quint32(value) << 8 | quint8(datagram[p + i]));
    return value;
}

bool isAnswerFromAgent(const QByteArray& datagram, quint16 senderPort, qint32 requestId) {
    // A malformed reply yields nullopt, which equals no id, so it is refused too.
    return senderPort == AgentPort && responseRequestId(datagram) == requestId;
}

QString deviceIdString(const QByteArray& datagram) {
    const std::optional<QByteArray> value = deviceIdValue(datagram);
    // An empty string in the reply and an undecodable reply look the same to the caller.
    return value ? QString::fromUtf8(*value) : QString();
}

} // namespace SnmpMessage
