// wrt84-servokit-exporter: the fleet for Prometheus, without widgets.

#include "exporter/ExporterOptions.h"
#include "exporter/ExporterServer.h"
#include "exporter/FleetWorker.h"
#include "platform/ProgramOptions.h"
#include "resources/SettingsFolder.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

// Read end first, write end second. They are global because a signal handler is given nothing but
// the signal's number.
int stopPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions, which write() is and Qt's are not. The
// byte's value doesn't matter; its arrival wakes the notifier in main().
void stopSignalled(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

void logLine(const QString& line) {
    printText(stderr, QStringLiteral("wrt84-servokit-exporter: ") + line + QLatin1Char('\n'));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wrt84-servokit"));
    const auto parsed = exporter::parseExporterArguments(application.arguments().mid(1));
    if (const auto* error = std::get_if<exporter::OptionsError>(&parsed)) {
        logLine(error->message + QStringLiteral(" (see --help)"));
        // Exit status 2 means a bad command line; 1 is kept for failures to listen or to start the
        // poll.
        return 2;
    }
    const exporter::ExporterCommand& command = std::get<exporter::ExporterCommand>(parsed);
    if (command.action == exporter::ExporterCommand::Action::Help) {
        printText(stdout, exporter::exporterHelpText());
        return 0;
    }
    if (command.action == exporter::ExporterCommand::Action::Version) {
        printText(stdout, programVersionText(QStringLiteral("wrt84-servokit-exporter")));
        return 0;
    }
    const exporter::ExporterOptions& options = command.options;

    // SIGTERM (systemd's stop) and Ctrl+C end the event loop; the poll's thread finishes its round.
    if (::pipe(stopPipe) == 0) {
        std::signal(SIGTERM, stopSignalled);
        std::signal(SIGINT, stopSignalled);
    }
    // Brings the signal into the event loop, where calling quit() is allowed.
    QSocketNotifier stopNotifier(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &application, &QCoreApplication::quit);

    exporter::ServerSettings serverSettings;
    serverSettings.agentPort = options.snmpPort;
    exporter::ExporterServer server(serverSettings);
    QString fault;
    // Done before the poll's thread exists, so a port already in use ends the program with nothing
    // to wind down.
    if (!server.listenOn(options.listenAddress, options.listenPort, fault)) {
        logLine(QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(options.listenAddress.toString())
                    .arg(options.listenPort)
                    .arg(fault));
        return 1;
    }

    // A database named in the options wins. Otherwise the default is worked out from
    // STATE_DIRECTORY, which systemd sets for a service with a state directory, and the settings
    // folder.
    const QString database =
        options.fleetDb.isEmpty()
            ? exporter::defaultFleetDb(qEnvironmentVariable("STATE_DIRECTORY"),
                                       settingsPathIn(chooseSettingsFolder(QString()).folder))
            : options.fleetDb;
    fleet::FleetSettings fleetSettings;
    fleetSettings.intervalSeconds = options.intervalSeconds;
    fleetSettings.poll.port = options.snmpPort;
    QThread pollThread;
    pollThread.setObjectName(QStringLiteral("fleet-poll"));
    // Has no parent, because Qt refuses to move an object with a parent to another thread. The
    // finished connection below deletes it instead.
    auto* worker = new exporter::FleetWorker(database, fleetSettings);
    worker->moveToThread(&pollThread);
    QObject::connect(&pollThread, &QThread::finished, worker, &QObject::deleteLater);
    // Connected to the thread's own signal so that start() runs on the poll's thread; a direct
    // call would open the database and socket on this one.
    QObject::connect(&pollThread, &QThread::started, worker, &exporter::FleetWorker::start);

    int status = 0;
    // With `application` as the context the lambda runs on the main thread, so `status` and the
    // locals it captures by reference need no lock.
    QObject::connect(worker, &exporter::FleetWorker::started, &application, [&](const QString& why) {
        if (why.isEmpty()) {
            logLine(QStringLiteral("serving http://%1:%2/metrics and /probe; fleet %3, a round every %4 s")
                        .arg(options.listenAddress.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QLatin1Char('[') + options.listenAddress.toString() + QLatin1Char(']')
                                 : options.listenAddress.toString())
                        .arg(server.port())
                        .arg(database)
                        .arg(options.intervalSeconds));
            return;
        }
        logLine(why);
        // quit() makes exec() return 0, so the failure has to be carried to the return statement
        // separately.
        status = 1;
        application.quit();
    });
    // Touched only by the lambda below, which runs on the server's thread, the main one. The
    // server is handed the new count together with the snapshot it belongs to.
    exporter::PollCounters counters;
    QObject::connect(
        worker, &exporter::FleetWorker::roundFinished, &server, [&](const fleet::FleetSnapshot& snapshot) {
            if (snapshot.fault) {
                ++counters.failedRounds;
                logLine(
                    QStringLiteral("poll round %1: %2").arg(snapshot.rounds).arg(snapshot.fault->message()));
            }
            server.setFleet(snapshot, counters);
        });
    pollThread.start();
    const int loop = application.exec();
    // quit() takes effect once the worker is back in its event loop, so wait() can last as long as
    // the round in progress. Leaving without it would destroy a running QThread, which aborts the
    // program.
    pollThread.quit();
    pollThread.wait();
    return status != 0 ? status : loop;
}
