// Course loading entry points of the game modes.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeGameModeState;

// Loads a course into the game-mode state; does nothing without a course
// descriptor pack.
void native_game_load_course(NativeGameModeState& state, std::uint32_t argument, std::uint8_t flag);

}  // namespace velora::platform
