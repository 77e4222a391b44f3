#pragma once

// The settings folder's files, read whole and written atomically (a temporary file renamed over
// the old one, so that a failure or a crash on the way leaves the old content whole). The one
// home of the "save or tell" around QSaveFile: the port setting, margins and the application
// list all go through it.

#include <QByteArray>
#include <QString>

// Reads at most `limit` bytes (-1: the whole file). On failure `error` holds the system's
// description without the path; callers that show the path put it in front.
bool readSettingsFile(const QString& path, QByteArray& content, QString& error, qint64 limit = -1);

// Writes `content` as the whole file. On failure the old file stays as it was and `error` holds
// the system's description without the path.
bool saveSettingsFile(const QString& path, const QByteArray& content, QString& error);
