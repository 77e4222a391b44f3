#pragma once

// The service report as one JSON document (keys in the command-line tool's man page): a value
// that was not read is null, and "not_read" names each.

#include "report/ServiceReport.h"

#include <QByteArray>
#include <QJsonObject>

namespace report {

QJsonObject toJson(const ServiceReport& report);
QByteArray jsonDocument(const ServiceReport& report); // indented, ends in a line break
// Writes the document to `path` whole or not at all; false with the reason in `error`.
bool writeJson(const ServiceReport& report, const QString& path, QString* error);

// Why an operation did not end as done, by the outcome's stable names ("not_idle",
// "query/time_out"); empty for done and cancelled.
QString outcomeReason(const Outcome& outcome);

// A time as the report writes it: local time with its offset, to the second.
QString timeText(const QDateTime& time);

} // namespace report
