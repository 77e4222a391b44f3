/*
 * Plays a printer at the level of its byte stream. receive() feeds bytes to takeByte(), a state
 * machine in which an open escape sequence comes first and the mode (job control lines, command
 * frame or page data) decides the rest. A finished command goes through runCommand(), which asks
 * the replay for a recorded answer and lets runModelCommand() change the model. Replies are queued
 * as timed chunks; the caller collects them with takeReply(), checks takeReset() for a broken
 * connection and learns from replyDueIn() how long to wait.
 */
#include "sim/VirtualPrinter.h"

#include "sim/FrameBytes.h"

#include <algorithm>
#include <limits>

namespace sim {

namespace {

constexpr int MaxCommandLength = 1024;
constexpr int MaxStackDepth = 64;
constexpr int OversizeReplyLength = 300;

// Parsed as 64 bits and then range-checked, so 2147483648 is refused instead of wrapping to a
// negative number. Empty text gives nullopt too.
std::optional<qint32> parseInt32(const QByteArray& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

// Strips one pair of quotes, and only when both are there; a lone quote stays in the text.
QByteArray unquoted(QByteArray text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.mid(1, text.size() - 2);
    return text;
}

// Expects the final in upper case; takeByte() converts a lower-case one before endEscape() passes
// it here.
bool isDataEscape(char param, char group, char final) {
    // By the page language's convention "W" means that the value counts data bytes to follow;
    // raster rows also come as "*b#V" and transparent data as "&p#X".
    if (final == 'W')
        return true;
    if (param == '*' && group == 'b' && final == 'V')
        return true;
    return param == '&' && group == 'p' && final == 'X';
}

} // namespace

VirtualPrinter::VirtualPrinter(Clock& clock) : model_(clock) {}

// Both callbacks capture this, so the printer must stay where it is while a replay is set. Without
// a replay the device-ID hook is cleared, as it would otherwise call through a null replay_.
void VirtualPrinter::play(std::unique_ptr<Replay> replay) {
    replay_ = std::move(replay);
    if (!replay_) {
        model_.recordedDeviceId = nullptr;
        return;
    }
    replay_->log = [this](const QString& line) { note(line); };
    model_.recordedDeviceId = [this] { return replay_->deviceId(model_.now()); };
}

void VirtualPrinter::note(const QString& line) {
    if (log)
        log(line);
}

// ---------------------------------------------------------------- byte stream

void VirtualPrinter::receive(const QByteArray& bytes) {
    // A printer that is off drops the bytes unparsed, leaving the parser's state as it was.
    if (!model_.poweredOn())
        return;
    if (jobOpen_ && !model_.receivingJobData()) {
        // Cancelled, timed out or refused while busy: what still comes of it is parsed, not printed.
        jobOpen_ = false;
        jobBracketed_ = false;
    }
    if (jobOpen_)
        model_.noteJobData();
    // Taken before the loop: the replay sees the whole buffer first, while mode_ and escape_ still
    // describe the state at its start.
    const bool betweenFrames = mode_ != Mode::Command && escape_ == Escape::None;
    const qsizetype replayedJobEnd = replay_ ? replay_->jobBytes(bytes, betweenFrames, model_.now()) : 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Set for each byte parsed, so a command counts as the job's when its closing ";" lies in
        // the job's part of the buffer.
        inReplayedJob_ = i < replayedJobEnd;
        if (skipData_ > 0) {
            // Data bytes are jumped over unparsed, since they may contain Esc or ";" by chance.
            // With 80 to skip and 50 left in the buffer, 50 are taken now and 30 from the next
            // call. The loop's own increment accounts for the "- 1".
            const qint64 take = std::min<qint64>(skipData_, bytes.size() - i);
            skipData_ -= take;
            jobBytes_ += take;
            i += take - 1;
            continue;
        }
        takeByte(bytes[i]);
    }
}

void VirtualPrinter::takeByte(char byte) {
    if (jobOpen_ && mode_ != Mode::Command)
        ++jobBytes_;
    if (escape_ == Escape::Started) {
        const auto c = static_cast<unsigned char>(byte);
        // A character from "!" to "/" opens a sequence with parameters; with another byte the
        // sequence is complete after two.
        if (c >= 0x21 && c <= 0x2F) {
            escape_ = Escape::Parameterized;
            escParam_ = byte;
            escGroup_ = 0;
            escValue_.clear();
        } else {
            escape_ = Escape::None;
            if (byte == 'E')
                note(QStringLiteral("printer reset"));
        }
        return;
    }
    if (escape_ == Escape::Parameterized) {
        const auto c = static_cast<unsigned char>(byte);
        if ((byte >= '0' && byte <= '9') || byte == '+' || byte == '-' || byte == '.') {
            escValue_ += byte;
        } else if (c >= 0x60 && c <= 0x7E && escGroup_ == 0 && escValue_.isEmpty()) {
            escGroup_ = byte;
        } else if (c >= 0x60 && c <= 0x7E) {
            endEscape(static_cast<char>(c - 0x20)); // a lower-case final joins the next parameter
            // endEscape() closes the sequence itself when data bytes follow; otherwise the next
            // parameter starts with an empty value but keeps the same parameter character and
            // group.
            if (escape_ == Escape::Parameterized)
                escValue_.clear();
        } else if (c >= 0x40 && c <= 0x5E) {
            // An upper-case final ends the sequence, so the state is closed before its meaning is
            // acted on.
            escape_ = Escape::None;
            endEscape(byte);
        } else {
            escape_ = Escape::None;
        }
        return;
    }
    if (byte == frame::Esc) {
        if (mode_ == Mode::Command) {
            // A frame cut short: the unfinished command is dropped.
            command_.clear();
            commandTooLong_ = false;
            mode_ = modeBeforeCommand_;
        }
        // A job control line interrupted by Esc is dropped without being acted on.
        inPjlLine_ = false;
        escape_ = Escape::Started;
        return;
    }
    switch (mode_) {
    case Mode::Command:
        // The command runs only here, at its ";". One that outgrew the limit is skipped whole, as
        // running its first 1024 bytes could mean something else.
        if (byte == ';') {
            if (!commandTooLong_)
                runCommand(command_);
            else
                note(QStringLiteral("command longer than %1 bytes ignored").arg(MaxCommandLength));
            command_.clear();
            commandTooLong_ = false;
        } else if (byte != '\0') {
            if (command_.size() < MaxCommandLength)
                command_ += byte;
            else
                commandTooLong_ = true;
        }
        break;
    case Mode::Pcl:
        // Form feeds are the page count that endJob() reports to the model.
        if (byte == '\f')
            ++jobPages_;
        break;
    case Mode::Neutral:
        if (inPjlLine_) {
            // Either line end closes the line; the second byte of a CR LF pair then falls between
            // lines and is ignored.
            if (byte == '\n' || byte == '\r') {
                inPjlLine_ = false;
                const QByteArray line = pjlLine_.trimmed();
                note(QStringLiteral("job control: %1").arg(QString::fromLatin1(line)));
                if (line.toUpper().startsWith("@PJL ENTER LANGUAGE")) {
                    beginJob();
                    mode_ = Mode::Pcl;
                }
            } else if (pjlLine_.size() < MaxCommandLength) {
                pjlLine_ += byte;
            }
        } else if (byte == '@') {
            inPjlLine_ = true;
            pjlLine_ = "@";
        }
        break;
    }
}

void VirtualPrinter::endEscape(char final) {
    if (escParam_ == '%' && final == 'P' && escValue_.isEmpty()) {
        escape_ = Escape::None;
        // Never Mode::Command: the Esc that began this sequence has already left any open frame.
        // The closing command or a later Esc returns to this mode, so a frame inside page data
        // resumes the page data.
        modeBeforeCommand_ = mode_;
        mode_ = Mode::Command;
        command_.clear();
        commandTooLong_ = false;
        return;
    }
    if (escParam_ == '%' && final == 'X' && escValue_ == frame::UniversalExitValue) {
        escape_ = Escape::None;
        // Outside page data the exit sequence changes nothing. A job opened by
        // "fm.multiple_logical_pages_on" survives it and ends with the matching "off" command.
        if (mode_ == Mode::Pcl) {
            mode_ = Mode::Neutral;
            if (jobOpen_ && !jobBracketed_)
                endJob();
        }
        return;
    }
    // Data counts matter only in page data. An unreadable, zero or negative count skips nothing,
    // but the sequence is closed all the same.
    if (mode_ == Mode::Pcl && isDataEscape(escParam_, escGroup_, final)) {
        bool ok = false;
        const qint64 count = escValue_.toLongLong(&ok);
        if (ok && count > 0)
            skipData_ = count;
        escape_ = Escape::None;
    }
}

// ---------------------------------------------------------------- jobs

void VirtualPrinter::beginJob() {
    // A bracketed job is already open when its language line arrives, so the second call must not
    // reset its page count or start it again in the model.
    if (jobOpen_)
        return;
    jobOpen_ = true;
    jobPages_ = 0;
    const bool started = model_.beginPrintJob();
    note(started ? QStringLiteral("print job started") : QStringLiteral("print job received while busy"));
}

void VirtualPrinter::endJob() {
    if (!jobOpen_)
        return;
    jobOpen_ = false;
    jobBracketed_ = false;
    ++jobsPrinted_;
    // A job without a form feed still counts as one page.
    model_.endPrintJobData(std::max(1, jobPages_));
    note(QStringLiteral("print job data complete (%1 bytes)").arg(jobBytes_));
}

// ---------------------------------------------------------------- commands

void VirtualPrinter::reply(const QByteArray& value) {
    if (suppressReplies_)
        return;
    const ReplyFaults& faults = model_.replyFaults;
    if (faults.missing)
        return;
    QByteArray bytes = value;
    if (!faults.noTerminator)
        bytes += ';';
    // The padding follows the terminator and brings the reply to 300 bytes, the ";" included.
    if (faults.oversize && bytes.size() < OversizeReplyLength)
        bytes += QByteArray(OversizeReplyLength - bytes.size(), ' ');
    const qint64 readyAt = model_.now() + std::max(0, faults.delayMs);
    if (faults.resetMidReply && bytes.size() > 1) {
        // The pause lets the first half arrive on its own before the reset.
        replies_.append({bytes.left(bytes.size() / 2), readyAt});
        replies_.append({QByteArray(), readyAt + std::max(20, faults.splitMs), true});
    } else if (faults.trickleMs > 0) {
        // One chunk per byte: with 10 ms, the five bytes of "1234;" come due at 0, 10, 20, 30 and
        // 40 ms after readyAt.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            replies_.append({bytes.mid(i, 1), readyAt + i * faults.trickleMs});
    } else if (faults.splitMs > 0 && bytes.size() > 1) {
        // An odd length puts the extra byte in the second part: "1234;" goes out as "12" and
        // "34;".
        const qsizetype half = bytes.size() / 2;
        replies_.append({bytes.left(half), readyAt});
        replies_.append({bytes.mid(half), readyAt + faults.splitMs});
    } else {
        replies_.append({bytes, readyAt});
    }
}

void VirtualPrinter::runCommand(const QByteArray& rawText) {
    const QByteArray text = rawText.trimmed();
    const qsizetype blank = text.indexOf(' ');
    const QByteArray keyword = blank < 0 ? text : text.left(blank);
    const QByteArray argument = blank < 0 ? QByteArray() : text.mid(blank + 1).trimmed();
    note(QStringLiteral("command: %1;").arg(QString::fromLatin1(rawText)));

    // The closing command only restores the mode: it is neither listed in commands_ nor shown to
    // the replay.
    if (keyword == frame::CommandModeQuit) {
        mode_ = modeBeforeCommand_;
        return;
    }
    commands_.append(QString::fromLatin1(rawText) + QLatin1Char(';'));

    std::optional<Replay::Answer> played;
    // Commands inside a recorded job are left out because the replay accounts for them as job
    // bytes; matching them as well would put it out of step.
    if (replay_ && !inReplayedJob_)
        played = replay_->command(text + ';', model_.now());
    // The model still takes the command's effect; a recorded answer stands in for its reply.
    suppressReplies_ = played.has_value();
    runModelCommand(keyword, argument);
    suppressReplies_ = false;
    // Queued directly, not through reply(), so the recorded bytes go out unchanged, with no ";"
    // added and no fault applied. A matched command recorded without a reply stays silent.
    if (played && played->replies) {
        replies_.append({played->reply, model_.now()});
        // A recorded reset: the pause lets the bytes before it arrive on their own, as the fault does.
        if (played->resets)
            replies_.append({QByteArray(), model_.now() + 20, true});
    }
}

// An unknown keyword has no effect and gets no reply.
void VirtualPrinter::runModelCommand(const QByteArray& keyword, const QByteArray& argument) {
    if (keyword == "fm.push_value") {
        // A value that does not parse, or comes when the stack is full, is dropped without a
        // reply.
        if (const auto value = parseInt32(argument); value && stack_.size() < MaxStackDepth)
            stack_.append(*value);
    } else if (keyword == "fm.pop") {
        if (!stack_.isEmpty())
            stack_.removeLast();
    } else if (keyword == "fm.flow") {
        const auto number = parseInt32(argument);
        if (number)
            runFlow(*number);
    } else if (keyword == "fm.get_variable") {
        const auto number = parseInt32(argument);
        // runFlow() leaves its result in this variable, so a program runs the flow first and then
        // asks for it here. Other numbers read as 0.
        reply(number && *number == 343 ? QByteArray::number(variable343_) : QByteArray("0"));
    } else if (keyword == "udw.get_fw_rev") {
        reply(model_.firmwareRevision.toLatin1());
    } else if (keyword == "nca.get_ip_addr") {
        reply(argument == "ETH0" ? model_.ipAddress.toLatin1() : QByteArray("ERROR"));
    } else if (keyword == "nca.get_mac_addr") {
        reply(argument == "ETH0" ? model_.macAddress.toLatin1() : QByteArray("ERROR"));
    } else if (keyword == "nca.set_ip_addr") {
        // Only noted here; the address in use changes with "nca.reset_adaptors", so that a program
        // can still read the old one in between.
        const QList<QByteArray> parts = argument.split(',');
        if (parts.size() == 4 && parts[0].trimmed() == "ETH0" && parts[1].trimmed() == "PROT_IPV4")
            model_.pendingAddress = {QString::fromLatin1(unquoted(parts[2])),
                                     QString::fromLatin1(unquoted(parts[3]))};
    } else if (keyword == "nca.reset_adaptors") {
        if (model_.applyPendingAddress()) {
            note(QStringLiteral("network address now %1 mask %2").arg(model_.ipAddress, model_.subnetMask));
            if (onAddressChanged)
                onAddressChanged(model_.ipAddress, model_.subnetMask);
        }
    } else if (keyword == "uifp.multi_button_push") {
        // Text that is no number becomes -1, which matches no button.
        const auto button = parseInt32(argument).value_or(-1);
        if (button == 3 || button == 146)
            model_.startAlignment(button == 3 ? 1 : 2);
        else if (button == 18 || button == 240)
            model_.startReport();
    } else if (keyword == "ds2.get") {
        const auto key = parseInt32(argument).value_or(-1);
        if (key == 70197)
            reply(QByteArray::number(model_.alignment1Result));
        else if (key == 71462)
            reply(QByteArray::number(model_.alignment2Result));
        else
            reply("ERROR");
    } else if (keyword == "ds2.get_sim_array") {
        const QList<QByteArray> parts = argument.split(',');
        // Both numbers must be present: "71578,2" reads the third intensity, while a missing or
        // unreadable part becomes -1 and ends in "ERROR".
        const qint32 array = parts.size() == 2 ? parseInt32(parts[0]).value_or(-1) : -1;
        const qint32 index = parts.size() == 2 ? parseInt32(parts[1]).value_or(-1) : -1;
        if (array == 71578 && index >= 0 && index < 4)
            reply(QByteArray::number(model_.cleaningIntensities[index]));
        else
            reply("ERROR");
    } else if (keyword == "fm.multiple_logical_pages_on") {
        beginJob();
        jobBracketed_ = true;
    } else if (keyword == "fm.multiple_logical_pages_off") {
        endJob();
    }
}

void VirtualPrinter::runFlow(int number) {
    if (number != 451)
        return;
    // The stack is replaced by the one status value, so the "fm.pop;" that follows has something
    // to remove.
    if (stack_.size() < 4) {
        stack_.clear();
        stack_.append(-1);
        note(QStringLiteral("flow 451 without its four values"));
        return;
    }
    // Popped in reverse of the pushes: pushing 1, 5, 6, 7 gives selector 1 and calls setMargins(5,
    // 6, 7). Four values go and one status comes back, so the stack cannot outgrow its limit here.
    const qint32 c = stack_.takeLast();
    const qint32 b = stack_.takeLast();
    const qint32 a = stack_.takeLast();
    const qint32 selector = stack_.takeLast();
    bool ok = true;
    switch (selector) {
    case 1:
        ok = model_.setMargins(a, b, c);
        variable343_ = ok ? 0 : -1;
        break;
    case 2:
        variable343_ = model_.marginWord();
        break;
    case 3:
        ok = model_.setSetting(a, b);
        variable343_ = ok ? 0 : -1;
        break;
    case 4:
        variable343_ = model_.settingsWord();
        break;
    case 6:
        variable343_ = model_.flowRevisionWord();
        break;
    case 7:
        if (a == 4) {
            model_.skewMotorStalled = false;
            ++model_.skewRecoveries;
        }
        variable343_ = 0;
        break;
    case 9:
        // a and b each carry two 12-bit numbers. With a = 0x2001 and b = 0x4003 the call is
        // startCleaning(1, 4, 3, 2).
        ok = model_.startCleaning(a & 0xFFF, (b >> 12) & 0xFFF, b & 0xFFF, (a >> 12) & 0xFFF);
        variable343_ = ok ? 0 : -1;
        break;
    case 10:
        variable343_ = model_.pageCount;
        break;
    case 255:
        variable343_ = model_.sourceRevision;
        break;
    default:
        // An unknown selector fails through the status alone; variable343_ keeps its earlier
        // value.
        ok = false;
        break;
    }
    stack_.append(ok ? 0 : -1); // the flow's status, which "fm.pop;" removes
}

// ---------------------------------------------------------------- replies

QByteArray VirtualPrinter::takeReply(int maxBytes) {
    QByteArray out;
    const qint64 now = model_.now();
    // Stops at the first chunk that is not due, even if a later one is, so the bytes keep their
    // order. A reset is left in the queue for takeReset(), and a chunk cut by maxBytes keeps its
    // remainder at the front.
    while (!replies_.isEmpty() && out.size() < maxBytes && replies_.front().readyAt <= now &&
           !replies_.front().reset) {
        Chunk& chunk = replies_.front();
        const qsizetype take = std::min<qsizetype>(chunk.bytes.size(), maxBytes - out.size());
        out += chunk.bytes.left(take);
        chunk.bytes.remove(0, take);
        if (chunk.bytes.isEmpty())
            replies_.removeFirst();
    }
    return out;
}

bool VirtualPrinter::takeReset() {
    // True only once everything queued before the reset has been taken, so the caller should drain
    // takeReply() first.
    if (replies_.isEmpty() || !replies_.front().reset || replies_.front().readyAt > model_.now())
        return false;
    replies_.clear(); // whatever followed is lost with the connection
    return true;
}

qint64 VirtualPrinter::replyDueIn() {
    // -1 means nothing is queued, 0 that the front entry is due now. A pending reset counts as an
    // entry too.
    if (replies_.isEmpty())
        return -1;
    return std::max<qint64>(0, replies_.front().readyAt - model_.now());
}

} // namespace sim
