// The service report's PDF, read back with pdftotext (poppler-utils): the serial, the firmware
// line and the ink levels are in it in both languages, and a report of a printer that went away
// says what could not be read.

#include "report/ReportPdf.h"
#include "tests/report/InkLevels.h"
#include "tests/support/SessionHarness.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Writes service reports as PDF and reads them back as plain text with pdftotext, so the checks
// see what a reader of the page would find. Reports are either gathered from the virtual printer
// through the harness session or filled in by hand where no printer is needed. The fixture
// prepares the printer and a temporary folder, written() makes the PDF, and pdfText() turns it
// into one line of text. Without pdftotext the tests of the fixture are skipped.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The text of a PDF with every run of blanks and line breaks as one blank.
QString pdfText(const QString& path) {
    QProcess process;
    // The last argument sends the text to standard output. UTF-8 is asked for because the German
    // captions with their umlauts are decoded as such below.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // A program that did not start, ran too long or reported a fault gives an empty text, in which
    // no expected caption can be found.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    // A caption that wraps on the page arrives with a line break in it; with single blanks it can
    // be searched for as one phrase.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

class ReportPdfTest : public testing::Test {
protected:
    // A skip or a failed ASSERT in SetUp keeps the test body from running. The ink levels go into
    // the model before any report is gathered.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(harness.saveUsbPortSetting());
        harness.start();
        sim::PrinterModel& model = harness.printer->model();
        giveDistinctInkLevels(model);
    }

    // A failed write is reported but does not stop the test; the text that comes back is then
    // empty.
    QString written(const report::ServiceReport& report, const QString& name) {
        const QString path = folder.filePath(name);
        QString error;
        EXPECT_TRUE(report::writePdf(report, path, &error)) << error.toStdString();
        return pdfText(path);
    }

    // Deletes itself with its content when the fixture ends, so the PDFs need no tidying up.
    QTemporaryDir folder;
    SessionHarness harness;
};

TEST_F(ReportPdfTest, HoldsTheSerialTheFirmwareLineAndTheInkLevelsInBothLanguages) {
    struct Case {
        Language language;
        QStringList captions;
    };
    const Case cases[] = {
        {Language::English,
         {"Service report", "Serial number", "Firmware revision", "Printheads and cartridges", "Level"}},
        {Language::German,
         {"Servicebericht", "Seriennummer", "Firmware Revision", "Druckköpfe und Tintenpatronen",
          "Füllstand"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        // Set before gathering, so that both the gathered texts and the printed captions are in
        // this language.
        harness.texts.setLanguage(c.language);
        report::Request request;
        request.pageCount = true;
        const report::ServiceReport report = report::gather(harness.session(), request);
        // Stops at a gap in the report, since firmwareLine is dereferenced further down.
        ASSERT_TRUE(report.complete());
        const QString text = written(report, QStringLiteral("report-%1.pdf").arg(int(c.language)));
        const sim::PrinterModel& model = harness.printer->model();
        EXPECT_TRUE(text.contains(model.serialNumber)) << text.toStdString();
        // pdfText() has reduced every run of blanks to one, so the expected line must be reduced
        // in the same way.
        EXPECT_TRUE(text.contains(report.firmwareLine->simplified())) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(model.pageCount)));
        // The levels that giveDistinctInkLevels() set for K, C, M and Y, in that order. As all
        // four differ, a cartridge shown with another's level leaves one of them missing.
        for (const char* level : {"81%", "57%", "9%", "33%"})
            EXPECT_TRUE(text.contains(QLatin1String(level))) << level;
        for (const QString& caption : c.captions)
            EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
    }
}

TEST_F(ReportPdfTest, AReportOfAPrinterThatWentAwaySaysWhatIsMissing) {
    harness.texts.setLanguage(Language::German);
    // Unplugged only after SetUp has started the harness, so gather() meets a printer that was
    // there before. It must still return a report that can be written.
    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    const QString text =
        written(report::gather(harness.session(), report::Request{}), QStringLiteral("gone.pdf"));
    // Tells a PDF that was not written or read from one that merely lacks the sentence.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(
        text.contains(QStringLiteral("Konnte nicht gelesen werden: Identität (Geräte-ID), Gerätezustand")))
        << text.toStdString();
}

// A device-ID line of the log is wider than the page: it wraps, nothing of it is cut off.
TEST_F(ReportPdfTest, TheProtocolLogKeepsItsLongLinesWhole) {
    report::ServiceReport report;
    report::fillProgramPart(report, QDateTime());
    report.traceAsked = true;
    // The 240 sevens contain no blank, so wrapping at blanks alone would not fit them on the page.
    // The tail comes after them and would be the first part lost if the line were cut.
    report.trace = {QStringLiteral("[  0 ms] usb < id ") + QString(240, u'7') +
                        QStringLiteral(" TAIL-OF-THE-LINE;"),
                    QStringLiteral("[  9 ms] usb < reply 1234;")};
    const QString text = written(report, QStringLiteral("trace.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("TAIL-OF-THE-LINE;"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("usb < reply 1234;")));
}

TEST_F(ReportPdfTest, AFileThatCannotBeWrittenIsRefusedWithItsReason) {
    report::ServiceReport report;
    report::fillProgramPart(report, QDateTime());
    QString error;
    EXPECT_FALSE(
        report::writePdf(report, folder.filePath(QStringLiteral("no-such-folder/report.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
    // A refused write must not leave anything behind at the path, and the missing folder must not
    // have been made for it.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("no-such-folder/report.pdf"))));
}

} // namespace
