/*
 * Flattens a recording's events into a list of steps and plays it against live input, with cursor_
 * at the first step not yet used up. command(), deviceId() and jobBytes() compare what arrives
 * with the steps from the cursor on. Commands and jobs look past device-ID steps in front of them,
 * and consumed() then moves the cursor behind the match. lastId_ remembers the reading last
 * reported, so that it can be repeated while no newer one is due, and capture_ holds a job whose
 * bytes are still coming in. Recorded time and printer time are tied by one anchor pair, which is
 * set anew at each match.
 */
#include "sim/Replay.h"

#include "sim/FrameBytes.h"

#include <algorithm>

namespace sim {

namespace {

QString shown(const QByteArray& command) {
    return QString::fromLatin1(traffic::escapeText(command));
}

} // namespace

QList<QByteArray> splitCommands(const QByteArray& text) {
    QList<QByteArray> commands;
    QByteArray current;
    // The text goes out up to its first zero byte, and the frame closes command mode after it.
    const qsizetype end = text.indexOf('\0');
    // A tail without its own ";" runs together with the closing command, as it does in the
    // printer's byte stream: "a;b" gives "a;" and then "b" joined to the closing command.
    const QByteArray sent = (end < 0 ? text : text.left(end)) + frame::CommandModeQuit + ';';
    for (const char c : sent) {
        if (c != ';') {
            current += c;
            continue;
        }
        const QByteArray command = current.trimmed();
        current.clear();
        const qsizetype blank = command.indexOf(' ');
        // Only the word before the first blank counts here, as in VirtualPrinter::runCommand().
        // Empty commands are kept: ";;" gives two entries of ";", the form runCommand() passes to
        // the replay for them.
        if ((blank < 0 ? command : command.left(blank)) == frame::CommandModeQuit)
            continue;
        commands.append(command + ';');
    }
    return commands;
}

Replay::Replay(const QList<traffic::Event>& events, bool keepTime, const QString& address)
    : keepTime_(keepTime) {
    using traffic::Kind;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const traffic::Event& e = events[i];
        Step step;
        step.ms = e.ms;
        step.line = e.line;
        switch (e.kind) {
        case Kind::DeviceId:
            step.type = Step::Type::DeviceId;
            step.text = e.text;
            steps_.append(step);
            break;
        case Kind::Command:
        case Kind::CommandFailed:
        case Kind::Query: {
            const QList<QByteArray> commands = splitCommands(e.text);
            for (qsizetype c = 0; c < commands.size(); ++c) {
                Step command = step;
                command.text = commands[c];
                command.failed = e.kind == Kind::CommandFailed;
                // The printer answers a query's last command; its reply is on the next line.
                const bool last = c + 1 == commands.size();
                // For a query "a;b;" with its reply in the next event, "a;" stays without an
                // answer and "b;" carries the reply. If the next event is no reply, the step still
                // matches but the printer sends nothing for it.
                if (e.kind == Kind::Query && last && i + 1 < events.size() &&
                    events[i + 1].kind == Kind::Reply) {
                    command.replies = true;
                    command.reply = events[i + 1].text;
                }
                steps_.append(command);
            }
            break;
        }
        case Kind::Reply:
        case Kind::NoReply:
            break; // taken with its query
        case Kind::SnmpId:
        case Kind::SnmpNoReply:
            if (!address.isEmpty() && e.address != address.toLatin1())
                break; // another printer's
            step.type = Step::Type::DeviceId;
            step.text = e.text;
            steps_.append(step);
            break;
        case Kind::Probe:
        case Kind::ProbeAnswer:
            break; // answered by the model, or by sim/ReplayAgents for a whole scan
        case Kind::Job:
        case Kind::JobFailed:
            step.type = Step::Type::Job;
            step.jobSize = e.jobSize;
            step.jobHash = e.jobHash;
            step.failed = e.kind == Kind::JobFailed;
            // A job of no bytes has nothing that could arrive to match it; as a step it would hold
            // up the commands behind it.
            if (step.jobSize > 0)
                steps_.append(step);
            break;
        }
    }
}

