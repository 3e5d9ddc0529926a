/*
 * Reads and writes fields of the race manager's byte block, and sets the start values of several
 * small race records. Plain accessors go through word and put, which add the block's base to a
 * field offset; reads by level or sector first pass the range check in indexed. The race flags
 * share one word, so setters load it, change one bit and store it whole. The course helpers work
 * out stage keys and route numbers from the race world or the manager's services.
 */
#include "race_core/race_accessors.h"

#include <bit>
#include <cfloat>

#include "bridge/checked_convert.h"
#include "race/race_core.h"
#include "race_core/driving_routines.h"
#include "runtime/race_services.h"
#include "vehicle/race_state.h"

namespace velora::platform {

using driving::Bytes;
namespace {
namespace VLR_UNITY_ID {
using namespace race_manager;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace {

using State = RaceManagerState;
namespace VLR_UNITY_ID {

// Offsets count from the start of the block, while the state's own reads take guest addresses,
// hence the added base.
std::uint32_t word(const State& s, std::uint32_t offset) { return s.u32(State::kBase + offset); }
void put(State& s, std::uint32_t offset, std::uint32_t v) { s.put32(State::kBase + offset, v); }

// An indexed read: the index is checked against the 944 bytes first; the
// reading itself is the word form's, over the rest of the block.
std::uint32_t indexed(const State& s, std::uint32_t offset, std::uint64_t at) {
    // Summed in 64 bits so that a large index cannot wrap back into the block: level 0x40000000
    // gives 0x100000000, which cut to 32 bits would look like entry 0.
    const std::uint64_t address = State::kBase + offset + at;
    if (address > 0xFFFFFFFFu) throw std::out_of_range("race manager read outside 7D3650..7D39FF");
    // Made for its range check alone. The value is dropped and the 0 returned below is not the
    // field, so callers read the word themselves afterwards.
    s.u32(static_cast<std::uint32_t>(address));
    return 0;
}
// A view from a field to the end of the block, so a routine's index counts from the field itself.
// The const is cast away, so callers must only read through it.
Bytes tail(const State& s, std::uint32_t offset) {
    return Bytes(const_cast<std::uint8_t*>(s.bytes.data()) + offset, State::kBytes - offset);
}

// Only the lowest bit of value counts: 1 and 3 set the flag, 0 and 2 clear it. The other 31 bits
// are kept.
void set_flag_bit(State& s, std::uint32_t bit, std::uint32_t value) {
    put(s, kFlags, (word(s, kFlags) & ~(1u << bit)) | ((value & 1u) << bit));
}
std::uint32_t bit_of(const State& s, std::uint32_t bit) { return (word(s, kFlags) >> bit) & 1u; }

}  // namespace VLR_UNITY_ID
}  // namespace

// --- The clock, the frame counter and the camera override's start --------

void race_clock_init_4af420(Bytes clock) {
    // Clears the whole record first and then sets five fields. The rate of 1 moves the clock by
    // one per step, and the negative pending value means that no new rate is waiting.
    clock.require(RaceGameClock::kBytes);
    for (std::size_t i = 0; i < RaceGameClock::kBytes; i += 4) clock.put32(i, 0);
    clock.putf(RaceGameClock::kRate, 1.0f);
    clock.putf(RaceGameClock::kPending, -1.0f);
    clock.puti(RaceGameClock::kWhole, 1);
    clock.putf(RaceGameClock::kFloat20, 1.0f);
    clock.putf(RaceGameClock::kFloat24, -1.0f);
}

// Advances the clock by one step. A pending rate is taken over before the sum, so it already
// counts in this step, and is then reset to -1 so that it is used once. Zero is a valid request
// and makes the clock stand still.
void race_clock_control_4af4a0(Bytes clock) {
    clock.require(RaceGameClock::kBytes);
    const float pending = clock.f32(RaceGameClock::kPending);
    if (pending >= 0.0f) {
        clock.putf(RaceGameClock::kRate, pending);
        clock.putf(RaceGameClock::kPending, -1.0f);
    }
    const float accumulated = clock.f32(RaceGameClock::kAccumulated);
    const float n = accumulated + clock.f32(RaceGameClock::kRate);
    // The whole steps are the difference of two truncated totals, so fractions are not lost. At
    // rate 0.5, going from 0.5 to 1.0 gives 1, and going from 1.0 to 1.5 gives 0. Unsigned
    // subtraction keeps the difference defined even where it wraps.
    const std::uint32_t whole =
        static_cast<std::uint32_t>(driving::truncate_or(n)) - static_cast<std::uint32_t>(driving::truncate_or(accumulated));
    clock.put32(RaceGameClock::kWhole, whole);
    clock.putf(RaceGameClock::kAccumulated, n);
}

void race_frame_counter_init_49ace0(Bytes counter) { counter.put32(0, 0); }
// Unsigned, so after 0xFFFFFFFF the counter goes on from 0.
void race_frame_counter_control_49acf0(Bytes counter) { counter.put32(0, counter.u32(0) + 1u); }

// Writes only the fields named here and does not clear the record first, so any other bytes keep
// what they held.
void race_camera_override_init_4866d0(RaceCameraOverride& override) {
    using R = RaceCameraOverride;
    const Bytes b(override.bytes.data(), override.bytes.size());
    // Stores the low byte first: 0x7FFF becomes FF 7F.
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        b.data[at] = static_cast<std::uint8_t>(v);
        b.data[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    b.puti(R::kWord0, 1);
    put16(R::kHalf4, 0x7FFF);
    b.puti(R::kWord8, 0);
    put16(R::kHalf12, 0);
    b.puti(R::kWord16, 1);
    b.data[R::kByte20] = 0xFF;
    b.puti(R::kActive, 0);
    put16(R::kHalf28, 0);
    // The largest finite float, so no finite value can exceed this limit.
    b.putf(R::kLimit32, FLT_MAX);
    b.puti(R::kWord36, 2);
    b.puti(R::kWord44, 0);
}

// --- Accessors ------------------------------------------------------------

std::uint32_t race_countdown_frames_44fdf0(const State& s) {
    using namespace VLR_UNITY_ID;
    return driving::race_counter_44fdf0(word(s, kCountdown));
}
void race_set_time_44fe30(State& s, std::uint32_t value) {
    using namespace VLR_UNITY_ID;
    // The driving routine changes a local copy of the word; without the put afterwards the block
    // would keep its old value. The flag 0 and flag 2 setters work the same way.
    std::uint32_t w = word(s, kRaceTime);
    driving::set_timeup_counter_44fe30(w, value);
    put(s, kRaceTime, w);
}
std::uint32_t race_time_44fe40(const State& s) {
    using namespace VLR_UNITY_ID;
    return driving::get_timeup_counter_44fe40(word(s, kRaceTime));
}
void race_set_flag0_44fe50(State& s, std::uint32_t bit) {
    using namespace VLR_UNITY_ID;
    std::uint32_t w = word(s, kFlags);
    driving::set_race_flag0_44fe50(w, (bit & 1u) != 0);
    put(s, kFlags, w);
}
std::uint32_t race_flag0_44fe70(const State& s) {
    using namespace VLR_UNITY_ID;
    return driving::get_race_flag0_44fe70(word(s, kFlags));
}
void race_set_flag2_44fef0(State& s, std::uint32_t bit) {
    using namespace VLR_UNITY_ID;
    std::uint32_t w = word(s, kFlags);
    driving::set_race_flag2_44fef0(w, (bit & 1u) != 0);
    put(s, kFlags, w);
}
std::uint32_t race_flag2_44ff10(const State& s) {
    using namespace VLR_UNITY_ID;
    return driving::platform_flag_bit2_44ff10(word(s, kFlags));
}
void race_set_flag1_450110(State& s, std::uint32_t bit) { using namespace VLR_UNITY_ID; set_flag_bit(s, 1, bit); }
std::uint32_t race_flag1_450130(const State& s) {
    using namespace VLR_UNITY_ID;
    return driving::pc_protected_gate_450130(word(s, kFlags)) ? 1u : 0u;
}
void race_set_flag3_450140(State& s, std::uint32_t bit) { using namespace VLR_UNITY_ID; set_flag_bit(s, 3, bit); }
std::uint32_t race_flag3_450160(const State& s) { using namespace VLR_UNITY_ID; return bit_of(s, 3); }
std::uint32_t race_flag5_4502c0(const State& s) { using namespace VLR_UNITY_ID; return bit_of(s, 5); }
void race_clear_flag5_4502d0(State& s) { using namespace VLR_UNITY_ID; set_flag_bit(s, 5, 0); }
void race_request_lamp_4502e0(State& s, std::uint32_t which) {
    using namespace VLR_UNITY_ID;
    // 0 adds bit 0x10 and 1 adds bit 0x20; any other number does nothing. Bits are only added
    // here, so both requests can stand at once.
    if (which == 0) put(s, kBranch, word(s, kBranch) | 0x10u);
    if (which == 1) put(s, kBranch, word(s, kBranch) | 0x20u);
}
std::uint32_t race_flag6_450300(const State& s) { using namespace VLR_UNITY_ID; return bit_of(s, 6); }
void race_clear_flag6_450310(State& s) { using namespace VLR_UNITY_ID; set_flag_bit(s, 6, 0); }
std::uint32_t race_leader_event_4503c0(const State& s) { using namespace VLR_UNITY_ID; return word(s, kRanks); }
std::uint32_t race_stage_key_450560(const State& s, std::uint32_t level) {
    using namespace VLR_UNITY_ID;
    // Must come before the read: the offset below is worked out in 32 bits and would wrap for a
    // very large level.
    indexed(s, kStageKeys, 4ull * level);
    return word(s, kStageKeys + 4 * level);
}
std::uint32_t race_stage_frames_450570(const State& s) { using namespace VLR_UNITY_ID; return word(s, kStageFrames); }
std::uint32_t race_split_450580(const State& s) { using namespace VLR_UNITY_ID; return word(s, kSplit); }
std::uint32_t race_sector_ms_450590(const State& s) { using namespace VLR_UNITY_ID; return word(s, kSectorMs); }
std::uint32_t race_stage_split_4505a0(const State& s, std::uint32_t level) {
    using namespace VLR_UNITY_ID;
    indexed(s, kStageSplits, 4ull * level);
    return driving::platform_index_value_4505a0(tail(s, kStageSplits), level);
}
std::uint32_t race_sector_new_4505b0(const State& s) { using namespace VLR_UNITY_ID; return word(s, kNewSector); }
std::uint32_t race_sector_set_4505c0(const State& s) { using namespace VLR_UNITY_ID; return word(s, kSectorSet); }
std::uint32_t race_total_frames_4505d0(const State& s) { using namespace VLR_UNITY_ID; return word(s, kTotalFrames); }
float race_average_speed_4505e0(const State& s) {
    using namespace VLR_UNITY_ID;
    // The block holds the float's bit pattern. A numeric conversion would turn 0x3F800000 into
    // 1065353216 instead of 1.0.
    return std::bit_cast<float>(word(s, kAverageSpeed));
}
float race_stage_speed_4505f0(const State& s, std::uint32_t level) {
    using namespace VLR_UNITY_ID;
    indexed(s, kLevelSpeeds, 4ull * level);
    return std::bit_cast<float>(word(s, kLevelSpeeds + 4 * level));
}
void race_set_time_adjust_450600(State& s, std::uint32_t value) {
    using namespace VLR_UNITY_ID;
    put(s, kTimeAdjust, value);
}
std::uint32_t race_sector_time_450610(const State& s, std::uint32_t level, std::uint32_t sector) {
    using namespace VLR_UNITY_ID;
    // Each level has a row of four words, so level 2, sector 3 lies at byte 44. The check covers
    // the block, not the row: level 0, sector 4 reads the same word as level 1, sector 0.
    const std::uint64_t at = 16ull * level + 4ull * sector;
    indexed(s, kSectorTimes, at);
    return word(s, kSectorTimes + static_cast<std::uint32_t>(at));
}
std::uint32_t race_sector_stage_time_450630(const State& s, std::uint32_t level, std::uint32_t sector) {
    using namespace VLR_UNITY_ID;
    indexed(s, kSectorStageTimes, 16ull * level + 4ull * sector);
    return driving::platform_pair_value_450630(tail(s, kSectorStageTimes), level, sector);
}
void race_latest_sector_450650(const State& s, std::uint32_t& level, std::uint32_t& sector) {
    using namespace VLR_UNITY_ID;
    level = word(s, kLatestLevel);
    sector = word(s, kLatestSector);
}
std::uint32_t race_sector_banner_450670(const State& s) { using namespace VLR_UNITY_ID; return word(s, kBanner); }
std::uint32_t race_display_count_450680(const State& s) { using namespace VLR_UNITY_ID; return word(s, kDisplayCount); }
std::uint32_t race_sector_goal_450690(const State& s) { using namespace VLR_UNITY_ID; return word(s, kSectorGoal); }
std::uint32_t race_stage_flag_4506a0(const State& s, std::uint32_t level) {
    using namespace VLR_UNITY_ID;
    indexed(s, kStageFlags, 4ull * level);
    return word(s, kStageFlags + 4 * level);
}

std::uint32_t race_over_state_450240(const NativeRaceManager& manager) {
    using namespace VLR_UNITY_ID;
    return word(manager.state, kOverState);
}
void race_set_over_state_450230(NativeRaceManager& manager, std::uint32_t state) {
    using namespace VLR_UNITY_ID;
    put(manager.state, kOverState, state);
}

// --- Course arithmetic ----------------------------------------------------

std::int32_t race_event_stage_key_450380(const RaceManagerWorld& world, std::uint32_t slot) {
    return world.work(slot).i32(race_work::kStageKey);
}

std::uint32_t race_event_position_4503a0(const RaceManagerWorld& world, std::uint32_t slot) {
    return world.work(slot).u16(race_work::kPosition);
}

// Finds the key that follows key on the chosen side. Outside kinds 2 and 3 the stages fan out: at
// level 1, key 1 leads to 3 or 4 and key 2 to 4 or 5, so neighbouring stages share a successor.
// Side 1 takes the higher key, and any other side value the lower.
std::int32_t race_next_stage_key_450250(RaceManagerWorld& world, std::uint32_t kind, std::int32_t key,
                                        std::uint32_t side) {
    // The mask drops bit 0, so kinds 2 and 3 both step to the next key. It also ignores the upper
    // 16 bits of kind.
    if ((kind & 0xFFFEu) == 2) return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) + 1u);
    const std::int32_t level = race_stage_level_44c940(world, static_cast<std::uint32_t>(key));
    const std::uint32_t d = static_cast<std::uint32_t>(key) + (side == 1 ? 1u : 0u);
    switch (level) {
        // At level 0 the key itself is not used; the answer is fixed at 1 or 2.
        case 0: return side == 1 ? 2 : 1;
        case 1: return static_cast<std::int32_t>(d + 2u);
        case 2: return static_cast<std::int32_t>(d + 3u);
        case 3: return static_cast<std::int32_t>(d + 4u);
        // Levels outside 0 to 3 have no next stage, so callers must be ready for -1.
        default: return -1;
    }
}

std::uint32_t race_route_number_450320(const State& s, RaceManagerServices& services) {
    using namespace VLR_UNITY_ID;
    const std::uint32_t count = services.pc_43f960() ? 14 : 4;
    std::uint32_t number = 0;
    // Route word i goes to bit i, so 1, 0, 1, 1 over four words gives 1 + 4 + 8 = 13. The words
    // are not masked: one above 1 would spill into the bits of later routes.
    for (std::uint32_t i = 0; i < count; ++i) number |= word(s, kRoutes + 4 * i) << i;
    return number;
}

std::uint32_t race_is_last_level_450750(RaceManagerServices& services, std::int32_t level) {
    return driving::platform_slot_kind_450750(level, services.pc_43f960());
}

// The same 14 or 4 as the count in race_route_number_450320, chosen by the same service; a change
// to one has to be made in both.
std::uint32_t race_last_level_450780(RaceManagerServices& services) { return services.pc_43f960() ? 14 : 4; }

// The last two setters break the run of values: 44b9e0 stores 25 and 44b9f0 stores 24.
void race_area_state_44b9c0(std::uint32_t& word) { word = 22; }
void race_area_state_44b9d0(std::uint32_t& word) { word = 23; }
void race_area_state_44b9e0(std::uint32_t& word) { word = 25; }
void race_area_state_44b9f0(std::uint32_t& word) { word = 24; }

// --- Start routines -------------------------------------------------------

void race_reset_8037bc_46fab0(Bytes word) {
    word.require(2);
    word.data[0] = 0;
    word.data[1] = 0;
}

// Clears single words, not the whole record: the first word of 40 entries 13 words apart (0 to
// 507), the same for ten entries from word 526 (up to 643), and words 646 and 650. The rest keep
// their content. Word 650 is the last one, hence the 651 words required.
void race_visibility_init_4f0dd0(Bytes record) {
    record.require(4 * 651);
    for (std::size_t i = 0; i < 40; ++i) record.put32(4 * 13 * i, 0);
    record.put32(4 * 650, 0);
    for (std::size_t i = 0; i < 10; ++i) record.put32(4 * (526 + 13 * i), 0);
    record.put32(4 * 646, 0);
}

// Clears bytes 0 to 24, the words at 28 and 32, and byte 64, which sets the required size of 65.
// Bytes 25 to 27 and 36 to 63 are left as they were.
void race_score_init_4f2ac0(Bytes record) {
    record.require(65);
    for (std::size_t i = 0; i < 25; ++i) record.data[i] = 0;
    record.put32(4 * 7, 0);
    record.put32(4 * 8, 0);
    record.data[64] = 0;
}

}  // namespace velora::platform
