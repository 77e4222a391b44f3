/*
 * Checks the command line in two halves, with no printer involved. The grammar tests feed whole
 * lines through parse() and compare the invocation, or the error text, with a table row, and they
 * also cover the help texts, the string tables and the choice of language. The operator tests put
 * a TerminalOperator on a ScriptTerminal whose flags and queued answers play the person, then read
 * the answer, the flags left on the operator and what was written to each output stream. Table
 * rows carry their line or name into the failure message, so one loop can serve many cases.
 */
#include "cli/CliCommand.h"
#include "cli/TerminalOperator.h"
#include "functions/ServiceRules.h"
#include "net/DiscoveryProbe.h"
#include "tests/support/ScriptTerminal.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds PrintTo through the namespace of its argument. QString lives in the global
// namespace, so this overload has to stay outside the unnamed one below or it would not be picked
// up. It is inline because the runner tests hold the same definition, and both files may be linked
// into one program.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace cli;

// The line is split at single spaces and empty pieces are dropped, so a test argument cannot
// contain a space, and an empty line becomes an empty argument list. No program name is put in
// front: the parser gets the arguments alone.
ParseResult parse(const QString& line, Language systemLanguage = Language::English) {
    return parseArguments(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), systemLanguage);
}

// ------------------------------------------------------------------------------ the grammar

TEST(CliCommandTest, CommandLinesThatParse) {
    // An empty usbPath or lanAddress means that the line named none. The meaning of variant
    // depends on the command: a service constant for clean, print and align, an address type for
    // discover, and 0 for the other rows.
    struct Case {
        const char* line;
        Command command;
        TargetKind target;
        const char* usbPath;
        const char* lanAddress;
        int variant;
    } cases[] = {
        {"status", Command::Status, TargetKind::Saved, "", "", 0},
        {"--usb status", Command::Status, TargetKind::Usb, "", "", 0},
        {"--usb /dev/usb/lp1 status", Command::Status, TargetKind::Usb, "/dev/usb/lp1", "", 0},
        {"status --usb=/dev/usb/lp2", Command::Status, TargetKind::Usb, "/dev/usb/lp2", "", 0},
        // A word after --usb that is no path is the command, not the path.
        {"--usb id", Command::Id, TargetKind::Usb, "", "", 0},
        {"--lan 10.0.0.7 page-count", Command::PageCount, TargetKind::Lan, "", "10.0.0.7", 0},
        {"margins get --lan=10.0.0.8", Command::MarginsGet, TargetKind::Lan, "", "10.0.0.8", 0},
        {"clean strong", Command::Clean, TargetKind::Saved, "", "", service::StrongCleaning},
        {"clean auto", Command::Clean, TargetKind::Saved, "", "", service::AutoCleaning},
        {"print nozzle", Command::Print, TargetKind::Saved, "", "", service::NozzlePattern},
        {"print network", Command::Print, TargetKind::Saved, "", "", service::NetworkConfig},
        {"print spit", Command::Print, TargetKind::Saved, "", "", service::SpitOnPaper},
        {"align 2 --yes", Command::Align, TargetKind::Saved, "", "", service::Alignment2},
        {"discover", Command::Discover, TargetKind::Saved, "", "", lan::AddressTypeBroadcast},
        {"discover --multicast", Command::Discover, TargetKind::Saved, "", "", lan::AddressTypeMulticast},
        {"list --json", Command::List, TargetKind::Saved, "", "", 0},
        {"recover-skew", Command::RecoverSkew, TargetKind::Saved, "", "", 0},
        {"settings get", Command::SettingsGet, TargetKind::Saved, "", "", 0},
        {"--version", Command::Version, TargetKind::Saved, "", "", 0},
        {"help", Command::Help, TargetKind::Saved, "", "", 0},
    };
    for (const Case& c : cases) {
        const ParseResult result = parse(QLatin1String(c.line));
        // The invocation is dereferenced just below, so a line that fails to parse has to end the
        // test here. The later rows are then not tried.
        ASSERT_TRUE(result.invocation) << c.line << ": " << result.error.toStdString();
        const Invocation& inv = *result.invocation;
        EXPECT_EQ(inv.command, c.command) << c.line;
        EXPECT_EQ(inv.target.kind, c.target) << c.line;
        // Qt treats a null string and an empty one as equal, so this cannot tell a path never set
        // from one set to nothing. For "--usb status" it is the target kind that shows that USB
        // was asked for.
        EXPECT_EQ(inv.target.usbPath, QLatin1String(c.usbPath)) << c.line;
        EXPECT_EQ(inv.target.lanAddress, QLatin1String(c.lanAddress)) << c.line;
        EXPECT_EQ(inv.variant, c.variant) << c.line;
    }
}

