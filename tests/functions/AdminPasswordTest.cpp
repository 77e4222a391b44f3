/*
 * Checks how the admin password is stored, compared and replaced, in two layers. The first tests
 * pass strings and bytes straight to the helpers that classify, hash, compare and cut out a line,
 * without a file. The fixture tests then run the whole check against a real password file, whose
 * place follows from a relative settings path, so they need the scratch folder. Together they pin
 * the outcomes: an unreadable or damaged file is an error, a missing file or empty first line
 * leaves the built-in default in force, and a stored password takes its place.
 */
#include "functions/AdminPassword.h"

#include "BuildSettings.h"
#include "tests/support/ScratchFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(StoredPasswordKind, TellsHashClearAndEmptyApart) {
    EXPECT_EQ(storedPasswordKind(QString()), StoredPasswordKind::None);
    EXPECT_EQ(storedPasswordKind(hashPassword(QStringLiteral("s3cret"))), StoredPasswordKind::Hash);
    EXPECT_EQ(storedPasswordKind(QStringLiteral("s3cret")), StoredPasswordKind::Clear);
    // A legacy password that merely looks like the start of a hash string is still a password.
    EXPECT_EQ(storedPasswordKind(QStringLiteral("$argon2id$v=19$")), StoredPasswordKind::Clear);
    // A single blank already counts as a password. If the line were trimmed first, it would be
    // classed as None, the kind an empty line has.
    EXPECT_EQ(storedPasswordKind(QStringLiteral(" ")), StoredPasswordKind::Clear);
}

TEST(HashPassword, IsSaltedAndArgon2id) {
    const QString first = hashPassword(QStringLiteral("s3cret"));
    // Hashing the same text twice must give two different strings because each call draws its own
    // salt. A stored hash can therefore not be checked by hashing the entry again and comparing
    // the strings.
    const QString second = hashPassword(QStringLiteral("s3cret"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("s3cret")));
}

