#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
struct ProgressRequest;

// The one small window of every long wait (a LAN scan, a service routine): what the operation
// waits for, an optional bar and a Cancel. Not modal and without an event loop of its own: the
// operation keeps running and asks for the Cancel at its next step.
class ProgressWindow final : public QWidget {
    Q_OBJECT

public:
    // Object names, so that tests and scripts find the window and its button.
    static constexpr const char* WindowName = "ServiceProgress";
    static constexpr const char* CancelButtonName = "ServiceCancelButton";

    explicit ProgressWindow(QWidget* owner);

    // Shows the request, or updates the window when it is shown already.
    void showProgress(const ProgressRequest& request);
    // Hides the window; the next wait starts without a pending Cancel.
    void finish();
    bool cancelRequested() const { return cancelRequested_; }

    QLabel* textLabel = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancelButton = nullptr;

signals:
    // The operator asked to stop the wait shown (the button or closing the window).
    void cancelClicked();

protected:
    void closeEvent(QCloseEvent* event) override; // the operation decides when the window goes

private:
    void requestCancel();
    bool cancelRequested_ = false;
};
