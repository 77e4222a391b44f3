#include "app/Form1.h"

#include <QShowEvent>
#include <QTimer>

Form1::Form1(const Platform& platform_, QWidget* parent) : QWidget(parent), platform(platform_) {
    buildControls();
    setWindowTitle(QStringLiteral("Tarvelin wRT84 Servokit"));
    setFixedSize(819, 603);
}

Form1::~Form1() = default;

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        loaded_ = true;
        Form1_Load();
    }
}

void Form1::Form1_Load() {}
void Form1::App_CreateSettingsDirectory() {}
void Form1::PreConfiguredPrintersDropDown_SelectedIndexChanged() {}
void Form1::DevIDPollTimer_Tick() { App_DevIDPollEventHandler(); }
void Form1::MSBlinkTimer_Tick() { App_MSBlinking(); }
void Form1::WndProc_DeviceChange() {
    if (USBPnPDetected == 0)
        USBPnPDetected = 1;
}

MessageAnswer Form1::App_ShowMessage(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons) {
    MessageRequest request{caption, text, buttons, icon, QStringLiteral("OK"),
                           SelectedLanguage == 1 ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel")};
    return platform.dialogs.showMessage(request);
}

QString Form1::Text(const char* key) const {
    return langRes[SelectedLanguage].GetString(QString::fromLatin1(key));
}
