#include "cli/CliCommand.h"

namespace cli {

std::optional<QString> helpText(const QString& topic, Language language, const LangRes& tables) {
    if (topic.isEmpty())
        return text(Msg::HelpOverview, language, {}, tables) + QLatin1Char('\n');
    if (!commandWords().contains(topic))
        return std::nullopt;
    // One text a command word, "Cli_Help_" and the word.
    const QString help = terminalText(tables[language].GetString(QStringLiteral("Cli_Help_") + topic));
    return help + QStringLiteral("\n\n") + text(Msg::HelpTarget, language, {}, tables) + QLatin1Char('\n');
}

} // namespace cli
