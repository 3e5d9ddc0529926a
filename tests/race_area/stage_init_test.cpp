// The area init and destroy, the stage tables, the sky and weather set-up,
// the sky queries, the fade, the stage geometry load and the ending choice,
// each over the stage fixture with a scripted call service.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "race_area/race_area_port.h"
#include "race_area/race_area_stage.h"
#include "stage_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using test_race_area::StageFixture;

struct Stage : ::testing::Test, StageFixture {
    platform::race_area::Port port{&race, &memory};
};

// The area globals hold a word of their own everywhere but where the init
// reads (the start record, the record table and its count, and the stage
// records at 0x7D2DE0 and 0x7D33D8), as do the stage table words of the
// image, so that every write of the init shows and a write beside one too.
void fill_globals(platform::PcRaceMemory& memory) {
    const auto kept = [](std::uint32_t at) {
        return (at >= 0x7D30A8 && at < 0x7D30A8 + 120) || (at >= 0x7D2DE0 && at < 0x7D2DE0 + 120) ||
               (at >= 0x7D33D8 && at < 0x7D33D8 + 120) || at == 0x7D33BC || at == 0x7D33C4;
    };
    for (std::uint32_t at = StageFixture::kGlobals; at < StageFixture::kGlobals + 1864; at += 4)
        if (!kept(at)) memory.put32(at, 0xA5A50000u | ((at & 0xFFFF) ^ 0x5A5A));
    for (std::uint32_t at = 0x63685C; at <= 0x6368AC; at += 4) memory.put32(at, 0xC3C30000u | ((at & 0xFFFF) ^ 0x5A5A));
}

// Gives the start record's layout record E and load record F a word of
// their own for each word the init copies, and answers the init's writes
// up to the fade (all but the stage rows and tables).
test_support::GuestWrites init_up_to_the_fade(platform::PcRaceMemory& memory) {
    const std::uint32_t E = StageFixture::kLayouts, F = StageFixture::kLoads;
    for (const std::uint32_t o : {4u, 56u, 96u, 120u}) memory.put32(E + o, 0x30000 + o);
    for (const std::uint32_t o : {4u, 56u, 96u}) memory.put32(F + o, 0x40000 + o);
    test_support::GuestWrites init;
    for (const std::uint32_t word : {0x7D2E80u, 0x7D2E88u, 0x7D2D80u}) init.u32(word, 20);  // all idle
    init.u32(0x7D3188, 0x7D30A8).u32(0x7D31DC, 0x7D30A8);  // the start record, current and left behind
    init.u32(0x7D2E5C, 15).u32(0x7D33AC, 200);  // the start key's property, which the cache takes
    init.u32(StageFixture::kImage, 100).u32(StageFixture::kImage + 4, 200);
    init.u32(0x7D2E90, 0x30000 + 4).u32(0x7D2E8C, 300).u32(0x7D2E78, 0x40000 + 4).u32(0x7D3174, 400);
    init.u32(0x7D3060, 0x30000 + 56).u32(0x7D31E0, 0x40000 + 56).u32(0x7D31E4, 0x30000 + 96);
    init.u32(0x7D2E60, 0x40000 + 96).u32(0x7D2E58, 0xFFFFFFFF).u32(0x7D3064, 0).u8(0x7D31D0, 0);
    for (std::uint32_t i = 0; i < 13; ++i) init.u32(0x7D3074 + 4 * i, 0);  // the statistics reset
    init.u32(0x7D308C, 1000);
    init.f32(0x7D3184, 1.0f).f32(0x7D2E6C, -1.0f).u32(0x7D31D4, 0x30000 + 120);
    for (const std::uint32_t word : {0x7D2E84u, 0x7D305Cu, 0x7D33C8u, 0x7D33CCu}) init.u32(word, 0);
    return init;
}

