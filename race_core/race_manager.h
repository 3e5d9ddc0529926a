// The race manager's rules: the referee of a race. They keep the race clock
// and its extensions, the stage and sector times, the ranks, the route at
// each fork, the goal and the race-over state, on the host mirror of the
// game's block at guest 0x7D3650 (`RaceManagerState`) and a per-call view of
// the race (`RaceManagerWorld`). Everything else of the game they reach
// through `RaceManagerServices`, one operation per game routine.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "bridge/bytes.h"
#include "runtime/race_records.h"

namespace velora::platform {

// Offsets into the manager's block (from guest 0x7D3650).
namespace race_manager {
inline constexpr std::uint32_t kSectorTimes = 0x000;       // [15][4] u32, -1 unset
inline constexpr std::uint32_t kTimeOverCopy = 0x0F0;      // u32
inline constexpr std::uint32_t kSectorStageTimes = 0x0F8;  // [15][4] u32
inline constexpr std::uint32_t kLevelSpeeds = 0x1E8;       // 15 f32
inline constexpr std::uint32_t kLatestSector = 0x224;      // u32
inline constexpr std::uint32_t kOverRatio = 0x228;         // f32
inline constexpr std::uint32_t kSplit = 0x22C;             // u32
inline constexpr std::uint32_t kTimeAdjust = 0x230;        // i32
inline constexpr std::uint32_t kCountdown = 0x234;         // u32
inline constexpr std::uint32_t kAverageSpeed = 0x238;      // f32
inline constexpr std::uint32_t kRanks = 0x23C;             // 8 u32, 410 none
inline constexpr std::uint32_t kStageFlags = 0x25C;        // 15 u32
inline constexpr std::uint32_t kBranch = 0x298;            // u32
inline constexpr std::uint32_t kDisplayCount = 0x29C;      // u32
inline constexpr std::uint32_t kOverState = 0x2A0;         // u32
inline constexpr std::uint32_t kStageKeys = 0x2A4;         // 15 i32
inline constexpr std::uint32_t kStageFrames = 0x2E0;       // u32
inline constexpr std::uint32_t kBanner = 0x2E4;            // i32
inline constexpr std::uint32_t kSpeedSum = 0x2E8;          // f32
inline constexpr std::uint32_t kSectorMs = 0x2EC;          // u32
inline constexpr std::uint32_t kOverKey = 0x2F0;           // u16
inline constexpr std::uint32_t kLatestLevel = 0x2F4;       // u32
inline constexpr std::uint32_t kPreviousFrames = 0x2F8;    // u32
inline constexpr std::uint32_t kRaceTime = 0x2FC;          // i32
inline constexpr std::uint32_t kClearCount = 0x300;        // u32
inline constexpr std::uint32_t kStageSplits = 0x304;       // 15 u32
inline constexpr std::uint32_t kExtendCount = 0x340;       // u32
inline constexpr std::uint32_t kNewSector = 0x344;         // u32
inline constexpr std::uint32_t kSectorSet = 0x348;         // u32
inline constexpr std::uint32_t kPreviousSector = 0x34C;    // i8
inline constexpr std::uint32_t kCurrentSector = 0x34D;     // i8
inline constexpr std::uint32_t kRoutes = 0x350;            // 14 u32
inline constexpr std::uint32_t kTotalFrames = 0x38C;       // u32
inline constexpr std::uint32_t kRankBytes = 0x390;         // 15 u8
inline constexpr std::uint32_t kFlags = 0x3A0;             // u32
inline constexpr std::uint32_t kSectorGoal = 0x3A4;        // u32
inline constexpr std::uint32_t kLatchedSpeed = 0x3A8;      // f32

inline constexpr std::uint32_t kFlagTimeOver = 1u << 0;
inline constexpr std::uint32_t kFlagStageChanged = 1u << 1;
inline constexpr std::uint32_t kFlagGoal = 1u << 2;
inline constexpr std::uint32_t kFlagExtended = 1u << 3;
inline constexpr std::uint32_t kFlagBranchA = 1u << 5;
inline constexpr std::uint32_t kFlagBranchB = 1u << 6;

inline constexpr std::uint32_t kNoEvent = 410;
inline constexpr std::uint32_t kFrameLimit = 359999;
inline constexpr std::size_t kWorkBytes = 4336;
}  // namespace race_manager

// Offsets of the fields of an event work the rules use.
namespace race_work {
inline constexpr std::size_t kSlot = 0x00;          // u32
inline constexpr std::size_t kBranchExempt = 0x04;  // u8, bit 0
inline constexpr std::size_t kRankCar = 0x10;       // u8
inline constexpr std::size_t kPoint = 0x14;         // 3 f32
inline constexpr std::size_t kPlace = 0x5C;         // 3 f32; the word is the lane
inline constexpr std::size_t kPosition = 0x64;      // i16
inline constexpr std::size_t kStageKey = 0x68;      // i32
inline constexpr std::size_t kPreviousPoint = 0x16C;
inline constexpr std::size_t kPreviousPlace = 0x184;
inline constexpr std::size_t kPreviousPosition = 0x18C;  // i16
inline constexpr std::size_t kCourseLength = 0x1C0;      // u32
inline constexpr std::size_t kSpeed = 0x1C4;             // f32
inline constexpr std::size_t kStageFlags = 0x25C;        // u16
inline constexpr std::size_t kBranchBits = 0x25D;        // u8
inline constexpr std::size_t kRestartMark = 0x25E;       // u16
inline constexpr std::size_t kRestartPosition = 0x260;   // u16
inline constexpr std::size_t kProgress = 0x2B0;          // f32
inline constexpr std::size_t kGoalPoint = 0xD28;         // 3 f32
}  // namespace race_work

// The race as the rules see it in one call; the runner fills it before each
// call and copies the cache and the time-extended byte back.
struct RaceManagerWorld {
    std::array<std::uint8_t*, 32> works{};  // 8 is the player's car, 9..31 the others
    std::array<std::uint8_t, 32> open{};    // event slot states, bits 0-1 = 2 running
    std::int32_t racer_count = 4;
    std::uint32_t race_mode = 0;
    std::uint32_t game_mode = 0;
    std::uint32_t time_column = 0;
    std::uint8_t timer_running = 0;
    std::uint32_t event_loop = 0;
    std::uint32_t goal_enable = 0;
    std::uint8_t checkpoint = 0;
    std::uint32_t forced_time = 0;  // seconds, 0 for none
    std::array<std::int32_t, 2> branch_words{-1, -1};
    std::int16_t fork_position = 0;
    std::uint32_t latch_off = 0;
    driving::Bytes area_time_table;  // 225 i16 at guest 0x7D2E98, or null
    std::int32_t stage_count = 0;
    driving::Bytes stage_records;  // count x 120 bytes: key +4, level +8
    // The stage-level cache: the last key looked up (u32) and its level.
    std::array<std::uint8_t, 8> level_cache{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    std::uint8_t time_extended = 0;

    // Slot i's work; "race manager event work not provided" above 31 or null.
    driving::Bytes work(std::uint32_t slot) const;
    // Slot i's state byte; "race manager event open byte not provided" above 31.
    std::uint8_t open_byte(std::uint32_t slot) const;
};

// Every game routine the rules call, in the game's slot order after the two
// destructor slots. The race area's binding implements it; tests use fakes.
class RaceManagerServices {
public:
    virtual ~RaceManagerServices() = default;
    virtual void pc_46fab0() = 0;
    virtual void pc_47dac0() = 0;
    virtual void pc_47dc00() = 0;
    virtual void pc_47ec00() = 0;
    virtual std::uint32_t pc_44c2c0() = 0;  // start stage key
    virtual std::uint8_t pc_43f860() = 0;
    virtual std::uint8_t pc_48b1a0() = 0;
    virtual bool pc_43f960() = 0;  // long course with 15 levels
    virtual std::uint8_t pc_456d60() = 0;  // 2 and above: several cars
    virtual void pc_4f0dd0() = 0;
    virtual void pc_4f0e40() = 0;
    virtual std::uint32_t pc_456720(std::uint32_t a) = 0;
    virtual void pc_4f2ac0() = 0;
    virtual void pc_4f2df0() = 0;
    virtual void pc_4f2b20(std::int32_t seconds) = 0;
    virtual std::uint8_t pc_45a2b0(std::uint8_t car) = 0;  // rank of a car
    virtual std::uint32_t pc_55a930() = 0;
    virtual bool pc_48b350() = 0;
    virtual std::uint32_t pc_46c500() = 0;
    virtual std::uint32_t pc_44bec0() = 0;
    virtual void pc_409f90(std::uint32_t address) = 0;
    virtual void pc_40a240() = 0;
    virtual std::array<float, 3> pc_40a7d0(const std::array<float, 3>& point) = 0;
    virtual void pc_40a010() = 0;
    virtual void pc_44b900(std::uint32_t kind) = 0;
    virtual void pc_46c410(std::uint32_t a) = 0;
    virtual void pc_46c400(std::uint32_t a) = 0;
    virtual bool pc_44b7b0(std::uint32_t flag) = 0;
    virtual std::uint8_t pc_4957f0() = 0;
    virtual std::uint8_t pc_48b310() = 0;
    virtual std::uint8_t pc_495490() = 0;
    virtual std::uint32_t pc_44bdd0() = 0;  // next stage key
    virtual void pc_495b60() = 0;
    virtual std::uint32_t pc_495b10() = 0;
    virtual std::uint32_t pc_495b70() = 0;
    virtual std::uint32_t pc_495b30() = 0;
    virtual bool pc_4b00d0() = 0;
    virtual std::uint32_t pc_4b0190() = 0;
    virtual std::uint32_t pc_4b0110(std::uint32_t a, std::uint32_t b) = 0;
    virtual void pc_48b3a0() = 0;
    virtual void pc_495610() = 0;
    virtual std::uint32_t pc_45a0a0() = 0;
    virtual std::uint32_t pc_456d10() = 0;
    virtual void pc_456d20(std::uint32_t packed) = 0;
    virtual void pc_476760(driving::Bytes work) = 0;
    virtual bool pc_456dc0(std::uint32_t a, std::uint32_t& key, std::uint32_t b) = 0;
    virtual std::uint16_t pc_49b2d0() = 0;
    virtual bool pc_456d50() = 0;
    virtual std::uint32_t pc_456d40() = 0;
    virtual bool pc_456de0(std::int32_t a) = 0;
    virtual std::uint16_t pc_43d470(std::uint32_t road_type) = 0;  // length of a road type
    virtual void pc_4aeef0(std::uint32_t a, std::uint32_t b, float c) = 0;
    virtual void pc_458450() = 0;
    virtual void pc_467190() = 0;
    virtual std::uint32_t pc_4962a0() = 0;
    virtual void pc_453080(std::uint32_t a) = 0;
    virtual std::uint32_t pc_4ef710() = 0;  // last level
    virtual void pc_465f20() = 0;
    virtual std::uint32_t pc_44dc50(std::uint32_t key) = 0;  // stage number
    virtual std::uint32_t pc_48b330() = 0;
    virtual void pc_48b340() = 0;
    // The point's offsets from the road's two sides at the course length.
    virtual std::pair<float, float> pc_4a4440(std::uint32_t course_length, const std::array<float, 3>& place,
                                              const std::array<float, 3>& point) = 0;
    virtual std::uint32_t pc_48b3d0() = 0;
    virtual void pc_467e00() = 0;
};

// The game's tables the rules use: frames by stage key (0x636904) and the
// sector thresholds by stage number (0x5A4518).
extern const std::array<std::int32_t, 15> k636904;
extern const std::array<std::array<std::uint16_t, 2>, 30> k5a4518;

// Entry points.
void race_manager_init_450790(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services);
void race_manager_control_4515b0(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services);
void race_manager_display_44fe00(RaceManagerState& state);
void race_manager_destroy_44fe10(RaceManagerState& state, RaceManagerServices& services);
void race_rank_table_44fe80(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services);
void race_check_goal_4513c0(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                            driving::Bytes player);
std::uint32_t race_check_stage_clear_44ff20(RaceManagerState& state, RaceManagerWorld& world,
                                            RaceManagerServices& services, driving::Bytes player);
void race_check_branch_off_451220(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                                  driving::Bytes player);
void race_check_branch_off_4512c0(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                                  driving::Bytes work);
void race_check_time_extend_450cc0(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                                   driving::Bytes player);
void race_check_game_timer_450ac0(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                                  driving::Bytes player);
void race_check_game_over_450170(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services);
void race_check_sector_time_450e10(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                                   driving::Bytes player);
std::int32_t race_extended_time_44dc70(RaceManagerWorld& world, RaceManagerServices& services, std::uint32_t mode,
                                       std::uint32_t key, std::uint32_t column);
std::int32_t race_stage_level_44c940(RaceManagerWorld& world, std::uint32_t key);
std::uint32_t race_pack_route_4503d0(const RaceManagerState& state);
void race_unpack_route_450490(RaceManagerState& state, std::uint32_t word);
void race_set_route_451140(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                           std::int32_t level, std::uint32_t value);
std::uint32_t race_get_route_451350(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                                    std::int32_t level);
void race_store_route_456cf0(const RaceManagerState& state, RaceManagerServices& services);
std::uint64_t race_frames_to_time_449b30(std::uint32_t frames, float extra);
std::uint32_t race_time_ms_449c10(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds,
                                  std::uint16_t ms);
std::uint32_t race_time_451180(RaceManagerState& state, RaceManagerServices& services, driving::Bytes work,
                               bool flag);
float race_sector_progress_4506b0(RaceManagerServices& services, driving::Bytes work);

// Helpers of the rules.
void latch_speed(RaceManagerState& state, RaceManagerWorld& world, driving::Bytes work);
void branch_off(RaceManagerState& state, RaceManagerWorld& world, RaceManagerServices& services,
                driving::Bytes work, bool with_word);
void split_time(RaceManagerState& state, std::int32_t level, std::uint32_t ms);
// The whole seconds of the previous stage; the substitute for a value
// outside the i32 range.
std::int32_t race_previous_stage_seconds(const RaceManagerState& state);

}  // namespace velora::platform
