/*
 * Checks the rules for a stored password: what kind of line it is, how an entry is compared with
 * it, and how the line gets in and out of a file. The line is empty, clear text or a hash from
 * hashPassword, and that kind decides how passwordMatchesStoredLine treats it. Entries must match
 * to the character, with no trimming and no folding of case.
 */
#include "app/Password.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredPasswordKind, TellsHashClearAndEmptyApart) {
    EXPECT_EQ(storedPasswordKind(QString()), StoredPasswordKind::None);
    EXPECT_EQ(storedPasswordKind(hashPassword(QStringLiteral("s3cret"))), StoredPasswordKind::Hash);
    EXPECT_EQ(storedPasswordKind(QStringLiteral("s3cret")), StoredPasswordKind::Clear);
    // A legacy password that merely looks like the start of a hash string is still a password.
    EXPECT_EQ(storedPasswordKind(QStringLiteral("$argon2id$v=19$")), StoredPasswordKind::Clear);
    // A blank counts as a password; only a line without characters is None, so nothing may trim it
    // first.
    EXPECT_EQ(storedPasswordKind(QStringLiteral(" ")), StoredPasswordKind::Clear);
}

TEST(HashPassword, IsSaltedAndArgon2id) {
    const QString first = hashPassword(QStringLiteral("s3cret"));
    // The same input is hashed twice because the salt must differ, so a stored hash can be checked
    // only through passwordMatchesStoredLine, not by hashing again and comparing strings.
    const QString second = hashPassword(QStringLiteral("s3cret"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("s3cret")));
}

TEST(PasswordMatchesStoredLine, HashedLine) {
    const QString line = hashPassword(QStringLiteral("Pässwort 1"));
    EXPECT_TRUE(passwordMatchesStoredLine(QStringLiteral("Pässwort 1"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("pässwort 1"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("Pässwort 1 "), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QString(), line));
    // The hash string itself is not the password.
    EXPECT_FALSE(passwordMatchesStoredLine(line, line));
}

TEST(PasswordMatchesStoredLine, ClearLegacyLineIsComparedExactly) {
    const QString line = QStringLiteral("Legacy pw");
    EXPECT_TRUE(passwordMatchesStoredLine(QStringLiteral("Legacy pw"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("legacy pw"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("Legacy"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QStringLiteral("Legacy pw!"), line));
    EXPECT_FALSE(passwordMatchesStoredLine(QString(), line));
}

// Two empty strings are equal for passwordsEqual, so the refusal of an empty stored line cannot be
// left to that comparison.
TEST(PasswordMatchesStoredLine, EmptyLineOpensNothing) {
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
    // The line ends at the first CR or LF, and a leading UTF-8 byte order mark is dropped. An
    // empty first line stays empty instead of giving way to the second. The mark is a literal of
    // its own because the letters abc are hex digits and would otherwise extend the last \x
    // escape.
    const Case cases[] = {
        {"abc\r\nsecond\r\n", QStringLiteral("abc")},
        {"\xEF\xBB\xBF" "abc\r\n", QStringLiteral("abc")},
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
    EXPECT_EQ(passwordFileContents(QString()), QByteArray("\r\n"));
    // Writer and reader must agree: the CR LF added by one is taken off by the other.
    EXPECT_EQ(firstLineOfPasswordFile(passwordFileContents(QStringLiteral("x y"))), QStringLiteral("x y"));
}

}  // namespace
