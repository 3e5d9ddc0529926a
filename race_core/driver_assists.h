// The game's checks on how the player drives and the assists that follow:
// skill level (0x4A4830), chicken-driver check and assist (0x4A4900,
// 0x4A4BA0), the handicap that helps a player who falls behind (0x458E40),
// slipstream (0x4A4D20), the manual gearbox's shift warning (0x4A50F0) and
// the wanderer check for a car that leaves the road (0x4A5260). Their
// results are car-work fields the physics reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::driving {

struct PcSkillInputs {
    std::int32_t stage_divisor = 0;
    std::uint8_t mode = 0;
};

struct PcChickenInputs {
    std::int32_t found[3] = {};
    std::int32_t angle[3] = {};
    std::int32_t accelerator = 0;
};

struct PcChickenAssistInputs {
    std::uint8_t mode = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

struct PcHandicapInputs {
    std::uint8_t players = 0;           // +0
    std::uint8_t player_id = 0;         // +1
    std::uint8_t flags = 0;             // +2 bit 0 enables
    std::uint16_t leader_progress = 0;  // +4
    std::uint8_t gain_index = 0;        // +6 0..8
    std::uint32_t stage_key = 0;        // +8
    std::uint32_t leader_stage_key = 0; // +12 equal: on the leader's stage
    std::uint16_t length = 0;           // +16
    std::uint16_t alternative_length = 0;  // +18
};
static_assert(offsetof(PcHandicapInputs, leader_progress) == 4 && offsetof(PcHandicapInputs, gain_index) == 6 &&
              offsetof(PcHandicapInputs, stage_key) == 8 && offsetof(PcHandicapInputs, leader_stage_key) == 12 &&
              offsetof(PcHandicapInputs, length) == 16 && offsetof(PcHandicapInputs, alternative_length) == 18);

// +0 u8 game mode, then 23 car records of 44 bytes from +4 (record k is
// car index 9 + k): +0 u8 state, +4 u8 flags, +8 u32, +12 position, +24
// direction, +36 f32 speed per frame, +40 i16 slipstream timer (written).
struct PcCheckSlipStreamInputs {
    static constexpr std::size_t kRecords = 23;
    static constexpr std::size_t kRecordBytes = 44;
    static constexpr std::size_t kFirst = 4;
    std::array<std::uint8_t, kFirst + kRecords * kRecordBytes> bytes{};
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    Bytes record(std::size_t k) { return view().sub(kFirst + k * kRecordBytes, kRecordBytes); }
};

struct PcShiftWarningInputs {
    std::int32_t accelerator = 0;
    std::int32_t brake = 0;
};

struct PcWandererInputs {
    std::uint32_t enabled = 0;
    std::uint32_t kind = 0;
};

// The executable's tables, copied at image installation and read on each
// call: the skill thresholds (8 x i32, 0x680BD4) and handicap gains (9 x
// f32, 0x5A9098).
const std::array<std::int32_t, 8>& skill_thresholds();
const std::array<float, 9>& handicap_gains();

void check_driving_skill_4a4830(Bytes car, const PcSkillInputs& inputs);          // car work 3,592
void check_chicken_driver_4a4900(Bytes car, const PcChickenInputs& inputs);       // 3,592
void assist_chicken_driver_4a4ba0(Bytes car, const PcChickenAssistInputs& inputs);  // 3,688
void handicap_control_458e40(Bytes car, const PcHandicapInputs& inputs);          // 3,524
void check_slipstream_4a4d20(Bytes car, PcCheckSlipStreamInputs& inputs);         // 3,708
void check_shift_warning_4a50f0(Bytes car, Bytes parameters, const PcShiftWarningInputs& inputs);  // 3,720; 4,260
void check_wanderer_4a5260(Bytes car, Bytes physical, const PcWandererInputs& inputs);  // 3,740; 1,588

}  // namespace velora::driving
