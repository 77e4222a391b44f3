// The replay's rules at the printer's ports: recorded answers in order, the model for anything
// else with a line in the log, device-ID readings in order or on the recorded timeline, and a
// print job checked against its recorded hash.

#include "platform/fakes/FakeClock.h"
#include "sim/VirtualPrinter.h"
#include "tests/support/ReplayHarness.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Wraps commands as the printer expects them at its port. The closing literal is split before the
// "E" because a hex escape takes in every hex digit that follows: "\x1bE" in one piece would not
// be the escape byte and a letter.
QByteArray frame(const QByteArray& text) {
    return "\x1b%P" + text +
           "udw.quit;\x1b"
           "E\x1b%-12345X";
}

class ReplayRules : public testing::Test {
protected:
    // Hands the recording to the printer and keeps the log lines of the replay alone, so that the
    // tests can count them. Without `keepTime` the readings go by order, with it by the clock.
    void play(const QByteArray& recording, bool keepTime = false) {
        const traffic::Parsed parsed = traffic::parse(recording);
        // A failed ASSERT leaves play() but not the test, which would then go on with the model's
        // own answers.
        ASSERT_EQ(parsed.error, QString());
        printer.log = [this](const QString& line) {
            if (line.startsWith(QLatin1String("replay: ")))
                log << line;
        };
        printer.play(std::make_unique<sim::Replay>(parsed.events, keepTime));
    }
    // An empty result means that no reply came, which is also what a recorded "no-reply" gives.
    QByteArray ask(const QByteArray& text) {
        printer.receive(frame(text));
        return printer.takeReply(1024);
    }
    // Asks the model itself: the replay stands in for its device ID there, without a frame or a
    // command.
    QByteArray id() { return printer.model().deviceIdString(); }

    FakeClock clock;
    sim::VirtualPrinter printer{clock};
    QStringList log;
};

// The texts go in without a frame, yet the result is what the printer would see with one: the
// closing "udw.quit;" is left out as a command of its own, but shows where an unended command runs
// into it. Blanks around a command are dropped.
TEST_F(ReplayRules, SplitsWrittenTextsAsThePrinterDoes) {
    const struct {
        QByteArray text;
        QList<QByteArray> commands;
    } cases[] = {
        {"fm.get_variable 343;", {"fm.get_variable 343;"}},
        {"fm.push_value 1; fm.push_value 2 ;fm.flow 451;",
         {"fm.push_value 1;", "fm.push_value 2;", "fm.flow 451;"}},
        {QByteArray("fm.pop;\0fm.flow 451;", 20), {"fm.pop;"}}, // the text ends at its zero byte
        {"udw.quit;fm.pop;", {"fm.pop;"}},
        {"fm.pop", {"fm.popudw.quit;"}}, // an unended command runs into the frame's close
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::splitCommands(c.text), c.commands) << c.text.toStdString();
}

TEST_F(ReplayRules, AQueryGetsTheRecordedReplyAndOthersTheModelsWithALine) {
    play("0 usb cmd fm.push_value 10;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;\n"
         "5 usb query fm.get_variable 343;\n"
         "9 usb reply 4242;\n"
         "10 usb query ds2.get 70197;\n"
         "12 usb no-reply\n");
    printer.receive(
        frame("fm.push_value 10;fm.push_value 0;fm.push_value 0;fm.push_value 0;fm.flow 451;fm.pop;"));
    EXPECT_EQ(printer.takeReply(1024), QByteArray());
    EXPECT_EQ(ask("fm.get_variable 343;"), "4242;") << "the model's page count is 1234";
    // Not what the recording has next: the model answers, and the recording waits.
    EXPECT_EQ(ask("udw.get_fw_rev;"), "WR84.2611.B3;");
    // The matching write adds no line; the two are the answered query and the unexpected one.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "replay: line 2: \"fm.get_variable 343;\" answered \"4242;\"");
    EXPECT_EQ(log[1], "replay: unexpected command \"udw.get_fw_rev;\": line 4 has \"ds2.get 70197;\" next; "
                      "the model answers");
    EXPECT_EQ(ask("ds2.get 70197;"), QByteArray()) << "recorded without a reply";
    // The query took its "no-reply" with it, so nothing of the recording is left and the model
    // speaks from here on.
    EXPECT_TRUE(printer.replay()->finished());
    EXPECT_EQ(ask("ds2.get 70197;"), "1;");
    EXPECT_EQ(ask("ds2.get 70197;"), "1;");
    EXPECT_EQ(log.last(), "replay: unexpected command \"ds2.get 70197;\" after the end of the recording: "
                          "the model answers from now on")
        << "told once";
    // The firmware query is one, the two queries after the end are the others: counting goes on
    // when the recording is over.
    EXPECT_EQ(printer.replay()->unexpectedCommands(), 3);
    EXPECT_EQ(printer.model().pageCount, 1234) << "the flow reached the model; a recorded answer stood in";
}

