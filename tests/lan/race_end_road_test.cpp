// The race end of a LAN race, whole, through the runtime's mode control
// over a hosted two-player session on a course: the time-over end (mode
// 21) and the goal end (mode 22) each go on to the miles board (34) and the
// game over (27), asking the network module for the finish, the ranks and
// the player count, and sending this machine's finish to the guest through
// the traffic module's network run on the course; the result step the race
// HUD runs every frame rates both players once. A network module stopped at
// its faults does not hold either end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/course_world.h"
#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race/race_traffic.h"
#include "race_rig.h"
#include "runtime/mode_control.h"
#include "support/course_builder.h"
#include "support/guest_ranges.h"
#include "support/synthetic_game.h"
#include "tests/race_end/race_end_fixture.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

constexpr u32 kEmpty = 0x49A650;
constexpr u32 kProfileRating = 0x7C24F0;
constexpr u32 kProfileRaced = 0x7C24F4;

// The default image with the rating constants: grade bands of 100, the
// scale 1/400 and a factor of 32 in every band.
void install_rated_image() {
    ASSERT_EQ(EmbeddedExeRanges[0].bytes, nullptr);
    velora::test_support::SyntheticImage image;
    for (u32 i = 0; i < 24; ++i) image.putf(0x5CED30 + 4 * i, 100.0f * static_cast<float>(i + 1));
    image.putf(0x5CEDE0, 0.0025f);
    image.putf(0x5CEDF4, 2100.0f);
    image.putf(0x5CEDF0, 2400.0f);
    for (u32 k : {0x5B0424u, 0x5B4440u, 0x5B018Cu}) image.putf(k, 32.0f);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
}

// A hosted session of two racing players (ids 4 and 8; this machine's
// entry 0) on a flat course at network frame 2000: the guest finished at
// frame 650, this machine not yet; the race end's scripted manager, the
// synthetic installation's miles file and sprite banks, and this machine's
// licence rated 2000 after 10 races.
struct LanRaceEnd {
    bool image = [] {
        install_rated_image();
        return true;
    }();
    RaceRig r{2, 0, true, 3};
    NativeRuntimeContext& c = context();
    velora::test_support::RecordingFallbacks fb;
    velora::test_support::SyntheticInstall files;
    velora::test_support::TempDir cache{"vlr-lan-race-end-"};
    velora::test_support::TempDir saves{"vlr-lan-race-end-saves-"};
    RetailAssetStore store;
    std::vector<u32> visited;
    u32 stopped = 0xFFFFFFFF;  // the mode in which the road stopped short
    u32 ratings = 0;           // result steps that rated
    unsigned rated = 0;        // the result step's done word
    static constexpr float kBefore[2] = {2000.0f, 2200.0f};

