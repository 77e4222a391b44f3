/*
 * Pins down how a list of arguments becomes an action with its values or an error, and how the
 * help and version texts are laid out. The parsing cases share one small option table and go
 * through a single loop, each with its own choice of refusing or skipping arguments the table does
 * not know. The help test brings its own table, whose long name and long text force alignment and
 * line breaks. The version test compares with the build's own settings, so it holds for any
 * version number.
 */
#include "platform/ProgramOptions.h"

#include <BuildSettings.h>

#include <gtest/gtest.h>

namespace {

using Action = ParsedCommandLine::Action;

// One option of each kind: a value name such as DIR makes an option require a value, and an empty
// one makes it a switch that refuses any.
const QList<ProgramOption> options = {
    {QStringLiteral("--settings-dir"), QStringLiteral("DIR"), QStringLiteral("where the settings live")},
    {QStringLiteral("--quiet"), QString(), QStringLiteral("say less")},
};

TEST(ProgramOptions, ParsesValuesSwitchesAndRefusesWithTheArgumentNamed) {
    struct Case {
        const char* name;
        QStringList arguments;
        ForeignArguments foreign;
        Action action;
        // A switch that was given appears as a key with an empty value, so its presence is what
        // counts and not its text.
        QMap<QString, QString> values;
        const char* errorPart; // the error names this
    };
    const auto refuse = ForeignArguments::Refuse;
    const auto skip = ForeignArguments::Skip;
    // Arguments are taken from left to right, and the first one that decides wins: "--version
    // --help" gives Version, and "--bogus --help" gives Error under `refuse` but Help under
    // `skip`. A joined value is split at the first equals sign, so "--settings-dir=a=b" yields
    // "a=b". A value in an argument of its own may not be another option, whereas a joined one may
    // start with a dash. Under `skip` even a missing value is passed over, so a later "--help" is
    // still reached.
    const Case cases[] = {
        {"Nothing", {}, refuse, Action::Run, {}, ""},
        {"SeparateValue",
         {"--settings-dir", "/tmp/a b"},
         refuse,
         Action::Run,
         {{"--settings-dir", "/tmp/a b"}},
         ""},
        {"JoinedValue", {"--settings-dir=rel/x"}, refuse, Action::Run, {{"--settings-dir", "rel/x"}}, ""},
        {"JoinedValueMayStartWithDash",
         {"--settings-dir=-x"},
         refuse,
         Action::Run,
         {{"--settings-dir", "-x"}},
         ""},
        {"JoinedValueKeepsLaterEquals",
         {"--settings-dir=a=b"},
         refuse,
         Action::Run,
         {{"--settings-dir", "a=b"}},
         ""},
        {"LastOfRepeatedWins",
         {"--settings-dir", "a", "--settings-dir", "b"},
         refuse,
         Action::Run,
         {{"--settings-dir", "b"}},
         ""},
        {"Switch", {"--quiet"}, refuse, Action::Run, {{"--quiet", ""}}, ""},
        {"Help", {"--help"}, refuse, Action::Help, {}, ""},
        {"ShortHelp", {"-h"}, refuse, Action::Help, {}, ""},
        {"Version", {"--version"}, refuse, Action::Version, {}, ""},
        {"HelpAfterAValue", {"--settings-dir", "a", "--help"}, refuse, Action::Help, {}, ""},
        {"FirstOfHelpAndVersion", {"--version", "--help"}, refuse, Action::Version, {}, ""},
        {"ErrorBeforeHelpDecides", {"--bogus", "--help"}, refuse, Action::Error, {}, "\"--bogus\""},
        {"Unknown", {"--bogus=1"}, refuse, Action::Error, {}, "unknown option \"--bogus\""},
        {"UnknownSingleDash", {"-platform"}, refuse, Action::Error, {}, "unknown option \"-platform\""},
        {"Positional", {"file.txt"}, refuse, Action::Error, {}, "unexpected argument \"file.txt\""},
        {"LoneDoubleDash", {"--"}, refuse, Action::Error, {}, "\"--\""},
        {"MissingValueAtEnd", {"--settings-dir"}, refuse, Action::Error, {}, "--settings-dir needs a value"},
        {"OptionIsNoValue",
         {"--settings-dir", "--quiet"},
         refuse,
         Action::Error,
         {},
         "--settings-dir needs a value"},
        {"EmptyJoinedValue", {"--settings-dir="}, refuse, Action::Error, {}, "--settings-dir needs a value"},
        {"SwitchWithValue", {"--quiet=yes"}, refuse, Action::Error, {}, "--quiet takes no value"},
        // Before Qt has taken its options: they and their values pass, ours still count.
        {"SkipQtOptions",
         {"-platform", "offscreen", "--settings-dir", "d", "-reverse"},
         skip,
         Action::Run,
         {{"--settings-dir", "d"}},
         ""},
        {"SkipThenVersion", {"-style", "fusion", "--version"}, skip, Action::Version, {}, ""},
        {"SkipMissingValueThenHelp", {"--settings-dir", "--help"}, skip, Action::Help, {}, ""},
        {"SkipUnknownLongOption", {"--bogus", "--help"}, skip, Action::Help, {}, ""},
    };
    for (const Case& c : cases) {
        // All cases share one test, so a failure message needs the case's name to be traced back.
        // The checks are EXPECTs, which lets the remaining cases run after a failure.
        SCOPED_TRACE(c.name);
        const ParsedCommandLine parsed = parseCommandLine(c.arguments, options, c.foreign);
        EXPECT_EQ(parsed.action, c.action);
        if (c.action == Action::Error) {
            EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.errorPart))) << parsed.error.toStdString();
        } else {
            EXPECT_TRUE(parsed.error.isEmpty());
        }
        // The values matter only when the program is to run. HelpAfterAValue, for instance, lists
        // none although a value precedes "--help", and nothing is claimed about them there.
        if (c.action == Action::Run) {
            EXPECT_EQ(parsed.values, c.values);
        }
    }
}

