/*
 * Turns the argument list into an Invocation, or into an error text with the command it concerns.
 * One table ties the command words to their Command value and to the time bound under --yes;
 * parsing, help and the naming functions read it. parseArguments builds a Parser and runs it once:
 * language first, then help and version, then the split into words and options, then the command
 * with its arguments, and last the check that the options suit that command. The steps share the
 * invocation being filled, and the first failure ends the run. The text-to-number rules for
 * millimetres and seconds stand at the end as free functions.
 */
#include "cli/CliCommand.h"

#include "cli/CliTexts.h"
#include "cli/ReportCommand.h"
#include "functions/ServiceRules.h"
#include "net/DiscoveryProbe.h"
#include "net/IpTextRules.h"

#include <QRegularExpression>

#include <limits>

namespace cli {

namespace {

// The tolerance travels in five bits of tenths.
constexpr int MaxSkewToleranceTenths = 31;

// The bounds under --yes: the routine's longest wait (a cleaning's ten minutes, an alignment's
// printing and reading of its pages) with the margin switch around it.
constexpr int Minute = 60 * 1000;

// One row for each form of a command, so a word with sub-commands has several rows, told apart by
// sub.
struct CommandWord {
    const char* word;
    const char* sub; // nullptr: no sub-command
    Command command;
    int yesBoundMs; // 0: none
};

// The order counts: commandWords hands the words out in it, and takeCommand tries the rows of one
// word from the top. A command without a row here could not be reached by its word and would have
// an empty commandName.
constexpr CommandWord CommandWords[] = {
    {"list", nullptr, Command::List, 0},
    {"discover", nullptr, Command::Discover, 0},
    {"status", nullptr, Command::Status, 0},
    {"id", nullptr, Command::Id, 0},
    {"margins", "get", Command::MarginsGet, 0},
    {"margins", "set", Command::MarginsSet, 0},
    {"settings", "get", Command::SettingsGet, 0},
    {"settings", "set", Command::SettingsSet, 0},
    {"page-count", nullptr, Command::PageCount, 2 * Minute},
    {"clean", nullptr, Command::Clean, 15 * Minute},
    {"print", nullptr, Command::Print, 10 * Minute},
    {"recover-skew", nullptr, Command::RecoverSkew, 0},
    {"align", nullptr, Command::Align, 15 * Minute},
    {"set-address", nullptr, Command::SetAddress, 0},
    {"send-job", nullptr, Command::SendJob, 0},
    {"report", nullptr, Command::Report, 2 * Minute},
    {"help", nullptr, Command::Help, 0},
    {"version", nullptr, Command::Version, 0},
};

// The bounds of --timeout and --interval, in milliseconds.
constexpr int MinTimeoutMs = 100;
// Seven days are 604,800,000 ms, which still fits an int; a bound above about 24 days would not.
constexpr int MaxTimeoutMs = 7 * 24 * 60 * Minute;
constexpr int MinIntervalMs = 100;
constexpr int MaxIntervalMs = 60 * Minute;

// Only first words count: "margins" is one, its sub-command "get" is not.
bool isCommandWord(const QString& word) {
    for (const CommandWord& entry : CommandWords) {
        if (word == QLatin1String(entry.word))
            return true;
    }
    return false;
}

// The commands that talk to one chosen printer.
bool needsPrinter(Command command) {
    // A Command that is not listed here counts as needing a printer and so accepts --usb and
    // --lan.
    switch (command) {
    case Command::Help:
    case Command::Version:
    case Command::List:
    case Command::Discover:
        return false;
    default:
        return true;
    }
}

// A word such as "-1.5" is a number, not an option.
bool looksLikeNumber(const QString& token) {
    // Looks at the first two characters only, so "-1x" also passes as a word; parseMillimetres
    // then judges the whole text where a number is wanted.
    static const QRegularExpression number(QStringLiteral("^-[0-9]"));
    return number.match(token).hasMatch();
}

struct Choice {
    const char* word;
    int value;
};

// The match is exact and case-sensitive. The value comes back as a plain int, which the caller
// casts to its own enumeration or stores as the variant.
std::optional<int> choose(const QString& word, std::initializer_list<Choice> choices) {
    for (const Choice& choice : choices) {
        if (word == QLatin1String(choice.word))
            return choice.value;
    }
    return std::nullopt;
}

// Builds the list of valid words for an error text from the same choices the parser accepts, for
// example "auto|strong" for clean.
QString choiceList(std::initializer_list<Choice> choices) {
    QStringList words;
    for (const Choice& choice : choices)
        words << QLatin1String(choice.word);
    return words.join(QLatin1Char('|'));
}

std::optional<bool> onOff(const QString& word) {
    if (word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("off"))
        return false;
    return std::nullopt;
}

// Serves one run. It keeps references to the arguments and the tables, so both must outlive it;
// parseArguments creates it and runs it in a single expression.
class Parser {
public:
    Parser(const QStringList& arguments, Language language, const LangRes& tables)
        : args_(arguments), tables_(tables) {
        result_.language = language;
    }