std::unique_ptr<Replay> Replay::fromFile(const QString& path, bool keepTime, QString* error,
                                         const QString& address) {
    const traffic::Parsed parsed = traffic::readFile(path);
    if (!parsed.error.isEmpty()) {
        // A caller that passes no error pointer learns of the failure from the null result alone.
        if (error)
            *error = parsed.error;
        return nullptr;
    }
    return std::make_unique<Replay>(parsed.events, keepTime, address);
}

void Replay::note(const QString& line) {
    if (log)
        log(QStringLiteral("replay: ") + line);
}

// Returns steps_.size() when nothing but device IDs is left, so callers must check the result
// before they index steps_ with it.
int Replay::nextAwaited(int from) const {
    while (from < steps_.size() && steps_[from].type == Step::Type::DeviceId)
        ++from;
    return from;
}

void Replay::anchor(int step, qint64 now) {
    anchored_ = true;
    // Past the end the last step's time is used, and 0 for an empty recording, so that any cursor
    // position can be anchored.
    anchorMs_ = step < steps_.size() ? steps_[step].ms : (steps_.isEmpty() ? 0 : steps_.last().ms);
    anchorNow_ = now;
}

// Device-ID steps between the cursor and the matched step are dropped with it: the program did not
// ask for them in time, and a later reading must not go back to a state from before this command.
void Replay::consumed(int step, qint64 now) {
    cursor_ = step + 1;
    anchor(step, now);
    if (nextAwaited(cursor_) >= steps_.size())
        note(QStringLiteral("the recording's last command came (line %1)").arg(steps_[step].line));
}

void Replay::endReached(const QString& what) {
    if (endTold_)
        return;
    endTold_ = true;
    note(what + QStringLiteral(": the model answers from now on"));
}

QByteArray Replay::answerId(int step) {
    // Logged only when the text changes, so that a program polling one state does not fill the
    // log.
    if (lastId_ < 0 || steps_[lastId_].text != steps_[step].text)
        note(QStringLiteral("device ID of line %1").arg(steps_[step].line));
    lastId_ = step;
    return steps_[step].text;
}

std::optional<Replay::Answer> Replay::command(const QByteArray& command, qint64 now) {
    // The recorded clock starts at the first command or reading and not at construction, so the
    // wait before it does not count.
    if (!anchored_)
        anchor(cursor_, now);
    const int next = nextAwaited(cursor_);
    if (next < steps_.size() && steps_[next].type == Step::Type::Command && steps_[next].text == command) {
        const Step& step = steps_[next];
        if (step.failed)
            note(QStringLiteral("line %1: the recorded printer did not take \"%2\"; this one does")
                     .arg(step.line)
                     .arg(shown(command)));
        if (step.replies)
            note(QStringLiteral("line %1: \"%2\" answered \"%3\"")
                     .arg(step.line)
                     .arg(shown(command), shown(step.reply)));
        // The reference to the step stays valid here, since consumed() moves the cursor and leaves
        // steps_ as it is.
        consumed(next, now);
        return Answer{step.replies, step.reply};
    }
    ++unexpected_;
    // The end must be tested first, because the other two messages read steps_[next]. The cursor
    // has not moved, so the same step is awaited again.
    if (next >= steps_.size())
        endReached(
            QStringLiteral("unexpected command \"%1\" after the end of the recording").arg(shown(command)));
    else if (steps_[next].type == Step::Type::Job)
        note(QStringLiteral("unexpected command \"%1\": line %2 has a print job next; the model answers")
                 .arg(shown(command))
                 .arg(steps_[next].line));
    else
        note(QStringLiteral("unexpected command \"%1\": line %2 has \"%3\" next; the model answers")
                 .arg(shown(command))
                 .arg(steps_[next].line)
                 .arg(shown(steps_[next].text)));
    return std::nullopt;
}

