#pragma once

// The Prometheus text exposition (format 0.0.4) of the fleet and of one probed printer, from
// plain values. Pure: the caller fills the samples, this writes the text. Metric names follow
// the Prometheus conventions: prefix wrt84_, base units, _info for labels, _total for counters.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace exporter {

// The content type Prometheus asks for and takes.
inline constexpr char ContentType[] = "text/plain; version=0.0.4; charset=utf-8";

// One printer's values. Optional values are left out of the text when unknown, so that a graph
// shows a gap instead of a made-up zero.
struct PrinterSample {
    QString serial;
    QString model;
    QString firmware; // empty when not read
    QString address;
    QString name, location, site; // the operator's tags
    bool reachable = false;
    std::optional<int> machineState;
    std::optional<bool> errorState;                // the state is one the operator must act on
    std::array<std::optional<double>, 4> levels{}; // K, C, M, Y as 0..1
    std::optional<double> lastSeenSeconds;         // Unix time of the last answer
    std::optional<qint64> pagesPrinted;
};

// The fleet poll's own figures.
struct PollSample {
    qint64 rounds = 0;
    qint64 failedRounds = 0; // rounds whose results could not be stored
    std::optional<double> lastRoundSeconds;
    std::optional<double> lastRoundEndSeconds;                  // Unix time
    int printers = 0;                                           // in the registry
    int answered = 0, silent = 0, unreachable = 0, foreign = 0; // of the last round
};

// A /probe: whether the printer answered as one of the family, and how long it took.
struct ProbeSample {
    bool success = false;
    double durationSeconds = 0;
};

struct Scrape {
    QList<PrinterSample> printers;
    std::optional<PollSample> poll;
    std::optional<ProbeSample> probe;
};

// The colour label of levels[index]: "K", "C", "M", "Y".
QString colourLabel(int index);

// A label value with backslash, double quote and line feed escaped as the format requires.
QByteArray escapeLabelValue(const QString& value);
// A sample value: integers without a fraction, others in the shortest form that reads back
// exactly, NaN and the infinities by their names.
QByteArray formatValue(double value);

// The whole text: each family once with its HELP and TYPE, families without samples left out.
QByteArray formatScrape(const Scrape& scrape);

} // namespace exporter