// The twelve stage table words of layout word 300 with the first
// successor's resource row c and the second's d.
void stage_tables(test_support::GuestWrites& w, std::uint32_t c, std::uint32_t d) {
    const std::uint32_t s = 300;
    const std::uint32_t words[][2] = {
        {0x63685C, 1000 * s + 4}, {0x636860, 100 * c + 4},  {0x636864, 1000 * s + 12}, {0x636868, 100 * c + 12},
        {0x63686C, 1000 * s + 8}, {0x636870, 100 * d + 8},  {0x636874, 1000 * s + 16}, {0x636878, 100 * d + 12},
        {0x636894, 100 * c + 4},  {0x63689C, 100 * c + 12}, {0x6368A4, 100 * d + 8},   {0x6368AC, 100 * d + 12}};
    for (const auto& e : words) w.u32(e[0], e[1]);
}

TEST_F(Stage, InitPutsTheAreaIdleOnTheStartRecord) {
    fill_globals(memory);
    test_support::GuestWrites init = init_up_to_the_fade(memory);
    init.u32(0x7D3170, 1100);  // resource row of stage 11 (the first successor)
    init.u32(0x7D31D8, 6600);  // no second successor: row 66
    // The stage tables of layout word 300, successors 11 and 66.
    const std::uint32_t expected[][2] = {{0x63685C, 300004}, {0x636860, 1104}, {0x636864, 300012}, {0x636868, 1112},
                                         {0x63686C, 300008}, {0x636870, 6608}, {0x636874, 300016}, {0x636878, 6612},
                                         {0x636894, 1104},   {0x63689C, 1112}, {0x6368A4, 6608},   {0x6368AC, 6612}};
    for (const auto& e : expected) init.u32(e[0], e[1]);
    const auto diff = test_support::GuestDiff::writable(memory);
    platform::race_area_init_44cb00(race);
    EXPECT_TRUE(diff.wrote(init));
    // No sky model, stage flags 0, 0x48B310 false: 0x48B350 is never asked.
    EXPECT_EQ(service.take(), "4afd90(0) 4af570 4afb50 4afb80 4af590 46fc30(1) 48b310 48b310");
}

TEST_F(Stage, InitTakesRow66ForANoneSuccessorAndBothPredicates) {
    memory.put32(0x7D30A8 + 36, 0xFFFFFFFF);
    memory.put32(0x7D30A8 + 40, 2);
    service.answers[0x48B310] = {1};
    service.answers[0x48B350] = {0x100};  // low byte clear: false
    fill_globals(memory);
    test_support::GuestWrites one_false = init_up_to_the_fade(memory);
    one_false.u32(0x7D3170, 6600).u32(0x7D31D8, 1200);  // row 66 for none; stage 12 of record 2
    stage_tables(one_false, 66, 12);
    const auto first = test_support::GuestDiff::writable(memory);
    platform::race_area_init_44cb00(race);
    EXPECT_TRUE(first.wrote(one_false));
    service.answers[0x48B350] = {1};
    service.log.clear();
    fill_globals(memory);
    memory.put32(kImage, 0xFFFFFFFF);  // nothing cached again
    memory.put32(kImage + 4, 0);
    test_support::GuestWrites both = init_up_to_the_fade(memory);
    both.u32(0x7D3170, 6600).u32(0x7D31D8, 6600);  // both predicates: row 66 for the second too
    stage_tables(both, 66, 66);
    const auto second = test_support::GuestDiff::writable(memory);
    platform::race_area_init_44cb00(race);
    EXPECT_TRUE(second.wrote(both));
    EXPECT_NE(service.take().find("48b310 48b350 48b310 48b350"), std::string::npos);
}

TEST_F(Stage, AFaultMidInitKeepsTheWritesBeforeIt) {
    fill_globals(memory);
    memory.put32(0x7D30A8 + 36, 50);  // a successor past the mapped table
    const test_support::GuestWrites before_the_rows = init_up_to_the_fade(memory);
    const auto diff = test_support::GuestDiff::writable(memory);
    EXPECT_THROW(platform::race_area_init_44cb00(race), platform::PcRaceUnmapped);
    EXPECT_TRUE(diff.wrote(before_the_rows));
}

TEST_F(Stage, DestroyClearsOnlyTheCurrentRecord) {
    platform::race_area_init_44cb00(race);
    fill_globals(memory);
    memory.put32(0x7D3188, 0x7D30A8);
    const auto diff = test_support::GuestDiff::writable(memory);
    platform::race_area_destroy_44b7f0(race);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x7D3188, 0)));
}

