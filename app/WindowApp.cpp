#include "app/WindowApp.h"

namespace {

DevicePlatform withPump(DevicePlatform device, EventPump& events) {
    return DevicePlatform{device.clock, events, device.sounds, device.usb, device.pinger, device.net};
}

} // namespace

WindowApp::WindowApp(const Platform& platform, const QString& settingsPath)
    : op(platform.dialogs, platform.cursor, platform.events), sessionEvents(platform.events),
      session(withPump(platform.device(), sessionEvents), op, texts, settingsPath),
      window(platform, session) {
    // The progress window belongs to the main window: it sits over it and goes with it.
    op.setWindow(&window);
    window.closing = [this] { closeSession(); };
}

WindowApp::~WindowApp() {
    closeSession();
}

void WindowApp::runSessionOnOwnThread() {
    window.requests = &sessionThread;
    sessionThread.start(SessionThread::objectsOf(session));
}

void WindowApp::closeSession() {
    if (!sessionThread.threaded())
        return;
    op.close();
    sessionThread.stop();
}
