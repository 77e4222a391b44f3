/*
 * Defines the address trace's logging category, which lets messages through from info level up.
 */
#include "net/NetLogging.h"

Q_LOGGING_CATEGORY(lcIpAddrTrace, "servokit.net.ipaddr", QtInfoMsg)
