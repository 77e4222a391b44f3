#include "app/Form1.h"

void Form1::App_LanguageChange() {}
void Form1::DERadioButton_CheckedChanged() {}
void Form1::ENRadioButton_CheckedChanged() {}
