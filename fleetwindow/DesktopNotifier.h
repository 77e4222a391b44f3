#pragma once

// Desktop notifications of the fleet's alerts, behind a seam: the desktop's own notifier over
// D-Bus (org.freedesktop.Notifications) in the program, a recording fake in tests.

#include <QString>

namespace fleetwindow {

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows one notification; a desktop without a notifier shows nothing, and says nothing.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

// org.freedesktop.Notifications on the session bus; silent when there is no session bus.
class DesktopNotifier final : public Notifier {
public:
    void notify(const QString& summary, const QString& body) override;
};

} // namespace fleetwindow
