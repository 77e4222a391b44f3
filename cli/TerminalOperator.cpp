/*
 * Turns the printer session's messages, prompts and waits into text on standard error.
 * showMessage() records each message, writes it, then settles a prompt in a fixed order: a cancel
 * already given, the --yes rule, whether a person can answer, and last the question itself. The
 * record fields tell afterwards which step gave Cancel; a cancel already given before the prompt
 * sets none of them. A drawn progress line is erased before a message or notice goes out, so the
 * two do not share a row.
 */
#include "cli/TerminalOperator.h"

#include "cli/CliTexts.h"

#include <QStringList>

namespace cli {

namespace {

QStringList textLines(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = plain.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines;
}

// Anything else means no, an empty line included; case and outer spaces do not matter, so " JA "
// is a yes.
bool isYes(const QString& answer) {
    const QString word = answer.trimmed().toLower();
    return word == QLatin1String("y") || word == QLatin1String("yes") || word == QLatin1String("j") ||
           word == QLatin1String("ja") || word == QLatin1String("ok");
}

} // namespace

TerminalOperator::TerminalOperator(Terminal& terminal, std::function<bool()> cancelled, Language language,
                                   const LangRes& tables)
    : terminal_(terminal), cancelled_(std::move(cancelled)), language_(language), tables_(tables) {}

void TerminalOperator::clearRecord() {
    shown.clear();
    declinedForPaper = false;
    unanswered = false;
    answeredCancel = false;
    progressUpdates = 0;
}

void TerminalOperator::clearProgressLine() {
    if (!lineDrawn_)
        return;
    terminal_.writeErr(QStringLiteral("\r\033[K"));
    lineDrawn_ = false;
}

MessageAnswer TerminalOperator::showMessage(const MessageRequest& request) {
    // Recorded before the quiet test, so a message that is not written still reaches the record.
    shown.append(request);
    if (quiet && request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    clearProgressLine();
    // The text as the window shows it, line by line; indentation inside the text is kept.
    QString body = request.text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (body.endsWith(QLatin1Char('\n')) || body.endsWith(QLatin1Char(' ')))
        body.chop(1);
    terminal_.writeErr(body + QLatin1Char('\n'));
    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;

    if (cancelRequested())
        return MessageAnswer::Cancel;
    if (assumeYes) {
        // Without a paperLoaded function the answer is Cancel, as with no paper.
        if (paperLoaded && paperLoaded())
            return MessageAnswer::Ok;
        declinedForPaper = true;
        return MessageAnswer::Cancel;
    }
    if (!terminal_.canAsk()) {
        unanswered = true;
        return MessageAnswer::Cancel;
    }
    const QString okText = request.okText.isEmpty() ? QStringLiteral("OK") : request.okText;
    const std::optional<QString> answer =
        terminal_.askLine(text(Msg::Continue, language_, {okText}, tables_));
    // Ctrl+C may come during the wait, so a yes counts only if no cancel was given meanwhile.
    if (answer && isYes(*answer) && !cancelRequested())
        return MessageAnswer::Ok;
    // End of input and Ctrl+C at the prompt end here too.
    answeredCancel = true;
    return MessageAnswer::Cancel;
}

QString TerminalOperator::progressLine(const ProgressRequest& progress, int columns) {
    const QStringList lines = textLines(progress.text);
    QStringList parts;
    // Five lines A to E become "A | D | E"; three or fewer are all kept.
    if (lines.size() >= 4)
        parts << lines.first() << lines[lines.size() - 2] << lines.last();
    else
        parts = lines;
    QString line = parts.join(QStringLiteral(" | "));
    if (progress.maximum > 0)
        line += QStringLiteral(" [%1%]").arg(qBound(0, progress.value * 100 / progress.maximum, 100));
    // The last column stays free so that the line does not wrap, since \r returns only within one
    // row. At 80 columns a longer line keeps 76 characters plus "..."; the floor of 10 keeps the
    // cut length positive.
    const int room = qMax(10, columns - 1);
    if (line.size() > room)
        line = line.left(room - 3) + QStringLiteral("...");
    return line;
}

void TerminalOperator::showProgress(const ProgressRequest& progress) {
    ++progressUpdates;
    if (quiet)
        return;
    // A notice is said once, as a message would be, whether or not a progress line is drawn.
    if (!progress.notice.isEmpty() && progress.notice != lastNotice_) {
        lastNotice_ = progress.notice;
        clearProgressLine();
        terminal_.writeErr(textLines(progress.notice).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    if (!terminal_.errIsTerminal())
        return;
    // Erasing to the row's end after the text removes the tail of a longer line drawn before.
    terminal_.writeErr(QStringLiteral("\r") + progressLine(progress, terminal_.errColumns()) +
                       QStringLiteral("\033[K"));
    lineDrawn_ = true;
}

void TerminalOperator::hideProgress() {
    clearProgressLine();
    lastNotice_.clear();
}

// Ctrl+C stays in force once given: it ends the command, not only the wait shown at the time.
bool TerminalOperator::cancelRequested() {
    return cancelled_ && cancelled_();
}

} // namespace cli
