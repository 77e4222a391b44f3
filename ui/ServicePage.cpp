#include "ui/ServicePage.h"

#include "functions/ServiceRules.h"
#include "session/PrinterSession.h"
#include "ui/PageControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

ServicePage::ServicePage(const WindowLink& link) : WindowPage(link, "ServiceTabPage") {}

void ServicePage::build() {
    ServiceGroupBox = group(this, "ServiceGroupBox", QStringLiteral("Service Menu"), 3, 3, 628, 495);
    QGridLayout* serviceGrid = borderedGrid(ServiceGroupBox, "ServiceButtonGrid", 25, 59, 244, 380);
    serviceGrid->setContentsMargins(4, 4, 4, 4);
    serviceGrid->setSpacing(4);
    struct ServiceEntry {
        const char* name;
        QPushButton** control;
        void (ServicePage::*handler)();
    };
    const ServiceEntry serviceButtons[] = {
        {"APAButton", &APAButton, &ServicePage::APAButton_Click},
        {"VizizuButton", &VizizuButton, &ServicePage::VizizuButton_Click},
        {"PHServiceButton", &PHServiceButton, &ServicePage::PHServiceButton_Click},
        {"StrongCleanButton", &StrongCleanButton, &ServicePage::StrongCleanButton_Click},
        {"VezorStallButton", &VezorStallButton, &ServicePage::VezorStallButton_Click},
        {"PageCountButton", &PageCountButton, &ServicePage::PageCountButton_Click},
        {"NozzlePatternButton", &NozzlePatternButton, &ServicePage::NozzlePatternButton_Click},
        {"NWConfigButton", &NWConfigButton, &ServicePage::NWConfigButton_Click},
        {"SpitOnPaperButton", &SpitOnPaperButton, &ServicePage::SpitOnPaperButton_Click},
    };
    int serviceRow = 0;
    for (const ServiceEntry& entry : serviceButtons) {
        auto* serviceButton = new QPushButton;
        serviceButton->setObjectName(QLatin1String(entry.name));
        serviceButton->setFixedWidth(236);
        serviceButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        serviceGrid->addWidget(serviceButton, serviceRow++, 0);
        *entry.control = serviceButton;
        connect(serviceButton, &QAbstractButton::clicked, this, entry.handler);
    }
    ServiceInfoTextBox = infoText(ServiceGroupBox, "ServiceInfoTextBox", 294, 21, 328, 453);
}

void ServicePage::applyCaptions() {
    ServiceGroupBox->setTitle(Text("String_ServiceGroupBox"));
    const std::pair<QPushButton*, const char*> captions[] = {
        {APAButton, "String_APAButton"},
        {VizizuButton, "String_VizizuButton"},
        {PHServiceButton, "String_PHServiceButton"},
        {NozzlePatternButton, "String_NozzlePatternButton"},
        {NWConfigButton, "String_NWConfigButton"},
        {VezorStallButton, "string_RecoverMotor"},
        {PageCountButton, "String_PageCountCaption"},
        {StrongCleanButton, "String_StrongCleanCaption"},
        {SpitOnPaperButton, "String_SpitOnPaperCaption"},
    };
    for (const auto& [control, key] : captions)
        control->setText(displayText(Text(key)));
    ServiceInfoTextBox->setPlainText(displayText(Text("String_ServiceInfoTextBox")));
    setAccessibleNameOf(ServiceInfoTextBox, Text("String_ServiceNotesName"));
}

void ServicePage::APAButton_Click() {
    runServiceRoutine(service::Alignment1);
}
void ServicePage::VizizuButton_Click() {
    runServiceRoutine(service::Alignment2);
}
void ServicePage::PHServiceButton_Click() {
    runServiceRoutine(service::AutoCleaning);
}
void ServicePage::NozzlePatternButton_Click() {
    runServiceRoutine(service::NozzlePattern);
}
void ServicePage::NWConfigButton_Click() {
    runServiceRoutine(service::NetworkConfig);
}
void ServicePage::StrongCleanButton_Click() {
    runServiceRoutine(service::StrongCleaning);
}
void ServicePage::PageCountButton_Click() {
    runServiceRoutine(service::PageCount);
}
void ServicePage::SpitOnPaperButton_Click() {
    runServiceRoutine(service::SpitOnPaper);
}
void ServicePage::VezorStallButton_Click() {
    PrinterSession* s = &session;
    toSession([s] {
        if (!s->service.serviceRoutineRunning())
            s->service.App_SkewPinchMove(4);
    });
}

void ServicePage::runServiceRoutine(int routine) {
    PrinterSession* s = &session;
    toSession([s, routine] { s->service.App_ExecuteServiceCommands(routine); });
}

QList<QWidget*> ServicePage::serviceLockedControls() const {
    if (!isBuilt())
        return {};
    return {APAButton,         VizizuButton,    PHServiceButton,   NozzlePatternButton, NWConfigButton,
            StrongCleanButton, PageCountButton, SpitOnPaperButton, VezorStallButton};
}
