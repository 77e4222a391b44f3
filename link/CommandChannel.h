#pragma once

// Commands and queries to the printer of the chosen port, each checking the port and the printer
// first. Settings files: link/SettingsFile.h.

#include "link/Outcome.h"
#include "platform/SessionContext.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Connection;
class PrinterStatus;

class CommandChannel {
public:
    CommandChannel(SessionContext& context, Connection& connection, PrinterStatus& status);

    // Written only when the port answers, the printer is of the family and idle: otherwise
    // Refused (PortAbsent, NoAccess, DeviceBusy, NotOfFamily, NotIdle with the state); Failed
    // (Command, with the transport's reason) when it did not go out.
    Outcome Printer_SendCommand(const QByteArray& CmdStr);
    // RespString is empty unless the outcome is Done: refused as a command is (NotIdle only where
    // the port's queries need an idle printer), or Failed (Query) when no reply came.
    Outcome Printer_GetResponse(QString& RespString, int ExpectedSize, const QByteArray& RespCmdStr);
    // The firmware's result variable; Failed (Reply) when it held no whole number.
    Outcome Printer_GetCmdResult(qint32& AddrReturnValue);
    // The refusal of a port that is not there, by its presence test's reason.
    Outcome portRefusal() const;
    // The state once it is ExpectedState or leaves CurrentState, the last read after the time-out,
    // or the last read as soon as the operator cancels the wait shown.
    int Printer_WaitForStateChange(int CurrentState, int ExpectedState, quint32 TimeoutMilliSec);

private:
    SessionContext& context_;
    Connection& connection_;
    PrinterStatus& status_;
};
