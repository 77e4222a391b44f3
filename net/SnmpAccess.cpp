#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

void Form1::Eth_GetLocalIPAddressAndSubnetMask(QString& /*LocalIPAddrAndSubnetStr*/) {}
int Form1::SNMP_GetDeviceID(QString& /*DevIDBufferStr*/, const QString& /*str_DeviceIPAddr*/) { return {}; }
