#pragma once

// The printer's side of the command frame: what opens and closes command mode.

namespace sim::frame {
inline constexpr char Esc = '\x1B';
inline constexpr char CommandModeOpen[] = "\x1B%P";
inline constexpr char CommandModeQuit[] = "udw.quit";
inline constexpr char PrinterReset[] = "\x1B"
                                       "E";
inline constexpr char UniversalExit[] = "\x1B%-12345X";
inline constexpr char UniversalExitValue[] = "-12345";
} // namespace sim::frame
