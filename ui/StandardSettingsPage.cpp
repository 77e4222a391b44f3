#include "ui/StandardSettingsPage.h"

#include "functions/FlowRequest.h"
#include "functions/MarginWord.h"
#include "session/PrinterSession.h"
#include "ui/MainTabControl.h"
#include "ui/PageControls.h"
#include "ui/WindowPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <utility>

namespace {

qint32 fieldTenths(const QDoubleSpinBox* field) {
    return margins::toTenths(field->value());
}

// The page picture sits 25 pixels in and moves one pixel per whole millimetre.
int pagePictureOffset(double millimetres) {
    return 25 + int(std::trunc(millimetres));
}

void showArrows(double value, QLabel* positive, QLabel* negative) {
    positive->setVisible(value > 0);
    negative->setVisible(value < 0);
}

QWidget* wizardStep(const char* name) {
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    widget->setPalette(lightPalette());
    widget->setAutoFillBackground(true);
    return widget;
}

} // namespace

StandardSettingsPage::StandardSettingsPage(const WindowLink& link) : WindowPage(link, "MarginTabPage") {
    // What the margins report.
    Margins* margins = &session.margins;
    onReport(margins, &Margins::marginLabelsChanged, [this](const QString& left, const QString& top) {
        LeftMarginValLabel->setText(left);
        TopMarginValLabel->setText(top);
    });
    onReport(margins, &Margins::marginFieldsChanged, [this](qint32 leftTenths, qint32 topTenths) {
        LeftMarginUpDown->setValue(leftTenths / 10.0);
        TopMarginUpDown->setValue(topTenths / 10.0);
    });
    onReport(margins, &Margins::fieldRangeChanged, [this](qint32 lowTenths, qint32 highTenths) {
        for (QDoubleSpinBox* field : {LeftMarginUpDown, TopMarginUpDown})
            field->setRange(lowTenths / 10.0, highTenths / 10.0);
    });
    // The read list begins with the built-ins; the save list holds the operator's entries only.
    onReport(margins, &Margins::applicationsAdded, [this](const QStringList& names) {
        AppListComboBox->addItems(names);
        AppListSaveComboBox->addItems(names);
    });
    onReport(margins, &Margins::applicationRemoved, [this](int index) {
        AppListComboBox->removeItem(int(Margins::builtInApplications().size()) + index);
        AppListSaveComboBox->removeItem(index);
    });
    follow(margins, &Margins::marginsWritten, this,
           [this](int type, qint32 left, qint32 top) { showMarginsWritten(type, left, top); });
}

