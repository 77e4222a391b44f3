#pragma once

// Recording a session's traffic (format: platform/TrafficRecord.h). The recorder stamps each
// event with the milliseconds since it was made and hands the line to its sink; the recording
// transport sits in front of the chosen port's transport (Connection::transport() returns it
// while a recorder is set) and notes every device-ID reading, command, query with its reply and
// print job as it passes. Presence tests are not traffic with the printer and are not noted.

#include "link/Transport.h"
#include "platform/Clock.h"
#include "platform/TrafficRecord.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Told every event the recorder notes, secrets already masked: the protocol log (link/TrafficTrace.h)
// reads the traffic this way, beside the recording's file or without one.
class TrafficObserver {
public:
    virtual ~TrafficObserver() = default;
    virtual void observe(const traffic::Event& event) = 0;
};

class TrafficRecorder {
public:
    using Sink = std::function<bool(const QByteArray& line)>; // false: the line was not kept
    // An empty sink keeps no lines: a recorder that only tells its observers.
    TrafficRecorder(Clock& clock, Sink sink);

    // A recorder that writes `path` anew, header first, each line flushed as it comes so that a
    // program that ends abruptly still leaves every event before it. nullptr with the reason.
    static std::unique_ptr<TrafficRecorder> toFile(Clock& clock, const QString& path, const QString& comment,
                                                   QString* error);

    // A text that must never be written (a password the operator typed): it is replaced by
    // Masked wherever it would appear.
    void addSecret(const QByteArray& secret);
    static constexpr char Masked[] = "[hidden]";

    // Milliseconds since the recorder was made: the time of an event.
    qint64 elapsed() const;
    void note(const traffic::Event& event);
    void comment(const QString& text);

    // Observers are told each event after its line; a recording that failed still tells them.
    void addObserver(TrafficObserver* observer);
    void removeObserver(TrafficObserver* observer);

    // The first line that could not be kept ends the recording; its reason stays here.
    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }

private:
    void put(const QByteArray& line);
    QByteArray masked(QByteArray text) const;

    Clock& clock_;
    Sink sink_;
    quint32 start_;
    QList<QByteArray> secrets_;
    QList<TrafficObserver*> observers_;
    QString error_;
    std::unique_ptr<QFile> file_;
};

class RecordingTransport final : public Transport {
public:
    RecordingTransport(Transport& inner, traffic::Port port, TrafficRecorder& recorder);

    LinkError present() override;
    LinkResult deviceId(QString& id) override;
    LinkResult write(const QByteArray& command) override;
    LinkResult exchange(const QByteArray& query, QByteArray& reply, int expectedSize) override;
    LinkResult printJob(const QByteArray& job) override;
    bool queryNeedsIdlePrinter() const override;

private:
    traffic::Event event(qint64 ms, traffic::Kind kind, const QByteArray& text = QByteArray()) const;

    Transport& inner_;
    traffic::Port port_;
    TrafficRecorder& recorder_;
};