TEST_F(ReplayRules, ARecordedResetBreaksTheReplyOffAfterTheBytesThatCame) {
    // Two runs of the same query: the first breaks off after six bytes, the second is answered in
    // full, so the reset must use up its own query and no more.
    play("0 lan query udw.get_fw_rev;\n"
         "3 lan reset WR84.2\n"
         "4 lan query udw.get_fw_rev;\n"
         "6 lan reply WR84.2611.B3;\n");
    printer.receive(frame("udw.get_fw_rev;"));
    EXPECT_EQ(printer.takeReply(1024), "WR84.2");
    EXPECT_FALSE(printer.takeReset()) << "the bytes arrive on their own first";
    // The break comes by the clock: until it is moved on, takeReset() reports nothing and the
    // reader sees just the bytes.
    clock.advance(20);
    EXPECT_TRUE(printer.takeReset());
    EXPECT_EQ(ask("udw.get_fw_rev;"), "WR84.2611.B3;");
    EXPECT_EQ(log.first(),
              "replay: line 1: \"udw.get_fw_rev;\" answered \"WR84.2\", then reset the connection");
}

TEST_F(ReplayRules, DeviceIdReadingsFollowTheRecordingInOrder) {
    // A reading takes the next ID line but does not pass a command: the third call finds "fm.pop;"
    // next and repeats the second ID, and S:third; opens up once that command was sent.
    play("0 usb id S:first;\n"
         "1 usb id S:second;\n"
         "2 usb cmd fm.pop;\n"
         "3 usb id S:third;\n");
    EXPECT_EQ(id(), "S:first;");
    EXPECT_EQ(id(), "S:second;");
    EXPECT_EQ(id(), "S:second;") << "asked more often than recorded: the state stands";
    EXPECT_EQ(ask("fm.pop;"), QByteArray());
    EXPECT_EQ(id(), "S:third;");
    EXPECT_TRUE(id().startsWith("MFG:Tarvelin;")) << "after the recording's last event, the model's";
    EXPECT_EQ(log.last(),
              "replay: device-ID reading after the end of the recording: the model answers from now on");
}

TEST_F(ReplayRules, ACommandPassesOverReadingsTheProgramDidNotMake) {
    // The other way round from a reading, which waits at a command: a command may pass over ID
    // lines. Both readings before it are dropped, without counting as unexpected.
    play("0 usb id S:first;\n"
         "1 usb id S:skipped;\n"
         "2 usb cmd fm.pop;\n"
         "3 usb id S:after;\n");
    EXPECT_EQ(ask("fm.pop;"), QByteArray());
    EXPECT_EQ(printer.replay()->unexpectedCommands(), 0);
    EXPECT_EQ(id(), "S:after;");
}

TEST_F(ReplayRules, WithTimeKeptAStateLastsAsLongAsRecordedFromTheLastCommand) {
    // The recorded times count from the command at 1000: busy from 100 ms after it, idle again
    // from 90000 ms after it.
    play("0 usb id S:idle;\n"
         "1000 usb cmd fm.pop;\n"
         "1100 usb id S:busy;\n"
         "1200 usb id S:busy;\n"
         "91000 usb id S:idle;\n",
         true);
    EXPECT_EQ(id(), "S:idle;");
    // The command goes out at 5000 instead of 1000, and the timeline shifts with it. The steps
    // below are 150, 60150 and 90150 ms after it, which is 1150, 61150 and 91150 in the recording:
    // busy, busy, idle.
    clock.advance(5000); // the program took longer than the site to send the command
    EXPECT_EQ(ask("fm.pop;"), QByteArray());
    EXPECT_EQ(id(), "S:idle;") << "the busy state begins 100 ms after the command";
    clock.advance(150);
    EXPECT_EQ(id(), "S:busy;");
    clock.advance(60000);
    EXPECT_EQ(id(), "S:busy;");
    clock.advance(30000);
    EXPECT_EQ(id(), "S:idle;");
}

TEST_F(ReplayRules, AReadingBeforeTheFirstRecordedOneShowsItAndARecordingWithoutNoneTheModels) {
    play("0 usb cmd fm.pop;\n"
         "1 usb id S:later;\n");
    // The recording has no state from before its first reading, so that one is shown early. It is
    // not used up by this: the same ID is there after the command.
    EXPECT_EQ(id(), "S:later;");
    EXPECT_EQ(ask("fm.pop;"), QByteArray());
    EXPECT_EQ(id(), "S:later;");

    // A printer of its own, as the fixture's still plays the recording above.
    sim::VirtualPrinter plain{clock};
    plain.play(std::make_unique<sim::Replay>(traffic::parse("0 usb cmd fm.pop;\n").events, false));
    EXPECT_TRUE(plain.model().deviceIdString().startsWith("MFG:Tarvelin;"));
}

