#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

bool Form1::App_RefreshPrinterPort() { return false; }
void Form1::App_ShowPortConnectionLogo(bool /*PrinterConnection*/) {}
int Form1::GetDeviceID(QString& /*DevIDBufferStr*/) { return {}; }
bool Form1::App_UpdateDevIDStatus() { return false; }
void Form1::App_DevIDPollEventHandler() {}
void Form1::App_LoadPortSettingsFromDisc() {}
void Form1::App_SavePortSettingsToDisc() {}
void Form1::USBRadioButton_CheckedChanged() {}
void Form1::EthRadioButton_CheckedChanged() {}
