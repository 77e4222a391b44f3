#pragma once

// Where the command-line tool writes and asks: the process's standard streams (PosixTerminal),
// or a test's script.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace cli {

class Terminal {
public:
    virtual ~Terminal() = default;
    virtual void writeOut(const QString& text) = 0; // standard output: results only
    virtual void writeErr(const QString& text) = 0; // standard error: messages, progress, trace
    // Standard error is a terminal: a progress line may be drawn over and over.
    virtual bool errIsTerminal() = 0;
    virtual int errColumns() = 0;
    // A person can answer: standard input and standard error are a terminal.
    virtual bool canAsk() = 0;
    // The answer line, without its line end; nullopt at end of input or on Ctrl+C.
    virtual std::optional<QString> askLine(const QString& prompt) = 0;
    // As askLine with the echo off, for a password.
    virtual std::optional<QString> askSecret(const QString& prompt) = 0;
    // Standard input to its end; the read stops once more than `limit` bytes came. nullopt for a
    // read error or Ctrl+C.
    virtual std::optional<QByteArray> readInput(qint64 limit) = 0;
};

class PosixTerminal final : public Terminal {
public:
    void writeOut(const QString& text) override;
    void writeErr(const QString& text) override;
    bool errIsTerminal() override;
    int errColumns() override;
    bool canAsk() override;
    std::optional<QString> askLine(const QString& prompt) override;
    std::optional<QString> askSecret(const QString& prompt) override;
    std::optional<QByteArray> readInput(qint64 limit) override;

    // Asked while a prompt waits for its line (Ctrl+C, the bound of --timeout): true ends the
    // prompt without an answer.
    std::function<bool()> stop;
};

// Ctrl+C: the first SIGINT or SIGTERM sets the flag that the operator's cancelRequested returns,
// so a routine ends the way the window's Cancel ends it (margins restored, printer told nothing
// more); the second one ends the process at once.
void installCancelHandler();
bool cancelSignalled();

} // namespace cli
