#pragma once

// The virtual printer's front panel: what a person at the printer would do (paper, cancel,
// cover, jam, cartridges) and the USB cable, so that the window's reactions can be watched.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace sim {
class PrinterModel;
class VirtualUsbBus;
} // namespace sim

class FrontPanel : public QWidget {
public:
    FrontPanel(sim::VirtualUsbBus& bus, const QString& path, QWidget* parent = nullptr);

private:
    QWidget* paperGroup();
    QWidget* printerGroup();
    QWidget* inkGroup();
    QWidget* cableGroup();
    void refresh();

    sim::VirtualUsbBus& bus_;
    QString path_;
    sim::PrinterModel& model_;
    bool plugged_ = true;
    QLabel* stateLabel_ = nullptr;
    QLabel* trayLabel_ = nullptr;
    QPushButton* cableButton_ = nullptr;
};