TEST_F(Stage, WeatherSwitchesFollowTheStageFlags) {
    struct Case {
        std::uint32_t flags;
        const char* log;
    } cases[] = {{0x1F, "4afd90(2) 4af560 4afb40 4afb70 4af580"},
                 {0x00, "4afd90(0) 4af570 4afb50 4afb80 4af590"},
                 {0x0A, "4afd90(2) 4af570 4afb40 4afb80 4af590"}};
    for (const Case& c : cases) {
        memory.put32(kLayouts + 60, c.flags);
        port.weather_44bd50();
        EXPECT_EQ(service.take(), c.log) << c.flags;
    }
}

TEST_F(Stage, SkyObjectsPrepareEachModelThatIsNotNone) {
    port.sky_objects_44c4b0();
    EXPECT_EQ(service.take(), "");
    memory.put32(kLayouts + 76, 0x10002);
    memory.put32(kLayouts + 84, 0x10004);
    memory.put32(kLayouts + 72, 0x20001);
    port.sky_objects_44c4b0();
    EXPECT_EQ(service.take(), "4103f0(10002,5) 4103f0(10004,5) 4103f0(20001,a)");
}

TEST_F(Stage, SkyTriggerAndStepsNeedTheSlotFlagsAndATimingRecord) {
    std::array<std::uint8_t, 4> timing{0x00, 0x80, 0xF0, 0};  // trigger 0x8000, steps 0xF0
    memory.map(0x41500000, timing.data(), timing.size());
    struct Case {
        std::uint8_t slot_flags;
        std::uint32_t record;
        std::int16_t time;
        std::uint8_t steps;
    } cases[] = {{0x02, 0x41500000, -32768, 0xF0}, {0x06, 0x41500000, -32768, 0xF0}, {0x03, 0x41500000, 100, 2},
                 {0x01, 0x41500000, 100, 2},       {0x02, 0, 100, 2}};
    for (const Case& c : cases) {
        flags[390] = c.slot_flags;
        memory.put32(kLayouts + 88, c.record);
        EXPECT_EQ(platform::race_area_sky_time_44c610(memory), c.time) << int(c.slot_flags) << " " << c.record;
        EXPECT_EQ(platform::race_area_sky_steps_44c640(memory), c.steps);
    }
}

