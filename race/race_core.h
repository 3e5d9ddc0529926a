// What the native runtime uses of the race core: the per-tick input routine
// and the race state held in the context. Declarations; the race subsystems
// fill them in.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/input_state.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The game's car world; its first member is the 8,192-byte car block that
// the game keeps at guest 0x7DE418.
struct RaceCarWorld {
    std::array<std::uint8_t, 8192> car_block_7de418{};
    std::string name;
    std::map<std::uint32_t, std::uint32_t> cars;
};

// The race sound's state, with its work buffer (99,728 bytes once built).
struct NativeRaceSound {
    std::vector<std::uint8_t> buffer;
};

// The game's per-tick input routine (0x453BB0).
void race_input_update_453bb0(NativeRuntimeContext& context, const PcInputDevice& device, bool idle);

}  // namespace velora::platform
