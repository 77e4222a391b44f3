#pragma once

// Settings of a virtual printer by name: the lines of a profile file ("key = value", "#"
// comments) and the "set" control command use the same keys. settingKeys() lists them.

#include "sim/VirtualPrinter.h"

#include <QString>
#include <QStringList>

namespace sim {

bool applySetting(PrinterModel& model, const QString& key, const QString& value, QString* error);
// Applies every line; stops at the first bad one, naming its line number.
bool loadProfileText(PrinterModel& model, const QString& text, QString* error);
bool loadProfileFile(PrinterModel& model, const QString& path, QString* error);
QStringList settingKeys(); // with their value forms, for --help

// A front-panel or fault action ("load-paper 2", "cancel", "set ink.K 0", "show" ...). Returns
// the answer line for the operator; an unknown or malformed command answers "error: ...".
QString runControlCommand(VirtualPrinter& printer, const QString& line);
QStringList controlCommands(); // for --help

} // namespace sim
