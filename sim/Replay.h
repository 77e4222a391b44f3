#pragma once

// A recording (platform/TrafficRecord.h) played by the virtual printer: each command is matched,
// as the printer received it, against the recording's next one, and a query is answered with the
// recorded reply; device-ID readings report the recorded ones in order. A command the recording
// does not have next is logged and left to the model, which answers it as it always does; the
// recording then waits where it was. The model takes every command's effect either way.
//
// Time: compressed by default, each device-ID reading taking the next recorded one (the same
// program asking the same questions then sees the same answers, however fast it runs). With
// keepTime the readings follow the recorded timeline instead, counted from the last command
// matched, so that a state lasts as long as it did at the site. After its last event the model
// answers everything, readings included. Replies come at once either
// way: a recorded reply's time includes the program's own read silence.
//
// A discovery: the family checks (snmp-id, snmp-no-reply) of the printer's own address are
// device-ID readings like the others, in their place; with no address given every one is. An
// agent that did not answer is played as one that gives an empty string: the check fails
// alike. The printer answers a probe as the model does (a whole scan: sim/ReplayAgents.h).

#include "platform/TrafficRecord.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace sim {

class Replay {
public:
    // `address`: the printer's own on the LAN, whose family checks it plays.
    Replay(const QList<traffic::Event>& events, bool keepTime, const QString& address = QString());
    // nullptr and the reason when the file cannot be read or is no recording. The file is read a
    // piece at a time: the replay holds its steps, not the file.
    static std::unique_ptr<Replay> fromFile(const QString& path, bool keepTime, QString* error,
                                            const QString& address = QString());

    struct Answer {
        bool replies = false; // the recorded query had a reply
        QByteArray reply;
        bool resets = false; // the recorded reply broke off after `reply` with a connection reset
    };
    // `command` as the interpreter took it, trimmed, with its ";". nullopt: not the one the
    // recording has next.
    std::optional<Answer> command(const QByteArray& command, qint64 now);
    // The device-ID string to report; nullopt when the recording holds none.
    std::optional<QByteArray> deviceId(qint64 now);
    // Bytes as they arrive, before they are interpreted; `betweenFrames`: no command frame or
    // escape sequence is open. Returns how many of them are the recorded print job's (whose own
    // commands are not matched). A job is the next bytes after the commands before it, as many
    // as were recorded; their hash is compared with the recorded one.
    qsizetype jobBytes(const QByteArray& bytes, bool betweenFrames, qint64 now);

    // Every recorded command and job came.
    bool finished() const;
    int unexpectedCommands() const { return unexpected_; }
    int differingJobs() const { return differingJobs_; }

    std::function<void(const QString&)> log;

private:
    Replay(bool keepTime) : keepTime_(keepTime) {}
    // Adds the steps of events that follow those added before (a query's reply in the same list).
    void add(const QList<traffic::Event>& events, const QString& address);
    void doneAdding();

    enum class Type : quint8 { DeviceId, Command, Job };
    static constexpr quint32 NoText = 0xFFFFFFFF;
    // 16 bytes a step: a long recording is held in about its own size. Texts are kept once each
    // in blocks of their own (texts_), a step refers to them by number.
    struct Step {
        quint32 text = NoText;   // the device ID or one ";"-ended command; a job: its number in jobs_
        quint32 reply = NoText;  // the recorded reply of a query's last command
        quint32 ms = 0;          // the low 32 bits; all of them in wideMs_ once a time needs more
        quint32 lineAndKind = 0; // line << 4 | resets << 3 | failed << 2 | type
        Type type() const { return Type(lineAndKind & 3); }
        bool failed() const { return lineAndKind & 4; } // the recorded printer did not take it
        bool resets() const { return lineAndKind & 8; } // its reply broke off with a reset
        bool replies() const { return reply != NoText; }
        int line() const { return int(lineAndKind >> 4); }
    };
    struct Job {
        qint64 size = 0;
        QByteArray hash;
    };
    struct Capture {
        int step = 0;
        qint64 taken = 0;
        std::unique_ptr<QCryptographicHash> hash;
    };
    struct TextRef {
        quint32 block = 0;
        quint32 offset = 0;
        quint32 size = 0;
    };

    quint32 store(QByteArrayView text);
    QByteArrayView textOf(quint32 text) const;
    QByteArray textAt(int step) const { return textOf(steps_[size_t(step)].text).toByteArray(); }
    qint64 msOf(int step) const;
    void append(Type type, QByteArrayView text, qint64 ms, int line, bool failed = false,
                QByteArrayView reply = {}, bool replies = false, bool resets = false);
    int stepCount() const { return int(steps_.size()); }

    int nextAwaited(int from) const; // the first step from `from` that is not a device ID
    void anchor(int step, qint64 now);
    QByteArray answerId(int step);
    void consumed(int step, qint64 now);
    void note(const QString& line);
    void endReached(const QString& what); // told once

    std::deque<Step> steps_;
    std::deque<qint64> wideMs_; // every step's time, once one needs more than 32 bits
    std::deque<QByteArray> blocks_;
    std::deque<TextRef> texts_;
    std::deque<Job> jobs_;
    // While adding: each text stored once, up to a bound on this table's own size.
    std::unordered_map<std::string_view, quint32> known_;
    bool keepTime_ = false;
    int cursor_ = 0;
    int lastId_ = -1;
    bool anchored_ = false;
    qint64 anchorMs_ = 0;  // recorded time ...
    qint64 anchorNow_ = 0; // ... and the printer's time it stands for
    std::optional<Capture> capture_;
    int unexpected_ = 0;
    bool endTold_ = false;
    int differingJobs_ = 0;
};

// The recording's own commands of one written text, as the printer's interpreter splits it:
// ";"-ended, trimmed, the frame's closing command left out.
QList<QByteArray> splitCommands(const QByteArray& text);

} // namespace sim
