/*
 * Writes printer, poll and probe samples as Prometheus text. formatScrape passes one Writer over a
 * single output buffer through the printer, poll and probe parts in that order. For each metric
 * family, begin names it and sample adds the lines, with the HELP and TYPE lines held back until a
 * first value arrives. Unknown optional values are skipped, so a family nobody has a value for
 * leaves no trace in the text.
 */
#include "exporter/Exposition.h"

#include <QLocale>

#include <cmath>
#include <functional>

namespace exporter {

namespace {

// The help text goes out as it stands, so it must hold no line feed or backslash, which the format
// would want escaped.
struct Family {
    const char* name;
    const char* type;
    const char* help;
};

// One family's lines; HELP and TYPE only once it has a sample.
class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}

    // Writes nothing yet. It must be called before the first sample, which follows family_ without
    // a check, and it keeps only the address, so the family has to outlive its samples; the
    // constants below do.
    void begin(const Family& family) {
        family_ = &family;
        started_ = false;
    }
    // With labels a line reads like wrt84_printer_reachable{serial="A1"} 1; with an empty list the
    // braces are left out, as in wrt84_poll_rounds_total 12.
    void sample(std::initializer_list<std::pair<const char*, QString>> labels, double value) {
        if (!started_) {
            out_ += "# HELP ";
            out_ += family_->name;
            out_ += ' ';
            out_ += family_->help;
            out_ += "\n# TYPE ";
            out_ += family_->name;
            out_ += ' ';
            out_ += family_->type;
            out_ += '\n';
            started_ = true;
        }
        out_ += family_->name;
        if (labels.size() > 0) {
            out_ += '{';
            bool first = true;
            for (const auto& [label, text] : labels) {
                if (!first)
                    out_ += ',';
                first = false;
                out_ += label;
                out_ += "=\"";
                out_ += escapeLabelValue(text);
                out_ += '"';
            }
            out_ += '}';
        }
        out_ += ' ';
        out_ += formatValue(value);
        out_ += '\n';
    }

private:
    QByteArray& out_;
    const Family* family_ = nullptr;
    bool started_ = false;
};

const Family PrinterInfo{"wrt84_printer_info", "gauge",
                         "Identity and tags of a printer of the fleet (value 1)."};
const Family Reachable{"wrt84_printer_reachable", "gauge",
                       "1 when the printer answered its last device-ID query, 0 otherwise."};
const Family MachineState{"wrt84_machine_state_code", "gauge",
                          "The printer's machine-state number as last read (0 is idle)."};
const Family ErrorState{"wrt84_machine_state_error", "gauge",
                        "1 while the last-read machine state is an error the operator must clear."};
const Family CartridgeLevel{"wrt84_cartridge_level_ratio", "gauge",
                            "Ink left in a cartridge as last read, 0 to 1."};
const Family LastSeen{"wrt84_last_seen_timestamp_seconds", "gauge",
                      "Unix time of the printer's last answer."};
const Family PagesPrinted{"wrt84_pages_printed_total", "counter",
                          "Pages the printer has printed, where a page count was read."};
const Family PollRounds{"wrt84_poll_rounds_total", "counter", "Fleet poll rounds run since the start."};
const Family PollFailures{"wrt84_poll_failures_total", "counter",
                          "Fleet poll rounds whose results could not be stored."};
const Family PollDuration{"wrt84_poll_round_duration_seconds", "gauge",
                          "How long the last fleet poll round took."};
const Family PollLastRound{"wrt84_poll_last_round_timestamp_seconds", "gauge",
                           "Unix time at which the last fleet poll round ended."};
const Family PollPrinters{"wrt84_poll_printers", "gauge",
                          "Printers of the last fleet poll round by their answer."};
const Family FleetPrinters{"wrt84_fleet_printers", "gauge", "Printers in the fleet registry."};
const Family ProbeSuccess{"wrt84_probe_success", "gauge",
                          "1 when the probed address answered as a printer of the family."};
const Family ProbeDuration{"wrt84_probe_duration_seconds", "gauge", "How long the probe took."};

