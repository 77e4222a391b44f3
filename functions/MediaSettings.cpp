#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

bool Form1::App_ReadSettings() { return false; }
void Form1::App_WriteSettings() {}
void Form1::GetSettingsButton_Click() {}
void Form1::SetSettingsButton_Click() {}
void Form1::PPSCheckBox_CheckedChanged() {}
void Form1::SkewToleranceCheckBox_CheckedChanged() {}
void Form1::PreloadCheckBox_CheckedChanged() {}
