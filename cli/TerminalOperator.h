#pragma once

// The printer session's operator on a terminal: messages go to standard error, an OK/Cancel
// prompt is answered by the person at the terminal or, with --yes, by the state of the paper,
// the progress of a wait is one line redrawn on standard error when that is a terminal, and
// Cancel is Ctrl+C.

#include "cli/CliTexts.h"
#include "cli/Terminal.h"
#include "platform/Operator.h"

#include <QList>

#include <functional>

namespace cli {

class TerminalOperator final : public Operator {
public:
    // `cancelled` says whether the operator asked to stop (Ctrl+C); `language` picks the prompt.
    TerminalOperator(Terminal& terminal, std::function<bool()> cancelled, Language language,
                     const LangRes& tables = standardTables());

    MessageAnswer showMessage(const MessageRequest& request) override;
    void showProgress(const ProgressRequest& progress) override;
    void hideProgress() override;
    bool cancelRequested() override;
    void beginWait() override {}
    void endWait() override {}

    // --yes: an OK/Cancel prompt is answered OK when paper is loaded, Cancel otherwise.
    bool assumeYes = false;
    std::function<bool()> paperLoaded;
    // --quiet: only the messages that ask something are written; notices and progress are not.
    bool quiet = false;

    // What happened since the last clearRecord(), for the exit status.
    QList<MessageRequest> shown;
    bool declinedForPaper = false; // --yes without paper
    bool unanswered = false;       // a prompt with nobody to answer it
    bool answeredCancel = false;   // the person answered Cancel
    int progressUpdates = 0;
    void clearRecord();

    // The progress line, from a progress text: the first line, then the last two (state and
    // elapsed time) when there are more; cut to `columns`.
    static QString progressLine(const ProgressRequest& progress, int columns);

private:
    void clearProgressLine();

    Terminal& terminal_;
    std::function<bool()> cancelled_;
    Language language_;
    const LangRes& tables_;
    bool lineDrawn_ = false;
    QString lastNotice_; // of the wait shown
};

} // namespace cli
