#include "app/Form1.h"
#include "link/SettingsFile.h"
#include "resources/SettingsFolder.h"
#include "session/PrinterSession.h"
#include "ui/PageControls.h"

#include <QtWidgets>

void Form1::App_LanguageChange() {
    if (ENRadioButton->isChecked())
        texts.setLanguage(Language::English);
    else if (DERadioButton->isChecked())
        texts.setLanguage(Language::German);
    // The session's copy is written on its own thread only, between its requests.
    PrinterSession* s = &session;
    const Language language = texts.language();
    toSession([s, language] { s->context.texts.setLanguage(language); }, SessionThread::AtStop::Run);
    retranslateStatusBar();

    const char* const pageCaptions[] = {"String_PrinterSelectMenuButton", "String_StandardMenuButton",
                                        "String_StatusMenuButton",        "String_PrinterIDMenuButton",
                                        "String_ServiceMenuButton",       "String_AboutMenuButton",
                                        "String_ContactMenuButton",       "String_AdvancedMenuButton"};
    for (int index = 0; index < pages_.size(); ++index)
        MainTabControl->setTabText(MainTabControl->indexOf(pages_[index]), Text(pageCaptions[index]));

    const std::pair<QLabel*, const char*> linkPictures[] = {
        {USBConnectedPic, "String_UsbConnectedName"},
        {USBDisconnectedPic, "String_UsbDisconnectedName"},
        {TCPConnectedPic, "String_LanConnectedName"},
        {TCPDisconnectedPic, "String_LanDisconnectedName"},
    };
    for (const auto& [picture, key] : linkPictures) {
        setAccessibleNameOf(picture, Text(key));
        picture->setAccessibleDescription(Text("String_LinkPictureDescription"));
        picture->setToolTip(picture->accessibleName());
    }
    // Each language button is named in its own language, for whoever looks for it.
    DERadioButton->setAccessibleName(QStringLiteral("Deutsch"));
    ENRadioButton->setAccessibleName(QStringLiteral("English"));

    for (WindowPage* page : std::as_const(pages_))
        page->applyTexts();
}

// The status bar's texts of a printer outside the family come from the session in the language of
// their time; a switch puts them into the new one at once instead of at the next reading.
void Form1::retranslateStatusBar() {
    const StringTable& other =
        texts.langRes[texts.language() == Language::German ? Language::English : Language::German];
    const QString otherUnknown = other.GetString(QStringLiteral("String_UnknownSerial"));
    if (!otherUnknown.isEmpty() && SerialNumberLabel->text() == otherUnknown)
        SerialNumberLabel->setText(Text("String_UnknownSerial"));
    const QString otherWrong = other.GetString(QStringLiteral("WrongPrinterText")) + QStringLiteral("- ");
    if (otherWrong.size() > 2 && PrinterNameLabel->text().startsWith(otherWrong))
        PrinterNameLabel->setText(Text("WrongPrinterText") + QStringLiteral("- ") +
                                  PrinterNameLabel->text().mid(otherWrong.size()));
}

void Form1::DERadioButton_CheckedChanged() {
    App_LanguageChange();
    MainTabControl->tabBar()->update();
    App_SaveLanguage();
}

void Form1::ENRadioButton_CheckedChanged() {
    App_LanguageChange();
    MainTabControl->tabBar()->update();
    App_SaveLanguage();
}

void Form1::App_RestoreLanguage() {
    QByteArray content;
    QString error;
    if (!readSettingsFile(session.context.settingsPath + QLatin1String(languageFileName), content, error, 64))
        return;
    const int language = languageInFile(content);
    if (language == int(Language::English))
        ENRadioButton->setChecked(true);
    else if (language == int(Language::German))
        DERadioButton->setChecked(true);
}

void Form1::App_SaveLanguage() {
    // Both buttons report a switch; only a change reaches the disk, and never before the load
    // step, so that building the window writes nothing.
    if (!loaded_ || !(ENRadioButton->isChecked() || DERadioButton->isChecked()))
        return;
    const QString path = session.context.settingsPath + QLatin1String(languageFileName);
    const int language = int(ENRadioButton->isChecked() ? Language::English : Language::German);
    QByteArray stored;
    QString error;
    if (readSettingsFile(path, stored, error, 64) && languageInFile(stored) == language)
        return;
    // The start-up message already named a folder that cannot be written; no box on every click.
    saveSettingsFile(path, languageFileBytes(language), error);
}
