#include "ui/MainTabControl.h"

#include "app/Form1.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QKeyEvent>
#include <QStylePainter>

MainTabBar::MainTabBar(Form1& form, QWidget* parent) : QTabBar(parent), form_(form) {
    setObjectName(QStringLiteral("MainTabBar"));
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setDrawBase(false);
}

QSize MainTabBar::tabSizeHint(int) const {
    return {ItemWidth, ItemHeight};
}
QSize MainTabBar::minimumTabSizeHint(int) const {
    return {ItemWidth, ItemHeight};
}

void MainTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    for (int index = 0; index < count(); ++index) {
        const QRect bounds = tabRect(index);
        // The owner drawing fills the whole item: a tab of the style's below it would never be
        // seen, and drawing one cost most of the first paint.
        painter.save();
        painter.setClipRect(bounds);
        form_.MainTabControl_DrawItem(painter, index, bounds, index == currentIndex());
        painter.restore();
    }
}

MainTabWidget::MainTabWidget(Form1& form, QWidget* parent) : QTabWidget(parent) {
    setTabBar(new MainTabBar(form, this));
    setTabPosition(QTabWidget::West);
}

WizardTabWidget::WizardTabWidget(QWidget* parent) : QTabWidget(parent) {}

void WizardTabWidget::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (control && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp ||
                    key == Qt::Key_PageDown)) {
        event->ignore(); // on to the parents: the main tab control takes it
        return;
    }
    QTabWidget::keyPressEvent(event);
}
