// The race manager's rules against a scripted services fake: the start,
// the extended time, the stage levels, the routes, the goal and fork, the
// stage clear with its branch states, the clock and time over, the race-over
// states, the sector times and the ranks, with the exact calls they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "race_core/race_accessors.h"
#include "race_core/race_manager.h"
#include "tests/race_core/race_manager_fake.h"
#include "tests/support/thrown.h"
#include "support/guest_ranges.h"

namespace velora::test_race_core {
namespace {

using namespace platform;
using namespace platform::race_manager;
namespace w = platform::race_work;
using driving::Bytes;
using test_support::thrown;
using Log = std::vector<std::string>;

constexpr std::uint32_t B = RaceManagerState::kBase;

// A race of four cars on a course whose stage keys form the pyramid: key 0
// at level 0, keys 1-2 at level 1, 3-5 at level 2, 6-9 at level 3, 10-14 at
// level 4. The area time table holds 1000 + its index.
struct Race {
    RaceManagerState state;
    RaceManagerWorld world;
    std::vector<std::vector<std::uint8_t>> works = std::vector<std::vector<std::uint8_t>>(32);
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(15 * 120);
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(450);
    FakeServices svc;

    Race() {
        for (std::uint32_t k = 8; k < 32; ++k) {
            works[k].assign(kWorkBytes, 0);
            world.works[k] = works[k].data();
            Bytes(works[k].data(), kWorkBytes).put32(w::kSlot, k);
        }
        for (std::uint32_t k = 8; k < 12; ++k) world.open[k] = 2;
        const Bytes r(records.data(), records.size());
        for (std::int32_t key = 0, level = 0; level < 5; ++level)
            for (std::int32_t i = 0; i <= level; ++i, ++key) {
                r.puti(120 * static_cast<std::size_t>(key) + 4, key);
                r.puti(120 * static_cast<std::size_t>(key) + 8, level);
            }
        world.stage_count = 15;
        world.stage_records = r;
        const Bytes t(table.data(), table.size());
        for (std::size_t i = 0; i < 225; ++i) {
            t.data[2 * i] = static_cast<std::uint8_t>(1000 + i);
            t.data[2 * i + 1] = static_cast<std::uint8_t>((1000 + i) >> 8);
        }
        world.area_time_table = t;
        world.race_mode = 1;
        world.game_mode = 16;
        world.timer_running = 1;
    }
    Bytes player() { return Bytes(works[8].data(), kWorkBytes); }
    std::uint32_t get(std::uint32_t offset) { return state.u32(B + offset); }
    std::int32_t geti(std::uint32_t offset) { return static_cast<std::int32_t>(get(offset)); }
    float getf(std::uint32_t offset) { return std::bit_cast<float>(get(offset)); }
    void set(std::uint32_t offset, std::uint32_t v) { state.put32(B + offset, v); }
    void init() {
        svc.recording = false;
        race_manager_init_450790(state, world, svc);
        svc.recording = true;
        svc.log.clear();
    }
};

// A car work's guest address: the player's, then the other event slots'.
constexpr std::uint32_t work_at(std::uint32_t slot) { return slot == 8 ? 0x7804B0 : 0x7815A0 + 4336 * (slot - 9); }

// The manager's state and every event work at their guest addresses, with
// their bytes before a step: the step's whole difference over them.
struct RaceDiff {
    std::unique_ptr<PcRaceMemory> memory = std::make_unique<PcRaceMemory>();
    std::unique_ptr<test_support::GuestDiff> diff;
    explicit RaceDiff(Race& r) {
        memory->map(B, r.state.bytes.data(), r.state.bytes.size());
        for (std::uint32_t k = 8; k < 32; ++k) memory->map(work_at(k), r.works[k].data(), r.works[k].size());
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(*memory));
    }
    ::testing::AssertionResult wrote(const test_support::GuestWrites& w) const { return diff->wrote(w); }
};
using test_support::GuestWrites;

TEST(RaceManagerTime, FramesToTimeAndMilliseconds) {
    const auto split = [](std::uint32_t f, float g) {
        const std::uint64_t p = race_frames_to_time_449b30(f, g);
        return race_time_ms_449c10(static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(p >> 16),
                                   static_cast<std::uint16_t>(p >> 32), static_cast<std::uint16_t>(p >> 48));
    };
    EXPECT_EQ(split(602, 0.0f), 9999u);
    EXPECT_EQ(split(61, 0.0f), 1013u);
    EXPECT_EQ(split(3612, 0.0f), 59999u);
    EXPECT_EQ(split(0, 0.0f), 0u);
    EXPECT_EQ(split(10, std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(race_time_ms_449c10(1, 2, 3, 4), 3723004u);
    EXPECT_EQ(race_time_ms_449c10(2000, 0, 0, 0), static_cast<std::uint32_t>(2000ull * 3600000ull));
}

TEST(RaceManagerTime, PreviousStageSecondsUseTheCheckedConversion) {
    Race r;
    r.set(kPreviousFrames, 602);
    EXPECT_EQ(race_previous_stage_seconds(r.state), 9);
    // The largest count is 7.1e7 s: the conversion stays inside its range.
    r.set(kPreviousFrames, 0xFFFFFFFF);
    EXPECT_EQ(race_previous_stage_seconds(r.state), 71344968);
}

// The sub-tick fraction: d1 (second offset now) over d0 - d1 (d0 the first
// offset a tick before), limited to -2..2; a NaN stays NaN.
TEST(RaceManagerTime, SubTickFraction) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float first, second, want;
    } cases[] = {{4.0f, -4.0f, -0.5f}, {3.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 2.0f}, {1.0f, 0.999f, 2.0f},
                 {-1.0f, -1.0f, -2.0f}, {0.0f, 0.0f, nan}, {nan, 1.0f, nan}};
    for (const auto& c : cases) {
        Race r;
        r.svc.offsets = {c.first, c.second};
        r.player().put32(w::kCourseLength, 9);
        const float g = race_sector_progress_4506b0(r.svc, r.player());
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(g)) << c.first << " " << c.second;
        else
            EXPECT_EQ(g, c.want) << c.first << " " << c.second;
        EXPECT_EQ(r.svc.log, (Log{"4A4440(9)", "4A4440(9)"}));
    }
}

// The race time: the stored sector time unless the flag is set and the
// counter is still below 60, then the frames of the previous stage split with
// the sub-tick fraction at the line. The road-side Part's cases, whose
// "live", "count" and "mode 2 or 3" are the flag, 0x48B350 and 0x43F960 here.
TEST(RaceManagerTime, RaceTimeStoredOrInterpolatedAtTheLine) {
    const struct {
        const char* what;
        bool flag;
        std::uint32_t below_60, other_column;
        std::uint32_t level4, level14;
        std::uint32_t want;
        Log log;
    } cases[] = {
        {"flag clear", false, 1, 0, 1234, 99, 1234, {"43F960"}},
        {"counter at 60, other column", true, 0, 1, 99, 777, 777, {"48B350", "43F960"}},
        {"counter at 60, level 4", true, 0, 0, 99, 777, 99, {"48B350", "43F960"}},
        {"stored -1", false, 1, 0, 0xFFFFFFFF, 777, 0, {"43F960"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Race r;
        r.svc.standing = {{"48B350", c.below_60}, {"43F960", c.other_column}};
        r.set(kSectorTimes + 4 * (4 * 4 + 2), c.level4);
        r.set(kSectorTimes + 4 * (14 * 4 + 2), c.level14);
        r.set(kPreviousFrames, 3613);
        EXPECT_EQ(race_time_451180(r.state, r.svc, r.player(), c.flag), c.want);
        EXPECT_EQ(r.svc.log, c.log);  // no line offsets asked
    }
    // 3613 frames less a quarter (d1 = -1, d0 = 3): 0:01:00.012.
    Race r;
    r.svc.standing = {{"48B350", 1}};
    r.svc.offsets = {3.0f, -1.0f};
    r.set(kPreviousFrames, 3613);
    EXPECT_EQ(race_time_451180(r.state, r.svc, r.player(), true), 60012u);
}

TEST(RaceManagerStageLevel, LooksUpCachesAndRefusesMissingRecords) {
    Race r;
    EXPECT_EQ(race_stage_level_44c940(r.world, 4), 2);
    EXPECT_EQ(Bytes(r.world.level_cache.data(), 8).u32(0), 4u);
    // The cache answers the same key even after the records change.
    Bytes(r.records.data(), r.records.size()).puti(120 * 4 + 8, 9);
    EXPECT_EQ(race_stage_level_44c940(r.world, 4), 2);
    EXPECT_EQ(race_stage_level_44c940(r.world, 99), 0);  // no record: level 0
    r.world.stage_records = {};
    EXPECT_EQ(race_stage_level_44c940(r.world, 99), 0);  // cached
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_stage_level_44c940(r.world, 5); }), "stage records not provided");
    r.world.stage_count = 0;
    EXPECT_EQ(race_stage_level_44c940(r.world, 5), 0);
}

