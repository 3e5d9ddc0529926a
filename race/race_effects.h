// What the native runtime holds of the race effects and particles.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRaceEffectsState {
    std::uint32_t selected = 0;  // 0xFFFFFFFF in a fresh context
    std::uint8_t enabled = 0;    // 1 in a fresh context
};

// The particle state, constructed in place in the context.
struct PcParticleState {};

}  // namespace velora::platform
