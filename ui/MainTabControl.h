#pragma once

#include <QTabBar>
#include <QTabWidget>

#include <functional>

// Paints one item of the strip: the window's shell owns the look (colours by connection state).
using TabItemPainter = std::function<void(QPainter& painter, int index, const QRect& bounds, bool selected)>;

// The tab strip on the left of the main window: fixed 150 x 63 items with horizontal captions,
// each painted by the shell; the bar lays the items out, takes Up and Down along the strip and
// marks the selected item while the strip has the focus.
class MainTabBar final : public QTabBar {
public:
    static constexpr int ItemWidth = 150;
    static constexpr int ItemHeight = 63;

    explicit MainTabBar(TabItemPainter paintItem, QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TabItemPainter paintItem_;
};

// QTabWidget keeps setTabBar protected; this is the tab control that carries MainTabBar.
class MainTabWidget final : public QTabWidget {
public:
    explicit MainTabWidget(TabItemPainter paintItem, QWidget* parent = nullptr);
};

// The margin wizard's steps: Next and Back switch them, so Ctrl+Tab and Ctrl+Page Up/Down are
// left to the main tab control, which switches the window's pages, instead of stepping into a
// hidden step.
class WizardTabWidget final : public QTabWidget {
public:
    explicit WizardTabWidget(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
