#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

bool Form1::Printer_GetPrintheadStatus(bool /*ReadDevID*/) { return false; }
bool Form1::Printer_GetOEMDevStatus(bool /*ReadDevID*/) { return false; }
void Form1::App_DisplayPrinterStatusInfo() {}
