#pragma once

// The fleet's values as metric samples: a registry printer with its last-known reading (kept
// while it is silent), a freshly probed reading, and the poll's own figures. Pure.

#include "exporter/Exposition.h"
#include "fleet/FleetMonitor.h"

namespace exporter {

// The exporter's own count of the rounds it saw fail (the snapshot tells one round at a time).
struct PollCounters {
    qint64 failedRounds = 0;
};

PrinterSample printerSample(const fleet::FleetPrinter& printer);
// A probe's answer. `known`, when the registry has a printer at that address, gives the tags.
PrinterSample readingSample(const fleet::Reading& reading, const QString& address, const QDateTime& at,
                            const fleet::FleetPrinter* known);
Scrape fleetScrape(const fleet::FleetSnapshot& snapshot, const PollCounters& counters);

} // namespace exporter
