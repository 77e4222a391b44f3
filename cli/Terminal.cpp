#include "cli/Terminal.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace cli {

namespace {

// Set in the signal handler, on whichever thread the signal lands; read by the routine on its own.
std::atomic<bool> cancelFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

void onCancelSignal(int signal) {
    if (cancelFlag) {
        // A second Ctrl+C: the operator does not want to wait for the orderly end.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its handler runs, so it takes its default action, ending the
        // process, once the handler returns.
        std::raise(signal);
        return;
    }
    cancelFlag = 1;
}

// Loops because write may take only part of the bytes; a signal in between does not cut the text
// short.
void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Gives up silently, for example on a closed pipe, which arrives here as an error because
        // SIGPIPE is ignored.
        if (n <= 0)
            return;
        done += n;
    }
}

// Waits for standard input in slices, so that `stop` is seen within a tenth of a second.
bool waitForInput(const std::function<bool()>& stop) {
    for (;;) {
        if (cancelFlag || (stop && stop()))
            return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 100);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// One line from standard input; a signal ends the read (no SA_RESTART), which counts as no answer.
std::optional<QString> readLine(const std::function<bool()>& stop) {
    QByteArray line;
    for (;;) {
        char byte = 0;
        if (!waitForInput(stop))
            return std::nullopt;
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n < 0 || cancelFlag)
            return std::nullopt;
        if (n == 0)
            return line.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromLocal8Bit(line));
        if (byte == '\n')
            break;
        line.append(byte);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

} // namespace

void PosixTerminal::writeOut(const QString& text) {
    writeAll(STDOUT_FILENO, text.toLocal8Bit());
}

void PosixTerminal::writeErr(const QString& text) {
    writeAll(STDERR_FILENO, text.toLocal8Bit());
}

bool PosixTerminal::errIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int PosixTerminal::errColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool PosixTerminal::canAsk() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1;
}

std::optional<QString> PosixTerminal::askLine(const QString& prompt) {
    writeErr(prompt);
    return readLine(stop);
}

std::optional<QString> PosixTerminal::askSecret(const QString& prompt) {
    writeErr(prompt);
    termios saved{};
    const bool isTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::optional<QString> answer = readLine(stop);
    if (isTerminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return answer;
}

std::optional<QByteArray> PosixTerminal::readInput(qint64 limit) {
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR && !cancelFlag)
            continue;
        if (n < 0 || cancelFlag)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
        if (bytes.size() > limit)
            return bytes;
    }
}

void installCancelHandler() {
    struct sigaction action = {};
    action.sa_handler = onCancelSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a prompt's read ends on Ctrl+C
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool cancelSignalled() {
    return cancelFlag != 0;
}

} // namespace cli
