#pragma once

// The virtual printer's front panel: what a person at the printer would do (paper, cancel,
// cover, jam, cartridges) and the USB cable, so that the window's reactions can be watched.

#include <QString>
#include <QWidget>

#include <mutex>
#include <utility>

class QLabel;
class QPushButton;

namespace sim {
class PrinterModel;
class VirtualUsbBus;
} // namespace sim

class FrontPanel : public QWidget {
public:
    // `printerLock` is the lock the session's thread holds while it talks to the printer: the
    // panel touches the printer only under it.
    FrontPanel(sim::VirtualUsbBus& bus, const QString& path, std::mutex& printerLock,
               QWidget* parent = nullptr);

private:
    // `action` run under the printer's lock.
    template <class Action> auto guarded(Action action) {
        return [this, action](auto&&... arguments) {
            const std::lock_guard lock(printerLock_);
            action(std::forward<decltype(arguments)>(arguments)...);
        };
    }
    QWidget* paperGroup();
    QWidget* printerGroup();
    QWidget* inkGroup();
    QWidget* cableGroup();
    void refresh();

    sim::VirtualUsbBus& bus_;
    std::mutex& printerLock_;
    QString path_;
    sim::PrinterModel& model_;
    bool plugged_ = true;
    QLabel* stateLabel_ = nullptr;
    QLabel* trayLabel_ = nullptr;
    QPushButton* cableButton_ = nullptr;
};
