/*
 * Checks the English and German texts of the window and the parser that turns a text file into a
 * key table. The tests on shipped texts build a LangRes and read index 0 as English and index 1 as
 * German, comparing key sets, placeholders, edge blanks and help paragraphs. The parser tests feed
 * StringTable::fromText small texts made in memory, so they do not depend on the wording of the
 * shipped tables. The two key lists are the contract between program and tables: a text added to
 * or removed from the tables must be matched there, unless its key starts with a prefix that other
 * tests cover. The tests share no changing state and can run in any order.
 */
#include "resources/LangRes.h"

#include <QRegularExpression>
#include <QSet>

#include <iterator>

#include <gtest/gtest.h>

namespace {

// Every key that some part of the window looks up: the captions, the rights notice and the
// message keys, plus the three that keep message boxes and labels from showing nothing.
const char* const RequiredKeys[] = {
    "String_PrinterSelectMenuButton",
    "String_StandardMenuButton",
    "String_AdvancedMenuButton",
    "String_StatusMenuButton",
    "String_PrinterIDMenuButton",
    "String_ServiceMenuButton",
    "String_AboutMenuButton",
    "String_ContactMenuButton",
    "String_MarginGroupBox",
    "String_ApplistLabel",
    "String_ApplistEditCheckBox",
    "String_ApplistAddButton",
    "String_ApplistDeleteButton",
    "string_Printer",
    "string_SavedApp",
    "string_Read",
    "string_Save",
    "string_Write",
    "string_AppListInfo",
    "String_FeaturesGroupBox",
    "String_PPSCheckBox",
    "String_SkewToleranceCheckBox",
    "String_PreloadCheckBox",
    "String_SetSettingsButton",
    "String_GetSettingsButton",
    "String_AdvFeaturesInfoTextBox",
    "String_SlowEdgeDetectionCheckBox",
    "String_UsbSelectFromListLabel",
    "String_UsbEnumerateButton",
    "String_EthSelectFromListLabel",
    "String_EthScanButton",
    "String_SystemIPLabel",
    "String_ManualIP",
    "String_SetIpAndSub",
    "String_SupplyStatusGroupBox",
    "String_ErrorStatusGroupBox",
    "String_PrinterIDGroupBox",
    "String_MfgCaptionLabel",
    "String_ModelCaptionLabel",
    "String_SerialCaptionLabel",
    "String_FmwCaptionLabel",
    "String_ServiceGroupBox",
    "String_APAButton",
    "String_VizizuButton",
    "String_PHServiceButton",
    "String_NozzlePatternButton",
    "String_NWConfigButton",
    "string_RecoverMotor",
    "String_ServiceInfoTextBox",
    "String_PageCountCaption",
    "String_StrongCleanCaption",
    "String_SpitOnPaperCaption",
    "String_VeldmarkCaptionLabel",
    // messages
    "ExceptionError",
    "WebsiteFailMsg",
    "USBErrorMsg",
    "DialogErrorText",
    "SocketCloseErrorText",
    "PrinterNotFoundText",
    "String_NoActiveAdapter",
    "String_NoNWPrinters",
    "String_CheckIP",
    "String_IP",
    "String_IPused",
    "String_NoEthConnection",
    "String_PrinterAlreadyGotThatIp",
    "WrongPrinterText",
    "CoverOpenText",
    "CrgStallText",
    "IOStallText",
    "MediaJamText",
    "NonGenuineInkText",
    "NotLatchedText",
    "OutOfInkText",
    "OutOfMediaText",
    "PaperStallText",
    "PenFailureText",
    "PumpStallText",
    "ServiceStallText",
    "SevereErrorText",
    "SupplyFailureText",
    "BadText",
    "ExpiredInkErrorText",
    "FailedText",
    "FairText",
    "IncorrectText",
    "MissingText",
    "NonApprovInkText",
    "OKText",
    "RefilledInkText",
    "String_FrontTrayMediaDetected",
    "String_NoGripOnMedia",
    "String_NoMedia",
    "String_Preloaded",
    "String_SkewError",
    "String_WaitForMediaRemoval",
    "String_WaitingForMedia",
    "String_MarginEntry",
    "String_NoAppEntries",
    "String_PageCount",
    "string_ServiceWait",
    "String_InsertMedia",
    "String_CalibAbortMsg",
    "String_CalibMsg",
    "String_CheckMargins",
    "String_PHcalibFail",
    "String_PHcalibOk",
    // so that no box or label stays empty
    "DontUseText",
    "EmptyIPText",
    "String_MessageCaption",
};

// This program's own additions: messages, the progress window, the names of controls for screen
// readers, the cartridge words of the error flags and the About page.
const char* const OwnKeys[] = {
    "String_CancelButton",
    "String_UsbNoAccess",
    "String_UsbBusy",
    "String_CommandTooLong",
    "String_NotAnIPv4Address",
    "String_ManualConnectionError",
    "String_PrinterNoAnswer",
    "String_ListFileCapped",
    "String_FileNotSaved",
    "String_FileNotRead",
    "String_SettingsFolderUnwritable",
    "String_SettingsNotStored",
    "String_SettingNamePps",
    "String_SettingNameSkewCheck",
    "String_SettingNameSkewTolerance",
    "String_SettingNamePreload",
    "String_PrintJobStalled",
    "String_PingNotPermitted",
    "String_ServiceProgressWait",
    "String_ServiceProgressState",
    "String_ServiceProgressElapsed",
    "String_ServiceNoAnswer",
    "String_ServiceCancelled",
    "String_ServicePrinterLost",
    "String_ServiceMarginsRestored",
    "String_ServiceMarginsNotRestored",
    "String_MarginsFileTooManyLines",
    "String_MarginsEntryNoComma",
    "String_MarginsEntryNotInteger",
    "String_MarginsEntryOutOfRange",
    "String_MarginsReadOutOfRange",
    "String_PrinterIDRefreshButtonName",
    "String_LogoutButtonName",
    "String_ScanProgressCaption",
    "String_ScanProgressProbe",
    "String_ScanProgressCheck",
    "String_SubnetLabel",
    "String_BackButton",
    "String_NextButton",
    "String_TopMarginButton",
    "String_LeftMarginButton",
    "ExpiredText",
    "RefilledText",
    "String_UnknownSerial",
    "String_UsbPrinterListName",
    "String_PrinterIpFieldName",
    "String_PrinterSubnetFieldName",
    "String_EthPrinterListName",
    "String_ManualIpFieldName",
    "String_PreConfiguredPrintersName",
    "String_LeftMarginFieldName",
    "String_TopMarginFieldName",
    "String_AppListSaveName",
    "String_AppListEditName",
    "String_PPSListName",
    "String_SkewToleranceFieldName",
    "String_ServiceNotesName",
    "String_FeatureNotesName",
    "String_UsbConnectedName",
    "String_UsbDisconnectedName",
    "String_LanConnectedName",
    "String_LanDisconnectedName",
    "String_LinkPictureDescription",
    "String_PrintheadPictureName",
    "String_InkPictureName",
    "String_MarginPagePictureName",
    "String_MarginUpPictureName",
    "String_MarginDownPictureName",
    "String_MarginLeftPictureName",
    "String_MarginRightPictureName",
    "Login_Title",
    "Login_PasswordLabel",
    "Login_NewPasswordLabel",
    "Login_ChangeCheckBox",
    "Login_LoginButton",
    "Login_WrongPasswordName",
    "Login_PasswordFileUnreadable",
    "String_IdentificationProgress",
    "String_MarginsWritten",
    "String_LeftMarginWritten",
    "String_TopMarginWritten",
    "String_AboutVersion",
    "String_AboutLibraries",
    "String_AboutLicence",
    // The service report (report/, its command and its button on the Printer ID page)
    "String_ReportSaveButton",
    "String_ReportSaveCaption",
    "String_ReportFileTypes",
    "String_ReportSaved",
    "String_ReportNotSaved",
    "String_ReportTitle",
    "String_ReportCreated",
    "String_ReportComputer",
    "String_ReportPrinter",
    "String_ReportIdentity",
    "String_ReportFlowSet",
    "String_ReportSourceRevision",
    "String_ReportMac",
    "String_ReportAddress",
    "String_ReportPort",
    "String_ReportState",
    "String_ReportSupplies",
    "String_ReportOemFlags",
    "String_ReportSettings",
    "String_ReportMediaSettings",
    "String_ReportPageCount",
    "String_ReportNotAsked",
    "String_ReportOperations",
    "String_ReportNoOperations",
    "String_ReportNotRead",
    "String_ReportTrace",
    "String_ReportColumnPart",
    "String_ReportColumnLevel",
    "String_ReportColumnHealth",
    "String_ReportColumnOperation",
    "String_ReportColumnStart",
    "String_ReportColumnEnd",
    "String_ReportColumnOutcome",
    "String_ReportYes",
    "String_ReportNo",
    "String_ReportSku",
    "String_ReportNoGrip",
    "String_ReportOemNoMedia",
    "String_ReportOemSkew",
    "String_ReportErrorCode",
    "String_ReportOutcomeDone",
    "String_ReportOutcomeRefused",
    "String_ReportOutcomeCancelled",
    "String_ReportOutcomeInterrupted",
    "String_ReportOutcomeFailed",
    "String_ReportIncomplete",
    "String_ReportOutMissing",
    "String_ReportOutType",
};

// The %1, %2, ... that the program fills in with QString::arg.
QSet<QString> placeholders(const QString& text) {
    // One digit only, so "%10" would be found as "%1".
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    // A set drops order and repeats, so a translation may move its placeholders: "%1 of %2" and
    // "%2: %1" both give {%1, %2}. Using "%1" twice in one language and once in the other also
    // compares equal.
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    // A text without placeholders, and also the null text of an absent key, gives an empty set.
    return found;
}

QSet<QString> keySet(const StringTable& table) {
    // The list needs a name: begin() and end() must come from the same list, and two calls of
    // table.keys() would give iterators into two different temporaries.
    const QStringList keys = table.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// Works in three steps: the languages must agree with each other, the two lists must be free of
// repeats, and the English keys must then equal the lists. German needs no comparison of its own
// with the lists, because the first step already ties it to English.
TEST(StringTables, BothLanguagesHoldTheSameCompleteSetOfKeys) {
    LangRes tables;
    const QSet<QString> english = keySet(tables[0]);
    const QSet<QString> german = keySet(tables[1]);
    // The differences are printed in both directions, because a key misspelt in one table shows up
    // as one extra key on each side.
    EXPECT_EQ(english, german) << "only in English: " << (english - german).values().join(u' ').toStdString()
                               << "; only in German: "
                               << (german - english).values().join(u' ').toStdString();

    // Collects both lists. Inserting a key that is already there leaves the size as it was, and
    // the size checks below rely on this to find repeats.
    QSet<QString> required;
    for (const char* key : RequiredKeys)
        required.insert(QString::fromLatin1(key));
    // The count is written out, so a line lost from RequiredKeys or repeated in it is noticed even
    // if the tables changed along with it. It must be checked before OwnKeys is added, and a
    // deliberate change of the list has to change the number here and in the next size check.
    EXPECT_EQ(required.size(), 110);
    for (const char* key : OwnKeys)
        required.insert(QString::fromLatin1(key));
    // OwnKeys is counted by the compiler, so it can grow without a number to update. Each repeat,
    // within the list or of a key in RequiredKeys, leaves the set one short of the sum.
    EXPECT_EQ(required.size(), 110 + std::size(OwnKeys)) << "an own key repeats another key";
    // The command-line tool's texts ("Cli_...") and the fleet window's ("Fleet_...") are held to
    // their own lists by their tests.
    QSet<QString> window = english;
    // Works on the copy, so the English set itself stays whole. Only these two prefixes are
    // exempt; a key with another new prefix would be reported below as not needed.
    window.removeIf([](const QString& key) {
        return key.startsWith(QLatin1String("Cli_")) || key.startsWith(QLatin1String("Fleet_"));
    });
    // Equality works both ways: a listed key without a text fails, and so does a text whose key is
    // in neither list.
    EXPECT_EQ(window, required) << "missing: " << (required - window).values().join(u' ').toStdString()
                                << "; not needed: " << (window - required).values().join(u' ').toStdString();

    // Having a key is not enough, as "Key=" is a valid line with an empty text. Trimming makes a
    // text of blanks or line breaks alone count as empty too.
    for (const QString& key : required) {
        EXPECT_FALSE(tables[0].GetString(key).trimmed().isEmpty())
            << "English text empty: " << key.toStdString();
        // German is checked separately because equal key sets say nothing about whether the texts
        // behind them are filled.
        EXPECT_FALSE(tables[1].GetString(key).trimmed().isEmpty())
            << "German text empty: " << key.toStdString();
    }
}

// A translation that drops or renumbers a %n loses the name, path or number that the message is about.
TEST(StringTables, BothLanguagesFillInTheSamePlaceholders) {
    LangRes tables;
    // Walks the English keys only; a key that exists in German alone is caught by the comparison
    // of the key sets.
    for (const QString& key : tables[0].keys()) {
        EXPECT_EQ(placeholders(tables[0].GetString(key)), placeholders(tables[1].GetString(key)))
            << key.toStdString();
    }
    // Comparing the languages would still pass if both had lost the same placeholder, so this
    // message is also held to its four different values.
    EXPECT_EQ(placeholders(tables[0].GetString("String_MarginsReadOutOfRange")).size(), 4);
}

// These texts are joined to others as they stand, so a blank at the edge is part of the text:
// "Total printed pages: " and 12 give "Total printed pages: 12", but "pages:12" once an editor has
// trimmed the line. The parser has to keep such blanks as well.
TEST(StringTables, TextsThatOthersComposeKeepTheirBlanksAndBreaks) {
    LangRes tables;
    // Prefixes and suffixes that are joined with addresses and counts.
    EXPECT_EQ(tables[0].GetString("String_SystemIPLabel"), "System IP: ");
    EXPECT_EQ(tables[0].GetString("String_IP"), "The entered IP address: ");
    EXPECT_EQ(tables[0].GetString("String_IPused"), " is already used in your Network");
    EXPECT_EQ(tables[0].GetString("String_PrinterAlreadyGotThatIp"), " matches the Printer IP address");
    EXPECT_EQ(tables[0].GetString("String_PageCount"), "Total printed pages: ");
    EXPECT_EQ(tables[0].GetString("NonApprovInkText"),
              "- Non-approved ink cartridges detected. Please replace: ");
    // For German only the edge that touches the joined value is fixed, which leaves the wording
    // free to change.
    EXPECT_TRUE(tables[1].GetString("String_SystemIPLabel").endsWith(' '));
    EXPECT_TRUE(tables[1].GetString("String_IP").endsWith(' '));
    EXPECT_TRUE(tables[1].GetString("String_IPused").startsWith(' '));
    EXPECT_TRUE(tables[1].GetString("String_PageCount").endsWith(' '));
    // Both languages must end in a colon and one blank.
    for (const int language : {0, 1}) {
        EXPECT_TRUE(tables[language].GetString("String_ServiceProgressState").endsWith(": "));
        EXPECT_TRUE(tables[language].GetString("String_ServiceProgressElapsed").endsWith(": "));
    }

    // Compared whole, because the line breaks and the five blanks before each number lay out the
    // steps of the message.
    EXPECT_EQ(
        tables[0].GetString("String_InsertMedia"),
        "Please \r\n     (1) Insert new A4 plain paper\r\n     (2) Press paper button on front panel if it "
        "is blinking\r\n     (3) Press OK");
    // The tail is four line breaks, each followed by four blanks, and must survive both editing
    // and parsing.
    EXPECT_TRUE(
        tables[0].GetString("String_AdvFeaturesInfoTextBox").endsWith("\r\n    \r\n    \r\n    \r\n    "));
    // Kept in English in both tables.
    EXPECT_EQ(tables[1].GetString("CrgStallText"), tables[0].GetString("CrgStallText"));
    EXPECT_EQ(tables[1].GetString("FairText"), "FAIR");
    // This text differs between the languages, so the pair also proves which index holds which
    // language. The fallback test at the end uses the same key for that reason.
    EXPECT_EQ(tables[0].GetString("DialogErrorText"), "Error");
    EXPECT_EQ(tables[1].GetString("DialogErrorText"), "Fehler");
}

// The titles are searched with their capitals and colon, so a mention of a routine in running text
// does not count as its paragraph. The titles are looked up in English only; German is compared by
// its number of blank lines, so a paragraph added to one language must be added to the other.
TEST(StringTables, HelpTextsNameEveryServiceRoutine) {
    LangRes tables;
    const QString english = tables[0].GetString("String_ServiceInfoTextBox");
    for (const char* title : {"PRINTHEAD ALIGNMENT (1 & 2):", "PRINTHEAD AUTO CLEANING:", "STRONG CLEANING:",
                              "RECOVER SKEW MOTOR:", "TOTAL PAGE COUNT:", "PRINTHEAD NOZZLE PATTERN:",
                              "NETWORK CONFIGURATION:", "SPIT INK ON PAPER:"})
        EXPECT_TRUE(english.contains(QLatin1String(title))) << title;
    // The German text has as many paragraphs as the English one.
    EXPECT_EQ(tables[1].GetString("String_ServiceInfoTextBox").count("\r\n\r\n"), english.count("\r\n\r\n"));
}

// One file text and one lookup in it. The cases fill the members by position, so their order here
// must match the order in the list of cases.
struct ParseCase {
    // Also becomes the last part of the test's name, so it must be unique among the cases and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // The content of a whole file, line ends included, not a path.
    QString file;
    const char* key;
    QString expected; // null: the key is absent
};

// ctest lists a case by this instead of its bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

// Holds nothing but the parameter type; each case parses its own table, so no case can affect
// another.
class StringTableParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringTableParse, ReadsKeyAndText) {
    const ParseCase& c = GetParam();
    const StringTable table = StringTable::fromText(c.file);
    const QString text = table.GetString(QString::fromLatin1(c.key));
    EXPECT_EQ(text, c.expected);
    // Needed beside the comparison above, because QString treats null and empty as equal there.
    // Only this line tells "Empty=", a key with an empty text, from a key that is absent.
    EXPECT_EQ(text.isNull(), c.expected.isNull());
}

// The rules these cases fix: a line splits at its first equals sign, so "Sum=a=b" gives "a=b"; LF,
// CR LF and a lone CR each end a line and are not part of the text; blanks on either side of the
// text stay. A backslash followed by r or n, as written in the file, becomes a real line break,
// which lets a long text fit on one line. A line starting with "#" or lacking an equals sign gives
// no key, and a byte order mark must not stick to the first key.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringTableParse,
    ::testing::Values(ParseCase{"plain", "A=Alpha\nB=Beta\n", "B", "Beta"},
                      ParseCase{"escapedLineBreak", "Help=one\\r\\ntwo", "Help", "one\r\ntwo"},
                      ParseCase{"equalsInText", "Sum=a=b", "Sum", "a=b"},
                      ParseCase{"trailingBlanksKept", "Prefix=System IP: \r\n", "Prefix", "System IP: "},
                      ParseCase{"leadingBlankOfText", "Suffix= is used\r\n", "Suffix", " is used"},
                      ParseCase{"emptyText", "Empty=\n", "Empty", ""},
                      ParseCase{"commentIsNoKey", "# Note=not a text\nA=1", "# Note", QString()},
                      ParseCase{"crOnlyLineEnds", "A=1\rB=2\rC=3", "C", "3"},
                      ParseCase{"byteOrderMark", QString(QChar(0xFEFF)) + "First=1\n", "First", "1"},
                      ParseCase{"missingKey", "A=1", "Absent", QString()},
                      ParseCase{"lineWithoutEquals", "just words\nA=1", "just words", QString()}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Tries an index past the end and a negative one. "Error" proves that the English table answered,
// since the German one would say "Fehler" and an empty table would give a null text.
TEST(StringTables, LanguageIndexOutsideTheTablesFallsBackToEnglish) {
    LangRes tables;
    EXPECT_EQ(tables[7].GetString("DialogErrorText"), "Error");
    EXPECT_EQ(tables[-1].GetString("DialogErrorText"), "Error");
}
