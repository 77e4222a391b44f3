#pragma once

// The service routines (alignment, cleaning, report prints, page count, skew motor) and the
// embedded print job. A routine runs to its end inside App_ExecuteServiceCommands; its long waits
// show a progress through the operator and end early on Cancel or when the printer stays silent.
// An alignment that may have moved the printer's margins marks the margin labels through
// Margins::App_ResetMarginLabels(true), so the window hears of it from Margins::marginLabelsChanged.
// The progress: caption MessageBoxCaption, text in CR LF separated lines: the routine's name (its
// button caption), the wait notice, "state: " with the printer's state text (or the no-answer
// text), "elapsed: " m:ss; no bar. The window's skew-motor button starts nothing while
// serviceRoutineRunning(). A cover opened or a jam while a routine waits is waited through (the
// progress shows the state) and ends the routine as Interrupted with that state.

#include "link/Outcome.h"
#include "platform/Dialogs.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

struct SessionContext;
class CommandChannel;
class Connection;
class PrinterStatus;
class FlowCommands;
class Margins;

class ServiceRoutines : public QObject {
    Q_OBJECT

public:
    ServiceRoutines(SessionContext& context, CommandChannel& channel, Connection& connection,
                    PrinterStatus& status, FlowCommands& flows, Margins& margins, OutcomeLog& outcomes);
    ~ServiceRoutines() override;

    // Runs routine `int_ServiceType` (service::Type in functions/ServiceRules.h): puts the margins
    // on 5.0 mm for it and back afterwards (marginsRestored says whether they went back). Refused
    // (AlreadyRunning) while a routine runs, (Unsupported) for an unknown type. Done with the
    // page count or the alignment's results; Cancelled by the operator (a Cancel, or Cancel at
    // a prompt); Interrupted by a lost printer, an opened cover, a jam, an error state or a
    // cancel at the printer's panel, with the state; Failed with the step (StateChange: the
    // printer never began printing or cleaning).
    Outcome App_ExecuteServiceCommands(int int_ServiceType);
    Outcome App_PenService(bool Auto_Intensity, int Intensity_Level);
    // Sends the embedded job over the chosen port; Refused (Unsupported) for an unknown job,
    // (PortAbsent) for no port; Failed (PrintJob) when it did not go out whole.
    Outcome App_WritePCLFromResource(int ResourceID);
    // A print job's bytes as they are, over the chosen port: Refused (PortAbsent, NoAccess,
    // DeviceBusy) when nothing went out, Failed (PrintJob, with the transport's reason) when
    // part of it did not. Logged as Operation::PrintJob.
    Outcome sendPrintJob(const QByteArray& job);
    Outcome App_SkewPinchMove(int MoveDir);

    bool serviceRoutineRunning() const { return run_ != nullptr; }

signals:
    // True when a routine starts, false when it has ended. While it runs the window keeps the
    // service buttons and everything that reads or writes margins or settings disabled: the
    // routine's waits let clicks through.
    void runningChanged(bool running);

private:
    // How the alignment routine ended: a marked exit also marks the margin labels.
    enum class AlignmentExit { Plain, Marked };
    enum class ServiceStop { None, Cancelled, Lost };
    // One run of the service frame. Only one exists at a time.
    struct ServiceRun {
        QString name;   // the routine's button caption
        QString notice; // shown with the routine's waits; empty for none
        quint32 startTick = 0;
        bool printerSilent = false; // the last device-ID reading failed
        quint32 silentSince = 0;    // tick of the first failed reading in a row
        ServiceStop stop = ServiceStop::None;
        bool progressStarted = false; // shown once a long wait began; every update shows it again
        bool progressVisible = false; // shown and not put aside for a prompt
        // What the routine's own steps decided (unset: done); a stop or an interruption comes first.
        std::optional<Outcome> result;
        // The first cover, jam or error state a reading saw, with its text.
        Interruption interruption = Interruption::None;
        int interruptedState = -1;
        QString interruptedText;
        bool printingSeen = false; // a reading since the routine's request showed it printing
    };

    // functions/Alignment.cpp
    AlignmentExit App_PrintheadAlignment(int int_ServiceType);
    AlignmentExit alignmentAbort();

    void servicePageCount();
    void serviceReportPrint(int int_ServiceType);
    void serviceSetResult(const Outcome& outcome);
    // The routine has sent its request: from now on a printing state is its work.
    void serviceRequestSent();
    Outcome serviceEndRun(bool switched, bool restored, qint32 savedLeft, qint32 savedTop);
    bool serviceStopped();
    void serviceNoteReading();
    void serviceUpdateProgress();
    void serviceShowProgress();
    // The waits of the routines: Printer_WaitForStateChange in slices of at most a second, so that
    // Cancel and a silent printer end the routine promptly. -1 once the routine must end.
    int serviceWait(int from, int to, quint32 limitMs);
    bool serviceWaitForIdle();
    bool serviceLetMessagesThrough(); // false once the routine must end
    bool servicePause(quint32 milliseconds);
    bool serviceRefreshMediaFlags(); // false once the routine must end
    MessageAnswer serviceMessage(const QString& text, MessageIcon icon, MessageButtons buttons);
    std::optional<qint32> serviceQueryNumber(const QByteArray& query);

    SessionContext& context_;
    CommandChannel& channel_;
    Connection& connection_;
    PrinterStatus& status_;
    FlowCommands& flows_;
    Margins& margins_;
    OutcomeLog& outcomes_;
    std::unique_ptr<ServiceRun> run_;
};
