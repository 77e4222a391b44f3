// The margins files and the application list, through the window's own operations and buttons.
// No printer is needed: the printer's name and serial number are set as a reading would set them.

#include "tests/support/FormHarness.h"

#include <QtWidgets>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString Printer = QStringLiteral("TarvelinwRT84");
const QString Serial = QStringLiteral("TV84A0012345");
const QString OwnFile = QStringLiteral("wRT84Ref/TarvelinwRT84_TV84A0012345.txt");

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

class MarginsList : public testing::Test {
protected:
    void SetUp() override {
        form.setupFunctionControls();
        form.PrinterName = Printer;
        form.PrinterSerialNumStr = Serial;
        h.dialogs.shown.clear(); // whatever the start-up without a printer said
    }

    // Types a name into the edit box and presses Add.
    void addApp(const QString& name) {
        form.ApplistEditCheckBox->setChecked(true);
        form.AppListEditComboBox->setEditText(name);
        form.AppListAddButton->click();
    }
    void chooseForSave(const QString& name) {
        form.AppListSaveComboBox->setCurrentIndex(form.AppListSaveComboBox->findText(name));
        ASSERT_EQ(form.AppListSaveComboBox->currentText(), name);
    }
    void setFields(double left, double top) {
        form.LeftMarginUpDown->setValue(left);
        form.TopMarginUpDown->setValue(top);
    }
    void chooseForRead(const QString& name) {
        form.AppListComboBox->setCurrentIndex(form.AppListComboBox->findText(name));
        ASSERT_EQ(form.AppListComboBox->currentText(), name);
    }
    QStringList captions() const {
        QStringList list;
        for (const MessageRequest& m : h.dialogs.shown)
            list.append(m.caption);
        return list;
    }

    FormHarness h{false};
    Form1& form = h.load();
};

TEST_F(MarginsList, SaveReplacesTheExactNameAppendsNewNamesAndKeepsLinesAfterAnEmptyOne) {
    addApp(QStringLiteral("Office"));
    addApp(QStringLiteral("Office 2"));
    addApp(QStringLiteral("CAD"));
    writeFile(OwnFile, "Office 2:1,1\r\nOffice:9,9\r\n office:7,7\r\n\r\nkept:5,5\r\n");

    chooseForSave(QStringLiteral("Office"));
    setFields(3.5, -1.2);
    form.AppListSaveButton->click();
    EXPECT_EQ(readFile(OwnFile),
              QByteArray("Office 2:1,1\r\nOffice:35,-12\r\n office:7,7\r\n\r\nkept:5,5\r\n"));

    chooseForSave(QStringLiteral("CAD"));
    setFields(-204.7, 0.1);
    form.AppListSaveButton->click();
    EXPECT_EQ(readFile(OwnFile),
              QByteArray("Office 2:1,1\r\nOffice:35,-12\r\n office:7,7\r\nCAD:-2047,1\r\n\r\nkept:5,5\r\n"));

    // Deleting works on the lines before the empty one and keeps the rest as well.
    form.App_DeleteMarginEntryFromFile(QStringLiteral("Office"));
    EXPECT_EQ(readFile(OwnFile),
              QByteArray("Office 2:1,1\r\n office:7,7\r\nCAD:-2047,1\r\n\r\nkept:5,5\r\n"));
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
}

TEST_F(MarginsList, SaveCreatesTheFileAndReadsBackWhatItWrote) {
    addApp(QStringLiteral("Office"));
    chooseForSave(QStringLiteral("Office"));
    setFields(3.5, -1.2);
    form.App_SaveMarginsToFile();
    EXPECT_EQ(readFile(OwnFile), QByteArray("Office:35,-12\r\n"));

    setFields(0, 0);
    chooseForRead(QStringLiteral("Office"));
    ASSERT_TRUE(form.App_LoadMarginsFromFile(true));
    EXPECT_EQ(form.LeftMarginValLabel->text(), QStringLiteral("3.5"));
    EXPECT_EQ(form.TopMarginValLabel->text(), QStringLiteral("-1.2"));
    EXPECT_DOUBLE_EQ(form.LeftMarginUpDown->value(), 3.5);
    EXPECT_DOUBLE_EQ(form.TopMarginUpDown->value(), -1.2);
}

