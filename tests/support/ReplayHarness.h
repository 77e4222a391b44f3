#pragma once

// One session against the in-process USB printer, recorded; optionally with the printer playing
// a recording. What the tests compare: the traffic (the recording's events), what the operator
// was shown and the printer's log.

#include "link/RecordingTransport.h"
#include "sim/Replay.h"
#include "tests/support/SessionHarness.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << "[\n  " << list.join(QStringLiteral("\n  ")).toStdString() << "\n]";
}

struct SessionRun {
    QByteArray recording;
    QList<traffic::Event> events;
    QStringList shown;   // every message and progress update, in order
    QStringList log;     // the printer's
    int unexpected = -1; // of the replay, when one played
    int differingJobs = -1;
    bool finished = false;

    QStringList traffic() const {
        QStringList lines;
        for (const traffic::Event& e : events)
            lines << QString::fromLatin1(traffic::formatEvent(e)).trimmed();
        return lines;
    }
};

using PrinterSetUp = std::function<void(sim::PrinterModel&)>;
using SessionAct = std::function<void(SessionHarness&)>;

// A printer unlike the default one in everything a replay must bring back from the recording:
// identity, counters, results, intensities, how long its work takes.
inline void unlikeTheDefault(sim::PrinterModel& m) {
    m.serialNumber = QStringLiteral("TV84OTHER999");
    m.firmwareRevision = QStringLiteral("WR84.0001.A1");
    m.pageCount = 7;
    m.cleaningIntensities = {1, 1, 1, 1};
    m.nextAlignment1Result = 9;
    m.nextAlignment2Result = 9;
    m.timings.reportPage = 1000;
    m.timings.alignmentPage = 1000;
    m.timings.autoCleaning = 1000;
    m.timings.strongCleaning = 1000;
    m.timings.jobPage = 1000;
}

inline SessionRun runSession(const PrinterSetUp& setUp, const SessionAct& act,
                             std::unique_ptr<sim::Replay> replay = nullptr) {
    SessionRun run;
    SessionHarness harness;
    harness.saveUsbPortSetting();
    if (setUp)
        setUp(harness.printer->model());
    harness.printer->log = [&run](const QString& line) { run.log << line; };
    sim::Replay* playing = replay.get();
    if (replay)
        harness.printer->play(std::move(replay));
    harness.op.onMessage = [&run](const MessageRequest& m) {
        run.shown << QStringLiteral("message %1 | %2 | %3 %4")
                         .arg(m.caption, m.text)
                         .arg(int(m.icon))
                         .arg(int(m.buttons));
    };
    harness.op.onProgress = [&run](const ProgressRequest& p) {
        run.shown << QStringLiteral("progress %1 | %2 | %3").arg(p.caption, p.text, p.notice);
    };
    TrafficRecorder recorder(harness.clock, [&run](const QByteArray& line) {
        run.recording += line;
        return true;
    });
    harness.session().connection.setRecorder(&recorder);
    harness.start();
    act(harness);
    harness.session().connection.setRecorder(nullptr);
    run.events = traffic::parse(run.recording).events;
    if (playing) {
        run.unexpected = playing->unexpectedCommands();
        run.differingJobs = playing->differingJobs();
        run.finished = playing->finished();
    }
    return run;
}

inline std::unique_ptr<sim::Replay> replayOf(const SessionRun& recorded, bool keepTime = false) {
    return std::make_unique<sim::Replay>(traffic::parse(recorded.recording).events, keepTime);
}
