// The recording transport: what passes through it is noted as it happened, outcome and time
// included, and what the operator typed as a secret never reaches the file.

#include "link/RecordingTransport.h"
#include "platform/fakes/FakeClock.h"
#include "tests/support/ReplayHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A transport that answers as told and lets time pass as a printer would.
class ScriptedTransport final : public Transport {
public:
    // The clock is the one the recorder reads too, so the time a call takes here shows up in the
    // recorded lines.
    explicit ScriptedTransport(FakeClock& clock) : clock_(clock) {}
    LinkError present() override { return LinkError::None; }
    // Succeeds whatever `id` holds: an empty ID is still a reading, not a failure.
    LinkResult deviceId(QString& deviceId) override {
        deviceId = id;
        return {};
    }
    // Costs 5 ms whether it works or fails, while printJob() takes no time; the times expected in
    // the tests rest on both.
    LinkResult write(const QByteArray&) override {
        clock_.advance(5);
        return writes ? LinkResult() : LinkResult::failed(LinkError::WriteFailed);
    }
    LinkResult exchange(const QByteArray&, QByteArray& reply, int) override {
        clock_.advance(30);
        // Looked at before `answer`, so a reset wins when both are set. What counts is that the
        // optional holds a value: an empty QByteArray in it is still a reset, one that no bytes
        // came before.
        if (resetAfter) {
            LinkResult broken = LinkResult::failed(LinkError::Reset, ECONNRESET);
            broken.fragment = *resetAfter;
            return broken;
        }
        // Silence is the default: with no answer set the 30 ms pass and the exchange times out.
        if (!answer)
            return LinkResult::failed(LinkError::TimeOut);
        LinkResult result;
        // The caller's buffer sets the limit: "1234;" into three bytes gives a count of 3 and
        // "123", and the rest is lost.
        result.count = qMin(reply.size(), answer->size());
        std::copy(answer->begin(), answer->begin() + result.count, reply.begin());
        return result;
    }
    LinkResult printJob(const QByteArray&) override {
        return writes ? LinkResult() : LinkResult::failed(LinkError::WriteFailed);
    }

    QString id;
    bool writes = true;
    std::optional<QByteArray> answer;
    std::optional<QByteArray> resetAfter; // the reply breaks off after these bytes

private:
    FakeClock& clock_;
};

QString idOf(Transport& transport) {
    QString id;
    transport.deviceId(id);
    return id;
}

class Recorder : public testing::Test {
protected:
    // The newline that ends the recording leaves an empty last piece, which is skipped. The
    // padding before the time stays, so expected lines must carry it.
    QStringList lines() const {
        QStringList out;
        for (const QByteArray& line : written.split('\n'))
            if (!line.isEmpty())
                out << QString::fromLatin1(line);
        return out;
    }

    // Members are built in this order, and it matters: the transport and the recorder take the
    // clock, and the recording transport takes both of them.
    FakeClock clock;
    ScriptedTransport inner{clock};
    QByteArray written;
    TrafficRecorder recorder{clock, [this](const QByteArray& line) {
                                 written += line;
                                 return true;
                             }};
    RecordingTransport transport{inner, traffic::Port::Usb, recorder};
};

// A command is noted with the time it began, a reply with the time it came. The failed write has
// 105, after the 5 ms of the first write; it takes 5 ms itself, so the query has 110 and its reply
// 140.
TEST_F(Recorder, NotesEachExchangeWithItsOutcomeAndTime) {
    inner.id = QStringLiteral("MFG:Tarvelin;S:0380;");
    EXPECT_EQ(idOf(transport), inner.id);
    clock.advance(100);
    // The length of 22 carries the zero byte and "junk" into the array; without it the array would
    // end at the zero byte and the cut would go untested.
    EXPECT_TRUE(transport.write(QByteArray("fm.push_value 10;\0junk", 22)).ok());
    inner.writes = false;
    EXPECT_EQ(transport.write("fm.flow 451;").error, LinkError::WriteFailed);
    inner.answer = QByteArray("1234;");
    QByteArray room(3, '\0');
    EXPECT_EQ(transport.exchange("fm.get_variable 343;", room, 3).count, 3);
    inner.answer.reset();
    QByteArray more(8, '\0');
    EXPECT_EQ(transport.exchange("ds2.get 70197;", more, 8).error, LinkError::TimeOut);
    // A job is noted by its size and SHA-256 instead of its content; the digest expected below is
    // that of the three bytes "abc".
    EXPECT_EQ(transport.printJob("abc").error, LinkError::WriteFailed);
    inner.writes = true;
    inner.id.clear();
    EXPECT_EQ(idOf(transport), QString());

    EXPECT_EQ(lines(), (QStringList{
                           "      0 usb id MFG:Tarvelin;S:0380;",
                           "    100 usb cmd fm.push_value 10;", // the text as far as the printer reads it
                           "    105 usb cmd-failed fm.flow 451;",
                           "    110 usb query fm.get_variable 343;",
                           "    140 usb reply 123", // what the room held
                           "    140 usb query ds2.get 70197;",
                           "    170 usb no-reply",
                           "    170 usb job-failed 3 sha256:"
                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                           "    170 usb id",
                       }));
    // The parser must accept what the recorder writes, the failed lines and the empty ID included.
    EXPECT_EQ(traffic::parse(written).error, QString());
}

