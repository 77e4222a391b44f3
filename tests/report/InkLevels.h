#pragma once

// Ink levels unlike each other and unlike the virtual printer's default, so that a report that
// mixed up two cartridges, or showed the default, is caught.

#include "sim/PrinterModel.h"

inline void giveDistinctInkLevels(sim::PrinterModel& model) {
    model.cartridge(sim::Ink::K).level = 81;
    model.cartridge(sim::Ink::C).level = 57;
    model.cartridge(sim::Ink::M).level = 9;
    model.cartridge(sim::Ink::Y).level = 33;
}
