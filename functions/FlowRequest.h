#pragma once

// The printer's numbered firmware operations: all of them run through one flow (451) that takes
// four values from the firmware's value stack and leaves its answer in variable 343.

#include <QByteArray>
#include <QtGlobal>

namespace flow {

// The operation picked by the first value of a request.
enum Selector : qint32 {
    SetMargins = 1,       // A left, B top (signed tenths of a mm), C 1 left / 2 top / 3 both
    GetMargins = 2,       // answers the packed margin word
    SetMediaSetting = 3,  // A setting number, B value
    GetMediaSettings = 4, // answers the packed media-settings word
    GetFlowRevision = 6,  // answers two letters, major and minor number
    MoveSkewMotor = 7,    // A movement (4 recovers a stall)
    ServiceIntensity = 9, // A and B the two service-intensity words
    GetPageCount = 10,    // answers the total page count once the printer reports printing
    GetSourceRevision = 255,
};

// The command that reads an operation's answer.
inline constexpr char ResultQuery[] = "fm.get_variable 343;";

// Which margins a SetMargins request changes; anything else is sent as Both.
enum MarginType : qint32 { LeftMargin = 1, TopMargin = 2, BothMargins = 3 };
qint32 normalizedMarginType(qint32 marginType);

// The command text of one request, e.g. "fm.push_value 2;fm.push_value 0;fm.push_value 0;
// fm.push_value 0;fm.flow 451;fm.pop;" (without the line break). Values in plain decimal with "-"
// for negatives. A SetMargins request whose C is not 1, 2 or 3 goes out with C = 3, so no caller
// can ask the firmware for an undefined margin choice.
QByteArray flowRequest(qint32 selector, qint32 a = 0, qint32 b = 0, qint32 c = 0);

} // namespace flow
