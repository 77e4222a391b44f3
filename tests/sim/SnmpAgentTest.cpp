/*
 * Checks the SNMP agent and the BER codec under it without a socket: answerSnmp gets a datagram,
 * the expected community and a model, and returns a reply or none. Fixed byte strings stand for
 * the program's own requests, while request() builds variants of them. Replies are taken apart by
 * parse(), which uses the agent's own codec, so the Ber tests pin that codec to literal bytes
 * first; otherwise an error made alike in writing and reading could pass.
 */
#include "sim/SnmpAgent.h"
#include "platform/fakes/FakeClock.h"
#include "sim/Ber.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

// The two requests exactly as the program sends them.
const QByteArray deviceIdRequest =
    QByteArray::fromHex("302b02010004067075626c6963a01e02010102010002010030133011060d2b06010401"
                        "0b0203090101070005 00");
const QByteArray probeRequest = QByteArray::fromHex(
    "302902010004067075626c6963a01c0201010201000201003011300f060b2b060102012b05010101010500");

// The numbers start at -1 because 0 is a valid version, request ID and error status; a field that
// could not be decoded therefore fails its check.
struct Response {
    qint64 version = -1;
    QByteArray community;
    quint8 pduTag = 0;
    qint64 requestId = -1, errorStatus = -1, errorIndex = -1;
    QList<ber::Element> values;
    QStringList names;
};

// Walks a reply with the agent's own codec, strictly: every length must fit exactly.
std::optional<Response> parse(const QByteArray& datagram) {
    qsizetype p = 0;
    const auto message = ber::read(datagram, p);
    // read() moves p past the element, so any bytes left behind the outer sequence make the reply
    // invalid.
    if (!message || p != datagram.size() || message->tag != ber::Tag::Sequence)
        return std::nullopt;
    const auto parts = ber::readAll(message->value);
    // The three parts are version, community and PDU.
    if (!parts || parts->size() != 3)
        return std::nullopt;
    Response r;
    r.version = ber::toInteger((*parts)[0].value).value_or(-1);
    r.community = (*parts)[1].value;
    r.pduTag = (*parts)[2].tag;
    const auto fields = ber::readAll((*parts)[2].value);
    // A PDU holds request ID, error status, error index and the list of bindings, in this order.
    if (!fields || fields->size() != 4)
        return std::nullopt;
    r.requestId = ber::toInteger((*fields)[0].value).value_or(-1);
    r.errorStatus = ber::toInteger((*fields)[1].value).value_or(-1);
    r.errorIndex = ber::toInteger((*fields)[2].value).value_or(-1);
    const auto bindings = ber::readAll((*fields)[3].value);
    if (!bindings)
        return std::nullopt;
    for (const ber::Element& binding : *bindings) {
        const auto pair = ber::readAll(binding.value);
        if (!pair || pair->size() != 2)
            return std::nullopt;
        r.names << ber::objectIdText(ber::toObjectId((*pair)[0].value).value_or(QList<quint32>{}));
        // The whole element is kept, not just its value, so a test can also look at the raw length
        // bytes.
        r.values << (*pair)[1];
    }
    return r;
}

// Builds a request with fresh lengths for any community, names, PDU type or version. Every name
// must be a valid object identifier, since the parsed result is used unchecked.
QByteArray request(const QByteArray& community, const QStringList& names, quint8 pdu = ber::Tag::GetRequest,
                   int version = 0) {
    QByteArray bindings;
    // Each name is paired with a Null value. Its size is given explicitly because the second byte
    // is zero and would end a plain C string.
    for (const QString& name : names)
        bindings += ber::element(ber::Tag::Sequence,
                                 ber::objectId(*ber::parseObjectId(name)) + QByteArray("\x05\x00", 2));
    // The request ID 77 differs from the 1 in the fixed device-ID request, so a reply that echoes
    // it cannot be a constant.
    const QByteArray body =
        ber::integer(77) + ber::integer(0) + ber::integer(0) + ber::element(ber::Tag::Sequence, bindings);
    return ber::element(ber::Tag::Sequence, ber::integer(version) +
                                                ber::element(ber::Tag::OctetString, community) +
                                                ber::element(pdu, body));
}

class SnmpAgentTest : public ::testing::Test {
protected:
    FakeClock clock;
    PrinterModel model{clock};
};

} // namespace

TEST(Ber, LengthsIntegersAndIdentifiers) {
    // Lengths below 128 take one byte. Longer ones start with 0x80 plus the number of length
    // bytes: 256 needs two, hence 82 01 00.
    struct {
        qsizetype n;
        const char* hex;
    } lengths[] = {{0, "00"}, {127, "7f"}, {128, "8180"}, {255, "81ff"}, {256, "820100"}, {65535, "82ffff"}};
    for (const auto& c : lengths)
        EXPECT_EQ(ber::length(c.n).toHex(), QByteArray(c.hex)) << c.n;
    // Integers are two's complement in the fewest bytes. 128 needs a leading 00, because 80 alone
    // means -128, and -129 no longer fits one byte.
    struct {
        qint64 value;
        const char* hex;
    } integers[] = {{0, "020100"},  {127, "02017f"},  {128, "02020080"},  {256, "02020100"},
                    {-1, "0201ff"}, {-128, "020180"}, {-129, "0202ff7f"}, {0x4D520102, "02044d520102"}};
    for (const auto& c : integers) {
        EXPECT_EQ(ber::integer(c.value).toHex(), QByteArray(c.hex)) << c.value;
        // Dropping two bytes removes the tag and the one-byte length, leaving the value that
        // toInteger expects.
        EXPECT_EQ(ber::toInteger(ber::integer(c.value).mid(2)), c.value);
    }
    EXPECT_EQ(ber::objectId(*ber::parseObjectId(QString::fromLatin1(DeviceIdObject))).toHex(),
              QByteArray("060d2b060104010b020309010107 00").replace(' ', ""));
    // The first byte joins two numbers: 0x2b is 43 = 1 * 40 + 3. Larger numbers use seven bits per
    // byte: 82 37 gives 2 * 128 + 55 = 311.
    EXPECT_EQ(ber::objectIdText(*ber::toObjectId(QByteArray::fromHex("2b0601040182370102"))),
              QStringLiteral(".1.3.6.1.4.1.311.1.2"));
}

