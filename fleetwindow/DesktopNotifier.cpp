#include "fleetwindow/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace fleetwindow {

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app name, replaces id, icon, summary, body (plain text: the spec allows markup, which a
    // printer's name must not become), actions, hints, expiry (-1: the desktop's default).
    QString plainBody = body.toHtmlEscaped();
    message << QStringLiteral("wRT84 Servokit") << uint(0) << QStringLiteral("wrt84-servokit") << summary
            << plainBody << QStringList() << QVariantMap() << int(-1);
    bus.asyncCall(message); // no answer awaited: the window never waits for the desktop
}

} // namespace fleetwindow
