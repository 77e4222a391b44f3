#pragma once

#include <QString>

class QLabel;

// Sets the label's text and, when it changed, tells screen readers to say it: a state or an error
// that appears where the operator is not looking. The same text set again says nothing.
void announceText(QLabel* label, const QString& text);