TEST(PasswordMatchesStoredLine, HashedLine) {
    // The wrong entries below differ from this password in one respect each: the case of the first
    // letter, a trailing blank, or no text at all. Entries are neither trimmed nor case-folded
    // before they are checked.
    const QString line = hashPassword(QStringLiteral("Pässwort 1"));
    EXPECT_TRUE(passwordMatchesStoredLine(QStringLiteral("Pässwort 1"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("pässwort 1"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("Pässwort 1 "), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QString(), line));
    // The hash string itself is not the password.
    EXPECT_FALSE(passwordMatchesStoredLine(line, line));
}

TEST(PasswordMatchesStoredLine, ClearLegacyLineIsComparedExactly) {
    // The wrong entries include a proper prefix and a longer text, so a comparison that stops at
    // the shorter length would fail here.
    const QString line = QStringLiteral("Legacy pw");
    EXPECT_TRUE(passwordMatchesStoredLine(QStringLiteral("Legacy pw"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("legacy pw"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("Legacy"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("Legacy pw!"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QString(), line));
}

TEST(PasswordMatchesStoredLine, EmptyLineOpensNothing) {
    // passwordsEqual calls two empty strings equal, so an empty stored line has to be turned down
    // before any comparison, or an empty entry would match it.
    EXPECT_FALSE(passwordMatchesStoredLine(QString(), QString()));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("x"), QString()));
}

TEST(PasswordsEqual, ExactAndOfAnyLength) {
    EXPECT_TRUE(passwordsEqual(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_FALSE(passwordsEqual(QStringLiteral("abc"), QStringLiteral("abcd")));
    EXPECT_FALSE(passwordsEqual(QStringLiteral("abc"), QStringLiteral("ABC")));
    EXPECT_TRUE(passwordsEqual(QString(), QString()));
}

TEST(PasswordFile, FirstLine) {
    struct Case {
        QByteArray contents;
        QString line;
    };
    // The line ends at the first CR or LF, so CRLF, LF, CR alone and no line end all give "abc".
    // An empty first line stays empty and the search does not move on to the second. A UTF-8 byte
    // order mark is dropped. Its literal is split in two because a, b and c are hex digits and
    // would otherwise be read as part of the last escape.
    const Case cases[] = {
        {"abc\r\nsecond\r\n", QStringLiteral("abc")},
        {"\xEF\xBB\xBF"
         "abc\r\n",
         QStringLiteral("abc")},
        {"abc\ndef", QStringLiteral("abc")},
        {"abc\rdef", QStringLiteral("abc")},
        {"abc", QStringLiteral("abc")},
        {"\r\nabc\r\n", QString()},
        {"\xEF\xBB\xBF", QString()},
        {"", QString()},
        {"caf\xC3\xA9 1\r\n", QStringLiteral("café 1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firstLineOfPasswordFile(c.contents), c.line) << c.contents.toStdString();
}

TEST(PasswordFile, OneLineWithCrLf) {
    EXPECT_EQ(passwordFileContents(QStringLiteral("line")), QByteArray("line\r\n"));
    // An empty password still gets its line end, and "\r\n" reads back as an empty line.
    EXPECT_EQ(passwordFileContents(QString()), QByteArray("\r\n"));
    EXPECT_EQ(firstLineOfPasswordFile(passwordFileContents(QStringLiteral("x y"))), QStringLiteral("x y"));
}

// The whole check both front ends use, in a scratch folder with the password folder beside
// "wRT84Ref/".
class AdminPasswordCheck : public ::testing::Test {
protected:
    // Writes raw bytes past savePasswordFile, so a test can set up contents that saving would not
    // produce, such as a clear line. Opening with WriteOnly drops the old content, and the file is
    // closed on return, before the check reads it. A failed ASSERT leaves only this helper, not
    // the calling test.
    static void writePasswordFile(const QByteArray& bytes) {
        QDir().mkpath(passwordFolderPath(settings));
        QFile file(passwordFilePath(settings));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty string as an empty first line, so this
    // suits comparisons with non-empty values only.
    static QString firstLine() {
        QFile file(passwordFilePath(settings));
        return file.open(QIODevice::ReadOnly) ? firstLineOfPasswordFile(file.readAll()) : QString();
    }
    static inline const QString settings = QStringLiteral("wRT84Ref/");
    ScratchFolder folder;
    QString error;
};

TEST_F(AdminPasswordCheck, DefaultAppliesWithoutAFileOrWithAnEmptyLine) {
    const QString builtIn = QString::fromUtf8(BuildSettings::adminDefaultPassword);
    EXPECT_EQ(checkAdminPassword(builtIn, settings, error), PasswordCheck::Match);
    // A missing file is no error: a wrong entry gives NoMatch here, not FileError.
    EXPECT_EQ(checkAdminPassword(QStringLiteral("guess"), settings, error), PasswordCheck::NoMatch);
    writePasswordFile("\r\n");
    EXPECT_EQ(checkAdminPassword(builtIn, settings, error), PasswordCheck::Match);
}

TEST_F(AdminPasswordCheck, AClearLineThatMatchedIsReplacedByItsHashForTheOwnerOnly) {
    writePasswordFile("old-secret\r\n");
    // The wrong entry has to come before the right one, since the first match rewrites the file
    // and the clear line is gone afterwards.
    EXPECT_EQ(checkAdminPassword(QStringLiteral("wrong"), settings, error), PasswordCheck::NoMatch);
    EXPECT_EQ(firstLine(), QStringLiteral("old-secret")) << "a wrong entry changes nothing";

    EXPECT_EQ(checkAdminPassword(QStringLiteral("old-secret"), settings, error), PasswordCheck::Match);
    EXPECT_EQ(storedPasswordKind(firstLine()), StoredPasswordKind::Hash);
    // Masks out the read bits of group and others and expects neither to be set. The owner's bits
    // are not looked at.
    EXPECT_EQ(QFile(passwordFilePath(settings)).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // The same entry now runs against the hash, which shows that the replacement still opens with
    // the old password.
    EXPECT_EQ(checkAdminPassword(QStringLiteral("old-secret"), settings, error), PasswordCheck::Match);
    EXPECT_EQ(checkAdminPassword(QString::fromUtf8(BuildSettings::adminDefaultPassword), settings, error),
              PasswordCheck::NoMatch)
        << "a stored password replaces the default";
}

TEST_F(AdminPasswordCheck, AFileThatCannotBeReadOpensNothing) {
    // A folder where the file should be cannot be read as a file, even by root.
    QDir().mkpath(passwordFilePath(settings));
    // The built-in password is entered because it would match if a failed read were treated like a
    // missing file.
    EXPECT_EQ(checkAdminPassword(QString::fromUtf8(BuildSettings::adminDefaultPassword), settings, error),
              PasswordCheck::FileError);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AdminPasswordCheck, ADamagedFileIsToldAsDamagedWithItsNameAndHowToResetIt) {
    // CutHash drops the last five bytes and ChangedHash replaces the last one with "!", which is
    // not in the Base64 alphabet of such hashes. Both keep the start intact, so looking at the
    // start alone would not reveal the damage.
    const QByteArray hash = hashPassword(QStringLiteral("s3cret")).toUtf8();
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"RandomBytes", QByteArray::fromHex("8f00c3ff17e2a9") + "\r\n"},
        {"ControlCharacters", "abc\x01\x02"
                              "def\r\n"},
        {"CutHash", hash.left(hash.size() - 5) + "\r\n"},
        {"ChangedHash", hash.left(hash.size() - 1) + "!\r\n"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        writePasswordFile(c.bytes);
        QString storedLine;
        // Cleared for each case, so that a text left by the case before cannot satisfy the checks
        // below.
        error.clear();
        EXPECT_EQ(readPasswordFile(settings, storedLine, error), PasswordRead::Unreadable);
        EXPECT_TRUE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("remove the file"))) << error.toStdString();
        EXPECT_EQ(checkAdminPassword(QString::fromUtf8(BuildSettings::adminDefaultPassword), settings, error),
                  PasswordCheck::FileError)
            << "the default must not open a damaged file";
    }
    // What older versions wrote stays a password: a clear line, a tab in it, a hash's bare start.
    for (const QByteArray clear :
         {QByteArray("Pässwort 1\r\n"), QByteArray("a\tb\r\n"), QByteArray("$argon2id$v=19$\r\n")}) {
        // The tab is a control character too, yet it is accepted, unlike the bytes 01 and 02
        // above.
        writePasswordFile(clear);
        QString storedLine;
        EXPECT_EQ(readPasswordFile(settings, storedLine, error), PasswordRead::Stored) << clear.toStdString();
    }
}

TEST_F(AdminPasswordCheck, SavedPasswordIsHashedAndAnEmptyOneBringsTheDefaultBack) {
    ASSERT_TRUE(savePasswordFile(settings, QStringLiteral("n3w"), error)) << error.toStdString();
    EXPECT_EQ(storedPasswordKind(firstLine()), StoredPasswordKind::Hash);
    EXPECT_EQ(checkAdminPassword(QStringLiteral("n3w"), settings, error), PasswordCheck::Match);
    // Only the effect is checked: the default matches again. Whether an empty line or no file is
    // left behind stays open here.
    ASSERT_TRUE(savePasswordFile(settings, QString(), error));
    EXPECT_EQ(checkAdminPassword(QString::fromUtf8(BuildSettings::adminDefaultPassword), settings, error),
              PasswordCheck::Match);
}

} // namespace
