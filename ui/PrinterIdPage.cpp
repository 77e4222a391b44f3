#include "ui/PrinterIdPage.h"

#include "session/PrinterSession.h"
#include "ui/PageControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

PrinterIdPage::PrinterIdPage(const WindowLink& link) : WindowPage(link, "PrinterIDTabPage") {
    onReport(&session.identification, &IdentificationPage::printerIdRead,
             [this](const PrinterIdentification& page) { showPrinterIdentification(page); });
    onReport(&session.manual, &ManualConnection::printerMacAddressTextChanged,
             [this](const QString& text) { MacAddrLabel->setText(text); });
}

void PrinterIdPage::build() {
    // The group ends on the page's lower edge rather than running past it.
    PrinterIDGroupBox =
        group(this, "PrinterIDGroupBox", QStringLiteral("Printer identifiction"), 6, 7, 628, 488);
    QGridLayout* identityGrid = borderedGrid(PrinterIDGroupBox, "PrinterIDGrid", 31, 91, 568, 144);
    MfgCaptionLabel = cell(label(nullptr, "MfgCaptionLabel", QStringLiteral("Manufacturer"), 0, 0, 0, 0));
    ModelCaptionLabel = cell(label(nullptr, "ModelCaptionLabel", QStringLiteral("Model"), 0, 0, 0, 0));
    SerialCaptionLabel =
        cell(label(nullptr, "SerialCaptionLabel", QStringLiteral("Serial number"), 0, 0, 0, 0));
    MfgLabel = cell(label(nullptr, "MfgLabel", QStringLiteral("?"), 0, 0, 0, 0));
    ModelNameLabel = cell(label(nullptr, "ModelNameLabel", QStringLiteral("?"), 0, 0, 0, 0));
    SerialLabel = cell(label(nullptr, "SerialLabel", QStringLiteral("?"), 0, 0, 0, 0));
    identityGrid->addWidget(MfgCaptionLabel, 0, 0);
    identityGrid->addWidget(MfgLabel, 0, 1);
    identityGrid->addWidget(ModelCaptionLabel, 1, 0);
    identityGrid->addWidget(ModelNameLabel, 1, 1);
    identityGrid->addWidget(SerialCaptionLabel, 2, 0);
    identityGrid->addWidget(SerialLabel, 2, 1);
    identityGrid->setColumnStretch(0, 2);
    identityGrid->setColumnStretch(1, 3);
    QGridLayout* revisionGrid = borderedGrid(PrinterIDGroupBox, "PrinterRevisionGrid", 31, 279, 568, 100);
    FmwCaptionLabel = cell(label(nullptr, "FmwCaptionLabel", QStringLiteral("Firmware version"), 0, 0, 0, 0));
    PrinterMACCaptionLabel =
        cell(label(nullptr, "PrinterMACCaptionLabel", QStringLiteral("MAC"), 0, 0, 0, 0));
    FmwLabel = cell(label(nullptr, "FmwLabel", QStringLiteral("?"), 0, 0, 0, 0));
    MacAddrLabel = cell(label(nullptr, "MacAddrLabel", QStringLiteral("?"), 0, 0, 0, 0));
    revisionGrid->addWidget(FmwCaptionLabel, 0, 0);
    revisionGrid->addWidget(FmwLabel, 0, 1);
    revisionGrid->addWidget(PrinterMACCaptionLabel, 1, 0);
    revisionGrid->addWidget(MacAddrLabel, 1, 1);
    revisionGrid->setColumnStretch(0, 2);
    revisionGrid->setColumnStretch(1, 3);
    PrinterIDRefreshButton =
        pictureButton(PrinterIDGroupBox, "PrinterIDRefreshButton", "refresh.svg", 523, 420, 87, 65);
    connect(PrinterIDRefreshButton, &QAbstractButton::clicked, this,
            [this] { PrinterIDRefreshButton_Click(); });
}

void PrinterIdPage::applyCaptions() {
    PrinterIDGroupBox->setTitle(Text("String_PrinterIDGroupBox"));
    MfgCaptionLabel->setText(displayText(Text("String_MfgCaptionLabel")));
    ModelCaptionLabel->setText(displayText(Text("String_ModelCaptionLabel")));
    SerialCaptionLabel->setText(displayText(Text("String_SerialCaptionLabel")));
    FmwCaptionLabel->setText(displayText(Text("String_FmwCaptionLabel")));
    // The picture button carries no caption: screen readers and the tooltip need its name.
    PrinterIDRefreshButton->setAccessibleName(Text("String_PrinterIDRefreshButtonName"));
    PrinterIDRefreshButton->setToolTip(PrinterIDRefreshButton->accessibleName());
}

void PrinterIdPage::PrinterIDRefreshButton_Click() {
    PrinterSession* s = &session;
    toSession([s] { s->identification.App_GetPrinterID(); });
}

void PrinterIdPage::showPrinterIdentification(const PrinterIdentification& page) {
    ensureBuilt();
    MfgLabel->setText(page.manufacturer);
    ModelNameLabel->setText(page.model);
    SerialLabel->setText(page.serial);
    FmwLabel->setText(page.firmwareLine);
    MacAddrLabel->setText(page.macAddress);
}