void StandardSettingsPage::build() {
    MarginGroupBox = group(this, "MarginGroupBox", QStringLiteral("Margin"), 6, 3, 628, 495);
    panel1 = panel(MarginGroupBox, "panel1", 8, 20, 614, 469);
    MarginTabControl = place<QTabWidget>(new WizardTabWidget(panel1), "MarginTabControl", 9, 14, 589, 393);
    ReadTabPage = wizardStep("ReadTabPage");
    SetTabPage = wizardStep("SetTabPage");
    ListTabPage = wizardStep("ListTabPage");
    MarginTabControl->addTab(ReadTabPage, QString());
    MarginTabControl->addTab(SetTabPage, QString());
    MarginTabControl->addTab(ListTabPage, QString());
    // The wizard's steps are switched by its Next and Back buttons only.
    MarginTabControl->tabBar()->hide();
    MarginTabControl->tabBar()->setEnabled(false);

    // Step 1: read
    QWidget* r = ReadTabPage;
    panel13 = panel(r, "panel13", 6, 23, 288, 180);
    PrinterRadioButton = radio(panel13, "PrinterRadioButton", QStringLiteral("Printer"), 9, 9, 160, 20);
    PrinterRadioButton->setChecked(true);
    AppRadioButton = radio(panel13, "AppRadioButton", QStringLiteral("Saved application"), 9, 48, 200, 20);
    AppMarginPanel = panel(panel13, "AppMarginPanel", 20, 81, 265, 70);
    AppMarginPanel->hide();
    AppListLabel = label(AppMarginPanel, "AppListLabel", QStringLiteral("Application List"), 17, 5, 200, 16);
    AppListComboBox = dropDown(AppMarginPanel, "AppListComboBox", 18, 25, 244, 24);
    AppListComboBox->addItems(Margins::builtInApplications());
    panel12 = panel(r, "panel12", 300, 23, 278, 352);
    picture(panel12, "panel12Picture", "page-guides.svg", 0, 0, 278, 352);
    TopMarginValLabel = label(panel12, "TopMarginValLabel", QStringLiteral("y.y"), 87, 4, 146, 18);
    TopMarginValLabel->setAlignment(Qt::AlignCenter);
    LeftMarginValLabel = label(panel12, "LeftMarginValLabel", QStringLiteral("x.x"), 3, 48, 47, 203);
    LeftMarginValLabel->setAlignment(Qt::AlignCenter);
    panel9 = panel(panel12, "panel9", 52, 25, 181, 230);
    picture(panel9, "panel9Picture", "page-print.svg", 0, 0, 181, 230);
    label2 = label(panel12, "label2", QStringLiteral("(mm)"), 135, 258, 38, 16);
    AppListLabel->setBuddy(AppListComboBox);
    MarginReadButton = button(r, "MarginReadButton", QStringLiteral("READ"), 18, 266, 131, 43);

    // Step 2: adjust and write
    QWidget* s = SetTabPage;
    panel8 = panel(s, "panel8", 158, 55, 202, 302);
    MarginPageLabel = picture(panel8, "MarginPageLabel", "page-margins.svg", 0, 0, 202, 302);
    // Each field's caption names its margin, right-aligned under the left field and left-aligned
    // under the top one, clear of the page picture between them.
    LeftMarginUpDown = numberBox(s, "LeftMarginUpDown", -204.7, 204.7, 87, 186, 60, 22);
    label5 = label(s, "label5", QStringLiteral("(mm)"), 4, 212, 143, 16);
    label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label5->setBuddy(LeftMarginUpDown);
    TopMarginUpDown = numberBox(s, "TopMarginUpDown", -204.7, 204.7, 375, 186, 60, 22);
    label4 = label(s, "label4", QStringLiteral("(mm)"), 374, 212, 190, 16);
    label4->setBuddy(TopMarginUpDown);
    UpPicBox = picture(s, "UpPicBox", "arrow-up.svg", 375, 81, 25, 50);
    DownPicBox = picture(s, "DownPicBox", "arrow-down.svg", 375, 281, 25, 50);
    LeftPicBox = picture(s, "LeftPicBox", "arrow-left.svg", 91, 306, 50, 25);
    RightPicBox = picture(s, "RightPicBox", "arrow-right.svg", 91, 81, 50, 25);
    for (QLabel* arrow : {UpPicBox, DownPicBox, LeftPicBox, RightPicBox})
        arrow->hide();
    TopMarginButton = button(s, "TopMarginButton", QStringLiteral("Top"), 423, 15, 80, 33);
    TopMarginButton->hide();
    LeftMarginButton = button(s, "LeftMarginButton", QStringLiteral("Left"), 423, 54, 85, 31);
    LeftMarginButton->hide();
    MarginWriteButton = button(s, "MarginWriteButton", QStringLiteral("WRITE"), 425, 314, 131, 43);

    // Step 3: save in the application list
    QWidget* l = ListTabPage;
    panel11 = panel(l, "panel11", 14, 56, 236, 71);
    AppListSaveLabel = label(panel11, "AppListSaveLabel", QStringLiteral("Application List"), 3, 7, 200, 16);
    AppListSaveComboBox = dropDown(panel11, "AppListSaveComboBox", 3, 27, 222, 24);
    AppListSaveLabel->setBuddy(AppListSaveComboBox);
    AppListSaveButton = button(l, "AppListSaveButton", QStringLiteral("SAVE"), 265, 74, 102, 37);
    ApplistEditCheckBox = check(l, "ApplistEditCheckBox", QStringLiteral("Edit List"), 14, 166, 160, 20);
    ApplistComboEditPanel = panel(l, "ApplistComboEditPanel", 14, 200, 292, 110);
    ApplistComboEditPanel->hide();
    AppListEditComboBox = dropDown(ApplistComboEditPanel, "AppListEditComboBox", 3, 19, 281, 24, true);
    AppListAddButton =
        button(ApplistComboEditPanel, "AppListAddButton", QStringLiteral("Add"), 3, 67, 136, 33);
    AppListDeleteButton =
        button(ApplistComboEditPanel, "AppListDeleteButton", QStringLiteral("Delete"), 161, 67, 128, 33);
    MarginListCreateLabel = label(l, "MarginListCreateLabel", QString(), 322, 218, 240, 139);
    MarginListCreateLabel->setWordWrap(true);
    MarginListCreateLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MarginListCreateLabel->hide();

    // Below the steps, so that Tab reaches them after a step's own controls.
    BackButton = button(panel1, "BackButton", QStringLiteral("< Back"), 13, 415, 80, 42);
    BackButton->hide();
    NextButton = button(panel1, "NextButton", QStringLiteral("Next >"), 514, 415, 80, 42);
    NextButton->hide();
    keepRadioGroupsInTabChain(this);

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
}

