#pragma once

#include "app/Form1.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A small window above the main window while a scan waits: what it waits for and how far it is,
// with a Cancel button. Window-modal, so that the main window repaints but takes no clicks
// that would run into the scan; it runs no event loop of its own.
class Form1::ScanProgressWindow : public QWidget {
public:
    explicit ScanProgressWindow(Form1& owner);

    void setProgress(const QString& caption, const QString& text, int value, int maximum,
                     const QString& cancelText);
    bool cancelRequested() const { return cancelRequested_; }
    void start(); // clears a previous Cancel

    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override; // closing the window asks to cancel

private:
    bool cancelRequested_ = false;
};
