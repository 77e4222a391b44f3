#pragma once

// One printer's page count, on demand only: the count is a service routine that keeps the
// printer busy for seconds, so the poll never asks for it. A read runs the session's routine
// through a printer session of its own at the registry's address (never the window's session,
// whose printer stays chosen), tells nothing on screen, and stores the count with its time.

#include "fleet/FleetDatabase.h"
#include "fleet/FleetTime.h"
#include "platform/Platform.h"

#include <QString>

#include <functional>
#include <optional>

namespace fleet {

struct PageCountRead {
    std::optional<qint64> pages;
    // Without pages: why, in English (the routine's message where it told one).
    QString failure;
    // The printer at the address answered with another serial: nothing stored.
    QString otherSerial;
};

// Runs the read at an address, expecting the serial there; the command-line tool and the window pass the
// machine's, tests a fake or a session on the in-process virtual printer.
using PageCountReader = std::function<PageCountRead(const QString& address, const QString& serial)>;

// The session's page-count routine at `address` on the LAN. `serial` is the printer the
// registry expects there; a printer of the family with another one is refused.
PageCountRead readPageCount(const DevicePlatform& platform, const QString& settingsPath,
                            const QString& address, const QString& serial);

// The reader on this machine: the system's sockets, ping and adapters, no event pump (it runs
// on the fleet's own thread or in the command-line tool).
PageCountReader machinePageCountReader(Clock& clock, QString settingsPath);

// Looks the printer up, reads at its address and stores the count and its time in the registry
// and the history. A printer not in the registry or without an address fails with its reason.
PageCountRead readAndStorePageCount(FleetDatabase& database, Calendar& calendar, const QString& serial,
                                    const PageCountReader& reader);

} // namespace fleet
