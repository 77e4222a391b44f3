#pragma once

// The kinds of control the pages are built from, each named and placed in pixels relative to its
// parent, as technicians know the window from the manuals' screenshots.

#include <QString>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

template <class W> W* place(W* widget, const char* name, int x, int y, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int width, int height);
// A picture of ours (":/images/IMAGE"), drawn when its page first shows.
QLabel* picture(QWidget* parent, const char* name, const char* image, int x, int y, int width, int height);
QFrame* panel(QWidget* parent, const char* name, int x, int y, int width, int height);
QGroupBox* group(QWidget* parent, const char* name, const QString& title, int x, int y, int width,
                 int height);
QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                    int height);
QRadioButton* radio(QWidget* parent, const char* name, const QString& text, int x, int y, int width,
                    int height);
QCheckBox* check(QWidget* parent, const char* name, const QString& text, int x, int y, int width, int height);
QComboBox* dropDown(QWidget* parent, const char* name, int x, int y, int width, int height,
                    bool editable = false);
// One decimal, in millimetres.
QDoubleSpinBox* numberBox(QWidget* parent, const char* name, double minimum, double maximum, int x, int y,
                          int width, int height);
QPlainTextEdit* infoText(QWidget* parent, const char* name, int x, int y, int width, int height);
QToolButton* pictureButton(QWidget* parent, const char* name, const char* image, int x, int y, int width,
                           int height);
// A bordered table: a frame of grid lines with a white cell per label.
QGridLayout* borderedGrid(QWidget* parent, const char* name, int x, int y, int width, int height);
QLabel* cell(QLabel* widget);
// Tab reaches each radio group below `widget` at its checked button, however it was checked.
void keepRadioGroupsInTabChain(QWidget* widget);
// A caption of the string tables on a label or a button, with its line breaks.
void setCaption(QWidget* control, const QString& text);
// What a screen reader says for a control whose caption is elsewhere or nowhere; an editable
// list's text field is an accessible object of its own and is named too.
void setAccessibleNameOf(QWidget* control, const QString& name);
