#pragma once

// The per-printer margins file ("Office:35,-12" lines), the application list file and the name
// rule for margins files. Pure: the window reads and writes the bytes.

#include "functions/MarginWord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace margins {

// Saving and deleting refuse files longer than this.
inline constexpr int MaxFileLines = 50;

// The lines of a text file up to its first empty line: a byte-order mark is honoured, CR LF, LF
// and CR all end a line, and lines after an empty one are not read.
QStringList readLines(const QByteArray& content);
// UTF-8, every line ended by CR LF.
QByteArray writeLines(const QStringList& lines);
// The new content of a file that held `oldContent`: `lines`, then, when the old content had lines
// after its first empty line, that empty line and those lines unchanged (trailing empty lines
// dropped), so that a rewrite never loses what a hand edit put there.
QByteArray rewriteLines(const QByteArray& oldContent, const QStringList& lines);

// The text before a line's first ":", or a null string when the line holds no ":". A blank before
// the name is part of it, so " Office:1,2" is not the entry of Office.
QString entryName(const QString& line);
// Index of the first line that is the entry of `name` (exact, case counts), or -1.
int findEntry(const QStringList& lines, const QString& name);

enum class EntryError { None, NoComma, NotAnInteger };
// Left and top of an entry line: the text after its first ":" split at its first ",", each part
// a decimal integer with optional blanks around it and an optional sign.
std::optional<MarginPair> parseEntry(const QString& line, EntryError* error = nullptr);
QString entryLine(const QString& name, MarginPair margins);

// The lines with every entry of `name` replaced by `entry`, or `entry` appended when there was
// none. nullopt when the result would hold more than MaxFileLines lines.
std::optional<QStringList> withEntry(const QStringList& lines, const QString& name, const QString& entry);
// The lines without the entries of `name`. nullopt when the file holds more than MaxFileLines.
std::optional<QStringList> withoutEntries(const QStringList& lines, const QString& name);

// "<printer name>_<serial>.txt". The serial comes from the printer, so both parts keep only
// ASCII letters, digits, "-", "_" and "."; every other byte of their UTF-8 form becomes "%XX"
// ("%" included). Names made of the kept characters stay as they are, the mapping is one to one,
// and the result is always a plain file name: it holds no "/", no control character and is never
// "." or "..".
QString marginsFileName(const QString& printerName, const QString& serialNumber);

// The application names of an application list file: its lines up to the first empty one, blanks
// trimmed at both ends. A line of blanks only names nothing and is passed over (stored again it
// would be an empty line that hides every later name).
QStringList readAppList(const QByteArray& content);

} // namespace margins
