// A process that writes the fleet database until it is killed or the disk is full, for the tests
// of what survives: `fleet_db_writer FILE` adds a printer per transaction and prints
// "committed N" after each commit that succeeded. On a fault it prints "fault KIND MESSAGE",
// opens the file again and prints "kept N" with the printers found there.

#include "fleet/FleetRegistry.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fleet_db_writer FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    fleet::FleetDatabase db;
    if (auto fault = db.open(file)) {
        std::printf("fault open %s\n", qPrintable(fault->message()));
        return 1;
    }
    fleet::FleetRegistry registry(db);
    const QString padding(2000, QLatin1Char('x')); // rows big enough to fill a small disk soon
    for (int n = 1;; ++n) {
        const auto joined = registry.join(QStringLiteral("SN%1").arg(n), QStringLiteral("10.0.0.1"),
                                          QDateTime::currentDateTimeUtc(), fleet::JoinSource::Manual);
        std::optional<fleet::DatabaseFault> fault;
        if (const auto* f = std::get_if<fleet::DatabaseFault>(&joined))
            fault = *f;
        else
            fault =
                registry.setTags(QStringLiteral("SN%1").arg(n), fleet::Tags{padding, QString::number(n), {}});
        if (fault) {
            std::printf("fault %d %s\n", int(fault->kind), qPrintable(fault->message()));
            db.close();
            fleet::FleetDatabase again;
            if (again.open(file)) {
                std::printf("reopen failed\n");
                return 1;
            }
            std::printf("kept %lld\n", static_cast<long long>(fleet::FleetRegistry(again).printers().size()));
            return 0;
        }
        std::printf("committed %d\n", n);
        std::fflush(stdout);
    }
}
