// The margins files and the application list. No printer is needed: the printer's name and serial
// number are set as a reading would set them.

#include "link/SettingsFile.h"
#include "tests/support/SessionHarness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

// Being inline, the same definition may stand in several test sources of one program.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using margins::MarginPair;

const QString Printer = QStringLiteral("TarvelinwRT84");
const QString Serial = QStringLiteral("TV84A0012345");
// Made of the two values above: the printer's name, an underscore and the serial. If either
// changes, this path has to follow. It is relative to the current folder, as is the list file
// below.
const QString OwnFile = QStringLiteral("wRT84Ref/TarvelinwRT84_TV84A0012345.txt");
const QString AppListFile = QStringLiteral("wRT84Ref/AppList.txt");

// A file that cannot be opened gives a marker text, so that a missing file is not mistaken for an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the whole content and closes the file on return, so the code under test reads it
// complete. The folder must exist already, since QFile does not create it.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

// Builds names counting from 0, so a count of 2 gives "app0:1,1" and "app1:1,1", each with CRLF.
// The count is thus also the number of lines.
QByteArray fileOfLines(int count) {
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += "app" + QByteArray::number(i) + ":1,1\r\n";
    return content;
}

// Runs the margins part of a session on real files, with the printer's name and serial written
// straight into the shared state. Changing the serial in a test changes which margins file the
// next call uses.
class MarginsList : public testing::Test {
protected:
    // The name and serial are set after the start, so they are the values that stand when a test
    // begins. The folder is made here because the tests write files into it directly.
    void SetUp() override {
        h.start();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("wRT84Ref")));
        state().PrinterName = Printer;
        state().PrinterSerialNumStr = Serial;
        QObject::connect(&m(), &Margins::marginFieldsChanged, [this](qint32 left, qint32 top) {
            fields = MarginPair{left, top};
        });
        h.op.shown.clear(); // whatever the start-up without a printer said
    }

    Margins& m() { return h.session().margins; }
    PrinterState& state() { return h.session().status.state; }
    // Joins both labels so one comparison covers them. The labels show tenths: the stored pair 35
    // and -12 reads "3.5|-1.2".
    QString labels() { return m().leftLabel + QLatin1Char('|') + m().topLabel; }
    QStringList captions() const {
        QStringList list;
        for (const MessageRequest& message : h.op.shown)
            list.append(message.caption);
        return list;
    }

    SessionHarness h{false};
    // Stays empty until the signal first arrives, so a test can tell untouched fields from fields
    // set to 0 and 0.
    std::optional<MarginPair> fields; // what the window's fields were last given
};

TEST_F(MarginsList, SaveReplacesTheExactNameAppendsNewNamesAndKeepsLinesAfterAnEmptyOne) {
    // The neighbours are near misses of "Office": a longer name, and one with a leading blank and
    // a small letter. Neither may be hit by a save or delete. The line after the empty one is
    // there to be carried along.
    writeFile(OwnFile, "Office 2:1,1\r\nOffice:9,9\r\n office:7,7\r\n\r\nkept:5,5\r\n");

    // The entry is replaced where it stands, so the order of the lines does not change.
    m().App_SaveMarginsToFile(QStringLiteral("Office"), 35, -12);
    EXPECT_EQ(readFile(OwnFile),
              QByteArray("Office 2:1,1\r\nOffice:35,-12\r\n office:7,7\r\n\r\nkept:5,5\r\n"));

    // A new name goes in before the empty line, not at the end of the file. Loading does not find
    // names after an empty line, so an entry put there would be lost to the reader.
    m().App_SaveMarginsToFile(QStringLiteral("CAD"), -2047, 1);
    EXPECT_EQ(readFile(OwnFile),
              QByteArray("Office 2:1,1\r\nOffice:35,-12\r\n office:7,7\r\nCAD:-2047,1\r\n\r\nkept:5,5\r\n"));

    // Deleting works on the lines before the empty one and keeps the rest as well.
    m().App_DeleteMarginEntryFromFile(QStringLiteral("Office"));
    EXPECT_EQ(readFile(OwnFile),
              QByteArray("Office 2:1,1\r\n office:7,7\r\nCAD:-2047,1\r\n\r\nkept:5,5\r\n"));
    EXPECT_TRUE(h.op.shown.isEmpty());
}

