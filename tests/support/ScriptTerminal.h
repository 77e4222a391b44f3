#pragma once

// A terminal for the tests: records what the tool wrote and answers prompts from a script.

#include "cli/Terminal.h"

#include <QStringList>

#include <deque>

struct ScriptTerminal final : cli::Terminal {
    void writeOut(const QString& text) override { out += text; }
    void writeErr(const QString& text) override { err += text; }
    bool errIsTerminal() override { return errTty; }
    int errColumns() override { return 100; }
    bool canAsk() override { return askable; }
    std::optional<QString> askLine(const QString& prompt) override { return answer(prompt); }
    std::optional<QString> askSecret(const QString& prompt) override {
        ++secretsAsked;
        return answer(prompt);
    }
    std::optional<QByteArray> readInput(qint64 limit) override {
        if (!input)
            return std::nullopt;
        return input->left(limit + 1);
    }

    QString out;
    QString err;
    bool errTty = false;
    bool askable = false;
    std::deque<QString> answers;     // empty: end of input
    std::optional<QByteArray> input; // standard input to its end; nullopt: it cannot be read
    QStringList prompts;
    int secretsAsked = 0;

private:
    std::optional<QString> answer(const QString& prompt) {
        prompts << prompt;
        err += prompt;
        if (answers.empty())
            return std::nullopt;
        QString next = answers.front();
        answers.pop_front();
        return next;
    }
};
