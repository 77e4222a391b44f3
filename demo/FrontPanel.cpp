/*
 * Builds the panel's controls, each acting directly on the virtual printer's model or its bus, and
 * two labels that show what the model reports. The constructor creates the groups once; after
 * that, clicks change the model and a 250 ms timer calls refresh() to read state and tray back, so
 * changes made by the session's thread appear too. Handlers and refreshes go through guarded(),
 * which holds the printer's lock for the whole action. That lock is not recursive, so a guarded
 * action must not set off another guarded one.
 */
#include "demo/FrontPanel.h"

#include "sim/VirtualUsbBus.h"
#include "state/MachineStateTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace {
// The button is created without a parent; the layout hands it to the widget it is installed on. As
// the connection's context object, the button also ends the connection when it is destroyed.
QPushButton* addButton(QLayout* layout, const QString& text, std::function<void()> action) {
    auto* button = new QPushButton(text);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    layout->addWidget(button);
    return button;
}
} // namespace

// A printer must already be plugged in at `path`, because its model is fetched here and kept by
// reference. The bus, the model and the lock must outlive the panel, and the model is used even
// while the cable is out.
FrontPanel::FrontPanel(sim::VirtualUsbBus& bus, const QString& path, std::mutex& printerLock, QWidget* parent)
    : QWidget(parent), bus_(bus), printerLock_(printerLock), path_(path), model_(bus.printer(path)->model()) {
    setWindowTitle(QStringLiteral("Virtual printer: front panel"));
    auto* layout = new QVBoxLayout(this);
    stateLabel_ = new QLabel;
    stateLabel_->setTextFormat(Qt::PlainText);
    layout->addWidget(stateLabel_);
    layout->addWidget(paperGroup());
    layout->addWidget(printerGroup());
    layout->addWidget(inkGroup());
    layout->addWidget(cableGroup());

    // The panel shows what the printer does by itself (printing ends, cancelling ends in idle).
    auto* timer = new QTimer(this);
    // guarded() only returns a callable; the trailing () runs it. The timer is a child of the
    // panel and is destroyed with it.
    connect(timer, &QTimer::timeout, this, [this] { guarded([this] { refresh(); })(); });
    timer->start(250);
    // Fills the labels at once instead of leaving them empty until the first tick.
    guarded([this] { refresh(); })();
}

QWidget* FrontPanel::paperGroup() {
    auto* group = new QGroupBox(QStringLiteral("Paper"));
    auto* row = new QHBoxLayout(group);
    addButton(row, QStringLiteral("Load a sheet"), guarded([this] { model_.loadPaper(); }));
    addButton(row, QStringLiteral("Remove paper"), guarded([this] { model_.removePaper(); }));
    addButton(row, QStringLiteral("Take printout"), guarded([this] { model_.takePrintout(); }));
    trayLabel_ = new QLabel;
    row->addWidget(trayLabel_);
    return group;
}

QWidget* FrontPanel::printerGroup() {
    auto* group = new QGroupBox(QStringLiteral("Printer"));
    auto* row = new QHBoxLayout(group);
    // Page data ends only a job that the model accepted. Both calls run under one hold of the
    // lock, so the session's thread cannot get in between.
    addButton(row, QStringLiteral("Print a page"), guarded([this] {
                  if (model_.beginPrintJob())
                      model_.endPrintJobData(1);
              }));
    addButton(row, QStringLiteral("Cancel"), guarded([this] { model_.pressCancel(); }));
    auto* cover = new QCheckBox(QStringLiteral("Cover open"));
    connect(cover, &QCheckBox::toggled, this,
            guarded([this](bool open) { open ? model_.openCover() : model_.closeCover(); }));
    row->addWidget(cover);
    auto* jam = new QCheckBox(QStringLiteral("Paper jam"));
    connect(jam, &QCheckBox::toggled, this,
            guarded([this](bool jammed) { jammed ? model_.jam() : model_.clearJam(); }));
    row->addWidget(jam);
    return group;
}

