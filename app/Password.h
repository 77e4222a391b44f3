#pragma once

// The administrator password as it is kept in the first line of the password file: a
// self-describing salted hash (libsodium's Argon2id string), or, when an older version wrote the
// file, the password itself. No function here logs or returns a password.

#include <QByteArray>
#include <QString>

enum class StoredPasswordKind {
    None,   // empty line: the built-in default password applies
    Hash,   // a password-hash string
    Clear,  // anything else: a password in the clear from an older version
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

// The first line of a password file's bytes, read as every text file (resources/TextLines.h).
QString firstLineOfPasswordFile(const QByteArray& contents);

// A password file that holds `line` as its only line (UTF-8, CR LF).
QByteArray passwordFileContents(const QString& line);