TEST_F(Stage, SkyIdsOfAResidentStageANonResidentOneAndNone) {
    constexpr std::uint32_t out = 0x7D3300;  // free room in the area globals
    fill_globals(memory);  // the block and its neighbours each a word of their own
    for (std::uint32_t o = 68; o <= 84; o += 4) memory.put32(kLayouts + 256 + o, 0x50 + o);
    memory.put32(0x7D31DC, kTable + 120);
    service.answers[0x448820] = {1, 0};
    const auto resident = test_support::GuestDiff::writable(memory);
    platform::race_area_sky_ids_44c420(race, out, 1);
    EXPECT_EQ(service.take(), "448820(94)");
    EXPECT_TRUE(resident.wrote(test_support::GuestWrites()
                                   .u32(out + 4, 0x9C)
                                   .u32(out + 8, 0xA0)
                                   .u32(out + 12, 0xA4)
                                   .u32(out + 16, 0x98)
                                   .u32(out + 20, 0)
                                   .u32(out + 24, 0)));
    fill_globals(memory);
    memory.put32(0x7D31DC, kTable + 120);
    const auto absent = test_support::GuestDiff::writable(memory);
    platform::race_area_sky_ids_44c420(race, out, 1);
    test_support::GuestWrites none;
    for (std::uint32_t i = 1; i < 5; ++i) none.u32(out + 4 * i, 0xFFFFFFFF);
    EXPECT_TRUE(absent.wrote(none.u32(out + 20, 0).u32(out + 24, 0)));
    fill_globals(memory);
    memory.put32(0x7D3188, 0);
    const auto no_record = test_support::GuestDiff::writable(memory);
    platform::race_area_sky_ids_44c420(race, out, 0);
    // +12 and +16 are not written without a record.
    EXPECT_TRUE(no_record.wrote(test_support::GuestWrites()
                                    .u32(out + 4, 0xFFFFFFFF)
                                    .u32(out + 8, 0xFFFFFFFF)
                                    .u32(out + 20, 0)
                                    .u32(out + 24, 0)));
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST_F(Stage, FadeFactorOverTheEndZone) {
    struct Case {
        std::uint32_t kind;
        std::int16_t position;
        std::uint32_t mode;
        float start, distance;
        std::uint32_t result, factor, start_after;
    } cases[] = {
        {0, 200, 0, 5.0f, 6.0f, 0, 0x3F800000, bits(5.0f)},          // kind word 0: start untouched
        {1, 132, 0, 5.0f, 6.0f, 1, 0x00000000, 0xBF800000},          // at 132 the start is dropped
        {1, 133, 0, -1.0f, 6.0f, 1, 0x00000000, bits(6.0f)},         // latched: factor 0
        {1, 240, 0, 5.0f, 6.0f, 0, 0x3F800000, bits(5.0f)},          // from 240 on: done
        {1, 240, 0, 1.0f, 1.04f, 0, 0x3F800000, bits(1.0f)},         // done whatever the distance
        {1, 239, 0, 1.0f, 1.04f, 1, 0x3E4CCCC0, bits(1.0f)},         // below 240 the zone still counts
        {1, 200, 3, 1.0f, 1.04f, 1, 0x3EFFFFF0, bits(1.0f)},         // about a half
        {1, 200, 4, 1.0f, 1.04f, 1, 0x3EFFFFF0, bits(1.0f)},
        {1, 200, 0, 1.0f, 1.04f, 1, 0x3E4CCCC0, bits(1.0f)},         // about a fifth
        {1, 200, 0, 1.0f, 2.0f, 0, 0x3F800000, bits(1.0f)},           // above 1: exactly 1, done
        {1, 200, 0, 3.0f, 2.0f, 1, 0x00000000, bits(3.0f)},           // below 0: 0, goes on
    };
    fill_globals(memory);
    for (const Case& c : cases) {
        memory.put32(kWork + 92, c.kind);
        memory.put16(kWork + 100, static_cast<std::uint16_t>(c.position));
        memory.putf(kWork + 688, c.distance);
        memory.putf(0x7D2E6C, c.start);
        play_mode(c.mode);
        memory.putf(0x7D3184, 0.5f);
        SCOPED_TRACE(c.position);
        test_support::GuestWrites fade;
        fade.u32(0x7D3184, c.factor);
        if (c.start_after != bits(c.start)) fade.u32(0x7D2E6C, c.start_after);
        const auto diff = test_support::GuestDiff::writable(memory);
        EXPECT_EQ(platform::race_area_fade_44c530(race), c.result);
        EXPECT_TRUE(diff.wrote(fade));
    }
    EXPECT_EQ(bits(0.08f), 0x3DA3D70Au);
    EXPECT_EQ(bits(0.2f), 0x3E4CCCCDu);
}

TEST_F(Stage, GeometrySlotsGoFromIdleThroughLoadingToDone) {
    fill_globals(memory);  // the handle words and the slots' neighbours a word of their own
    memory.put32(0x7D2E70, 0);
    memory.put32(0x7D2E74, 0);
    service.answers[0x44C310] = {1, 1, 0};
    const auto started = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_geometry_load_44c310(race, 0x5F0000, 1), 1u);
    EXPECT_TRUE(started.wrote(test_support::GuestWrites().u32(0x7D2E74, 1)));
    const auto loading = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_geometry_load_44c310(race, 0x5F0000, 1), 1u);
    EXPECT_TRUE(loading.wrote(test_support::GuestWrites()));  // still 1
    memory.put32(0x7D2E68, 0x77);
    const auto taken = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_geometry_load_44c310(race, 0x5F0000, 1), 0u);
    EXPECT_TRUE(taken.wrote(test_support::GuestWrites().u32(0x7D2E68, 0).u32(0x7D2E74, 2)));
    EXPECT_EQ(service.take(), "44c310(5f0000,1) 44c310(5f0000,1) 44c310(5f0000,1)");
    // Done: 0 at once whatever file; a file of 0 finishes an idle slot
    // without a load.
    const auto done = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_geometry_load_44c310(race, 0x123, 1), 0u);
    EXPECT_TRUE(done.wrote(test_support::GuestWrites()));
    const auto no_file = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(platform::race_area_geometry_load_44c310(race, 0, 0), 0u);
    EXPECT_TRUE(no_file.wrote(test_support::GuestWrites().u32(0x7D2E70, 2)));
    EXPECT_EQ(service.take(), "");
}

