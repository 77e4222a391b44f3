#pragma once

// What a transport call and a session operation did, as values. Every front end tells them its
// own way (the window as message boxes, the command-line tool as exit codes and JSON, the
// service report and the fleet from the session's OutcomeLog); no one reads a message text to
// learn what happened. The *Name() functions give each enumerator a stable snake_case name for
// JSON, logs and reports: never rename one.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// ----------------------------------------------------------------------- transport reasons

// Why a transport call did not do its job; None when it did. What the operator is told of it is
// decided above the transports (link/Connection, link/CommandChannel).
enum class LinkError {
    None,
    NoAccess,    // the USB node exists, but this user may not open it
    Busy,        // another program holds the USB node
    Absent,      // no printer on the chosen path or address (unplugged, no ping answer)
    TooLong,     // the command text does not fit the frame
    WriteFailed, // the device took not all of the bytes
    NoAddress,   // no LAN address chosen, or its text is no IPv4 address
    SocketError, // the system refused a socket step (LinkResult::systemError tells which)
    TimeOut,     // a bound passed before the printer answered or took the bytes
    Reset,       // the peer broke the connection off in the middle of an exchange
    NoAdapter,   // no active IPv4 adapter: a LAN printer cannot be reached
};
const char* linkErrorName(LinkError error);

// One transport call's result: its reason, and what went through.
struct LinkResult {
    LinkError error = LinkError::None;
    // Bytes stored into the reply (an exchange) or taken by the printer (a print job).
    qsizetype count = 0;
    // The errno of a socket step that failed (SocketError, also TimeOut and Reset), 0 otherwise.
    int systemError = 0;
    // The socket could not be released after the call (told after the call's own reason).
    bool closeFailed = false;
    // The command or query went out (an exchange that failed after it failed reading).
    bool written = false;
    // Reset in the middle of a reply: the bytes that came before it. Never a value; kept for the
    // recording and the protocol log.
    QByteArray fragment;

    bool ok() const { return error == LinkError::None; }
    static LinkResult failed(LinkError error, int systemError = 0) {
        LinkResult result;
        result.error = error;
        result.systemError = systemError;
        return result;
    }
};

// ----------------------------------------------------------------------- operation outcomes

// The session's operations, as the outcome log and the front ends name them. The readings a
// session makes on its own (the address at start-up and at a printer's choice, the MAC as part of
// the identification page) are no operations of their own.
enum class Operation {
    None,
    Identification, // the identification page read whole
    MarginsRead,
    MarginsWrite,
    SettingsRead, // media settings
    SettingsWrite,
    Alignment1, // the service routines, by their service::Type
    Alignment2,
    AutoCleaning,
    NozzlePattern,
    NetworkConfig,
    StrongCleaning,
    PageCount,
    SpitOnPaper,
    SkewMotor,
    PrintJob,
    ManualConnect, // a LAN printer chosen by its address
    AddressChange,
    Discovery,
};
const char* operationName(Operation operation);
// The routine of a service::Type number (functions/ServiceRules.h); None for an unknown one.
Operation serviceOperation(int serviceType);

enum class OutcomeKind {
    Done,        // it ran to its end; its values are set
    Refused,     // nothing was sent: refusal says why
    Cancelled,   // the operator cancelled (a Cancel, or Cancel at a prompt)
    Interrupted, // the printer stopped it: interruption says how, state what was seen last
    Failed,      // a step went wrong: step says which, linkError why when a transport said
};
const char* outcomeKindName(OutcomeKind kind);

enum class Refusal {
    None,
    PortAbsent,     // no port chosen, or no printer answers on it
    NotOfFamily,    // the printer there is not one of the family (or gave no device ID)
    NotIdle,        // the printer is busy with something: state and stateText say what
    DeviceBusy,     // another program holds the USB printer
    NoAccess,       // this user may not open the USB printer
    NoAdapter,      // no active IPv4 adapter: nothing can go out on the LAN
    AlreadyRunning, // a service routine runs already
    Unsupported,    // no such routine, job or level
    InvalidInput,   // a text the operator gave breaks its rule (address, mask, name)
    AddressInUse,   // the address asked for answers already
};
const char* refusalName(Refusal refusal);

enum class Interruption {
    None,
    PrinterLost,        // no device-ID reading for the lost-printer bound
    CoverOpen,          // the cover or door was opened (state 8)
    Jammed,             // media jam (state 14)
    PrinterError,       // another error state the printer stopped in
    CancelledOnPrinter, // the job was cancelled at the printer's own panel
};
const char* interruptionName(Interruption interruption);
// How a machine state stops a routine; None for the states a routine waits through.
Interruption interruptionOfState(int machineState);

enum class FailedStep {
    None,
    Command,          // a command was not written
    Query,            // a query got no reply
    Reply,            // the reply held no value of the kind asked for
    PrintJob,         // the print job did not go out whole
    MarginsSwitch,    // a routine could not put the margins on its own values
    MarginsRestore,   // the margins could not be set back after a routine
    AlignmentResults, // the alignment's results could not be read
    AlignmentVerdict, // the results were read and say the alignment failed
    SettingsStore,    // some media settings were not stored (settingsNotStored)
    StateChange,      // the printer did not reach the state the routine waited for
    File,             // a settings file could not be read or written
    Socket,           // a socket of the LAN scan could not be opened, sent on or read (detail)
};
const char* failedStepName(FailedStep step);

