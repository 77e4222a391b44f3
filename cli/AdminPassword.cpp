/*
 * Checks an entered password against the first line of the stored file, or against the build's
 * default when that line is missing or empty. A file that exists but cannot be opened or read ends
 * the check before any comparison. After a match, a line stored in the clear is replaced by its
 * hash.
 */
#include "cli/AdminPassword.h"

#include "BuildSettings.h"
#include "app/Password.h"
#include "resources/SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace cli {

namespace {
// Bounds the memory spent on an oversized file, as only its first line is used.
constexpr qint64 MaxPasswordFileRead = 64 * 1024;
} // namespace

QString passwordFilePath(const QString& settingsPath) {
    return passwordFolderBeside(settingsPath) + QStringLiteral("/pw.txt");
}

PasswordCheck checkAdminPassword(const QString& entry, const QString& settingsPath, QString& error) {
    QFile file(passwordFilePath(settingsPath));
    QString storedLine;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return PasswordCheck::FileError;
        }
        const QByteArray contents = file.read(MaxPasswordFileRead);
        if (file.error() != QFileDevice::NoError) {
            error = file.errorString();
            return PasswordCheck::FileError;
        }
        storedLine = firstLineOfPasswordFile(contents);
    }
    if (storedLine.isEmpty())
        return passwordsEqual(entry, QString::fromUtf8(BuildSettings::adminDefaultPassword))
                   ? PasswordCheck::Match
                   : PasswordCheck::NoMatch;
    if (!passwordMatchesStoredLine(entry, storedLine))
        return PasswordCheck::NoMatch;
    // A password in the clear from an older version does not stay on disk once it is known.
    if (storedPasswordKind(storedLine) == StoredPasswordKind::Clear) {
        // The entry has just matched, so its hash stands for the same password. QSaveFile replaces
        // the old file only in commit(), and the result is Match whether or not the rewrite
        // succeeds.
        const QString hash = hashPassword(entry);
        QSaveFile rewrite(passwordFilePath(settingsPath));
        if (!hash.isEmpty() && rewrite.open(QIODevice::WriteOnly)) {
            rewrite.write(passwordFileContents(hash));
            rewrite.commit();
        }
    }
    return PasswordCheck::Match;
}

} // namespace cli
