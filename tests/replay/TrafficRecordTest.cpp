// The recording's line format: what the writer puts down comes back byte for byte, what a person
// may do to a line by hand is still read, and a line that cannot be read is named with its fault.

#include "platform/TrafficRecord.h"

#include "tests/support/TrafficEvents.h"

#include <gtest/gtest.h>

#include <ostream>

// Checks the recording's line format in both directions: events go through formatEvent and back
// through parse, a hand-edited text and a table of faulty lines go through parse alone, and
// readFile is given a path that does not exist. A parse hands back its events together with an
// error text, and an empty error means that the text was read. The tests share no state, so each
// can run alone and in any order. PrintTo lets googletest show a QString as quoted text when a
// comparison fails.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using traffic::Event;
using traffic::Kind;
using traffic::Port;

// The expected line is spelled out beside each event, so the writer is held to the exact text. A
// round trip alone would still pass if the writer and the reader had changed in the same way.
TEST(TrafficRecord, EveryKindOfEventComesBackFromItsLine) {
    const struct {
        Event event;
        // The line as written, without its final line break. The time is padded on the left to
        // seven columns: 12 gets five blanks before it, while 1234567 fills the field and gets
        // none.
        const char* line;
    } cases[] = {
        {trafficEvent(0, Port::Usb, Kind::DeviceId, "MFG:Tarvelin;MDL:wRT84;S:0380;"),
         "      0 usb id MFG:Tarvelin;MDL:wRT84;S:0380;"},
        {trafficEvent(0, Port::Lan, Kind::DeviceId), "      0 lan id"},
        {trafficEvent(12, Port::Usb, Kind::Command, "fm.push_value 10;fm.flow 451;"),
         "     12 usb cmd fm.push_value 10;fm.flow 451;"},
        {trafficEvent(13, Port::Lan, Kind::CommandFailed, "nca.reset_adaptors;"),
         "     13 lan cmd-failed nca.reset_adaptors;"},
        {trafficEvent(1234567, Port::Usb, Kind::Query, "fm.get_variable 343;"),
         "1234567 usb query fm.get_variable 343;"},
        // Blanks at the ends, a backslash, control and high bytes: all visible and kept.
        {trafficEvent(20, Port::Lan, Kind::Reply, " 10.0.0.7 ;"), "     20 lan reply \\x2010.0.0.7 ;"},
        {trafficEvent(20, Port::Usb, Kind::Reply, QByteArray("a\\b\r\n\x1b\xe4\x7f", 8)),
         "     20 usb reply a\\\\b\\x0D\\x0A\\x1B\\xE4\\x7F"},
        {trafficEvent(20, Port::Usb, Kind::Reply, QByteArray("1\0;", 3)), "     20 usb reply 1\\x00;"},
        {trafficEvent(21, Port::Usb, Kind::Reply, "   "), "     21 usb reply \\x20\\x20\\x20"},
        {trafficEvent(21, Port::Usb, Kind::NoReply), "     21 usb no-reply"},
        // A reset keeps what came before it, and may have nothing.
        {trafficEvent(22, Port::Lan, Kind::Reset, "WR84.2"), "     22 lan reset WR84.2"},
        {trafficEvent(22, Port::Lan, Kind::Reset), "     22 lan reset"},
        {traffic::jobEvent(99, Port::Usb, "abc", true),
         "     99 usb job 3 sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {traffic::jobEvent(99, Port::Lan, QByteArray(), false),
         "     99 lan job-failed 0 sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // A discovery: the address comes before the text, which may be empty or odd like any other.
        {trafficEvent(5, Port::Lan, Kind::Probe, "multicast"), "      5 lan probe multicast"},
        {trafficEvent(6, Port::Lan, Kind::ProbeAnswer, {}, "10.0.0.12"),
         "      6 lan probe-answer 10.0.0.12"},
        {trafficEvent(7, Port::Lan, Kind::SnmpId, "MFG:Tarvelin;SN: x\\;", "10.0.0.12"),
         "      7 lan snmp-id 10.0.0.12 MFG:Tarvelin;SN: x\\\\;"},
        {trafficEvent(7, Port::Lan, Kind::SnmpId, " ", "10.0.0.12"), "      7 lan snmp-id 10.0.0.12 \\x20"},
        {trafficEvent(7, Port::Lan, Kind::SnmpId, {}, "10.0.0.12"), "      7 lan snmp-id 10.0.0.12"},
        {trafficEvent(8, Port::Lan, Kind::SnmpNoReply, {}, "10.0.0.13"),
         "      8 lan snmp-no-reply 10.0.0.13"},
    };
    // Each case is parsed as a recording of its own, so a failure in one leaves the others
    // readable. The Query case passes without an answer because it is the last line of its text.
    for (const auto& c : cases) {
        // formatEvent ends the line itself, which is why the comparison adds a line break to the
        // expected text and the parse below needs none.
        const QByteArray line = traffic::formatEvent(c.event);
        EXPECT_EQ(line, QByteArray(c.line) + '\n');
        // A reply only stands after its query.
        const bool reply =
            c.event.kind == Kind::Reply || c.event.kind == Kind::NoReply || c.event.kind == Kind::Reset;
        // The query put in front is on usb even where the reply is on lan, so these cases also
        // expect a reply to be accepted by its place after a query and not by its port. Its time
        // of 0 is not later than that of any case.
        const QByteArray text = (reply ? QByteArray("0 usb query q;\n") : QByteArray()) + line;
        const traffic::Parsed parsed = traffic::parse(text);
        // These two checks stop the test when they fail, because last() must not be called on an
        // empty list.
        ASSERT_EQ(parsed.error, QString()) << c.line;
        ASSERT_EQ(parsed.events.size(), reply ? 2 : 1);
        EXPECT_EQ(parsed.events.last(), c.event) << c.line;
        EXPECT_EQ(parsed.events.last().line, reply ? 2 : 1);
    }
}

// One text gathers the liberties an editor or a person may take: Windows line ends beside plain
// ones, an empty line, an indented note, tabs or several blanks between the fields, capital hash
// digits and a last line without a line break.
TEST(TrafficRecord, AHandEditedFileIsRead) {
    const QByteArray text =
        traffic::header() +
        "\r\n"
        "   # a note of the technician\r\n"
        "0 usb id  MFG:Tarvelin;  \r\n"
        "\t10\tusb\tcmd\tfm.pop;\n"
        "15 usb query ds2.get 70197;\n"
        "15 usb reply \\x20 1;\n"
        "40 usb job 3 sha256:BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\n"
        "41 usb query fm.get_variable 343;"; // the recording ended inside the query
    const traffic::Parsed parsed = traffic::parse(text);
    ASSERT_EQ(parsed.error, QString());
    // The id, the command, the first query with its reply, the job and the last query make six.
    // The empty line and the note give no event.
    ASSERT_EQ(parsed.events.size(), 6);
    EXPECT_EQ(parsed.events[0].text, "MFG:Tarvelin;") << "unescaped blanks at the ends are layout";
    // Lines without an event still count: after the header's own lines come the empty line, the
    // note and then the id, hence plus 3.
    EXPECT_EQ(parsed.events[0].line, traffic::header().count('\n') + 3);
    EXPECT_EQ(parsed.events[1].text, "fm.pop;");
    // The escape gives one blank and the plain blank behind it is kept, so "\x20 1;" becomes two
    // blanks and "1;". Layout ends at the first character that is not a blank, and an escape is
    // such a character.
    EXPECT_EQ(parsed.events[3].text, "  1;") << "an escaped blank is data, the one after it too";
    // The digits were given in capitals and come back in small letters, so a hash can be compared
    // as text whichever way it was typed.
    EXPECT_EQ(parsed.events[4].jobHash, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A query without an answer is accepted here because nothing follows it. The same query
    // followed by another event is an error, as the table of the next test shows.
    EXPECT_EQ(parsed.events[5].kind, Kind::Query);
}

// The messages are compared whole, so a change of wording in the parser, or a new kind of event in
// the list it prints, has to be made here too.
TEST(TrafficRecord, ALineThatCannotBeReadIsNamedWithItsFault) {
    const struct {
        const char* text;
        // Columns count from 1 within the event's text, not within the whole line: in "0 usb cmd
        // a\qb" the text is "a\qb", and its backslash is at column 2.
        const char* error;
    } cases[] = {
        {"x usb id", "line 1: the time \"x\" is not a count of milliseconds"},
        {"-5 usb id", "line 1: the time \"-5\" is not a count of milliseconds"},
        {"99999999999999999999 usb id",
         "line 1: the time \"99999999999999999999\" is not a count of milliseconds"},
        {"# note\n0 usb id\n1 com1 id", "line 3: the port \"com1\" is neither usb nor lan"},
        {"0 usb", "line 1: \"\" is no kind of event (id, cmd, cmd-failed, query, reply, no-reply, reset, "
                  "job, job-failed, "
                  "probe, probe-answer, snmp-id, snmp-no-reply)"},
        {"0 usb command fm.pop;",
         "line 1: \"command\" is no kind of event (id, cmd, cmd-failed, query, reply, "
         "no-reply, reset, job, job-failed, probe, probe-answer, snmp-id, snmp-no-reply)"},
        {"0 usb cmd a\\qb", "line 1: column 2: a backslash starts \\\\ or \\xHH only"},
        {"0 usb cmd a\\x4", "line 1: column 2: a backslash starts \\\\ or \\xHH only"},
        {"0 usb cmd a\\xZZ", "line 1: column 2: a backslash starts \\\\ or \\xHH only"},
        {"0 usb cmd a\x01", "line 1: column 2: byte 0x01 must be written \\x01"},
        {"0 usb cmd \xc3\xa4", "line 1: column 1: byte 0xc3 must be written \\xc3"},
        {"0 usb reply 1;", "line 1: a reply must follow a query"},
        {"0 usb cmd a;\n1 usb no-reply", "line 2: a no-reply must follow a query"},
        {"0 usb query a;\n1 usb cmd b;", "line 2: a query must be followed by its reply, no-reply or reset"},
        {"0 usb query a;\n1 usb no-reply x", "line 2: no-reply takes no text"},
        {"0 usb job 12", "line 1: a job is written SIZE sha256:HASH (64 hexadecimal digits)"},
        {"0 usb job x sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "line 1: a job is written SIZE sha256:HASH (64 hexadecimal digits)"},
        {"0 usb job 3 sha256:ba78", "line 1: a job is written SIZE sha256:HASH (64 hexadecimal digits)"},
        {"0 usb job 3 md5:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "line 1: a job is written SIZE sha256:HASH (64 hexadecimal digits)"},
        {"0 usb job 3 sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad extra",
         "line 1: a job is written SIZE sha256:HASH (64 hexadecimal digits)"},
        {"0 usb probe broadcast", "line 1: probe is an exchange on the lan only"},
        {"0 usb snmp-id 10.0.0.1 MFG:x;", "line 1: snmp-id is an exchange on the lan only"},
        {"0 lan probe", "line 1: a probe goes to broadcast or multicast"},
        {"0 lan probe unicast", "line 1: a probe goes to broadcast or multicast"},
        {"0 lan probe-answer",
         "line 1: probe-answer takes the agent's address first (digits and dots), not \"\""},
        {"0 lan snmp-id MFG:x;",
         "line 1: snmp-id takes the agent's address first (digits and dots), not \"MFG:x;\""},
        {"0 lan snmp-no-reply 10.0.0.1.1.1.1.1",
         "line 1: snmp-no-reply takes the agent's address first (digits and dots), not \"10.0.0.1.1.1.1.1\""},
        {"0 lan probe-answer 10.0.0.1 MFG:x;", "line 1: probe-answer takes no text"},
        {"0 lan snmp-no-reply 10.0.0.1 MFG:x;", "line 1: snmp-no-reply takes no text"},
        {"0 lan query a;\n1 lan snmp-id 10.0.0.1",
         "line 2: a query must be followed by its reply, no-reply or reset"},
    };
    for (const auto& c : cases) {
        const traffic::Parsed parsed = traffic::parse(QByteArray(c.text));
        // Only the error is compared; what parse leaves in the events after a fault is not fixed
        // by this test.
        EXPECT_EQ(parsed.error, QString::fromUtf8(c.error)) << c.text;
    }
}

TEST(TrafficRecord, AFileThatCannotBeReadIsNamed) {
    // The folder does not exist either, so the file cannot be opened whatever rights the user has.
    const traffic::Parsed missing = traffic::readFile(QStringLiteral("/nonexistent/recording.txt"));
    // Only the path and the colon are compared, since the reason behind them may differ between
    // systems.
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("/nonexistent/recording.txt: ")))
        << missing.error.toStdString();
    EXPECT_TRUE(missing.events.isEmpty());
}

} // namespace