    LanRaceEnd() {
        const velora::test_support::BuiltCourseLane lane =
            velora::test_support::build_course_lane(velora::test_support::flat_and_sloped_lane());
        std::string error;
        EXPECT_TRUE(c.game_mode.world.admit_lane(0, lane.block.data(), lane.block.size(), {}, &error)) << error;
        EXPECT_TRUE(c.game_mode.world.set_transform(0, course_world_identity_transform(), &error)) << error;
        c.frontend.event.race_variant = 4;
        native_race_traffic(c).traffic = {};
        r.n.histories_455ef0();
        r.m.put32(0x850B34, 2);
        const u32 table = r.m.u32(kStartTable);
        for (u32 i = 0; i < 2; ++i) r.m.put32(table + 32 * i, 4 * (i + 1));
        r.n.block_4566c0(kBlock);
        r.m.put8(0x850B04, 1);
        r.m.put8(0x7DD138, 0);
        r.m.put32(kRaceFrame, 2000);
        // The guest finished at frame 650 with the time 4500; this
        // machine's entry has no finish yet.
        for (u32 i = 0; i < 2; ++i) {
            const u32 e = entry_at(i);
            r.m.put8(e + 88, i == 0 ? 0 : 1);
            r.m.put32(e + 56, i == 0 ? 0 : 650);
            r.m.put32(e + 60, i == 0 ? 0 : 4500);
            r.m.put32(e + 64, 1300 - 100 * i);
            r.m.put32(e + 36, 1990);
            r.m.put32(e + 84, 1990);
            r.m.putf(e + 28, kBefore[i]);
        }
        fb.manager = {{0x451180, 83000}, {0x450320, 3}, {0x450380, 0}, {0x44DC50, 0}, {0x4505D0, 4000},
                      {0x44FF10, 0},     {0x450240, 2}, {0x450230, 0}, {0x451350, 0}, {0x4505A0, 0}};
        native_race_area(c);
        c.frontend.profiles.active[0] = 'Z';
        licence().putf(kProfileRating - 0x7C23E0, kBefore[0]);
        licence().put32(kProfileRaced - 0x7C23E0, 10);
        c.frontend.save_folder = saves.path();
        velora::test_support::write_synthetic_game(files.root(), cache.path());
        EXPECT_TRUE(retail_asset_store_open(store, files.root(), &error)) << error;
        c.frontend.retail_store = &store;
        native_race_end_miles_init(c);
        EXPECT_FALSE(end().latched()) << end().fault_text;
        for (u32 bank : {0x2Bu, 0x33u, 0x42u, 0x48u})
            EXPECT_TRUE(
                c.frontend.sprites.bind_timing(bank, std::vector<FrontendSpriteTiming>(128, {2, 0, 64, 64, 0})));
        auto& modes = c.mode_table;
        modes[21] = {0, 0x49A2E0, 0x49D210, kEmpty};
        modes[22] = {0, 0x49A370, 0x49A400, kEmpty};
        modes[34] = {0, 0x49B470, 0x49B570, 0x49B7C0};
        modes[27] = {0, 0x49ADC0, 0x49AEA0, 0x49AED0};
        modes[28] = {0, kEmpty, kEmpty, kEmpty};
        // The result screen is the frontend object the result step asks for.
        velora::driving::Bytes::store32(c.frontend.object_arena.data() + 8, 1);
    }
    ~LanRaceEnd() {
        c.frontend.retail_store = nullptr;
        c.game_mode.world.reset();
    }
    NativeRaceEnd& end() { return native_race_end(c); }
    velora::driving::Bytes licence() { return velora::driving::Bytes(c.frontend.profiles.active.data(), 1036); }

    // Mode-control passes from `first` until the game over asks for the
    // return (28), each after the race HUD's result step.
    void drive(u32 first, int limit = 3000) {
        native_runtime_request_mode(c, first);
        NativeModeServices services;
        services.invoke = [](void*, u32, u32, NativeModePhase) {};
        for (int pass = 0; pass < limit; ++pass) {
            if (visited.empty() || visited.back() != c.mode.requested) visited.push_back(c.mode.requested);
            if (c.mode.requested == 28) return;
            c.frontend.sprites.tick({1, 0, 0});
            const unsigned was = rated;
            if (native_race_end_lan_results_4985e4(c, rated) != 1) {
                stopped = c.mode.current;
                ADD_FAILURE() << "result step refused in mode " << c.mode.current << ": " << end().fault_text;
                return;
            }
            if (was == 0 && rated != 0) ++ratings;
            if (!native_runtime_mode_control(c, services)) {
                stopped = c.mode.current;
                return;
            }
            if (end().latched()) {
                stopped = c.mode.current;
                ADD_FAILURE() << end().fault_text << " in mode " << c.mode.current;
                return;
            }
        }
    }
    std::string why() const {
        return "stopped in " + std::to_string(stopped) + " after " + std::to_string(c.mode.passes) + " passes";
    }
};

