/*
 * Runs the fleet poll from start(): clock, database, socket and monitor are made in that order,
 * since the monitor holds references to the others. A failure is reported through started and
 * leaves no timer, so no round runs.
 */
#include "exporter/FleetWorker.h"

#include "platform/linux/QtClock.h"

#include <QTimer>

namespace exporter {

FleetWorker::FleetWorker(QString databaseFile, fleet::FleetSettings settings)
    : file_(std::move(databaseFile)), settings_(std::move(settings)) {}

FleetWorker::~FleetWorker() = default;

void FleetWorker::start() {
    clock_ = std::make_unique<QtClock>();
    database_ = std::make_unique<fleet::FleetDatabase>();
    if (const std::optional<fleet::DatabaseFault> fault = database_->open(file_)) {
        emit started(fault->message());
        return;
    }
    QString fault;
    port_ = fleet::openUdpPort(*clock_, QString(), fault);
    if (!port_) {
        emit started(QStringLiteral("the poll's socket: ") + fault);
        return;
    }
    monitor_ = std::make_unique<fleet::FleetMonitor>(*database_, *clock_, calendar_, *port_, settings_);
    // Sent ahead of the first round, which blocks, so silent printers don't delay the report.
    emit started(QString());
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &FleetWorker::round);
    timer_->start(settings_.intervalSeconds * 1000);
    round();
}

void FleetWorker::round() {
    monitor_->runRound();
    emit roundFinished(monitor_->snapshot());
}

} // namespace exporter
