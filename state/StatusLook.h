#pragma once

// How the window paints a status-bar label. Data rather than colours: the device layer has no
// graphics, and a second front end picks its own way to show the same meaning.
enum class StatusLook {
    Plain,    // printer name found / machine state idle: the normal colour, no blinking
    NotFound, // the name label of an absent printer
    Busy,     // machine state other than idle: the warning colour, and the window blinks it
};
