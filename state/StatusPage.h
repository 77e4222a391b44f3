#pragma once

// The texts of the status page, from the printer state alone, so that a front end only paints
// them. Pure: no reading, no widgets.

#include "resources/LangRes.h"
#include "state/PrinterState.h"
#include "state/SupplyRecords.h"

#include <QString>

#include <optional>

struct StatusPageTexts {
    supplies::PartNumbers partNumbers; // always shown, from the printer name

    // Health words of the printheads and cartridges, and the ink levels (" 80%", or "xx" for a
    // missing cartridge).
    struct Supplies {
        QString kyHealth, mcHealth;
        QString kHealth, cHealth, mHealth, yHealth;
        QString kLevel, cLevel, mLevel, yLevel;
    };
    // Absent when no status field was read: the page keeps what it shows.
    std::optional<Supplies> supplies;

    // The explanation of the machine state's error episode, then the cartridge and media errors;
    // and the media notes. One per line ("\n" breaks).
    struct Messages {
        QString errors;
        QString media;
    };
    // Absent when no OEM device status was read: the page keeps what it shows.
    std::optional<Messages> messages;
};

// supplies is filled when state.suppliesRead, messages when state.oemRead. A cartridge the error
// lines name shows its error word instead of "OK".
StatusPageTexts statusPageTexts(const PrinterState& state, const Texts& texts);
// The page once no printer answers: every word, level and message empty, so that nothing of the
// last printer stays on it.
StatusPageTexts statusPageWithoutPrinter(const PrinterState& state);
