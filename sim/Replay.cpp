#include "sim/Replay.h"

#include "sim/FrameBytes.h"

#include <QFile>
#include <QRegularExpression>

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

namespace {

constexpr qsizetype TextBlockBytes = 1024 * 1024;
// The table that stores each text once stops growing here: a recording of ever new texts (the
// replies' numbers) then costs their bytes alone.
constexpr size_t KnownTextsBound = 65536;
constexpr qint64 ReadPieceBytes = 4 * 1024 * 1024;

// A line that holds an event other than a reply: a recording may be cut before it, as nothing
// before it waits for it (a query's reply follows the query, comments or not between them).
bool cutMayPrecede(QByteArrayView line) {
    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#'))
        return false;
    qsizetype at = 0;
    for (int field = 0; field < 2; ++field) {
        while (at < trimmed.size() && trimmed[at] != ' ' && trimmed[at] != '\t')
            ++at;
        while (at < trimmed.size() && (trimmed[at] == ' ' || trimmed[at] == '\t'))
            ++at;
    }
    const QByteArrayView kind = trimmed.sliced(at);
    return !kind.startsWith("reply") && !kind.startsWith("no-reply");
}

// "line N: ..." of a piece counted from the file's first line.
QString shiftedError(const QString& error, qint64 linesBefore) {
    static const QRegularExpression number(QStringLiteral("^line (\\d+)"));
    const QRegularExpressionMatch match = number.match(error);
    if (!match.hasMatch())
        return error;
    return QStringLiteral("line %1").arg(match.captured(1).toLongLong() + linesBefore) +
           error.mid(match.capturedLength());
}

} // namespace

Replay::Replay(const QList<traffic::Event>& events, bool keepTime, const QString& address)
    : keepTime_(keepTime) {
    add(events, address);
    doneAdding();
}

quint32 Replay::store(QByteArrayView text) {
    const std::string_view key(text.data(), size_t(text.size()));
    if (const auto known = known_.find(key); known != known_.end())
        return known->second;
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(TextBlockBytes, text.size()));
    }
    QByteArray& block = blocks_.back();
    const TextRef ref{quint32(blocks_.size() - 1), quint32(block.size()), quint32(text.size())};
    block.append(text); // within the block's room: what is stored never moves
    texts_.push_back(ref);
    const quint32 id = quint32(texts_.size() - 1);
    if (known_.size() < KnownTextsBound)
        known_.emplace(std::string_view(block.constData() + ref.offset, ref.size), id);
    return id;
}

QByteArrayView Replay::textOf(quint32 text) const {
    if (text == NoText)
        return {};
    const TextRef& ref = texts_[text];
    return QByteArrayView(blocks_[ref.block].constData() + ref.offset, ref.size);
}

qint64 Replay::msOf(int step) const {
    return wideMs_.empty() ? qint64(steps_[size_t(step)].ms) : wideMs_[size_t(step)];
}

void Replay::append(Type type, QByteArrayView text, qint64 ms, int line, bool failed, QByteArrayView reply,
                    bool replies, bool resets) {
    Step step;
    step.text = type == Type::Job ? quint32(jobs_.size() - 1) : store(text);
    step.reply = replies ? store(reply) : NoText;
    step.ms = quint32(ms);
    step.lineAndKind = quint32(line) << 4 | (resets ? 8u : 0u) | (failed ? 4u : 0u) | quint32(type);
    if (wideMs_.empty() && ms > qint64(0xFFFFFFFF)) {
        for (int i = 0; i < stepCount(); ++i)
            wideMs_.push_back(steps_[size_t(i)].ms);
    }
    if (!wideMs_.empty())
        wideMs_.push_back(ms);
    steps_.push_back(step);
}

void Replay::add(const QList<traffic::Event>& events, const QString& address) {
    using traffic::Kind;
    const QByteArray ownAddress = address.toLatin1();
    for (qsizetype i = 0; i < events.size(); ++i) {
        const traffic::Event& e = events[i];
        switch (e.kind) {
        case Kind::DeviceId:
            append(Type::DeviceId, e.text, e.ms, e.line);
            break;
        case Kind::Command:
        case Kind::CommandFailed:
        case Kind::Query: {
            const QList<QByteArray> commands = splitCommands(e.text);
            for (qsizetype c = 0; c < commands.size(); ++c) {
                // The printer answers a query's last command; its reply is on the next line.
                const bool last = c + 1 == commands.size();
                // A reset is replayed as one: the bytes that came before it, then the break.
                const Kind next = i + 1 < events.size() ? events[i + 1].kind : Kind::Query;
                const bool replies =
                    e.kind == Kind::Query && last && (next == Kind::Reply || next == Kind::Reset);
                append(Type::Command, commands[c], e.ms, e.line, e.kind == Kind::CommandFailed,
                       replies ? QByteArrayView(events[i + 1].text) : QByteArrayView(), replies,
                       replies && next == Kind::Reset);
            }
            break;
        }
        case Kind::Reply:
        case Kind::NoReply:
        case Kind::Reset:
            break; // taken with its query
        case Kind::SnmpId:
        case Kind::SnmpNoReply:
            if (!address.isEmpty() && e.address != ownAddress)
                break; // another printer's
            append(Type::DeviceId, e.text, e.ms, e.line);
            break;
        case Kind::Probe:
        case Kind::ProbeAnswer:
            break; // answered by the model, or by sim/ReplayAgents for a whole scan
        case Kind::Job:
        case Kind::JobFailed:
            if (e.jobSize > 0) {
                jobs_.push_back(Job{e.jobSize, e.jobHash});
                append(Type::Job, {}, e.ms, e.line, e.kind == Kind::JobFailed);
            }
            break;
        }
    }
}

