/*
 * Links the margin page's widgets to the session's margin functions. A handler reads its widgets
 * in the window, copies the values into a lambda and hands that to toSession; answers come back
 * through toWindow or through the Margins signals that setupFunctionControls follows. The
 * session's lambdas therefore carry plain values and leave the widgets alone. Margins travel as
 * whole tenths of a millimetre, while the fields show millimetres. The wizard offers Next only
 * after a read or write has succeeded.
 */
#include "app/Form1.h"
#include "functions/FlowRequest.h"
#include "functions/MarginWord.h"
#include "session/PrinterSession.h"
#include "ui/SessionSignals.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <utility>

namespace {

// Called in the lambdas' capture lists, so the field is read at the click and the session receives
// a number, not a widget.
qint32 fieldTenths(const QDoubleSpinBox* field) {
    return margins::toTenths(field->value());
}

// The page picture sits 25 pixels in and moves one pixel per whole millimetre.
int pagePictureOffset(double millimetres) {
    // trunc cuts towards zero: 2.7 gives 27, -2.7 gives 23, and everything between -1 and 1 leaves
    // the picture at 25.
    return 25 + int(std::trunc(millimetres));
}

// At exactly zero both arrows are hidden.
void showArrows(double value, QLabel* positive, QLabel* negative) {
    positive->setVisible(value > 0);
    negative->setVisible(value < 0);
}

} // namespace

// ----------------------------------------------------------------------- application list

void Form1::App_CopyAppListToEditList() {
    // The list belongs to the session's thread: read there, shown here.
    PrinterSession* s = &session;
    // Two hops: the inner capture calls editableApplications() on the session's side, and only the
    // finished list of names crosses to the window.
    toSession([this, s] {
        toWindow([this, names = s->margins.editableApplications()] {
            // Emptied first, because this runs each time editing is switched on and would
            // otherwise repeat the names.
            AppListEditComboBox->clear();
            AppListEditComboBox->addItems(names);
        });
    }, SessionThread::AtStop::Run);
}

void Form1::App_AppListComboAddItem() {
    PrinterSession* s = &session;
    toSession([this, s, name = AppListEditComboBox->currentText()] {
        // If the session turns the name down, nothing in the window changes: the edit panel stays
        // open with the typed text.
        if (!s->margins.App_AppListComboAddItem(name))
            return;
        toWindow([this, name] {
            AppListEditComboBox->addItem(name);
            // Unchecking runs ApplistEditCheckBox_CheckedChanged, which hides the panel and ends
            // editing of the list.
            ApplistEditCheckBox->setChecked(false);
            AppListEditComboBox->setCurrentIndex(-1);
        });
    }, SessionThread::AtStop::Run);
}

void Form1::App_AppListComboDeleteItem() {
    const QString name = AppListEditComboBox->currentText();
    // Only a name chosen from the list removes a list entry; a typed name only loses its margins.
    const int chosen = AppListEditComboBox->currentIndex();
    // Typing into an editable list leaves its current index on the earlier choice, so the index
    // alone is not enough. With "A" chosen and "AB" typed, the texts differ and listed is false.
    const bool listed = chosen >= 0 && AppListEditComboBox->itemText(chosen) == name;
    if (listed)
        AppListEditComboBox->removeItem(AppListEditComboBox->findText(name));
    ApplistEditCheckBox->setChecked(false);
    // The handler of the check box has normally ended editing by now, and the text field went with
    // it; this clears the text only if the list is still editable.
    if (AppListEditComboBox->isEditable())
        AppListEditComboBox->setEditText(QString());
    AppListEditComboBox->setCurrentIndex(-1);
    PrinterSession* s = &session;
    // The window has already dropped the entry and does not wait for an answer, unlike adding,
    // where the session decides first. The name was read before the list was reset above.
    toSession([s, name, listed] { s->margins.App_AppListComboDeleteItem(name, listed); },
              SessionThread::AtStop::Run);
}

// ----------------------------------------------------------------------------- the wizard

