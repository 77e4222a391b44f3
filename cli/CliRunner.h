#pragma once

// One run of wrt84-servokit-cli: a printer session on the platform given, the chosen printer,
// the command, its output and its exit status. main passes the Linux platform and the process's
// terminal; tests pass the fakes, the in-process virtual printer and a scripted terminal.

#include "cli/CliCommand.h"
#include "cli/Terminal.h"
#include "platform/Platform.h"

#include <QString>

#include <functional>

namespace cli {

class CliRunner {
public:
    CliRunner(const DevicePlatform& platform, Terminal& terminal, std::function<bool()> cancelled,
              QString settingsPath = QStringLiteral("wRT84Ref/"));

    // The exit status (cli::Exit).
    int run(const ParseResult& parsed);
    int run(const Invocation& invocation);

    // The text of --version.
    static QString versionText();

private:
    DevicePlatform platform_;
    Terminal& terminal_;
    std::function<bool()> cancelled_;
    QString settingsPath_;
};

} // namespace cli
