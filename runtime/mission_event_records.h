// What the mission events keep in the context: the mission manager's state,
// the race camera override, the racer set-up's state and result, the goal
// and mission words the start sequence reads, and the relocated view of the
// race records that the racer set-up reads through.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "install/race_asset_packs.h"
#include "runtime/exe_view.h"

namespace velora::platform {

// The mission manager's record (the race HUD's mission logic runs on it).
struct MissionManagerState {
    std::uint64_t word0 = 0;
    std::uint32_t word1 = 0;
    std::uint64_t word2 = 0;
    std::uint32_t phase = 0;  // 0 nothing selected, 3 record chosen, 4 ready
    std::int32_t time = 0;    // frames; mapped at guest 0x836388 by the race HUD
    std::int32_t gauge = 0;
    std::int32_t banner_countdown = 0;
    std::int32_t rival_countdown = 0;
    std::uint32_t flag_word = 0;
    std::int32_t marked_time = 0;
    std::int32_t last_second = 0;
    std::uint8_t byte0 = 0;
    std::uint8_t ended = 0;
    std::uint8_t warning_armed = 0;
    std::int32_t grade = 0;
    std::uint32_t stored_grade = 0;
    std::int32_t rival_tag = -1;
    std::uint32_t word3 = 0;
    std::int32_t selected = -1;
    std::uint8_t entrant_update = 0;
    // The course selection of the chosen record; its records are the
    // mission's course record list (120-byte course records).
    RaceCourseSelection selection;
    std::array<std::uint8_t, 160> grade_object{};
    std::array<std::uint8_t, 160> caption_object{};
    std::array<std::uint8_t, 160> marker_object{};
    std::array<std::uint8_t, 160> banner_object{};
};

// The race camera override's record, the mirror of the game's 48 bytes at
// guest 0x82E7C0; its active word (+24) gates the race-end camera event.
// The player car reads +12, +20, +24 and +44; the start leaves +40 alone.
struct RaceCameraOverride {
    static constexpr std::size_t kWord0 = 0;      // i32
    static constexpr std::size_t kHalf4 = 4;      // i16
    static constexpr std::size_t kWord8 = 8;      // i32
    static constexpr std::size_t kHalf12 = 12;    // i16
    static constexpr std::size_t kWord16 = 16;    // i32
    static constexpr std::size_t kByte20 = 20;    // u8
    static constexpr std::size_t kActive = 24;    // i32
    static constexpr std::size_t kHalf28 = 28;    // i16
    static constexpr std::size_t kLimit32 = 32;   // f32
    static constexpr std::size_t kWord36 = 36;    // i32
    static constexpr std::size_t kWord40 = 40;    // i32
    static constexpr std::size_t kWord44 = 44;    // i32
    std::array<std::uint8_t, 48> bytes{};
};

// The racer set-up's state: the rivals' table and the tables the traffic
// runtime maps for them.
struct RacerSetupState {
    static constexpr std::size_t kRacerBytes = 160;
    std::vector<std::uint8_t> racers;  // count entries of 160 bytes
    std::uint32_t count = 0;
    std::uint16_t start_flag = 0;
    std::uint32_t record_address = 0;
    std::uint8_t byte0 = 0;
    std::vector<std::uint8_t> table20;  // (count + 1) x 20 bytes, guest 0x5D100000
    std::vector<std::uint8_t> table28;  // (count + 1) x 28 bytes, guest 0x5D200000
    std::uint8_t byte1 = 0;
    std::uint32_t specials = 0;
    std::uint32_t word0 = 0;
    std::vector<std::uint8_t> table8;  // (count + 1) x 8 bytes, guest 0x5D300000
    std::uint32_t seed = 0;
    std::array<std::uint32_t, 2> default_tables{0x5B3A30, 0x5B3A3C};
    std::array<std::uint8_t, 8> ones{};
    std::uint32_t word1 = 0;
    std::uint32_t grid_front = 0;  // g + 1
    std::uint32_t grid_back = 0;   // 23 - g
    std::uint32_t reference = 0;
    std::uint16_t reference_ratio = 0;
    std::uint32_t parameter_block = 0;
    std::array<float, 6> level_defaults{};

    // The set-up's result as the mission services publish it: whether an
    // override made a special racer (the start then loads the special
    // driver's model).
    std::uint32_t result() const { return specials; }
};

struct NativeMissionEventCounters {
    std::uint32_t inits = 0;          // 0x4964C0
    std::uint32_t controls = 0;       // 0x4970E0
    std::uint32_t race_controls = 0;  // 0x4970E0 in game mode 16
    std::uint32_t destroys = 0;       // 0x4964D0
    std::uint32_t clock_controls = 0;          // 0x4AF4A0
    std::uint32_t frame_counter_controls = 0;  // 0x49ACF0
};

struct NativeMissionEventState {
    MissionManagerState manager;
    NativeMissionEventCounters counters;
    RaceCameraOverride camera_override;
    RacerSetupState racer_setup;
    // What the scene owner's 0x477210 answers: the last successful racer
    // set-up's result. It starts at 0, as the rest of the context does: a
    // race no mission sets up (a plain race) has no special racer, and its
    // start asks the word all the same.
    std::int32_t racer_setup_result = 0;
    // The routine the last failed racer set-up refused (0 for none).
    std::uint32_t failed_service = 0;
    // The start sequence's goal words: the goal byte (0x48B310 of the scene
    // owner) and the goal course flag byte; and the mission scene word the
    // scene owner passes on. (The mission byte is the scene world's start
    // word; the current race key and sub-key are the context's chosen race.)
    std::uint8_t goal_byte = 0;
    std::uint8_t goal_flag = 0;
    std::uint32_t mission_scene = 0;
    // A LAN race's network record: a guest address in the LAN records
    // block 0x84A1D8..0x84A9CF, 0 for none.
    std::uint32_t network_record = 0;
    // The race records relocated to guest 0x30000000, and the view over
    // them followed by the executable image; built on the first racer
    // set-up and kept.
    std::vector<std::uint8_t> relocated_races;
    PcAddressView race_view;
    std::uint8_t race_view_built = 0;
    // What the HUD's mission entry reads beside the race's blocks: the score
    // rule's speed reference, the hold word (the mission runs only while it
    // is below 1), the UI objects' owner value and frame step, and the
    // routine of the first failed mission frame (0 while none).
    float speed_reference = 0.0f;
    std::int16_t hold = 0;
    std::uint32_t ui_owner = 0;
    float ui_step = 0.0f;
    std::uint32_t first_fault = 0;
};

}  // namespace velora::platform
