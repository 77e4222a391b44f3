#include "ui/MainTabControl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

MainTabBar::MainTabBar(TabItemPainter paintItem, QWidget* parent)
    : QTabBar(parent), paintItem_(std::move(paintItem)) {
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
        paintItem_(painter, index, bounds, index == currentIndex());
        painter.restore();
    }
    if (hasFocus() && currentIndex() >= 0) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = tabRect(currentIndex()).adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The strip stands upright: Up and Down step along it to the next page that may be opened (Qt's
// bar takes Left and Right only).
void MainTabBar::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (step == 0 || event->modifiers() != Qt::NoModifier) {
        QTabBar::keyPressEvent(event);
        return;
    }
    for (int index = currentIndex() + step; index >= 0 && index < count(); index += step) {
        if (isTabEnabled(index)) {
            setCurrentIndex(index);
            break;
        }
    }
}

MainTabWidget::MainTabWidget(TabItemPainter paintItem, QWidget* parent) : QTabWidget(parent) {
    setTabBar(new MainTabBar(std::move(paintItem), this));
    setTabPosition(QTabWidget::West);
}

WizardTabWidget::WizardTabWidget(QWidget* parent) : QTabWidget(parent) {}

void WizardTabWidget::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (control &&
        (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        event->ignore(); // on to the parents: the main tab control takes it
        return;
    }
    QTabWidget::keyPressEvent(event);
}
