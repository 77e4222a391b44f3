// exporter_seed_fleet DB ADDRESS...: a fleet database with these addresses waiting for their
// first answer, as an operator's `fleet add` leaves them; the exporter's poll joins them.

#include "fleet/FleetRegistry.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: exporter_seed_fleet DB ADDRESS...\n");
        return 2;
    }
    fleet::FleetDatabase database;
    if (const auto fault = database.open(arguments[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(fault->message()));
        return 1;
    }
    fleet::FleetRegistry registry(database);
    for (const QString& address : arguments.mid(2)) {
        if (const auto fault = registry.addPending(address, {}, fleet::JoinSource::Manual)) {
            std::fprintf(stderr, "%s\n", qPrintable(fault->message()));
            return 1;
        }
    }
    return 0;
}