TEST(Ber, MalformedElementsAreRefusedWithoutReadingPastTheEnd) {
    // The cases include a missing length, a length of 5 with only 3 bytes left, the indefinite
    // form 80, five length bytes, a cut-off length and a multi-byte tag.
    const char* cases[] = {"", "30", "3005020100", "3080", "3085000000000100", "3082ff", "1f0100", "0481"};
    for (const char* hex : cases) {
        qsizetype p = 0;
        EXPECT_FALSE(ber::read(QByteArray::fromHex(hex), p)) << hex;
    }
    // The last byte has its continuation bit set, so the number never ends.
    EXPECT_FALSE(ber::toObjectId(QByteArray::fromHex("2b86")));
    EXPECT_FALSE(ber::toInteger(QByteArray()));
}

TEST_F(SnmpAgentTest, AnswersTheDeviceIdRequestWithLongFormLengths) {
    ASSERT_EQ(deviceIdRequest.size(), 45);
    const SnmpExchange exchange = answerSnmp(deviceIdRequest, "public", model);
    ASSERT_TRUE(exchange.reply);
    const QByteArray& reply = *exchange.reply;
    EXPECT_EQ(static_cast<quint8>(reply[1]), 0x82); // the whole message is longer than 255 bytes
    const auto r = parse(reply);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->version, 0);
    EXPECT_EQ(r->community, QByteArray("public"));
    EXPECT_EQ(r->pduTag, ber::Tag::GetResponse);
    EXPECT_EQ(r->requestId, 1);
    EXPECT_EQ(r->errorStatus, 0);
    ASSERT_EQ(r->values.size(), 1);
    EXPECT_EQ(r->names[0], QString::fromLatin1(DeviceIdObject));
    EXPECT_EQ(r->values[0].tag, ber::Tag::OctetString);
    EXPECT_EQ(r->values[0].value, model.deviceIdString());
    // The device ID takes a single extra length byte, so it must stay between 128 and 255 bytes
    // for this check to hold.
    EXPECT_EQ(static_cast<quint8>(r->values[0].raw[1]), 0x81);
}

TEST_F(SnmpAgentTest, AnswersTheDiscoveryProbeWithAnInteger) {
    // 300 needs two value bytes, so the answer goes beyond the one-byte case.
    model.configChanges = 300;
    const SnmpExchange exchange = answerSnmp(probeRequest, "public", model);
    // Without a reply an empty array goes to parse(), which refuses it, so the assertion below
    // also covers silence.
    const auto r = parse(exchange.reply.value_or(QByteArray()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->errorStatus, 0);
    EXPECT_EQ(r->values[0].tag, ber::Tag::Integer);
    EXPECT_EQ(ber::toInteger(r->values[0].value), 300);
}

TEST_F(SnmpAgentTest, OtherObjectsGetNoSuchNameWithTheBindingsEchoed) {
    const QByteArray sent =
        request("public", {QString::fromLatin1(DeviceIdObject), QStringLiteral(".1.3.6.1.2.1.1.1.0")});
    const auto r = parse(answerSnmp(sent, "public", model).reply.value_or(QByteArray()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->requestId, 77);
    EXPECT_EQ(r->errorStatus, 2);
    // The index counts bindings from 1, so it points at the second name, the unknown one. The
    // first stays Null although the agent knows it, because a failed request returns its bindings
    // unchanged.
    EXPECT_EQ(r->errorIndex, 2);
    ASSERT_EQ(r->values.size(), 2);
    EXPECT_EQ(r->values[0].tag, ber::Tag::Null);

    // GetNext is refused with the same status even for an object that a plain Get would answer.
    const auto next =
        parse(answerSnmp(request("public", {QString::fromLatin1(DeviceIdObject)}, ber::Tag::GetNextRequest),
                         "public", model)
                  .reply.value_or(QByteArray()));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->errorStatus, 2);
}

TEST_F(SnmpAgentTest, StaysSilentWhenItShould) {
    EXPECT_FALSE(answerSnmp(deviceIdRequest, "private", model).reply);
    EXPECT_FALSE(answerSnmp(request("public", {QString::fromLatin1(DeviceIdObject)}, ber::Tag::GetRequest, 1),
                            "public", model)
                     .reply);
    // Every truncated form from 0 to 44 bytes must be ignored, whichever field the cut falls in.
    for (qsizetype n = 0; n < deviceIdRequest.size(); ++n)
        EXPECT_FALSE(answerSnmp(deviceIdRequest.left(n), "public", model).reply) << n;
    // Comes last, since silence after it would hide the reason for silence in the earlier cases.
    model.powerOff();
    EXPECT_FALSE(answerSnmp(deviceIdRequest, "public", model).reply);
}