TEST_F(MarginsList, TheFiftyFirstLineIsRefusedAndTheFileKept) {
    QByteArray fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "app" + QByteArray::number(i) + ":1,1\r\n";
    writeFile(OwnFile, fifty);
    addApp(QStringLiteral("app7"));
    addApp(QStringLiteral("new"));

    chooseForSave(QStringLiteral("new"));
    form.App_SaveMarginsToFile();
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_EQ(h.dialogs.shown[0].caption, form.Text("ExceptionError"));
    EXPECT_EQ(h.dialogs.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(h.dialogs.shown[0].text.contains(QStringLiteral("50")))
        << h.dialogs.shown[0].text.toStdString();
    EXPECT_EQ(readFile(OwnFile), fifty);

    // Replacing an entry keeps the count and is allowed.
    chooseForSave(QStringLiteral("app7"));
    setFields(2, 2);
    form.App_SaveMarginsToFile();
    EXPECT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_TRUE(readFile(OwnFile).contains("\r\napp7:20,20\r\n"));
}

TEST_F(MarginsList, NothingIsSavedWithoutAKnownPrinterOrAChosenApplication) {
    addApp(QStringLiteral("Office"));
    chooseForSave(QStringLiteral("Office"));
    form.PrinterName = QStringLiteral("unknown");
    form.PrinterSerialNumStr = QStringLiteral("Unknown");
    form.App_SaveMarginsToFile();
    form.PrinterName = Printer;
    form.App_SaveMarginsToFile(); // the serial is still the placeholder of a missing reading
    form.PrinterSerialNumStr = Serial;
    form.AppListSaveComboBox->setCurrentIndex(-1);
    form.App_SaveMarginsToFile();
    EXPECT_EQ(QDir(QStringLiteral("wRT84Ref")).entryList({QStringLiteral("*_*.txt")}), QStringList());
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
}

TEST_F(MarginsList, ASerialFromThePrinterNeverLeadsOutOfTheSettingsFolder) {
    addApp(QStringLiteral("Office"));
    chooseForSave(QStringLiteral("Office"));
    form.PrinterSerialNumStr = QStringLiteral("../../escaped");
    form.App_SaveMarginsToFile();
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
    EXPECT_EQ(
        QDir(QStringLiteral("wRT84Ref")).entryList(QDir::Files),
        QStringList({QStringLiteral("AppList.txt"), QStringLiteral("TarvelinwRT84_..%2F..%2Fescaped.txt")}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("../escaped.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("escaped.txt")));
}

TEST_F(MarginsList, ReadingFromTheListReportsEachKindOfFailure) {
    addApp(QStringLiteral("Office"));
    chooseForRead(QStringLiteral("Office"));

    // No file for this printer yet.
    EXPECT_FALSE(form.App_LoadMarginsFromFile(true));
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_EQ(h.dialogs.shown[0].text, form.Text("String_NoAppEntries"));
    EXPECT_EQ(h.dialogs.shown[0].caption, QStringLiteral("Error"));

    struct Case {
        const char* name;
        QByteArray content;
        QString caption;
    };
    const QString notFound = form.MessageBoxCaption + QStringLiteral(": Error");
    const QString exception = form.Text("ExceptionError");
    const Case cases[] = {
        {"BlankBeforeName", " Office:35,-12\r\n", notFound},
        {"OtherCase", "office:35,-12\r\n", notFound},
        {"AfterEmptyLine", "CAD:1,1\r\n\r\nOffice:35,-12\r\n", notFound},
        {"NoComma", "Office:35\r\n", exception},
        {"NotANumber", "Office:3.5,1\r\n", exception},
        {"BeyondTheFields", "Office:2048,0\r\n", exception},
    };
    for (const Case& c : cases) {
        h.dialogs.shown.clear();
        writeFile(OwnFile, c.content);
        form.LeftMarginUpDown->setValue(1.0);
        EXPECT_FALSE(form.App_LoadMarginsFromFile(true)) << c.name;
        ASSERT_EQ(h.dialogs.shown.size(), 1) << c.name;
        EXPECT_EQ(h.dialogs.shown[0].caption, c.caption) << c.name;
        EXPECT_EQ(h.dialogs.shown[0].icon, MessageIcon::Error) << c.name;
        if (c.caption == notFound)
            EXPECT_EQ(h.dialogs.shown[0].text, form.Text("String_MarginEntry")) << c.name;
        else
            EXPECT_FALSE(h.dialogs.shown[0].text.isEmpty()) << c.name;
        EXPECT_DOUBLE_EQ(form.LeftMarginUpDown->value(), 1.0) << c.name;
    }
}

TEST_F(MarginsList, BuiltInApplicationsNeedNoFile) {
    chooseForRead(QStringLiteral("Laser printer"));
    EXPECT_TRUE(form.App_LoadMarginsFromFile(false));
    EXPECT_EQ(form.LeftMarginValLabel->text(), QStringLiteral("4.2"));
    EXPECT_EQ(form.TopMarginValLabel->text(), QStringLiteral("4.9"));
    EXPECT_DOUBLE_EQ(form.LeftMarginUpDown->value(), 0.0); // without the flag the fields stay

    chooseForRead(QStringLiteral("Alignment/Druckkopfausrichtung"));
    EXPECT_TRUE(form.App_LoadMarginsFromFile(true));
    EXPECT_EQ(form.LeftMarginValLabel->text(), QStringLiteral("5.0"));
    EXPECT_DOUBLE_EQ(form.TopMarginUpDown->value(), 5.0);
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
    // A built-in is never offered for saving.
    EXPECT_EQ(form.AppListSaveComboBox->currentIndex(), -1);
}

TEST_F(MarginsList, DeleteRemovesOnlyTheExactNameAndOnlyFromThisPrintersFile) {
    const QString otherFile = QStringLiteral("wRT84Ref/TarvelinwRT84_OTHER.txt");
    writeFile(OwnFile, "Office:1,1\r\nOffice 2:2,2\r\nOffice:3,3\r\n");
    writeFile(otherFile, "Office:4,4\r\n");
    addApp(QStringLiteral("Office"));
    addApp(QStringLiteral("Office 2"));

    form.ApplistEditCheckBox->setChecked(true);
    form.AppListEditComboBox->setCurrentIndex(form.AppListEditComboBox->findText(QStringLiteral("Office")));
    form.AppListDeleteButton->click();

    EXPECT_EQ(readFile(OwnFile), QByteArray("Office 2:2,2\r\n"));
    EXPECT_EQ(readFile(otherFile), QByteArray("Office:4,4\r\n"));
    EXPECT_EQ(items(form.AppListComboBox),
              QStringList({"Laser printer", "Alignment/Druckkopfausrichtung", "Office 2"}));
    EXPECT_EQ(items(form.AppListSaveComboBox), QStringList({"Office 2"}));
    EXPECT_EQ(readFile(QStringLiteral("wRT84Ref/AppList.txt")), QByteArray("Office 2\r\n"));
    EXPECT_FALSE(form.ApplistEditCheckBox->isChecked());
    EXPECT_TRUE(form.ApplistComboEditPanel->isHidden());
}

TEST_F(MarginsList, ATypedNameThatWasNotChosenLosesOnlyItsMargins) {
    writeFile(OwnFile, "Office:1,1\r\nCAD:2,2\r\n");
    addApp(QStringLiteral("Office"));
    addApp(QStringLiteral("CAD"));
    const QByteArray appList = readFile(QStringLiteral("wRT84Ref/AppList.txt"));

    form.ApplistEditCheckBox->setChecked(true);
    form.AppListEditComboBox->setCurrentIndex(form.AppListEditComboBox->findText(QStringLiteral("CAD")));
    form.AppListEditComboBox->setEditText(QStringLiteral("Office"));
    form.AppListDeleteButton->click();

    EXPECT_EQ(readFile(OwnFile), QByteArray("CAD:2,2\r\n"));
    EXPECT_EQ(items(form.AppListSaveComboBox), QStringList({"Office", "CAD"}));
    EXPECT_EQ(readFile(QStringLiteral("wRT84Ref/AppList.txt")), appList);
}

TEST_F(MarginsList, DeleteOfAFileWithMoreThanFiftyLinesIsRefused) {
    QByteArray many;
    for (int i = 0; i < 51; ++i)
        many += "app" + QByteArray::number(i) + ":1,1\r\n";
    writeFile(OwnFile, many);
    form.App_DeleteMarginEntryFromFile(QStringLiteral("app3"));
    ASSERT_EQ(captions(), QStringList({form.Text("ExceptionError")}));
    EXPECT_EQ(readFile(OwnFile), many);

    // An empty name or a missing file: nothing happens.
    h.dialogs.shown.clear();
    form.App_DeleteMarginEntryFromFile(QString());
    form.PrinterSerialNumStr = QStringLiteral("none");
    form.App_DeleteMarginEntryFromFile(QStringLiteral("app3"));
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
}

// The file name escapes a control byte of the serial as "%1F"; the message must name that file, not
// fill the line count into it.
TEST_F(MarginsList, TheTooLongFileMessageNamesAFileWhoseNameHoldsAPercentSign) {
    form.PrinterSerialNumStr = QStringLiteral("TV\x1F");
    const QString file = QStringLiteral("wRT84Ref/TarvelinwRT84_TV%1F.txt");
    QByteArray many;
    for (int i = 0; i < 51; ++i)
        many += "app" + QByteArray::number(i) + ":1,1\r\n";
    writeFile(file, many);
    for (const bool german : {false, true}) {
        (german ? form.DERadioButton : form.ENRadioButton)->setChecked(true);
        h.dialogs.shown.clear();
        form.App_DeleteMarginEntryFromFile(QStringLiteral("app3"));
        ASSERT_EQ(h.dialogs.shown.size(), 1);
        EXPECT_EQ(h.dialogs.shown[0].text,
                  form.Text("String_MarginsFileTooManyLines").arg(file, QStringLiteral("50")));
        EXPECT_TRUE(h.dialogs.shown[0].text.contains(file)) << h.dialogs.shown[0].text.toStdString();
    }
    EXPECT_EQ(readFile(file), many);
}

TEST_F(MarginsList, FileErrorsShowTheirDescription) {
    // A folder where the margins file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(OwnFile));
    addApp(QStringLiteral("Office"));
    chooseForSave(QStringLiteral("Office"));
    form.App_SaveMarginsToFile();
    chooseForRead(QStringLiteral("Office"));
    EXPECT_FALSE(form.App_LoadMarginsFromFile(true));
    ASSERT_EQ(captions(), QStringList({form.Text("ExceptionError"), form.Text("ExceptionError")}));
    for (const MessageRequest& m : h.dialogs.shown)
        EXPECT_TRUE(m.text.contains(OwnFile)) << m.text.toStdString();
}

TEST_F(MarginsList, TheApplicationListSurvivesARestartTrimmed) {
    addApp(QStringLiteral("  Spaced  "));
    addApp(QStringLiteral("CAD"));
    EXPECT_EQ(readFile(QStringLiteral("wRT84Ref/AppList.txt")), QByteArray("  Spaced  \r\nCAD\r\n"));
    chooseForSave(QStringLiteral("  Spaced  "));
    form.App_SaveMarginsToFile();

    Form1 restarted(h.platform());
    restarted.Form1_Load();
    EXPECT_EQ(items(restarted.AppListComboBox),
              QStringList({"Laser printer", "Alignment/Druckkopfausrichtung", "Spaced", "CAD"}));
    EXPECT_EQ(items(restarted.AppListSaveComboBox), QStringList({"Spaced", "CAD"}));

    // The margins were filed under the untrimmed name, which no longer matches.
    restarted.PrinterName = Printer;
    restarted.PrinterSerialNumStr = Serial;
    restarted.AppListComboBox->setCurrentIndex(2);
    h.dialogs.shown.clear();
    EXPECT_FALSE(restarted.App_LoadMarginsFromFile(true));
    EXPECT_EQ(captions(), QStringList({restarted.MessageBoxCaption + QStringLiteral(": Error")}));
}

TEST_F(MarginsList, EditModeOffersOnlyTheUsersNames) {
    addApp(QStringLiteral("Office"));
    EXPECT_FALSE(form.ApplistEditCheckBox->isChecked());
    EXPECT_TRUE(form.ApplistComboEditPanel->isHidden());
    EXPECT_FALSE(form.AppListEditComboBox->isEditable());

    form.ApplistEditCheckBox->setChecked(true);
    EXPECT_FALSE(form.ApplistComboEditPanel->isHidden());
    EXPECT_FALSE(form.MarginListCreateLabel->isHidden());
    EXPECT_TRUE(form.AppListEditComboBox->isEditable());
    EXPECT_EQ(items(form.AppListEditComboBox), QStringList({"Office"}));

    // Add takes the name as typed; an empty name adds nothing.
    form.AppListEditComboBox->setEditText(QString());
    form.AppListAddButton->click();
    EXPECT_EQ(items(form.AppListSaveComboBox), QStringList({"Office"}));

    // A user name equal to a built-in is never stored.
    addApp(QStringLiteral("Laser printer"));
    EXPECT_EQ(readFile(QStringLiteral("wRT84Ref/AppList.txt")), QByteArray("Office\r\n"));
}

TEST_F(MarginsList, ChoosingAnApplicationChoosesItForSaving) {
    addApp(QStringLiteral("Office"));
    addApp(QStringLiteral("CAD"));
    chooseForRead(QStringLiteral("CAD"));
    EXPECT_EQ(form.AppListSaveComboBox->currentText(), QStringLiteral("CAD"));
    chooseForRead(QStringLiteral("Office"));
    EXPECT_EQ(form.AppListSaveComboBox->currentText(), QStringLiteral("Office"));
}

// ------------------------------------------------------------------------------ the wizard

TEST_F(MarginsList, WizardStepsFollowNextAndBack) {
    auto step = [this] { return form.MarginTabControl->currentWidget(); };
    ASSERT_EQ(step(), form.ReadTabPage);
    form.NextButton->show();
    form.NextButton->click();
    EXPECT_EQ(step(), form.SetTabPage);
    EXPECT_FALSE(form.BackButton->isHidden());
    EXPECT_TRUE(form.NextButton->isHidden());

    form.NextButton->show();
    form.NextButton->click();
    EXPECT_EQ(step(), form.ListTabPage);
    EXPECT_TRUE(form.NextButton->isHidden());
    EXPECT_FALSE(form.BackButton->isHidden());

    form.BackButton->click();
    EXPECT_EQ(step(), form.SetTabPage);
    EXPECT_TRUE(form.NextButton->isHidden());
    EXPECT_FALSE(form.BackButton->isHidden());

    form.BackButton->click();
    EXPECT_EQ(step(), form.ReadTabPage);
    EXPECT_TRUE(form.NextButton->isHidden());
    EXPECT_TRUE(form.BackButton->isHidden());
}

TEST_F(MarginsList, TheSourceChoiceShowsTheApplicationPanelAndResetsTheLabels) {
    form.LeftMarginValLabel->setText(QStringLiteral("3.5"));
    form.NextButton->show();
    form.AppRadioButton->setChecked(true);
    EXPECT_FALSE(form.AppMarginPanel->isHidden());
    EXPECT_TRUE(form.NextButton->isHidden());
    EXPECT_EQ(form.LeftMarginValLabel->text(), QStringLiteral("x.x"));
    EXPECT_EQ(form.TopMarginValLabel->text(), QStringLiteral("y.y"));
    form.PrinterRadioButton->setChecked(true);
    EXPECT_TRUE(form.AppMarginPanel->isHidden());
}

TEST_F(MarginsList, ThePagePictureAndArrowsFollowTheFields) {
    struct Case {
        double left, top;
        QPoint picture;
        bool right, leftArrow, down, up;
    };
    const Case cases[] = {
        {3.9, -1.9, {28, 24}, true, false, false, true},
        {-2.5, 12.0, {23, 37}, false, true, true, false},
        {0.0, 0.0, {25, 25}, false, false, false, false},
        {-0.5, 0.4, {25, 25}, false, true, true, false}, // fractions cut toward zero
    };
    for (const Case& c : cases) {
        form.LeftMarginUpDown->setValue(c.left);
        form.TopMarginUpDown->setValue(c.top);
        EXPECT_EQ(form.MarginPageLabel->pos(), c.picture) << c.left << " " << c.top;
        EXPECT_EQ(!form.RightPicBox->isHidden(), c.right) << c.left;
        EXPECT_EQ(!form.LeftPicBox->isHidden(), c.leftArrow) << c.left;
        EXPECT_EQ(!form.DownPicBox->isHidden(), c.down) << c.top;
        EXPECT_EQ(!form.UpPicBox->isHidden(), c.up) << c.top;
    }
}

} // namespace
