#pragma once

// The settings folder's files, read whole and written atomically (a temporary file beside the
// old one, every write, the flush to the disk and the close checked, then renamed over it, so
// that a full disk, a failure or a crash on the way leaves the old content whole). The one home
// of the "save or tell": the port setting, margins, the application list, the language and the
// password file all go through it, and so should every other file the program keeps.

#include <QByteArray>
#include <QString>

#include <optional>

// Why a file could not be read or saved: the step that failed and the system's error.
struct FileFault {
    QString step;        // "open", "write", "sync", "close", "rename", "read"
    int number = 0;      // errno; 0 when the fault is no system call's (see `description`)
    QString description; // the system's text for `number`, or the fault in words
    // "write: No space left on device"
    QString reason() const;
};

// Writes `content` as the whole file at `path` (a symbolic link is followed: its target is
// replaced). Nothing when it is saved; otherwise the fault, the temporary file is gone and the
// old file, if any, is exactly as it was. `ownerOnly`: only the owner may read or write the new
// file, also when an older copy was open to everyone (files that hold a secret); otherwise an
// existing file keeps its permissions and a new one gets the usual ones (umask).
std::optional<FileFault> saveFileAtomically(const QString& path, const QByteArray& content,
                                            bool ownerOnly = false);

// The operator's sentence for a failed save, naming the file (English; the session's callers
// use the string table's "String_FileNotSaved" with the same two arguments).
QString fileNotSavedText(const QString& path, const FileFault& fault);

// Reads at most `limit` bytes (-1: the whole file). On failure `error` holds the system's
// description without the path; callers that show the path put it in front.
bool readSettingsFile(const QString& path, QByteArray& content, QString& error, qint64 limit = -1);

// A list file (one entry a line) read up to `limit` bytes. Longer: `capped` is set and the
// content ends with the last whole line within the limit, so no cut entry is taken.
bool readListFile(const QString& path, QByteArray& content, QString& error, qint64 limit, bool& capped);
// The cap of the list files (printer list, application list, margins): far more than any real list.
inline constexpr qint64 ListFileReadLimit = 1024 * 1024;

// saveFileAtomically for callers that tell the reason themselves: false with `error` holding
// the fault's reason without the path.
bool saveSettingsFile(const QString& path, const QByteArray& content, QString& error, bool ownerOnly = false);
