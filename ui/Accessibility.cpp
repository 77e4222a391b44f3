/*
 * Gives plain widgets a role for screen readers and announces changed label texts.
 * setAccessibleRole() stores the role as a dynamic property on the widget, and roleFactory() reads
 * it back when Qt asks for that widget's accessible interface.
 */
#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace {

constexpr char RoleProperty[] = "servokitAccessibleRole";
AccessibleEventSink eventSink = nullptr;

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    // A null result lets Qt try its other factories, so widgets without the property keep their
    // usual interface.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget* window, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
    window->setProperty(RoleProperty, int(role));
}

void announceText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    label->setText(text);
    // Clearing a label changes it silently: there is nothing to say.
    if (text.isEmpty())
        return;
    QAccessibleEvent alert(label, QAccessible::Alert);
    if (eventSink)
        eventSink(&alert);
    else
        QAccessible::updateAccessibility(&alert);
}

void setAccessibleEventSink(AccessibleEventSink sink) {
    eventSink = sink;
}
