#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

bool Form1::Printer_SendCommand(const QByteArray& /*CmdStr*/) { return false; }
void Form1::Printer_GetResponse(QString& /*RespString*/, int /*ExpectedSize*/, const QByteArray& /*RespCmdStr*/) {}
bool Form1::Printer_GetCmdResult(qint32& /*AddrReturnValue*/) { return false; }
int Form1::Printer_WaitForStateChange(int /*CurrentState*/, int /*ExpectedState*/, quint32 /*TimeoutMilliSec*/) { return {}; }
