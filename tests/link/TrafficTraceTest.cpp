/*
 * Checks how link traffic is turned into text and who gets to see it. The first test feeds single
 * events to the line formatter and compares whole lines. The second notes events on two recorders,
 * one with a sink and one without, and reads back what a shared observer was told. The last runs a
 * whole harness session with a Qt message handler installed and collects the trace category's
 * messages in the global list "logged", which must be cleared before each run. It ends by noting
 * an event on a recorder whose session is gone.
 */
#include "link/TrafficTrace.h"
#include "platform/fakes/FakeClock.h"
#include "tests/support/SessionHarness.h"

#include <QLoggingCategory>
#include <QStringList>

#include "tests/support/TrafficEvents.h"

#include <gtest/gtest.h>

namespace {

using traffic::Event;
using traffic::Kind;
using traffic::Port;

TEST(TrafficTraceLine, FramesAsSentRepliesAsReadEveryByteVisible) {
    const QByteArray hash(64, 'a');
    // The last argument decides between "job" and "job-failed". The expected lines take the hash
    // from the event itself, so they check how it is printed and not how it is computed.
    Event job = traffic::jobEvent(40, Port::Usb, QByteArray(4096, 'x'), true);
    Event stalled = traffic::jobEvent(41, Port::Lan, QByteArray(10, 'x'), false);
    // The time is right-aligned in seven columns: 12 gets five blanks, 1234567 fills the field. A
    // frame adds 23 bytes to its text (3 before it, 9 for "udw.quit;", 2 and 9 for the closing
    // escapes). So the 16 bytes of "fm.push_value 2;" make 39 and leave 217 zeros of 256, while
    // 234 bytes of text would need 257 and are printed without a frame. Literals with a zero byte
    // inside are given their length, because the text would otherwise end there.
    struct Case {
        Event event;
        QByteArray line;
    } cases[] = {
        {trafficEvent(12, Port::Usb, Kind::Query, "udw.get_fw_rev;"),
         "[     12 ms] usb > query \\x1B%Pudw.get_fw_rev;udw.quit;\\x1BE\\x1B%-12345X"},
        // Over the LAN the frame fills a zeroed block: said, not printed byte by byte.
        {trafficEvent(3, Port::Lan, Kind::Command, "fm.push_value 2;"),
         "[      3 ms] lan > cmd \\x1B%Pfm.push_value 2;udw.quit;\\x1BE\\x1B%-12345X (+217 zero bytes: the "
         "256-byte block)"},
        // The text ends at its first zero byte, as the frame does.
        {trafficEvent(5, Port::Usb, Kind::CommandFailed, QByteArray("abc;\0junk", 9)),
         "[      5 ms] usb > cmd-failed \\x1B%Pabc;udw.quit;\\x1BE\\x1B%-12345X"},
        {trafficEvent(6, Port::Usb, Kind::Command, QByteArray(234, 'a')),
         "[      6 ms] usb > cmd " + QByteArray(234, 'a') + " (too long for a frame)"},
        {trafficEvent(19, Port::Usb, Kind::Reply, "RZ4_02.10  ;"), "[     19 ms] usb < reply RZ4_02.10  ;"},
        {trafficEvent(19, Port::Usb, Kind::Reply, QByteArray("\x1b%-12345X@PJL\r\n", 15)),
         "[     19 ms] usb < reply \\x1B%-12345X@PJL\\x0D\\x0A"},
        {trafficEvent(19, Port::Usb, Kind::Reply, QByteArray("a\0b", 3)), "[     19 ms] usb < reply a\\x00b"},
        {trafficEvent(19, Port::Usb, Kind::Reply, "\xff\x7f"), "[     19 ms] usb < reply \\xFF\\x7F"},
        // A backslash of its own is doubled, so that every \xHH is a byte; blanks at the ends show.
        {trafficEvent(19, Port::Lan, Kind::Reply, " C:\\x41 "),
         "[     19 ms] lan < reply \\x20C:\\\\x41\\x20"},
        {trafficEvent(20, Port::Lan, Kind::NoReply), "[     20 ms] lan < no-reply"},
        {trafficEvent(21, Port::Lan, Kind::Reset, "WR84.2"), "[     21 ms] lan < reset WR84.2"},
        {trafficEvent(21, Port::Lan, Kind::Reset), "[     21 ms] lan < reset (nothing came)"},
        {trafficEvent(0, Port::Usb, Kind::DeviceId, "MFG:Tarvelin;MDL:wRT84;"),
         "[      0 ms] usb < id MFG:Tarvelin;MDL:wRT84;"},
        {trafficEvent(0, Port::Lan, Kind::DeviceId), "[      0 ms] lan < id (empty)"},
        {job, "[     40 ms] usb > job 4096 bytes sha256:" + job.jobHash},
        {stalled, "[     41 ms] lan > job-failed 10 bytes sha256:" + stalled.jobHash},
        {trafficEvent(1234567, Port::Lan, Kind::Probe, "multicast"), "[1234567 ms] lan > probe multicast"},
        {trafficEvent(7, Port::Lan, Kind::ProbeAnswer, {}, "10.0.0.7"),
         "[      7 ms] lan < probe-answer 10.0.0.7"},
        {trafficEvent(8, Port::Lan, Kind::SnmpId, "MFG:Tarvelin;", "10.0.0.7"),
         "[      8 ms] lan < snmp-id 10.0.0.7 MFG:Tarvelin;"},
        {trafficEvent(9, Port::Lan, Kind::SnmpNoReply, {}, "10.0.0.8"),
         "[      9 ms] lan < snmp-no-reply 10.0.0.8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(traffic::traceLine(c.event), c.line) << c.line.toStdString();
}

class Collect final : public TrafficObserver {
public:
    // The event is copied into the list, so the test can look at it after the recorder's call has
    // returned.
    void observe(const Event& e) override { seen.append(e); }
    QList<Event> seen;
};

TEST(TrafficRecorderObservers, ToldEveryEventMaskedWithOrWithoutAFile) {
    FakeClock clock;
    QByteArray written;
    int room = 1; // the recording's file takes one line, then is full
    TrafficRecorder recorder(clock, [&](const QByteArray& line) {
        // The first line finds room at 1 and is written; the second finds 0 and is refused.
        // Returning false is how a sink reports the failure that failed() shows later.
        if (room-- <= 0)
            return false;
        written += line;
        return true;
    });
    // An empty sink means no recording at all, yet observers must still be told and secrets still
    // masked.
    TrafficRecorder linesless(clock, TrafficRecorder::Sink());
    Collect observer;
    recorder.addObserver(&observer);
    recorder.addObserver(&observer); // once only
    linesless.addObserver(&observer);
    // Secrets belong to a recorder, so each of the two needs its own call, made before the events
    // that contain the secret.
    recorder.addSecret("s3cret");
    linesless.addSecret("s3cret");

    recorder.note(trafficEvent(1, Port::Usb, Kind::Command, "pw s3cret;"));
    recorder.note(trafficEvent(2, Port::Usb, Kind::Command, "after the file is full"));
    linesless.note(trafficEvent(3, Port::Lan, Kind::Reply, "s3crets3cret"));
    // Two events from the first recorder and one from the second make three. Had the repeated
    // addObserver counted, there would be five. The assertion stops the test here if the count is
    // wrong, since the lines below index the list.
    ASSERT_EQ(observer.seen.size(), 3);
    EXPECT_EQ(observer.seen[0].text, QByteArray("pw ") + TrafficRecorder::Masked + ";");
    EXPECT_TRUE(recorder.failed());
    EXPECT_EQ(observer.seen[1].text, "after the file is full") << "a failed file does not end the trace";
    // Two secrets side by side are masked one by one, giving the mask twice and not once for the
    // whole run.
    EXPECT_EQ(observer.seen[2].text, QByteArray(TrafficRecorder::Masked) + TrafficRecorder::Masked);
    EXPECT_FALSE(written.contains("s3cret"));
    // Having nowhere to write is not a failure; a sink has to refuse a line for that.
    EXPECT_FALSE(linesless.failed());

    // One removal is enough although the observer was added twice.
    recorder.removeObserver(&observer);
    recorder.note(trafficEvent(4, Port::Usb, Kind::NoReply));
    EXPECT_EQ(observer.seen.size(), 3);
}

// ------------------------------------------------------------------ the window's logging category

QStringList logged;
// A plain function with a global list, because qInstallMessageHandler takes a function pointer and
// a lambda with captures would not convert to one. The category is compared as text, since
// comparing two char pointers would compare addresses.
void collectLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("servokit.link.trace"))
        logged << message;
}

bool anyContains(const QStringList& lines, const QString& text) {
    for (const QString& line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// The session's first contact and one poll: the device ID and the state queries over USB.
QStringList sessionLog(bool categoryOn, TrafficRecorder* (*recorderFor)(SessionHarness&) = nullptr) {
    logged.clear();
    // Each call replaces the rules set by the one before, so an empty string leaves the category
    // at its default.
    QLoggingCategory::setFilterRules(categoryOn ? QStringLiteral("servokit.link.trace.debug=true")
                                                : QString());
    const QtMessageHandler previous = qInstallMessageHandler(collectLog);
    {
        // The inner block destroys the harness while collectLog is still installed, so lines
        // logged during the session's end are caught too.
        SessionHarness harness;
        harness.saveUsbPortSetting();
        harness.session();
        TrafficRecorder* recorder = recorderFor ? recorderFor(harness) : nullptr;
        // Set before start(), so that the first contact with its device ID passes through this
        // recorder.
        if (recorder)
            harness.session().connection.setRecorder(recorder);
        harness.start();
        harness.poll();
        // Taken off between the two polls: the second one has to be traced by the connection's own
        // recorder. Without a recorder the same two polls run, which keeps the line counts of both
        // kinds of run comparable.
        if (recorder)
            harness.session().connection.setRecorder(nullptr);
        harness.poll();
    }
    qInstallMessageHandler(previous);
    // Rules and handler are global to the process and would otherwise leak into later tests.
    QLoggingCategory::setFilterRules(QString());
    return logged;
}

TEST(LinkTraceCategory, OffByDefaultOnItLogsTheFramesBesideAnyRecording) {
    EXPECT_TRUE(sessionLog(false).isEmpty());

    const QStringList on = sessionLog(true);
    EXPECT_TRUE(anyContains(on, QStringLiteral(" ms] usb < id MFG:Tarvelin;")))
        << on.join('\n').toStdString();
    EXPECT_TRUE(anyContains(on, QStringLiteral(" ms] usb > query \\x1B%P"))) << on.join('\n').toStdString();
    EXPECT_TRUE(anyContains(on, QStringLiteral(" ms] usb < reply "))) << on.join('\n').toStdString();

    // A recording the front end sets keeps its lines and feeds the same log; once it ends, the
    // connection's own recorder takes over again.
    static QByteArray recorded;
    // Static, because sessionLog takes a function pointer and its lambda therefore cannot capture.
    // It also keeps the recorder alive after the harness has gone, which the last part of the test
    // needs.
    static std::unique_ptr<TrafficRecorder> file;
    recorded.clear();
    const QStringList beside = sessionLog(true, [](SessionHarness& harness) {
        file = std::make_unique<TrafficRecorder>(harness.clock, [](const QByteArray& line) {
            recorded += line;
            return true;
        });
        return file.get();
    });
    // The recording has a line format of its own, without the direction arrow of the trace.
    EXPECT_TRUE(recorded.contains(" usb id MFG:Tarvelin;"));
    // The same traffic as without the recording: no line lost at either switch, none twice.
    EXPECT_EQ(beside.size(), on.size()) << beside.join('\n').toStdString();

    // The recorder outlives the session and its log: noting now must not reach a log that is gone.
    logged.clear();
    // Category and handler are switched on again so that an empty list proves the recorder is
    // detached, and not merely that logging was off.
    QLoggingCategory::setFilterRules(QStringLiteral("servokit.link.trace.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collectLog);
    file->note(trafficEvent(0, Port::Usb, Kind::NoReply));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(logged.isEmpty());
    file.reset();
}

} // namespace
