// The game-mode state as the context holds it, and the phases of a mode.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

enum class NativeModePhase : std::uint32_t { enter = 0, control = 1, leave = 2 };

inline constexpr std::uint32_t kGameModeCount = 37;

// One mode's routines (x86 addresses; 0: the mode has none for that phase).
struct NativeModeRecord {
    std::uint32_t unused = 0;
    std::uint32_t enter = 0;
    std::uint32_t control = 0;
    std::uint32_t leave = 0;
};

using NativeModeTable = std::array<NativeModeRecord, kGameModeCount>;

struct NativeModeState {
    std::uint32_t argument = 0;           // cleared by the game's request routine 0x43F990
    std::uint32_t pass_argument = 0;      // copy taken at the start of each pass (0x43F980)
    std::uint32_t requested = 0;
    std::uint32_t current = 0;
    std::uint32_t previous = 0;
    std::uint32_t request_pending = 0;
    std::uint32_t passes = 0;
    std::uint32_t enters = 0;
    std::uint32_t controls = 0;
    std::uint32_t leaves = 0;
    std::uint32_t last_routine = 0;
    std::uint32_t last_mode = 0;
    // Work of the title mode (32) and the menu-race mode (18).
    std::uint32_t object_state_resets = 0;
    std::uint32_t mode32_enters = 0;
    std::uint32_t mode32_leaves = 0;
    std::uint32_t mode16_requests = 0;
    std::uint32_t mode32_passes = 0;
    std::uint32_t last_token = 0;  // 0xFFFFFFFF when none was taken
    std::uint8_t object_state_pending = 0;
    std::uint32_t mode18_passes = 0;
    std::uint32_t teardowns = 0;
};

}  // namespace velora::platform