void Form1::App_MarginMenuNext() {
    // The steps run ReadTabPage, SetTabPage, ListTabPage. Next is hidden on arrival at each step;
    // on SetTabPage a successful write shows it again. On the last step neither branch applies.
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

// Going back hides Next as well, so the operator has to read or write again before moving on. Back
// stays visible on SetTabPage because ReadTabPage still lies before it.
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
    PrinterSession* s = &session;
    // The source and the name are fixed at the click; changing the page while the request waits
    // does not alter it.
    toSession([this, s, application = AppRadioButton->isChecked(), name = AppListComboBox->currentText()] {
        if (s->margins.App_MarginRead(application, name))
            toWindow([this] { NextButton->show(); });
    });
}

void Form1::MarginWriteButton_Click() {
    PrinterSession* s = &session;
    // After a failed write Next is left as it was, so a first failure keeps the operator on this
    // step.
    toSession([this, s, left = fieldTenths(LeftMarginUpDown), top = fieldTenths(TopMarginUpDown)] {
        if (s->margins.App_SetMarginsToPrinter(flow::BothMargins, left, top))
            toWindow([this] { NextButton->show(); });
    });
}

// Both radio buttons report here, so one switch between them can run this twice; each step may be
// repeated without harm. Next goes because the last read belonged to the other source.
void Form1::PrinterRadioButton_CheckedChanged() {
    AppMarginPanel->setVisible(AppRadioButton->isChecked());
    NextButton->hide();
    PrinterSession* s = &session;
    toSession([s] { s->margins.App_ResetMarginLabels(); });
}

void Form1::AppRadioButton_CheckedChanged() {
    PrinterRadioButton_CheckedChanged();
}

void Form1::AppListComboBox_SelectedIndexChanged() {
    // A built-in application is not in the save list, so findText gives -1 and the save list ends
    // up with no choice. AppListSaveButton_Click then passes an empty name.
    AppListSaveComboBox->setCurrentIndex(AppListSaveComboBox->findText(AppListComboBox->currentText()));
}

void Form1::LeftMarginUpDown_ValueChanged() {
    // move() sets both coordinates, so each of the two value handlers has to read both fields.
    MarginPageLabel->move(pagePictureOffset(LeftMarginUpDown->value()),
                          pagePictureOffset(TopMarginUpDown->value()));
    showArrows(LeftMarginUpDown->value(), RightPicBox, LeftPicBox);
}

void Form1::TopMarginUpDown_ValueChanged() {
    MarginPageLabel->move(pagePictureOffset(LeftMarginUpDown->value()),
                          pagePictureOffset(TopMarginUpDown->value()));
    // A larger top margin moves the picture down the window, so DownPicBox is the arrow for
    // positive values.
    showArrows(TopMarginUpDown->value(), DownPicBox, UpPicBox);
}

void Form1::ApplistEditCheckBox_CheckedChanged() {
    const bool editing = ApplistEditCheckBox->isChecked();
    ApplistComboEditPanel->setVisible(editing);
    MarginListCreateLabel->setVisible(editing);
    // The names come back by way of the session, so code after this call cannot count on the list
    // being filled yet.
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
    // Without a chosen application there is no name to file the margins under.
    const QString name =
        AppListSaveComboBox->currentIndex() < 0 ? QString() : AppListSaveComboBox->currentText();
    PrinterSession* s = &session;
    // Saves what the fields hold at the click, whether or not those values were ever written to
    // the printer.
    toSession([s, name, left = fieldTenths(LeftMarginUpDown), top = fieldTenths(TopMarginUpDown)] {
        s->margins.App_SaveMarginsToFile(name, left, top);
    }, SessionThread::AtStop::Run);
}
void Form1::NextButton_Click() {
    App_MarginMenuNext();
}
void Form1::BackButton_Click() {
    App_MarginMenuBack();
}
void Form1::LeftMarginButton_Click() {
    PrinterSession* s = &session;
    // Both values go along, and the first argument tells which margin is meant. The result is not
    // used here, so Next stays as it is; the message box comes from marginsWritten.
    toSession([s, left = fieldTenths(LeftMarginUpDown), top = fieldTenths(TopMarginUpDown)] {
        s->margins.App_SetMarginsToPrinter(flow::LeftMargin, left, top);
    });
}
void Form1::TopMarginButton_Click() {
    PrinterSession* s = &session;
    toSession([s, left = fieldTenths(LeftMarginUpDown), top = fieldTenths(TopMarginUpDown)] {
        s->margins.App_SetMarginsToPrinter(flow::TopMargin, left, top);
    });
}

