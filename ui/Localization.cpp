#include "app/Form1.h"
#include "link/SettingsFile.h"
#include "resources/SettingsFolder.h"
#include "session/PrinterSession.h"

#include "BuildSettings.h"

#include <QtWidgets>

#include <sodium.h>

namespace {

// Widgets show line breaks as LF; the tables keep the CR LF that message boxes expect.
QString display(const QString& text) {
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A caption without its mnemonic marker; "&&" stays a literal "&".
QString withoutMnemonic(const QString& caption) {
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

bool mnemonicCandidate(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Alt+letter for each button of a page that shows a caption, each letter once on the page: the
// first free letter that starts a word, else the first free letter at all. Only the shown page's
// buttons take their keys, so pages may repeat each other's letters.
void giveMnemonics(QWidget* page) {
    QSet<QChar> used;
    const auto escaped = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QToolButton*>(button))
            continue; // picture buttons: no caption to mark
        const QString caption = withoutMnemonic(button->text());
        if (caption.isEmpty())
            continue;
        qsizetype chosen = -1;
        for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const bool wordStart = i == 0 || !caption[i - 1].isLetterOrNumber();
                if ((pass == 0 && !wordStart) || !mnemonicCandidate(caption[i]) ||
                    used.contains(caption[i].toUpper()))
                    continue;
                chosen = i;
                break;
            }
        }
        if (chosen < 0) {
            button->setText(escaped(caption));
            continue;
        }
        used.insert(caption[chosen].toUpper());
        button->setText(escaped(caption.left(chosen)) + u'&' + escaped(caption.mid(chosen)));
    }
}

} // namespace

