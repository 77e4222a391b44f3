#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

bool Form1::Printer_GetPrinterName(bool /*ReadDevID*/) { return false; }
bool Form1::Printer_DetectSupportedPrinter() { return false; }
bool Form1::Printer_EthReadPrinterNameAndCheckForRZN4000(const QString& /*str_PrinterIPAddrStr*/, QString& /*str_PrinterSerialNumParam*/) { return false; }