// The ratings after one update of two players who raced each other: this
// machine, whose entry has no finish frame of the host's, ranks behind the
// guest, so its 2000 loses 32 x 0.24025 (the expected score against 2200,
// 1 / (10^0.5 + 1)) and the guest's 2200 gains as much; this machine has
// raced one more race.
void expect_rated_once(LanRaceEnd& t) {
    EXPECT_EQ(t.ratings, 1u);
    EXPECT_EQ(t.rated, 1u);
    const float change = 32.0f * 0.24025307f;
    const float mine = t.licence().f32(kProfileRating - 0x7C23E0);
    EXPECT_NEAR(mine, LanRaceEnd::kBefore[0] - change, 0.01f);
    EXPECT_EQ(t.licence().u32(kProfileRaced - 0x7C23E0), 11u);
    EXPECT_NEAR(t.r.m.f32(entry_at(1) + 32), LanRaceEnd::kBefore[1] + change, 0.01f);
    EXPECT_EQ(invoke(0x45A0B0, 0, {0}).second & 0xFF, 1u);
    EXPECT_EQ(invoke(0x45A0B0, 0, {1}).second & 0xFF, 0u);
    EXPECT_EQ(t.r.m.f32(entry_at(0) + 32), mine);
}

// The LAN end's finish step on this machine's entry: its clock words take
// the network frame, it is finished, its time is the manager's 4000 plus
// the traffic module's 0x456790 (650 - 2000 + 598), and the finish (its
// distance and time) is queued for the guest.
void expect_finish_sent(LanRaceEnd& t) {
    const u32 own = entry_at(0);
    EXPECT_EQ(t.r.m.u8(own + 88), 1u);
    EXPECT_EQ(t.r.m.u32(own + 36), 2000u);
    EXPECT_EQ(t.r.m.u32(own + 84), 2000u);
    EXPECT_EQ(t.r.m.i32(own + 60), 4000 + (650 - 2000 + 598));
    EXPECT_EQ(t.r.m.u32(own + 64), 1300u);
    // Record 29: the network frame, the distance, a zero word and the time
    // (the type byte keeps the queue's length bits).
    const Bytes queued = t.r.queued(t.r.players[1]);
    ASSERT_GE(queued.size(), 13u);
    EXPECT_EQ(queued[0] & 0x1F, 29);
    const u32 time = 4000 + (650 - 2000 + 598);
    const Bytes want = {0xD0, 0x07, 0x14, 0x05, 0, 0, 0, 0, static_cast<std::uint8_t>(time),
                        static_cast<std::uint8_t>(time >> 8), 0, 0};
    EXPECT_EQ(Bytes(queued.begin() + 1, queued.begin() + 13), want);
}

constexpr u32 kLanWins = 0x7C24E4 - 0x7C23E0;
constexpr u32 kGameMode = 0x78026C, kProfileGrade = 0x7C24F8, kProfileFlags = 0x7C27D4, kLifetimeMiles = 0x7C2404;
constexpr u32 kRacesCounted = 0x7D3AC4, kDigitCounters = 0x836D1C;

