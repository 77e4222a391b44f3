#include "functions/AdminPassword.h"

#include "BuildSettings.h"
#include "link/SettingsFile.h"
#include "resources/SettingsFolder.h"
#include "resources/TextLines.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

#include <array>
#include <cstring>

namespace {

bool sodiumReady() {
    // sodium_init() gives 0 the first time, 1 when the library is already initialised and -1 on
    // failure, so 1 counts as success. The static runs it once, and a failure is remembered for
    // the rest of the run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

StoredPasswordKind storedPasswordKind(const QString& firstLine) {
    if (firstLine.isEmpty())
        return StoredPasswordKind::None;
    // Without the library the line cannot be parsed. Calling it Clear lets nobody in, because
    // passwordsEqual() also refuses when sodium is not ready.
    if (!sodiumReady())
        return StoredPasswordKind::Clear;
    const QByteArray line = firstLine.toUtf8();
    // needs_rehash parses the whole string and answers -1 for anything that is not a hash
    // string of one of the Argon2 variants.
    const int parsed = crypto_pwhash_str_needs_rehash(line.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Both 0 and 1 mean a hash: 1 only says that it was made with other limits than today's.
    // Changing the limits therefore does not turn older hashes into clear passwords.
    return parsed == -1 ? StoredPasswordKind::Clear : StoredPasswordKind::Hash;
}

QString hashPassword(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray secret = password.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const int result =
        crypto_pwhash_str(out.data(), secret.constData(), quint64(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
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

// Never applies the built-in default: an empty stored line is simply no match here, and
// checkAdminPassword() deals with the default before it calls this.
bool passwordMatchesStoredLine(const QString& entry, const QString& storedLine) {
    if (entry.isEmpty())
        return false;
    switch (storedPasswordKind(storedLine)) {
    case StoredPasswordKind::None:
        return false;
    case StoredPasswordKind::Hash: {
        const QByteArray line = storedLine.toUtf8();
        const QByteArray secret = entry.toUtf8();
        // The salt and limits are taken from the stored string itself, so no other data is needed
        // to verify it.
        return crypto_pwhash_str_verify(line.constData(), secret.constData(), quint64(secret.size())) == 0;
    }
    case StoredPasswordKind::Clear:
        return passwordsEqual(entry, storedLine);
    }
    return false;
}

bool passwordLineDamaged(const QString& line) {
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        // Undecodable bytes, or control characters no one types into a password field.
        if (u == 0xFFFD || (u < 0x20 && u != u'\t') || (u >= 0x7F && u < 0xA0))
            return true;
    }
    // A hash of ours cut or changed on the disk: its full head, with the parameters, yet no hash.
    // Ours always carry a 16-byte salt and a 32-byte hash; a cut one can still decode as base64 of
    // a shorter hash, which would then never match, so the lengths count too.
    static const QRegularExpression hashHead(
        QStringLiteral("^\\$argon2(id|i|d)\\$v=\\d+\\$m=\\d+,t=\\d+,p=\\d+\\$"));
    static const QRegularExpression wholeHash(QStringLiteral("\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}$"));
    return hashHead.match(line).hasMatch() &&
           (!wholeHash.match(line).hasMatch() || storedPasswordKind(line) != StoredPasswordKind::Hash);
}

QString firstLineOfPasswordFile(const QByteArray& contents) {
    // A clear line whose last character is cut must not turn into a shorter password.
    return textLines::firstLine(textLines::decodeText(contents, textLines::CutEnd::Replaced));
}

QByteArray passwordFileContents(const QString& line) {
    return line.toUtf8() + "\r\n";
}

namespace {
// The first line is all that counts; a larger file is no password file of ours.
constexpr qint64 maxPasswordFileRead = 64 * 1024;
} // namespace

QString passwordFolderPath(const QString& settingsPath) {
    return passwordFolderBeside(settingsPath);
}

QString passwordFilePath(const QString& settingsPath) {
    return passwordFolderPath(settingsPath) + QStringLiteral("/pw.txt");
}

PasswordRead readPasswordFile(const QString& settingsPath, QString& storedLine, QString& error) {
    QFile file(passwordFilePath(settingsPath));
    if (!file.exists())
        return PasswordRead::Default;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return PasswordRead::Unreadable;
    }
    const QByteArray contents = file.read(maxPasswordFileRead);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return PasswordRead::Unreadable;
    }
    const QString line = firstLineOfPasswordFile(contents);
    if (line.isEmpty())
        return PasswordRead::Default;
    if (passwordLineDamaged(line)) {
        // No password can open it, and "wrong password" would leave the administrator guessing.
        error = QStringLiteral(
            "the file is damaged (its first line is neither a password nor a password hash). "
            "To reset the password, remove the file: the build's default password then applies "
            "until a new one is set.");
        return PasswordRead::Unreadable;
    }
    storedLine = line;
    return PasswordRead::Stored;
}

bool savePasswordFile(const QString& settingsPath, const QString& password, QString& error) {
    const QString folder = passwordFolderPath(settingsPath);
    if (!QDir().mkpath(folder)) {
        // Saying nothing would let the administrator believe the new password is in force.
        error = QStringLiteral("The folder \"%1\" cannot be created.").arg(folder);
        return false;
    }
    QString line;
    if (!password.isEmpty()) {
        line = hashPassword(password);
        if (line.isEmpty()) {
            error = QStringLiteral("Not enough memory to protect the password; it was not changed.");
            return false;
        }
    }
    const QString path = passwordFilePath(settingsPath);
    if (const std::optional<FileFault> fault = saveFileAtomically(path, passwordFileContents(line), true)) {
        error =
            QStringLiteral("The password file %1 was not saved (%2): the password was not changed, the old "
                           "one stays in force.")
                .arg(path, fault->reason());
        return false;
    }
    return true;
}

PasswordCheck checkAdminPassword(const QString& entry, const QString& settingsPath, QString& error) {
    QString storedLine;
    switch (readPasswordFile(settingsPath, storedLine, error)) {
    case PasswordRead::Unreadable:
        return PasswordCheck::FileError;
    case PasswordRead::Default:
        return passwordsEqual(entry, QString::fromUtf8(BuildSettings::adminDefaultPassword))
                   ? PasswordCheck::Match
                   : PasswordCheck::NoMatch;
    case PasswordRead::Stored:
        break;
    }
    if (!passwordMatchesStoredLine(entry, storedLine))
        return PasswordCheck::NoMatch;
    // A password in the clear from an older version does not stay on disk once it is known.
    if (storedPasswordKind(storedLine) == StoredPasswordKind::Clear) {
        QString ignored;
        savePasswordFile(settingsPath, entry, ignored);
    }
    return PasswordCheck::Match;
}