void Form1::App_LanguageChange() {
    if (ENRadioButton->isChecked())
        texts.SelectedLanguage = 0;
    else if (DERadioButton->isChecked())
        texts.SelectedLanguage = 1;
    // The session's copy is written on its own thread only, between its requests.
    PrinterSession* s = &session;
    const int language = texts.SelectedLanguage;
    toSession([s, language] { s->context.texts.SelectedLanguage = language; }, SessionThread::AtStop::Run);

    const auto pageCaption = [this](QWidget* tabPage, const char* key) {
        MainTabControl->setTabText(MainTabControl->indexOf(tabPage), Text(key));
    };
    const auto caption = [this](auto* control, const char* key) { control->setText(display(Text(key))); };
    const auto title = [this](QGroupBox* control, const char* key) { control->setTitle(Text(key)); };
    const auto helpText = [this](QPlainTextEdit* control, const char* key) {
        control->setPlainText(display(Text(key)));
    };

    pageCaption(PrinterSelectTabPage, "String_PrinterSelectMenuButton");
    pageCaption(MarginTabPage, "String_StandardMenuButton");
    pageCaption(AdvancedTabPage, "String_AdvancedMenuButton");
    pageCaption(StatusTabPage, "String_StatusMenuButton");
    pageCaption(PrinterIDTabPage, "String_PrinterIDMenuButton");
    pageCaption(ServiceTabPage, "String_ServiceMenuButton");
    pageCaption(AboutTabPage, "String_AboutMenuButton");
    pageCaption(ContactTabPage, "String_ContactMenuButton");
    title(MarginGroupBox, "String_MarginGroupBox");
    caption(AppListLabel, "String_ApplistLabel");
    caption(AppListSaveLabel, "String_ApplistLabel");
    caption(ApplistEditCheckBox, "String_ApplistEditCheckBox");
    caption(AppListAddButton, "String_ApplistAddButton");
    caption(AppListDeleteButton, "String_ApplistDeleteButton");
    caption(PrinterRadioButton, "string_Printer");
    caption(AppRadioButton, "string_SavedApp");
    caption(MarginReadButton, "string_Read");
    caption(AppListSaveButton, "string_Save");
    caption(MarginWriteButton, "string_Write");
    caption(MarginListCreateLabel, "string_AppListInfo");
    title(FeaturesGroupBox, "String_FeaturesGroupBox");
    caption(PPSCheckBox, "String_PPSCheckBox");
    caption(SkewToleranceCheckBox, "String_SkewToleranceCheckBox");
    caption(PreloadCheckBox, "String_PreloadCheckBox");
    caption(SetSettingsButton, "String_SetSettingsButton");
    caption(GetSettingsButton, "String_GetSettingsButton");
    helpText(AdvFeaturesInfoTextBox, "String_AdvFeaturesInfoTextBox");
    caption(slowEdgeDetectionCheckbox, "String_SlowEdgeDetectionCheckBox");
    caption(UsbSelectFromListLabel, "String_UsbSelectFromListLabel");
    caption(UsbEnumerateButton, "String_UsbEnumerateButton");
    caption(EthSelectFromListLabel, "String_EthSelectFromListLabel");
    caption(EthScanButton, "String_EthScanButton");
    caption(SystemIPLabel, "String_SystemIPLabel");
    caption(ManualIPConnectButton, "String_ManualIP");
    caption(setIPandSubBtn, "String_SetIpAndSub");
    title(SupplyStatusGroupBox, "String_SupplyStatusGroupBox");
    title(ErrorStatusGroupBox, "String_ErrorStatusGroupBox");
    title(PrinterIDGroupBox, "String_PrinterIDGroupBox");
    caption(MfgCaptionLabel, "String_MfgCaptionLabel");
    caption(ModelCaptionLabel, "String_ModelCaptionLabel");
    caption(SerialCaptionLabel, "String_SerialCaptionLabel");
    caption(FmwCaptionLabel, "String_FmwCaptionLabel");
    title(ServiceGroupBox, "String_ServiceGroupBox");
    caption(APAButton, "String_APAButton");
    caption(VizizuButton, "String_VizizuButton");
    caption(PHServiceButton, "String_PHServiceButton");
    caption(NozzlePatternButton, "String_NozzlePatternButton");
    caption(NWConfigButton, "String_NWConfigButton");
    caption(VezorStallButton, "string_RecoverMotor");
    helpText(ServiceInfoTextBox, "String_ServiceInfoTextBox");
    caption(PageCountButton, "String_PageCountCaption");
    caption(StrongCleanButton, "String_StrongCleanCaption");
    caption(SpitOnPaperButton, "String_SpitOnPaperCaption");

    // Captions outside the caption table above; ours, so that a German window is German.
    caption(PrinterSUBLabel, "String_SubnetLabel");
    caption(BackButton, "String_BackButton");
    caption(NextButton, "String_NextButton");
    caption(TopMarginButton, "String_TopMarginButton");
    caption(LeftMarginButton, "String_LeftMarginButton");

    caption(label5, "String_LeftMarginFieldName");
    caption(label4, "String_TopMarginFieldName");

    // The rights line of the about page: the company, then the localized notice.
    CopyrightLabel->setText(CompanyName + Text("String_VeldmarkCaptionLabel"));
    // The version technicians quote in service calls, with the revision it was built from.
    VersionLabel->setText(Text("String_AboutVersion")
                              .arg(QLatin1String(BuildSettings::programVersion),
                                   QLatin1String(BuildSettings::sourceRevision)));
    LibrariesLabel->setText(display(Text("String_AboutLibraries"))
                                .arg(QLatin1String(qVersion()), QLatin1String(sodium_version_string())));
    caption(LicenceLabel, "String_AboutLicence");

    // What a screen reader says for controls whose caption is elsewhere or nowhere.
    const auto name = [this](QWidget* control, const char* key) {
        control->setAccessibleName(Text(key));
        // An editable list's text field is an accessible object of its own.
        if (auto* list = qobject_cast<QComboBox*>(control); list && list->lineEdit())
            list->lineEdit()->setAccessibleName(control->accessibleName());
    };
    name(USBPrinterListComboBox, "String_UsbPrinterListName");
    name(setIPTextBox, "String_PrinterIpFieldName");
    name(setSubTextBox, "String_PrinterSubnetFieldName");
    name(EthSelectComboBox, "String_EthPrinterListName");
    name(manualIpTextBox, "String_ManualIpFieldName");
    name(PreConfiguredPrintersDropDown, "String_PreConfiguredPrintersName");
    name(AppListComboBox, "String_ApplistLabel");
    name(AppListSaveComboBox, "String_AppListSaveName");
    name(AppListEditComboBox, "String_AppListEditName");
    name(LeftMarginUpDown, "String_LeftMarginFieldName");
    name(TopMarginUpDown, "String_TopMarginFieldName");
    name(PPSComboBox, "String_PPSListName");
    name(SkewToleranceUpDown, "String_SkewToleranceFieldName");
    name(ServiceInfoTextBox, "String_ServiceNotesName");
    name(AdvFeaturesInfoTextBox, "String_FeatureNotesName");
    const std::pair<QLabel*, const char*> linkPictures[] = {
        {USBConnectedPic, "String_UsbConnectedName"},
        {USBDisconnectedPic, "String_UsbDisconnectedName"},
        {TCPConnectedPic, "String_LanConnectedName"},
        {TCPDisconnectedPic, "String_LanDisconnectedName"},
    };
    for (const auto& [picture, key] : linkPictures) {
        name(picture, key);
        picture->setAccessibleDescription(Text("String_LinkPictureDescription"));
        picture->setToolTip(picture->accessibleName());
    }
    // Each language button is named in its own language, for whoever looks for it.
    DERadioButton->setAccessibleName(QStringLiteral("Deutsch"));
    ENRadioButton->setAccessibleName(QStringLiteral("English"));

    for (int page = 0; page < MainTabControl->count(); ++page)
        giveMnemonics(MainTabControl->widget(page));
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
    if (language == 0)
        ENRadioButton->setChecked(true);
    else if (language == 1)
        DERadioButton->setChecked(true);
}

void Form1::App_SaveLanguage() {
    // Both buttons report a switch; only a change reaches the disk, and never before the load
    // step, so that building the window writes nothing.
    if (!loaded_ || !(ENRadioButton->isChecked() || DERadioButton->isChecked()))
        return;
    const QString path = session.context.settingsPath + QLatin1String(languageFileName);
    const int language = ENRadioButton->isChecked() ? 0 : 1;
    QByteArray stored;
    QString error;
    if (readSettingsFile(path, stored, error, 64) && languageInFile(stored) == language)
        return;
    // The start-up message already named a folder that cannot be written; no box on every click.
    saveSettingsFile(path, languageFileBytes(language), error);
}
