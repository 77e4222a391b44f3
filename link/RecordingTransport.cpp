/*
 * Notes the traffic that passes through a transport and writes it as lines to a sink, with
 * observers told beside it. RecordingTransport forwards each call to the inner transport, returns
 * its result unchanged and builds events stamped by the shared recorder. TrafficRecorder::note()
 * masks the event once, then sends it to put() for the sink and on to the observers. A failed
 * write stops the lines for good but not the observers.
 */
#include "link/RecordingTransport.h"

#include "link/CommandFrame.h"

TrafficRecorder::TrafficRecorder(Clock& clock, Sink sink)
    : clock_(clock), sink_(std::move(sink)), start_(clock.tickCount()) {}

std::unique_ptr<TrafficRecorder> TrafficRecorder::toFile(Clock& clock, const QString& path,
                                                         const QString& comment, QString* error) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file->errorString());
        return nullptr;
    }
    // The sink keeps this bare pointer. It stays valid when the unique_ptr moves into the recorder
    // below, since only the ownership moves and not the QFile.
    QFile* raw = file.get();
    auto recorder = std::make_unique<TrafficRecorder>(
        clock, [raw](const QByteArray& line) { return raw->write(line) == line.size() && raw->flush(); });
    // Handed over before the first put(), which takes its error text from file_.
    recorder->file_ = std::move(file);
    recorder->put(traffic::header());
    if (!comment.isEmpty())
        recorder->comment(comment);
    if (recorder->failed()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, recorder->error());
        return nullptr;
    }
    return recorder;
}

void TrafficRecorder::addSecret(const QByteArray& secret) {
    // An empty pattern would match between all bytes and fill the text with masks. A secret
    // affects only what is noted after it was added.
    if (!secret.isEmpty())
        secrets_.append(secret);
}

QByteArray TrafficRecorder::masked(QByteArray text) const {
    for (const QByteArray& secret : secrets_)
        text.replace(secret, Masked);
    return text;
}

qint64 TrafficRecorder::elapsed() const {
    // The 32-bit cast keeps the difference right across one wrap of the counter: start 4294967290
    // and now 10 give 16. The time itself starts again at 0 after 2^32 ms, about 49.7 days.
    return quint32(clock_.tickCount() - start_);
}

void TrafficRecorder::note(const traffic::Event& event) {
    traffic::Event kept = event;
    kept.text = masked(kept.text);
    if (sink_)
        put(traffic::formatEvent(kept));
    // Runs over the list itself, so observe() must not add or remove observers.
    for (TrafficObserver* observer : observers_)
        observer->observe(kept);
}

void TrafficRecorder::addObserver(TrafficObserver* observer) {
    // A repeated observer is ignored, so each is told an event once. The pointer is not owned:
    // remove it before the observer is destroyed.
    if (observer && !observers_.contains(observer))
        observers_.append(observer);
}

void TrafficRecorder::removeObserver(TrafficObserver* observer) {
    observers_.removeAll(observer);
}

void TrafficRecorder::comment(const QString& text) {
    QByteArray lines;
    // Every line gets its own "# ", so "a\nb" becomes "# a" and "# b" and no part of a comment can
    // be read as an event.
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines += "# " + masked(traffic::escapeText(line.toUtf8())) + '\n';
    put(lines);
}

void TrafficRecorder::put(const QByteArray& line) {
    // A non-empty error_ is the failed state, so the first reason is kept and later lines are
    // dropped.
    if (failed() || !sink_)
        return;
    if (!sink_(line))
        error_ = file_ ? file_->errorString() : QStringLiteral("the recording could not be written");
}

// ----------------------------------------------------------------------------------------------

RecordingTransport::RecordingTransport(Transport& inner, traffic::Port port, TrafficRecorder& recorder)
    : inner_(inner), port_(port), recorder_(recorder) {}

traffic::Event RecordingTransport::event(qint64 ms, traffic::Kind kind, const QByteArray& text) const {
    traffic::Event e;
    e.ms = ms;
    e.port = port_;
    e.kind = kind;
    e.text = text;
    return e;
}

LinkError RecordingTransport::present() {
    return inner_.present();
}

LinkResult RecordingTransport::deviceId(QString& id) {
    // Taken before the call, so the event carries the time the reading began and not when it
    // ended. write() and printJob() stamp theirs the same way.
    const qint64 ms = recorder_.elapsed();
    const LinkResult result = inner_.deviceId(id);
    recorder_.note(event(ms, traffic::Kind::DeviceId, id.toLatin1()));
    return result;
}

LinkResult RecordingTransport::write(const QByteArray& command) {
    const qint64 ms = recorder_.elapsed();
    const LinkResult result = inner_.write(command);
    // What the printer can have received: the text up to its first zero byte.
    recorder_.note(event(ms, result.ok() ? traffic::Kind::Command : traffic::Kind::CommandFailed,
                         CommandFrame::commandText(command)));
    return result;
}

LinkResult RecordingTransport::exchange(const QByteArray& query, QByteArray& reply, int expectedSize) {
    // Noted before the call, and the answer is stamped after it, so the recording shows how long
    // the printer took.
    recorder_.note(event(recorder_.elapsed(), traffic::Kind::Query, CommandFrame::commandText(query)));
    const LinkResult result = inner_.exchange(query, reply, expectedSize);
    const qint64 ms = recorder_.elapsed();
    // Reset has to be tested before the general failure, which would also match it and lose the
    // fragment.
    if (result.error == LinkError::Reset)
        recorder_.note(event(ms, traffic::Kind::Reset, result.fragment));
    else if (!result.ok())
        recorder_.note(event(ms, traffic::Kind::NoReply));
    else
        recorder_.note(event(ms, traffic::Kind::Reply, reply.left(result.count)));
    return result;
}

LinkResult RecordingTransport::printJob(const QByteArray& job) {
    const qint64 ms = recorder_.elapsed();
    const LinkResult result = inner_.printJob(job);
    recorder_.note(traffic::jobEvent(ms, port_, job, result.ok()));
    return result;
}

bool RecordingTransport::queryNeedsIdlePrinter() const {
    return inner_.queryNeedsIdlePrinter();
}
