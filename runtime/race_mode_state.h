// The words of the running race (game mode 16, enter 0x499D90 and control
// 0x49C840) that the game-mode state does not hold already: the enter's
// counters, the countdown and end-of-race timer, the race sound queue, the
// token and race-over bookkeeping and the placement block of the player's
// car and its chase camera. The context holds one of these as a member of
// its own (NativeRuntimeContext::race_mode).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "install/pc_vehicle_control.h"

namespace velora::platform {

// Where the last enter with gameplay assets put the player's car; kept until
// the next such enter.
struct NativeRaceModePlacement {
    std::array<float, 3> start_position{};
    float heading = 0;  // radians
    // Two copies of the road contact's surface word.
    std::array<std::uint32_t, 2> contact_words{};
    // Road queries of the last search, every heading of every point.
    std::uint32_t queries = 0;
    // The vehicle's outputs right after it was placed.
    PcVehicleControlOutput output{};
    std::uint8_t car_placed = 0;
    std::uint8_t camera_placed = 0;
};

struct NativeRaceModeWords {
    // The enter.
    std::uint32_t entry_mode = 0;  // the previous mode at the enter
    std::uint32_t resume_calls = 0;
    std::uint32_t resumed_slots = 0;
    std::uint32_t enters_without_resume = 0;
    std::uint32_t other_kind_count = 0;  // enters with a kind other than 4 and 6
    std::uint32_t other_kind_value = 0;  // 130 once such an enter ran
    std::uint32_t placement_count = 0;   // enters that reached the course preparation
    // The control.
    std::int16_t countdown = 0;  // 360 from the start enter, 180 from the start finish
    std::uint32_t timer = 0;     // end-of-race timer
    std::uint32_t token_passes = 0;
    std::uint32_t race_over_passes = 0;
    std::uint32_t last_token = 0xFFFFFFFF;  // none taken
    // Requests for the race sound, in order.
    std::vector<std::uint32_t> sound_queue;
    // The player vehicle's five scale words.
    std::array<float, 5> vehicle_scale{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    NativeRaceModePlacement placement;
    // The player car's stage progress history: {stage word, value}, oldest
    // first, at most 30 entries.
    std::vector<std::array<std::uint16_t, 2>> stage_progress;
};

}  // namespace velora::platform
