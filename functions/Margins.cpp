#include "app/Form1.h"
#include "functions/FlowRequest.h"
#include "functions/MarginWord.h"
#include "functions/MarginsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <iterator>
#include <utility>

namespace {

// The two applications every list begins with; never stored in the application list file.
struct BuiltInApp {
    const char* name;
    qint32 leftTenths, topTenths;
};
constexpr BuiltInApp BuiltInApps[] = {
    {"Laser printer", 42, 49},
    {"Alignment/Druckkopfausrichtung", 50, 50},
};

const BuiltInApp* builtInApp(const QString& name) {
    for (const BuiltInApp& app : BuiltInApps) {
        if (name == QLatin1String(app.name))
            return &app;
    }
    return nullptr;
}

const QString AppListFileName = QStringLiteral("AppList.txt");

// The older flow sets cannot take margins beyond this, in millimetres.
constexpr double OlderPrinterMarginLimit = 25.0;

qint32 fieldTenths(const QDoubleSpinBox* field) {
    return margins::toTenths(field->value());
}

} // namespace

// ------------------------------------------------------------------------------- files

QString Form1::marginsFilePath() const {
    return settingsPath + margins::marginsFileName(PrinterName, PrinterSerialNumStr);
}

bool Form1::readSettingsFile(const QString& path, QByteArray& content, QString& error) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

