// "Save report…" on the window's Printer ID page: the file dialog's choice decides the file and
// its form, the operator is told where it went or why it did not, in the window's language.

#include "tests/support/FormHarness.h"
#include "ui/PrinterIdPage.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

class SaveReportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(harness.saveUsbPortSetting());
        harness.load();
        harness.form().ENRadioButton->setChecked(true);
        page = harness.form().printerIdPage();
        page->ensureBuilt();
        harness.dialogs.shown.clear();
    }
    // The operator picks `name` in the dialog under the type `type` (0 PDF, 1 JSON), or cancels.
    void choose(const QString& name, int type = 0) {
        harness.dialogs.dialogScripts.push_back([this, name, type](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
            files.selectNameFilter(files.nameFilters().value(type));
            if (name.isEmpty())
                return dialog.reject();
            files.selectFile(folder.filePath(name));
            dialog.accept();
        });
        page->SaveReportButton->click();
    }
    QByteArray fileBytes(const QString& name) const {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    FormHarness harness;
    PrinterIdPage* page = nullptr;
};

TEST_F(SaveReportTest, TheChosenFileGetsTheReportInTheChosenForm) {
    struct Case {
        const char* name;
        int type;
        const char* written;
        const char* starts;
    };
    const Case cases[] = {
        {"visit.pdf", 0, "visit.pdf", "%PDF"},
        {"visit.json", 0, "visit.json", "{"}, // the name's extension wins over the type
        {"ticket-4711", 1, "ticket-4711.json", "{"},
        {"ticket-4712", 0, "ticket-4712.pdf", "%PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.dialogs.shown.clear();
        choose(QLatin1String(c.name), c.type);
        EXPECT_TRUE(fileBytes(QLatin1String(c.written)).startsWith(c.starts));
        ASSERT_EQ(harness.dialogs.shown.size(), 1);
        EXPECT_EQ(harness.dialogs.shown[0].icon, MessageIcon::Information);
        EXPECT_TRUE(harness.dialogs.shown[0].text.contains(QLatin1String(c.written)));
    }
    const QJsonObject json = QJsonDocument::fromJson(fileBytes(QStringLiteral("ticket-4711.json"))).object();
    EXPECT_EQ(json["serial"].toString(), harness.printer->model().serialNumber);
    EXPECT_TRUE(json["page_count"].isNull()); // a service routine: the window's report does not run it
}

TEST_F(SaveReportTest, CancelWritesNothingAndAFileThatCannotBeWrittenIsTold) {
    choose(QString());
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    choose(QStringLiteral("no/such/folder/visit.pdf"));
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(harness.dialogs.shown[0].caption, QStringLiteral("EXCEPTION ERROR"));
    EXPECT_TRUE(harness.dialogs.shown[0].text.contains(QStringLiteral("visit.pdf")));
}

// In German, and for a printer that went away: the button, the message and what is missing.
TEST_F(SaveReportTest, APrinterGoneIsNamedInTheWindowsLanguage) {
    harness.form().DERadioButton->setChecked(true);
    EXPECT_EQ(page->SaveReportButton->text().remove(u'&'), QStringLiteral("Bericht speichern…"));
    harness.usb.unplug(QStringLiteral("/dev/usb/lp0"));
    choose(QStringLiteral("weg.json"), 1);
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    EXPECT_EQ(harness.dialogs.shown[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(
        harness.dialogs.shown[0].text.contains(QStringLiteral("konnte nicht gelesen werden: Identität")))
        << harness.dialogs.shown[0].text.toStdString();
    EXPECT_FALSE(fileBytes(QStringLiteral("weg.json")).isEmpty());
}

} // namespace