TEST_F(ReplayRules, APrintJobIsComparedWithItsHashAndItsOwnCommandsAreNotMatched) {
    // A job as the program sends it, with framed commands before and after the page data. These
    // are commands to the printer too, but must not be looked up in the recording.
    const QByteArray job = frame("fm.multiple_logical_pages_on;") +
                           "\x1b%-12345X@PJL ENTER LANGUAGE=PCL3GUI\r\n" + QByteArray(3000, 'x') +
                           "\f\x1b"
                           "E\x1b%-12345X" +
                           frame("fm.multiple_logical_pages_off;");
    QByteArray other = job;
    // The middle byte lies in the run of x's, so size and framing stay the same and the hash alone
    // can tell the two jobs apart.
    other[job.size() / 2] = 'y';
    for (const QByteArray& sent : {job, other}) {
        // Both rounds write to the fixture's log; a line left from the first could satisfy the
        // check of the second.
        log.clear();
        sim::VirtualPrinter fresh{clock};
        // The recorded hash is that of `job` in both rounds, also when `other` is sent. The job is
        // the recording's second line, the one named in the log.
        const QByteArray recording =
            "0 usb cmd fm.pop;\n" +
            traffic::formatEvent(traffic::jobEvent(1, traffic::Port::Usb, job, true)) +
            "2 usb query fm.get_variable 343;\n3 usb reply 77;\n";
        fresh.log = [this](const QString& line) {
            if (line.startsWith(QLatin1String("replay: ")))
                log << line;
        };
        fresh.play(std::make_unique<sim::Replay>(traffic::parse(recording).events, false));
        fresh.receive(frame("fm.pop;"));
        // In pieces, as the USB transport writes it.
        for (qsizetype at = 0; at < sent.size(); at += 1000)
            fresh.receive(sent.mid(at, 1000));
        // Answered with 77 only if the replay stands right behind the job: had a command inside
        // the job been matched, or a piece taken for a job of its own, the position or the counts
        // below would be off.
        fresh.receive(frame("fm.get_variable 343;"));
        EXPECT_EQ(fresh.takeReply(64), "77;");
        EXPECT_EQ(fresh.replay()->unexpectedCommands(), 0) << log.join('\n').toStdString();
        EXPECT_EQ(fresh.jobsPrinted(), 1);
        const bool same = sent == job;
        // A job that differs is counted here and not among the unexpected commands; the replay
        // goes on after it.
        EXPECT_EQ(fresh.replay()->differingJobs(), same ? 0 : 1);
        EXPECT_TRUE(log.contains(
            same ? QStringLiteral("replay: line 2: print job of %1 bytes as recorded").arg(job.size())
                 : QStringLiteral("replay: line 2: the print job's %1 bytes differ from the "
                                  "recorded job")
                       .arg(job.size())))
            << log.join('\n').toStdString();
    }
}

// Leans on the content of that CMakeLists.txt: its first two lines must pass as lines of a
// recording and the third must not. A change at its top can break this test.
TEST(ReplayFile, AFileThatIsNoRecordingIsRefusedWithItsLine) {
    QString error;
    EXPECT_FALSE(sim::Replay::fromFile(QStringLiteral(SERVOKIT_REPLAY_DIR "/CMakeLists.txt"), false, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral(SERVOKIT_REPLAY_DIR "/CMakeLists.txt: line 3: ")))
        << error.toStdString();
}

TEST(ReplayFile, ALongFileIsReadInPiecesWithoutLosingAReplyOrALine) {
    // Several pieces of reading: queries whose replies follow after a comment, at every offset.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.rec"));
    QByteArray text = traffic::header();
    int queries = 0;
    while (text.size() < 9 * 1024 * 1024) {
        const QByteArray n = QByteArray::number(queries++);
        // Query and reply carry the same number, so a lost or shifted one shows at once. The
        // comment and the blank line part the two, and a border between pieces may fall there
        // without the query being forgotten.
        text += n + " usb query ds2.get " + n + ";\n# between\n\n" + n + " usb reply r" + n + ";\n";
    }
    {
        // The inner block closes the file, which writes out what is still buffered before
        // fromFile() reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString error;
    const std::unique_ptr<sim::Replay> replay = sim::Replay::fromFile(path, false, &error);
    ASSERT_TRUE(replay) << error.toStdString();
    for (int i = 0; i < queries; ++i) {
        const QByteArray n = QByteArray::number(i);
        const auto answer = replay->command("ds2.get " + n + ";", 0);
        // ASSERT and not EXPECT: after one lost event the position is wrong for the queries that
        // follow, and each would fail again.
        ASSERT_TRUE(answer && answer->replies) << i;
        ASSERT_EQ(answer->reply, "r" + n + ";") << i;
    }
    // Nothing may be left over either, as an event read twice at a border would be.
    EXPECT_TRUE(replay->finished());

    // A fault past the first piece is told with its line in the whole file.
    const int lines = int(text.count('\n'));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // The last event before it is a reply, so no query is open. The text ended with a newline,
        // which puts the stray reply on a line of its own, number lines + 1.
        file.write("1 usb reply stray;\n");
    }
    EXPECT_FALSE(sim::Replay::fromFile(path, false, &error));
    EXPECT_EQ(error, path + QStringLiteral(": line %1: a reply must follow a query").arg(lines + 1));
}

} // namespace