// Written to a temporary file and renamed over the old one, so that a failure or a crash on the
// way leaves the old content whole.
bool Form1::writeSettingsFile(const QString& path, const QByteArray& content, QString& error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        error = path + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

void Form1::showFileError(const QString& description) {
    App_ShowMessage(description, Text("ExceptionError"), MessageIcon::Error);
}

QString Form1::marginsFileErrorText(MarginsFileError error, const QString& detail) const {
    // One arg() call per text: a "%1" inside a path or an entry is never filled in itself.
    switch (error) {
    case MarginsFileError::TooManyLines:
        return Text("String_MarginsFileTooManyLines").arg(detail, QString::number(margins::MaxFileLines));
    case MarginsFileError::NoComma:
        return Text("String_MarginsEntryNoComma").arg(detail);
    case MarginsFileError::NotAnInteger:
        return Text("String_MarginsEntryNotInteger").arg(detail);
    case MarginsFileError::OutOfRange:
        return Text("String_MarginsEntryOutOfRange")
            .arg(detail, margins::formatTenths(margins::toTenths(LeftMarginUpDown->minimum())),
                 margins::formatTenths(margins::toTenths(LeftMarginUpDown->maximum())));
    case MarginsFileError::None:
        break;
    }
    return QString();
}

// ------------------------------------------------------------------- reading and writing

void Form1::showReadMargins(qint32 leftTenths, qint32 topTenths, bool setFields) {
    LeftMarginValLabel->setText(margins::formatTenths(leftTenths));
    TopMarginValLabel->setText(margins::formatTenths(topTenths));
    if (!setFields)
        return;
    LeftMarginUpDown->setValue(leftTenths / 10.0);
    TopMarginUpDown->setValue(topTenths / 10.0);
    marginsReadLeft_ = leftTenths;
    marginsReadTop_ = topTenths;
    marginsReadIntoFields_ = true;
    marginRangeWarned_ = false;
}

// The fields clamp on their own; the operator must not be left believing that the printer
// holds what the fields show.
void Form1::warnIfFieldsCannotHoldReadMargins() {
    if (!marginsReadIntoFields_ || marginRangeWarned_)
        return;
    if (fieldTenths(LeftMarginUpDown) == marginsReadLeft_ && fieldTenths(TopMarginUpDown) == marginsReadTop_)
        return;
    marginRangeWarned_ = true;
    const QString low = margins::formatTenths(margins::toTenths(LeftMarginUpDown->minimum()));
    const QString high = margins::formatTenths(margins::toTenths(LeftMarginUpDown->maximum()));
    const QString text =
        Text("String_MarginsReadOutOfRange")
            .arg(margins::formatTenths(marginsReadLeft_), margins::formatTenths(marginsReadTop_), low, high);
    App_ShowMessage(text, MessageBoxCaption, MessageIcon::Warning);
}

bool Form1::App_GetMarginsFromPrinter() {
    platform.cursor.setWait();
    platform.events.processEvents();
    bool done = false;
    qint32 word = 0;
    if (runFlowForResult(flow::GetMargins, word)) {
        // The packing depends on the flow set, which may have changed with the printer.
        Printer_GetPrinterFlowRev();
        const auto layout = Oldmargin ? margins::WordLayout::Older : margins::WordLayout::Current;
        const margins::MarginPair read = margins::decodeMarginWord(quint32(word), layout);
        showReadMargins(read.leftTenths, read.topTenths, true);
        done = true;
    }
    platform.cursor.restore();
    platform.events.processEvents();
    if (done)
        warnIfFieldsCannotHoldReadMargins();
    return done;
}

bool Form1::App_SetMarginsToPrinter(int MarginType) {
    const qint32 type = flow::normalizedMarginType(MarginType);
    const bool sent =
        runFlow(flow::SetMargins, fieldTenths(LeftMarginUpDown), fieldTenths(TopMarginUpDown), type);
    for (QLabel* label : {TopMarginValLabel, LeftMarginValLabel}) {
        if (!label->text().contains(QLatin1Char('*')))
            label->setText(label->text() + QLatin1Char('*'));
    }
    platform.events.processEvents();
    return sent;
}

bool Form1::App_LoadMarginsFromFile(bool flag) {
    LeftMarginValLabel->clear();
    TopMarginValLabel->clear();
    const QString name = AppListComboBox->currentText();
    if (const BuiltInApp* app = builtInApp(name)) {
        showReadMargins(app->leftTenths, app->topTenths, flag);
        return true;
    }
    const QString path = marginsFilePath();
    if (!QFile::exists(path)) {
        App_ShowMessage(Text("String_NoAppEntries"), QStringLiteral("Error"), MessageIcon::Error);
        return false;
    }
    QByteArray content;
    QString error;
    if (!readSettingsFile(path, content, error)) {
        showFileError(error);
        return false;
    }
    const QStringList lines = margins::readLines(content);
    const int index = margins::findEntry(lines, name);
    if (index < 0) {
        App_ShowMessage(Text("String_MarginEntry"), MessageBoxCaption + QStringLiteral(": Error"),
                        MessageIcon::Error);
        return false;
    }
    margins::EntryError entryError = margins::EntryError::None;
    const auto entry = margins::parseEntry(lines[index], &entryError);
    if (!entry) {
        showFileError(marginsFileErrorText(entryError == margins::EntryError::NoComma
                                               ? MarginsFileError::NoComma
                                               : MarginsFileError::NotAnInteger,
                                           lines[index]));
        return false;
    }
    const qint32 low = margins::toTenths(LeftMarginUpDown->minimum());
    const qint32 high = margins::toTenths(LeftMarginUpDown->maximum());
    for (qint32 value : {entry->leftTenths, entry->topTenths}) {
        if (value < low || value > high) {
            showFileError(marginsFileErrorText(MarginsFileError::OutOfRange, lines[index]));
            return false;
        }
    }
    showReadMargins(entry->leftTenths, entry->topTenths, flag);
    return true;
}

void Form1::App_SaveMarginsToFile() {
    const auto isUnknown = [](const QString& text) {
        return text.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0;
    };
    // Without a printer read there is no name to file the margins under.
    if (AppListSaveComboBox->currentIndex() < 0 || PrinterName.isEmpty() || isUnknown(PrinterName) ||
        isUnknown(PrinterSerialNumStr))
        return;
    const QString name = AppListSaveComboBox->currentText();
    const QString path = marginsFilePath();
    QByteArray content;
    QString error;
    if (QFile::exists(path) && !readSettingsFile(path, content, error)) {
        showFileError(error);
        return;
    }
    const QString entry =
        margins::entryLine(name, {fieldTenths(LeftMarginUpDown), fieldTenths(TopMarginUpDown)});
    const auto lines = margins::withEntry(margins::readLines(content), name, entry);
    if (!lines) {
        showFileError(marginsFileErrorText(MarginsFileError::TooManyLines, path));
        return;
    }
    if (!writeSettingsFile(path, margins::rewriteLines(content, *lines), error))
        showFileError(error);
}

void Form1::App_DeleteMarginEntryFromFile(const QString& name) {
    const QString path = marginsFilePath();
    if (name.isEmpty() || !QFile::exists(path))
        return;
    QByteArray content;
    QString error;
    if (!readSettingsFile(path, content, error)) {
        showFileError(error);
        return;
    }
    const auto lines = margins::withoutEntries(margins::readLines(content), name);
    if (!lines) {
        showFileError(marginsFileErrorText(MarginsFileError::TooManyLines, path));
        return;
    }
    if (!writeSettingsFile(path, margins::rewriteLines(content, *lines), error))
        showFileError(error);
}

// ----------------------------------------------------------------------- application list

void Form1::App_LoadAppListFromFile() {
    const QString path = settingsPath + AppListFileName;
    if (!QFile::exists(path))
        return;
    QByteArray content;
    QString error;
    if (!readSettingsFile(path, content, error)) {
        showFileError(error);
        return;
    }
    const QStringList names = margins::readAppList(content);
    AppListComboBox->addItems(names);
    AppListSaveComboBox->addItems(names);
}

void Form1::App_SaveAppListToFile() {
    QStringList names;
    for (int i = 0; i < AppListComboBox->count(); ++i) {
        const QString name = AppListComboBox->itemText(i);
        if (!builtInApp(name))
            names.append(name);
    }
    QString error;
    if (!writeSettingsFile(settingsPath + AppListFileName, margins::writeLines(names), error))
        showFileError(error);
}

void Form1::App_CopyAppListToEditList() {
    AppListEditComboBox->clear();
    for (int i = 0; i < AppListComboBox->count(); ++i) {
        const QString name = AppListComboBox->itemText(i);
        if (!builtInApp(name))
            AppListEditComboBox->addItem(name);
    }
}

void Form1::App_AppListComboAddItem() {
    const QString name = AppListEditComboBox->currentText();
    if (name.isEmpty())
        return;
    AppListEditComboBox->addItem(name);
    AppListComboBox->addItem(name);
    AppListSaveComboBox->addItem(name);
    ApplistEditCheckBox->setChecked(false);
    App_SaveAppListToFile();
    AppListEditComboBox->setCurrentIndex(-1);
}

void Form1::App_AppListComboDeleteItem() {
    const QString name = AppListEditComboBox->currentText();
    // Only a name chosen from the list removes a list entry; a typed name only loses its margins.
    const int chosen = AppListEditComboBox->currentIndex();
    const bool listed = chosen >= 0 && AppListEditComboBox->itemText(chosen) == name;
    if (listed) {
        // A user entry may carry a built-in's name: the built-ins at the top are never removed.
        const int builtIns = int(std::size(BuiltInApps));
        for (int i = builtIns; i < AppListComboBox->count(); ++i) {
            if (AppListComboBox->itemText(i) == name) {
                AppListComboBox->removeItem(i);
                break;
            }
        }
        const int saveIndex = AppListSaveComboBox->findText(name);
        if (saveIndex >= 0)
            AppListSaveComboBox->removeItem(saveIndex);
        AppListEditComboBox->removeItem(AppListEditComboBox->findText(name));
    }
    ApplistEditCheckBox->setChecked(false);
    if (AppListEditComboBox->isEditable())
        AppListEditComboBox->setEditText(QString());
    AppListEditComboBox->setCurrentIndex(-1);
    if (listed)
        App_SaveAppListToFile();
    App_DeleteMarginEntryFromFile(name);
}

// ----------------------------------------------------------------------------- the wizard

void Form1::App_MarginMenuNext() {
    QWidget* step = MarginTabControl->currentWidget();
    if (step == ReadTabPage) {
        MarginTabControl->setCurrentWidget(SetTabPage);
        BackButton->show();
        NextButton->hide();
    } else if (step == SetTabPage) {
        MarginTabControl->setCurrentWidget(ListTabPage);
        NextButton->hide();
        BackButton->show();
    }
}

void Form1::App_MarginMenuBack() {
    QWidget* step = MarginTabControl->currentWidget();
    if (step == SetTabPage) {
        MarginTabControl->setCurrentWidget(ReadTabPage);
        NextButton->hide();
        BackButton->hide();
    } else if (step == ListTabPage) {
        MarginTabControl->setCurrentWidget(SetTabPage);
        NextButton->hide();
    }
}

void Form1::MarginReadButton_Click() {
    const bool done =
        AppRadioButton->isChecked() ? App_LoadMarginsFromFile(true) : App_GetMarginsFromPrinter();
    Printer_GetPrinterFlowRev();
    if (Oldmargin) {
        for (QDoubleSpinBox* field : {LeftMarginUpDown, TopMarginUpDown})
            field->setRange(-OlderPrinterMarginLimit, OlderPrinterMarginLimit);
        if (done)
            warnIfFieldsCannotHoldReadMargins();
    }
    if (done)
        NextButton->show();
}

void Form1::MarginWriteButton_Click() {
    if (App_SetMarginsToPrinter(flow::BothMargins))
        NextButton->show();
}

void Form1::PrinterRadioButton_CheckedChanged() {
    AppMarginPanel->setVisible(AppRadioButton->isChecked());
    NextButton->hide();
    LeftMarginValLabel->setText(QStringLiteral("x.x"));
    TopMarginValLabel->setText(QStringLiteral("y.y"));
}

void Form1::AppRadioButton_CheckedChanged() {
    PrinterRadioButton_CheckedChanged();
}

void Form1::AppListComboBox_SelectedIndexChanged() {
    AppListSaveComboBox->setCurrentIndex(AppListSaveComboBox->findText(AppListComboBox->currentText()));
}

namespace {

// The page picture sits 25 pixels in and moves one pixel per whole millimetre.
int pagePictureOffset(double millimetres) {
    return 25 + int(std::trunc(millimetres));
}

void showArrows(double value, QLabel* positive, QLabel* negative) {
    positive->setVisible(value > 0);
    negative->setVisible(value < 0);
}

} // namespace

void Form1::LeftMarginUpDown_ValueChanged() {
    MarginPageLabel->move(pagePictureOffset(LeftMarginUpDown->value()),
                          pagePictureOffset(TopMarginUpDown->value()));
    showArrows(LeftMarginUpDown->value(), RightPicBox, LeftPicBox);
}

void Form1::TopMarginUpDown_ValueChanged() {
    MarginPageLabel->move(pagePictureOffset(LeftMarginUpDown->value()),
                          pagePictureOffset(TopMarginUpDown->value()));
    showArrows(TopMarginUpDown->value(), DownPicBox, UpPicBox);
}

void Form1::ApplistEditCheckBox_CheckedChanged() {
    const bool editing = ApplistEditCheckBox->isChecked();
    ApplistComboEditPanel->setVisible(editing);
    MarginListCreateLabel->setVisible(editing);
    if (editing)
        App_CopyAppListToEditList();
    AppListEditComboBox->setEditable(editing);
}

void Form1::AppListAddButton_Click() {
    App_AppListComboAddItem();
}
void Form1::AppListDeleteButton_Click() {
    App_AppListComboDeleteItem();
}
void Form1::AppListSaveButton_Click() {
    App_SaveMarginsToFile();
}
void Form1::NextButton_Click() {
    App_MarginMenuNext();
}
void Form1::BackButton_Click() {
    App_MarginMenuBack();
}
void Form1::LeftMarginButton_Click() {
    App_SetMarginsToPrinter(flow::LeftMargin);
}
void Form1::TopMarginButton_Click() {
    App_SetMarginsToPrinter(flow::TopMargin);
}

// -------------------------------------------------------------------------------- set-up

void Form1::setupFunctionControls() {
    if (functionControlsSetUp_)
        return;
    functionControlsSetUp_ = true;
    connect(MarginReadButton, &QAbstractButton::clicked, this, [this] { MarginReadButton_Click(); });
    connect(MarginWriteButton, &QAbstractButton::clicked, this, [this] { MarginWriteButton_Click(); });
    connect(PrinterRadioButton, &QAbstractButton::toggled, this,
            [this] { PrinterRadioButton_CheckedChanged(); });
    connect(AppRadioButton, &QAbstractButton::toggled, this, [this] { AppRadioButton_CheckedChanged(); });
    connect(AppListComboBox, &QComboBox::currentIndexChanged, this,
            [this] { AppListComboBox_SelectedIndexChanged(); });
    connect(LeftMarginUpDown, &QDoubleSpinBox::valueChanged, this,
            [this] { LeftMarginUpDown_ValueChanged(); });
    connect(TopMarginUpDown, &QDoubleSpinBox::valueChanged, this, [this] { TopMarginUpDown_ValueChanged(); });
    connect(ApplistEditCheckBox, &QAbstractButton::toggled, this,
            [this] { ApplistEditCheckBox_CheckedChanged(); });
    connect(AppListAddButton, &QAbstractButton::clicked, this, [this] { AppListAddButton_Click(); });
    connect(AppListDeleteButton, &QAbstractButton::clicked, this, [this] { AppListDeleteButton_Click(); });
    connect(AppListSaveButton, &QAbstractButton::clicked, this, [this] { AppListSaveButton_Click(); });
    connect(NextButton, &QAbstractButton::clicked, this, [this] { NextButton_Click(); });
    connect(BackButton, &QAbstractButton::clicked, this, [this] { BackButton_Click(); });
    connect(LeftMarginButton, &QAbstractButton::clicked, this, [this] { LeftMarginButton_Click(); });
    connect(TopMarginButton, &QAbstractButton::clicked, this, [this] { TopMarginButton_Click(); });
    connect(PrinterIDRefreshButton, &QAbstractButton::clicked, this,
            [this] { PrinterIDRefreshButton_Click(); });

    // The picture buttons carry no caption, so screen readers and tooltips need their names. The
    // language buttons are read directly: their own handler may run after this one.
    applyFunctionControlTexts();
    connect(ENRadioButton, &QAbstractButton::toggled, this, [this] { applyFunctionControlTexts(); });
}

void Form1::applyFunctionControlTexts() {
    const bool english = ENRadioButton->isChecked() || (!DERadioButton->isChecked() && SelectedLanguage == 0);
    const StringTable& texts = langRes[english ? 0 : 1];
    const std::pair<QAbstractButton*, const char*> names[] = {
        {PrinterIDRefreshButton, "String_PrinterIDRefreshButtonName"},
        {Advanced_logoutButton, "String_LogoutButtonName"},
    };
    for (const auto& [button, key] : names) {
        const QString text = texts.GetString(QString::fromLatin1(key));
        button->setAccessibleName(text);
        button->setToolTip(text);
    }
}
