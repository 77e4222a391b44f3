#pragma once

// The fleet's value types: one printer as the registry knows it, with its last-known reading and
// the time of each value. Copyable values, safe to hand from the poll's thread to any other
// (the window, the command-line tool, the metrics exporter).

#include "state/SupplyRecords.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace fleet {

// Cartridge colours in the order of the status field; the text is the one-letter name used in
// tables, JSON ("K", "C", "M", "Y") and metric labels.
enum class Colour { K, C, M, Y };
inline constexpr std::array<Colour, 4> Colours = {Colour::K, Colour::C, Colour::M, Colour::Y};
QString colourText(Colour colour);

// Health numbers as the printer reports them (0 to 3); only 0 is OK.
inline constexpr int HealthOk = 0;

struct CartridgeReading {
    Colour colour = Colour::K;
    bool present = false;
    std::optional<int> level; // percent 0..100 (clamped); nullopt when absent or not decoded
    int health = HealthOk;    // meaningful while present
    bool ok() const { return present && health == HealthOk; }
    bool operator==(const CartridgeReading&) const = default;
};

struct PrintheadReading {
    QString name; // "KY" or "MC"
    bool present = false;
    int health = HealthOk;
    bool ok() const { return present && health == HealthOk; }
    bool operator==(const PrintheadReading&) const = default;
};

// One device-ID answer decoded with the same decoders as the single-printer poll.
struct Reading {
    QString deviceId;          // as received (UTF-8 decoded)
    QString serial;            // "SN:" value; empty when the string has none
    bool family = false;       // MFG and MDL join to the family name
    std::optional<int> state;  // machine-state code; nullopt when the status field is unreadable
    QString stateText;         // the machine-state table's display text; empty without a row
    bool suppliesRead = false; // the six status records decoded
    std::array<CartridgeReading, 4> cartridges{}; // K, C, M, Y
    std::array<PrintheadReading, 2> printheads{}; // KY, MC
    bool oemRead = false;
    supplies::OemDeviceStatus oem{};
    bool sameValues(const Reading& other) const; // everything but the raw string
};

// Pure: the reading of a device-ID string. Never fails: missing parts stay unset.
Reading decodeReading(QStringView deviceId);

// Whether a machine-state code is one the operator must act on (error states of the table).
bool isErrorState(int code);

// How a printer stands, worst first: the order of the fleet table and of `fleet status`.
enum class Condition { Error = 0, Warning = 1, NotAnswering = 2, Ok = 3, NeverRead = 4 };
QString conditionKey(Condition condition); // "error", "warning", "not_answering", "ok", "never_read"

struct Thresholds {
    int lowLevelPercent = 10; // a cartridge below this warns
};

// One printer of the registry. Known by serial; the address may change.
struct FleetPrinter {
    QString serial;
    QString address;     // dotted-decimal IPv4, as last seen
    QDateTime firstSeen; // UTC
    QDateTime lastSeen;  // UTC, the last answer; null when never answered
    // The operator's tags.
    QString name;
    QString location;
    QString site;

    std::optional<Reading> last; // the last answer's reading, kept while the printer is silent
    QDateTime readAt;            // UTC time of `last`
    bool reachable = false;      // the last round asked it and it answered
    QDateTime notAnsweringSince; // UTC; null while it answers (or was never asked)
    int silentRounds = 0;        // rounds in a row without an answer (drives the back-off)
    QDateTime nextAskAt;         // UTC; null: ask in the next round

    std::optional<qint64> pageCount; // read on demand only
    QDateTime pageCountAt;

    Condition condition(const Thresholds& thresholds = {}) const;
};

// Worst first, then by name (empty names last), then by address: a stable total order.
bool worseFirst(const FleetPrinter& a, const FleetPrinter& b, const Thresholds& thresholds = {});

} // namespace fleet

Q_DECLARE_METATYPE(fleet::FleetPrinter)