TEST_F(MarginsList, SaveCreatesTheFileAndReadsBackWhatItWrote) {
    m().App_SaveMarginsToFile(QStringLiteral("Office"), 35, -12);
    EXPECT_EQ(readFile(OwnFile), QByteArray("Office:35,-12\r\n"));

    // The flag makes the load pass the pair on to the window's fields as well as to the labels.
    ASSERT_TRUE(m().App_LoadMarginsFromFile(QStringLiteral("Office"), true));
    EXPECT_EQ(labels(), QStringLiteral("3.5|-1.2"));
    EXPECT_EQ(fields, (MarginPair{35, -12}));
    EXPECT_EQ(m().marginsRead, (MarginPair{35, -12}));
}

TEST_F(MarginsList, TheFiftyFirstLineIsRefusedAndTheFileKept) {
    const QByteArray fifty = fileOfLines(50);
    writeFile(OwnFile, fifty);

    m().App_SaveMarginsToFile(QStringLiteral("new"), 0, 0);
    ASSERT_EQ(h.op.shown.size(), 1);
    EXPECT_EQ(h.op.shown[0].caption, h.texts.Text("ExceptionError"));
    EXPECT_EQ(h.op.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(h.op.shown[0].text.contains(QStringLiteral("50"))) << h.op.shown[0].text.toStdString();
    EXPECT_EQ(readFile(OwnFile), fifty);

    // Replacing an entry keeps the count and is allowed.
    m().App_SaveMarginsToFile(QStringLiteral("app7"), 20, 20);
    // Still the one message from the refused save; the replacement adds none.
    EXPECT_EQ(h.op.shown.size(), 1);
    EXPECT_TRUE(readFile(OwnFile).contains("\r\napp7:20,20\r\n"));
}

TEST_F(MarginsList, NothingIsSavedWithoutAKnownPrinterOrAChosenApplication) {
    const QString office = QStringLiteral("Office");
    // Each save in this test lacks something: first both values are placeholders, then only the
    // serial, then the application name is empty, then the printer name. None of them shows a
    // message.
    state().PrinterName = QStringLiteral("unknown");
    state().PrinterSerialNumStr = QStringLiteral("Unknown");
    m().App_SaveMarginsToFile(office, 1, 1);
    state().PrinterName = Printer;
    m().App_SaveMarginsToFile(office, 1, 1); // the serial is still the placeholder of a missing reading
    state().PrinterSerialNumStr = Serial;
    m().App_SaveMarginsToFile(QString(), 1, 1); // no application chosen
    state().PrinterName = QString();
    m().App_SaveMarginsToFile(office, 1, 1); // no printer read yet
    // The pattern matches any name, underscore and serial, so a file made under a placeholder
    // would be found as well.
    EXPECT_EQ(QDir(QStringLiteral("wRT84Ref")).entryList({QStringLiteral("*_*.txt")}), QStringList());
    EXPECT_TRUE(h.op.shown.isEmpty());
}

TEST_F(MarginsList, ASerialFromThePrinterNeverLeadsOutOfTheSettingsFolder) {
    // Creates the application list, which is why the listing below holds two files.
    ASSERT_TRUE(m().App_AppListComboAddItem(QStringLiteral("Office")));
    // The slashes are escaped as %2F and the dots stay, so "../../escaped" becomes
    // "..%2F..%2Fescaped", part of one plain file name with no folder step in it.
    state().PrinterSerialNumStr = QStringLiteral("../../escaped");
    m().App_SaveMarginsToFile(QStringLiteral("Office"), 1, 1);
    EXPECT_TRUE(h.op.shown.isEmpty());
    EXPECT_EQ(
        QDir(QStringLiteral("wRT84Ref")).entryList({QStringLiteral("*.txt")}, QDir::Files),
        QStringList({QStringLiteral("AppList.txt"), QStringLiteral("TarvelinwRT84_..%2F..%2Fescaped.txt")}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("../escaped.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("escaped.txt")));
}

TEST_F(MarginsList, AHugeFileIsReadUpToTheCapSaidOnceAndNeverRewrittenShort) {
    // The entry first, then a tail past the cap after an empty line (kept by every rewrite).
    QByteArray huge = "Office:35,-12\r\n\r\n";
    const QByteArray filler(1000, 'x');
    // Adds lines of 1002 bytes until the size has passed the limit, so the tail entry added
    // afterwards lies wholly beyond what is read.
    while (huge.size() <= ListFileReadLimit)
        huge += filler + "\r\n";
    huge += "Tail:1,2\r\n";
    writeFile(OwnFile, huge);

    ASSERT_TRUE(m().App_LoadMarginsFromFile(QStringLiteral("Office"), true));
    EXPECT_EQ(fields, (MarginPair{35, -12}));
    ASSERT_EQ(h.op.shown.size(), 1) << "said once";
    EXPECT_TRUE(h.op.shown[0].text.contains(OwnFile)) << h.op.shown[0].text.toStdString();
    EXPECT_EQ(h.op.shown[0].icon, MessageIcon::Warning);

    h.op.shown.clear();
    m().App_SaveMarginsToFile(QStringLiteral("Office"), 1, 1);
    m().App_DeleteMarginEntryFromFile(QStringLiteral("Office"));
    // One message for the refused save and one for the refused delete. Even the delete, which
    // would only shorten the list, may not write, because it knows just the head of the file.
    EXPECT_EQ(h.op.shown.size(), 2);
    EXPECT_EQ(readFile(OwnFile), huge) << "a rewrite of the head alone would lose the tail";
}

TEST_F(MarginsList, ReadingFromTheListReportsEachKindOfFailure) {
    const QString office = QStringLiteral("Office");
    // No file for this printer yet.
    EXPECT_FALSE(m().App_LoadMarginsFromFile(office, true));
    ASSERT_EQ(h.op.shown.size(), 1);
    EXPECT_EQ(h.op.shown[0].text, h.texts.Text("String_NoAppEntries"));
    EXPECT_EQ(h.op.shown[0].caption, QStringLiteral("Error"));

    struct Case {
        const char* name;
        QByteArray content;
        QString caption;
    };
    const QString notFound = h.session().context.MessageBoxCaption + QStringLiteral(": Error");
    const QString exception = h.texts.Text("ExceptionError");
    // The first three cases hold an entry that must not match: a leading blank, another case, a
    // place after the empty line. In the last three the name matches but the values cannot be
    // used: no comma, a decimal point where whole tenths are stored, and 2048, which is out of
    // range although -2047 can be saved.
    const Case cases[] = {
        {"BlankBeforeName", " Office:35,-12\r\n", notFound},
        {"OtherCase", "office:35,-12\r\n", notFound},
        {"AfterEmptyLine", "CAD:1,1\r\n\r\nOffice:35,-12\r\n", notFound},
        {"NoComma", "Office:35\r\n", exception},
        {"NotANumber", "Office:3.5,1\r\n", exception},
        {"BeyondTheFields", "Office:2048,0\r\n", exception},
    };
    for (const Case& c : cases) {
        h.op.shown.clear();
        writeFile(OwnFile, c.content);
        EXPECT_FALSE(m().App_LoadMarginsFromFile(office, true)) << c.name;
        ASSERT_EQ(h.op.shown.size(), 1) << c.name;
        EXPECT_EQ(h.op.shown[0].caption, c.caption) << c.name;
        EXPECT_EQ(h.op.shown[0].icon, MessageIcon::Error) << c.name;
        // The text for a name not found is fixed. For the other failures only the presence of a
        // description is checked.
        if (c.caption == notFound)
            EXPECT_EQ(h.op.shown[0].text, h.texts.Text("String_MarginEntry")) << c.name;
        else
            EXPECT_FALSE(h.op.shown[0].text.isEmpty()) << c.name;
        // Nothing resets this between the cases, so it proves that none of them so far has touched
        // the fields.
        EXPECT_FALSE(fields) << c.name << ": the fields keep what they hold";
        EXPECT_FALSE(m().marginsRead) << c.name;
    }
}

TEST_F(MarginsList, AHugeApplicationListIsReadUpToTheCapSaidOnceAndTheProgramGoesOn) {
    // Eleven bytes a line: the cap ends inside a line, which must not become a cut name.
    QByteArray content;
    const int lines = 120000; // about 1.3 MB
    content.reserve(lines * 11);
    // Number 7 becomes "a00000007" and CRLF: one letter, eight digits and two bytes of line end
    // make the eleven. The fixed length lets the checks below compute where each line starts.
    for (int i = 0; i < lines; ++i)
        content += QByteArray::number(i).rightJustified(8, '0').prepend('a') + "\r\n";
    writeFile(AppListFile, content);
    m().App_LoadAppListFromFile();
    // Only complete lines count. With a cap of 1024 KiB, 1048576 / 11 gives 95325 lines with one
    // byte left over, and that byte belongs to a line that must not become an entry.
    const int whole = int(ListFileReadLimit / 11);
    ASSERT_EQ(m().applications().size(), whole);
    // Takes nine bytes, the name without its CRLF, from the last line that fits whole.
    EXPECT_EQ(m().applications().last(), QString::fromLatin1(content.mid((whole - 1) * 11, 9)));
    ASSERT_EQ(h.op.shown.size(), 1) << "the cap is said once";
    EXPECT_EQ(h.op.shown[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(h.op.shown[0].text.contains(QStringLiteral("1024 KiB"))) << h.op.shown[0].text.toStdString();
    // The program goes on: the list works, and saving it loses none of the lines never read.
    EXPECT_TRUE(m().App_AppListComboAddItem(QStringLiteral("Office")));
    QFile saved(AppListFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray after = saved.readAll();
    // The expected end starts at the line the cap cut through, so that line too has to come back
    // complete and not from the cut onward.
    EXPECT_TRUE(after.endsWith(content.mid(whole * 11))) << "the unread lines follow the list";
    // Every original line once, plus the new entry.
    EXPECT_EQ(after.count("\r\n"), lines + 1);
    EXPECT_TRUE(after.contains("Office\r\n"));
    // Closed before the next save, since some systems do not let a file be replaced while it is
    // open.
    saved.close();

    // A second save does not carry them twice.
    EXPECT_TRUE(m().App_AppListComboAddItem(QStringLiteral("Plotter")));
    QFile again(AppListFile);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Just one line more than after the first save. If the unread lines were appended again, the
    // count would jump by tens of thousands.
    EXPECT_EQ(again.readAll().count("\r\n"), lines + 2);
}

TEST_F(MarginsList, BuiltInApplicationsNeedNoFile) {
    // This printer has no margins file yet, and any other name would fail for that reason. The
    // built-in names are answered before a file is needed.
    EXPECT_TRUE(m().App_LoadMarginsFromFile(QStringLiteral("Laser printer"), false));
    EXPECT_EQ(labels(), QStringLiteral("4.2|4.9"));
    EXPECT_FALSE(fields); // without the flag the fields stay

    EXPECT_TRUE(m().App_LoadMarginsFromFile(QStringLiteral("Alignment/Druckkopfausrichtung"), true));
    EXPECT_EQ(labels(), QStringLiteral("5.0|5.0"));
    EXPECT_EQ(fields, (MarginPair{50, 50}));
    EXPECT_TRUE(h.op.shown.isEmpty());
    // A built-in is never offered for saving: the list the save choice shows holds only the
    // operator's entries.
    EXPECT_EQ(
        Margins::builtInApplications(),
        QStringList({QStringLiteral("Laser printer"), QStringLiteral("Alignment/Druckkopfausrichtung")}));
    EXPECT_TRUE(m().applications().isEmpty());
}

TEST_F(MarginsList, DeleteRemovesOnlyTheExactNameAndOnlyFromThisPrintersFile) {
    const QString otherFile = QStringLiteral("wRT84Ref/TarvelinwRT84_OTHER.txt");
    // "Office" stands in the file twice, and both lines have to go while "Office 2" stays.
    writeFile(OwnFile, "Office:1,1\r\nOffice 2:2,2\r\nOffice:3,3\r\n");
    writeFile(otherFile, "Office:4,4\r\n");
    m().App_AppListComboAddItem(QStringLiteral("Office"));
    m().App_AppListComboAddItem(QStringLiteral("Office 2"));
    QList<int> removed;
    QObject::connect(&m(), &Margins::applicationRemoved, [&](int index) { removed.append(index); });

    // The flag says that the name was chosen from the list, so its list entry goes along with its
    // margins.
    m().App_AppListComboDeleteItem(QStringLiteral("Office"), true);

    EXPECT_EQ(readFile(OwnFile), QByteArray("Office 2:2,2\r\n"));
    EXPECT_EQ(readFile(otherFile), QByteArray("Office:4,4\r\n"));
    EXPECT_EQ(m().applications(), QStringList({"Office 2"}));
    // The index is the position the entry had before the removal, which a listener needs to drop
    // the same row.
    EXPECT_EQ(removed, QList<int>({0}));
    EXPECT_EQ(readFile(AppListFile), QByteArray("Office 2\r\n"));
}

TEST_F(MarginsList, ATypedNameThatWasNotChosenLosesOnlyItsMargins) {
    writeFile(OwnFile, "Office:1,1\r\nCAD:2,2\r\n");
    m().App_AppListComboAddItem(QStringLiteral("Office"));
    m().App_AppListComboAddItem(QStringLiteral("CAD"));
    const QByteArray appList = readFile(AppListFile);

    // With the flag off only the margins file changes. The list in memory and its file keep the
    // name, even though it is in both.
    m().App_AppListComboDeleteItem(QStringLiteral("Office"), false);

    EXPECT_EQ(readFile(OwnFile), QByteArray("CAD:2,2\r\n"));
    EXPECT_EQ(m().applications(), QStringList({"Office", "CAD"}));
    EXPECT_EQ(readFile(AppListFile), appList);
}

TEST_F(MarginsList, AUserEntryWithABuiltInsNameIsShownButNeverStored) {
    m().App_AppListComboAddItem(QStringLiteral("Office"));
    EXPECT_FALSE(m().App_AppListComboAddItem(QString())); // an empty name adds nothing
    m().App_AppListComboAddItem(QStringLiteral("Laser printer"));
    // The entry is visible in the full list, but the editable list and the file leave it out, so
    // it would not come back after a restart.
    EXPECT_EQ(m().applications(), QStringList({"Office", "Laser printer"}));
    EXPECT_EQ(m().editableApplications(), QStringList({"Office"}));
    EXPECT_EQ(readFile(AppListFile), QByteArray("Office\r\n"));

    // Deleting it removes the operator's entry, never a built-in.
    m().App_AppListComboDeleteItem(QStringLiteral("Laser printer"), true);
    EXPECT_EQ(m().applications(), QStringList({"Office"}));
    // The built-in margins still load after the entry of the same name was deleted.
    EXPECT_TRUE(m().App_LoadMarginsFromFile(QStringLiteral("Laser printer"), false));
}

TEST_F(MarginsList, DeleteOfAFileWithMoreThanFiftyLinesIsRefused) {
    // Deleting one of 51 lines would bring the file down to the allowed 50, yet it is refused,
    // because the count is judged before the change.
    const QByteArray many = fileOfLines(51);
    writeFile(OwnFile, many);
    m().App_DeleteMarginEntryFromFile(QStringLiteral("app3"));
    ASSERT_EQ(captions(), QStringList({h.texts.Text("ExceptionError")}));
    EXPECT_EQ(readFile(OwnFile), many);

    // An empty name or a missing file: nothing happens.
    h.op.shown.clear();
    m().App_DeleteMarginEntryFromFile(QString());
    // This serial leads to a file that does not exist, so there is nothing to delete and nothing
    // to report.
    state().PrinterSerialNumStr = QStringLiteral("none");
    m().App_DeleteMarginEntryFromFile(QStringLiteral("app3"));
    EXPECT_TRUE(h.op.shown.isEmpty());
}

// The file name escapes a control byte of the serial as "%1F"; the message must name that file, not
// fill the line count into it.
TEST_F(MarginsList, TheTooLongFileMessageNamesAFileWhoseNameHoldsAPercentSign) {
    state().PrinterSerialNumStr = QStringLiteral("TV\x1F");
    const QString file = QStringLiteral("wRT84Ref/TarvelinwRT84_TV%1F.txt");
    const QByteArray many = fileOfLines(51);
    writeFile(file, many);
    for (const Language language : {Language::English, Language::German}) {
        h.texts.setLanguage(language);
        h.op.shown.clear();
        m().App_DeleteMarginEntryFromFile(QStringLiteral("app3"));
        ASSERT_EQ(h.op.shown.size(), 1);
        // Both values go into one arg() call, which fills them in a single pass. In chained calls
        // the second would find "%1" inside the inserted name and turn "TV%1F.txt" into
        // "TV50F.txt".
        EXPECT_EQ(h.op.shown[0].text,
                  h.texts.Text("String_MarginsFileTooManyLines").arg(file, QStringLiteral("50")));
        EXPECT_TRUE(h.op.shown[0].text.contains(file)) << h.op.shown[0].text.toStdString();
    }
    EXPECT_EQ(readFile(file), many);
}

TEST_F(MarginsList, FileErrorsShowTheirDescription) {
    // A folder where the margins file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(OwnFile));
    // A folder at this path is not the same as a missing file: both calls report it under the
    // exception caption, and the load does not fall back to the message for no entries.
    m().App_SaveMarginsToFile(QStringLiteral("Office"), 1, 1);
    EXPECT_FALSE(m().App_LoadMarginsFromFile(QStringLiteral("Office"), true));
    ASSERT_EQ(captions(), QStringList({h.texts.Text("ExceptionError"), h.texts.Text("ExceptionError")}));
    for (const MessageRequest& message : h.op.shown)
        EXPECT_TRUE(message.text.contains(OwnFile)) << message.text.toStdString();
}

TEST_F(MarginsList, TheApplicationListSurvivesARestartTrimmed) {
    m().App_AppListComboAddItem(QStringLiteral("  Spaced  "));
    m().App_AppListComboAddItem(QStringLiteral("CAD"));
    // The name is written with its blanks. The trimming happens only when the list is read again.
    EXPECT_EQ(readFile(AppListFile), QByteArray("  Spaced  \r\nCAD\r\n"));
    m().App_SaveMarginsToFile(QStringLiteral("  Spaced  "), 1, 1);

    // A second session on the same platform and folder stands for the restarted program; it knows
    // the earlier entries only through the files.
    PrinterSession restarted(h.platform(), h.op, h.texts);
    QStringList added;
    // Connected before start(), because the list is loaded and announced during the start.
    QObject::connect(&restarted.margins, &Margins::applicationsAdded,
                     [&](const QStringList& names) { added.append(names); });
    restarted.start();
    EXPECT_EQ(restarted.margins.applications(), QStringList({"Spaced", "CAD"}));
    EXPECT_EQ(added, QStringList({"Spaced", "CAD"}));

    // The margins were filed under the untrimmed name, which no longer matches.
    restarted.status.state.PrinterName = Printer;
    restarted.status.state.PrinterSerialNumStr = Serial;
    h.op.shown.clear();
    // The file holds "  Spaced  :1,1" while the list now offers "Spaced". Names are compared
    // exactly, so the entry is not found.
    EXPECT_FALSE(restarted.margins.App_LoadMarginsFromFile(QStringLiteral("Spaced"), true));
    EXPECT_EQ(captions(), QStringList({restarted.context.MessageBoxCaption + QStringLiteral(": Error")}));
}

} // namespace