struct AlignmentResults {
    qint32 result1 = 0; // must be exactly 1
    qint32 result2 = 0; // at most 3
    bool succeeded = false;
    bool operator==(const AlignmentResults&) const = default;
};

// Tenths of a millimetre, as read from the printer or written to it.
struct MarginValues {
    qint32 leftTenths = 0;
    qint32 topTenths = 0;
    bool operator==(const MarginValues&) const = default;
};

// One operation's outcome. Only the fields of its kind and operation are set; every optional
// value not read stays empty. `detail` is for people (a file's name, the system's words) and is
// never what a front end decides by.
struct Outcome {
    OutcomeKind kind = OutcomeKind::Done;
    Refusal refusal = Refusal::None;
    Interruption interruption = Interruption::None;
    FailedStep step = FailedStep::None;
    LinkError linkError = LinkError::None;
    // The machine state seen (Refused NotIdle, Interrupted; -1 when none was read) and its text.
    int state = -1;
    QString stateText;
    QString detail;

    // Values of a Done outcome (some also of a Failed one: the alignment's results with the
    // verdict step, settingsStored beside settingsNotStored).
    std::optional<qint32> pageCount;
    std::optional<AlignmentResults> alignment;
    std::optional<MarginValues> margins; // read, or written
    // SettingNumber values (functions/SettingsWord.h), in the order they went out.
    QList<int> settingsStored;
    QList<int> settingsNotStored;
    std::optional<QString> firmwareLine;
    std::optional<QString> address; // the printer's IPv4 address, or the one chosen or set
    std::optional<QString> macAddress;
    // A scan's list of the family's printers ("serial > address"), also of one cancelled or failed
    // after some were found.
    QStringList printersFound;
    // A routine that put the margins on its own values: whether they were set back.
    std::optional<bool> marginsRestored;

    bool ok() const { return kind == OutcomeKind::Done; }
    explicit operator bool() const { return ok(); }

    static Outcome done() { return Outcome{}; }
    static Outcome refused(Refusal refusal, int state = -1, const QString& stateText = QString());
    static Outcome cancelled();
    static Outcome interrupted(Interruption interruption, int state, const QString& stateText);
    static Outcome failed(FailedStep step, LinkError linkError = LinkError::None);
    // The refusal a transport's reason stands for before anything went out (Absent: PortAbsent,
    // NoAccess, Busy: DeviceBusy, NoAddress: PortAbsent, NoAdapter); None for the others.
    static Refusal refusalOf(LinkError error);
};

// ----------------------------------------------------------------------- the outcome log

struct OutcomeRecord {
    Operation operation = Operation::None;
    QDateTime start; // UTC wall time
    QDateTime end;
    quint32 durationMs = 0; // on the session's clock (virtual time in tests)
    Outcome outcome;
};

// What the session's operations did, oldest first, for the service report and the fleet. Only
// an outermost operation is logged: one that runs inside another (the margins read of a routine)
// is part of it. Safe to read from another thread than the session's.
class OutcomeLog {
public:
    using Now = std::function<QDateTime()>;
    using Ticks = std::function<quint32()>;
    using Listener = std::function<void(const OutcomeRecord&)>;

    // `ticks`: the session's clock (Clock::tickCount); `now`: UTC wall time, the system's by
    // default.
    explicit OutcomeLog(Ticks ticks = {}, Now now = {});

    // Marks one operation from its start to its end. finish() logs the outcome (when the scope
    // is the outermost one) and hands it back, so that `return scope.finish(outcome);` ends an
    // operation. A scope left without finish() logs nothing. A null log is allowed: nothing is
    // logged then.
    class Scope {
    public:
        Scope(OutcomeLog* log, Operation operation);
        Scope(OutcomeLog& log, Operation operation) : Scope(&log, operation) {}
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Outcome finish(const Outcome& outcome);
        bool outermost() const { return outermost_; }

    private:
        OutcomeLog* log_;
        Operation operation_;
        QDateTime start_;
        quint32 startTick_ = 0;
        bool outermost_ = false;
        bool finished_ = false;
    };

    // The records kept, oldest first (at most Capacity: the oldest go first).
    QList<OutcomeRecord> records() const;
    std::optional<OutcomeRecord> last() const;
    void clear();
    static constexpr int Capacity = 1000;

    // Told each record as it is logged, on the thread of the operation, outside the log's lock.
    void addListener(Listener listener);

    // Logs a record made elsewhere (an operation that has no scope of its own).
    void append(const OutcomeRecord& record);

private:
    mutable QMutex mutex_;
    Ticks ticks_;
    Now now_;
    QList<OutcomeRecord> records_;
    QList<Listener> listeners_;
    int depth_ = 0; // open scopes; touched only on the session's thread
};
