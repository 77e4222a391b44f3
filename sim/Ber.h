#pragma once

// The printer's own BER codec for its SNMP agent: definite lengths in short and long form,
// integers in two's complement, object identifiers. Decoding never reads past the input.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace sim::ber {

namespace Tag {
constexpr quint8 Integer = 0x02;
constexpr quint8 OctetString = 0x04;
constexpr quint8 Null = 0x05;
constexpr quint8 ObjectId = 0x06;
constexpr quint8 Sequence = 0x30;
constexpr quint8 GetRequest = 0xA0;
constexpr quint8 GetNextRequest = 0xA1;
constexpr quint8 GetResponse = 0xA2;
constexpr quint8 SetRequest = 0xA3;
} // namespace Tag

struct Element {
    quint8 tag = 0;
    QByteArray value; // the contents
    QByteArray raw;   // tag, length and contents as they stood in the input
};

// One element at `position`, which moves past it. nullopt for an indefinite or oversized length
// or an element that runs past the end.
std::optional<Element> read(const QByteArray& data, qsizetype& position);
// All elements of a constructed value; nullopt when any of them is malformed.
std::optional<QList<Element>> readAll(const QByteArray& contents);

QByteArray length(qsizetype n);
QByteArray element(quint8 tag, const QByteArray& contents);
QByteArray integer(qint64 value);
std::optional<qint64> toInteger(const QByteArray& contents);
QByteArray objectId(const QList<quint32>& arcs);
std::optional<QList<quint32>> toObjectId(const QByteArray& contents);
// ".1.3.6.1" form; nullopt for anything else.
std::optional<QList<quint32>> parseObjectId(const QString& dotted);
QString objectIdText(const QList<quint32>& arcs);

} // namespace sim::ber