TEST_F(Stage, AFaultedLoadStaysLoading) {
    memory.put32(0x7D2E70, 1);
    race.service = [](const platform::PcRaceCall&) -> std::uint32_t { throw std::runtime_error("lost"); };
    EXPECT_THROW(platform::race_area_geometry_load_44c310(race, 0x5F0000, 0), std::runtime_error);
    EXPECT_EQ(memory.u32(0x7D2E70), 1u);
}

// The ending's statistics and table: row of play mode m at 0x6366B8 + 28m
// holds 10m + column.
struct Ending : Stage {
    Ending() {
        memory.put32(0x6368C4, 0xFFFFFFFF);
        for (std::uint32_t m = 0; m < 3; ++m)
            for (std::uint32_t col = 0; col < 7; ++col) memory.put32(0x6366B8 + 28 * m + 4 * col, 10 * m + col);
        memory.put32(kWork + 104, 101);  // property 201
        memory.put32(0x7D3094, 20);     // reference count
        memory.put32(0x7D308C, 300);    // lowest speed
        memory.put32(0x7D3090, 60);     // slides
    }
    struct Stats {
        std::uint32_t crash_a = 0, crash_b = 0, e1 = 0, e0 = 0, e6 = 0, surface = 0, reference = 20;
        std::int32_t lowest = 300, slides = 60, slip = 0;
        std::uint32_t key = 101;
    };
    void set(const Stats& s) {
        const std::uint32_t words[] = {s.crash_a, s.crash_b, s.e1, s.e0, s.e6, s.surface};
        for (std::uint32_t i = 0; i < 6; ++i) memory.put32(0x7D3074 + 4 * i, words[i]);
        memory.put32(0x7D3094, s.reference);
        memory.put32(0x7D308C, static_cast<std::uint32_t>(s.lowest));
        memory.put32(0x7D3090, static_cast<std::uint32_t>(s.slides));
        memory.put32(0x7D30A4, static_cast<std::uint32_t>(s.slip));
        memory.put32(kWork + 104, s.key);
    }
};

