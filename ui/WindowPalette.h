#pragma once

#include <QPalette>

// The window's colours, complete in every role and state, so that a dark or high-contrast desktop
// theme cannot mix its colours into ours (dark fields on light pages, white text on white).
// The light palette serves the pages, the message boxes and the progress window; the frame's is
// the same with the dark background and white text of the window's top and status bar.
QPalette lightPalette();
QPalette framePalette();
