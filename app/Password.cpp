/*
 * Turns a typed password into a line fit for storing and later decides whether an entry matches
 * such a line. The check classifies the stored line first: text that libsodium parses as a hash is
 * verified as one, and other non-empty text is compared as a password. Both routes depend on one
 * shared libsodium initialisation; when that fails, hashing gives an empty string and no entry
 * matches.
 */
#include "app/Password.h"

#include "resources/TextLines.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace {

// A function-local static is set once even if several threads arrive together. sodium_init returns
// 1 when it had already run, so only a negative result counts as failure.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

StoredPasswordKind storedPasswordKind(const QString& firstLine) {
    if (firstLine.isEmpty())
        return StoredPasswordKind::None;
    // Without libsodium even a hash is reported as Clear. That opens nothing, because
    // passwordsEqual refuses in the same state.
    if (!sodiumReady())
        return StoredPasswordKind::Clear;
    const QByteArray line = firstLine.toUtf8();
    // needs_rehash parses the whole string and answers -1 for anything that is not a hash
    // string of one of the Argon2 variants.
    const int parsed = crypto_pwhash_str_needs_rehash(line.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Both 0 and 1 mean a readable hash: one made with other limits than the interactive ones
    // gives 1 and is still Hash.
    return parsed == -1 ? StoredPasswordKind::Clear : StoredPasswordKind::Hash;
}

QString hashPassword(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray secret = password.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const int result = crypto_pwhash_str(out.data(), secret.constData(), quint64(secret.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // The encoded hash is zero-terminated ASCII, so Latin-1 conversion keeps it whole and stops
    // before the unused tail of the buffer.
    QString hash = result == 0 ? QString::fromLatin1(out.data()) : QString();
    sodium_memzero(out.data(), out.size());
    return hash;
}

bool passwordsEqual(const QString& entry, const QString& password) {
    if (!sodiumReady())
        return false;
    // Comparing fixed-size digests keeps the time independent of both lengths.
    const QByteArray a = entry.toUtf8();
    const QByteArray b = password.toUtf8();
    std::array<unsigned char, crypto_generichash_BYTES> digestA{};
    std::array<unsigned char, crypto_generichash_BYTES> digestB{};
    crypto_generichash(digestA.data(), digestA.size(), reinterpret_cast<const unsigned char*>(a.constData()),
                       quint64(a.size()), nullptr, 0);
    crypto_generichash(digestB.data(), digestB.size(), reinterpret_cast<const unsigned char*>(b.constData()),
                       quint64(b.size()), nullptr, 0);
    return sodium_memcmp(digestA.data(), digestB.data(), digestA.size()) == 0;
}

bool passwordMatchesStoredLine(const QString& entry, const QString& storedLine) {
    if (entry.isEmpty())
        return false;
    switch (storedPasswordKind(storedLine)) {
    case StoredPasswordKind::None:
        return false;
    case StoredPasswordKind::Hash: {
        const QByteArray line = storedLine.toUtf8();
        const QByteArray secret = entry.toUtf8();
        // The salt and limits come from the line itself, so hashes made with other limits verify
        // too. libsodium is initialised here, since Hash is returned only after that succeeded.
        return crypto_pwhash_str_verify(line.constData(), secret.constData(), quint64(secret.size())) == 0;
    }
    case StoredPasswordKind::Clear:
        return passwordsEqual(entry, storedLine);
    }
    return false;
}

QString firstLineOfPasswordFile(const QByteArray& contents) {
    // A clear line whose last character is cut must not turn into a shorter password.
    return textLines::firstLine(textLines::decodeText(contents, textLines::CutEnd::Replaced));
}

QByteArray passwordFileContents(const QString& line) {
    return line.toUtf8() + "\r\n";
}