void StandardSettingsPage::applyCaptions() {
    MarginGroupBox->setTitle(Text("String_MarginGroupBox"));
    const std::pair<QWidget*, const char*> captions[] = {
        {AppListLabel, "String_ApplistLabel"},
        {AppListSaveLabel, "String_ApplistLabel"},
        {ApplistEditCheckBox, "String_ApplistEditCheckBox"},
        {AppListAddButton, "String_ApplistAddButton"},
        {AppListDeleteButton, "String_ApplistDeleteButton"},
        {PrinterRadioButton, "string_Printer"},
        {AppRadioButton, "string_SavedApp"},
        {MarginReadButton, "string_Read"},
        {AppListSaveButton, "string_Save"},
        {MarginWriteButton, "string_Write"},
        {MarginListCreateLabel, "string_AppListInfo"},
        {BackButton, "String_BackButton"},
        {NextButton, "String_NextButton"},
        {TopMarginButton, "String_TopMarginButton"},
        {LeftMarginButton, "String_LeftMarginButton"},
        {label5, "String_LeftMarginFieldName"},
        {label4, "String_TopMarginFieldName"},
    };
    for (const auto& [control, key] : captions)
        setCaption(control, Text(key));
    setAccessibleNameOf(AppListComboBox, Text("String_ApplistLabel"));
    setAccessibleNameOf(AppListSaveComboBox, Text("String_AppListSaveName"));
    setAccessibleNameOf(AppListEditComboBox, Text("String_AppListEditName"));
    setAccessibleNameOf(LeftMarginUpDown, Text("String_LeftMarginFieldName"));
    setAccessibleNameOf(TopMarginUpDown, Text("String_TopMarginFieldName"));
    // The pictures that show what the margins do to the print.
    const std::pair<QLabel*, const char*> pictures[] = {
        {MarginPageLabel, "String_MarginPagePictureName"}, {UpPicBox, "String_MarginUpPictureName"},
        {DownPicBox, "String_MarginDownPictureName"},      {LeftPicBox, "String_MarginLeftPictureName"},
        {RightPicBox, "String_MarginRightPictureName"},
    };
    for (const auto& [picture, key] : pictures)
        picture->setAccessibleName(Text(key));
}

// ----------------------------------------------------------------------- application list

void StandardSettingsPage::App_CopyAppListToEditList() {
    // The list belongs to the session's thread: read there, shown here.
    PrinterSession* s = &session;
    toSession(
        [this, s] {
            toWindow([this, names = s->margins.editableApplications()] {
                AppListEditComboBox->clear();
                AppListEditComboBox->addItems(names);
            });
        },
        SessionThread::AtStop::Run);
}

void StandardSettingsPage::App_AppListComboAddItem() {
    PrinterSession* s = &session;
    toSession(
        [this, s, name = AppListEditComboBox->currentText()] {
            if (!s->margins.App_AppListComboAddItem(name))
                return;
            toWindow([this, name] {
                AppListEditComboBox->addItem(name);
                ApplistEditCheckBox->setChecked(false);
                AppListEditComboBox->setCurrentIndex(-1);
            });
        },
        SessionThread::AtStop::Run);
}

void StandardSettingsPage::App_AppListComboDeleteItem() {
    const QString name = AppListEditComboBox->currentText();
    // Only a name chosen from the list removes a list entry; a typed name only loses its margins.
    const int chosen = AppListEditComboBox->currentIndex();
    const bool listed = chosen >= 0 && AppListEditComboBox->itemText(chosen) == name;
    if (listed)
        AppListEditComboBox->removeItem(AppListEditComboBox->findText(name));
    ApplistEditCheckBox->setChecked(false);
    if (AppListEditComboBox->isEditable())
        AppListEditComboBox->setEditText(QString());
    AppListEditComboBox->setCurrentIndex(-1);
    PrinterSession* s = &session;
    toSession([s, name, listed] { s->margins.App_AppListComboDeleteItem(name, listed); },
              SessionThread::AtStop::Run);
}

// ----------------------------------------------------------------------------- the wizard

