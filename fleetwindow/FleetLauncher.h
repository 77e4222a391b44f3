#pragma once

// The fleet window of the program: made when first asked for, with its FleetService polling on
// a thread of its own, the system's clock and calendar, the desktop's notifier and the database
// in the settings folder. Activating a printer hands its address to `connectPrinter`.

#include "resources/LangRes.h"

#include <QString>

#include <functional>
#include <memory>

class Clock;

namespace fleetwindow {

class FleetLauncher {
public:
    // `settingsPath` is the session's ("FOLDER/wRT84Ref/"): the database is its fleet.db.
    FleetLauncher(Clock& clock, QString settingsPath,
                  std::function<void(const QString& address)> connectPrinter);
    ~FleetLauncher();
    FleetLauncher(const FleetLauncher&) = delete;
    FleetLauncher& operator=(const FleetLauncher&) = delete;

    // Shows the window in `language` (made on the first call), raised and active.
    void show(Language language);
    // The main window's language changed: the window follows, if it was made.
    void setLanguage(Language language);

private:
    struct Parts;
    Clock& clock_;
    QString settingsPath_;
    std::function<void(const QString&)> connectPrinter_;
    std::unique_ptr<Parts> parts_;
};

} // namespace fleetwindow
