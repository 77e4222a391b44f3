#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

void Form1::EthScanButton_Click() {}
void Form1::Eth_ScanPrinters() {}
int Form1::Eth_SNMPDiscoverPrinterBroadcast(QStringList& /*str_SrvlocReplyIPArray*/, int /*enum_AddressType*/) { return {}; }
void Form1::EthSelectComboBox_SelectedIndexChanged() {}
void Form1::Eth_ConnectSelectedEthDevice() {}
void Form1::Eth_AutoConnectEthDevice() {}
bool Form1::Socket_PingDeviceIP(const QString& /*Str_DeviceIPAddress*/, int /*timeoutMilliseconds*/) { return false; }
bool Form1::Socket_PingPrinter() { return false; }