// Every writable byte of the network map but the module's scratch stack.
velora::test_support::GuestDiff network_diff(const PcRaceMemory& m) {
    return velora::test_support::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

// What the goal end writes over the network map on its way to the game
// over: the game-mode word of the game over; the licence's miles grown by
// the LAN race's least 100 (no float distance was kept), the board's
// digit counters counted to those miles (the hundreds' 6 x 1), the races
// counted one more; the rating update's writes (this machine's rating, its
// races raced, its grade in bands of 100, the licence's changed bit, both
// entries' new ratings, bounded by expect_rated_once); the finish step
// twice (the goal's step and the end's), its clock words, the finished
// byte and the time once, and its record 29 queued each time to the guest,
// the first given its trailer.
velora::test_support::GuestWrites goal_end_writes(LanRaceEnd& t, float miles, std::uint16_t counted, std::uint8_t flags) {
    velora::test_support::GuestWrites w;
    const PcRaceMemory& m = t.r.m;
    const u32 own = entry_at(0), time = 4000 + (650 - 2000 + 598);
    const float mine = m.f32(kProfileRating);
    w.u32(kGameMode, 27).f32(kLifetimeMiles, miles + 100.0f).u8(kDigitCounters + 2, 6).u16(kRacesCounted, counted + 1);
    w.f32(kProfileRating, mine).u32(kProfileRaced, 11).u32(kProfileGrade, static_cast<u32>(mine / 100.0f));
    w.u8(kProfileFlags, static_cast<std::uint8_t>(flags | 2));
    w.f32(own + 32, mine).f32(entry_at(1) + 32, m.f32(entry_at(1) + 32));
    w.u32(own + 36, 2000).u32(own + 40, 2000).u32(own + 84, 2000).u8(own + 88, 1).u32(own + 60, time);
    const u32 guest = t.r.players[1];
    Bytes queued = {0, 0};
    for (u32 k = 0; k < 2; ++k) {
        queued.push_back(k == 0 ? 29 | 0x20 : 29);
        put_le(queued, 2000, 2);
        put_le(queued, 1300, 2);
        put_le(queued, 0, 4);
        put_le(queued, time, 4);
    }
    w.bytes(guest + 684, queued).u32(guest + 664 + 8, static_cast<u32>(queued.size())).u32(guest + 664 + 16, 2);
    return w.u32(guest + 1988, 15).u32(guest + 1992, 13).u32(guest + 2024, 1);
}

TEST(LanRaceEndRoad, TheGoalEndGoesOnToTheBoardAndTheGameOver) {
    LanRaceEnd t;
    t.r.clear_queues();
    const float miles = t.r.m.f32(kLifetimeMiles);
    const std::uint16_t counted = t.r.m.u16(kRacesCounted);
    const std::uint8_t flags = t.r.m.u8(kProfileFlags);
    const auto diff = network_diff(t.r.m);
    t.drive(22);
    EXPECT_EQ(t.visited, (std::vector<u32>{22, 34, 27, 28})) << t.why();
    expect_rated_once(t);
    expect_finish_sent(t);
    EXPECT_TRUE(diff.wrote(goal_end_writes(t, miles, counted, flags)));
    EXPECT_EQ(t.licence().f32(kLanWins), 0.0f);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanRaceEndRoad, TheTimeOverEndGoesOnToTheBoardAndTheGameOver) {
    LanRaceEnd t;
    t.r.clear_queues();
    t.drive(21);
    EXPECT_EQ(t.visited, (std::vector<u32>{21, 34, 27, 28})) << t.why();
    expect_rated_once(t);
    expect_finish_sent(t);
    // The visit's tally counts no win for a second place.
    EXPECT_EQ(t.licence().f32(kLanWins), 0.0f);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The network module stopped at its faults before the end, as it stops
// for good once eight calls have failed: the network play is over, the
// race is not. The end goes on over the race table as this machine heard
// it, to the board and the game over, rating both players once, and its
// finish is queued for the guest as ever.
void expect_the_end_goes_on_stopped(u32 first) {
    LanRaceEnd t;
    t.r.clear_queues();
    const u32 faults = native_network_stats().faults;
    native_network_stats().faults = lan::kFaultLimit;
    ASSERT_FALSE(native_network_mapped());
    const float miles = t.r.m.f32(kLifetimeMiles);
    const std::uint16_t counted = t.r.m.u16(kRacesCounted);
    const std::uint8_t flags = t.r.m.u8(kProfileFlags);
    const auto diff = network_diff(t.r.m);
    t.drive(first);
    native_network_stats().faults = faults;
    EXPECT_EQ(t.visited, (std::vector<u32>{first, 34, 27, 28})) << t.why();
    expect_rated_once(t);
    expect_finish_sent(t);
    // The goal end writes as it does with the module running. (The time
    // over's finish step runs every frame of its end, its record 29 queued
    // and flushed as often: its difference is the end's frame count's.)
    if (first == 22) { EXPECT_TRUE(diff.wrote(goal_end_writes(t, miles, counted, flags))); }
}

TEST(LanRaceEndRoad, TheGoalEndGoesOnOnceTheNetworkModuleHasStopped) { expect_the_end_goes_on_stopped(22); }
TEST(LanRaceEndRoad, TheTimeOverEndGoesOnOnceTheNetworkModuleHasStopped) { expect_the_end_goes_on_stopped(21); }

}  // namespace
