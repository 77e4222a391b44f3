#pragma once

// `wrt84-servokit-cli fleet ...`: the site's printers on a terminal, for people and scripts.
//   fleet add ADDRESS|RANGE...      fleet import FILE        fleet export FILE|-
//   fleet list                      fleet scan [--range RANGE...]
//   fleet status                    fleet watch [--interval S]
//   fleet history SERIAL [--since DATE]    fleet alerts [--open]    fleet remove SERIAL
//   fleet page-count SERIAL         (the printer's service routine, on demand only)
// with --json (one JSON object a line), --fleet-db FILE and the settings of the poll. Everything
// from outside (clock, calendar, sockets, adapters, output) comes through FleetEnvironment, so
// the tests run the same code on the fake clock and the fake LAN.

#include "fleet/DatagramPort.h"
#include "fleet/FleetPageCount.h"
#include "fleet/FleetTime.h"
#include "platform/Clock.h"
#include "resources/LangRes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cli {

struct FleetEnvironment {
    Clock& clock;
    fleet::Calendar& calendar;
    // The socket of a round or a sweep, bound to `localAddress` (empty: any).
    std::function<std::unique_ptr<fleet::DatagramPort>(const QString& localAddress, QString& fault)> openPort;
    // IPv4 addresses of the adapters that are up (no loopback): the broadcast scan goes out of each.
    std::function<QStringList()> adapterAddresses;
    QString defaultDatabase;                 // the settings folder's wRT84Ref/fleet.db
    std::function<void(const QString&)> out; // a line for standard output, without its end
    std::function<void(const QString&)> err; // a line for standard error
    std::function<bool()> stop;              // Ctrl+C: ends a watch or a sweep
    fleet::PageCountReader readPageCount;    // a printer session's page-count routine at an address
    Language language = Language::English;   // of the texts, unless --lang says otherwise
};

// The first word that is not an option (or an option's value) is "fleet".
bool isFleetCommand(const QStringList& arguments);

// Runs one fleet command; the exit status of the tool (0 done, 1 failed, 2 usage, 3 not found,
// 130 ended by Ctrl+C).
int runFleet(const QStringList& arguments, FleetEnvironment& environment);

// runFleet on this machine: the system's clocks, UDP sockets and adapters, the settings folder
// of --settings-dir (or the window's), standard output and error, Ctrl+C; `language` is the
// system's.
int runFleetOnThisMachine(const QStringList& arguments, Language language);

} // namespace cli
