#pragma once

#include <cstdio>

// The command line of every executable: "--help", "-h" and "--version", and each program's own
// options from a table, so that all of them parse, explain and refuse alike. Pure: the caller
// prints and exits, before any window exists.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct ProgramOption {
    QString name;      // "--settings-dir"
    QString valueName; // "DIR"; empty: a switch without a value
    QString help;      // may hold line breaks
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QMap<QString, QString> values; // option name -> value; a switch maps to an empty text
    QString error;                 // with Action::Error: what is wrong, naming the argument

    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
};

enum class ForeignArguments {
    Refuse, // anything not in the table is an error
    // Skipped: what Qt's own options (-platform xcb, -style ...) leave before the application
    // object takes them away. Only --help and --version matter in this pass.
    Skip,
};

// `arguments` without the program's name. "--name VALUE" and "--name=VALUE" both give a value; a
// separate value that starts with "-" counts as missing (write --name=-x for such a value). The
// first of --help, --version or an error decides; a repeated option keeps its last value.
ParsedCommandLine parseCommandLine(const QStringList& arguments, const QList<ProgramOption>& options,
                                   ForeignArguments foreign = ForeignArguments::Refuse);

// "Usage: ...", the description, then the options of the table and --help and --version, one a
// line with their help text in a column.
QString programHelpText(const QString& usage, const QString& description,
                        const QList<ProgramOption>& options);

// "PROGRAM VERSION (revision ...)" from the build's settings.
QString programVersionText(const QString& program);

// Writes a text to a standard stream in the locale's encoding.
void printText(FILE* stream, const QString& text);

// The first pass of a window program, before the application object (which needs a display):
// --help prints `helpText`, --version the version line; Qt's own options are skipped. The exit
// status when one of the two was given, -1 when the program goes on.
int printHelpOrVersionBeforeStart(int argc, char** argv, const QList<ProgramOption>& options,
                                  const QString& program, const QString& helpText);
