/*
 * Turns traffic events into lines of text and such text back into events. Going out, jobEvent
 * reduces a print job to its size and hash, and formatEvent writes one event a line, with
 * escapeText keeping every byte printable. Coming back, readFile checks a file's size, reads it
 * and hands the bytes to parse, which cuts each line into fields, undoes the escapes and stops at
 * the first fault. Both directions share the name table and the predicates that say which kinds
 * carry an address, a job or no text, so a change to the format has to suit both.
 */
#include "platform/TrafficRecord.h"

#include <QCryptographicHash>
#include <QFile>

#include <array>
#include <utility>

namespace traffic {

namespace {

// Read both ways: kindName looks up the name, parse looks up the kind. A new Kind needs a row here
// and a larger array size; a size beyond the rows would leave entries with a null name.
constexpr std::array<std::pair<Kind, const char*>, 13> kindNames{{
    {Kind::DeviceId, "id"},
    {Kind::Command, "cmd"},
    {Kind::CommandFailed, "cmd-failed"},
    {Kind::Query, "query"},
    {Kind::Reply, "reply"},
    {Kind::NoReply, "no-reply"},
    {Kind::Job, "job"},
    {Kind::JobFailed, "job-failed"},
    {Kind::Probe, "probe"},
    {Kind::ProbeAnswer, "probe-answer"},
    {Kind::SnmpId, "snmp-id"},
    {Kind::SnmpNoReply, "snmp-no-reply"},
    {Kind::Reset, "reset"},
}};

bool isDottedAddress(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (const char c : text) {
        if (c != '.' && (c < '0' || c > '9'))
            return false;
    }
    return true;
}

// Far beyond any session, and within what a double keeps exactly.
constexpr qint64 MaxMs = qint64(1) << 50;

bool isJob(Kind kind) {
    return kind == Kind::Job || kind == Kind::JobFailed;
}

// Kinds whose line ends after the kind or the address. formatEvent drops any text they hold, and
// parse refuses text after them.
bool isTextless(Kind kind) {
    return kind == Kind::NoReply || kind == Kind::ProbeAnswer || kind == Kind::SnmpNoReply;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Takes both letter cases, since a recording may be edited by hand; -1 marks a character that is
// no hexadecimal digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The next field of blanks-separated `rest`, which then begins after the one blank that ends it.
QByteArrayView takeField(QByteArrayView& rest) {
    // Blanks before the field are skipped, so the padded time "   1200 usb cmd A B" gives "1200"
    // and leaves "usb cmd A B". With nothing but blanks left the field comes back empty, and the
    // callers' own checks turn that into an error.
    qsizetype start = 0;
    while (start < rest.size() && isBlank(rest[start]))
        ++start;
    qsizetype end = start;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    const QByteArrayView field = rest.sliced(start, end - start);
    // Only one blank is consumed, so the text after the last field keeps its inner blanks. At the
    // end of the line there is no blank to step over, and end + 1 would lie outside the view.
    rest = rest.sliced(end < rest.size() ? end + 1 : end);
    return field;
}

// Digits only: a sign, a blank or an empty field gives nullopt. The limit of 18 digits is tested
// before the loop because the largest such number, 10^18 - 1, still fits a qint64, so the sum
// cannot overflow before it is compared with max. Leading zeros count towards the 18.
std::optional<qint64> parseCount(QByteArrayView text, qint64 max) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

// The number is filled in before the message, so a "%1" quoted from the recording inside `what` is
// not taken for a place marker.
QString lineError(int line, const QString& what) {
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

} // namespace

bool hasAddress(Kind kind) {
    return kind == Kind::ProbeAnswer || kind == Kind::SnmpId || kind == Kind::SnmpNoReply;
}

QString kindName(Kind kind) {
    for (const auto& [k, name] : kindNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    // Reached only by a kind without a row in the table.
    return QString();
}

QString portName(Port port) {
    return port == Port::Usb ? QStringLiteral("usb") : QStringLiteral("lan");
}

// Each line must start with '#', which is what makes parse skip it.
QByteArray header() {
    return "# wrt84-servokit traffic recording, format 1\n"
           "# MS PORT KIND TEXT: milliseconds since the start, usb or lan, then one of\n"
           "#   id (device-ID string), cmd, cmd-failed, query, reply, no-reply,\n"
           "#   job and job-failed (SIZE sha256:HASH; the job's bytes are not kept);\n"
           "#   on the lan also probe (broadcast or multicast), probe-answer ADDRESS,\n"
           "#   snmp-id ADDRESS TEXT and snmp-no-reply ADDRESS.\n"
           "# In TEXT \\\\ is a backslash and \\xHH any byte; blanks at either end are written \\x20.\n";
}

// The result never holds a line break, which keeps an event on one line. For example a blank, A, a
// backslash and a final blank become \x20A\\\x20.
QByteArray escapeText(QByteArrayView bytes) {
    // first and last enclose the part between the edge blanks. For a text of blanks only, first
    // reaches the end and last stays there, so every blank counts as an edge and is escaped.
    qsizetype first = 0;
    qsizetype last = bytes.size();
    while (first < last && bytes[first] == ' ')
        ++first;
    while (last > first && bytes[last - 1] == ' ')
        --last;
    QByteArray out;
    out.reserve(bytes.size() + 8);
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Unsigned, because a plain char may be negative from 0x80 up and would then index digits
        // out of range. Byte 0xC3 gives digits[12] and digits[3], so \xC3.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const bool edgeBlank = byte == ' ' && (i < first || i >= last);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte > 0x7E || edgeBlank) {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += char(byte);
        }
    }
    return out;
}

// Columns in the messages count from 1 within the text passed in, which for parse is the trimmed
// text and not the whole line.
std::optional<QByteArray> unescapeText(QByteArrayView text, QString* error) {
    const auto fail = [error](const QString& what) -> std::optional<QByteArray> {
        if (error)
            *error = what;
        return std::nullopt;
    };
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            if (i + 1 < text.size() && text[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            // All four characters must be present, so a text that ends in \x4 is refused. \x41
            // gives 4 * 16 + 1 = 65, the letter A; i moves 3 here and the loop adds the fourth
            // step.
            if (i + 3 < text.size() && text[i + 1] == 'x') {
                const int high = hexValue(text[i + 2]);
                const int low = hexValue(text[i + 3]);
                if (high >= 0 && low >= 0) {
                    out += char(high * 16 + low);
                    i += 3;
                    continue;
                }
            }
            return fail(QStringLiteral("column %1: a backslash starts \\\\ or \\xHH only").arg(i + 1));
        }
        if (byte < 0x20 || byte > 0x7E)
            return fail(QStringLiteral("column %1: byte 0x%2 must be written \\x%2")
                            .arg(i + 1)
                            .arg(uint(byte), 2, 16, QLatin1Char('0')));
        out += char(byte);
    }
    return out;
}

QByteArray formatEvent(const Event& event) {
    // Padding lines up the columns for times below 10,000,000 ms; a longer number is written in
    // full.
    QByteArray line = QByteArray::number(event.ms).rightJustified(7, ' ');
    line += ' ';
    line += portName(event.port).toLatin1();
    line += ' ';
    line += kindName(event.kind).toLatin1();
    if (hasAddress(event.kind)) {
        line += ' ';
        line += event.address;
    }
    if (isJob(event.kind)) {
        // An empty text adds nothing after the kind, and parse reads the missing field back as an
        // empty text.
        line += ' ' + QByteArray::number(event.jobSize) + " sha256:" + event.jobHash;
    } else if (!isTextless(event.kind) && !event.text.isEmpty()) {
        line += ' ';
        line += escapeText(event.text);
    }
    line += '\n';
    return line;
}

// Size and hash cover the whole job even when sending failed, not the part that went out.
Event jobEvent(qint64 ms, Port port, const QByteArray& job, bool sent) {
    Event event;
    event.ms = ms;
    event.port = port;
    event.kind = sent ? Kind::Job : Kind::JobFailed;
    event.jobSize = job.size();
    event.jobHash = QCryptographicHash::hash(job, QCryptographicHash::Sha256).toHex();
    return event;
}

// On an error the events before the faulty line remain in the result, so callers must look at
// `error` before using them.
Parsed parse(QByteArrayView text) {
    Parsed parsed;
    int lineNumber = 0;
    bool afterQuery = false;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(at, end - at);
        // Without a final line break this lands one past the end, which the loop condition allows
        // for.
        at = end + 1;
        ++lineNumber;
        // Accepts CR LF files. takeField does not count CR as a blank, so "no-reply" with a CR
        // attached would match no kind.
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArrayView trimmed = line.trimmed();
        // Skipped lines leave afterQuery alone, so a comment may stand between a query and its
        // reply.
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;

        QByteArrayView rest = line;
        const QByteArrayView msField = takeField(rest);
        const QByteArrayView portField = takeField(rest);
        const QByteArrayView kindField = takeField(rest);
        Event event;
        event.line = lineNumber;
        const std::optional<qint64> ms = parseCount(msField, MaxMs);
        if (!ms) {
            parsed.error =
                lineError(lineNumber, QStringLiteral("the time \"%1\" is not a count of milliseconds")
                                          .arg(QString::fromLatin1(msField.toByteArray())));
            return parsed;
        }
        event.ms = *ms;
        if (portField == "usb") {
            event.port = Port::Usb;
        } else if (portField == "lan") {
            event.port = Port::Lan;
        } else {
            parsed.error = lineError(lineNumber, QStringLiteral("the port \"%1\" is neither usb nor lan")
                                                     .arg(QString::fromLatin1(portField.toByteArray())));
            return parsed;
        }
        bool known = false;
        for (const auto& [kind, name] : kindNames) {
            // The whole field is compared, so "cmd" does not match "cmd-failed".
            if (kindField == QByteArrayView(name)) {
                event.kind = kind;
                known = true;
            }
        }
        if (!known) {
            parsed.error =
                lineError(lineNumber, QStringLiteral("\"%1\" is no kind of event (id, cmd, cmd-failed, "
                                                     "query, reply, no-reply, reset, job, job-failed, "
                                                     "probe, probe-answer, snmp-id, snmp-no-reply)")
                                          .arg(QString::fromLatin1(kindField.toByteArray())));
            return parsed;
        }
        const bool discovery = hasAddress(event.kind) || event.kind == Kind::Probe;
        if (discovery && event.port != Port::Lan) {
            parsed.error = lineError(
                lineNumber, QStringLiteral("%1 is an exchange on the lan only").arg(kindName(event.kind)));
            return parsed;
        }
        if (hasAddress(event.kind)) {
            const QByteArrayView addressField = takeField(rest);
            if (!isDottedAddress(addressField)) {
                parsed.error =
                    lineError(lineNumber, QStringLiteral("%1 takes the agent's address first (digits and "
                                                         "dots), not \"%2\"")
                                              .arg(kindName(event.kind),
                                                   QString::fromLatin1(addressField.toByteArray())));
                return parsed;
            }
            event.address = addressField.toByteArray();
        }

        if (isJob(event.kind)) {
            const QByteArrayView sizeField = takeField(rest);
            const QByteArrayView hashField = takeField(rest);
            // The bound is 256 MiB * 64 = 16 GiB, since a job's size is only noted and its bytes
            // are not in the file.
            const std::optional<qint64> size = parseCount(sizeField, MaxFileBytes * 64);
            // 7 is the length of "sha256:" and 64 that of the hash. The length is tested first, so
            // the loop below and sliced(7) stay within the field.
            bool hashOk = hashField.size() == 7 + 64 && hashField.startsWith("sha256:");
            for (qsizetype i = 7; hashOk && i < hashField.size(); ++i)
                hashOk = hexValue(hashField[i]) >= 0;
            if (!size || !hashOk || !rest.trimmed().isEmpty()) {
                parsed.error = lineError(lineNumber, QStringLiteral("a job is written SIZE sha256:HASH "
                                                                    "(64 hexadecimal digits)"));
                return parsed;
            }
            event.jobSize = *size;
            // Lower case, as jobEvent writes it, so that events compare equal whatever case the
            // file used.
            event.jobHash = hashField.sliced(7).toByteArray().toLower();
        } else {
            QString error;
            // Trimming comes before unescaping: layout blanks go, while a blank written as \x20
            // survives.
            const std::optional<QByteArray> bytes = unescapeText(rest.trimmed(), &error);
            if (!bytes) {
                parsed.error = lineError(lineNumber, error);
                return parsed;
            }
            event.text = *bytes;
            if (isTextless(event.kind) && !event.text.isEmpty()) {
                parsed.error =
                    lineError(lineNumber, QStringLiteral("%1 takes no text").arg(kindName(event.kind)));
                return parsed;
            }
            if (event.kind == Kind::Probe && event.text != "broadcast" && event.text != "multicast") {
                parsed.error =
                    lineError(lineNumber, QStringLiteral("a probe goes to broadcast or multicast"));
                return parsed;
            }
        }

        const bool isReply =
            event.kind == Kind::Reply || event.kind == Kind::NoReply || event.kind == Kind::Reset;
        if (isReply && !afterQuery) {
            parsed.error =
                lineError(lineNumber, QStringLiteral("a %1 must follow a query").arg(kindName(event.kind)));
            return parsed;
        }
        if (afterQuery && !isReply) {
            parsed.error = lineError(
                lineNumber, QStringLiteral("a query must be followed by its reply, no-reply or reset"));
            return parsed;
        }
        // Set only by a query, so a second reply to the same query is refused. No check follows
        // the loop, which lets a recording end on a query.
        afterQuery = event.kind == Kind::Query;
        parsed.events.append(event);
    }
    return parsed;
}

Parsed readFile(const QString& path) {
    Parsed parsed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        parsed.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return parsed;
    }
    if (file.size() > MaxFileBytes) {
        parsed.error = QStringLiteral("%1: larger than %2 MiB, no recording of a session")
                           .arg(path)
                           .arg(MaxFileBytes / (1024 * 1024));
        return parsed;
    }
    // The limit holds even if the file has grown since its size was taken.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    // A failed read can return few or no bytes, which would otherwise pass for a short or empty
    // recording; an empty one parses without error.
    if (file.error() != QFileDevice::NoError) {
        parsed.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return parsed;
    }
    parsed = parse(bytes);
    if (!parsed.error.isEmpty())
        parsed.error = path + QStringLiteral(": ") + parsed.error;
    return parsed;
}

} // namespace traffic
