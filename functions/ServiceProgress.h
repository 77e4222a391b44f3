#pragma once

// The small window shown while a service routine waits on the printer: which routine, what the
// printer reports, how long it has run, and a way out. Not modal: the routine keeps running and
// notices the Cancel at its next step.

#include <QString>
#include <QWidget>

class StringTable;

class QLabel;
class QPushButton;

class ServiceProgress final : public QWidget {
public:
    // Object names, so that tests and scripts find the window and its button.
    static constexpr const char* WindowName = "ServiceProgress";
    static constexpr const char* CancelButtonName = "ServiceCancelButton";

    // texts: the string table of the window's language.
    ServiceProgress(QWidget* owner, const QString& caption, const QString& routineName,
                    const StringTable& texts);

    void showProgress(const QString& stateText, const QString& elapsedText);
    bool cancelRequested() const { return cancelRequested_; }

protected:
    void closeEvent(QCloseEvent* event) override; // closing the window counts as Cancel

private:
    QString statePrefix_;
    QString elapsedPrefix_;
    QLabel* stateLabel_;
    QLabel* elapsedLabel_;
    QPushButton* cancelButton_;
    bool cancelRequested_ = false;
};
