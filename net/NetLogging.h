#pragma once

#include <QLoggingCategory>

// Trace of the address parse, for debugging "printer.lst" lines. Off by default; turn it on with
// QT_LOGGING_RULES="servokit.net.ipaddr.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcIpAddrTrace)

// What the SNMP exchanges dropped (replies from the wrong port or with another request id,
// checks that could not be sent): one summary line an exchange or a scan, never one a datagram.
Q_DECLARE_LOGGING_CATEGORY(lcSnmp)
