#pragma once

#include <QLoggingCategory>

// Trace of the address parse, for debugging "printer.lst" lines. Off by default; turn it on with
// QT_LOGGING_RULES="servokit.net.ipaddr.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcIpAddrTrace)
