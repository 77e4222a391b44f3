#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

bool Form1::Socket_TCPSendData(const QByteArray& /*pTCPMessage*/) { return false; }
int Form1::Socket_TCPGetPrinterResponse(QByteArray& /*ReadBuffer*/, int /*ReadSize*/, const QByteArray& /*RespCmdStr*/) { return {}; }
bool Form1::Socket_SendPCLFile(const QByteArray& /*DataBuff*/, qsizetype /*DataByteSize*/) { return false; }
