#include "app/WindowApp.h"

#include "link/RecordingTransport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Swaps the event pump alone; the clock, sounds, USB, pinger and network stay the platform's own.
DevicePlatform withPump(DevicePlatform device, EventPump& events) {
    return DevicePlatform{device.clock, events, device.sounds, device.usb, device.pinger, device.net};
}

} // namespace

WindowApp::WindowApp(const Platform& platform, const QString& settingsPath)
    : op(platform.dialogs, platform.cursor, platform.events), sessionEvents(platform.events),
      session(withPump(platform.device(), sessionEvents), op, texts, settingsPath), window(platform, session),
      clock_(platform.device().clock), settingsPath_(settingsPath) {
    // The progress window belongs to the main window: it sits over it and goes with it.
    op.setWindow(&window);
    window.closing = [this] { closeSession(); };
}

// The first line starting with "record=" decides, even when its path is empty. Trimming drops a CR
// and outer spaces, so " record= a.txt\r" gives "a.txt"; "record =a.txt" is not recognised.
QString WindowApp::recordingSettingPath(const QByteArray& content) {
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.startsWith("record="))
            return QString::fromUtf8(line.mid(7)).trimmed();
    }
    return QString();
}

QString WindowApp::recordAsTheSettingsAsk(const QString& comment) {
    QFile setting(QDir(settingsPath_).filePath(QString::fromLatin1(RecordingSettingFile)));
    if (!setting.open(QIODevice::ReadOnly))
        return QString(); // no setting: no recording
    const QString asked = recordingSettingPath(setting.read(64 * 1024));
    if (asked.isEmpty())
        return QString();
    const QFileInfo named(QDir(settingsPath_).filePath(asked));
    const QString stem =
        named.dir().filePath(named.completeBaseName() + QLatin1Char('-') +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString suffix = named.suffix().isEmpty() ? QString() : QLatin1Char('.') + named.suffix();
    QString path = stem + suffix;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + suffix;
    QDir().mkpath(named.path());
    QString error;
    settingRecorder = TrafficRecorder::toFile(clock_, path, comment, &error);
    if (!settingRecorder)
        return QStringLiteral("%1 asks for a recording, which cannot be written: %2")
            .arg(setting.fileName(), error);
    session.connection.setRecorder(settingRecorder.get());
    return QString();
}

WindowApp::~WindowApp() {
    closeSession();
}

void WindowApp::runSessionOnOwnThread() {
    // The timer's polls wait behind a running routine: the routine's waits and messages poll.
    sessionEvents.setOwnThreadWork([this] {
        sessionThread.takeChangesInWait();
        pollDuringRoutines();
    });
    op.setWhileWaiting([this] { sessionEvents.processEvents(); });
    window.requests = &sessionThread;
    sessionThread.start(SessionThread::objectsOf(session));
}

void WindowApp::closeSession() {
    if (!sessionThread.threaded())
        return;
    op.close();
    sessionThread.stop();
}