TEST(ProgramOptions, HelpListsEveryOptionInOneColumnWithinEightyColumns) {
    // The second text holds a line break of its own and then 30 words, 149 characters in all,
    // which cannot fit on one line. Both the given break and the wrapping are exercised.
    const QList<ProgramOption> table = {
        {QStringLiteral("--x"), QString(), QStringLiteral("short")},
        {QStringLiteral("--longer-name"), QStringLiteral("VALUE"),
         QStringLiteral("first line\n") + QStringLiteral("word ").repeated(30).trimmed()},
    };
    const QString help =
        programHelpText(QStringLiteral("prog [options]"), QStringLiteral("Does things."), table);
    const QStringList lines = help.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), "Usage: prog [options]");
    EXPECT_TRUE(help.contains("\nDoes things.\n"));
    // The widest head is "--longer-name VALUE": every help text starts two columns after it.
    const qsizetype column = QStringLiteral("  --longer-name VALUE  ").size();
    // The last two heads are not in the table: the help text adds them itself, and they must line
    // up too. The space that ends each head keeps "--x" from matching a longer name.
    for (const char* head : {"  --x ", "  --longer-name VALUE ", "  -h, --help ", "  --version "}) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const QString& l) { return l.startsWith(QLatin1String(head)); });
        // An ASSERT, because the checks that follow dereference the line.
        ASSERT_NE(line, lines.end()) << head;
        // A blank just before the column and none in it mean that the text starts exactly there.
        // The column is 23: two blanks, the 19 characters of the widest head and two more blanks.
        EXPECT_NE(line->at(column), QLatin1Char(' ')) << line->toStdString();
        EXPECT_EQ(line->at(column - 1), QLatin1Char(' ')) << line->toStdString();
    }
    int wordLines = 0;
    for (const QString& line : lines) {
        // With 23 columns taken by the head, 56 remain for text. That is room for 11 words (54
        // characters), so the 30 words need at least three lines.
        EXPECT_LE(line.size(), 79) << line.toStdString();
        if (line.trimmed().startsWith(QLatin1String("word"))) {
            ++wordLines;
            EXPECT_EQ(line.indexOf(QLatin1String("word")), column) << line.toStdString();
        }
    }
    EXPECT_GE(wordLines, 2); // the long text broke, and each part sits in the column
    // Wrapping must neither lose nor repeat a word.
    EXPECT_EQ(help.count(QStringLiteral("word")), 30);
}

TEST(ProgramOptions, VersionNamesProgramVersionAndRevision) {
    const QString text = programVersionText(QStringLiteral("prog"));
    // The space after the version belongs to the check: without it, a longer number that merely
    // begins the same way would pass.
    EXPECT_TRUE(text.startsWith(QStringLiteral("prog %1 ").arg(QLatin1String(BuildSettings::programVersion))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(BuildSettings::sourceRevision)));
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
}

} // namespace
