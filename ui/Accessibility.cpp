#include "ui/Accessibility.h"

#include <QAccessible>
#include <QLabel>

void announceText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    label->setText(text);
    if (text.isEmpty())
        return;
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
