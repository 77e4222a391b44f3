/*
 * Pins the SNMP encoder and decoder byte for byte, without any socket. The two requests are
 * compared with fixed hex strings and then rebuilt with other community lengths. For replies,
 * berLength(), tlv() and response() nest elements from the inside out, and walkCases() adds
 * damaged copies of one good reply. The table then demands either the first binding's string or
 * std::nullopt from deviceIdValue(), while separate tests cover the conversion to text and the
 * position rule of readLength().
 */
#include "net/SnmpMessage.h"

#include <gtest/gtest.h>

using namespace SnmpMessage;

namespace {

// QByteArray::fromHex() skips characters that are not hex digits, so the spaces in the literals
// only group the bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

TEST(SnmpRequest, DeviceIdRequestIsTheTabled45Bytes) {
    // The outer length 2B is 43; with the tag and the length byte itself that makes 45.
    const QByteArray expected = hex("302B 020100 0406 7075626C6963 A01E 020101 020100 020100 3013 3011"
                                    "060D 2B06010401 0B02030901010700 0500");
    EXPECT_EQ(deviceIdRequest("public").toHex(' '), expected.toHex(' '));
    EXPECT_EQ(deviceIdRequest("public").size(), 45);
}

TEST(SnmpRequest, DiscoveryRequestIsTheTabled43Bytes) {
    const QByteArray expected = hex("3029 020100 0406 7075626C6963 A01C 020101 020100 020100 3011 300F"
                                    "060B 2B060102012B0501010101 0500");
    EXPECT_EQ(discoveryRequest("public").toHex(' '), expected.toHex(' '));
    EXPECT_EQ(discoveryRequest("public").size(), 43);
}

TEST(SnmpRequest, CommunityOfAnotherLengthKeepsEveryLengthRight) {
    const QByteArray request = deviceIdRequest("private");
    // "private" is one byte longer than "public", so the total goes from 45 to 46 and the outer
    // length from 2B to 2C. The community element starts at offset 5, after the two header bytes
    // and the three of the version.
    EXPECT_EQ(request.size(), 46);
    EXPECT_EQ(quint8(request[1]), 0x2C);
    EXPECT_EQ(request.mid(5, 9), QByteArray("\x04\x07private"));
    // Long communities need long-form lengths; the message stays well-formed.
    const QByteArray longCommunity(200, 'c');
    const QByteArray longRequest = deviceIdRequest(longCommunity);
    // Starts behind the tag. readLength() moves the position to the first content byte, so the
    // length must equal all that is left: 238 of 241 bytes here.
    qsizetype position = 1;
    const std::optional<qsizetype> length = readLength(longRequest, position);
    EXPECT_EQ(quint8(longRequest[1]), 0x81);
    EXPECT_EQ(length, longRequest.size() - position);
}

// A GetResponse around one binding's value element, with long-form lengths where needed.
QByteArray berLength(qsizetype length, bool forceLong = false) {
    // Up to 127 one byte is enough; 200 becomes 81 C8 and 1000 becomes 82 03 E8. forceLong turns
    // 29 into 81 1D, a longer form that BER allows and the decoder has to accept.
    if (length < 0x80 && !forceLong)
        return QByteArray(1, char(length));
    if (length < 0x100)
        return hex("81") + QByteArray(1, char(length));
    return hex("82") + QByteArray(1, char(length >> 8)) + QByteArray(1, char(length & 0xFF));
}
QByteArray tlv(const char* tag, const QByteArray& value, bool forceLong = false) {
    return hex(tag) + berLength(value.size(), forceLong) + value;
}
// Takes the value as a finished element, so a case can pass a wrong tag or a false length while
// the headers around it still fit.
QByteArray response(const QByteArray& valueElement, int errorStatus = 0, bool longLengths = false) {
    const QByteArray binding = tlv("30", tlv("06", deviceIdObject()) + valueElement, longLengths);
    const QByteArray pdu = hex("020101") + hex("0201") + QByteArray(1, char(errorStatus)) + hex("020100") +
                           tlv("30", binding, longLengths);
    return tlv("30", hex("020100") + tlv("04", "public") + tlv("A2", pdu, longLengths), longLengths);
}

const QByteArray deviceId("MFG:Tarvelin;MDL:wRT84;SN:X1;");

TEST(SnmpReplyWalk, ShortFormReplyGivesTheString) {
    // Written out by hand so that it does not depend on the builders above: 0x40 + 2 = 66 bytes,
    // and 0x15 = 21 characters of text.
    const QByteArray reply = hex("3040 020100 0406 7075626C6963 A233 020101 020100 020100 3028 3026"
                                 "060D 2B06010401 0B02030901010700 0415") +
                             QByteArray("MFG:Tarvelin;MDL:wRT8");
    ASSERT_EQ(reply.size(), 66);
    EXPECT_EQ(deviceIdString(reply), QStringLiteral("MFG:Tarvelin;MDL:wRT8"));
}

// An empty value and std::nullopt are different results: the first is a string without characters,
// the second means no string was found.
struct WalkCase {
    const char* name;
    QByteArray datagram;
    std::optional<QByteArray> value;
};

class SnmpReplyWalkTable : public ::testing::TestWithParam<WalkCase> {};

TEST_P(SnmpReplyWalkTable, DecodesOnlyAWellFormedFirstBinding) {
    EXPECT_EQ(deviceIdValue(GetParam().datagram), GetParam().value);
}

// Appends filler until the size is reached and then cuts to it exactly, so 200 needs the 81 form
// and 1000 the 82 form.
QByteArray longId(int size) {
    QByteArray id = deviceId;
    while (id.size() < size)
        id += "Z:0123456789;";
    return id.left(size);
}

// Works on its own copy, so the good reply can serve several cases.
QByteArray withByte(QByteArray bytes, qsizetype at, char value) {
    bytes[at] = value;
    return bytes;
}

std::vector<WalkCase> walkCases() {
    // Has short lengths throughout, which fixes the offsets used below: 0 message, 13 PDU, 24
    // binding list, 26 first binding, 28 object name. Longer content would move them. The error
    // status does not decide the result: status 2 with a string still gives the string. A length
    // byte of 80 has no length bytes after it and reads as 0.
    const QByteArray good = response(tlv("04", deviceId));
    std::vector<WalkCase> cases = {
        {"Plain", good, deviceId},
        {"ValueLength81", response(tlv("04", longId(200))), longId(200)},
        {"ValueLength82", response(tlv("04", longId(1000))), longId(1000)},
        {"EveryHeaderInLongForm", response(tlv("04", deviceId, true), 0, true), deviceId},
        {"ErrorStatusWithAString", response(tlv("04", deviceId), 2), deviceId},
        {"LengthByte80AloneIsEmpty", response(hex("0480")), QByteArray()},
        {"NullValue", response(hex("0500"), 2), std::nullopt},
        {"IntegerValue", response(hex("020105")), std::nullopt},
        {"CutInsideTheValue", good.left(good.size() - 3), std::nullopt},
        {"CutInsideTheValueLength", response(tlv("04", longId(300))).left(good.size() - deviceId.size() - 1),
         std::nullopt},
        {"ValueLengthBeyondTheEnd", response(hex("0482FFFF") + deviceId), std::nullopt},
        {"HugeLongFormLength", response(hex("0488FFFFFFFFFFFFFFFF") + deviceId), std::nullopt},
        {"NotASequence", withByte(good, 0, 0x31), std::nullopt},
        {"GetRequestInsteadOfResponse", withByte(good, 13, char(0xA0)), std::nullopt},
        {"BindingsNotASequence", withByte(good, 24, 0x31), std::nullopt},
        {"BindingNotASequence", withByte(good, 26, 0x31), std::nullopt},
        {"NameNotAnObjectIdentifier", withByte(good, 28, 0x04), std::nullopt},
        {"SkippedElementRunsPastTheEnd", hex("3010 020100 04 7F 7075626C6963"), std::nullopt},
        {"Empty", QByteArray(), std::nullopt},
        {"OneByte", hex("30"), std::nullopt},
        {"EndsAfterTheCommunity", hex("300B 020100 0406 7075626C6963"), std::nullopt},
    };
    return cases;
}

// The case names become test names, so they must be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Replies, SnmpReplyWalkTable, ::testing::ValuesIn(walkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SnmpReplyWalk, InvalidUtf8BecomesTheReplacementCharacter) {
    // The byte FF cannot occur in UTF-8; it alone is replaced and the text around it is kept.
    EXPECT_EQ(deviceIdString(response(tlv("04", QByteArray("MFG:\xff;")))),
              QString::fromUtf16(u"MFG:\ufffd;"));
    EXPECT_EQ(deviceIdString(response(hex("0500"))), QString());
}

// On success the position moves past the length bytes; on failure it stays. The zeros behind the
// first two lengths are needed, because a length larger than the data is cut down: 81 FF claims
// 255 but has 2 bytes in all, so 3 comes back, which a caller's bounds check still rejects.
TEST(SnmpLength, ShortLongAndBrokenForms) {
    qsizetype position = 0;
    EXPECT_EQ(readLength(hex("05 0000000000"), position), 5);
    EXPECT_EQ(position, 1);
    position = 0;
    EXPECT_EQ(readLength(hex("8200 03 000000"), position), 3);
    EXPECT_EQ(position, 3);
    position = 0;
    EXPECT_EQ(readLength(hex("82 00"), position), std::nullopt); // a length byte is missing
    EXPECT_EQ(position, 0);
    position = 0;
    EXPECT_EQ(readLength(hex("81FF"), position), 3); // beyond the end: size + 1
}

} // namespace
