/*
 * Keeps one slot per device path, holding the simulated printer, its plugged flag, its faults and
 * its counters, and hands out handles that refer back to the slot. A slot is created by the first
 * plug() or faults() for its path and stays until the bus is destroyed; unplugging only clears the
 * flag. A handle's write feeds the slot's printer at once, and its read takes the replies that are
 * ready on the shared clock. Handles look at the flag and the faults on each call, so a change
 * also reaches handles that are already open.
 */
#include "sim/VirtualUsbBus.h"

#include <algorithm>
#include <cstring>

namespace sim {

struct VirtualUsbBus::Slot {
    Slot(const QString& p, Clock& clock) : path(p), printer(clock) {}
    QString path;
    VirtualPrinter printer;
    bool plugged = true;
    UsbFaults faults;
    QList<QByteArray> writes;
    int opens = 0;
    int deviceIdRequests = 0;
};

// One open handle. The bus outlives every handle it gave out.
class VirtualUsbDevice final : public UsbDevice {
public:
    VirtualUsbDevice(VirtualUsbBus& bus, VirtualUsbBus::Slot& slot) : bus_(bus), slot_(slot) {
        ++bus_.openHandles_;
    }
    ~VirtualUsbDevice() override { --bus_.openHandles_; }

    bool write(QByteArrayView bytes, qsizetype* written) override {
        // Set before any check, so a refused write reports zero bytes.
        if (written)
            *written = 0;
        if (!slot_.plugged || slot_.faults.writeFails)
            return false;
        // A reference, so the allowance shrinks across writes and across handles of the same
        // device. With 10 left, a 16-byte write passes 10 on, reports 10 written and returns
        // false; a write of exactly 10 still succeeds, and the next non-empty one fails with 0
        // written.
        qsizetype& room = slot_.faults.bytesUntilStall;
        const QByteArrayView taken = room < 0 ? bytes : bytes.first(std::min(room, bytes.size()));
        if (room >= 0)
            room -= taken.size();
        slot_.writes.append(taken.toByteArray());
        slot_.printer.receive(taken.toByteArray());
        if (written)
            *written = taken.size();
        return taken.size() == bytes.size();
    }

    int read(char* buffer, int maxBytes) override {
        if (!slot_.plugged || slot_.faults.readFails)
            return -1;
        // One read yields at most 1024 bytes, however large the buffer; a negative size counts as
        // 0.
        const QByteArray bytes = slot_.printer.takeReply(std::clamp(maxBytes, 0, 1024));
        if (bytes.isEmpty()) {
            // At least 1 ms passes even if the step is set to 0 or less; otherwise a caller that
            // reads until a time limit would never reach it.
            bus_.clock_.sleep(static_cast<quint32>(std::max(1, bus_.readStepMilliseconds)));
            return 0;
        }
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
        return static_cast<int>(bytes.size());
    }

    std::optional<QByteArray> deviceId() override {
        // Counted before the checks, so failed requests are included, whereas `opens` counts only
        // successful opens.
        ++slot_.deviceIdRequests;
        if (!slot_.plugged || slot_.faults.deviceIdFails || !slot_.printer.model().poweredOn())
            return std::nullopt;
        return slot_.printer.model().deviceIdString();
    }

private:
    VirtualUsbBus& bus_;
    // Stays valid while slots are added: the bus's vector holds pointers, so growing it does not
    // move the slots themselves.
    VirtualUsbBus::Slot& slot_;
};

VirtualUsbBus::VirtualUsbBus(Clock& clock) : clock_(clock) {}
VirtualUsbBus::~VirtualUsbBus() = default;

VirtualUsbBus::Slot* VirtualUsbBus::find(const QString& path) const {
    for (const auto& slot : slots_)
        if (slot->path == path)
            return slot.get();
    return nullptr;
}

void VirtualUsbBus::notifyChange() {
    if (changeHandler_)
        changeHandler_();
}

VirtualPrinter& VirtualUsbBus::plug(const QString& path) {
    // A known path keeps its printer, faults and recorded writes; the handler runs only if the
    // device was unplugged.
    if (Slot* slot = find(path)) {
        if (!slot->plugged) {
            slot->plugged = true;
            notifyChange();
        }
        return slot->printer;
    }
    slots_.push_back(std::make_unique<Slot>(path, clock_));
    notifyChange();
    return slots_.back()->printer;
}

void VirtualUsbBus::plugForeign(const QString& path, const QByteArray& deviceId) {
    VirtualPrinter& device = plug(path);
    device.model().deviceIdOverride = deviceId;
}

void VirtualUsbBus::unplug(const QString& path) {
    if (Slot* slot = find(path); slot && slot->plugged) {
        slot->plugged = false;
        notifyChange();
    }
}

void VirtualUsbBus::replug(const QString& path) {
    if (Slot* slot = find(path); slot && !slot->plugged) {
        slot->plugged = true;
        notifyChange();
    }
}

VirtualPrinter* VirtualUsbBus::printer(const QString& path) {
    Slot* slot = find(path);
    return slot ? &slot->printer : nullptr;
}

UsbFaults& VirtualUsbBus::faults(const QString& path) {
    Slot* slot = find(path);
    if (!slot) {
        // An unknown path gets an unplugged slot, so faults can be set before the device first
        // appears. The set of present devices is unchanged, hence no notification; a later plug()
        // finds this slot and sends it.
        slots_.push_back(std::make_unique<Slot>(path, clock_));
        slot = slots_.back().get();
        slot->plugged = false;
    }
    return slot->faults;
}

QList<QByteArray> VirtualUsbBus::writes(const QString& path) const {
    const Slot* slot = find(path);
    return slot ? slot->writes : QList<QByteArray>();
}

void VirtualUsbBus::clearWrites(const QString& path) {
    if (Slot* slot = find(path))
        slot->writes.clear();
}

int VirtualUsbBus::opens(const QString& path) const {
    const Slot* slot = find(path);
    return slot ? slot->opens : 0;
}

int VirtualUsbBus::deviceIdRequests(const QString& path) const {
    const Slot* slot = find(path);
    return slot ? slot->deviceIdRequests : 0;
}

std::optional<QStringList> VirtualUsbBus::presentPrinterPaths() {
    // No value means the set could not be read, which differs from an empty list, meaning no
    // device is plugged in.
    if (enumerationFails)
        return std::nullopt;
    QStringList paths;
    for (const auto& slot : slots_)
        if (slot->plugged)
            paths << slot->path;
    return paths;
}

std::unique_ptr<UsbDevice> VirtualUsbBus::open(const QString& path, UsbOpenError* error) {
    auto fail = [error](UsbOpenError reason) {
        if (error)
            *error = reason;
        return std::unique_ptr<UsbDevice>();
    };
    Slot* slot = find(path);
    // Checked before the injected error, so an unplugged device reports Absent whatever its
    // openError says.
    if (!slot || !slot->plugged)
        return fail(UsbOpenError::Absent);
    if (slot->faults.openError != UsbOpenError::None)
        return fail(slot->faults.openError);
    ++slot->opens;
    if (error)
        *error = UsbOpenError::None;
    return std::make_unique<VirtualUsbDevice>(*this, *slot);
}

void VirtualUsbBus::setDeviceChangeHandler(std::function<void()> handler) {
    changeHandler_ = std::move(handler);
}

} // namespace sim
