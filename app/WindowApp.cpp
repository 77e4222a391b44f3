#include "app/WindowApp.h"

WindowApp::WindowApp(const Platform& platform, const QString& settingsPath)
    : op(platform.dialogs, platform.cursor, platform.events),
      session(platform.device(), op, texts, settingsPath), window(platform, session) {
    // The progress window belongs to the main window: it sits over it and goes with it.
    op.setWindow(&window);
}