std::optional<QByteArray> Replay::deviceId(qint64 now) {
    if (!anchored_)
        anchor(cursor_, now);
    // Readings are taken only from the run of device IDs directly at the cursor; they never pass a
    // command or job that is still awaited.
    int runEnd = cursor_;
    while (runEnd < steps_.size() && steps_[runEnd].type == Step::Type::DeviceId)
        ++runEnd;
    if (runEnd > cursor_) {
        int pick = cursor_;
        if (keepTime_) {
            // With an anchor of 5000 recorded at printer time 100000, a reading at 102000 stands
            // at 7000 in the recording. Of steps at 6000, 6800 and 7500 it takes the one at 6800;
            // 6000 is skipped for good and 7500 stays for later.
            const qint64 recordedNow = anchorMs_ + (now - anchorNow_);
            pick = -1;
            for (int i = cursor_; i < runEnd && steps_[i].ms <= recordedNow; ++i)
                pick = i;
            if (pick < 0) {
                if (lastId_ >= 0)
                    return steps_[lastId_].text; // the reading before is still the state
                // Nothing is due and nothing was reported yet, so the first reading is taken ahead
                // of its time.
                pick = cursor_;
            }
        }
        cursor_ = pick + 1;
        return answerId(pick);
    }
    // An empty recording passes this by and ends in the plain nullopt below, without the note.
    if (cursor_ >= steps_.size() && !steps_.isEmpty()) {
        endReached(QStringLiteral("device-ID reading after the end of the recording"));
        return std::nullopt;
    }
    if (lastId_ >= 0)
        return steps_[lastId_].text; // asked more often than recorded: the state stands
    // This only looks ahead: the cursor stays, so the reading is still there to be taken in its
    // place.
    for (int i = cursor_; i < steps_.size(); ++i) {
        if (steps_[i].type == Step::Type::DeviceId)
            return steps_[i].text; // asked before the first recorded reading: the state it will show
    }
    return std::nullopt;
}

qsizetype Replay::jobBytes(const QByteArray& bytes, bool betweenFrames, qint64 now) {
    qsizetype start = 0;
    // Once a job is open, its bytes are taken whatever the interpreter's state, since they contain
    // escape sequences and command frames of their own.
    if (!capture_) {
        const int next = nextAwaited(cursor_);
        if (!betweenFrames || next >= steps_.size() || steps_[next].type != Step::Type::Job)
            return 0;
        // Zero bytes are the padding of the block before, not the job's.
        while (start < bytes.size() && bytes[start] == '\0')
            ++start;
        // Nothing but padding: the job has not begun, and the caller interprets the zeros as
        // usual.
        if (start == bytes.size())
            return 0;
        capture_ = Capture{next, 0, std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256)};
    }
    Step& step = steps_[capture_->step];
    // With 600 of 1000 bytes taken and 500 arriving, 400 belong to the job; the other 100 are left
    // to be matched as usual. Padding skipped in front is included in the returned count.
    const qint64 take = std::min<qint64>(step.jobSize - capture_->taken, bytes.size() - start);
    capture_->hash->addData(QByteArrayView(bytes).sliced(start, take));
    capture_->taken += take;
    if (capture_->taken == step.jobSize) {
        const bool same = capture_->hash->result().toHex() == step.jobHash;
        // The index is saved before the reset, which destroys the capture it is read from. The
        // capture must be gone for finished() to be true.
        const int index = capture_->step;
        capture_.reset();
        if (same) {
            note(QStringLiteral("line %1: print job of %2 bytes as recorded")
                     .arg(step.line)
                     .arg(step.jobSize));
        } else {
            ++differingJobs_;
            note(QStringLiteral("line %1: the print job's %2 bytes differ from the recorded job")
                     .arg(step.line)
                     .arg(step.jobSize));
        }
        // A job that differs is used up as well, so that the commands recorded after it can still
        // match.
        consumed(index, now);
    }
    return start + take;
}

bool Replay::finished() const {
    // Readings left at the end do not count, but a job received in part does.
    return !capture_ && nextAwaited(cursor_) >= steps_.size();
}

} // namespace sim