// -------------------------------------------------------------------------------- set-up

void Form1::setupFunctionControls() {
    // A second pass would connect every signal again, and one click would then send two requests.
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

    // What the margins report.
    Margins* margins = &session.margins;
    follow(margins, &Margins::marginLabelsChanged, this, [this](const QString& left, const QString& top) {
        LeftMarginValLabel->setText(left);
        TopMarginValLabel->setText(top);
    });
    // 57 tenths become 5.7 in the field. A changed value fires valueChanged, so the page picture
    // and the arrows follow without further calls.
    follow(margins, &Margins::marginFieldsChanged, this, [this](qint32 leftTenths, qint32 topTenths) {
        LeftMarginUpDown->setValue(leftTenths / 10.0);
        TopMarginUpDown->setValue(topTenths / 10.0);
    });
    // setRange also pulls the current value inside: with -50 to 50 tenths, a field at 7.0 drops to
    // 5.0 and reports the change.
    follow(margins, &Margins::fieldRangeChanged, this, [this](qint32 lowTenths, qint32 highTenths) {
        for (QDoubleSpinBox* field : {LeftMarginUpDown, TopMarginUpDown})
            field->setRange(lowTenths / 10.0, highTenths / 10.0);
    });
    // The read list begins with the built-ins; the save list holds the operator's entries only.
    follow(margins, &Margins::applicationsAdded, this, [this](const QStringList& names) {
        // Both lists take the names in the same order; applicationRemoved relies on that to find a
        // row by its index.
        AppListComboBox->addItems(names);
        AppListSaveComboBox->addItems(names);
    });
    follow(margins, &Margins::applicationRemoved, this, [this](int index) {
        // The index counts the operator's entries only. With three built-ins, index 1 is row 4 of
        // the read list and row 1 of the save list.
        AppListComboBox->removeItem(int(Margins::builtInApplications().size()) + index);
        AppListSaveComboBox->removeItem(index);
    });
    // A write changes nothing the operator can see on the page: a box says it reached the printer.
    follow(margins, &Margins::marginsWritten, this, [this](int type, qint32 left, qint32 top) {
        // The decimal mark follows the language chosen in the window, not the system's.
        const QLocale locale(texts.SelectedLanguage == 1 ? QLocale::German : QLocale::English);
        const QString leftText = margins::formatTenths(left, locale);
        const QString topText = margins::formatTenths(top, locale);
        QString text;
        // Any type other than these two gets the text that names both margins.
        if (type == flow::LeftMargin)
            text = Text("String_LeftMarginWritten").arg(leftText);
        else if (type == flow::TopMargin)
            text = Text("String_TopMarginWritten").arg(topText);
        else
            text = Text("String_MarginsWritten").arg(leftText, topText);
        platform.dialogs.showMessage(MessageRequest{session.context.MessageBoxCaption, text, MessageButtons::Ok,
                                                    MessageIcon::Information, QStringLiteral("OK"),
                                                    Text("String_CancelButton")});
    });

    // The picture buttons carry no caption, so screen readers and tooltips need their names. The
    // language buttons are read directly: their own handler may run after this one.
    applyFunctionControlTexts();
    // One connection is enough: switching between the two languages toggles this button in either
    // direction.
    connect(ENRadioButton, &QAbstractButton::toggled, this, [this] { applyFunctionControlTexts(); });
}

void Form1::applyFunctionControlTexts() {
    // A checked button wins over SelectedLanguage, which may still hold the old language here.
    // SelectedLanguage counts only while neither button is checked.
    const bool english =
        ENRadioButton->isChecked() || (!DERadioButton->isChecked() && texts.SelectedLanguage == 0);
    const StringTable& table = texts.langRes[english ? 0 : 1];
    const std::pair<QAbstractButton*, const char*> names[] = {
        {PrinterIDRefreshButton, "String_PrinterIDRefreshButtonName"},
        {Advanced_logoutButton, "String_LogoutButtonName"},
    };
    for (const auto& [button, key] : names) {
        const QString text = table.GetString(QString::fromLatin1(key));
        button->setAccessibleName(text);
        button->setToolTip(text);
    }
}