void Replay::doneAdding() {
    known_ = {};
}

std::unique_ptr<Replay> Replay::fromFile(const QString& path, bool keepTime, QString* error,
                                         const QString& address) {
    const auto fail = [&](const QString& why) -> std::unique_ptr<Replay> {
        if (error)
            *error = why;
        return nullptr;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.size() > traffic::MaxFileBytes)
        return fail(QStringLiteral("%1: larger than %2 MiB, no recording of a session")
                        .arg(path)
                        .arg(traffic::MaxFileBytes / (1024 * 1024)));
    // A piece at a time, each cut at a line end that no reply follows, so that a query and its
    // reply are parsed together; the times, lines and rules are those of the whole file.
    std::unique_ptr<Replay> replay(new Replay(keepTime));
    QByteArray pending;
    qint64 linesBefore = 0;
    bool lastWasQuery = false;
    bool atEnd = false;
    while (!atEnd) {
        const QByteArray piece = file.read(ReadPieceBytes);
        if (file.error() != QFileDevice::NoError)
            return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
        atEnd = piece.isEmpty();
        pending += piece;
        qsizetype cut = pending.size();
        if (!atEnd) {
            // The cut goes before the last whole line of an event other than a reply: a query
            // before it is parsed with its reply.
            cut = -1;
            qsizetype lineEnd = pending.lastIndexOf('\n');
            while (lineEnd > 0) {
                const qsizetype lineStart = pending.lastIndexOf('\n', lineEnd - 1) + 1;
                if (cutMayPrecede(QByteArrayView(pending).sliced(lineStart, lineEnd - lineStart))) {
                    cut = lineStart;
                    break;
                }
                lineEnd = lineStart - 1;
            }
            if (cut <= 0)
                continue; // not one whole line besides replies yet: read on
        }
        const QByteArrayView text = QByteArrayView(pending).first(cut);
        traffic::Parsed parsed = traffic::parse(text);
        if (!parsed.error.isEmpty())
            return fail(path + QStringLiteral(": ") + shiftedError(parsed.error, linesBefore));
        if (lastWasQuery && !parsed.events.isEmpty())
            return fail(path + QStringLiteral(": ") +
                        QStringLiteral("line %1: a query must be followed by its reply or no-reply")
                            .arg(parsed.events.first().line + linesBefore));
        for (traffic::Event& event : parsed.events)
            event.line += int(linesBefore);
        if (!parsed.events.isEmpty())
            lastWasQuery = parsed.events.last().kind == traffic::Kind::Query;
        replay->add(parsed.events, address);
        linesBefore += text.count('\n');
        pending.remove(0, cut);
    }
    replay->doneAdding();
    return replay;
}

void Replay::note(const QString& line) {
    if (log)
        log(QStringLiteral("replay: ") + line);
}

int Replay::nextAwaited(int from) const {
    while (from < stepCount() && steps_[size_t(from)].type() == Type::DeviceId)
        ++from;
    return from;
}

void Replay::anchor(int step, qint64 now) {
    anchored_ = true;
    anchorMs_ = step < stepCount() ? msOf(step) : (steps_.empty() ? 0 : msOf(stepCount() - 1));
    anchorNow_ = now;
}

void Replay::consumed(int step, qint64 now) {
    cursor_ = step + 1;
    anchor(step, now);
    if (nextAwaited(cursor_) >= stepCount())
        note(QStringLiteral("the recording's last command came (line %1)").arg(steps_[size_t(step)].line()));
}

void Replay::endReached(const QString& what) {
    if (endTold_)
        return;
    endTold_ = true;
    note(what + QStringLiteral(": the model answers from now on"));
}