TEST_F(Ending, ChoiceByModeAndStatistics) {
    struct Case {
        const char* what;
        std::uint32_t mode;
        Stats stats;
        std::uint32_t race_time, run0, run1;
        std::int32_t expected;
    } cases[] = {
        {"mode 0 crash", 0, {.crash_b = 1, .e1 = 1}, 0, 0, 0, 0},
        {"mode 2 first crash count", 2, {.crash_a = 1, .e1 = 1}, 0, 0, 0, 20},
        {"mode 0 event 1", 0, {.e1 = 1}, 0, 0, 0, 1},
        {"ratio 0.15", 0, {.surface = 3}, 0, 0, 0, 1},
        {"ratio 0.05, no slides", 0, {.surface = 1, .slides = 0}, 0, 0, 0, 2},
        {"0/0 mode 0", 0, {.reference = 0}, 0, 0, 0, 2},
        {"0/0 mode 1", 1, {.reference = 0}, 0, 0, 0, 12},
        {"0/0 mode 2", 2, {.reference = 0}, 0, 0, 0, 22},
        {"lowest 259", 0, {.lowest = 259}, 0, 0, 0, 3},
        {"lowest 274", 0, {.lowest = 274}, 0, 0, 0, 4},
        {"slides 59", 0, {.slides = 59}, 0, 0, 0, 4},
        {"property 0", 0, {.key = 77}, 0, 0, 0, 4},
        {"below both times", 0, {}, 50, 60, 70, 6},
        {"below run 0 only", 0, {}, 65, 70, 60, 5},
        {"not below run 0", 0, {}, 70, 60, 80, 5},
        {"mode 1 lowest 274", 1, {.lowest = 274, .slip = 600}, 0, 0, 0, 15},
        {"mode 1 lowest 275", 1, {.lowest = 275, .slip = 600}, 0, 0, 0, 16},
        {"mode 1 slipstream 599", 1, {.slip = 599}, 0, 0, 0, 14},
        {"mode 1 event 6", 1, {.e6 = 1, .slip = 600}, 0, 0, 0, 13},
        {"mode 1 event 0", 1, {.e0 = 1, .slip = 600}, 0, 0, 0, 13},
        {"mode 1 property 0", 1, {.slip = 600, .key = 77}, 0, 0, 0, 14},
        {"mode 1 ratio 0.05", 1, {.surface = 1}, 0, 0, 0, 12},
        {"mode 2 event 0", 2, {.e0 = 1}, 0, 0, 0, 23},
        {"mode 2 event 6 at 60", 2, {.e6 = 60}, 0, 0, 0, 24},
        {"mode 2 slipstream 299", 2, {.e6 = 1, .slip = 299}, 0, 0, 0, 22},
        {"mode 2 event 6 at 1", 2, {.e6 = 1, .slip = 300}, 0, 0, 0, 25},
        {"mode 2 no event 6", 2, {.slip = 300}, 0, 0, 0, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_mode(c.mode);
        set(c.stats);
        service.answers[0x450630] = {c.race_time};
        service.answers[0x47FBD0] = {c.run0, c.run1};
        service.counts.clear();
        // Only the stage property lookup's cache of the player's key.
        test_support::GuestWrites cached;
        if (memory.u32(kImage) != c.stats.key)
            cached.u32(kImage, c.stats.key).u32(kImage + 4, c.stats.key == 101 ? 201 : 0);
        const auto diff = test_support::GuestDiff::writable(memory);
        EXPECT_EQ(platform::race_area_ending_44d410(race), c.expected);
        EXPECT_TRUE(diff.wrote(cached));
    }
    EXPECT_EQ(service.log.back(), "47fbd0(c9,2,1)");
}

TEST_F(Ending, ForcedEndingsAndTheNetworkTable) {
    for (std::uint32_t mode : {0u, 3u}) {
        play_mode(mode);
        memory.put32(0x6368C4, 5);
        const auto five = test_support::GuestDiff::writable(memory);
        EXPECT_EQ(platform::race_area_ending_44d410(race), 5);
        EXPECT_TRUE(five.wrote(test_support::GuestWrites()));  // not even the property cache
        memory.put32(0x6368C4, 0xFFFFFFFE);
        const auto minus_two = test_support::GuestDiff::writable(memory);
        EXPECT_EQ(platform::race_area_ending_44d410(race), -2);
        EXPECT_TRUE(minus_two.wrote(test_support::GuestWrites()));
    }
    EXPECT_EQ(service.take(), "");  // nothing else read or asked
    memory.put32(0x6368C4, 0xFFFFFFFF);
    play_mode(3);
    memory.put32(0x636698 + 36, 0x99);
    service.answers[0x455B80] = {1};
    service.answers[0x455BA0] = {2};
    EXPECT_EQ(platform::race_area_ending_44d410(race), 0x99);
    EXPECT_EQ(service.take(), "455b80(c9) 455ba0(c9)");
    service.answers[0x455BA0] = {0};
    EXPECT_EQ(platform::race_area_ending_44d410(race), -1);
    // Mode 4 alike; a first count below 1 is refused as the second is.
    play_mode(4);
    service.answers[0x455BA0] = {2};
    EXPECT_EQ(platform::race_area_ending_44d410(race), 0x99);
    service.answers[0x455B80] = {0};
    EXPECT_EQ(platform::race_area_ending_44d410(race), -1);
    service.answers[0x455B80] = {0xFFFFFFFF};
    EXPECT_EQ(platform::race_area_ending_44d410(race), -1);
    play_mode(3);
    // A count that reaches past the area data image is refused by the map.
    service.answers[0x455B80] = {0x1000};
    service.answers[0x455BA0] = {1};
    EXPECT_THROW(platform::race_area_ending_44d410(race), platform::PcRaceUnmapped);
}

}  // namespace
