#pragma once

// The command line of wrt84-servokit-cli as a value: what to do, with which printer, how to
// answer. Parsing is pure, so that every rule of the grammar is a table test.

#include "cli/CliTexts.h"
#include "functions/SettingsWord.h"
#include "resources/LangRes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace cli {

// The exit status of every command; cli/CliOutcome.h maps each kind of end to one, the man page
// lists them.
enum class Exit : int {
    Ok = 0,
    Failed = 1,        // the printer refused or did not answer, a routine failed, a file could not be read
    Usage = 2,         // the command line is wrong, or needs a choice only the operator can make
    NotFound = 3,      // no printer on the chosen port, one outside the family, or no adapter to reach it
    Busy = 4,          // the printer is not idle, or another program holds its USB device
    NoAccess = 5,      // the USB device exists but may not be opened (the group hint is told)
    WrongPassword = 6, // the administrator password did not match
    TimedOut = 124,    // --timeout (or the bound of --yes) came first: cancelled as by Ctrl+C
    Cancelled = 130,   // Ctrl+C, or Cancel answered at a prompt
};

enum class Command {
    Help,
    Version,
    List,
    Discover,
    Status,
    Id,
    MarginsGet,
    MarginsSet,
    SettingsGet,
    SettingsSet,
    PageCount,
    Clean,
    Print,
    RecoverSkew,
    Align,
    SetAddress,
    SendJob,
    Report,
};

enum class TargetKind { Saved, Usb, Lan };
struct Target {
    TargetKind kind = TargetKind::Saved;
    QString usbPath; // with Usb: empty means the one family printer present
    QString lanAddress;
};

// The media settings a `settings set` changes; the others keep what the printer holds.
struct SettingsChange {
    std::optional<PpsValue> pps;
    std::optional<bool> skewToleranceCheck;
    std::optional<int> skewToleranceTenths;
    std::optional<bool> preload;
    std::optional<bool> slowEdgeDetection;
    bool empty() const {
        return !pps && !skewToleranceCheck && !skewToleranceTenths && !preload && !slowEdgeDetection;
    }
    MediaSettingValues appliedTo(MediaSettingValues values) const;
};

struct Invocation {
    Command command = Command::Help;
    QString commandText; // the command's words as given, e.g. "clean auto"
    QString helpTopic;   // Help: the command asked about; empty for the overview
    Target target;
    bool json = false;
    bool compact = false; // --compact: JSON, one document a line
    bool yes = false;
    bool trace = false;
    bool quiet = false; // --quiet: standard error carries errors and prompts only
    Language language = Language::English;
    std::optional<int> timeoutMs; // --timeout
    bool watch = false;           // status --watch
    int intervalMs = 1000;        // status --watch --interval
    // Clean: service::AutoCleaning / StrongCleaning; Print: NozzlePattern / NetworkConfig /
    // SpitOnPaper; Align: Alignment1 / Alignment2; Discover: lan::AddressTypeBroadcast / Multicast.
    int variant = 0;
    qint32 leftTenths = 0, topTenths = 0; // MarginsSet
    QString address, mask;                // SetAddress
    QString jobFile;                      // SendJob; "-" is standard input
    QString passwordFile;                 // SettingsSet; "-" is standard input
    QString settingsDir;                  // --settings-dir; empty: the window's choice
    QString recordFile;                   // --record: the session's traffic goes into this file
    SettingsChange settings;              // SettingsSet
    QString reportOut;                    // Report: --out FILE, "-" is standard output
    bool reportPageCount = false;         // Report: --page-count
};

struct ParseResult {
    std::optional<Invocation> invocation;
    QString error;                         // set when invocation is not
    QString topic;                         // the command the error concerns, for the usage hint
    Language language = Language::English; // of the error text, known even when parsing failed
    bool json = false;                     // --json or --compact was given: the error is a JSON document too
    bool compact = false;
};

// `arguments` without the program name. `systemLanguage` applies without --lang; `tables` give
// the error texts.
ParseResult parseArguments(const QStringList& arguments, Language systemLanguage,
                           const LangRes& tables = standardTables());

// Millimetres with at most one decimal ("4.2", "-1", "0,5") as tenths; nullopt otherwise.
std::optional<qint32> parseMillimetres(const QString& text);

// The rule the session's address change applies to the two texts: both four pieces of 0 to 255,
// the address with a value, and room for both in the printer's command.
bool addressChangeAccepted(const QString& address, const QString& mask);

// Seconds with at most three decimals ("2", "0.5") as milliseconds; nullopt otherwise.
std::optional<int> parseSeconds(const QString& text);

// German for a German locale name ("de", "de_AT.UTF-8"), else English.
Language languageOfLocaleName(const QString& localeName);

// The names the command line uses, for help and JSON.
QString commandName(Command command);
// Every command word, in the order of the help (for the shell completion's test).
QStringList commandWords();
// With --yes and no --timeout, a command is bounded by its longest documented time; nullopt
// for a command that needs no bound.
std::optional<int> yesBoundMs(Command command);
// The help text of a command word, or of the overview for an empty topic; nullopt for a word
// that is no command.
std::optional<QString> helpText(const QString& topic, Language language,
                                const LangRes& tables = standardTables());

} // namespace cli
