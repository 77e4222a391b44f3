/*
 * Turns an argument list and a table of options into an action with values, and builds the help
 * and version texts from the same kind of table. Parsing is a single left-to-right pass that keeps
 * no state between calls and prints nothing; only the last two functions write to a stream. The
 * early pass for window programs runs the same parser in its skipping mode, where arguments that
 * would otherwise be errors are passed over.
 */
#include "platform/ProgramOptions.h"

#include <BuildSettings.h>

namespace {

const QString helpName = QStringLiteral("--help");
const QString versionName = QStringLiteral("--version");

// The match is exact and the first entry wins. The pointer refers into the caller's list, so it is
// valid only while that list lives unchanged; null means no such option.
const ProgramOption* findOption(const QList<ProgramOption>& options, const QString& name) {
    for (const ProgramOption& option : options)
        if (option.name == name)
            return &option;
    return nullptr;
}

// Starts from a fresh result, so values gathered before the error are not handed back.
ParsedCommandLine failed(const QString& error) {
    ParsedCommandLine result;
    result.action = ParsedCommandLine::Action::Error;
    result.error = error;
    return result;
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments, const QList<ProgramOption>& options,
                                   ForeignArguments foreign) {
    const bool refuse = foreign == ForeignArguments::Refuse;
    ParsedCommandLine result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == helpName || argument == QLatin1String("-h")) {
            result.action = ParsedCommandLine::Action::Help;
            return result;
        }
        if (argument == versionName) {
            result.action = ParsedCommandLine::Action::Version;
            return result;
        }
        // Single-dash options, plain words and a bare "--" end here. When skipping, "-platform
        // xcb" is passed over as two separate arguments.
        if (!argument.startsWith(QLatin1String("--")) || argument == QLatin1String("--")) {
            if (refuse)
                return failed(argument.startsWith(QLatin1Char('-'))
                                  ? QStringLiteral("unknown option \"%1\"").arg(argument)
                                  : QStringLiteral("unexpected argument \"%1\"").arg(argument));
            continue;
        }
        // Only the first "=" splits: "--name=a=b" gives the value "a=b".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        const ProgramOption* option = findOption(options, name);
        if (!option) {
            if (refuse)
                return failed(QStringLiteral("unknown option \"%1\"").arg(name));
            continue;
        }
        if (option->valueName.isEmpty()) {
            if (equals >= 0) {
                if (refuse)
                    return failed(QStringLiteral("%1 takes no value").arg(name));
                continue;
            }
            // The key alone marks the switch as given: has() is true while value() is empty.
            result.values.insert(name, QString());
            continue;
        }
        QString value;
        if (equals >= 0) {
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-'))) {
            // Advancing the index consumes the value, which would otherwise be examined next as an
            // argument of its own.
            value = arguments[++i];
        } else {
            if (refuse)
                return failed(QStringLiteral("%1 needs a value: %1 %2").arg(name, option->valueName));
            // The next argument is left unconsumed, so in "--settings-dir --help" the skipping
            // pass still finds the help request, while the refusing pass reports the missing
            // value.
            continue;
        }
        if (value.isEmpty()) {
            if (refuse)
                return failed(QStringLiteral("%1 needs a value: %1 %2").arg(name, option->valueName));
            continue;
        }
        result.values.insert(name, value);
    }
    return result;
}

QString programHelpText(const QString& usage, const QString& description,
                        const QList<ProgramOption>& options) {
    QList<ProgramOption> all = options;
    all.append({QStringLiteral("-h, --help"), QString(), QStringLiteral("print this text and exit")});
    all.append({versionName, QString(), QStringLiteral("print the version and exit")});

    QStringList heads;
    qsizetype width = 0;
    for (const ProgramOption& option : all) {
        heads.append(option.valueName.isEmpty() ? option.name
                                                : option.name + QLatin1Char(' ') + option.valueName);
        width = qMax(width, heads.last().size());
    }
    QString text = QStringLiteral("Usage: ") + usage + QStringLiteral("\n\n");
    if (!description.isEmpty())
        text += description + QStringLiteral("\n\n");
    text += QStringLiteral("Options:\n");
    // Two spaces before the head and two after the widest one: a widest head of 20 gives an indent
    // of 24 and, below, 55 columns of help text. The floor of 30 lets lines pass column 79 once
    // the indent exceeds 49.
    const QString indent(width + 4, QLatin1Char(' '));
    // Terminals are 80 columns at least: a longer help line breaks between words.
    const qsizetype room = qMax<qsizetype>(30, 79 - indent.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        QStringList lines;
        // Splitting an empty help text still yields one empty piece, so there is a first line to
        // print beside the head.
        for (const QString& given : all[i].help.split(QLatin1Char('\n'))) {
            QString line;
            for (const QString& word : given.split(QLatin1Char(' '))) {
                // With room for 55, a line of 50 takes a word of 4 but not one of 5. A word longer
                // than the room stands unbroken on its own line.
                if (!line.isEmpty() && line.size() + 1 + word.size() > room) {
                    lines << line;
                    line.clear();
                }
                line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            }
            lines << line;
        }
        text += QStringLiteral("  ") + heads[i].leftJustified(width + 2) + lines.first() + QLatin1Char('\n');
        for (qsizetype line = 1; line < lines.size(); ++line)
            text += indent + lines[line] + QLatin1Char('\n');
    }
    return text;
}

QString programVersionText(const QString& program) {
    return QStringLiteral("%1 %2 (revision %3)\n")
        .arg(program, QLatin1String(BuildSettings::programVersion),
             QLatin1String(BuildSettings::sourceRevision));
}

void printText(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

int printHelpOrVersionBeforeStart(int argc, char** argv, const QList<ProgramOption>& options,
                                  const QString& program, const QString& helpText) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Skipping never yields an error, so the default case means the program should run; values
    // found here are discarded.
    switch (parseCommandLine(arguments, options, ForeignArguments::Skip).action) {
    case ParsedCommandLine::Action::Help:
        printText(stdout, helpText);
        return 0;
    case ParsedCommandLine::Action::Version:
        printText(stdout, programVersionText(program));
        return 0;
    default:
        return -1;
    }
}
