// The player car's runner: builds a frame for one run of the control
// (0x4A8330), the passenger-mode control (0x475720) or the arcade placement
// (0x475670), answers every child the control asks for by x86 address, and
// latches the run's first fault in the car world. The entry points are
// declared in race/race_core.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "race_core/car_frame.h"

namespace velora::platform {

// The services callbacks of the control and of its common step: `user` is
// the Frame. Nothing is returned; results go into the frame, its parent
// records, the car records or the context. A latched frame answers nothing.
void game_service(std::uint64_t user, std::uint32_t address, std::uint32_t argument);
void common_service(std::uint64_t user, std::uint32_t address, std::uint32_t argument);

// One run of the passenger-mode control: its frame, the inputs record the
// call service fills for it, and its private guest map, which holds the
// robots' image tables, the player-car word 0x799D18, the car work, the
// physical work, the goal script byte 0x82E7D4 (read-only) and the scratch
// record at 0x7FFE0000 the wheel placement queries through.
struct PasRun {
    static constexpr std::uint32_t kScratch = 0x7FFE0000;
    explicit PasRun(Frame& frame);
    PasRun(const PasRun&) = delete;
    PasRun& operator=(const PasRun&) = delete;

    Frame& frame;
    std::array<std::uint8_t, 196> inputs{};
    PcRaceMemory map;
    std::array<std::uint8_t, 176> scratch{};
    std::array<std::uint8_t, 4> player_word{};
};

// The passenger-mode control's call service: `user` is the PasRun. Its
// refusals ("unknown PasPlCar child", "43D390 course type", "43EB60 special
// output") throw and leave the control.
void pas_service(std::uint64_t user, std::uint32_t address, std::uint32_t argument);
// The two course queries as the game calls them, over the run's map:
// height under the probe at `args[1]` (mode args[0], polygon word args[2],
// args[3] must be 0, status word args[4]); the normal of polygon `hint` of
// lane `lane` written at `out`.
void pas_ground_43eb60(PasRun& run, const std::uint32_t (&args)[5]);
void pas_ground_normal_43d390(PasRun& run, std::uint32_t hint, std::uint32_t lane, std::uint32_t out);
// After a run that ended with car flag bit 23 set, the wheels' rolling
// words come back from the snapshot (zero when 0x43CC20 took none).
void restore_wheel_words(Frame& frame);

// Latches the frame's first fault: the world keeps the address and text.
void latch(Frame& frame, std::uint32_t address, const char* message);

// The camera blend of the display matrix: the camera-blend word (guest
// 0x82E7D8), event slot 6's state byte and the display blend of the moment.
float player_camera_blend(std::uint32_t blend_word, std::uint8_t slot6_state);

// The handicap child's inputs from the race entry records: whether the
// car's race entry is ready (LAN races only; the network record's flag or
// the races record's), and the leading network position (the largest
// position of the records whose peer answers with its identifier and
// status 3 or 4, recent ones only while the network byte at 0x850B04 is
// set).
bool race_ready_4963e0(NativeRuntimeContext& context);
std::uint16_t reference_position_456bb0(RaceCarWorld& world, std::uint32_t network_frame);

// The arcade placement's work; the entry catches what it throws. `ask`
// answers the traffic routines (the traffic runtime's by default).
using TrafficCarCall = bool (*)(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t argument,
                                driving::PcMatrixStack& stack, std::uint32_t& out, std::string& error);
bool arcade_475670_body(NativeRuntimeContext& context, driving::PcMatrixStack& stack, TrafficCarCall ask = nullptr);

}  // namespace velora::platform
