#include "app/Form1.h"
#include "functions/FlowRequest.h"

bool Form1::runFlow(qint32 selector, qint32 a, qint32 b, qint32 c) {
    return Printer_SendCommand(flow::flowRequest(selector, a, b, c));
}

bool Form1::runFlowForResult(qint32 selector, qint32& result, qint32 a, qint32 b, qint32 c) {
    if (!Printer_SendCommand(flow::flowRequest(selector, a, b, c)))
        return false;
    // The page counter is answered only once the printer has started its count job; the answer
    // is read after the wait whether or not the change was seen.
    if (selector == flow::GetPageCount)
        Printer_WaitForStateChange(0, 2, 500);
    return Printer_GetCmdResult(result);
}
