#include "functions/FlowCommands.h"

#include "functions/FlowRequest.h"
#include "link/CommandChannel.h"

FlowCommands::FlowCommands(SessionContext& context, CommandChannel& channel)
    : context_(context), channel_(channel) {}

Outcome FlowCommands::runFlow(qint32 selector, qint32 a, qint32 b, qint32 c) {
    return channel_.Printer_SendCommand(flow::flowRequest(selector, a, b, c));
}

Outcome FlowCommands::runFlowForResult(qint32 selector, qint32& result, qint32 a, qint32 b, qint32 c) {
    if (Outcome sent = channel_.Printer_SendCommand(flow::flowRequest(selector, a, b, c)); !sent)
        return sent;
    // The page counter is answered only once the printer has started its count job; the answer
    // is read after the wait whether or not the change was seen.
    if (selector == flow::GetPageCount)
        channel_.Printer_WaitForStateChange(0, 2, 500);
    return channel_.Printer_GetCmdResult(result);
}
