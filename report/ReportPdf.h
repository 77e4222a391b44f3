#pragma once

// The service report as a PDF: A4, the program's icon and name, the printer in tables, in the
// report's language; the protocol log, when asked, on the pages after. Links Qt GUI: a target of
// its own (servokit_report_pdf) that the window and the command-line tool link. No GUI header
// is included here, so that the tool's device-layer sources may call it.

#include "report/ServiceReport.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace report {

// Writes `path` whole or not at all. Needs a QGuiApplication (see applicationFor). False with
// the reason in `error`.
bool writePdf(const ServiceReport& report, const QString& path, QString* error);

// The page's rich text, for the PDF writer and its tests.
QString pdfHtml(const ServiceReport& report);

// The application object of a program without a window: a QGuiApplication on the offscreen
// platform when it is to write a PDF (no display is needed), a QCoreApplication otherwise.
std::unique_ptr<QCoreApplication> applicationFor(int& argc, char** argv, bool writesPdf);

} // namespace report
