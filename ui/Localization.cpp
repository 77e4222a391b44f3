#include "app/Form1.h"

#include <QtWidgets>

namespace {

// Widgets show line breaks as LF; the tables keep the CR LF that message boxes expect.
QString display(const QString& text) {
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

void Form1::App_LanguageChange() {
    if (ENRadioButton->isChecked())
        texts.SelectedLanguage = 0;
    else if (DERadioButton->isChecked())
        texts.SelectedLanguage = 1;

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

    // The rights line of the about page: the company, then the localized notice.
    CopyrightLabel->setText(CompanyName + Text("String_VeldmarkCaptionLabel"));
}

void Form1::DERadioButton_CheckedChanged() {
    App_LanguageChange();
    MainTabControl->tabBar()->update();
}

void Form1::ENRadioButton_CheckedChanged() {
    App_LanguageChange();
    MainTabControl->tabBar()->update();
}