    ParseResult run();

private:
    // Returns false so that a step can report and leave in one statement. The text is made at once
    // in result_.language, which is why takeLanguage has to run before the other steps.
    bool fail(Msg key, const QStringList& args = {}) {
        result_.error = text(key, result_.language, args, tables_);
        return false;
    }
    bool takeSeconds(int& i, const QString& name, const QString& inlineValue, bool hasInline, int low,
                     int high, int& ms);
    bool takeLanguage();
    bool takeOptions(QStringList& words, QStringList& options);
    bool takeCommand(const QStringList& words);
    bool checkOptions(const QStringList& options);
    bool optionValue(int& i, const QString& name, const QString& inlineValue, bool hasInline, QString& value);

    const QStringList& args_;
    const LangRes& tables_;
    ParseResult result_;
    Invocation inv_;
    // The target keeps only the last of --usb and --lan, and intervalMs has a default of its own;
    // these flags remember what was really given, for the checks after the loop.
    bool usbGiven_ = false;
    bool lanGiven_ = false;
    bool multicast_ = false;
    bool intervalGiven_ = false;
};

// Goes through the raw arguments ahead of takeOptions, so that later errors are already told in
// the requested language. The loop does not stop at a hit, so the last --lang counts. A --lang at
// the very end without a value is passed over here and reported by optionValue.
bool Parser::takeLanguage() {
    for (int i = 0; i < args_.size(); ++i) {
        QString value;
        if (args_[i] == QLatin1String("--lang") && i + 1 < args_.size())
            value = args_[i + 1];
        else if (args_[i].startsWith(QLatin1String("--lang=")))
            value = args_[i].mid(7);
        else
            continue;
        const std::optional<int> language =
            choose(value, {{"en", int(Language::English)}, {"de", int(Language::German)}});
        if (!language)
            return fail(Msg::BadLanguage, {value});
        result_.language = Language(*language);
    }
    return true;
}

// Gives the value from "--name=value" or else the next argument. In the second form it moves i
// forward, so that the caller's loop does not read the value again as a word. An empty value
// counts as missing in both forms.
bool Parser::optionValue(int& i, const QString& name, const QString& inlineValue, bool hasInline,
                         QString& value) {
    if (hasInline) {
        value = inlineValue;
    } else if (i + 1 < args_.size()) {
        value = args_[++i];
    } else {
        return fail(Msg::OptionNeedsValue, {name});
    }
    // Catches "--lan=" as well as an empty argument after "--lan".
    if (value.isEmpty())
        return fail(Msg::OptionNeedsValue, {name});
    return true;
}

// Reads a value in seconds and checks it against bounds in milliseconds, both ends included. ms is
// written only on success.
bool Parser::takeSeconds(int& i, const QString& name, const QString& inlineValue, bool hasInline, int low,
                         int high, int& ms) {
    QString value;
    if (!optionValue(i, name, inlineValue, hasInline, value))
        return false;
    const std::optional<int> parsed = parseSeconds(value);
    // The bounds are shown in seconds: a low of 100 appears as 0.1, a high of 3,600,000 as 3600.
    // The high one is an integer division, so it must be a whole number of seconds to be shown
    // exactly.
    if (!parsed || *parsed < low || *parsed > high)
        return fail(Msg::BadSeconds,
                    {name, QString::number(low / 1000.0), QString::number(high / 1000), value});
    ms = *parsed;
    return true;
}

// Sorts the arguments into words, which takeCommand reads, and option names, which checkOptions
// compares with the command. Values go straight into the invocation. Because the command is not
// known yet, options may stand before or after it.
bool Parser::takeOptions(QStringList& words, QStringList& options) {
    bool optionsEnded = false;
    for (int i = 0; i < args_.size(); ++i) {
        const QString& token = args_[i];
        // A lone "-" is a word because it names standard input, as in "send-job -". After "--"
        // everything is a word, even with a leading dash.
        if (optionsEnded || !token.startsWith(QLatin1Char('-')) || token == QLatin1String("-") ||
            looksLikeNumber(token)) {
            words << token;
            continue;
        }
        if (token == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Splits at the first equals sign, so a value may contain others. hasInline is kept apart
        // from the value, since "--lan=" and "--lan" both leave inlineValue empty but only the
        // second may take the next argument.
        const qsizetype equals = token.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? token : token.left(equals);
        const QString inlineValue = equals < 0 ? QString() : token.mid(equals + 1);
        const bool hasInline = equals >= 0;
        QString value;
        // Compares the name without its value, so "--password=x" is refused just like "--password
        // x". The value does not get into the error text.
        if (name == QLatin1String("--password") || name == QLatin1String("-p"))
            return fail(Msg::PasswordOnCommandLine);
        options << name;
        if (name == QLatin1String("--json")) {
            inv_.json = true;
        } else if (name == QLatin1String("--compact")) {
            inv_.json = true;
            inv_.compact = true;
        } else if (name == QLatin1String("--yes") || name == QLatin1String("-y")) {
            inv_.yes = true;
        } else if (name == QLatin1String("--quiet") || name == QLatin1String("-q")) {
            inv_.quiet = true;
        } else if (name == QLatin1String("--trace")) {
            inv_.trace = true;
        } else if (name == QLatin1String("--timeout")) {
            // takeSeconds needs a plain int to write to, while timeoutMs is optional and must stay
            // unset unless the value is good.
            int ms = 0;
            if (!takeSeconds(i, name, inlineValue, hasInline, MinTimeoutMs, MaxTimeoutMs, ms))
                return false;
            inv_.timeoutMs = ms;
        } else if (name == QLatin1String("--watch")) {
            inv_.watch = true;
        } else if (name == QLatin1String("--interval")) {
            if (!takeSeconds(i, name, inlineValue, hasInline, MinIntervalMs, MaxIntervalMs, inv_.intervalMs))
                return false;
            intervalGiven_ = true;
        } else if (name == QLatin1String("--lang")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false; // the value was checked by takeLanguage
        } else if (name == QLatin1String("--usb")) {
            // Without a path usbPath stays empty. In "--usb status" the next word has no slash and
            // remains the command; in "--usb /dev/usb/lp0 status" the path is taken and skipped.
            usbGiven_ = true;
            inv_.target.kind = TargetKind::Usb;
            if (hasInline)
                inv_.target.usbPath = inlineValue;
            // The path is optional: the next word is one only when it is a path.
            else if (i + 1 < args_.size() && args_[i + 1].contains(QLatin1Char('/')))
                inv_.target.usbPath = args_[++i];
        } else if (name == QLatin1String("--lan")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            lanGiven_ = true;
            inv_.target.kind = TargetKind::Lan;
            inv_.target.lanAddress = value;
        } else if (name == QLatin1String("--settings-dir")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            inv_.settingsDir = value;
        } else if (name == QLatin1String("--record")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            inv_.recordFile = value;
        } else if (name == QLatin1String("--password-file")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            inv_.passwordFile = value;
        } else if (name == QLatin1String("--multicast")) {
            multicast_ = true;
        } else if (name == QLatin1String("--out")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            inv_.reportOut = value;
        } else if (name == QLatin1String("--page-count")) {
            inv_.reportPageCount = true;
        } else if (name == QLatin1String("--pps")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            // Named because it is used twice, to find the value and to list the valid words in the
            // error.
            const auto choices = {Choice{"low", int(PpsValue::Low)}, Choice{"medium", int(PpsValue::Medium)},
                                  Choice{"high", int(PpsValue::High)},
                                  Choice{"auto", int(PpsValue::Automatic)}};
            const std::optional<int> pps = choose(value, choices);
            if (!pps)
                return fail(Msg::BadChoice, {value, name, choiceList(choices)});
            inv_.settings.pps = PpsValue(*pps);
        } else if (name == QLatin1String("--skew-tolerance")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            const std::optional<qint32> tenths = parseMillimetres(value);
            if (!tenths)
                return fail(Msg::BadMillimetres, {value});
            // The range is tested in tenths: "3.1" gives 31 and passes, "3.2" gives 32 and is
            // refused, and so is a negative value.
            if (*tenths < 0 || *tenths > MaxSkewToleranceTenths)
                return fail(Msg::ToleranceRange, {QStringLiteral("0.0"), QStringLiteral("3.1")});
            inv_.settings.skewToleranceTenths = *tenths;
        } else if (name == QLatin1String("--skew-check") || name == QLatin1String("--preload") ||
                   name == QLatin1String("--slow-edge")) {
            if (!optionValue(i, name, inlineValue, hasInline, value))
                return false;
            const std::optional<bool> on = onOff(value);
            if (!on)
                return fail(Msg::BadOnOff, {name});
            if (name == QLatin1String("--skew-check"))
                inv_.settings.skewToleranceCheck = *on;
            else if (name == QLatin1String("--preload"))
                inv_.settings.preload = *on;
            else
                inv_.settings.slowEdgeDetection = *on;
        } else {
            options.removeLast();
            return fail(Msg::UnknownOption, {token});
        }
    }
    // Tested after the loop, so that the order of the two options makes no difference.
    if (usbGiven_ && lanGiven_)
        return fail(Msg::TwoTargets);
    return true;
}

// Finds the table row for the words, then checks and stores the arguments left over. It expects
// takeOptions to have run, because the report case reads options. The topic is set early so that
// an error can point to the command's usage, and cleared again when the word is unknown.
bool Parser::takeCommand(const QStringList& words) {
    if (words.isEmpty())
        return fail(Msg::MissingCommand);
    const QString& first = words[0];
    result_.topic = first;
    inv_.commandText = words.join(QLatin1Char(' '));
    QStringList rest = words.mid(1);
    bool found = false;
    // A word with sub-commands may need several rows. For "margins set" the "get" row matches the
    // word but not the sub-command, so found is reset and the search goes on; the next row matches
    // and "set" is taken off rest.
    for (const CommandWord& entry : CommandWords) {
        if (first != QLatin1String(entry.word))
            continue;
        found = true;
        if (!entry.sub) {
            inv_.command = entry.command;
            break;
        }
        if (rest.isEmpty())
            return fail(Msg::MissingArguments, {first});
        if (rest[0] == QLatin1String(entry.sub)) {
            inv_.command = entry.command;
            rest.removeFirst();
            break;
        }
        found = false;
    }
    // Reaching this with a known word means that its sub-command matched no row, as in "margins
    // put".
    if (!found) {
        if (isCommandWord(first))
            return fail(Msg::BadChoice, {rest.value(0), first, QStringLiteral("get|set")});
        result_.topic.clear();
        return fail(Msg::UnknownCommand, {first});
    }

    // Counts what is left after the command and its sub-command. The lambda refers to rest itself,
    // so it must be called after the sub-command has been removed.
    const auto wantCount = [&](int count) {
        if (rest.size() < count)
            return fail(Msg::MissingArguments, {first});
        if (rest.size() > count)
            return fail(Msg::TooManyArguments, {first});
        return true;
    };
    // For commands with exactly one argument out of a fixed set; the number found becomes the
    // variant, whose meaning depends on the command.
    const auto takeChoice = [&](std::initializer_list<Choice> choices) {
        if (!wantCount(1))
            return false;
        const std::optional<int> value = choose(rest[0], choices);
        if (!value)
            return fail(Msg::BadChoice, {rest[0], first, choiceList(choices)});
        inv_.variant = *value;
        return true;
    };

    switch (inv_.command) {
    case Command::Help:
        if (rest.size() > 1)
            return fail(Msg::TooManyArguments, {first});
        // value(0) gives an empty string for an empty list, so "help" alone asks for the overview.
        inv_.helpTopic = rest.value(0);
        if (!inv_.helpTopic.isEmpty() && !isCommandWord(inv_.helpTopic)) {
            result_.topic.clear();
            return fail(Msg::UnknownCommand, {inv_.helpTopic});
        }
        return true;
    case Command::Clean:
        return takeChoice({{"auto", service::AutoCleaning}, {"strong", service::StrongCleaning}});
    case Command::Print:
        return takeChoice({{"nozzle", service::NozzlePattern},
                           {"network", service::NetworkConfig},
                           {"spit", service::SpitOnPaper}});
    case Command::Align:
        return takeChoice({{"1", service::Alignment1}, {"2", service::Alignment2}});
    case Command::MarginsSet: {
        // "margins set 1.5 -2" stores 15 and -20. The second number gets here as a word only
        // because takeOptions lets looksLikeNumber decide. Nothing is stored unless both texts
        // parse.
        if (!wantCount(2))
            return false;
        const std::optional<qint32> left = parseMillimetres(rest[0]);
        if (!left)
            return fail(Msg::BadMillimetres, {rest[0]});
        const std::optional<qint32> top = parseMillimetres(rest[1]);
        if (!top)
            return fail(Msg::BadMillimetres, {rest[1]});
        inv_.leftTenths = *left;
        inv_.topTenths = *top;
        return true;
    }
    case Command::SetAddress:
        if (!wantCount(2))
            return false;
        inv_.address = rest[0];
        inv_.mask = rest[1];
        // The session's rule, before any printer is asked: a text it would refuse is a mistake of
        // the command line.
        if (!addressChangeAccepted(inv_.address, inv_.mask))
            return fail(Msg::CheckAddress);
        return true;
    case Command::SendJob:
        if (!wantCount(1))
            return false;
        inv_.jobFile = rest[0];
        return true;
    case Command::Report:
        if (!wantCount(0))
            return false;
        // This check returns a finished text instead of a message key, so it goes into the result
        // directly; an empty text means accepted. It needs --out, --json and the language to be in
        // place already.
        result_.error = reportOutError(inv_.reportOut, inv_.json, inv_.language);
        return result_.error.isEmpty();
    default:
        return wantCount(0);
    }
}

// Needs the command from takeCommand. An option that no branch names, such as --json or --timeout,
// stays allowed with every command.
bool Parser::checkOptions(const QStringList& options) {
    const QString name = commandName(inv_.command);
    for (const QString& option : options) {
        bool allowed = true;
        if (option == QLatin1String("--usb") || option == QLatin1String("--lan"))
            allowed = needsPrinter(inv_.command);
        else if (option == QLatin1String("--multicast"))
            allowed = inv_.command == Command::Discover;
        else if (option == QLatin1String("--out") || option == QLatin1String("--page-count"))
            allowed = inv_.command == Command::Report;
        else if (option == QLatin1String("--watch") || option == QLatin1String("--interval"))
            allowed = inv_.command == Command::Status;
        else if (option == QLatin1String("--password-file") || option == QLatin1String("--pps") ||
                 option == QLatin1String("--skew-check") || option == QLatin1String("--skew-tolerance") ||
                 option == QLatin1String("--preload") || option == QLatin1String("--slow-edge"))
            allowed = inv_.command == Command::SettingsSet;
        if (!allowed)
            return fail(Msg::OptionNotHere, {option, name});
    }
    // The loop has already confined --interval to status; this refuses it there when --watch is
    // missing.
    if (intervalGiven_ && !inv_.watch)
        return fail(Msg::OptionNotHere, {QStringLiteral("--interval"), name});
    // "settings set" with no setting option would change nothing, so it is an error. A value of
    // "off" counts as a setting, because only the optionals' presence is tested.
    if (inv_.command == Command::SettingsSet && inv_.settings.empty())
        return fail(Msg::NothingToSet);
    return true;
}

// The order of the steps matters, since each one relies on what the earlier ones stored. The
// invocation is put into the result only at a successful end, so an empty one means that error is
// set.
ParseResult Parser::run() {
    if (!takeLanguage())
        return result_;
    inv_.language = result_.language;

    // Help and version win over everything else on the line, also over its mistakes.
    for (const QString& token : args_) {
        // What follows "--" is an argument, so a "--help" there asks for nothing.
        if (token == QLatin1String("--"))
            break;
        if (token == QLatin1String("--help") || token == QLatin1String("-h")) {
            inv_.command = Command::Help;
            // The topic is the first command word anywhere on the line: "status --help" explains
            // status. "help" itself is skipped, so "help clean --help" explains clean.
            for (const QString& word : args_) {
                if (isCommandWord(word) && word != QLatin1String("help")) {
                    inv_.helpTopic = word;
                    break;
                }
            }
            result_.invocation = inv_;
            return result_;
        }
        if (token == QLatin1String("--version") || token == QLatin1String("-V")) {
            inv_.command = Command::Version;
            // takeOptions has not run at this point, so the output format is read from the raw
            // arguments; --compact implies JSON.
            inv_.compact = args_.contains(QStringLiteral("--compact"));
            inv_.json = inv_.compact || args_.contains(QStringLiteral("--json"));
            result_.invocation = inv_;
            return result_;
        }
    }

    QStringList words;
    QStringList options;
    if (!takeOptions(words, options))
        return result_;
    if (!takeCommand(words) || !checkOptions(options))
        return result_;
    if (inv_.command == Command::Discover)
        inv_.variant = multicast_ ? lan::AddressTypeMulticast : lan::AddressTypeBroadcast;
    // An explicit --timeout wins over the table's bound. "clean auto --yes" gets 15 minutes, while
    // "status --yes" stays without a limit because yesBoundMs returns nullopt.
    if (inv_.yes && !inv_.timeoutMs)
        inv_.timeoutMs = yesBoundMs(inv_.command);
    result_.invocation = inv_;
    return result_;
}

} // namespace

// Works on its own copy of the printer's values and replaces only those that were given. The tests
// ask whether an optional is set, not what it holds, so "off" is applied too.
MediaSettingValues SettingsChange::appliedTo(MediaSettingValues values) const {
    if (pps)
        values.pps = *pps;
    if (skewToleranceCheck)
        values.skewToleranceCheck = *skewToleranceCheck;
    if (skewToleranceTenths)
        values.skewToleranceTenths = *skewToleranceTenths;
    if (preload)
        values.preload = *preload;
    if (slowEdgeDetection)
        values.slowEdgeDetection = *slowEdgeDetection;
    return values;
}

// The format flags are read again from the raw list because parsing stops at the first mistake: in
// "status --bogus --json" the parser does not get to --json, yet the error must be JSON.
ParseResult parseArguments(const QStringList& arguments, Language systemLanguage, const LangRes& tables) {
    ParseResult result = Parser(arguments, systemLanguage, tables).run();
    result.compact = arguments.contains(QStringLiteral("--compact"));
    result.json = result.compact || arguments.contains(QStringLiteral("--json"));
    return result;
}

// Computes in whole tenths, without floating point: "4.2" gives 42 and "0,5" gives 5. Five digits
// at most keep the result within 999,999. A second decimal, as in "4.25", is refused rather than
// rounded.
std::optional<qint32> parseMillimetres(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]{1,5})(?:[.,]([0-9]))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint32 whole = match.captured(2).toInt();
    const qint32 tenth = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    const qint32 tenths = whole * 10 + tenth;
    // The sign is applied to the sum; on the whole part alone it would be lost for "-0.5", where
    // that part is 0.
    return match.captured(1) == QLatin1String("-") ? -tenths : tenths;
}

