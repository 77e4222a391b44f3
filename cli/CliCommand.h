#pragma once

// The command line of wrt84-servokit-cli as a value: what to do, with which printer, how to
// answer. Parsing is pure, so that every rule of the grammar is a table test.

#include "functions/SettingsWord.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace cli {

// The exit status of every command; the man page lists them.
enum class Exit : int {
    Ok = 0,
    Failed = 1,        // the printer refused or did not answer, a routine failed, a file could not be read
    Usage = 2,         // the command line is wrong, or needs a choice only the operator can make
    NotFound = 3,      // no printer on the chosen port, or one outside the family
    Busy = 4,          // the printer is not idle, or another program holds its USB device
    NoAccess = 5,      // the USB device exists but may not be opened (the group hint is told)
    WrongPassword = 6, // the administrator password did not match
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
    bool yes = false;
    bool trace = false;
    int language = 0; // 0 English, 1 German
    // Clean: service::AutoCleaning / StrongCleaning; Print: NozzlePattern / NetworkConfig /
    // SpitOnPaper; Align: Alignment1 / Alignment2; Discover: lan::AddressTypeBroadcast / Multicast.
    int variant = 0;
    qint32 leftTenths = 0, topTenths = 0; // MarginsSet
    QString address, mask;                // SetAddress
    QString jobFile;                      // SendJob
    QString passwordFile;                 // SettingsSet; "-" is standard input
    QString settingsDir;                  // --settings-dir; empty: the window's choice
    QString recordFile;                   // --record: the session's traffic goes into this file
    SettingsChange settings;              // SettingsSet
};

struct ParseResult {
    std::optional<Invocation> invocation;
    QString error;     // set when invocation is not
    QString topic;     // the command the error concerns, for the usage hint
    int language = 0;  // of the error text, known even when parsing failed
    bool json = false; // --json was given: the error is a JSON document too
};

// `arguments` without the program name. `systemLanguage` applies without --lang.
ParseResult parseArguments(const QStringList& arguments, int systemLanguage);

// Millimetres with at most one decimal ("4.2", "-1", "0,5") as tenths; nullopt otherwise.
std::optional<qint32> parseMillimetres(const QString& text);

// 1 for a German locale name ("de", "de_AT.UTF-8"), else 0.
int languageOfLocaleName(const QString& localeName);

// The names the command line uses, for help and JSON.
QString commandName(Command command);
// The help text of a command name (a known one; the overview for anything else).
QString helpText(const QString& topic);

} // namespace cli