TEST(RaceManagerExtendedTime, RowsColumnsCourseBonusAndLevelBonus) {
    const struct Case {
        std::uint32_t mode, key, column, forced;
        std::uint32_t b, long_course, cars;
        std::int32_t want;
        Log log;
    } cases[] = {
        // forced time: 48B1A0 is still asked first
        {1, 3, 2, 30, 0, 0, 0, 1800, {"48B1A0"}},
        // level 2, row 0, column 2: index 12; k636904[3] = 0; +60 above level 0
        {1, 3, 2, 0, 0, 0, 0, 1072, {"48B1A0", "43F960", "456D60"}},
        // key 20 is limited to 14 (level 4), row 30: index 170, -150, +60
        {0, 20, 0, 0, 0, 0, 0, 1080, {"48B1A0", "43F960", "456D60"}},
        // the long course takes no course bonus
        {0, 14, 0, 0, 0, 1, 0, 1230, {"48B1A0", "43F960"}},
        // neither do several cars
        {0, 14, 0, 0, 0, 0, 2, 1230, {"48B1A0", "43F960", "456D60"}},
        // 48B1A0 = 1 withholds the level bonus
        {0, 14, 0, 0, 1, 0, 0, 1020, {"48B1A0", "43F960", "456D60"}},
        // level 0 has none
        {1, 0, 0, 0, 0, 0, 0, 1000, {"48B1A0", "43F960", "456D60"}},
        // row 15 in mode 5, key 5 (level 2): index 10 + 75 + 1 = 86, -90
        {5, 5, 1, 0, 0, 0, 0, 1056, {"48B1A0", "43F960", "456D60"}},
    };
    for (const Case& c : cases) {
        Race r;
        r.world.forced_time = c.forced;
        r.svc.standing = {{"48B1A0", c.b}, {"43F960", c.long_course}, {"456D60", c.cars}};
        EXPECT_EQ(race_extended_time_44dc70(r.world, r.svc, c.mode, c.key, c.column), c.want) << c.mode << " " << c.key;
        EXPECT_EQ(r.svc.log, c.log) << c.mode << " " << c.key;
    }
    Race r;
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_extended_time_44dc70(r.world, r.svc, 0, 14, 55); }),
              "area time table index outside 7D2E98 table");
    EXPECT_NO_THROW(race_extended_time_44dc70(r.world, r.svc, 0, 14, 54));
    r.world.area_time_table = {};
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_extended_time_44dc70(r.world, r.svc, 0, 14, 0); }),
              "area time table not provided");
}

TEST(RaceManagerStart, ExactCallsAndFreshState) {
    for (std::uint32_t mode : {1u, 4u}) {
        Race r;
        r.world.race_mode = mode;
        r.state.bytes.fill(0x5A);
        r.svc.standing = {{"44C2C0", 3}};
        const RaceDiff d(r);
        race_manager_init_450790(r.state, r.world, r.svc);
        {
            // The start's whole difference over the state (filled with 0x5A)
            // and the works: each work's stage key 3; the routes open, the
            // flags clear, B at 4; the four racers' rank entries and every
            // level's rank byte; the race time by column; the counts, the
            // speeds and splits zero; the stage keys -1 but level 2's, the
            // start key 3; the stage flags clear, the sector times unset and
            // the sector and time-over words zero.
            GuestWrites want;
            for (std::uint32_t k = 8; k < 32; ++k) want.u32(work_at(k) + w::kStageKey, 3);
            for (std::uint32_t i = 0; i < 14; ++i) want.u32(B + kRoutes + 4 * i, 2);
            want.u32(B + kFlags, 0).u32(B + kBranch, 4);
            for (std::uint32_t i = 0; i < 4; ++i) want.u32(B + kRanks + 4 * i, kNoEvent);
            for (std::uint32_t l = 0; l < 15; ++l) want.u8(B + kRankBytes + l, 0xFF);
            want.u32(B + kRaceTime, mode == 4 ? 1072 : 1070);
            for (const std::uint32_t f : {kTotalFrames, kStageFrames, kPreviousFrames, kSplit, kTimeAdjust, kSpeedSum,
                                          kAverageSpeed, kLatchedSpeed, kClearCount, kExtendCount, kDisplayCount,
                                          kOverState})
                want.u32(B + f, 0);
            for (std::uint32_t l = 0; l < 15; ++l)
                want.u32(B + kLevelSpeeds + 4 * l, 0)
                    .u32(B + kStageSplits + 4 * l, 0)
                    .u32(B + kStageKeys + 4 * l, l == 2 ? 3u : 0xFFFFFFFFu)
                    .u32(B + kStageFlags + 4 * l, 0);
            for (std::uint32_t i = 0; i < 60; ++i) want.u32(B + kSectorTimes + 4 * i, 0xFFFFFFFF);
            want.u16(B + kOverKey, 0).u32(B + kTimeOverCopy, 0).u8(B + kPreviousSector, 0).u8(B + kCurrentSector, 0);
            want.u32(B + kLatestSector, 0).u32(B + kOverRatio, 0).u32(B + kLatestLevel, 0).u32(B + kBanner, 0);
            want.u32(B + kSectorMs, 0).u32(B + kSectorGoal, 0).u32(B + kCountdown, 0);
            EXPECT_TRUE(d.wrote(want)) << mode;
        }
        Log want = {"46FAB0", "47DAC0"};
        for (int k = 8; k < 32; ++k) want.push_back("44C2C0");
        for (const char* s : {"43F860", "44C2C0", "48B1A0", "43F960", "456D60", "4F0DD0", "44C2C0"}) want.push_back(s);
        if (mode == 4) want.push_back("456720(AAAAAAA)");
        want.push_back("4F2AC0");
        EXPECT_EQ(r.svc.log, want) << mode;
        for (std::uint32_t k = 8; k < 32; ++k) EXPECT_EQ(Bytes(r.works[k].data(), kWorkBytes).u32(w::kStageKey), 3u);
        EXPECT_EQ(race_pack_route_4503d0(r.state), 0x0AAAAAAAu);
        EXPECT_EQ(r.get(kBranch), 4u);
        EXPECT_EQ(r.get(kFlags), 0u);
        // mode 4 takes column 2: index 10 + 0 + 2; mode 1 the world's column 0
        EXPECT_EQ(r.geti(kRaceTime), mode == 4 ? 1072 : 1070);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.get(kRanks + 4 * i), kNoEvent);
        EXPECT_EQ(r.get(kRanks + 16), 0x5A5A5A5Au);  // only the racers' entries
        for (int l = 0; l < 15; ++l) {
            EXPECT_EQ(r.state.u8(B + kRankBytes + l), 0xFF);
            EXPECT_EQ(r.geti(kStageKeys + 4 * l), l == 2 ? 3 : -1);
            EXPECT_EQ(r.get(kStageFlags + 4 * l), 0u);
        }
        for (int i = 0; i < 60; ++i) EXPECT_EQ(r.geti(kSectorTimes + 4 * i), -1);
        for (std::uint32_t f : {kTotalFrames, kStageFrames, kCountdown, kSectorMs, kBanner, kOverState})
            EXPECT_EQ(r.get(f), 0u);
    }
    Race r;
    r.world.works[20] = nullptr;
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_manager_init_450790(r.state, r.world, r.svc); }),
              "race manager event work not provided");
}

