#pragma once

// The way every session part runs one of the printer's numbered firmware operations (selectors in
// functions/FlowRequest.h).

#include "link/Outcome.h"

#include <QtGlobal>

struct SessionContext;
class CommandChannel;

class FlowCommands {
public:
    FlowCommands(SessionContext& context, CommandChannel& channel);

    // For operations without an answer: Done when the request was written (the channel's
    // outcome otherwise).
    Outcome runFlow(qint32 selector, qint32 a = 0, qint32 b = 0, qint32 c = 0);
    // Also reads the answer (for GetPageCount after waiting up to 500 ms for "PRINTING JOB"): Done
    // when the request was written and an answer came; nothing is read after a refused send.
    Outcome runFlowForResult(qint32 selector, qint32& result, qint32 a = 0, qint32 b = 0, qint32 c = 0);

private:
    SessionContext& context_;
    CommandChannel& channel_;
};
