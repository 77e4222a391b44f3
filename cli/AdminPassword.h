#pragma once

// The administrator password check of the media settings, as the window's login does it: the
// hash (or an older clear line) in RZN4000Ref/pw.txt beside the settings folder, else the build's
// default password. A clear line that matched is replaced by its hash.

#include <QString>

namespace cli {

enum class PasswordCheck { Match, NoMatch, FileError };

// `settingsPath` is the session's ("DIR/wRT84Ref/"). `error` receives the file's fault on
// FileError; the default password then does not apply, as a stored one may be in force.
PasswordCheck checkAdminPassword(const QString& entry, const QString& settingsPath, QString& error);

QString passwordFilePath(const QString& settingsPath);

} // namespace cli
