#pragma once

// Commands and queries to the printer of the chosen port, each checking the port and the printer
// first. Settings files: link/SettingsFile.h.

#include "platform/SessionContext.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Connection;
class PrinterStatus;

class CommandChannel {
public:
    CommandChannel(SessionContext& context, Connection& connection, PrinterStatus& status);

    // Written only when the port answers, the printer is of the family and idle.
    bool Printer_SendCommand(const QByteArray& CmdStr);
    // RespString is empty when no reply came or a check failed.
    void Printer_GetResponse(QString& RespString, int ExpectedSize, const QByteArray& RespCmdStr);
    // The firmware's result variable; false when there was none or it held no whole number.
    bool Printer_GetCmdResult(qint32& AddrReturnValue);
    // The state once it is ExpectedState or leaves CurrentState, the last read after the time-out,
    // or the last read as soon as the operator cancels the wait shown.
    int Printer_WaitForStateChange(int CurrentState, int ExpectedState, quint32 TimeoutMilliSec);

private:
    SessionContext& context_;
    Connection& connection_;
    PrinterStatus& status_;
};
