#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

int Form1::Printer_GetPrinterMS(bool /*ReadDevID*/) { return {}; }
void Form1::App_MSBlinking() {}
