#include "app/Form1.h"

// Placeholder definitions, replaced by the real operations as each subsystem lands.

void Form1::MainTabControl_DrawItem(QPainter& /*painter*/, int /*index*/, const QRect& /*bounds*/, bool /*selected*/) {}
void Form1::MainTabControl_Selecting() {}
void Form1::App_ActivateMainMenuButtons(bool /*ActivateButtons*/) {}
void Form1::App_Login() {}
void Form1::App_LogOut() {}
void Form1::Advanced_logoutButton_Click() {}
void Form1::App_OpenWebLink() {}
void Form1::WebLinkLabel_LinkClicked() {}
