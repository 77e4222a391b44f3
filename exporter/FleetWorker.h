#pragma once

// The fleet poll of the exporter on a thread of its own: the database, the socket and the
// monitor are made and used there, a round every interval (the first at once). A round blocks
// that thread for up to the poll's deadline; the HTTP side keeps answering meanwhile and gets
// each round's snapshot through a queued signal.

#include "fleet/FleetMonitor.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;
class QtClock;

namespace exporter {

class FleetWorker : public QObject {
    Q_OBJECT
public:
    FleetWorker(QString databaseFile, fleet::FleetSettings settings);
    ~FleetWorker() override;

public slots:
    // Opens the database and the socket, runs the first round, then one every interval.
    void start();

signals:
    // Once, after start: empty when the poll runs, else why it cannot.
    void started(const QString& fault);
    void roundFinished(const fleet::FleetSnapshot& snapshot);

private:
    void round();

    QString file_;
    fleet::FleetSettings settings_;
    std::unique_ptr<QtClock> clock_;
    fleet::SystemCalendar calendar_;
    std::unique_ptr<fleet::FleetDatabase> database_;
    std::unique_ptr<fleet::DatagramPort> port_;
    std::unique_ptr<fleet::FleetMonitor> monitor_;
    QTimer* timer_ = nullptr;
};

} // namespace exporter
