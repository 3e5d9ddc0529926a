// The screen's highest refresh rate, which decides whether 120 frames a
// second are offered.
#pragma once

namespace velora::mac_runtime {

// The refresh rate of the current display mode of the focused window's
// display, or of display 0 while there is no window; 60 when SDL reports
// no mode (SDL video not started, no screen, or a rate it does not know).
unsigned int screen_max_frames_per_second();

}  // namespace velora::mac_runtime
