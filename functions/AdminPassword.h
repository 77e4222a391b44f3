#pragma once

// The administrator password that guards the media settings, as it is kept in the first line of
// the password file RZN4000Ref/pw.txt beside the settings folder: a self-describing salted hash
// (libsodium's Argon2id string), or, when an older version wrote the file, the password itself.
// The window's login and the command-line tool share it. No function here logs or returns a
// password.

#include <QByteArray>
#include <QString>

enum class StoredPasswordKind {
    None,  // empty line: the built-in default password applies
    Hash,  // a password-hash string
    Clear, // anything else: a password in the clear from an older version
};

StoredPasswordKind storedPasswordKind(const QString& firstLine);

// A new salted hash of `password` (Argon2id, interactive limits); empty when hashing failed
// (the only cause is a lack of memory).
QString hashPassword(const QString& password);

// Whether `entry` opens the stored line: a hash is verified, a clear line compared exactly and
// in constant time. An empty entry or an empty line never matches.
bool passwordMatchesStoredLine(const QString& entry, const QString& storedLine);

// Exact comparison whose time does not depend on where the texts differ, nor on their lengths.
bool passwordsEqual(const QString& entry, const QString& password);

// A first line no version of the program wrote: undecodable bytes or control characters in it,
// or the head of a hash of ours whose rest does not parse. Such a file opens nothing.
bool passwordLineDamaged(const QString& line);

// The first line of a password file's bytes, read as every text file (resources/TextLines.h).
QString firstLineOfPasswordFile(const QByteArray& contents);

// A password file that holds `line` as its only line (UTF-8, CR LF).
QByteArray passwordFileContents(const QString& line);

// ------------------------------------------------------------------- the password file
// `settingsPath` is the session's ("DIR/wRT84Ref/"); the password folder stands beside it.
QString passwordFolderPath(const QString& settingsPath);
QString passwordFilePath(const QString& settingsPath);

enum class PasswordRead {
    Default,    // no file, or an empty first line: the build's default password applies
    Stored,     // `storedLine` holds the file's first line
    Unreadable, // the file exists but cannot be read or is damaged (`error` says why and, for a
                // damaged file, how to reset it): no password applies
};
PasswordRead readPasswordFile(const QString& settingsPath, QString& storedLine, QString& error);

// Stores `password` hashed (empty: the default applies again), for the file's owner only. False,
// with a sentence naming the file or folder in `error`, when the folder cannot be made, hashing
// fails or the save fails (a full disk too); the old file, and so the old password, then stays.
bool savePasswordFile(const QString& settingsPath, const QString& password, QString& error);

enum class PasswordCheck { Match, NoMatch, FileError };
// The whole check of an entry: the stored line, else the build's default; never the default when
// the file cannot be read, as a stored password may be in force. A clear line that matched is
// replaced by its hash.
PasswordCheck checkAdminPassword(const QString& entry, const QString& settingsPath, QString& error);
