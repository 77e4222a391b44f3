#pragma once

// A recording of a session's traffic with one printer: one event a line, written by the program
// (link/RecordingTransport) and played by the virtual printer (sim/Replay). Pure; shared by both
// sides because it is a file format, not a decoder of the printer's answers.
//
//   # comment                         (and blank lines) ignored
//   MS PORT KIND [TEXT]
//
// MS: milliseconds since the start, decimal. PORT: usb or lan. KIND and TEXT:
//   id          the device-ID string read (empty: none came)
//   cmd         a command text written      cmd-failed   ... that did not go out
//   query       a query text sent; the next line is its reply or no-reply
//   reply       the reply bytes stored      no-reply     nothing could be read (no text)
//   reset       the connection was broken off in the middle of the reply: TEXT the bytes that
//               came before (a fragment, never a value)
//   job         SIZE sha256:HEX, a print job (its bytes are not kept)
//   job-failed  SIZE sha256:HEX, a print job that did not go out whole
// and, on the lan only, the SNMP exchanges of a discovery or a family check, which do not go
// through the chosen port:
//   probe          broadcast or multicast: the discovery probe went out
//   probe-answer   ADDRESS that answered it (each once, in order of first answer)
//   snmp-id        ADDRESS [TEXT]: the device-ID string that address's agent gave
//   snmp-no-reply  ADDRESS: its agent did not answer
// TEXT is bytes: "\\" is a backslash, "\xHH" any byte; the writer escapes every byte outside
// printable ASCII and the blanks at either end, so that an editor cannot lose them. Unescaped
// blanks at either end are layout and are dropped.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace traffic {

enum class Port { Usb, Lan };
enum class Kind {
    DeviceId,
    Command,
    CommandFailed,
    Query,
    Reply,
    NoReply,
    Job,
    JobFailed,
    Probe,
    ProbeAnswer,
    SnmpId,
    SnmpNoReply,
    Reset,
};
// The kinds that name the agent's address.
bool hasAddress(Kind kind);

struct Event {
    qint64 ms = 0;
    Port port = Port::Usb;
    Kind kind = Kind::Command;
    QByteArray text;    // id, cmd, query, reply, snmp-id; probe: broadcast or multicast
    QByteArray address; // probe-answer, snmp-id, snmp-no-reply: dotted IPv4
    qint64 jobSize = 0; // job
    QByteArray jobHash; // job: 64 lower-case hexadecimal digits of the SHA-256
    int line = 0;       // where the parser found it (1-based); 0 for an event not read from a file
    bool operator==(const Event& other) const {
        return ms == other.ms && port == other.port && kind == other.kind && text == other.text &&
               address == other.address && jobSize == other.jobSize && jobHash == other.jobHash;
    }
};

// The first lines of every recording: what it is and how to read it.
QByteArray header();
// One event as its line, with the line end.
QByteArray formatEvent(const Event& event);
// A print-job event of `job`: its size and hash.
Event jobEvent(qint64 ms, Port port, const QByteArray& job, bool sent);

QByteArray escapeText(QByteArrayView bytes);
// nullopt (and what is wrong in `error`) for a bad escape or a raw byte outside printable ASCII.
std::optional<QByteArray> unescapeText(QByteArrayView text, QString* error = nullptr);

QString kindName(Kind kind);
QString portName(Port port);

struct Parsed {
    QList<Event> events;
    QString error; // "line N: ..."; empty when the whole text parsed
};
// A whole recording. A reply, no-reply or reset must follow a query directly; a query may be the last
// event (the recording ended inside it).
Parsed parse(QByteArrayView text);

// Recordings larger than this are refused before reading: no session writes one.
inline constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;
// Reads and parses a file; the error names the file.
Parsed readFile(const QString& path);

} // namespace traffic
