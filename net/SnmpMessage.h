#pragma once

// SNMPv1 messages the program sends and the one reply it decodes. Pure: no I/O.

#include <QByteArray>
#include <QString>

#include <optional>

namespace SnmpMessage {

inline constexpr quint16 AgentPort = 161;
inline constexpr int ReceiveBufferSize = 8192;

// BER-encoded object identifiers of the two requests.
QByteArray deviceIdObject();  // .1.3.6.1.4.1.11.2.3.9.1.1.7.0
QByteArray discoveryObject(); // .1.3.6.1.2.1.43.5.1.1.1.1

// A GetRequest (request-id 1 unless given) for one object with a NULL value. With a community of
// up to 80 bytes every length is in short form, as agents of the family expect. The fleet poll
// gives each printer's request an id of its own (positive; larger ids take more bytes).
QByteArray getRequest(const QByteArray& community, const QByteArray& encodedObject, qint32 requestId = 1);
QByteArray deviceIdRequest(const QByteArray& community,
                           qint32 requestId = 1);         // 45 bytes with "public" and id 1
QByteArray discoveryRequest(const QByteArray& community); // 43 bytes with "public"

// A BER definite length at `position` (short or long form; 80 alone is 0): on success `position`
// is moved past the length bytes. nullopt when the length bytes run past the datagram's end; a
// length beyond the end is reported as the datagram's size + 1.
std::optional<qsizetype> readLength(const QByteArray& datagram, qsizetype& position);

// The value bytes of the first variable binding's OCTET STRING in a GetResponse, or nullopt
// when the datagram is no such reply (wrong tag, a step past its end, a non-string value).
std::optional<QByteArray> deviceIdValue(const QByteArray& datagram);

// The request-id of a GetResponse (an INTEGER of 1 to 4 bytes), or nullopt when the datagram is
// no such reply.
std::optional<qint32> responseRequestId(const QByteArray& datagram);

// The request id of the single requests (the device-ID query, the probe): one byte on the wire.
inline constexpr qint32 SingleRequestId = 1;

// True when `datagram`, received from UDP port `senderPort`, is a GetResponse to the request with
// `requestId` from an agent's port (161).
bool isAnswerFromAgent(const QByteArray& datagram, quint16 senderPort, qint32 requestId);

// The device-ID string of a reply: the value decoded as UTF-8; empty when there is none.
QString deviceIdString(const QByteArray& datagram);

} // namespace SnmpMessage
