/*
 * Creates the controls of the pages with the settings each kind needs, so that a page passes
 * little more than parent, object name and position. The creating functions send each new widget
 * through place, which names and positions it, and the parent passed in owns it. The other
 * functions change existing widgets: cell restyles a label for a grid, keepRadioGroupsInTabChain
 * manages focus, and the last two set captions and accessible names.
 */
#include "ui/PageControls.h"

#include "ui/Pictures.h"

#include <QtWidgets>

#include <algorithm>

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int width, int height) {
    auto* widget = place(new QLabel(parent), name, x, y, width, height);
    widget->setTextFormat(Qt::PlainText); // printers and files fill many of these
    widget->setText(text);
    return widget;
}

QLabel* picture(QWidget* parent, const char* name, const char* image, int x, int y, int width, int height) {
    auto* widget = place(new QLabel(parent), name, x, y, width, height);
    widget->setAlignment(Qt::AlignCenter);
    setSvgPictureWhenShown(widget, QStringLiteral(":/images/") + QLatin1String(image), QSize(width, height));
    return widget;
}

QFrame* panel(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* widget = place(new QFrame(parent), name, x, y, width, height);
    widget->setFrameShape(QFrame::NoFrame);
    return widget;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& title, int x, int y, int width,
                 int height) {
    return place(new QGroupBox(title, parent), name, x, y, width, height);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                    int height) {
    return place(new QPushButton(text, parent), name, x, y, width, height);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                    int height) {
    return place(new QRadioButton(text, parent), name, x, y, width, height);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                 int height) {
    return place(new QCheckBox(text, parent), name, x, y, width, height);
}

QComboBox* dropDown(QWidget* parent, const char* name, int x, int y, int width, int height, bool editable) {
    auto* widget = place(new QComboBox(parent), name, x, y, width, height);
    if (editable) {
        widget->setEditable(true);
        widget->setInsertPolicy(QComboBox::NoInsert); // typed text is no entry of the list
    }
    return widget;
}

QDoubleSpinBox* numberBox(QWidget* parent, const char* name, double minimum, double maximum, int x, int y,
                          int width, int height) {
    auto* widget = place(new QDoubleSpinBox(parent), name, x, y, width, height);
    widget->setLocale(QLocale::c()); // one decimal with a point, as the printer's values are read
    widget->setRange(minimum, maximum);
    widget->setSingleStep(0.1);
    widget->setDecimals(1);
    // The range is already in force, so zero is clamped to it: with a minimum of 1.0 the box
    // starts at 1.0.
    widget->setValue(0.0);
    return widget;
}

QPlainTextEdit* infoText(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* widget = place(new QPlainTextEdit(parent), name, x, y, width, height);
    widget->setReadOnly(true);
    widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    widget->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return widget;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const char* image, int x, int y, int width,
                           int height) {
    auto* widget = place(new QToolButton(parent), name, x, y, width, height);
    widget->setIcon(svgIcon(QStringLiteral(":/images/") + QLatin1String(image)));
    // Leaves three pixels free on each side of the picture: a 40 x 30 button gets a 34 x 24 icon.
    widget->setIconSize(QSize(width - 6, height - 6));
    widget->setAutoRaise(true);
    widget->setCursor(Qt::PointingHandCursor);
    return widget;
}

// The grid lines are not drawn: the grey frame shows through the one-pixel margins and gaps
// between opaque cells. The caller gets the layout, not the frame, and adds its labels there.
QGridLayout* borderedGrid(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* frame = place(new QFrame(parent), name, x, y, width, height);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(120, 120, 120));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    return grid;
}

QLabel* cell(QLabel* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // Without its own filled background the label would let the grey of the frame through, and the
    // lines of the grid would no longer stand out.
    widget->setAutoFillBackground(true);
    widget->setIndent(8);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    widget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return widget;
}

namespace {

// Tab reaches a radio group at its checked button and the arrow keys choose within the group.
// Qt drops the Tab stop of a group's buttons as they are checked and unchecked in code, which
// left whole groups out of the Tab chain: the checked one gets it back after every change.
void tabStopOnCheckedRadio(QWidget* group) {
    // Direct children only, so buttons inside a nested container count as a group of their own.
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    // With no button checked, all of them keep the Tab stop, or the group could not be reached by
    // Tab. With the second of three checked, only that one gets StrongFocus and the others take
    // focus by click alone.
    const bool anyChecked =
        std::any_of(buttons.begin(), buttons.end(), [](auto* b) { return b->isChecked(); });
    for (QRadioButton* button : buttons)
        button->setFocusPolicy(button->isChecked() || !anyChecked ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

void keepRadioGroupsInTabChain(QWidget* widget) {
    for (QRadioButton* button : widget->findChildren<QRadioButton*>()) {
        // A switch toggles two buttons and so runs this twice, which does no harm as each run
        // works from the current states. Buttons created after this call are not connected.
        QObject::connect(button, &QAbstractButton::toggled, button,
                         [button] { tabStopOnCheckedRadio(button->parentWidget()); });
        // Sets the starting state, since no toggle may come before the first Tab.
        tabStopOnCheckedRadio(button->parentWidget());
    }
}

// A control that is neither a label nor a button is left unchanged, without any report.
void setCaption(QWidget* control, const QString& text) {
    const QString shown = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (auto* caption = qobject_cast<QLabel*>(control))
        caption->setText(shown);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(shown);
}

// Call this after the list was made editable: a text field created later does not get the name.
void setAccessibleNameOf(QWidget* control, const QString& name) {
    control->setAccessibleName(name);
    if (auto* list = qobject_cast<QComboBox*>(control); list && list->lineEdit())
        list->lineEdit()->setAccessibleName(name);
}