TEST(CliCommandTest, ArgumentsOfTheCommandsAreKept) {
    // Margins are held as whole tenths of a millimetre, and a decimal comma counts like a point:
    // -1.5 becomes -15 and 4,9 becomes 49.
    const ParseResult margins = parse(QStringLiteral("margins set -1.5 4,9 --json"));
    ASSERT_TRUE(margins.invocation) << margins.error.toStdString();
    EXPECT_EQ(margins.invocation->leftTenths, -15); // a negative number is no option
    EXPECT_EQ(margins.invocation->topTenths, 49);
    EXPECT_TRUE(margins.invocation->json);

    const ParseResult address = parse(QStringLiteral("set-address 10.1.2.3 255.255.0.0"));
    ASSERT_TRUE(address.invocation);
    EXPECT_EQ(address.invocation->address, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(address.invocation->mask, QStringLiteral("255.255.0.0"));

    // Options may stand before the command. The word after --settings-dir is taken as its value,
    // so status is still found as the command.
    const ParseResult folder = parse(QStringLiteral("--settings-dir /srv/shop status"));
    ASSERT_TRUE(folder.invocation) << folder.error.toStdString();
    EXPECT_EQ(folder.invocation->settingsDir, QStringLiteral("/srv/shop"));

    // A bare -- ends the options. Without it the leading dash would make the file name look like
    // an option.
    const ParseResult job = parse(QStringLiteral("send-job -- -odd-name.prn"));
    ASSERT_TRUE(job.invocation) << job.error.toStdString();
    EXPECT_EQ(job.invocation->jobFile, QStringLiteral("-odd-name.prn"));

    const ParseResult settings = parse(QStringLiteral(
        "settings set --pps high --skew-check on --skew-tolerance 1.2 --preload off --password-file pw"));
    ASSERT_TRUE(settings.invocation) << settings.error.toStdString();
    const SettingsChange& change = settings.invocation->settings;
    EXPECT_EQ(change.pps, PpsValue::High);
    EXPECT_EQ(change.skewToleranceCheck, true);
    EXPECT_EQ(change.skewToleranceTenths, 12);
    // Switching a setting off counts as naming it. It must stay different from a setting left out,
    // such as slow edge detection on the next line.
    EXPECT_EQ(change.preload, false);
    // Left out of the line, so it carries no value. That this is not the same as "off" shows
    // below, where the held true survives the merge.
    EXPECT_FALSE(change.slowEdgeDetection);
    // What is kept is the name of the file. The test creates no file pw, so the line has to parse
    // without its contents.
    EXPECT_EQ(settings.invocation->passwordFile, QStringLiteral("pw"));

    // Settings not named keep what the printer holds.
    MediaSettingValues held;
    held.slowEdgeDetection = true;
    held.pps = PpsValue::Low;
    // The merge starts from what is held and replaces just the named settings: pps goes from Low
    // to High, while slow edge detection stays true.
    const MediaSettingValues applied = change.appliedTo(held);
    EXPECT_TRUE(applied.slowEdgeDetection);
    EXPECT_EQ(applied.pps, PpsValue::High);
}

TEST(CliCommandTest, MistakesAreUsageErrorsNamingWhatIsWrong) {
    // The second field is a piece of the expected error, not the whole of it, so the wording
    // around it may change. Usually it is the offending word or the permitted choices. For numbers
    // out of range it may be the limit: a tolerance of 3.2 is answered with 3.1, and a timeout of
    // 0 with 0.1.
    struct Case {
        const char* line;
        const char* mentions;
    } cases[] = {
        {"", "no command"},
        {"frobnicate", "frobnicate"},
        {"status --colour", "--colour"},
        {"margins", "margins"},
        {"margins put", "put"},
        {"margins set 4.2", "more arguments"},
        {"margins set 4.25 3", "4.25"},
        {"margins set 4.2 x", "\"x\""},
        {"clean medium", "auto|strong"},
        {"print photo", "nozzle|network|spit"},
        {"align 3", "1|2"},
        {"status extra", "too many"},
        {"--lan", "--lan"},
        {"--usb --lan 10.0.0.1 status", "not both"},
        {"list --usb", "--usb"},
        {"discover --lan 10.0.0.1", "--lan"},
        {"status --multicast", "--multicast"},
        {"status --pps low", "--pps"},
        {"settings set", "at least one"},
        {"settings set --pps fast", "low|medium|high|auto"},
        {"settings set --skew-check yes", "on or off"},
        {"settings set --skew-tolerance 3.2", "3.1"},
        // The password is refused in every spelling, before anything else is looked at.
        {"settings set --pps low --password secret", "never taken from the command line"},
        {"settings set --pps low --password=secret", "never taken from the command line"},
        {"-p secret settings set --pps low", "never taken from the command line"},
        {"--lang fr status", "fr"},
        {"help bogus", "unknown command \"bogus\""},
        {"--timeout 0 status", "0.1"},
        {"--timeout soon clean auto", "soon"},
        {"--timeout 1.2345 clean auto", "1.2345"},
        {"status --interval 2", "--interval"},
        {"list --watch", "--watch"},
        {"status --watch --interval 0.05", "0.05"},
        // One rule for the address change, whichever text breaks it.
        {"set-address 10.250.0..80 255.255.255.0", "Please check IP address and Subnet mask!"},
        {"set-address 10.1.1.1 33", "Please check IP address and Subnet mask!"},
        {"set-address 10.1.300.1 255.255.255.0", "Please check IP address and Subnet mask!"},
    };
    for (const Case& c : cases) {
        const ParseResult result = parse(QLatin1String(c.line));
        // A line with a mistake must leave no invocation at all, so that a caller cannot run half
        // of it. These are EXPECT checks, as nothing is dereferenced, and one bad row does not
        // hide the rest.
        EXPECT_FALSE(result.invocation) << c.line;
        EXPECT_TRUE(result.error.contains(QLatin1String(c.mentions)))
            << c.line << ": " << result.error.toStdString();
    }
}

// A request for help is honoured even on a line that would otherwise be refused. "clean medium
// --bogus -h" has a wrong choice and an unknown option, and still gives the help of clean. The
// topic is the command word, or empty if the line has none.
TEST(CliCommandTest, HelpWinsOverMistakesAndNamesTheCommand) {
    struct Case {
        const char* line;
        const char* topic;
    } cases[] = {
        {"--help", ""},
        {"-h", ""},
        {"margins set --help", "margins"},
        {"clean medium --bogus -h", "clean"},
        {"help align", "align"},
    };
    for (const Case& c : cases) {
        const ParseResult result = parse(QLatin1String(c.line));
        ASSERT_TRUE(result.invocation) << c.line;
        EXPECT_EQ(result.invocation->command, Command::Help) << c.line;
        EXPECT_EQ(result.invocation->helpTopic, QLatin1String(c.topic)) << c.line;
    }
    // An unknown topic turns into an empty string here, so a missing help text shows up as a
    // failed check instead of an exception from an empty optional.
    const auto help = [](const char* topic, Language language = Language::English) {
        return helpText(QLatin1String(topic), language).value_or(QString());
    };
    EXPECT_TRUE(help("align").contains(QLatin1String("--yes")));
    EXPECT_TRUE(help("settings").contains(QLatin1String("--password-file")));
    EXPECT_TRUE(help("").contains(QLatin1String("Exit status")));
    // The usage line names every option of the tool.
    for (const char* option :
         {"--yes", "--record", "--settings-dir", "-V", "--quiet", "--compact", "--timeout"})
        EXPECT_TRUE(help("").section(QLatin1String("\n\n"), 0, 0).contains(QLatin1String(option))) << option;
    // The default argument of the lambda is English, so German has to be asked for explicitly. An
    // empty topic stands for the general help, not for a particular command.
    EXPECT_TRUE(help("", Language::German).startsWith(QLatin1String("Aufruf: ")));
    EXPECT_TRUE(help("align", Language::German).contains(QLatin1String("Druckkopfausrichtung")));
    // Calls helpText directly, because the lambda above would hide the difference between no text
    // and an empty one.
    EXPECT_FALSE(helpText(QStringLiteral("bogus"), Language::English));
}

// A key missing from a table would be an empty line on the terminal.
TEST(CliCommandTest, EveryTextAndHelpIsInBothTables) {
    // The keys come from the code itself: the general ones from textKeys(), plus one help key
    // built from each command word. A newly listed command without a help text in both languages
    // therefore fails here.
    QStringList keys = textKeys();
    for (const QString& word : commandWords())
        keys << QStringLiteral("Cli_Help_") + word;
    for (const Language language : {Language::English, Language::German}) {
        // Trimming first makes a text of nothing but spaces count as missing too.
        for (const QString& key : keys)
            EXPECT_FALSE(standardTables()[language].GetString(key).trimmed().isEmpty())
                << key.toStdString() << " in " << int(language);
    }
}

// Times are typed in seconds and kept in milliseconds: 2.5 becomes 2500 and 0.5 becomes 500.
// --compact switches JSON on by itself, and the interval is 1000 even for lines that do not watch.
TEST(CliCommandTest, OptionsForScriptsAndTheBoundOfARun) {
    struct Case {
        const char* line;
        bool json, compact, quiet, watch;
        // No value means that the run has no bound. "status --yes" stays that way, since status is
        // no routine, whereas "align 1 --yes" gets 15 minutes, that is 900000.
        std::optional<int> timeoutMs;
        int intervalMs;
    } cases[] = {
        {"status --compact", true, true, false, false, std::nullopt, 1000},
        {"-q --json status", true, false, true, false, std::nullopt, 1000},
        {"status --watch --interval 0.5", false, false, false, true, std::nullopt, 500},
        {"--timeout 2.5 clean auto", false, false, false, false, 2500, 1000},
        // --yes bounds a routine by its longest time; a --timeout given wins.
        {"align 1 --yes", false, false, false, false, 15 * 60 * 1000, 1000},
        {"align 1 --yes --timeout 30", false, false, false, false, 30000, 1000},
        {"print nozzle -y", false, false, false, false, 10 * 60 * 1000, 1000},
        {"status --yes", false, false, false, false, std::nullopt, 1000},
        {"--version --json", true, false, false, false, std::nullopt, 1000},
    };
    for (const Case& c : cases) {
        const ParseResult result = parse(QLatin1String(c.line));
        ASSERT_TRUE(result.invocation) << c.line << ": " << result.error.toStdString();
        const Invocation& inv = *result.invocation;
        EXPECT_EQ(inv.json, c.json) << c.line;
        EXPECT_EQ(inv.compact, c.compact) << c.line;
        EXPECT_EQ(inv.quiet, c.quiet) << c.line;
        EXPECT_EQ(inv.watch, c.watch) << c.line;
        EXPECT_EQ(inv.timeoutMs, c.timeoutMs) << c.line;
        EXPECT_EQ(inv.intervalMs, c.intervalMs) << c.line;
    }
    // A single dash is an operand and not an option, so it passes through as the job file name.
    // The runner then takes it as standard input.
    const ParseResult job = parse(QStringLiteral("send-job -"));
    ASSERT_TRUE(job.invocation);
    EXPECT_EQ(job.invocation->jobFile, QStringLiteral("-"));
}

// An explicit --lang beats the system language handed to the parser, and the system language
// applies when the option is missing.
TEST(CliCommandTest, TheLanguageComesFromLangOrTheLocaleAndAppliesToErrors) {
    EXPECT_EQ(parse(QStringLiteral("status"), Language::German).invocation->language, Language::German);
    EXPECT_EQ(parse(QStringLiteral("--lang en status"), Language::German).invocation->language,
              Language::English);
    EXPECT_EQ(parse(QStringLiteral("status --lang=de")).invocation->language, Language::German);
    // The error of a line is told in the language the line asks for, wherever --lang stands.
    const ParseResult german = parse(QStringLiteral("clean medium --lang de"));
    // The language is read from the result itself, because a refused line has no invocation to
    // carry it.
    EXPECT_EQ(german.language, Language::German);
    EXPECT_TRUE(german.error.contains(QStringLiteral("keine Auswahl"))) << german.error.toStdString();

    constexpr Language de = Language::German, en = Language::English;
    // Matching the first two letters would not be enough: "dev" starts with "de" and must still
    // give English. "de", "de_AT" and "de_DE.UTF-8" are German; names that are neutral or empty
    // fall back to English.
    struct Case {
        const char* locale;
        Language language;
    } cases[] = {{"de_DE.UTF-8", de}, {"de", de},    {"de_AT", de}, {"en_GB.UTF-8", en},
                 {"C", en},           {"POSIX", en}, {"dev", en},   {"", en}};
    for (const Case& c : cases)
        EXPECT_EQ(languageOfLocaleName(QLatin1String(c.locale)), c.language) << c.locale;
}

// The accepted form is an optional sign, at least one digit, then possibly a point or comma
// followed by exactly one digit. 4.25 is refused and not rounded, and so are "4." and ".5", which
// lack a digit on one side.
TEST(CliCommandTest, MillimetresAreWholeTenths) {
    struct Case {
        const char* text;
        std::optional<qint32> tenths;
    } cases[] = {
        {"4.2", 42},
        {"4", 40},
        {"-1.5", -15},
        {"+3.0", 30},
        {"0,5", 5},
        {"204.7", 2047},
        {"4.25", std::nullopt},
        {"4.", std::nullopt},
        {".5", std::nullopt},
        {"", std::nullopt},
        {"1e2", std::nullopt},
        {"--1", std::nullopt},
        {"123456", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMillimetres(QLatin1String(c.text)), c.tenths) << c.text;
}

// ------------------------------------------------------------------------ the terminal side

TEST(CliOperatorTest, PromptsAreAnsweredByThePersonOrByPaperNeverBlindly) {
    // The last three flags tell apart the reasons for a Cancel: --yes without paper, nobody to
    // ask, or a person who declined. After Ctrl+C none of them is set. The runner tests show why
    // this matters, as the three reasons end in different exit statuses.
    struct Case {
        const char* name;
        bool yes;
        bool paper;
        bool canAsk;
        const char* answer; // nullptr: end of input
        bool cancelled;
        MessageAnswer expected;
        bool declinedForPaper, unanswered, answeredCancel;
    } cases[] = {
        {"--yes with paper", true, true, false, nullptr, false, MessageAnswer::Ok, false, false, false},
        {"--yes without paper", true, false, true, "y", false, MessageAnswer::Cancel, true, false, false},
        {"nobody at the terminal", false, true, false, nullptr, false, MessageAnswer::Cancel, false, true,
         false},
        {"answered yes", false, false, true, "y", false, MessageAnswer::Ok, false, false, false},
        {"answered ja", false, false, true, "Ja", false, MessageAnswer::Ok, false, false, false},
        {"answered no", false, false, true, "n", false, MessageAnswer::Cancel, false, false, true},
        {"empty answer", false, false, true, "", false, MessageAnswer::Cancel, false, false, true},
        {"end of input", false, false, true, nullptr, false, MessageAnswer::Cancel, false, false, true},
        {"after Ctrl+C", true, true, true, "y", true, MessageAnswer::Cancel, false, false, false},
    };
    for (const Case& c : cases) {
        ScriptTerminal terminal;
        terminal.askable = c.canAsk;
        // Leaving the queue empty plays the end of input, while an empty string plays a person who
        // just presses Enter. Both have to count as a refusal.
        if (c.answer)
            terminal.answers.push_back(QLatin1String(c.answer));
        TerminalOperator op(
            terminal, [&] { return c.cancelled; }, Language::English);
        op.assumeYes = c.yes;
        // Paper is asked about through this callback, and it decides the answer under --yes. A
        // typed "y" is taken at its word: the row "answered yes" has no paper and still expects
        // Ok.
        op.paperLoaded = [&] { return c.paper; };
        const MessageAnswer answer = op.showMessage(MessageRequest{
            QStringLiteral("cap"), QStringLiteral("Insert paper\r\nthen OK"), MessageButtons::OkCancel,
            MessageIcon::Information, QStringLiteral("OK"), QStringLiteral("Cancel")});
        EXPECT_EQ(answer, c.expected) << c.name;
        EXPECT_EQ(op.declinedForPaper, c.declinedForPaper) << c.name;
        EXPECT_EQ(op.unanswered, c.unanswered) << c.name;
        EXPECT_EQ(op.answeredCancel, c.answeredCancel) << c.name;
        // The text has to appear even if no question can be put, so that a log shows what was
        // answered. The CR LF of the message becomes a plain line feed.
        EXPECT_TRUE(terminal.err.startsWith(QStringLiteral("Insert paper\nthen OK\n"))) << c.name;
        // Prompts go to standard error alone, which keeps standard output free for results that a
        // script reads.
        EXPECT_TRUE(terminal.out.isEmpty()) << c.name;
    }
}

TEST(CliOperatorTest, ProgressIsOneLineOnATerminalAndNothingElsewhere) {
    // Position and total are both 0 here, so there is no percentage to show. The last field is the
    // notice, which is printed apart from the progress line.
    const ProgressRequest progress{
        QStringLiteral("cap"),
        QStringLiteral("PRINTHEAD AUTO CLEANING\r\nPlease wait until the printer has "
                       "finished, or cancel.\r\nPrinter state: Printing\r\nElapsed time: 1:05"),
        0,
        0,
        QStringLiteral("Cancel"),
        QStringLiteral("Keep the printer\r\nswitched on.")};
    // The lines of the text are joined with bars, and the sentence asking to wait is dropped, so
    // the changing state and time fit on one row.
    EXPECT_EQ(TerminalOperator::progressLine(progress, 200),
              QStringLiteral("PRINTHEAD AUTO CLEANING | Printer state: Printing | Elapsed time: 1:05"));
    // One column less than the width of 30 is used. A full row can wrap on a terminal, and a
    // carriage return would then go back to the start of the second row only.
    EXPECT_EQ(TerminalOperator::progressLine(progress, 30).size(), 29);
    const ProgressRequest scan{
        QStringLiteral("cap"), QStringLiteral("Checking 2 of 4"), 2, 4, QString(), QString()};
    // With a total given, the share done is added: 2 of 4 gives 50%.
    EXPECT_EQ(TerminalOperator::progressLine(scan, 80), QStringLiteral("Checking 2 of 4 [50%]"));

    for (const bool tty : {true, false}) {
        ScriptTerminal terminal;
        terminal.errTty = tty;
        TerminalOperator op(terminal, nullptr, Language::English);
        op.showProgress(progress);
        // The same request a second time has to redraw the line without repeating the notice.
        op.showProgress(progress);
        op.hideProgress();
        // Updates are counted in both passes of the loop, so the count does not depend on whether
        // a line was drawn.
        EXPECT_EQ(op.progressUpdates, 2);
        // The notice once, on a terminal or not; the line only on a terminal.
        const QString notice = QStringLiteral("Keep the printer\nswitched on.\n");
        // The rest is cut off by the length of the notice, which makes sense only if the output
        // really starts with it.
        ASSERT_TRUE(terminal.err.startsWith(notice)) << terminal.err.toStdString();
        EXPECT_EQ(terminal.err.count(notice), 1);
        const QString rest = terminal.err.mid(notice.size());
        if (tty) {
            EXPECT_EQ(rest.count(QLatin1Char('\r')), 3) << "two redraws and the clearing";
            EXPECT_FALSE(rest.contains(QLatin1Char('\n')));
        } else {
            EXPECT_TRUE(rest.isEmpty());
        }
        EXPECT_TRUE(terminal.out.isEmpty());
    }
}

} // namespace
