// The player car's per-frame control (0x4A8330), its common step (0x4A8100)
// and the passenger-mode control (0x475720), with the small routines the
// control step runs itself. Every other game routine of the frame is asked
// for by x86 address through the caller's services record, in the game's
// order; the player-car module answers each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "race/player_car_input.h"

namespace velora::driving {

// callback(user, x86 address, argument): the argument is 0 for the control
// and common steps, -1 or a wheel index for the passenger-mode control.
using PcPlCarCallback = void (*)(std::uint64_t user, std::uint32_t address, std::uint32_t argument);

struct PcGamePlCarServices {
    std::uint64_t user = 0;
    PcPlCarCallback callback = nullptr;
};
struct PcCommonPlCarServices {
    std::uint64_t user = 0;
    PcPlCarCallback callback = nullptr;
};
struct PcPasPlCarServices {
    std::uint64_t user = 0;
    PcPlCarCallback callback = nullptr;
};
struct PcNetworkTailServices {
    std::uint64_t user = 0;
    void (*callback)(std::uint64_t user, std::uint32_t address, Bytes first, Bytes second) = nullptr;
};

// What the player-car module hands the control each frame; the services
// fill most fields while the control runs, so the control reads each where
// its step uses it.
struct PcGamePlCarParentInputs {
    std::uint8_t paused = 0;              // +0 skips 0x43F9C0 and 0x44FF10
    std::uint8_t second_flag = 0;         // +1 skips 0x44FF10
    std::uint32_t route = 0;              // +4 lane bits (low two)
    std::uint32_t mode = 0;               // +8 game mode of the car
    std::uint8_t rank = 0;                // +12 copied to car work +3504
    std::uint32_t thrill_mode = 0;        // +16 sub-mode; 18 selects the set-speed step
    std::uint8_t race_flag = 0;           // +20 1 runs the network tail
    std::uint16_t course_end = 0;         // +22 stage length in sections (car work +92 zero)
    std::int32_t course_end_word = 0;     // +24 stage length (car work +92 nonzero)
    float frame_time = 0.0f;              // +28 velocity divisor
    std::uint8_t extra[8] = {};           // +32 copied into the state under car flag bit 23
    std::uint32_t extra_word = 0;         // +40 likewise
};
static_assert(offsetof(PcGamePlCarParentInputs, route) == 4 && offsetof(PcGamePlCarParentInputs, mode) == 8 &&
              offsetof(PcGamePlCarParentInputs, rank) == 12 && offsetof(PcGamePlCarParentInputs, thrill_mode) == 16 &&
              offsetof(PcGamePlCarParentInputs, race_flag) == 20 &&
              offsetof(PcGamePlCarParentInputs, course_end) == 22 &&
              offsetof(PcGamePlCarParentInputs, course_end_word) == 24 &&
              offsetof(PcGamePlCarParentInputs, frame_time) == 28 && offsetof(PcGamePlCarParentInputs, extra) == 32 &&
              offsetof(PcGamePlCarParentInputs, extra_word) == 40 && sizeof(PcGamePlCarParentInputs) == 44);

// What the control writes back.
struct PcGamePlCarParentState {
    std::uint32_t stage_length = 0;  // +0
    std::uint8_t extra[8] = {};      // +4
    std::uint32_t extra_word = 0;    // +12
    float velocity[3] = {};          // +16 velocity divided by the frame time
};
static_assert(offsetof(PcGamePlCarParentState, velocity) == 16 && sizeof(PcGamePlCarParentState) == 28);

struct PcCommonPlCarParentInputs {
    std::uint32_t mode = 0;           // +0 game mode
    std::int16_t frame_counter = 0;   // +4
    std::uint32_t record_mode = 0;    // +8
    std::uint8_t record_kind = 0;     // +12
};
static_assert(offsetof(PcCommonPlCarParentInputs, frame_counter) == 4 &&
              offsetof(PcCommonPlCarParentInputs, record_mode) == 8 &&
              offsetof(PcCommonPlCarParentInputs, record_kind) == 12);

// 0x4A8330: car work of at least 4,172 bytes.
void game_pl_car_ctrl_4a8330(Bytes car, const PcGamePlCarParentInputs& inputs, PcGamePlCarParentState& state,
                             const PcGamePlCarServices& services);
// 0x4A8100: car work 3,496, physical work 2,048, parameter view 1,448, four
// wheel views of 86 bytes.
void common_pl_car_4a8100(Bytes car, Bytes physical, Bytes parameters, const Bytes (&wheels)[4],
                          const PcCommonPlCarParentInputs& inputs, const PcCommonPlCarServices& services);
// The common step's last part (0x4A82C4): car work 3,496, physical 1,382.
void common_pl_car_inline_tail_4a82c4(Bytes car, Bytes physical);
// 0x475720: car work 604, four wheel views of 240 bytes, the passenger
// inputs (196 bytes: a mode byte, then four 48-byte wheel groups from +4),
// which the services fill while it runs.
void pas_pl_car_ctrl_475720(Bytes car, const Bytes (&wheels)[4], Bytes inputs, const PcPasPlCarServices& services);
// 0x49FB70: brakes the car to a stop over the last `frames_left` frames.
void control_timeup_braking_49fb70(Bytes car, Bytes physical, Bytes parameters, std::int32_t frames_left);
// 0x4A5650: sets the car going at `speed` in its limiter gear.
void tcm_nos_set_speed_4a5650(Bytes car, Bytes physical, Bytes parameters, float speed);
// 0x55A930: the u32 at +96 of a view of at least 100 bytes.
std::uint32_t network_tail_state_55a930(Bytes view);
// 0x46C390: hands both views on to the services.
void network_tail_forward_46c390(Bytes first, Bytes second, const PcNetworkTailServices& services);

}  // namespace velora::driving