void StandardSettingsPage::App_MarginMenuNext() {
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

void StandardSettingsPage::App_MarginMenuBack() {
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

void StandardSettingsPage::MarginReadButton_Click() {
    PrinterSession* s = &session;
    toSession([this, s, application = AppRadioButton->isChecked(), name = AppListComboBox->currentText()] {
        if (s->margins.App_MarginRead(application, name))
            toWindow([this] { NextButton->show(); });
    });
}

void StandardSettingsPage::MarginWriteButton_Click() {
    PrinterSession* s = &session;
    toSession([this, s, left = fieldTenths(LeftMarginUpDown), top = fieldTenths(TopMarginUpDown)] {
        if (s->margins.App_SetMarginsToPrinter(flow::BothMargins, left, top))
            toWindow([this] { NextButton->show(); });
    });
}

void StandardSettingsPage::PrinterRadioButton_CheckedChanged() {
    AppMarginPanel->setVisible(AppRadioButton->isChecked());
    NextButton->hide();
    PrinterSession* s = &session;
    toSession([s] { s->margins.App_ResetMarginLabels(); });
}

void StandardSettingsPage::AppRadioButton_CheckedChanged() {
    PrinterRadioButton_CheckedChanged();
}

void StandardSettingsPage::AppListComboBox_SelectedIndexChanged() {
    AppListSaveComboBox->setCurrentIndex(AppListSaveComboBox->findText(AppListComboBox->currentText()));
}

void StandardSettingsPage::LeftMarginUpDown_ValueChanged() {
    MarginPageLabel->move(pagePictureOffset(LeftMarginUpDown->value()),
                          pagePictureOffset(TopMarginUpDown->value()));
    showArrows(LeftMarginUpDown->value(), RightPicBox, LeftPicBox);
}

void StandardSettingsPage::TopMarginUpDown_ValueChanged() {
    MarginPageLabel->move(pagePictureOffset(LeftMarginUpDown->value()),
                          pagePictureOffset(TopMarginUpDown->value()));
    showArrows(TopMarginUpDown->value(), DownPicBox, UpPicBox);
}

void StandardSettingsPage::ApplistEditCheckBox_CheckedChanged() {
    const bool editing = ApplistEditCheckBox->isChecked();
    ApplistComboEditPanel->setVisible(editing);
    MarginListCreateLabel->setVisible(editing);
    if (editing)
        App_CopyAppListToEditList();
    AppListEditComboBox->setEditable(editing);
}

void StandardSettingsPage::AppListAddButton_Click() {
    App_AppListComboAddItem();
}
void StandardSettingsPage::AppListDeleteButton_Click() {
    App_AppListComboDeleteItem();
}
void StandardSettingsPage::AppListSaveButton_Click() {
    // Without a chosen application there is no name to file the margins under.
    const QString name =
        AppListSaveComboBox->currentIndex() < 0 ? QString() : AppListSaveComboBox->currentText();
    PrinterSession* s = &session;
    toSession([s, name, left = fieldTenths(LeftMarginUpDown),
               top = fieldTenths(TopMarginUpDown)] { s->margins.App_SaveMarginsToFile(name, left, top); },
              SessionThread::AtStop::Run);
}
void StandardSettingsPage::NextButton_Click() {
    App_MarginMenuNext();
}
void StandardSettingsPage::BackButton_Click() {
    App_MarginMenuBack();
}
void StandardSettingsPage::LeftMarginButton_Click() {
    PrinterSession* s = &session;
    toSession([s, left = fieldTenths(LeftMarginUpDown), top = fieldTenths(TopMarginUpDown)] {
        s->margins.App_SetMarginsToPrinter(flow::LeftMargin, left, top);
    });
}
void StandardSettingsPage::TopMarginButton_Click() {
    PrinterSession* s = &session;
    toSession([s, left = fieldTenths(LeftMarginUpDown), top = fieldTenths(TopMarginUpDown)] {
        s->margins.App_SetMarginsToPrinter(flow::TopMargin, left, top);
    });
}

QList<QWidget*> StandardSettingsPage::serviceLockedControls() const {
    if (!isBuilt())
        return {};
    return {MarginReadButton, MarginWriteButton, LeftMarginButton, TopMarginButton};
}

// A write changes nothing the operator can see on the page: a box says it reached the printer.
void StandardSettingsPage::showMarginsWritten(int type, qint32 left, qint32 top) {
    const QLocale locale = link.texts.numberLocale();
    const QString leftText = margins::formatTenths(left, locale);
    const QString topText = margins::formatTenths(top, locale);
    QString text;
    if (type == flow::LeftMargin)
        text = Text("String_LeftMarginWritten").arg(leftText);
    else if (type == flow::TopMargin)
        text = Text("String_TopMarginWritten").arg(topText);
    else
        text = Text("String_MarginsWritten").arg(leftText, topText);
    platform.dialogs.showMessage(MessageRequest{session.context.MessageBoxCaption, text, MessageButtons::Ok,
                                                MessageIcon::Information, QStringLiteral("OK"),
                                                Text("String_CancelButton")});
}
