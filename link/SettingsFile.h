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

// A list file (one entry a line) read up to `limit` bytes. Longer: `capped` is set and the
// content ends with the last whole line within the limit, so no cut entry is taken.
bool readListFile(const QString& path, QByteArray& content, QString& error, qint64 limit, bool& capped);
// The cap of the list files (printer list, application list): far more than any real list.
inline constexpr qint64 ListFileReadLimit = 1024 * 1024;

// Writes `content` as the whole file. On failure the old file stays as it was and `error` holds
// the system's description without the path. `ownerOnly`: only the file's owner may read or
// write it, also when an older copy was open to everyone (files that hold a secret).
bool saveSettingsFile(const QString& path, const QByteArray& content, QString& error, bool ownerOnly = false);
