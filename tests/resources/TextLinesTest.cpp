/*
 * Checks how bytes are decoded to text and split into lines. Without a mark the bytes are read as
 * UTF-8; a leading UTF-8 or UTF-16 mark selects the encoding and is removed. The two helpers build
 * marked UTF-16 input byte by byte, so the tests do not depend on the machine's byte order.
 */
#include "resources/TextLines.h"

#include <gtest/gtest.h>

namespace {

QByteArray utf16Le(const char16_t* text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (const char16_t* c = text; *c; ++c) {
        // Low byte first: U+00FC becomes FC 00.
        bytes.append(char(*c & 0xFF));
        bytes.append(char(*c >> 8));
    }
    return bytes;
}

QByteArray utf16Be(const char16_t* text) {
    QByteArray bytes("\xFE\xFF", 2);
    for (const char16_t* c = text; *c; ++c) {
        bytes.append(char(*c >> 8));
        bytes.append(char(*c & 0xFF));
    }
    return bytes;
}

TEST(TextLines, EncodingLineEndsAndLastLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    // A line end closes a line and opens none, so "\r\n" gives one empty line and empty input
    // gives no line. The pair \r\n is one end, a lone \r or \n is one too: in a\r\r\nb the first
    // \r closes a and the pair closes an empty line.
    const Case cases[] = {
        {"CrLf", "a\r\nb\r\n", {"a", "b"}},
        {"Lf", "a\nb\n", {"a", "b"}},
        {"Cr", "a\rb\r", {"a", "b"}},
        {"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
        {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        {"EmptyLinesKept", "\r\na\n\n\nb\r\n\r\n", {"", "a", "", "", "b", ""}},
        {"LastLineWithoutEnd", "a\r\nlast", {"a", "last"}},
        {"BlanksKept", " a \r\n\t\r\n", {" a ", "\t"}},
        {"Empty", "", {}},
        {"OnlyAnEnd", "\r\n", {""}},
        {"NoBomIsUtf8", "B\xC3\xBCro\r\n", {QString::fromUtf16(u"B\u00fcro")}},
        {"Utf8Bom", QByteArray("\xEF\xBB\xBF") + "a\r\nb", {"a", "b"}},
        {"OnlyAUtf8Bom", "\xEF\xBB\xBF", {}},
        {"Utf16LeBom", utf16Le(u"S\u00fcd\r\nb"), {QString::fromUtf16(u"S\u00fcd"), "b"}},
        {"Utf16BeBom", utf16Be(u"a\rb\u20ac"), {"a", QString::fromUtf16(u"b\u20ac")}},
        // A second mark is text, not a mark.
        {"DoubledMark", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + "a", {QString(QChar(0xFEFF)) + u'a'}},
        {"InvalidByteReplaced", QByteArray("a\xFF") + "b", {QString::fromUtf16(u"a\ufffdb")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textLines::readLines(c.bytes), c.lines) << c.name;
}

TEST(TextLines, SequenceCutAtTheEndIsDroppedOrReplaced) {
    using textLines::CutEnd;
    // Given as single characters with its size, as the zero byte would end a string: after the
    // mark comes a whole a, then only the low byte of b.
    static const char oddUtf16[] = {'\xFF', '\xFE', 'a', '\0', 'b'};
    const QByteArray cutUtf16(oddUtf16, sizeof oddUtf16);
    EXPECT_EQ(textLines::decodeText("ab\xC3"), "ab");
    EXPECT_EQ(textLines::decodeText(cutUtf16), "a");
    EXPECT_EQ(textLines::decodeText("ab\xC3", CutEnd::Replaced), QString::fromUtf16(u"ab\ufffd"));
    EXPECT_EQ(textLines::decodeText(cutUtf16, CutEnd::Replaced), QString::fromUtf16(u"a\ufffd"));
    // A cut inside the text is replaced either way.
    EXPECT_EQ(textLines::decodeText("a\xC3\r\nb"), QString::fromUtf16(u"a\ufffd\r\nb"));
}

TEST(TextLines, FirstLine) {
    struct Case {
        const char* text;
        const char* line;
    };
    // An empty text and a text that opens with a line end both give an empty line.
    const Case cases[] = {
        {"a\r\nb", "a"}, {"a\nb", "a"}, {"a\rb", "a"}, {"a b ", "a b "}, {"\r\na", ""}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textLines::firstLine(QString::fromUtf8(c.text)), QString::fromUtf8(c.line)) << c.text;
}

} // namespace