QByteArray Replay::answerId(int step) {
    if (lastId_ < 0 || textOf(steps_[size_t(lastId_)].text) != textOf(steps_[size_t(step)].text))
        note(QStringLiteral("device ID of line %1").arg(steps_[size_t(step)].line()));
    lastId_ = step;
    return textAt(step);
}

std::optional<Replay::Answer> Replay::command(const QByteArray& command, qint64 now) {
    if (!anchored_)
        anchor(cursor_, now);
    const int next = nextAwaited(cursor_);
    if (next < stepCount() && steps_[size_t(next)].type() == Type::Command &&
        textOf(steps_[size_t(next)].text) == command) {
        const Step& step = steps_[size_t(next)];
        if (step.failed())
            note(QStringLiteral("line %1: the recorded printer did not take \"%2\"; this one does")
                     .arg(step.line())
                     .arg(shown(command)));
        if (step.replies())
            note(QStringLiteral("line %1: \"%2\" answered \"%3\"%4")
                     .arg(step.line())
                     .arg(shown(command), shown(textOf(step.reply).toByteArray()),
                          step.resets() ? QStringLiteral(", then reset the connection") : QString()));
        consumed(next, now);
        return Answer{step.replies(), textOf(step.reply).toByteArray(), step.resets()};
    }
    ++unexpected_;
    if (next >= stepCount())
        endReached(
            QStringLiteral("unexpected command \"%1\" after the end of the recording").arg(shown(command)));
    else if (steps_[size_t(next)].type() == Type::Job)
        note(QStringLiteral("unexpected command \"%1\": line %2 has a print job next; the model answers")
                 .arg(shown(command))
                 .arg(steps_[size_t(next)].line()));
    else
        note(QStringLiteral("unexpected command \"%1\": line %2 has \"%3\" next; the model answers")
                 .arg(shown(command))
                 .arg(steps_[size_t(next)].line())
                 .arg(shown(textAt(next))));
    return std::nullopt;
}

std::optional<QByteArray> Replay::deviceId(qint64 now) {
    if (!anchored_)
        anchor(cursor_, now);
    int runEnd = cursor_;
    while (runEnd < stepCount() && steps_[size_t(runEnd)].type() == Type::DeviceId)
        ++runEnd;
    if (runEnd > cursor_) {
        int pick = cursor_;
        if (keepTime_) {
            const qint64 recordedNow = anchorMs_ + (now - anchorNow_);
            pick = -1;
            for (int i = cursor_; i < runEnd && msOf(i) <= recordedNow; ++i)
                pick = i;
            if (pick < 0) {
                if (lastId_ >= 0)
                    return textAt(lastId_); // the reading before is still the state
                pick = cursor_;
            }
        }
        cursor_ = pick + 1;
        return answerId(pick);
    }
    if (cursor_ >= stepCount() && !steps_.empty()) {
        endReached(QStringLiteral("device-ID reading after the end of the recording"));
        return std::nullopt;
    }
    if (lastId_ >= 0)
        return textAt(lastId_); // asked more often than recorded: the state stands
    for (int i = cursor_; i < stepCount(); ++i) {
        if (steps_[size_t(i)].type() == Type::DeviceId)
            return textAt(i); // asked before the first recorded reading: the state it will show
    }
    return std::nullopt;
}

qsizetype Replay::jobBytes(const QByteArray& bytes, bool betweenFrames, qint64 now) {
    qsizetype start = 0;
    if (!capture_) {
        const int next = nextAwaited(cursor_);
        if (!betweenFrames || next >= stepCount() || steps_[size_t(next)].type() != Type::Job)
            return 0;
        // Zero bytes are the padding of the block before, not the job's.
        while (start < bytes.size() && bytes[start] == '\0')
            ++start;
        if (start == bytes.size())
            return 0;
        capture_ = Capture{next, 0, std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256)};
    }
    const Step& step = steps_[size_t(capture_->step)];
    const Job& job = jobs_[step.text];
    const qint64 take = std::min<qint64>(job.size - capture_->taken, bytes.size() - start);
    capture_->hash->addData(QByteArrayView(bytes).sliced(start, take));
    capture_->taken += take;
    if (capture_->taken == job.size) {
        const bool same = capture_->hash->result().toHex() == job.hash;
        const int index = capture_->step;
        capture_.reset();
        if (same) {
            note(QStringLiteral("line %1: print job of %2 bytes as recorded").arg(step.line()).arg(job.size));
        } else {
            ++differingJobs_;
            note(QStringLiteral("line %1: the print job's %2 bytes differ from the recorded job")
                     .arg(step.line())
                     .arg(job.size));
        }
        consumed(index, now);
    }
    return start + take;
}

bool Replay::finished() const {
    return !capture_ && nextAwaited(cursor_) >= stepCount();
}

} // namespace sim
