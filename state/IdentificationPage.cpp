#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

void Form1::App_GetPrinterID() {}
bool Form1::Printer_GetFirmwareVersion() { return false; }
bool Form1::Printer_GetPrinterFlowRev() { return false; }
int Form1::Printer_GetPrinterSvnRev() { return {}; }
void Form1::PrinterIDRefreshButton_Click() {}
