/*
 * Decides which folder holds the settings, derives the paths around it and checks that it can be
 * written. The one-argument chooseSettingsFolder gathers the process's state and hands it to the
 * four-argument one, which decides from its arguments. Choosing creates nothing:
 * prepareSettingsFolder does that, and returns a failure as a value. The language is stored as a
 * short word and read back as a table index.
 */
#include "resources/SettingsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {
const QString settingsFolderName = QStringLiteral("wRT84Ref");
const QString passwordFolderName = QStringLiteral("RZN4000Ref");
} // namespace

// The order of the tests is the precedence: a named folder wins over settings already stored in
// the working folder, and those win over the user's config folder. cleanPath resolves dots, so
// "../cfg" named in /x/a gives /x/cfg.
SettingsFolderChoice chooseSettingsFolder(const QString& named, const QString& workingFolder,
                                          bool workingFolderHoldsSettings, const QString& userConfigFolder) {
    using Reason = SettingsFolderChoice::Reason;
    const QDir working(workingFolder);
    if (!named.isEmpty())
        return {QDir::cleanPath(working.absoluteFilePath(named)), Reason::Named};
    if (workingFolderHoldsSettings || userConfigFolder.isEmpty())
        return {QDir::cleanPath(working.absolutePath()), Reason::WorkingFolder};
    return {QDir::cleanPath(userConfigFolder), Reason::UserConfig};
}

QString userConfigFolder(const QString& xdgConfigHome, const QString& home, const QString& applicationName) {
    // A relative XDG_CONFIG_HOME is invalid and ignored: it would put the settings under
    // whatever folder the program happens to start in.
    QString base;
    if (QDir::isAbsolutePath(xdgConfigHome))
        base = xdgConfigHome;
    else if (QDir::isAbsolutePath(home))
        base = QDir(home).filePath(QStringLiteral(".config"));
    if (base.isEmpty() || applicationName.isEmpty())
        return QString();
    return QDir::cleanPath(QDir(base).filePath(applicationName));
}

SettingsFolderChoice chooseSettingsFolder(const QString& named) {
    const QString working = QDir::currentPath();
    return chooseSettingsFolder(named, working, holdsSettings(working),
                                userConfigFolder(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath(),
                                                 QCoreApplication::applicationName()));
}

bool holdsSettings(const QString& folder) {
    const QDir dir(folder);
    // Either folder is enough, so an installation that stored only a password is still found.
    return QFileInfo(dir.filePath(settingsFolderName)).isDir() ||
           QFileInfo(dir.filePath(passwordFolderName)).isDir();
}

QString settingsPathIn(const QString& folder) {
    return QDir(folder).filePath(settingsFolderName) + QLatin1Char('/');
}

QString passwordFolderBeside(const QString& settingsPath) {
    // "/x/wRT84Ref//" first loses both end slashes; the last slash left is at index 2, so left(3)
    // keeps "/x/" for the new name. Without the trimming, the password folder would land inside
    // the settings folder.
    QString folder = settingsPath;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return passwordFolderName;
    return folder.left(slash + 1) + passwordFolderName;
}

std::optional<SettingsFolderProblem> prepareSettingsFolder(const QString& folder) {
    QString path = QDir::current().absoluteFilePath(folder);
    // The size test keeps the root folder "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    // The error_code overloads report here instead of throwing. Each later step runs only while
    // this is clear, so the first failure is the one reported.
    std::error_code error;
    std::filesystem::create_directories(native, error);
    // An existing folder is the normal case; anything else in its place is not.
    if (!error && !std::filesystem::is_directory(native, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    // Making a file in a folder needs both write and search permission on it. errno is read at
    // once, before another call can change it.
    if (!error && ::access(native.c_str(), W_OK | X_OK) != 0)
        error = std::error_code(errno, std::generic_category());
    if (!error)
        return std::nullopt;
    return SettingsFolderProblem{path, QString::fromLocal8Bit(error.message().c_str())};
}

QString SettingsFolderProblem::text(const QString& textTemplate) const {
    // The two-argument arg fills both places in one pass, so a "%2" within the folder's name is
    // left as it is.
    return textTemplate.arg(folder, reason);
}

QByteArray languageFileBytes(int selectedLanguage) {
    return selectedLanguage == 0 ? QByteArray("EN\r\n") : QByteArray("DE\r\n");
}

int languageInFile(const QByteArray& content) {
    // Case and surrounding blanks don't matter: "de\r\n" becomes "DE" and gives 1. An empty file
    // matches neither word and gives -1.
    QByteArray word = content.trimmed().toUpper();
    if (word.startsWith("\xEF\xBB\xBF")) // a byte-order mark from an editor
        word = word.mid(3).trimmed();
    if (word == "EN")
        return 0;
    if (word == "DE")
        return 1;
    return -1;
}
