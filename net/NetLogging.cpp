/*
 * Defines the logging categories, whose debug messages stay off by default.
 */
#include "net/NetLogging.h"

Q_LOGGING_CATEGORY(lcIpAddrTrace, "servokit.net.ipaddr", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSnmp, "servokit.net.snmp", QtInfoMsg)
