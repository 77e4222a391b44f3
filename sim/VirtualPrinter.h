#pragma once

// One virtual printer: the model and the interpreter of what arrives on its ports. Bytes are fed
// as they arrive (USB writes, TCP blocks, print-job pieces); the interpreter keeps its place
// across calls, so a frame or a job may be split anywhere. Not thread-safe: a front end that
// serves it from another thread holds its own lock.

#include "sim/PrinterModel.h"
#include "sim/Replay.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace sim {

class VirtualPrinter {
public:
    explicit VirtualPrinter(Clock& clock);

    PrinterModel& model() { return model_; }

    // Bytes as they arrive on a port. A powered-off printer ignores them.
    void receive(const QByteArray& bytes);
    // Reply bytes that are ready by now, at most `maxBytes`; empty when none are ready.
    QByteArray takeReply(int maxBytes);
    // Milliseconds until the next reply byte is ready: 0 ready now, -1 nothing pending.
    qint64 replyDueIn();
    void clearReplies() { replies_.clear(); }
    // The reply stops here with a connection reset (fault.reset-mid-reply): true once the bytes
    // before it are taken and its time has come; the reset is then considered done.
    bool takeReset();

    // Every ";"-ended command, as received, in order ("udw.quit;" of the frames left out).
    QStringList commandsReceived() const { return commands_; }
    void clearCommandsReceived() { commands_.clear(); }
    // Print jobs whose data arrived completely and that the printer took (not cancelled first).
    int jobsPrinted() const { return jobsPrinted_; }
    // Bytes of print-job data taken (PCL and PJL parts of jobs).
    qint64 jobBytesReceived() const { return jobBytes_; }
    QList<qint32> valueStack() const { return stack_; }

    // From now on the printer plays `replay` (sim/Replay.h): recorded replies and device-ID
    // readings instead of the model's, its lines in the log.
    void play(std::unique_ptr<Replay> replay);
    Replay* replay() { return replay_.get(); }

    // One line per command and per job event, for the standalone printer's log.
    std::function<void(const QString&)> log;
    // Runs after "nca.reset_adaptors;" took a new address.
    std::function<void(const QString& address, const QString& mask)> onAddressChanged;

private:
    enum class Mode { Neutral, Command, Pcl };
    enum class Escape { None, Started, Parameterized };

    void takeByte(char byte);
    void endEscape(char final);
    void runCommand(const QByteArray& text);
    void runModelCommand(const QByteArray& keyword, const QByteArray& argument);
    void runFlow(int number);
    void reply(const QByteArray& value);
    void beginJob();
    void endJob();
    void note(const QString& line);

    PrinterModel model_;

    Mode mode_ = Mode::Neutral;
    Mode modeBeforeCommand_ = Mode::Neutral;
    Escape escape_ = Escape::None;
    char escParam_ = 0;
    char escGroup_ = 0;
    QByteArray escValue_;
    qint64 skipData_ = 0; // bytes of binary data still to pass over
    QByteArray command_;
    bool commandTooLong_ = false;
    QByteArray pjlLine_;
    bool inPjlLine_ = false;

    bool jobOpen_ = false;
    bool jobBracketed_ = false; // opened by "fm.multiple_logical_pages_on;"
    int jobPages_ = 0;
    int jobsPrinted_ = 0;
    qint64 jobBytes_ = 0;

    QList<qint32> stack_;
    qint32 variable343_ = 0;

    struct Chunk {
        QByteArray bytes;
        qint64 readyAt;
        bool reset = false; // no bytes: the connection is reset here
    };
    QList<Chunk> replies_;
    QStringList commands_;

    std::unique_ptr<Replay> replay_;
    bool inReplayedJob_ = false;   // the byte being taken is part of a recorded print job
    bool suppressReplies_ = false; // the recorded reply stands in for the model's
};

} // namespace sim