// Goes through all printers once per family instead of once per printer, because the format wants
// all lines of a metric together in one group.
void writePrinters(Writer& w, const QList<PrinterSample>& printers) {
    const auto each = [&](const Family& family, const std::function<void(const PrinterSample&)>& write) {
        w.begin(family);
        for (const PrinterSample& printer : printers)
            write(printer);
    };
    // The value is always 1; what counts are the labels. The other printer metrics carry only the
    // serial, plus the colour for levels, so a changed tag or address starts a new series here and
    // leaves their history whole.
    each(PrinterInfo, [&](const PrinterSample& p) {
        w.sample({{"serial", p.serial},
                  {"model", p.model},
                  {"firmware", p.firmware},
                  {"address", p.address},
                  {"name", p.name},
                  {"location", p.location},
                  {"site", p.site}},
                 1);
    });
    // Written for every printer, unlike the optional values below, so a silent one shows as 0
    // rather than vanishing.
    each(Reachable, [&](const PrinterSample& p) { w.sample({{"serial", p.serial}}, p.reachable ? 1 : 0); });
    each(MachineState, [&](const PrinterSample& p) {
        if (p.machineState)
            w.sample({{"serial", p.serial}}, *p.machineState);
    });
    each(ErrorState, [&](const PrinterSample& p) {
        // Tests whether the state is known, not whether it is an error: a known state without
        // error writes 0, an unknown one writes nothing.
        if (p.errorState)
            w.sample({{"serial", p.serial}}, *p.errorState ? 1 : 0);
    });
    each(CartridgeLevel, [&](const PrinterSample& p) {
        // The position in levels decides the colour: 0.4 in levels[1] is written with colour="C"
        // and the value 0.4. An empty slot is skipped without shifting the others.
        for (int i = 0; i < int(p.levels.size()); ++i) {
            if (p.levels[i])
                w.sample({{"serial", p.serial}, {"colour", colourLabel(i)}}, *p.levels[i]);
        }
    });
    each(LastSeen, [&](const PrinterSample& p) {
        if (p.lastSeenSeconds)
            w.sample({{"serial", p.serial}}, *p.lastSeenSeconds);
    });
    each(PagesPrinted, [&](const PrinterSample& p) {
        if (p.pagesPrinted)
            w.sample({{"serial", p.serial}}, double(*p.pagesPrinted));
    });
}

// Counters and counts are written even when 0, while the duration and end time stay out until a
// round has supplied them.
void writePoll(Writer& w, const PollSample& poll) {
    w.begin(PollRounds);
    w.sample({}, double(poll.rounds));
    w.begin(PollFailures);
    w.sample({}, double(poll.failedRounds));
    w.begin(PollDuration);
    if (poll.lastRoundSeconds)
        w.sample({}, *poll.lastRoundSeconds);
    w.begin(PollLastRound);
    if (poll.lastRoundEndSeconds)
        w.sample({}, *poll.lastRoundEndSeconds);
    w.begin(PollPrinters);
    // One metric with four values of the result label. Zeros are written too, so each of the four
    // series exists from the first scrape.
    for (const auto& [result, count] :
         {std::pair{"answered", poll.answered}, std::pair{"silent", poll.silent},
          std::pair{"unreachable", poll.unreachable}, std::pair{"foreign", poll.foreign}})
        w.sample({{"result", QString::fromLatin1(result)}}, count);
    w.begin(FleetPrinters);
    w.sample({}, poll.printers);
}

} // namespace

// An index outside 0 to 3 gives an empty string instead of reading past the names.
QString colourLabel(int index) {
    static const char* const names[] = {"K", "C", "M", "Y"};
    return index >= 0 && index < 4 ? QString::fromLatin1(names[index]) : QString();
}

// Works on the UTF-8 bytes, which is sound because none of the three ASCII characters can occur
// inside a multi-byte character. Values without them, the usual case, are returned unchanged.
QByteArray escapeLabelValue(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    if (!utf8.contains('\\') && !utf8.contains('"') && !utf8.contains('\n'))
        return utf8;
    QByteArray escaped;
    escaped.reserve(utf8.size() + 8);
    // A single pass, so a backslash just added is never escaped again: the five characters a\b"c
    // become a\\b\"c.
    for (const char c : utf8) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

QByteArray formatValue(double value) {
    // NaN and the infinities are sorted out first, since the conversion to qint64 further down is
    // not defined for them.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // Whole numbers below 1e15 are exact in a double and fit a qint64. Going through the integer
    // keeps a Unix time readable: 1700000000 stays as it is, where the shortest form would be
    // 1.7e+09. A value such as 0.25 takes the last line.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QByteArray::number(qint64(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// A scrape with no printers, poll or probe gives an empty text. /metrics fills poll and leaves
// probe out, /probe the other way round.
QByteArray formatScrape(const Scrape& scrape) {
    QByteArray out;
    // About 800 bytes a printer with every value known: one allocation for a large fleet.
    out.reserve(2048 + scrape.printers.size() * 900);
    Writer w(out);
    writePrinters(w, scrape.printers);
    if (scrape.poll)
        writePoll(w, *scrape.poll);
    if (scrape.probe) {
        w.begin(ProbeSuccess);
        w.sample({}, scrape.probe->success ? 1 : 0);
        w.begin(ProbeDuration);
        w.sample({}, scrape.probe->durationSeconds);
    }
    return out;
}

} // namespace exporter
