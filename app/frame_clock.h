// The fixed-step clock of VLR_HOST_FRAME_HZ: game time advances exactly one
// period per frame the renderer has drawn, whatever the wall clock says.
#pragma once

#include "install/native_runtime_platform.h"

#include <cstdint>
#include <functional>

namespace velora::runtime {

// 1,000,000,000 ns divided by the larger of 1 and the value read as a
// floating-point number (text that is not a number gives one second).
double fixed_step_period_ns(const char* value);
// The period times the drawn frames, truncated.
std::uint64_t fixed_step_ticks(double period_ns, std::uint64_t drawn_frames);

// Replaces the record's tick and frequency functions with the fixed-step
// clock. The period is taken from VLR_HOST_FRAME_HZ and the frame source
// remembered on the first call; later calls keep both.
void install_fixed_step_clock(platform::NativeRuntimePlatform& record, std::function<std::uint64_t()> drawn_frames);

}  // namespace velora::runtime
