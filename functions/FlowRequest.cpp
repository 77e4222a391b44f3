/*
 * Builds a request's text by pushing selector, a, b and c in that order ahead of the flow call,
 * with c normalized first when margins are set.
 */
#include "functions/FlowRequest.h"

namespace flow {

qint32 normalizedMarginType(qint32 marginType) {
    return (marginType >= LeftMargin && marginType <= BothMargins) ? marginType : BothMargins;
}

QByteArray flowRequest(qint32 selector, qint32 a, qint32 b, qint32 c) {
    if (selector == SetMargins)
        c = normalizedMarginType(c);
    QByteArray text;
    text.reserve(128);
    for (qint32 value : {selector, a, b, c})
        text += "fm.push_value " + QByteArray::number(value) + ';';
    text += "fm.flow 451;fm.pop;";
    return text;
}

} // namespace flow
