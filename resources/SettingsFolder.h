#pragma once

// The folder that holds the program's settings: wRT84Ref/ (port, margins, printer list, language)
// and RZN4000Ref/pw.txt (the administrator password), side by side, in the layout of every
// earlier installation so that files copied from one keep working.

#include <QByteArray>
#include <QString>

#include <optional>

struct SettingsFolderChoice {
    enum class Reason {
        Named,         // --settings-dir
        WorkingFolder, // it already holds wRT84Ref or RZN4000Ref: what an operator stored stays in use
        UserConfig,    // the application's folder under $XDG_CONFIG_HOME
    };
    QString folder; // absolute
    Reason reason = Reason::UserConfig;
};

// Pure. `named`: the folder of --settings-dir or empty, relative to `workingFolder` unless
// absolute. An empty `userConfigFolder` (no home to put it in) leaves the working folder.
SettingsFolderChoice chooseSettingsFolder(const QString& named, const QString& workingFolder,
                                          bool workingFolderHoldsSettings, const QString& userConfigFolder);

// Pure. The application's folder under $XDG_CONFIG_HOME, or under HOME/.config when that is
// unset, empty or relative (the XDG rules ignore a relative one); empty without an absolute home.
QString userConfigFolder(const QString& xdgConfigHome, const QString& home, const QString& applicationName);

// The choice for this process: its working folder and userConfigFolder of its environment and
// application name (which must be set first).
SettingsFolderChoice chooseSettingsFolder(const QString& named);

// True when `folder` holds a folder wRT84Ref or RZN4000Ref.
bool holdsSettings(const QString& folder);

// The session's settings path in `folder`: "FOLDER/wRT84Ref/".
QString settingsPathIn(const QString& folder);

// The password folder beside the settings folder of `settingsPath` ("wRT84Ref/" gives
// "RZN4000Ref", "/x/wRT84Ref/" gives "/x/RZN4000Ref").
QString passwordFolderBeside(const QString& settingsPath);

// A settings folder that cannot be used: the folder (absolute) and the system's reason.
struct SettingsFolderProblem {
    QString folder;
    QString reason;
    // The operator's sentence from a template of the string table ("String_SettingsFolderUnwritable":
    // %1 the folder, %2 the reason), so it comes in the window's language.
    QString text(const QString& textTemplate) const;
};

// Creates `folder` and its parents and checks that files can be made in it. Nothing when it can
// be used.
std::optional<SettingsFolderProblem> prepareSettingsFolder(const QString& folder);

// The operator's language, remembered across runs in the settings folder: one line, "DE" or "EN".
inline const char languageFileName[] = "Language.txt";
QByteArray languageFileBytes(int selectedLanguage); // 0 English, 1 German
// The language a file holds, or -1 when it holds none (the caller keeps its default).
int languageInFile(const QByteArray& content);
