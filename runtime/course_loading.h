// Course loading entry points of the game modes.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeGameModeState;

// Loads a course into the game-mode state; does nothing without a course
// descriptor pack.
void native_game_load_course(NativeGameModeState& state, std::uint32_t argument, std::uint8_t flag);

struct NativeRuntimeContext;

// One step of the object database build (0x448B90); 0 when it is done.
std::uint32_t native_object_db_step_448b90(NativeRuntimeContext& context);

}  // namespace velora::platform