TEST(RaceManagerRoutes, GetTakesTheOnlyBranchWhenAutomatic) {
    const struct Case {
        std::int32_t first, second;
        std::uint32_t flags[3];
        std::uint32_t want;
        Log log;
    } cases[] = {
        {-1, 5, {1, 0, 0}, 1, {"4957F0"}},
        {5, -1, {0, 1, 0}, 0, {"4957F0", "48B310"}},
        {5, 5, {0, 0, 1}, 2, {"4957F0", "48B310", "495490"}},
        {-1, 5, {0, 0, 0}, 2, {"4957F0", "48B310", "495490"}},
    };
    for (const Case& c : cases) {
        Race r;
        r.init();
        r.world.branch_words = {c.first, c.second};
        r.svc.standing = {{"4957F0", c.flags[0]}, {"48B310", c.flags[1]}, {"495490", c.flags[2]}};
        const RaceDiff d(r);
        EXPECT_EQ(race_get_route_451350(r.state, r.world, r.svc, 2), c.want);
        // The one branch taken sets level 2's route; two or none leave it 2
        // and nothing is written.
        EXPECT_TRUE(d.wrote(c.want == 2 ? GuestWrites() : GuestWrites().u32(B + kRoutes + 8, c.want)));
        EXPECT_EQ(r.svc.log, c.log);
    }
    // A LAN race hands the new route to the session and takes its answer.
    Race r;
    r.init();
    r.world.race_mode = 4;
    r.world.branch_words = {-1, 5};
    r.svc.standing = {{"4957F0", 1}, {"456D10", 0x0AAAAAA5}};
    {
        const RaceDiff d(r);
        EXPECT_EQ(race_get_route_451350(r.state, r.world, r.svc, 0), 1u);
        // The session's word: levels 0 and 1 on route 1, the others open.
        EXPECT_TRUE(d.wrote(GuestWrites().u32(B + kRoutes, 1).u32(B + kRoutes + 4, 1)));
    }
    EXPECT_EQ(r.svc.log, (Log{"4957F0", "456D20(AAAAAA9)", "456D10"}));
    // Above level 13 the answer is 2 and nothing is set.
    {
        const RaceDiff d(r);
        EXPECT_EQ(race_get_route_451350(r.state, r.world, r.svc, 14), 2u);
        race_set_route_451140(r.state, r.world, r.svc, 14, 1);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
}

TEST(RaceManagerGoal, ForkIsChosenOnArrivingAt56) {
    for (std::int16_t previous : {55, 56}) {
        for (float x : {-1.0f, 1.0f}) {
            Race r;
            r.init();
            r.world.goal_enable = 1;
            r.svc.standing = {{"55A930", 1}, {"46C500", 1}, {"44BEC0", 0x7D3190}};
            r.svc.goal_x = x;
            Bytes p = r.player();
            p.put32(w::kPlace, 1);
            p.put32(w::kStageKey, 1);  // level 1
            p.data[w::kPosition] = 56;
            p.data[w::kPreviousPosition] = static_cast<std::uint8_t>(previous);
            race_check_goal_4513c0(r.state, r.world, r.svc, p);
            const std::string side = x < 0 ? "0" : "1";
            const std::string lamp = x < 0 ? "1" : "2";
            const Log want =
                previous == 55 ? Log{"55A930", "46C500", "44BEC0", "409F90(7D3190)", "40A240", "40A7D0", "40A010",
                                     "44B900(" + side + ")", "46C410(" + lamp + ")", "4957F0", "48B310", "495490"}
                               : Log{"55A930", "46C500", "4957F0", "48B310", "495490"};
            EXPECT_EQ(r.svc.log, want) << previous;
            EXPECT_EQ(r.get(kRoutes + 4), previous == 55 ? (x < 0 ? 0u : 1u) : 2u);
            EXPECT_EQ(r.get(kFlags) & kFlagGoal, 0u);
        }
    }
}

TEST(RaceManagerGoal, GoalAt151NeedsRouteOne) {
    for (std::uint32_t route : {1u, 2u, 0u}) {
        Race r;
        r.init();
        r.world.race_mode = 7;
        r.svc.standing = {{"48B350", 1}};
        r.set(kAverageSpeed, std::bit_cast<std::uint32_t>(123.5f));
        r.set(kRoutes + 8, route);  // level 2
        Bytes p = r.player();
        p.put32(w::kPlace, 1);
        p.put32(w::kStageKey, 4);
        p.data[w::kPosition] = 151;
        const bool goal = route == 1;
        {
            // The goal: its flag, and the average speed latched as the
            // race's and as level 2's; off route 1 nothing.
            const RaceDiff d(r);
            race_check_goal_4513c0(r.state, r.world, r.svc, p);
            GuestWrites want;
            if (goal)
                want.u32(B + kFlags, r.get(kFlags) | kFlagGoal)
                    .f32(B + kLatchedSpeed, 123.5f)
                    .f32(B + kLevelSpeeds + 8, 123.5f);
            EXPECT_TRUE(d.wrote(want)) << route;
        }
        EXPECT_NE(r.get(kFlags) & kFlagGoal, goal ? 0u : 1u) << route;
        Log want = {"55A930", "48B350", "46C500", "4957F0", "48B310", "495490"};
        if (goal) want.push_back("46C400(1)");
        EXPECT_EQ(r.svc.log, want) << route;
        // Once the goal is set the rule does nothing.
        r.svc.log.clear();
        if (goal) race_check_goal_4513c0(r.state, r.world, r.svc, p);
        if (goal) { EXPECT_TRUE(r.svc.log.empty()); }
    }
}

TEST(RaceManagerGoal, CheckpointAndPlainGoals) {
    // The plain main case: lane word set and the previous lane word 0.
    Race r;
    r.init();
    r.world.goal_enable = 1;
    r.svc.standing = {{"55A930", 1}};
    r.player().put32(w::kPlace, 1);
    race_check_goal_4513c0(r.state, r.world, r.svc, r.player());
    EXPECT_NE(r.get(kFlags) & kFlagGoal, 0u);
    EXPECT_EQ(r.svc.log, (Log{"55A930", "46C500"}));
    // The checkpoint case, outside the main case.
    Race c;
    c.init();
    c.world.checkpoint = 1;
    c.svc.standing = {{"44B7B0", 1}};
    c.player().put32(w::kPlace, 1);
    race_check_goal_4513c0(c.state, c.world, c.svc, c.player());
    EXPECT_NE(c.get(kFlags) & kFlagGoal, 0u);
    EXPECT_EQ(c.svc.log, (Log{"55A930", "44B7B0(0)"}));
}

// Each test of the goal rule turned alone from a row that reaches the goal:
// the main case (lane word and goal enable, or mode 7 with 48B350), its
// plain goal (a place newly taken), the mode-7 goal at 151 on route 1, and
// the checkpoint's (44B7B0 and a place newly taken).
TEST(RaceManagerGoal, EachTestOfTheGoalDecides) {
    const struct Row {
        const char* name;
        std::uint32_t mode, enable, lane, counter, checkpoint, last_stage, place, previous;
        std::int16_t position;
        bool goal;
    } rows[] = {
        {"plain goal", 1, 1, 1, 0, 0, 0, 1, 0, 0, true},
        {"plain goal without the enable", 1, 0, 1, 0, 0, 0, 1, 0, 0, false},
        {"plain goal without the lane word", 1, 1, 0, 0, 0, 0, 1, 0, 0, false},
        {"plain goal without a place", 1, 1, 1, 0, 0, 0, 0, 0, 0, false},
        {"plain goal with a place before", 1, 1, 1, 0, 0, 0, 1, 1, 0, false},
        {"mode 7 at 151", 7, 0, 0, 1, 0, 0, 1, 0, 151, true},
        {"mode 7 at 150", 7, 0, 0, 1, 0, 0, 1, 0, 150, false},
        {"mode 7 without 48B350", 7, 0, 0, 0, 0, 0, 1, 0, 151, false},
        {"mode 7 at 151 without a place", 7, 0, 0, 1, 0, 0, 0, 0, 151, false},
        {"mode 6 with 48B350", 6, 0, 0, 1, 0, 0, 1, 0, 151, false},
        {"checkpoint", 1, 0, 0, 0, 1, 1, 1, 0, 0, true},
        {"checkpoint off", 1, 0, 0, 0, 0, 1, 1, 0, 0, false},
        {"checkpoint before the last stage", 1, 0, 0, 0, 1, 0, 1, 0, 0, false},
        {"checkpoint without a place", 1, 0, 0, 0, 1, 1, 0, 0, 0, false},
        {"checkpoint with a place before", 1, 0, 0, 0, 1, 1, 1, 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Race r;
        r.init();
        r.world.race_mode = row.mode;
        r.world.goal_enable = row.enable;
        r.world.checkpoint = row.checkpoint;
        r.svc.standing = {{"55A930", row.lane}, {"48B350", row.counter}, {"44B7B0", row.last_stage}};
        r.set(kRoutes + 8, 1);  // level 2's route
        Bytes p = r.player();
        p.put32(w::kPlace, row.place);
        p.put32(w::kPreviousPlace, row.previous);
        p.put32(w::kStageKey, 4);  // level 2
        p.data[w::kPosition] = static_cast<std::uint8_t>(row.position);
        race_check_goal_4513c0(r.state, r.world, r.svc, p);
        EXPECT_EQ((r.get(kFlags) & kFlagGoal) != 0, row.goal);
    }
}

// The fork at 56 is taken only by a car holding a place.
TEST(RaceManagerGoal, TheForkNeedsAPlace) {
    for (const std::uint32_t place : {0u, 1u}) {
        Race r;
        r.init();
        r.world.goal_enable = 1;
        r.svc.standing = {{"55A930", 1}, {"46C500", 1}, {"44BEC0", 0x7D3190}};
        r.svc.goal_x = -1.0f;
        Bytes p = r.player();
        p.put32(w::kPlace, place);
        p.put32(w::kStageKey, 1);  // level 1
        p.data[w::kPosition] = 56;
        p.data[w::kPreviousPosition] = 55;
        race_check_goal_4513c0(r.state, r.world, r.svc, p);
        EXPECT_EQ(r.get(kRoutes + 4), place != 0 ? 0u : 2u) << place;
        EXPECT_EQ(std::count(r.svc.log.begin(), r.svc.log.end(), "44B900(0)"), place != 0 ? 1 : 0) << place;
    }
}

// Branch states through a fork and a stage clear, tick by tick: B reaches 2
// past the fork position, the player's branch bits take side 1 (A = 1), the
// flags bit 7 moves A to 2, and the stage clear returns to A = 0, B = 1.
TEST(RaceManagerBranches, ThroughAForkAndAStageClear) {
    Race r;
    r.init();
    r.world.fork_position = 100;
    r.svc.standing = {{"44BDD0", 1}, {"49B2D0", 0}};
    r.svc.recording = false;
    Bytes p = r.player();
    p.put32(w::kStageKey, 0);
    auto tick = [&] { race_manager_control_4515b0(r.state, r.world, r.svc); };

    p.data[w::kPosition] = 101;
    tick();
    EXPECT_EQ(r.get(kBranch), 4u);
    p.data[w::kPosition] = 102;
    tick();
    EXPECT_EQ(r.get(kBranch), 8u);
    EXPECT_NE(r.get(kFlags) & kFlagBranchB, 0u);
    p.data[w::kBranchBits] = 0x0C;  // side 1 taken
    tick();
    EXPECT_EQ(r.get(kBranch), 1u);
    EXPECT_EQ(r.get(kRoutes), 1u);
    EXPECT_EQ(r.get(kFlags) & kFlagStageChanged, 0u);
    p.data[w::kStageFlags] = 0x80;
    tick();
    EXPECT_EQ(r.get(kBranch), 2u);
    EXPECT_NE(r.get(kFlags) & kFlagBranchA, 0u);
    // The end of the stage: flags 0x110.
    r.set(kAverageSpeed, std::bit_cast<std::uint32_t>(80.0f));
    p.data[w::kStageFlags] = 0x10;
    p.data[w::kPosition] = 0;  // the new stage starts before the fork
    p.data[w::kRankCar] = 3;
    r.svc.standing["45A2B0"] = 2;
    const std::uint32_t frames = r.get(kStageFrames);
    tick();
    EXPECT_EQ(r.get(kBranch), 4u);
    EXPECT_EQ(p.u32(w::kStageKey), 1u);
    EXPECT_EQ(r.get(kClearCount), 1u);
    EXPECT_EQ(r.get(kPreviousFrames), frames);
    EXPECT_EQ(r.get(kStageFrames), 1u);  // reset, then this tick's frame
    EXPECT_EQ(r.getf(kLatchedSpeed), 80.0f);
    EXPECT_EQ(r.getf(kLevelSpeeds), 80.0f);  // level 0
    EXPECT_EQ(r.geti(kStageKeys + 4), 1);
    EXPECT_EQ(r.state.u8(B + kRankBytes), 2);
    EXPECT_EQ(r.get(kStageFlags), 1u);
    EXPECT_EQ(r.get(kRoutes + 4), 2u);  // the new level's route is open again
    EXPECT_NE(r.get(kFlags) & kFlagStageChanged, 0u);
    // A request lamp moves B on without the fork.
    race_request_lamp_4502e0(r.state, 1);
    tick();
    EXPECT_EQ(r.get(kBranch), 8u);
}

// The stage clear's mode branch: the goal of a mode whose stage count is
// met, the records mode's key, the two lamps' requests, or the speed latched
// for the new level unless the world turns the latch off.
TEST(RaceManagerBranches, TheStageClearsModeBranch) {
    struct Case {
        const char* what;
        std::map<std::string, std::uint32_t> answers;
        std::uint8_t latch_off;
        bool goal;
        const char* call;  // the branch's own call, or null
        bool latched;      // the new level's speed
        bool route_open;   // the new level's route marked 2
    };
    const Case cases[] = {
        {"the count met", {{"4957F0", 1}, {"495B10", 2}, {"495B30", 3}, {"495B70", 3}}, 0, true, "495B60", true,
         false},
        {"the count short", {{"4957F0", 1}, {"495B10", 2}, {"495B30", 4}, {"495B70", 3}}, 0, false, "495B60", false,
         false},
        {"the count in another state", {{"4957F0", 1}, {"495B10", 1}, {"495B30", 0}, {"495B70", 3}}, 0, false,
         "495B60", false, false},
        {"the records mode", {{"4B00D0", 1}, {"4B0190", 7}}, 0, false, "4B0110(1,7)", false, true},
        {"the first lamp", {{"48B310", 1}}, 0, false, "48B3A0", false, true},
        {"the second lamp", {{"495490", 1}}, 0, false, "495610", false, true},
        {"none: the speed latched", {}, 0, false, nullptr, true, true},
        {"none with the latch off", {}, 1, false, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Race r;
        r.init();
        r.svc.standing = c.answers;
        r.svc.standing["44BDD0"] = 1;  // the next stage: key 1, level 1
        r.world.latch_off = c.latch_off;
        r.set(kBranch, 2);
        r.set(kRoutes + 4, 0);  // the start opens every level's route
        r.set(kAverageSpeed, std::bit_cast<std::uint32_t>(80.0f));
        Bytes p = r.player();
        p.put32(w::kStageKey, 0);
        p.data[w::kStageFlags] = 0x10;
        // The progress, the stage's frames and its speed sum hold values, so
        // their resets show, and the previous stage takes the frames.
        p.putf(w::kProgress, 3.5f);
        r.set(kStageFrames, 777);
        r.set(kSpeedSum, std::bit_cast<std::uint32_t>(5.0f));
        const std::uint32_t flags = r.get(kFlags);
        const RaceDiff d(r);
        EXPECT_EQ(race_check_stage_clear_44ff20(r.state, r.world, r.svc, p), 1u);
        if (c.call != nullptr) {
            EXPECT_NE(std::find(r.svc.log.begin(), r.svc.log.end(), c.call), r.svc.log.end());
        }
        // The clear itself: flag bits 3 and 1 (and the goal), one more clear,
        // the player's next stage key 1 and its progress 0, B at 4; the
        // average speed latched and the stage's counts moved on; level 0's
        // speed, rank (0x45A2B0's 0) and flag, level 1's key. Then the
        // branch's own: level 1's speed, its route.
        GuestWrites want;
        want.u32(B + kFlags, flags | kFlagExtended | kFlagStageChanged | (c.goal ? kFlagGoal : 0u))
            .u32(B + kClearCount, 1)
            .u32(work_at(8) + w::kStageKey, 1)
            .f32(work_at(8) + w::kProgress, 0.0f)
            .u32(B + kBranch, 4)
            .f32(B + kLatchedSpeed, 80.0f)
            .u32(B + kPreviousFrames, 777)
            .u32(B + kStageFrames, 0)
            .f32(B + kSpeedSum, 0.0f)
            .f32(B + kLevelSpeeds, 80.0f)  // the cleared level's, always
            .u32(B + kStageKeys + 4, 1)
            .u8(B + kRankBytes, 0)
            .u32(B + kStageFlags, 1);
        if (c.latched) want.f32(B + kLevelSpeeds + 4, 80.0f);
        if (c.route_open) want.u32(B + kRoutes + 4, 2);
        EXPECT_TRUE(d.wrote(want));
    }
}

// A car branches off (B's bit 3 becomes bit 0, its level's open route
// taken from its branch bit 3) only outside variant 9's race (4B00D0), with
// B's bit 3 set and bit 0 clear, off the last stage (44B7B0) and with one
// of its branch bits 2 and 3 set.
TEST(RaceManagerBranches, BranchOffNeedsEachOfItsTests) {
    const struct Row {
        const char* name;
        std::uint32_t variant9, branch, last_stage;
        std::uint8_t bits;
        std::uint32_t want_branch, want_route;
    } rows[] = {
        {"branches off on bit 2", 0, 0x8, 0, 0x04, 0x1, 0},
        {"branches off on bit 3", 0, 0x8, 0, 0x08, 0x1, 1},
        {"other bits of B kept", 0, 0xA, 0, 0x04, 0x3, 0},
        {"in variant 9's race", 1, 0x8, 0, 0x04, 0x8, 2},
        {"B's bit 0 set", 0, 0x9, 0, 0x04, 0x9, 2},
        {"B's bit 3 clear", 0, 0x0, 0, 0x04, 0x0, 2},
        {"on the last stage", 0, 0x8, 1, 0x04, 0x8, 2},
        {"no branch bit", 0, 0x8, 0, 0xF3, 0x8, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Race r;
        r.init();
        r.svc.standing = {{"4B00D0", row.variant9}, {"44B7B0", row.last_stage}};
        r.set(kBranch, row.branch);
        Bytes car(r.works[9].data(), kWorkBytes);
        car.put32(w::kStageKey, 1);  // level 1
        car.data[w::kBranchBits] = row.bits;
        const RaceDiff d(r);
        race_check_branch_off_4512c0(r.state, r.world, r.svc, car);
        // B and level 1's route where they change; nothing of the car's.
        GuestWrites want;
        if (row.want_branch != row.branch) want.u32(B + kBranch, row.want_branch);
        if (row.want_route != 2) want.u32(B + kRoutes + 4, row.want_route);
        EXPECT_TRUE(d.wrote(want));
    }
}

// The tick's event loop branches a racer off as the player's test would,
// unless its work's exempt bit is set or variant 9's race runs. The
// player's own branch bits are clear: only car 9 can branch off.
TEST(RaceManagerBranches, TheEventLoopBranchesOffARacerNotExempt) {
    const struct Row {
        const char* name;
        std::uint32_t variant9;
        std::uint8_t exempt;
        std::uint32_t branch, want_branch;
    } rows[] = {
        {"car 9 branches off", 0, 0xFE, 0x8, 0x1},
        {"car 9 exempt", 0, 0x01, 0x8, 0x8},
        {"in variant 9's race", 1, 0x00, 0x8, 0x8},
        {"B's bit 0 set", 0, 0x00, 0x9, 0x9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Race r;
        r.world.event_loop = 1;
        r.svc.standing = {{"49B2D0", 0}, {"4EF710", 2}, {"4B00D0", row.variant9}};
        r.init();
        r.set(kBranch, row.branch);
        Bytes car(r.works[9].data(), kWorkBytes);
        car.data[w::kBranchExempt] = row.exempt;
        car.put32(w::kStageKey, 1);
        car.data[w::kBranchBits] = 0x04;
        race_manager_control_4515b0(r.state, r.world, r.svc);
        EXPECT_EQ(r.get(kBranch) & 0xF, row.want_branch);
    }
}

TEST(RaceManagerBranches, LampRequestsMoveAOn) {
    Race r;
    r.init();
    r.set(kBranch, 1);
    race_request_lamp_4502e0(r.state, 0);
    race_request_lamp_4502e0(r.state, 7);  // others do nothing
    EXPECT_EQ(r.get(kBranch), 0x11u);
    r.svc.recording = false;
    race_manager_control_4515b0(r.state, r.world, r.svc);
    EXPECT_EQ(r.get(kBranch), 2u);
    EXPECT_NE(r.get(kFlags) & kFlagBranchA, 0u);
}

TEST(RaceManagerExtension, PerModeAndForSeveralCars) {
    // One car, mode 6: 3900 frames, the adjust taken off and cleared.
    {
        Race r;
        r.init();
        r.world.race_mode = 6;
        r.set(kRaceTime, 100);
        r.set(kTimeAdjust, 10);
        r.set(kPreviousFrames, 602);
        r.set(kFlags, kFlagExtended);
        {
            // The race time + 3900 - the adjust, which clears; one extension.
            const RaceDiff d(r);
            race_check_time_extend_450cc0(r.state, r.world, r.svc, r.player());
            EXPECT_TRUE(
                d.wrote(GuestWrites().u32(B + kRaceTime, 3990).u32(B + kTimeAdjust, 0).u32(B + kExtendCount, 1)));
        }
        EXPECT_EQ(r.world.time_extended, 1);
        EXPECT_EQ(r.svc.log, (Log{"43F860", "456D60", "4F2B20(9)"}));
    }
    // Modes 1 and 7: race time + the stage's frames, mode 7 reading row 0's
    // mode; with 46C500 the stage's frames alone.
    const struct Case {
        std::uint32_t mode, lamp;
        std::int32_t want;
    } cases[] = {{1, 0, 100 + 1072}, {7, 0, 100 + 1072 + 30 * 5 - 0}, {1, 1, 1072}};
    for (const Case& c : cases) {
        Race r;
        r.init();
        r.world.race_mode = c.mode;
        r.world.time_column = 2;
        r.svc.standing = {{"46C500", c.lamp}};
        r.set(kRaceTime, 100);
        r.set(kFlags, kFlagExtended);
        r.player().put32(w::kStageKey, 3);
        race_check_time_extend_450cc0(r.state, r.world, r.svc, r.player());
        // mode 7 passes mode 0: row 30, index 10 + 150 + 2 = 162
        const std::int32_t want = c.mode == 7 ? 100 + 1162 + 60 : c.want;
        EXPECT_EQ(r.geti(kRaceTime), want) << c.mode << " " << c.lamp;
    }
    // Not extended without bit 3.
    {
        Race r;
        r.init();
        r.set(kRaceTime, 100);
        race_check_time_extend_450cc0(r.state, r.world, r.svc, r.player());
        EXPECT_EQ(r.geti(kRaceTime), 100);
        EXPECT_EQ(r.svc.log, (Log{"43F860", "456D60"}));
    }
    // Several cars: 456DC0 decides, its key goes on into the table.
    {
        Race r;
        r.init();
        r.svc.standing = {{"456D60", 2}, {"456DC0", 1}};
        r.svc.key_out = 5;
        r.svc.key_out_set = true;
        r.set(kRaceTime, 100);
        r.set(kExtendCount, 3);
        r.set(kFlags, kFlagExtended);
        r.player().put32(w::kStageKey, 3);
        race_check_time_extend_450cc0(r.state, r.world, r.svc, r.player());
        EXPECT_EQ(r.svc.log, (Log{"43F860", "456D60", "4F2B20(0)", "456DC0(3,3,1)", "46C500", "48B1A0", "43F960",
                                  "456D60", "4F2B20(0)"}));
        // key 5: level 2, index 10 + 0 + 0 = 10; no course bonus with several cars
        EXPECT_EQ(r.geti(kRaceTime), 100 + 1010 + 60);
        EXPECT_NE(r.get(kFlags) & kFlagExtended, 0u);
        // 456DC0 saying no clears bit 3.
        r.svc.standing["456DC0"] = 0;
        race_check_time_extend_450cc0(r.state, r.world, r.svc, r.player());
        EXPECT_EQ(r.get(kFlags) & kFlagExtended, 0u);
    }
}

TEST(RaceManagerClock, CountsDownAndTimesOverWithAZeroRoadLength) {
    for (std::int16_t position : {0, 5, -5}) {
        Race r;
        r.init();
        r.svc.standing = {{"49B2D0", 0}, {"43D470", 0}};
        r.set(kRaceTime, 2);
        r.set(kFlags, kFlagExtended);
        Bytes p = r.player();
        p.putf(w::kSpeed, 2.0f);
        p.put32(w::kStageKey, 4);
        p.data[w::kPosition] = static_cast<std::uint8_t>(position);
        p.data[w::kPosition + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(position) >> 8);
        // The time-over fields hold a pattern, so their writes show, the
        // stage key's u16 width too.
        for (const std::uint32_t f : {kOverKey, kOverRatio, kTimeOverCopy}) r.set(f, 0xA5A5A5A5u);
        {
            // A tick of the clock: the time down, the frames and the speed
            // counted, no time over yet.
            const RaceDiff d(r);
            race_check_game_timer_450ac0(r.state, r.world, r.svc, p);
            EXPECT_TRUE(d.wrote(GuestWrites()
                                    .u32(B + kRaceTime, 1)
                                    .u32(B + kTotalFrames, 1)
                                    .u32(B + kStageFrames, 1)
                                    .f32(B + kSpeedSum, 2.0f)
                                    .f32(B + kAverageSpeed, 2.0f * 216.72f)));
        }
        r.svc.log.clear();
        {
            // Time over: its ratio p / 0, the stage key and the copy of
            // (lane 0), flag bit 0 set and bit 3 cleared; the average stays.
            const std::uint32_t ratio = position == 0 ? 0xFFC00000u : position > 0 ? 0x7F800000u : 0xFF800000u;
            const RaceDiff d(r);
            race_check_game_timer_450ac0(r.state, r.world, r.svc, p);
            EXPECT_TRUE(d.wrote(GuestWrites()
                                    .u32(B + kRaceTime, 0)
                                    .u32(B + kTotalFrames, 2)
                                    .u32(B + kStageFrames, 2)
                                    .f32(B + kSpeedSum, 4.0f)
                                    .u32(B + kOverRatio, ratio)
                                    .u16(B + kOverKey, 4)
                                    .u32(B + kTimeOverCopy, 1)
                                    .u32(B + kFlags, kFlagTimeOver)));
        }
        // 0 / 0 is the default NaN, its sign bit set
        const std::string r_text = position == 0 ? "-nan" : position > 0 ? "inf" : "-inf";
        EXPECT_EQ(r.svc.log, (Log{"49B2D0", "43D470(0)", "4AEEF0(0,2," + r_text + ")", "458450"}));
        // Time over stays; 458450 is not asked again.
        r.svc.log.clear();
        race_check_game_timer_450ac0(r.state, r.world, r.svc, p);
        EXPECT_EQ(r.svc.log.back(), "4AEEF0(0,2," + r_text + ")");
    }
}

TEST(RaceManagerClock, CountersStopAt359999AndModesGateTheClock) {
    Race r;
    r.init();
    r.set(kTotalFrames, 359998);
    r.set(kStageFrames, 359998);
    r.set(kRaceTime, 100);
    for (int i = 0; i < 3; ++i) race_check_game_timer_450ac0(r.state, r.world, r.svc, r.player());
    EXPECT_EQ(r.get(kTotalFrames), 359999u);
    EXPECT_EQ(r.get(kStageFrames), 359999u);
    // Above 60 on 49B2D0 nothing happens.
    r.svc.standing["49B2D0"] = 61;
    race_check_game_timer_450ac0(r.state, r.world, r.svc, r.player());
    EXPECT_EQ(r.geti(kRaceTime), 97);
    // Another game mode outside mode 4: no count, no frames.
    r.svc.standing["49B2D0"] = 0;
    r.world.game_mode = 5;
    r.set(kTotalFrames, 3);
    race_check_game_timer_450ac0(r.state, r.world, r.svc, r.player());
    EXPECT_EQ(r.get(kTotalFrames), 3u);
    // Mode 4 takes the session's time while 456D50 is set, else asks 456DE0.
    r.world.race_mode = 4;
    r.svc.standing = {{"456D50", 1}, {"456D40", 500}};
    race_check_game_timer_450ac0(r.state, r.world, r.svc, r.player());
    EXPECT_EQ(r.geti(kRaceTime), 500);
    r.svc.standing = {{"456DE0", 1}};
    r.svc.log.clear();
    race_check_game_timer_450ac0(r.state, r.world, r.svc, r.player());
    EXPECT_EQ(r.geti(kRaceTime), 499);
    EXPECT_EQ(r.svc.log[2], "456DE0(1F3)");
    EXPECT_NE(r.get(kFlags) & kFlagTimeOver, 0u);
}

// The clock by game and race mode, with the goal reached: the race modes
// other than 4 count only in game modes 16, 18 and 19 and stop at the goal;
// race mode 4 counts in any game mode and asks the session's time.
TEST(RaceManagerClock, GameAndRaceModesPickTheClock) {
    const struct Row {
        std::uint32_t game, race;
        bool counted, session;
    } rows[] = {
        {16, 1, false, false}, {18, 1, false, false}, {19, 1, false, false}, {17, 1, false, false},
        {16, 4, true, true},   {17, 4, true, true},
    };
    for (const Row& row : rows) {
        for (const bool goal : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.game << " " << row.race << " " << goal);
            Race r;
            r.init();
            r.world.game_mode = row.game;
            r.world.race_mode = row.race;
            r.svc.standing = {{"456DE0", 0}};
            r.set(kRaceTime, 100);
            r.set(kFlags, goal ? kFlagGoal : 0u);
            race_check_game_timer_450ac0(r.state, r.world, r.svc, r.player());
            const bool clocked = row.game == 16 || row.game == 18 || row.game == 19;
            const bool counted = row.counted || (!goal && clocked);
            EXPECT_EQ(r.geti(kRaceTime), counted ? 99 : 100);
            EXPECT_EQ(std::count(r.svc.log.begin(), r.svc.log.end(), "456D50"), row.session ? 1 : 0);
        }
    }
}

// The extension asks 456DC0 unless fewer than two cars race outside race
// mode 4, where the extended flag alone decides.
TEST(RaceManagerExtension, FewCarsOutsideModeFourKeepTheFlag) {
    const struct Row {
        std::uint32_t cars, mode;
        bool asked;
    } rows[] = {{1, 1, false}, {0, 1, false}, {1, 4, true}, {2, 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.cars << " " << row.mode);
        Race r;
        r.init();
        r.world.race_mode = row.mode;
        r.svc.standing = {{"456D60", row.cars}, {"456DC0", 0}};
        r.set(kFlags, kFlagExtended);
        race_check_time_extend_450cc0(r.state, r.world, r.svc, r.player());
        const bool asked = std::any_of(r.svc.log.begin(), r.svc.log.end(),
                                       [](const std::string& e) { return e.rfind("456DC0", 0) == 0; });
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(r.get(kExtendCount), row.asked ? 0u : 1u);  // 456DC0 answers no
    }
}

// A stage clears once B's bits 1-2 read 2, for a car in no first place
// whose stage flags hold 0x10 or 0x100.
TEST(RaceManagerBranches, AStageClearsForEachOfItsTests) {
    const struct Row {
        const char* name;
        std::uint32_t branch, place;
        std::uint16_t flags;
        bool cleared;
    } rows[] = {
        {"flag 0x10", 0x2, 0, 0x0010, true},   {"flag 0x100", 0x2, 2, 0x0100, true},
        {"first place", 0x2, 1, 0x0010, false}, {"no stage flag", 0x2, 0, 0xFEEF, false},
        {"B's bits 1-2 at 3", 0x6, 0, 0x0010, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Race r;
        r.init();
        r.set(kBranch, row.branch);
        Bytes p = r.player();
        p.put32(w::kPlace, row.place);
        p.data[w::kStageFlags] = static_cast<std::uint8_t>(row.flags);
        p.data[w::kStageFlags + 1] = static_cast<std::uint8_t>(row.flags >> 8);
        const RaceDiff d(r);
        EXPECT_EQ(race_check_stage_clear_44ff20(r.state, r.world, r.svc, p), row.cleared ? 1u : 0u);
        EXPECT_EQ(r.get(kClearCount), row.cleared ? 1u : 0u);
        if (!row.cleared) { EXPECT_TRUE(d.wrote(GuestWrites())); }  // no clear: nothing written
    }
}

// The banner's last tick opens the mission's sector message (465F20) only
// with both 48B310 and 48B350.
TEST(RaceManagerSectors, TheBannersLastTickNeedsBothMissionWords) {
    const struct Row {
        std::uint32_t banner, m310, m350;
        bool message;
    } rows[] = {{1, 1, 1, true}, {2, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.banner << " " << row.m310 << " " << row.m350);
        Race r;
        r.init();
        r.svc.standing = {{"48B310", row.m310}, {"48B350", row.m350}};
        r.set(kBanner, row.banner);
        r.player().put32(w::kPlace, 1);
        race_check_sector_time_450e10(r.state, r.world, r.svc, r.player());
        EXPECT_EQ(std::count(r.svc.log.begin(), r.svc.log.end(), "465F20"), row.message ? 1 : 0);
    }
}

TEST(RaceManagerOver, StatesByModeFlagsAndPriorState) {
    const struct Case {
        std::uint32_t mode, flags, prior, d50, a0;
        std::uint32_t want;
        Log log;
    } cases[] = {
        {3, kFlagGoal, 0, 0, 0, 3, {"453080(1)", "4EF710"}},
        {3, kFlagTimeOver, 0, 1, 0, 4, {"456D50"}},
        {4, kFlagTimeOver, 0, 0, 0, 5, {"456D50"}},
        {4, kFlagGoal, 6, 0, 0, 6, {"453080(1)", "4EF710"}},
        {3, kFlagTimeOver, 7, 0, 0, 7, {}},
        {1, kFlagTimeOver | kFlagGoal, 0, 0, 0, 2, {"453080(1)", "4EF710"}},
        {1, kFlagGoal, 0, 0, 0, 1, {"4962A0", "453080(1)", "4EF710"}},
        {1, kFlagGoal, 0, 0, 1, 1, {"4962A0", "467190", "453080(1)", "4EF710"}},
        {7, kFlagGoal, 0, 0, 0, 1, {"467190", "453080(1)", "4EF710"}},
        {1, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Race r;
        r.init();
        r.world.race_mode = c.mode;
        r.set(kFlags, c.flags);
        r.set(kOverState, c.prior);
        r.svc.standing = {{"456D50", c.d50}, {"4962A0", c.a0}, {"4EF710", 4}};
        race_check_game_over_450170(r.state, r.world, r.svc);
        EXPECT_EQ(r.get(kOverState), c.want) << c.mode << " " << c.flags;
        EXPECT_EQ(r.svc.log, c.log) << c.mode << " " << c.flags;
        EXPECT_EQ(r.get(kStageFlags + 16), (c.flags & kFlagGoal) ? 1u : 0u);
    }
}

TEST(RaceManagerSectors, RecordedOnceAndResetWhenTheStageRestarts) {
    Race r;
    r.init();
    r.svc.offsets = {4.0f, -4.0f};  // g = -4 / (4 + 4) = -0.5
    Bytes p = r.player();
    p.put32(w::kStageKey, 0);
    p.put32(w::kCourseLength, 0x1234);
    r.set(kTotalFrames, 61);
    r.set(kStageFrames, 31);
    p.puti(w::kPosition, 300);  // stage 0: thresholds 215, 468 -> sector 1
    race_check_sector_time_450e10(r.state, r.world, r.svc, p);
    EXPECT_EQ(r.svc.log,
              (Log{"44DC50(0)", "48B310", "48B310", "4A4440(1234)", "4A4440(1234)"}));
    EXPECT_EQ(r.get(kSectorTimes), 1004u);       // 60.5 ticks
    EXPECT_EQ(r.get(kSectorStageTimes), 506u);   // 30.5 ticks
    EXPECT_EQ(r.get(kBanner), 300u);
    EXPECT_EQ(r.get(kSectorSet), 1u);
    EXPECT_EQ(r.get(kSectorMs), 1004u);
    EXPECT_EQ(r.state.u8(B + kCurrentSector), 1);
    // The same sector later keeps its first time.
    r.set(kTotalFrames, 90);
    race_check_sector_time_450e10(r.state, r.world, r.svc, p);
    EXPECT_EQ(r.get(kSectorTimes), 1004u);
    EXPECT_EQ(r.get(kSectorSet), 0u);
    EXPECT_EQ(r.get(kBanner), 299u);
    // Past the stage end (lane word set) on the last stage: sector 2 is
    // the goal's split.
    p.put32(w::kPlace, 1);
    r.set(kTotalFrames, 602);
    r.svc.standing["44B7B0"] = 1;
    race_check_sector_time_450e10(r.state, r.world, r.svc, p);
    EXPECT_EQ(r.get(kSectorTimes + 8), 9991u);  // 601.5 ticks
    EXPECT_EQ(r.get(kStageSplits), 9991u);
    EXPECT_EQ(r.get(kSplit), 9991u);
    EXPECT_EQ(r.get(kNewSector), 1u);
    EXPECT_EQ(r.get(kSectorGoal), 1u);
    // Back before the first threshold on the next stage (level 2): sector 3
    // of level 1 closes that stage, its split less the splits before it.
    Race n;
    n.init();
    n.svc.offsets = {1.0f, 1.0f};  // g = 1 / 0 = +inf, limited to 2
    n.set(kTotalFrames, 600);
    n.set(kStageSplits, 1000);
    n.player().put32(w::kStageKey, 3);
    race_check_sector_time_450e10(n.state, n.world, n.svc, n.player());
    EXPECT_EQ(n.get(kSectorTimes + 28), 9999u);  // 602 ticks, just short of 10 s
    EXPECT_EQ(n.get(kStageSplits + 4), 8999u);
    EXPECT_EQ(n.get(kSplit), 8999u);
    EXPECT_EQ(n.get(kNewSector), 1u);
    EXPECT_EQ(n.get(kLatestLevel), 1u);
    EXPECT_EQ(n.get(kLatestSector), 3u);

    // A goal-timed race restarts its timing at each stage clear.
    Race t;
    t.init();
    t.set(kBranch, 2);
    t.svc.standing = {{"48B310", 1}, {"48B350", 1}, {"44C2C0", 0}, {"44BDD0", 1}};
    for (int i = 0; i < 60; ++i) t.set(kSectorTimes + 4 * i, 7);
    Bytes q = t.player();
    q.puti(w::kPosition, 42);
    q.data[w::kStageFlags] = 0x10;
    t.svc.recording = false;
    race_manager_control_4515b0(t.state, t.world, t.svc);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(t.geti(kSectorTimes + 4 * i), -1) << i;
    EXPECT_EQ(q.u16(w::kRestartPosition), 42u);
    EXPECT_EQ(t.geti(kRaceTime), 1000);  // the start key's frames again
}

// The sector a frame closes in a mission with its counter (0x48B310 and
// 0x48B350 set) is of level 0, timed from the stage frames or, for the
// sector that closes the stage, the previous stage's frames, and only when
// 0x48B330 allows it; otherwise it is of the stage's level, timed from the
// race's frames. A banner that runs out in such a mission calls 0x465F20;
// a closed stage calls 0x48B3D0 under 0x48B310.
TEST(RaceManagerSectors, MissionSectorsByCounterAndBanner) {
    const struct Case {
        const char* what;
        std::uint32_t m310, m350, m330, key;
        std::int16_t position;
        std::uint32_t banner;
        std::int32_t cell;  // -1: nothing recorded
        std::uint32_t time, level, slot;
        bool banner_call, stage_call;
    } cases[] = {
        // 61, 31 and 91 frames, less the half tick of the fake's offsets, at
        // 1/60.2 s each: 1004, 506 and 1503 ms.
        {"mission, sector 1", 1, 1, 0, 3, 300, 0, 0, 506, 0, 0, false, false},
        {"mission, the stage closed", 1, 1, 1, 3, 100, 0, 3, 1503, 0, 3, false, true},  // 90.5 ticks
        {"mission, the stage closed, not allowed", 1, 1, 0, 3, 100, 0, -1, 0, 0, 0, false, false},
        {"mission, the banner runs out", 1, 1, 0, 3, 300, 1, 0, 506, 0, 0, true, false},
        {"no counter, the banner runs out", 1, 0, 0, 3, 300, 1, 8, 1004, 2, 0, false, false},
        {"no counter, the stage closed", 1, 0, 0, 3, 100, 0, 7, 1004, 1, 3, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Race r;
        r.init();
        r.svc.standing = {{"48B310", k.m310}, {"48B350", k.m350}, {"48B330", k.m330}};
        r.set(kTotalFrames, 61);
        r.set(kStageFrames, 31);
        r.set(kPreviousFrames, 91);
        r.set(kBanner, k.banner);
        r.set(kLatestLevel, 0xEE);
        r.player().put32(w::kStageKey, k.key);
        r.player().puti(w::kPosition, k.position);
        race_check_sector_time_450e10(r.state, r.world, r.svc, r.player());
        for (std::int32_t cell = 0; cell < 60; ++cell)
            EXPECT_EQ(r.get(kSectorTimes + 4 * cell), cell == k.cell ? k.time : 0xFFFFFFFFu) << cell;
        if (k.cell >= 0) {
            EXPECT_EQ(r.get(kLatestLevel), k.level);
            EXPECT_EQ(r.get(kLatestSector), k.slot);
        } else {
            EXPECT_EQ(r.get(kLatestLevel), 0xEEu);
        }
        const auto called = [&r](const char* name) {
            return std::find(r.svc.log.begin(), r.svc.log.end(), name) != r.svc.log.end();
        };
        EXPECT_EQ(called("465F20"), k.banner_call);
        EXPECT_EQ(called("48B3D0"), k.stage_call);
    }
}

TEST(RaceManagerSectors, ThresholdsByStageNumber) {
    const struct Case {
        std::uint32_t number;
        std::int16_t position;
        std::uint16_t length;
        std::uint8_t want;
    } cases[] = {
        {0, 214, 0, 0},   {0, 215, 0, 1},   {0, 468, 0, 2},   {29, 362, 0, 1},  {60, 467, 0, 1},
        {63, 378, 0, 2},  {64, 531, 1000, 0}, {64, 532, 1000, 1}, {65, 818, 1000, 2}, {30, 531, 1000, 0},
        {30, 785, 1000, 2}, {59, 636, 800, 1}, {59, 637, 800, 2}, {62, 214, 0, 0},  {62, 215, 0, 1},
        {62, 468, 0, 2},  {61, 181, 0, 0},  {61, 182, 0, 1},  {61, 377, 0, 1},  {61, 378, 0, 2},
    };
    for (const Case& c : cases) {
        Race r;
        r.init();
        r.svc.standing = {{"44DC50", c.number}, {"43D470", c.length}};
        r.player().puti(w::kPosition, c.position);
        race_check_sector_time_450e10(r.state, r.world, r.svc, r.player());
        EXPECT_EQ(r.state.u8(B + kCurrentSector), c.want) << c.number << " " << c.position;
    }
    Race r;
    r.init();
    r.svc.standing = {{"44DC50", 70}};
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_check_sector_time_450e10(r.state, r.world, r.svc, r.player()); }),
              "450E10 stage number outside embedded 5A4518 table");
    r.svc.standing = {{"44DC50", 0xFFFFFFFF}};
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_check_sector_time_450e10(r.state, r.world, r.svc, r.player()); }),
              "450E10 negative stage number");
}

TEST(RaceManagerRanks, RanksWriteThroughTheTableAndStopAtTheBlockEnd) {
    Race r;
    r.init();
    r.svc.standing = {{"456D60", 1}};
    race_rank_table_44fe80(r.state, r.world, r.svc);
    EXPECT_EQ(r.get(kRanks), 8u);
    r.svc.standing = {{"456D60", 2}};
    r.world.racer_count = 1;
    for (std::uint32_t rank : {7u, 92u}) {
        r.svc.standing["45A2B0"] = rank;
        race_rank_table_44fe80(r.state, r.world, r.svc);
        EXPECT_EQ(r.get(kRanks + 4 * rank), 8u) << rank;
    }
    // Rank 92 is the block's last word.
    EXPECT_EQ(kRanks + 4 * 92, RaceManagerState::kBytes - 4);
    r.svc.standing["45A2B0"] = 93;
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_rank_table_44fe80(r.state, r.world, r.svc); }),
              "race manager write outside 7D3650..7D39FF");
    r.world.racer_count = 25;
    for (auto& o : r.world.open) o = 0;
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_rank_table_44fe80(r.state, r.world, r.svc); }),
              "race manager event open byte not provided");
    r.world.racer_count = 4;
    r.world.open[9] = 2;
    r.world.works[9] = nullptr;
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_rank_table_44fe80(r.state, r.world, r.svc); }),
              "race manager event work not provided");
}

