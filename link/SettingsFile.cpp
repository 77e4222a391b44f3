/*
 * Reads and replaces small files, returning false with the system's reason on failure. The list
 * reader builds on the plain one and adds the cut at a line end.
 */
#include "link/SettingsFile.h"

#include <QFile>
#include <QSaveFile>

bool readSettingsFile(const QString& path, QByteArray& content, QString& error, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    content = limit < 0 ? file.readAll() : file.read(limit);
    // A read error can leave partial content, so the file's error state decides, not the size.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool readListFile(const QString& path, QByteArray& content, QString& error, qint64 limit, bool& capped) {
    capped = false;
    // The extra byte tells a file of exactly `limit` bytes from a longer one.
    if (!readSettingsFile(path, content, error, limit + 1))
        return false;
    if (content.size() <= limit)
        return true;
    capped = true;
    content.truncate(limit);
    // With limit 8, "abc\ndefgh" is cut to "abc\ndefg" and then to "abc\n". Without any line end
    // the index is -1 and the content becomes empty.
    const qsizetype lineEnd = qMax(content.lastIndexOf('\n'), content.lastIndexOf('\r'));
    content.truncate(lineEnd + 1);
    return true;
}

bool saveSettingsFile(const QString& path, const QByteArray& content, QString& error, bool ownerOnly) {
    QSaveFile file(path);
    // The permissions go on the temporary file before the content, so the secret is never
    // readable by others, not even for a moment.
    const bool opened =
        file.open(QIODevice::WriteOnly) &&
        (!ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (!opened || file.write(content) != content.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
