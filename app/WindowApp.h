#pragma once

// The window with the printer session it shows, built in the order they refer to each other:
// the texts of the chosen language and the window's operator, then the session on the device
// half of the platform, then the window. Destroyed the other way round: the session's thread
// ends first, then the window goes.

#include "app/Form1.h"
#include "session/PrinterSession.h"
#include "session/SessionThread.h"
#include "ui/WindowOperator.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TrafficRecorder;

class WindowApp {
public:
    explicit WindowApp(const Platform& platform, const QString& settingsPath = QStringLiteral("wRT84Ref/"));
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;
    ~WindowApp();

    // From now on the session runs on its own thread and the window only posts requests to it
    // (the program and the demo). Without it every request runs at once on the caller's thread,
    // as the window's tests on the fake clock want. Call once, before the window is shown.
    void runSessionOnOwnThread();
    // The window closes: the running operation is cancelled (margins restored as at Cancel),
    // queued printer operations are dropped, settings changes still run, and the thread ends.
    void closeSession();

    // The logging setting: a line "record=PATH" in the settings folder's Recording.txt records
    // every run (what --record FILE does for one). Each run writes PATH with its start time
    // before the extension, so that the next run does not overwrite the one with the fault; a
    // relative PATH is in the settings folder. Empty when no recording is asked or it runs,
    // else the reason it does not. Call before the window is shown.
    QString recordAsTheSettingsAsk(const QString& comment);
    static constexpr char RecordingSettingFile[] = "Recording.txt";
    // The PATH of the setting's text; empty: recording is off.
    static QString recordingSettingPath(const QByteArray& content);

    Texts texts;
    WindowOperator op;
    // Before the session: the connection notes into it until the session is gone.
    std::unique_ptr<TrafficRecorder> settingRecorder;
    HomeThreadPump sessionEvents; // the session's waits let the window's events through only on its thread
    PrinterSession session;
    PollDuringRoutines pollDuringRoutines{session}; // on the session's thread, from its waits
    Form1 window;
    SessionThread sessionThread; // last: stopped before anything it calls on goes

private:
    Clock& clock_;
    QString settingsPath_;
};