// A scripted race over three stages with the exact calls of the first tick,
// the stage clears and the goal.
TEST(RaceManagerScript, ThreeStagesWithTheirCalls) {
    Race r;
    r.world.event_loop = 1;
    r.svc.standing = {{"44C2C0", 0}, {"49B2D0", 0}, {"44DC50", 0}, {"4EF710", 2}};
    r.init();
    Bytes p = r.player();
    p.putf(w::kSpeed, 1.0f);
    const std::int32_t start_time = r.geti(kRaceTime);
    EXPECT_EQ(start_time, 1000);

    race_manager_control_4515b0(r.state, r.world, r.svc);
    EXPECT_EQ(r.svc.log, (Log{"456D60", "55A930", "4B00D0", "476760(8)", "4B00D0", "476760(9)",
                              "4B00D0", "476760(A)", "4B00D0", "476760(B)", "43F860", "456D60", "49B2D0", "49B2D0",
                              "47EC00", "4F0E40", "4F2DF0", "44DC50(0)", "48B310"}));
    EXPECT_EQ(r.geti(kRaceTime), start_time - 1);
    EXPECT_EQ(r.get(kCountdown), 1u);
    EXPECT_EQ(r.get(kRanks), 8u);

    // Three stages: each ends with the stage flags 0x110 once A is at 2.
    std::uint32_t key = 0;
    for (std::uint32_t next : {1u, 3u, 6u}) {
        r.svc.standing["44BDD0"] = next;
        r.set(kBranch, 2);
        p.data[w::kStageFlags] = 0x10;
        r.set(kFlags, r.get(kFlags) | kFlagExtended);  // cleared at the tick's start
        r.svc.log.clear();
        race_manager_control_4515b0(r.state, r.world, r.svc);
        p.data[w::kStageFlags] = 0;
        EXPECT_EQ(p.u32(w::kStageKey), next);
        // The first clear: the new key, the chain of stage ends, the
        // extension, and sector 3 of level 0 timed in the same tick.
        if (next == 1) {
            EXPECT_EQ(r.svc.log,
                      (Log{"456D60", "55A930", "44BDD0", "45A2B0(0)", "4957F0", "4B00D0", "48B310", "495490",
                           "4957F0", "4B00D0", "476760(8)", "4B00D0", "476760(9)", "4B00D0", "476760(A)", "4B00D0",
                           "476760(B)", "43F860", "456D60", "46C500", "48B1A0", "43F960", "456D60", "4F2B20(0)",
                           "49B2D0", "49B2D0", "47EC00", "4F0E40", "4F2DF0", "44DC50(1)", "48B310", "48B310",
                           "4A4440(0)", "4A4440(0)", "48B310", "48B310"}));
        }
        EXPECT_EQ(r.geti(kStageKeys + 4 * static_cast<std::uint32_t>(race_stage_level_44c940(r.world, next))),
                  static_cast<std::int32_t>(next));
        // the extension follows the clear in the same tick
        EXPECT_EQ(r.get(kExtendCount), race_stage_level_44c940(r.world, next) + 0u);
        key = next;
    }
    EXPECT_EQ(r.get(kClearCount), 3u);
    EXPECT_EQ(key, 6u);
    // The goal: mode 1 with the plain main case.
    r.world.goal_enable = 1;
    r.svc.standing["55A930"] = 1;
    p.put32(w::kPlace, 1);
    r.svc.log.clear();
    race_manager_control_4515b0(r.state, r.world, r.svc);
    EXPECT_NE(r.get(kFlags) & kFlagGoal, 0u);
    EXPECT_EQ(r.get(kOverState), 1u);
    EXPECT_EQ(r.get(kStageFlags + 8), 1u);
    EXPECT_EQ(r.svc.log, (Log{"456D60", "55A930", "46C500", "4B00D0", "476760(8)", "4B00D0", "476760(9)", "4B00D0",
                              "476760(A)", "4B00D0", "476760(B)", "43F860", "456D60", "49B2D0", "49B2D0", "4962A0",
                              "453080(1)", "4EF710", "47EC00", "4F0E40", "4F2DF0", "48B310", "48B310",
                              "4A4440(0)", "4A4440(0)", "44B7B0(0)"}));
    // The final time: the sector time of level 4, sector 2, or 0 when unset.
    EXPECT_EQ(race_time_451180(r.state, r.svc, p, false), 0u);
    r.set(kSectorTimes + 0x48, 12345);
    EXPECT_EQ(race_time_451180(r.state, r.svc, p, false), 12345u);
}

TEST(RaceManagerDisplay, DisplayAndDestroy) {
    Race r;
    r.init();
    race_manager_display_44fe00(r.state);
    race_manager_display_44fe00(r.state);
    EXPECT_EQ(r.get(kDisplayCount), 2u);
    r.set(kFlags, 0xFF);
    r.set(kClearCount, 3);
    r.set(kExtendCount, 4);
    race_manager_destroy_44fe10(r.state, r.svc);
    EXPECT_EQ(r.svc.log, (Log{"47DC00"}));
    EXPECT_EQ(r.get(kFlags) | r.get(kClearCount) | r.get(kExtendCount), 0u);
}

}  // namespace
}  // namespace velora::test_race_core
