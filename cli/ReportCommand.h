#pragma once

// `wrt84-servokit-cli report --out FILE [--page-count] [--trace]`: the service report of the
// chosen printer (report/), as a PDF or JSON file by FILE's extension, or as JSON on standard
// output for "-" with --json.

#include "cli/CliCommand.h"
#include "cli/CliOutcome.h"
#include "cli/Terminal.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class PrinterSession;

namespace cli {

enum class ReportFormat { Pdf, Json };
// By the extension (.pdf, .json, in any case); "-" is standard output and needs --json.
// nullopt for anything else.
std::optional<ReportFormat> reportFormat(const QString& out, bool json);
// Why the report cannot go to `out`, in `language`; empty when it can.
QString reportOutError(const QString& out, bool json, Language language);
// The command line asks for a PDF report: the tool then needs Qt's GUI side
// (report::applicationFor). Asked before the application object exists.
bool writesReportPdf(int argc, char** argv);

// Gathers the report on the session's chosen printer (of the family: the caller checked) and
// writes it; `result` gets the command's JSON (the report itself for "-", else where it went).
// A report with values that could not be read is still written, and ends as Failed.
std::optional<CliError> runReport(PrinterSession& session, const Invocation& invocation, Terminal& terminal,
                                  QJsonObject& result);

} // namespace cli
