// What the native runtime uses of the race core: the per-tick input routine
// and the race state held in the context (its records are in
// runtime/race_records.h). Declarations; the race subsystems fill them in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "race/mission_services.h"
#include "runtime/input_state.h"
#include "runtime/mission_event_records.h"
#include "runtime/race_records.h"
#include "runtime/scene_owner_inputs.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The game's per-tick input routine (0x453BB0).
void race_input_update_453bb0(NativeRuntimeContext& context, const PcInputDevice& device, bool idle);

// The game-control block: {u8 flag, u8 state byte, 2 bytes, u32 state word}.
struct PcGameControlGlobals {
    std::uint8_t flag = 0;
    std::uint8_t state_byte = 0;
    std::array<std::uint8_t, 2> pad{};
    std::uint32_t state_word = 0;
};

// Stores the game-state byte (0x43F9E0). The object runtime reaches it only
// as a global call of 0x43F9E0 through its caller's services.
void set_game_state_byte_43f9e0(PcGameControlGlobals& globals, unsigned char value);

// Sets the race-over state of the race manager (0x450230); the host's race
// goal switch uses it.
void race_set_over_state_450230(NativeRaceManager& manager, std::uint32_t state);

// One step of the game's scene owner (0x49BA80) at `stage`: reaches every
// game routine it needs through `calls`; 1 when the step completed.
std::uint32_t scene_owner_49ba80(std::uint32_t& stage, const SceneOwnerInputs& inputs, const SceneOwnerCalls& calls);

// The race variants' event routines; true when the race variant module
// claims (and ran) the routine.
bool native_race_variant_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack);

// The player car's own event routines, run natively; true when done.
bool race_player_car_arcade_475670(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
bool race_player_car_pas_475720(NativeRuntimeContext& context, driving::PcMatrixStack& stack);
bool race_player_car_control_4a8330(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

// The route of a stage from the race manager (0x451350), and one game
// network-car routine (0x457770, 0x45A2B0) run under the traffic runner:
// false, with the reason, when the race traffic cannot run it.
std::uint32_t native_race_route_451350(NativeRuntimeContext& context, std::int32_t stage_property);
bool native_race_network_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                              const std::uint32_t* args, std::size_t count, std::uint32_t& result,
                              std::string& error);

// Builds the racers of a racer record (0 for the default record) into the
// state (game routine 0x47CF40); false with the stop address in the
// services.
bool racer_setup_47cf40(RacerSetupState& state, RacerSetupServices& services, std::uint32_t record,
                        bool use_player_values);

// The layout of the game clock task's 36-byte record (guest 0x84210C): +0
// zero, accumulated ticks, tick rate, pending rate (-1 for none), whole
// ticks of this frame, two further floats, +28 and +32 zero.
struct RaceGameClock {
    static constexpr std::size_t kBytes = 36;
    static constexpr std::size_t kAccumulated = 4;  // f32
    static constexpr std::size_t kRate = 8;         // f32
    static constexpr std::size_t kPending = 12;     // f32
    static constexpr std::size_t kWhole = 16;       // i32
    static constexpr std::size_t kFloat20 = 20;     // f32
    static constexpr std::size_t kFloat24 = 24;     // f32
};

// The race camera override's start (0x4866D0), the game clock task
// (0x4AF420 init, 0x4AF4A0 one frame; the 36-byte record mirrored at guest
// 0x84210C) and the race frame counter (0x49ACE0, 0x49ACF0; the word at
// guest 0x8367F4).
void race_camera_override_init_4866d0(RaceCameraOverride& override);
void race_clock_init_4af420(driving::Bytes clock);
void race_clock_control_4af4a0(driving::Bytes clock);
void race_frame_counter_init_49ace0(driving::Bytes counter);
void race_frame_counter_control_49acf0(driving::Bytes counter);

}  // namespace velora::platform
