#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

void Form1::ManualIPConnectButton_Click() {}
void Form1::setIPandSubBtn_Click() {}
void Form1::App_ManualPrinterIPConnect() {}
void Form1::App_SetIPandSub() {}
bool Form1::Printer_GetIPAddress() { return false; }
bool Form1::Printer_GetMACAddress() { return false; }
