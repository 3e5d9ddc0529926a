// The running race (game mode 16): enter 0x499D90 and control 0x49C840.
// The enter resumes what a pause suspended, prepares the course and, with
// gameplay assets attached, places the player's car on lane 0 of the course
// world with a chase camera; the control counts the start down, runs the
// end-of-race timer and turns a token of the object arena or the race
// manager's race-over state into the next mode.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;
struct NativeGameModeState;
struct NativeRaceModeWords;

// x86 0x499D90. True when this enter placed the player's car; a car left
// unplaced is no failure, the mode runs either way.
bool native_game_mode_init(NativeRuntimeContext& context);
// x86 0x49C840 (mode 18 runs it too for kind 4). False, doing nothing, while
// the game mode is not running.
bool native_game_mode_control(NativeRuntimeContext& context);

// The mode the control requests for a race-over state (1 to 5 give 19, 20,
// 19, 22, 21); false for any other state, which requests nothing.
bool native_game_mode_race_over_request(std::uint32_t state, std::uint32_t& mode);

// The enter's car placement over the game-mode copy of the course world:
// searches lane 0's points for a road contact of kind 4 and, when one is
// found and the pose filter takes it, places the car and the camera. True
// when the car was placed.
bool native_game_mode_place_car(NativeGameModeState& state, NativeRaceModeWords& words);

}  // namespace velora::platform
