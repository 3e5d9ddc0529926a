// What the native runtime uses of the race core: the per-tick input routine
// and the race state held in the context (its records are in
// runtime/race_records.h). Declarations; the race subsystems fill them in.
#pragma once

#include "runtime/input_state.h"
#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The game's per-tick input routine (0x453BB0).
void race_input_update_453bb0(NativeRuntimeContext& context, const PcInputDevice& device, bool idle);

// The game control globals of the race core (not built yet).
struct PcGameControlGlobals;

// Stores the game-state byte (0x43F9E0). The object runtime reaches it only
// as a global call of 0x43F9E0 through its caller's services.
void set_game_state_byte_43f9e0(PcGameControlGlobals& globals, unsigned char value);

// Sets the race-over state of the race manager (0x450230); the host's race
// goal switch uses it.
void race_set_over_state_450230(NativeRaceManager& manager, std::uint32_t state);

}  // namespace velora::platform
