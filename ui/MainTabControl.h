#pragma once

#include <QTabBar>
#include <QTabWidget>

class Form1;

// The tab strip on the left of the main window: fixed 150 x 63 items with horizontal captions.
// Every tab is painted by Form1::MainTabControl_DrawItem, which owns the look (colours by
// connection state); the bar itself only lays the items out.
class MainTabBar final : public QTabBar {
public:
    static constexpr int ItemWidth = 150;
    static constexpr int ItemHeight = 63;

    explicit MainTabBar(Form1& form, QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    Form1& form_;
};

// QTabWidget keeps setTabBar protected; this is the tab control that carries MainTabBar.
class MainTabWidget final : public QTabWidget {
public:
    explicit MainTabWidget(Form1& form, QWidget* parent = nullptr);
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
