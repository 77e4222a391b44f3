#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

void Form1::EnumerateMultiUSBPorts(bool /*AutoUpdateList*/) {}
void Form1::UpdateUSBDevPathForKVTSeries(int /*NumDevices*/, bool /*AutoUpdateList*/) {}
bool Form1::RefreshUSBPort() { return false; }
bool Form1::USB_WriteCommandBytes(const QByteArray& /*DataStr*/) { return false; }
int Form1::USB_ReadBytes(QByteArray& /*ReadBuffer*/, int /*ReadSize*/) { return {}; }
bool Form1::USB_WritePCLFileBytes(const QByteArray& /*DataBuff*/, qsizetype /*DataByteSize*/) { return false; }
bool Form1::USB_GetDeviceID(QString& /*DevIDBufferStr*/) { return false; }
void Form1::USBPrinterListComboBox_SelectedIndexChanged() {}
void Form1::USB_PrinterSelectionChanged() {}
void Form1::UsbEnumerateButton_Click() {}