QWidget* FrontPanel::inkGroup() {
    auto* group = new QGroupBox(QStringLiteral("Cartridges"));
    auto* grid = new QGridLayout(group);
    const std::array<std::pair<sim::Ink, QString>, 4> inks{{{sim::Ink::K, QStringLiteral("K")},
                                                            {sim::Ink::C, QStringLiteral("C")},
                                                            {sim::Ink::M, QStringLiteral("M")},
                                                            {sim::Ink::Y, QStringLiteral("Y")}}};
    int row = 0;
    for (const auto& [ink, letter] : inks) {
        // The handlers below keep this reference, and pointers to the cartridge's flags, so the
        // model must leave its cartridges in place while the panel exists.
        sim::Cartridge& cartridge = model_.cartridge(ink);
        auto* installed = new QCheckBox(letter);
        // Set before connecting, so that showing the initial state does not run the handler; the
        // slider and the fault boxes follow the same order.
        installed->setChecked(cartridge.present);
        connect(installed, &QCheckBox::toggled, this,
                guarded([&cartridge](bool in) { cartridge.present = in; }));
        auto* level = new QSlider(Qt::Horizontal);
        level->setRange(0, 100);
        level->setValue(cartridge.level);
        auto* percent = new QLabel(QStringLiteral("%1 %").arg(cartridge.level));
        percent->setMinimumWidth(48);
        // The label is updated by the slider itself, not by refresh(), so a level changed
        // elsewhere does not move either of them.
        connect(level, &QSlider::valueChanged, this, guarded([&cartridge, percent](int value) {
                    cartridge.level = value;
                    percent->setText(QStringLiteral("%1 %").arg(value));
                }));
        grid->addWidget(installed, row, 0);
        grid->addWidget(level, row, 1);
        grid->addWidget(percent, row, 2);
        // Faults the printer reports for a cartridge, shown in the window's error box.
        int column = 3;
        // Each pair joins a label to the address of the flag it switches; the boxes take columns
        // 3, 4 and 5, after the check box, slider and percentage.
        for (const auto& [text, field] :
             {std::pair{"not approved", &cartridge.wrongInk}, std::pair{"expired", &cartridge.expired},
              std::pair{"refilled", &cartridge.refilled}}) {
            // A variable of its own: clang before 16 cannot capture a structured binding.
            bool* const flag = field;
            auto* fault = new QCheckBox(QString::fromLatin1(text));
            fault->setChecked(*flag);
            connect(fault, &QCheckBox::toggled, this, guarded([flag](bool on) { *flag = on; }));
            grid->addWidget(fault, row, column++);
        }
        ++row;
    }
    return group;
}

QWidget* FrontPanel::cableGroup() {
    auto* group = new QGroupBox(QStringLiteral("USB cable"));
    auto* row = new QHBoxLayout(group);
    // The button is kept because its own handler renames it; the handler runs only on a click,
    // when the member is already set.
    cableButton_ =
        addButton(row, QStringLiteral("Unplug"), guarded([this] {
                      // The old value of plugged_ picks the action, then it flips, and the text
                      // names the next action: after unplugging, the button reads "Plug in".
                      plugged_ ? bus_.unplug(path_) : bus_.replug(path_);
                      plugged_ = !plugged_;
                      cableButton_->setText(plugged_ ? QStringLiteral("Unplug") : QStringLiteral("Plug in"));
                  }));
    return group;
}

// Takes no lock itself, so it must be called through guarded().
void FrontPanel::refresh() {
    const int state = model_.machineState();
    // A state may have no display text. With the cable out, such a state 7 would read "State 7:
    // (no text), unplugged".
    const char* text = machinestate::entry(state).displayText;
    stateLabel_->setText(QStringLiteral("State %1: %2%3")
                             .arg(state)
                             .arg(text ? QString::fromLatin1(text) : QStringLiteral("(no text)"))
                             .arg(plugged_ ? QString() : QStringLiteral(", unplugged")));
    trayLabel_->setText(QStringLiteral("%1 in tray").arg(model_.sheetsInTray()));
}
