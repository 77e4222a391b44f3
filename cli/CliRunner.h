#pragma once

// One run of wrt84-servokit-cli: a printer session on the platform given, the chosen printer,
// the command, its output and its exit status. main passes the Linux platform and the process's
// terminal; tests pass the fakes, the in-process virtual printer and a scripted terminal.

#include "cli/CliCommand.h"
#include "cli/Terminal.h"
#include "platform/Platform.h"
#include "resources/LangRes.h"

#include <QString>

#include <functional>
#include <optional>

namespace cli {

class CliRunner {
public:
    // `cancelled` is Ctrl+C; `tables` the texts (a test passes reworded ones).
    CliRunner(const DevicePlatform& platform, Terminal& terminal, std::function<bool()> cancelled,
              QString settingsPath = QStringLiteral("wRT84Ref/"), const LangRes& tables = standardTables());

    // The exit status (cli::Exit).
    int run(const ParseResult& parsed);
    int run(const Invocation& invocation);

    // Ctrl+C, or the bound of --timeout passed: every wait of the run ends as on Cancel. A
    // terminal's prompt asks this too.
    bool stopRequested();
    bool timedOut() const { return timedOut_; }

    // The text of --version.
    static QString versionText();

private:
    DevicePlatform platform_;
    Terminal& terminal_;
    std::function<bool()> cancelled_;
    QString settingsPath_;
    const LangRes& tables_;
    std::optional<int> timeoutMs_;
    quint32 startTick_ = 0;
    bool timedOut_ = false;
};

} // namespace cli
