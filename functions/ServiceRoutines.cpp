#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

void Form1::App_ExecuteServiceCommands(int /*int_ServiceType*/) {}
void Form1::App_PenService(bool /*Auto_Intensity*/, int /*Intensity_Level*/) {}
bool Form1::App_WritePCLFromResource(int /*ResourceID*/) { return false; }
void Form1::App_SkewPinchMove(int /*MoveDir*/) {}
void Form1::APAButton_Click() {}
void Form1::VizizuButton_Click() {}
void Form1::PHServiceButton_Click() {}
void Form1::NozzlePatternButton_Click() {}
void Form1::NWConfigButton_Click() {}
void Form1::StrongCleanButton_Click() {}
void Form1::PageCountButton_Click() {}
void Form1::SpitOnPaperButton_Click() {}
void Form1::VezorStallButton_Click() {}
