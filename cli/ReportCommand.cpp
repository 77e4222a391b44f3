/*
 * Gathers the service report of a session's printer and delivers it as a PDF file, a JSON file or
 * a JSON object handed back to the caller. reportFormat holds the rule for what an output name
 * means, and the name check, the early PDF question and the run itself all ask it. runReport does
 * not check the name again: reportOutError must have come back empty first, or a file with an
 * unknown extension would be written as JSON.
 */
#include "cli/ReportCommand.h"

#include "report/ReportJson.h"
#include "report/ReportPdf.h"
#include "report/ServiceReport.h"
#include "report/TraceTail.h"
#include "session/PrinterSession.h"

#include <QJsonArray>
#include <QStringList>

namespace cli {

namespace {

QString tableText(const char* key, Language language) {
    return standardTables()[language].GetString(QLatin1String(key));
}

CliError failed(const QString& message) {
    CliError error;
    error.kind = ErrorKind::Failed;
    error.message = message;
    return error;
}

} // namespace

std::optional<ReportFormat> reportFormat(const QString& out, bool json) {
    if (out == QLatin1String("-"))
        return json ? std::optional(ReportFormat::Json) : std::nullopt;
    // The length test refuses a bare ".pdf", which is 4 characters long; "a.pdf" has 5 and passes.
    if (out.size() > 4 && out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return ReportFormat::Pdf;
    if (out.size() > 5 && out.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return ReportFormat::Json;
    return std::nullopt;
}

QString reportOutError(const QString& out, bool json, Language language) {
    // reportFormat would refuse an empty name too; testing it first gives it a message of its own.
    if (out.isEmpty())
        return tableText("String_ReportOutMissing", language);
    if (reportFormat(out, json))
        return QString();
    return tableText("String_ReportOutType", language).arg(out);
}

// A command line that does not parse gives false, as does any other command.
bool writesReportPdf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParseResult parsed = parseArguments(arguments, Language::English);
    return parsed.invocation && parsed.invocation->command == Command::Report &&
           reportFormat(parsed.invocation->reportOut, parsed.invocation->json) == ReportFormat::Pdf;
}

std::optional<CliError> runReport(PrinterSession& session, const Invocation& inv, Terminal& terminal,
                                  QJsonObject& result) {
    const Language language = inv.language;
    // The protocol log of the report's own traffic, from the recorder that --trace set up.
    report::TraceTail tail;
    TrafficRecorder* recorder = inv.trace ? session.connection.recorder() : nullptr;
    // The tail listens only while gather runs, so it holds no earlier traffic. It is a local
    // object, so it has to be removed from the recorder before this function returns.
    if (recorder)
        recorder->addObserver(&tail);
    report::Request request;
    request.pageCount = inv.reportPageCount;
    request.trace = inv.trace;
    report::ServiceReport report = report::gather(session, request);
    if (recorder) {
        recorder->removeObserver(&tail);
        report.trace = tail.lines();
    }

    const std::optional<ReportFormat> format = reportFormat(inv.reportOut, inv.json);
    const bool toStandardOutput = inv.reportOut == QLatin1String("-");
    QString error;
    bool written = true;
    if (toStandardOutput)
        result = report::toJson(report);
    else if (format == ReportFormat::Pdf)
        written = report::writePdf(report, inv.reportOut, &error);
    else
        written = report::writeJson(report, inv.reportOut, &error);
    // On this path `result` is left as the caller passed it.
    if (!written)
        return failed(
            tableText("String_ReportNotSaved", language).arg(inv.reportOut + QStringLiteral(": ") + error));

    // Keys for the JSON, captions in the user's language for the error message.
    QStringList missing, captions;
    for (report::Item item : report.notRead) {
        missing << report::itemKey(item);
        captions << tableText(report::itemTextKey(item), language);
    }
    // For "-", `result` already holds the report itself and must not be replaced.
    if (!toStandardOutput) {
        result = QJsonObject{{QStringLiteral("file"), inv.reportOut},
                             {QStringLiteral("format"),
                              format == ReportFormat::Pdf ? QStringLiteral("pdf") : QStringLiteral("json")},
                             {QStringLiteral("not_read"), QJsonArray::fromStringList(missing)}};
        if (!inv.json && !inv.quiet)
            terminal.writeErr(tableText("String_ReportSaved", language).arg(inv.reportOut) +
                              QLatin1Char('\n'));
    }
    if (!report.complete())
        return failed(
            tableText("String_ReportIncomplete", language).arg(captions.join(QStringLiteral(", "))));
    return std::nullopt;
}

} // namespace cli
