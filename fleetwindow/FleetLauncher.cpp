/*
 * Creates the fleet window and its service on the first show() and keeps both until the launcher
 * is destroyed; later calls only set the language and bring the window forward. The first call
 * loads the settings, builds the service and then the window on it, connects saving and printer
 * activation, and starts the polling last. Destruction runs the other way: window, service, then
 * what they refer to.
 */
#include "fleetwindow/FleetLauncher.h"

#include "fleet/FleetService.h"
#include "fleetwindow/FleetWindow.h"

namespace fleetwindow {

// The order counts: members are destroyed last to first, so the calendar and notifier outlive the
// service and window that were given references to them.
struct FleetLauncher::Parts {
    fleet::SystemCalendar calendar;
    DesktopNotifier notifier;
    std::unique_ptr<fleet::FleetService> service;
    std::unique_ptr<FleetWindow> window;
};

FleetLauncher::FleetLauncher(Clock& clock, QString settingsPath,
                             std::function<void(const QString&)> connectPrinter)
    : clock_(clock), settingsPath_(std::move(settingsPath)), connectPrinter_(std::move(connectPrinter)) {}

FleetLauncher::~FleetLauncher() {
    if (parts_) {
        parts_->window.reset();  // nothing left to receive the service's last signals
        parts_->service->stop(); // the poll's thread ends before its clock and calendar go
    }
}

void FleetLauncher::setLanguage(Language language) {
    if (parts_)
        parts_->window->setLanguage(language);
}

void FleetLauncher::show(Language language) {
    if (!parts_) {
        parts_ = std::make_unique<Parts>();
        Clock& clock = clock_;
        const QString settingsFile = fleet::fleetSettingsFile(settingsPath_);
        QString unread;
        const fleet::FleetWindowSettings kept = fleet::loadFleetSettings(settingsFile, &unread);
        // The socket lambda runs later, on the service's thread; it captures the clock by
        // reference and not the launcher. The empty address binds it to any interface.
        parts_->service = std::make_unique<fleet::FleetService>(fleet::FleetService::Parts{
            clock, parts_->calendar,
            [&clock](QString& fault) { return fleet::openUdpPort(clock, QString(), fault); },
            settingsPath_ + QStringLiteral("fleet.db"), kept.fleet,
            fleet::machinePageCountReader(clock, settingsPath_)});
        parts_->window =
            std::make_unique<FleetWindow>(*parts_->service, language, parts_->notifier, parts_->calendar);
        FleetWindow* window = parts_->window.get();
        window->applySettings(kept);
        if (!unread.isEmpty())
            window->settingsNotSaved(unread);
        // Connected after applySettings, so that nothing it may emit rewrites the file just read.
        QObject::connect(window, &FleetWindow::settingsChanged, window,
                         [window, settingsFile](const fleet::FleetWindowSettings& settings) {
                             if (const auto fault = fleet::saveFleetSettings(settingsFile, settings))
                                 window->settingsNotSaved(fileNotSavedText(settingsFile, *fault));
                         });
        // The window is also the context object, so the connection ends with it, before the
        // launcher the lambda points to is gone.
        QObject::connect(parts_->window.get(), &FleetWindow::connectRequested, parts_->window.get(),
                         [this](const QString& address, const QString&) {
                             if (connectPrinter_)
                                 connectPrinter_(address);
                         });
        parts_->service->start();
    }
    parts_->window->setLanguage(language);
    parts_->window->show();
    parts_->window->raise();
    parts_->window->activateWindow();
}

} // namespace fleetwindow
