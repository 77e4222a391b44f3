/*
 * Checks the text format of the margins files, with entries of the form name:left,top, through
 * functions that work on bytes and lines without touching a disk. Content is split into lines,
 * entries are found and parsed or replaced, and the lines are turned back into bytes. Lines after
 * the first empty one are not entries, but a rewrite has to carry them along. The file name and
 * the list of applications have their own tests at the end.
 */
#include "functions/MarginsFile.h"

#include <gtest/gtest.h>

namespace {

using margins::EntryError;
using margins::MarginPair;

QStringList list(std::initializer_list<const char*> lines) {
    QStringList result;
    for (const char* line : lines)
        result.append(QString::fromUtf8(line));
    return result;
}

TEST(MarginsFileLines, ReadUpToTheFirstEmptyLineWithAnyLineEnd) {
    struct Case {
        const char* name;
        QByteArray content;
        QStringList lines;
    };
    // CR LF has to count as one line end, or an empty line would appear after the first entry and
    // stop the reading. The UTF-16 case gives its length because the text holds zero bytes; in
    // "\0001" the octal escape takes three digits, so it is a zero byte followed by the digit 1.
    const Case cases[] = {
        {"CrLf", "Office:35,-12\r\nCAD:1,2\r\n", list({"Office:35,-12", "CAD:1,2"})},
        {"Lf", "Office:35,-12\nCAD:1,2", list({"Office:35,-12", "CAD:1,2"})},
        {"Cr", "Office:35,-12\rCAD:1,2\r", list({"Office:35,-12", "CAD:1,2"})},
        {"MixedEnds", "a:1,1\r\nb:2,2\nc:3,3\rd:4,4", list({"a:1,1", "b:2,2", "c:3,3", "d:4,4"})},
        {"Utf8Bom", "\xEF\xBB\xBFOffice:35,-12\r\n", list({"Office:35,-12"})},
        {"Utf16LeBom", QByteArray("\xFF\xFEO\0:\0001\0,\0002\0", 12), list({"O:1,2"})},
        {"NonAscii", "B\xC3\xBCro:10,10\r\n", list({"B\u00fcro:10,10"})},
        {"LinesAfterEmptyDropped", "a:1,1\r\n\r\nb:2,2\r\n", list({"a:1,1"})},
        {"EmptyFirstLine", "\r\na:1,1\r\n", {}},
        {"Empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(margins::readLines(c.content), c.lines) << c.name;
}

TEST(MarginsFileLines, WrittenAsUtf8WithCrLf) {
    EXPECT_EQ(margins::writeLines(list({"B\u00fcro:10,10", "x:1,2"})),
              QByteArray("B\xC3\xBCro:10,10\r\nx:1,2\r\n"));
    EXPECT_EQ(margins::writeLines({}), QByteArray());
}

TEST(MarginsFileLines, RewriteKeepsTheLinesAfterTheFirstEmptyLine) {
    struct Case {
        const char* name;
        QByteArray oldContent;
        QByteArray written;
    };
    const QStringList lines = list({"a:9,9"});
    // The lines before the first empty one are replaced; that empty line and what follows are
    // kept, with empty lines at the very end dropped. In KeptWithTheirEmptyLines a:1,1 gives way
    // to a:9,9, b and c stay, and the last empty line goes. Old line ends become CR LF, and the
    // UTF-16 content comes out as UTF-8.
    const Case cases[] = {
        {"NoEmptyLine", "a:1,1\r\nb:2,2\r\n", "a:9,9\r\n"},
        {"NewFile", "", "a:9,9\r\n"},
        {"TrailingEmptyLinesOnly", "a:1,1\r\n\r\n\n\r", "a:9,9\r\n"},
        {"KeptWithTheirEmptyLines", "a:1,1\n\nb:2,2\n\nc:3,3\n\n", "a:9,9\r\n\r\nb:2,2\r\n\r\nc:3,3\r\n"},
        {"EmptyFirstLine", "\r\nb:2,2", "a:9,9\r\n\r\nb:2,2\r\n"},
        {"Utf16LeBom", QByteArray("\xFF\xFE\n\0b\0", 6), "a:9,9\r\n\r\nb\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(margins::rewriteLines(c.oldContent, lines), c.written) << c.name;
}

TEST(MarginsFileEntries, FoundOnlyByTheExactNameBeforeTheFirstColon) {
    const QStringList lines = list({"no colon here", " Office:1,1", "office:2,2", "Office 2:3,3",
                                    "Office:35,-12", "Office:9,9", "a:b:4,4"});
    EXPECT_EQ(margins::findEntry(lines, QStringLiteral("Office")), 4);
    EXPECT_EQ(margins::findEntry(lines, QStringLiteral(" Office")), 1);
    EXPECT_EQ(margins::findEntry(lines, QStringLiteral("Office 2")), 3);
    EXPECT_EQ(margins::findEntry(lines, QStringLiteral("a")), 6);
    // A name holding ":" can be written but never found again.
    EXPECT_EQ(margins::findEntry(lines, QStringLiteral("a:b")), -1);
    EXPECT_EQ(margins::findEntry(lines, QStringLiteral("no colon here")), -1);
    EXPECT_EQ(margins::findEntry(lines, QString()), -1);
    EXPECT_EQ(margins::findEntry(list({":1,2"}), QString()), 0); // an empty name before ":" is a name
}

TEST(MarginsFileEntries, ValuesParsedWithBlanksAndSigns) {
    struct Case {
        const char* line;
        std::optional<MarginPair> margins;
        EntryError error;
    };
    // The comma is looked for before the numbers are judged, so "Office:" reports NoComma. A value
    // that is too large, such as 99999999999, is reported like one that is no number, and so is
    // hexadecimal.
    const Case cases[] = {
        {"Office:35,-12", MarginPair{35, -12}, EntryError::None},
        {"Office:  35 , -12  ", MarginPair{35, -12}, EntryError::None},
        {"Office:+7,+0", MarginPair{7, 0}, EntryError::None},
        {"a:b:4,4", std::nullopt, EntryError::NotAnInteger}, // values start after the first ":"
        {"Office:35;-12", std::nullopt, EntryError::NoComma},
        {"Office:", std::nullopt, EntryError::NoComma},
        {"Office:3.5,1", std::nullopt, EntryError::NotAnInteger},
        {"Office:35,", std::nullopt, EntryError::NotAnInteger},
        {"Office:35,1,2", std::nullopt, EntryError::NotAnInteger},
        {"Office:0x10,1", std::nullopt, EntryError::NotAnInteger},
        {"Office:3 5,1", std::nullopt, EntryError::NotAnInteger},
        {"Office:99999999999,1", std::nullopt, EntryError::NotAnInteger},
    };
    for (const Case& c : cases) {
        EntryError error = EntryError::None;
        EXPECT_EQ(margins::parseEntry(QString::fromUtf8(c.line), &error), c.margins) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
    EXPECT_EQ(margins::entryLine(QStringLiteral("Office"), {35, -12}), QStringLiteral("Office:35,-12"));
}

TEST(MarginsFileRewrite, ReplacesEveryEntryOfTheNameOrAppends) {
    const QStringList lines = list({"Office:1,1", "Office 2:2,2", "CAD:3,3", "Office:4,4"});
    // Both Office entries are replaced in place, so a stale duplicate cannot be left behind. A
    // name without an entry is added at the end.
    EXPECT_EQ(margins::withEntry(lines, QStringLiteral("Office"), QStringLiteral("Office:35,-12")),
              list({"Office:35,-12", "Office 2:2,2", "CAD:3,3", "Office:35,-12"}));
    EXPECT_EQ(margins::withEntry(lines, QStringLiteral("Draw"), QStringLiteral("Draw:0,0")),
              list({"Office:1,1", "Office 2:2,2", "CAD:3,3", "Office:4,4", "Draw:0,0"}));
    EXPECT_EQ(margins::withoutEntries(lines, QStringLiteral("Office")), list({"Office 2:2,2", "CAD:3,3"}));
    EXPECT_EQ(margins::withoutEntries(lines, QStringLiteral("Offic")), lines);
}

TEST(MarginsFileRewrite, AtMostFiftyLines) {
    QStringList fifty;
    // Both %1 marks take the same number, as in app7:7,0.
    for (int i = 0; i < 50; ++i)
        fifty.append(QStringLiteral("app%1:%1,0").arg(i));
    // Replacing within 50 lines is fine; a 51st line is refused.
    EXPECT_TRUE(margins::withEntry(fifty, QStringLiteral("app7"), QStringLiteral("app7:1,1")).has_value());
    EXPECT_FALSE(margins::withEntry(fifty, QStringLiteral("new"), QStringLiteral("new:1,1")).has_value());
    EXPECT_TRUE(margins::withoutEntries(fifty, QStringLiteral("app7")).has_value());
    QStringList fiftyOne = fifty;
    fiftyOne.append(QStringLiteral("extra:0,0"));
    // The limit is applied to the lines that come in, not just to the result: with 51 lines even a
    // replacement is refused, and so is a removal that would leave 50.
    EXPECT_FALSE(
        margins::withEntry(fiftyOne, QStringLiteral("app7"), QStringLiteral("app7:1,1")).has_value());
    EXPECT_FALSE(margins::withoutEntries(fiftyOne, QStringLiteral("app7")).has_value());
}

TEST(MarginsFileName, KeepsPlainNamesAndEscapesEverythingElse) {
    struct Case {
        const char* printer;
        const char* serial;
        const char* fileName;
    };
    // Letters, digits, dots, hyphens and underscores stay; other bytes of the UTF-8 text become %
    // and two hex digits. The percent sign itself has to be escaped: a/b gives a%2Fb, while a
    // serial that already reads a%2Fb gives a%252Fb, so the two do not share a file.
    const Case cases[] = {
        {"TarvelinwRT84", "CN1234-5_6.7", "TarvelinwRT84_CN1234-5_6.7.txt"},
        {"TarvelinwRT84", "", "TarvelinwRT84_.txt"},
        {"unknown", "Unknown", "unknown_Unknown.txt"},
        {"TarvelinwRT84", "../../etc/passwd", "TarvelinwRT84_..%2F..%2Fetc%2Fpasswd.txt"},
        {"TarvelinwRT84", "..", "TarvelinwRT84_...txt"},
        {"TarvelinwRT84", "a\\b", "TarvelinwRT84_a%5Cb.txt"},
        {"TarvelinwRT84", "A B\tC\nD", "TarvelinwRT84_A%20B%09C%0AD.txt"},
        {"TarvelinwRT84", "50%", "TarvelinwRT84_50%25.txt"},
        {"TarvelinwRT84", "\xC3\xA4", "TarvelinwRT84_%C3%A4.txt"},
        {"Tarvelin wRT84", "x", "Tarvelin%20wRT84_x.txt"},
    };
    for (const Case& c : cases) {
        const QString name =
            margins::marginsFileName(QString::fromUtf8(c.printer), QString::fromUtf8(c.serial));
        EXPECT_EQ(name, QString::fromUtf8(c.fileName)) << c.serial;
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << c.serial;
    }
    // One to one: serials that differ give names that differ.
    EXPECT_NE(margins::marginsFileName(QStringLiteral("P"), QStringLiteral("a/b")),
              margins::marginsFileName(QStringLiteral("P"), QStringLiteral("a%2Fb")));
}

TEST(AppListFile, NamesTrimmedUpToTheFirstEmptyLine) {
    // Unlike the margin lines, names lose blanks and tabs at both ends, so a name with outer
    // blanks comes back changed.
    EXPECT_EQ(margins::readAppList("  Office  \r\nCAD\r\n\tDraw\r\n"), list({"Office", "CAD", "Draw"}));
    EXPECT_EQ(margins::readAppList("Office\r\n\r\nLost\r\n"), list({"Office"}));
    // A line of blanks is no name, and must not hide the names after it.
    EXPECT_EQ(margins::readAppList("Office\r\n   \r\nCAD\r\n"), list({"Office", "CAD"}));
    EXPECT_EQ(margins::readAppList(""), QStringList());
}

} // namespace
