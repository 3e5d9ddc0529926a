// What this folder's sources share of their own: the small helpers they
// would otherwise each repeat. Only the sources of this folder include it.
#pragma once

#include <cstdint>

#include "bridge/vlrx86_cpu.h"

namespace velora::platform::audio_local {

// The game's float-to-integer store: truncation, as its x87 code sets the
// rounding mode for it.
inline std::int32_t trunc32(double v) { return static_cast<std::int32_t>(vlrx86::fpu_round_mode(3, v, 32)); }

}  // namespace velora::platform::audio_local
