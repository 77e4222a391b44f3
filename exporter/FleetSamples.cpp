/*
 * Translates the fleet registry's records and fresh device-ID readings into the plain samples that
 * the exposition writes. fleetScrape converts a whole snapshot through printerSample, while
 * readingSample lays a new reading over what the registry knows of that printer. Both go through
 * takeReading, so polled and probed values are scaled alike, and what was not read stays unset
 * instead of becoming zero.
 */
#include "exporter/FleetSamples.h"

#include "state/DeviceId.h"

namespace exporter {

namespace {

// Replaces state and levels outright, even with "unknown", so nothing older survives when
// readingSample lays a new reading over a registry entry.
void takeReading(PrinterSample& sample, const fleet::Reading& reading) {
    sample.model = devid::value(reading.deviceId, u"MDL:");
    sample.machineState = reading.state;
    sample.errorState =
        reading.state ? std::optional<bool>(fleet::isErrorState(*reading.state)) : std::nullopt;
    sample.levels = {};
    if (reading.suppliesRead) {
        // cartridges must be in the order of levels and hold no more than its four entries, since
        // the index is shared. Percent becomes a ratio: 37 gives 0.37.
        for (int i = 0; i < int(reading.cartridges.size()); ++i) {
            const fleet::CartridgeReading& cartridge = reading.cartridges[i];
            if (cartridge.present && cartridge.level)
                sample.levels[i] = *cartridge.level / 100.0;
        }
    }
}

void takeTags(PrinterSample& sample, const fleet::FleetPrinter& printer) {
    sample.name = printer.name;
    sample.location = printer.location;
    sample.site = printer.site;
}

// Milliseconds are kept as a fraction: 1700000000500 becomes 1700000000.5. An invalid time gives
// no value, so no timestamp is written.
std::optional<double> unixSeconds(const QDateTime& time) {
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch() / 1000.0;
}

} // namespace

PrinterSample printerSample(const fleet::FleetPrinter& printer) {
    PrinterSample sample;
    sample.serial = printer.serial;
    sample.address = printer.address;
    takeTags(sample, printer);
    sample.reachable = printer.reachable;
    // Taken whether or not the printer is reachable, so a silent one keeps its last-read values
    // beside reachable 0.
    if (printer.last)
        takeReading(sample, *printer.last);
    sample.lastSeenSeconds = unixSeconds(printer.lastSeen);
    sample.pagesPrinted = printer.pageCount;
    return sample;
}

PrinterSample readingSample(const fleet::Reading& reading, const QString& address, const QDateTime& at,
                            const fleet::FleetPrinter* known) {
    PrinterSample sample;
    // The registry entry has to come first, as the lines below overwrite it. What remains of it
    // are the tags and the page count, which the reading does not supply.
    if (known)
        sample = printerSample(*known);
    sample.serial = reading.serial;
    sample.address = address;
    sample.reachable = true;
    takeReading(sample, reading);
    sample.lastSeenSeconds = unixSeconds(at);
    return sample;
}

Scrape fleetScrape(const fleet::FleetSnapshot& snapshot, const PollCounters& counters) {
    Scrape scrape;
    scrape.printers.reserve(snapshot.printers.size());
    for (const fleet::FleetPrinter& printer : snapshot.printers)
        scrape.printers.append(printerSample(printer));
    PollSample poll;
    poll.rounds = snapshot.rounds;
    poll.failedRounds = counters.failedRounds;
    poll.printers = int(snapshot.printers.size());
    // Without a valid takenAt no round has been recorded, so time and duration stay unset and the
    // four counts stay 0. Afterwards 12500 ms, for example, becomes 12.5 s.
    if (snapshot.takenAt.isValid()) {
        poll.lastRoundSeconds = snapshot.lastRound.elapsedMs / 1000.0;
        poll.lastRoundEndSeconds = unixSeconds(snapshot.takenAt);
        poll.answered = snapshot.lastRound.answered;
        poll.silent = snapshot.lastRound.silent;
        poll.unreachable = snapshot.lastRound.unreachable;
        poll.foreign = snapshot.lastRound.foreign;
    }
    scrape.poll = poll;
    return scrape;
}

} // namespace exporter
