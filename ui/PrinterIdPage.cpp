/*
 * Shows what the printer reports about itself and saves a service report to disk. The widgets are
 * made in build() with "?" as values, applyCaptions() puts in the translated texts, and reports
 * from the session later replace the values. Work on the printer is posted with toSession();
 * whatever touches widgets or shows a message comes back through toWindow(). Saving uses both
 * directions: the name is chosen in the window, the data is gathered on the session's side, and
 * the result is written and announced in the window again.
 */
#include "ui/PrinterIdPage.h"

#include "report/ReportJson.h"
#include "report/ReportPdf.h"
#include "session/PrinterSession.h"
#include "ui/PageControls.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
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
    // The cells are made with no parent and zero geometry because the grid decides both:
    // addWidget() gives them their parent and the layout sets their place and size.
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
    // Captions and values share the width 2 to 3: of 568 pixels about 227 go to the captions and
    // 341 to the values, borders and spacing aside. The second grid uses the same factors, so the
    // columns of both line up.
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
    SaveReportButton =
        button(PrinterIDGroupBox, "SaveReportButton", QStringLiteral("Save report…"), 31, 433, 240, 40);
    connect(SaveReportButton, &QAbstractButton::clicked, this, [this] { SaveReportButton_Click(); });
}

void PrinterIdPage::applyCaptions() {
    PrinterIDGroupBox->setTitle(Text("String_PrinterIDGroupBox"));
    MfgCaptionLabel->setText(displayText(Text("String_MfgCaptionLabel")));
    ModelCaptionLabel->setText(displayText(Text("String_ModelCaptionLabel")));
    SerialCaptionLabel->setText(displayText(Text("String_SerialCaptionLabel")));
    FmwCaptionLabel->setText(displayText(Text("String_FmwCaptionLabel")));
    SaveReportButton->setText(Text("String_ReportSaveButton"));
    // The picture button carries no caption: screen readers and the tooltip need its name.
    PrinterIDRefreshButton->setAccessibleName(Text("String_PrinterIDRefreshButtonName"));
    // Taken from the accessible name just set, so the tooltip and the spoken name cannot differ.
    PrinterIDRefreshButton->setToolTip(PrinterIDRefreshButton->accessibleName());
}

void PrinterIdPage::PrinterIDRefreshButton_Click() {
    // The job captures the session alone and not the page, as it touches no widget.
    PrinterSession* s = &session;
    toSession([s] { s->identification.App_GetPrinterID(); });
}

namespace {

// The report as a file: PDF or JSON by the name's extension, the chosen type when it has none.
bool writeReportFile(const report::ServiceReport& report, QString& path, bool jsonChosen, QString& error) {
    // The name wins over the chosen type: "a.json" is written as JSON even with PDF chosen, and
    // "a.pdf" as PDF even with JSON chosen. Another ending counts as none, so "a.txt" with JSON
    // chosen becomes "a.txt.json". The caller's `path` is changed to the name really used.
    const bool json = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ||
                      (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && jsonChosen);
    if (!path.endsWith(json ? QLatin1String(".json") : QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += json ? QLatin1String(".json") : QLatin1String(".pdf");
    return json ? report::writeJson(report, path, &error) : report::writePdf(report, path, &error);
}

} // namespace

void PrinterIdPage::SaveReportButton_Click() {
    QFileDialog dialog(this, Text("String_ReportSaveCaption"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The order of the translated filters matters: the second entry is taken as JSON below, so
    // every language has to keep JSON in that place.
    const QStringList types = Text("String_ReportFileTypes").split(QStringLiteral(";;"));
    dialog.setNameFilters(types);
    const QString serial = session.status.state.PrinterSerialNumStr;
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(QStringLiteral("wRT84-%1-%2.pdf")
                          .arg(serial.isEmpty() ? QStringLiteral("printer") : serial,
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    if (platform.dialogs.execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    const bool jsonChosen = types.size() > 1 && dialog.selectedNameFilter() == types[1];

    PrinterSession* s = &session;
    // The name and type are captured by value, since the dialog and the locals are gone by the
    // time the job runs. The gathered report is likewise copied into the window's job.
    toSession([this, s, chosen, jsonChosen] {
        const report::ServiceReport report = report::gather(*s, report::Request{});
        toWindow([this, report, chosen, jsonChosen] {
            // A captured value is const in this lambda, and writeReportFile() may add an
            // extension, so it works on a copy. The messages below then name the file with its
            // extension.
            QString path = chosen;
            QString error;
            if (!writeReportFile(report, path, jsonChosen, error)) {
                App_ShowMessage(Text("String_ReportNotSaved")
                                    .arg(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error),
                                Text("ExceptionError"), MessageIcon::Error);
                return;
            }
            QString text = Text("String_ReportSaved").arg(QDir::toNativeSeparators(path));
            // Items that could not be read do not stop the saving: the file is written without
            // them, and the message lists them and becomes a warning.
            QStringList missing;
            for (report::Item item : report.notRead)
                missing << Text(report::itemTextKey(item));
            if (!missing.isEmpty())
                text += QStringLiteral("\r\n\r\n") +
                        Text("String_ReportIncomplete").arg(missing.join(QStringLiteral(", ")));
            App_ShowMessage(text, session.context.MessageBoxCaption,
                            missing.isEmpty() ? MessageIcon::Information : MessageIcon::Warning);
        });
    });
}

void PrinterIdPage::showPrinterIdentification(const PrinterIdentification& page) {
    // The labels are null until build() has run, and an identification can arrive before the page
    // was ever opened.
    ensureBuilt();
    MfgLabel->setText(page.manufacturer);
    ModelNameLabel->setText(page.model);
    SerialLabel->setText(page.serial);
    FmwLabel->setText(page.firmwareLine);
    MacAddrLabel->setText(page.macAddress);
}