// A reset is no silence: the bytes that came before it are kept, and the file reads back so.
TEST_F(Recorder, AResetInTheMiddleOfAReplyIsNotedWithItsBytes) {
    inner.resetAfter = QByteArray("WR84.2");
    QByteArray room(64, '\0');
    EXPECT_EQ(transport.exchange("udw.get_fw_rev;", room, 64).error, LinkError::Reset);
    // An empty value, not reset(): with the optional cleared and no answer set, the exchange would
    // time out instead of breaking off.
    inner.resetAfter = QByteArray();
    transport.exchange("udw.get_fw_rev;", room, 64);
    EXPECT_EQ(lines(), (QStringList{"      0 usb query udw.get_fw_rev;", "     30 usb reset WR84.2",
                                    "     30 usb query udw.get_fw_rev;", "     60 usb reset"}));
    const traffic::Parsed parsed = traffic::parse(written);
    ASSERT_EQ(parsed.error, QString());
    // Event 0 is the query; its reset follows as event 1, with the fragment as its text.
    EXPECT_EQ(parsed.events[1].kind, traffic::Kind::Reset);
    EXPECT_EQ(parsed.events[1].text, "WR84.2");
}

TEST_F(Recorder, ASecretNeverReachesTheRecording) {
    recorder.addSecret("s3cret!");
    recorder.addSecret(QByteArray()); // nothing to hide: nothing hidden
    inner.answer = QByteArray("s3cret!;");
    // Room for the whole 8-byte answer, so that the reply holds the complete secret and has to be
    // masked as well.
    QByteArray room(16, '\0');
    transport.exchange("ds2.set 1,\"s3cret!\";", room, 16);
    transport.write("x s3cret! y s3cret!;");
    recorder.comment(QStringLiteral("entered: s3cret!"));
    EXPECT_FALSE(written.contains("s3cret")) << written.toStdString();
    // One mask in the query, one in the reply, two in the write and one in the comment. The empty
    // secret must add none.
    EXPECT_EQ(written.count(TrafficRecorder::Masked), 5);
}

TEST_F(Recorder, TheFileHasTheHeaderEachLineAtOnceAndAFailureIsNamed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("site.rec"));
    QString error;
    // The note has two lines, and each must get its own "# " in the file; a bare second line would
    // not read as a comment.
    std::unique_ptr<TrafficRecorder> file =
        TrafficRecorder::toFile(clock, path, QStringLiteral("recorded by a test\nsecond line"), &error);
    ASSERT_TRUE(file) << error.toStdString();
    // The port is just the label written into the lines: the same inner transport is noted as
    // "lan" here and as "usb" further down.
    RecordingTransport onLan(inner, traffic::Port::Lan, *file);
    inner.id = QStringLiteral("MFG:Tarvelin;");
    idOf(onLan);
    // Flushed: readable while the session still runs.
    QFile reading(path);
    // `file` is still open at this point, so what is read here cannot have come from its closing.
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    const QByteArray text = reading.readAll();
    EXPECT_TRUE(text.startsWith(traffic::header() + "# recorded by a test\n# second line\n"));
    EXPECT_TRUE(text.endsWith("      0 lan id MFG:Tarvelin;\n"));

    // toFile() does not make the missing folder: it returns null, and the error starts with the
    // path that was asked for.
    const std::unique_ptr<TrafficRecorder> none = TrafficRecorder::toFile(
        clock, folder.filePath(QStringLiteral("missing/site.rec")), QString(), &error);
    EXPECT_FALSE(none);
    EXPECT_TRUE(error.startsWith(folder.filePath(QStringLiteral("missing/site.rec")) + QStringLiteral(": ")));

    // A sink that stops keeping lines ends the recording and says so; the session goes on.
    int offered = 0;
    // Keeps the first line and refuses the second: the ID reading is offer 1, the first write
    // offer 2, and the last write must not be offered.
    TrafficRecorder full(clock, [&offered](const QByteArray&) { return ++offered < 2; });
    RecordingTransport broken(inner, traffic::Port::Usb, full);
    EXPECT_EQ(idOf(broken), inner.id);
    EXPECT_TRUE(broken.write("fm.pop;").ok());
    EXPECT_TRUE(full.failed());
    // The result comes from the inner transport, so a recording that has ended does not turn a
    // good write into a failed one.
    EXPECT_TRUE(broken.write("fm.pop;").ok());
    EXPECT_EQ(offered, 2) << "nothing more is offered after the first failure";
}

TEST(ConnectionRecording, TheChosenPortIsRecordedAndNothingOnceTheRecorderIsGone) {
    SessionHarness harness;
    harness.saveUsbPortSetting();
    QByteArray written;
    TrafficRecorder recorder(harness.clock, [&written](const QByteArray& line) {
        written += line;
        return true;
    });
    PrinterSession& session = harness.session();
    // Set before start(), so the traffic of the start may be in the recording too; the checks
    // below therefore look for single lines and not for the whole text.
    session.connection.setRecorder(&recorder);
    harness.start();
    QString reply;
    session.channel.Printer_GetResponse(reply, 64, "udw.get_fw_rev;");
    EXPECT_EQ(reply, QStringLiteral("WR84.2611.B3;"));
    EXPECT_TRUE(written.contains(" usb query udw.get_fw_rev;\n")) << written.toStdString();
    EXPECT_TRUE(written.contains(" usb reply WR84.2611.B3;\n"));

    // The recorder is declared after the harness and so destroyed before it; the connection must
    // not be left with its address.
    session.connection.setRecorder(nullptr);
    const QByteArray before = written;
    session.channel.Printer_GetResponse(reply, 64, "udw.get_fw_rev;");
    EXPECT_EQ(written, before);
}

} // namespace
