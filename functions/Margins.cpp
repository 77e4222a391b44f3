#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

bool Form1::App_GetMarginsFromPrinter() { return false; }
bool Form1::App_SetMarginsToPrinter(int /*MarginType*/) { return false; }
bool Form1::App_LoadMarginsFromFile(bool /*flag*/) { return false; }
void Form1::App_SaveMarginsToFile() {}
void Form1::App_DeleteMarginEntryFromFile(const QString& /*name*/) {}
void Form1::App_LoadAppListFromFile() {}
void Form1::App_SaveAppListToFile() {}
void Form1::App_CopyAppListToEditList() {}
void Form1::App_AppListComboAddItem() {}
void Form1::App_AppListComboDeleteItem() {}
void Form1::App_MarginMenuNext() {}
void Form1::App_MarginMenuBack() {}
void Form1::MarginReadButton_Click() {}
void Form1::MarginWriteButton_Click() {}
void Form1::PrinterRadioButton_CheckedChanged() {}
void Form1::AppRadioButton_CheckedChanged() {}
void Form1::AppListComboBox_SelectedIndexChanged() {}
void Form1::LeftMarginUpDown_ValueChanged() {}
void Form1::TopMarginUpDown_ValueChanged() {}
void Form1::ApplistEditCheckBox_CheckedChanged() {}
void Form1::AppListAddButton_Click() {}
void Form1::AppListDeleteButton_Click() {}
void Form1::AppListSaveButton_Click() {}
void Form1::NextButton_Click() {}
void Form1::BackButton_Click() {}
void Form1::LeftMarginButton_Click() {}
void Form1::TopMarginButton_Click() {}
