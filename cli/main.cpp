// wrt84-servokit-cli: the printer session of the window, on a terminal.

#include "cli/CheckCommand.h"
#include "cli/CliCommand.h"
#include "cli/CliRunner.h"
#include "cli/FleetCommands.h"
#include "cli/ReportCommand.h"
#include "cli/Terminal.h"
#include "platform/Sounds.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/PingLinux.h"
#include "platform/linux/QtClock.h"
#include "platform/linux/UsbLinuxLp.h"
#include "report/ReportPdf.h"
#include "resources/SettingsFolder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>

namespace {

// A terminal tool does not beep at the person's desk; the messages say what happened.
class SilentSounds final : public Sounds {
public:
    void beep() override {}
    void informationSound() override {}
};

Language systemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return cli::languageOfLocaleName(QString::fromLocal8Bit(value));
    }
    return Language::English;
}

} // namespace

int main(int argc, char** argv) {
    // A report's PDF needs Qt's GUI side (on the offscreen platform); the rest runs on Qt Core.
    const auto application = report::applicationFor(argc, argv, cli::writesReportPdf(argc, argv));
    // The window's name: the tool finds the settings folder the window uses.
    QCoreApplication::setApplicationName(QStringLiteral("wrt84-servokit"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (cli::isFleetCommand(arguments)) { // the site's printers: cli/FleetCommands.h
        cli::installCancelHandler();
        return cli::runFleetOnThisMachine(arguments, systemLanguage());
    }
    const cli::ParseResult parsed = cli::parseArguments(arguments, systemLanguage());

    cli::installCancelHandler();
    QtClock clock;
    QtEventPump events;
    SilentSounds sounds;
    UsbLinuxLp usb;
    PingLinux pinger;
    NetInterfacesLinux net;
    cli::PosixTerminal terminal;
    // `check` answers in the monitoring plugins' interface, with their exit statuses.
    if (cli::isCheckCommand(arguments))
        return cli::runCheck(arguments, DevicePlatform{clock, events, sounds, usb, pinger, net}, terminal,
                             settingsPathIn(chooseSettingsFolder(QString()).folder));
    const QString named = parsed.invocation ? parsed.invocation->settingsDir : QString();
    cli::CliRunner runner(DevicePlatform{clock, events, sounds, usb, pinger, net}, terminal,
                          cli::cancelSignalled, settingsPathIn(chooseSettingsFolder(named).folder));
    // A prompt that waits for its line ends at Ctrl+C and at the bound of --timeout too.
    terminal.stop = [&runner] { return runner.stopRequested(); };
    return runner.run(parsed);
}