std::optional<int> parseSeconds(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,7})(?:\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Padding on the right turns decimals into milliseconds: "5" becomes "500", "05" becomes
    // "050", and a missing fraction "000". So "1.05" gives 1050.
    const QString fraction = match.captured(2).leftJustified(3, QLatin1Char('0'));
    // Seven digits of seconds can reach almost ten thousand million milliseconds, more than an int
    // holds, so the sum is made in 64 bits and tested before the cast.
    const qint64 ms = match.captured(1).toLongLong() * 1000 + fraction.toInt();
    if (ms > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(ms);
}

// A separator must follow "de", so that a longer language code beginning with the same letters is
// not taken for German.
Language languageOfLocaleName(const QString& localeName) {
    return localeName == QLatin1String("de") || localeName.startsWith(QLatin1String("de_")) ||
                   localeName.startsWith(QLatin1String("de-")) || localeName.startsWith(QLatin1String("de."))
               ? Language::German
               : Language::English;
}

// Both texts must pass is_valid_ip before the later tests run. The result of setIpCommand is only
// tested here and then dropped.
bool addressChangeAccepted(const QString& address, const QString& mask) {
    const QByteArray addressBytes = address.toUtf8();
    const QByteArray maskBytes = mask.toUtf8();
    return is_valid_ip(addressBytes) && is_valid_ip(maskBytes) &&
           lan::setIpCommand(addressBytes, maskBytes) && lan::addressValue(address);
}

// "margins" and "settings" have two rows each but are listed once, at the place of their first
// row.
QStringList commandWords() {
    QStringList words;
    for (const CommandWord& entry : CommandWords) {
        if (!words.contains(QLatin1String(entry.word)))
            words << QLatin1String(entry.word);
    }
    return words;
}

// The table's 0 becomes nullopt, so run can assign the result to timeoutMs directly without
// creating a limit of zero.
std::optional<int> yesBoundMs(Command command) {
    for (const CommandWord& entry : CommandWords) {
        if (entry.command == command && entry.yesBoundMs > 0)
            return entry.yesBoundMs;
    }
    return std::nullopt;
}

// The reverse of the lookup in takeCommand, with the sub-command included: MarginsSet gives
// "margins set".
QString commandName(Command command) {
    for (const CommandWord& entry : CommandWords) {
        if (entry.command == command)
            return entry.sub
                       ? QStringLiteral("%1 %2").arg(QLatin1String(entry.word), QLatin1String(entry.sub))
                       : QString::fromLatin1(entry.word);
    }
    return QString();
}

} // namespace cli
