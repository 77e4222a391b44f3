// `wrt84-servokit-cli report` against the in-process virtual printer: where the report goes and
// in which form, its options, and a printer that cannot give everything.

#include "cli/ReportCommand.h"
#include "cli/CliRunner.h"
#include "tests/support/ScriptTerminal.h"
#include "tests/support/SessionHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

// Runs the report command as a user would type it, from the argument line through
// cli::parseArguments and cli::CliRunner to the exit code, the two output streams and the written
// file. The fixture's harness supplies the platform and the virtual printer, and its terminal
// collects what the command prints. Expected values are mostly read from the printer's model, so
// they follow its defaults. A test that needs another printer state sets it in the model before it
// calls run(). PrintTo makes QString values readable in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using cli::Exit;

class ReportCommandTest : public testing::Test {
protected:
    // Splits the line at every blank, so no argument, a path included, may contain one; quotes
    // have no meaning here. The result is the process exit code, to be compared with
    // int(Exit::...).
    int run(const QString& line) {
        // Both streams start empty, so a test with several runs sees the output of the last one
        // only. The check that a report written to a file leaves standard output empty depends on
        // this.
        terminal.out.clear();
        terminal.err.clear();
        // The runner is new for each call, while the harness and its printer live on through the
        // whole test.
        cli::CliRunner runner(harness.platform(), terminal, [] { return false; });
        return runner.run(
            cli::parseArguments(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), Language::English));
    }
    // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. Text that
    // is not JSON is reported here and gives an empty object, so the caller's checks then fail as
    // well.
    static QJsonObject parsed(const QByteArray& json) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        return document.object();
    }
    // A file that cannot be opened gives no bytes, which parsed() then reports as invalid JSON.
    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // googletest builds the fixture anew for each test, so a state forced on the printer does not
    // reach the next one.
    SessionHarness harness;
    ScriptTerminal terminal;
};

TEST_F(ReportCommandTest, TheOutFileChoosesTheFormatAndOnlyTheReportTakesItsOptions) {
    struct Case {
        const char* line;
        bool accepted;
        // A part of the message that names the culprit, looked at only when the line is refused;
        // accepted lines leave it empty.
        const char* errorPart;
    };
    const Case cases[] = {
        {"report --out r.pdf", true, ""},
        {"report --out R.JSON --page-count", true, ""},
        {"report --out - --json", true, ""},
        {"report", false, "needs --out"},
        {"report --out r.txt", false, "r.txt"},
        {"report --out -", false, "--json"},
        {"report --out .pdf", false, ".pdf"},
        {"report extra --out r.pdf", false, "too many"},
        {"status --page-count", false, "--page-count"},
        {"id --out r.pdf", false, "--out"},
    };
    for (const Case& c : cases) {
        // Only the parser runs here: no printer is asked and no file is written, so the names need
        // not exist.
        const cli::ParseResult result =
            cli::parseArguments(QString::fromLatin1(c.line).split(u' '), Language::English);
        EXPECT_EQ(bool(result.invocation), c.accepted) << c.line << ": " << result.error.toStdString();
        if (!c.accepted)
            EXPECT_TRUE(result.error.contains(QLatin1String(c.errorPart)))
                << c.line << ": " << result.error.toStdString();
    }
    // The ending decides whatever its case, so "b.Pdf" is a PDF. Standard output has no ending,
    // and there the --json flag decides.
    EXPECT_EQ(cli::reportFormat(QStringLiteral("a/b.Pdf"), false), cli::ReportFormat::Pdf);
    EXPECT_EQ(cli::reportFormat(QStringLiteral("-"), true), cli::ReportFormat::Json);
}

TEST_F(ReportCommandTest, TheJsonGoesToStandardOutputOrIntoTheFile) {
    ASSERT_EQ(run(QStringLiteral("--usb report --out - --json --page-count")), int(Exit::Ok))
        << terminal.err.toStdString();
    const QJsonObject report = parsed(terminal.out.toUtf8());
    EXPECT_EQ(report["serial"].toString(), harness.printer->model().serialNumber);
    EXPECT_EQ(report["page_count"].toInt(), harness.printer->model().pageCount);
    EXPECT_EQ(report["cartridges"].toArray().size(), 4);
    EXPECT_FALSE(report.contains(QStringLiteral("error")));

    const QString path = QDir::current().filePath(QStringLiteral("report.json"));
    // Without --json the name's ending alone chooses the format. The path is announced on the
    // error stream, so standard output stays empty.
    ASSERT_EQ(run(QStringLiteral("--usb report --out ") + path), int(Exit::Ok));
    EXPECT_TRUE(terminal.out.isEmpty());
    EXPECT_TRUE(terminal.err.contains(path));
    EXPECT_EQ(parsed(fileBytes(path))["firmware"].toString(), harness.printer->model().firmwareRevision);
}

TEST_F(ReportCommandTest, APdfInTheLanguageAsked) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString path = QDir::current().filePath(QStringLiteral("bericht.pdf"));
    // With a .pdf file, --json does not change the report's format: the file is still a PDF, and
    // standard output carries a JSON answer about it, with its format and what was not read.
    ASSERT_EQ(run(QStringLiteral("--usb --lang de report --json --out ") + path), int(Exit::Ok))
        << terminal.err.toStdString();
    const QJsonObject answer = parsed(terminal.out.toUtf8());
    EXPECT_EQ(answer["format"].toString(), QStringLiteral("pdf"));
    EXPECT_TRUE(answer["not_read"].toArray().isEmpty());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // False after 30 seconds or when the program did not start, so a hanging pdftotext cannot
    // block the tests.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("Servicebericht")));
    EXPECT_TRUE(content.contains(harness.printer->model().serialNumber));
}

// A busy printer answers its device ID only: the report holds that, names the rest and is written;
// the run ends as failed, so that a script sees the gap. With --trace the report carries the log.
TEST_F(ReportCommandTest, ABusyPrinterGivesAWrittenReportThatSaysWhatIsMissing) {
    // Must be set before run(), which reads the printer's state while it gathers the report.
    harness.printer->model().forcedState = sim::StateCode::PrintingJob;
    const QString path = QDir::current().filePath(QStringLiteral("busy.json"));
    EXPECT_EQ(run(QStringLiteral("--usb report --trace --out ") + path), int(Exit::Failed));
    EXPECT_TRUE(terminal.err.contains(QStringLiteral("could not be read: Firmware revision")))
        << terminal.err.toStdString();
    const QJsonObject report = parsed(fileBytes(path));
    EXPECT_EQ(report["state"].toObject()["code"].toInt(), sim::StateCode::PrintingJob);
    // isNull() is false for a key that is absent, so this asks for a "firmware" entry that is
    // present and null.
    EXPECT_TRUE(report["firmware"].isNull());
    EXPECT_TRUE(report["not_read"].toArray().contains(QStringLiteral("margins")));
    // Stops here when the log is empty, as the next line takes its first entry.
    ASSERT_FALSE(report["trace"].toArray().isEmpty());
    EXPECT_TRUE(report["trace"].toArray().first().toString().contains(QStringLiteral("usb")));
}

TEST_F(ReportCommandTest, AFileThatCannotBeWrittenFailsWithItsName) {
    // None of these folders is created beforehand, and the command is expected to fail and not to
    // make them.
    const QString path = QDir::current().filePath(QStringLiteral("no/such/folder/r.json"));
    EXPECT_EQ(run(QStringLiteral("--usb report --out ") + path), int(Exit::Failed));
    EXPECT_TRUE(terminal.err.contains(path)) << terminal.err.toStdString();
}

} // namespace
