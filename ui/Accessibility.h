#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

// Sets the label's text and, when it changed, tells screen readers to say it: a state or an error
// that appears where the operator is not looking. The same text set again says nothing.
void announceText(QLabel* label, const QString& text);
// Where the announcements go: to the screen reader (nullptr), or to a listener of the tests.
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
void setAccessibleEventSink(AccessibleEventSink sink);

// The role screen readers are told for a window of ours that is a plain widget (Qt says "filler"
// for those): the main window is a frame, the progress window a dialog.
void setAccessibleRole(QWidget* window, QAccessible::Role role);
