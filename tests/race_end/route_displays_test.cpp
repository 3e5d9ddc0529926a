// The result screen's route map and progress bar over a recording call
// service: the route built from the branch choices, the marker's run and its
// stops, the turn that meets an undefined point state, the bar's last frame,
// and selections past the per-selection tables.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <vector>

#include "race/race_end.h"
#include "race_end/race_end_routines.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;

struct RouteRig : RecordingRig {
    std::vector<std::uint8_t>& record = block(0x842048, 184);
    std::vector<std::uint8_t>& course = block(0x5C4740, 1216);
    std::vector<std::uint8_t>& stops = block(0x6840EC, 12);
    std::vector<std::uint8_t>& selection = block(0x78024C, 4);
    std::vector<std::pair<float, float>> placed;  // translations handed to 0x4287B0
    u32 next = 10;

    RouteRig() {
        memory.put32(0x6840F0, 0xFFFFFFFF);
        answers[0x428460] = [this](const PcRaceCall&) { return next++; };
        answers[0x428320] = [this](const PcRaceCall&) { return next++; };
        answers[0x4287B0] = [this](const PcRaceCall& c) {
            placed.emplace_back(memory.f32(c.args[1] + 48), memory.f32(c.args[1] + 52));
            return 0u;
        };
        // Course points i at (10 i, 100 + i).
        for (u32 i = 0; i < 16; ++i) {
            memory.putf(0x5C4830 + 8 * i, 10.0f * i);
            memory.putf(0x5C4834 + 8 * i, 100.0f + i);
        }
    }
    u32 done() { return memory.u32(0x8420FC); }
    u32 segment() { return memory.u32(0x8420E0); }
    u32 frame() { return memory.u32(0x8420E4); }
};

TEST(RouteDisplays, RouteWithoutBranchesEndsAtTheFirstStage) {
    RouteRig rig;
    rig.answer_with(0x451350, 2);
    const u32 marker = rig.next + 3;  // after the map's three sprites
    const auto diff = GuestDiff::writable(rig.memory);
    route_init_4ae750(rig.race);
    // The marker's start and points 0 and 1 at course points 1 and 3, every
    // other point empty, the route's end at point 1, the segment's length,
    // no trail mark, the marker's id and sprite; the zeros the record holds
    // already (done flag, states, segment, frame) cannot show.
    GuestWrites want;
    want.f32(0x842048, 10.0f).f32(0x84204C, 101.0f);
    for (u32 k = 0; k < 12; ++k) {
        const float x = k == 0 ? 10.0f : k == 1 ? 30.0f : -10000.0f, y = k == 0 ? 101.0f : k == 1 ? 103.0f : -10000.0f;
        want.f32(0x842050 + 8 * k, x).f32(0x842054 + 8 * k, y);
    }
    want.u32(0x8420B0 + 4, 0xFFFFFFFF).u32(0x8420E8, 40).u32(0x8420F4, 0xFFFFFFFF);
    want.u32(0x8420F0, 0x340017).u32(0x8420EC, marker);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(rig.of(0x451350).size(), 1u);
    EXPECT_EQ(rig.of(0x428460)[0].args, (std::vector<u32>{0x340017, 4, 0, 91, 150}));
    EXPECT_EQ(rig.placed.back(), std::make_pair(10.0f, 101.0f));
    for (int i = 0; i < 200 && rig.done() == 0; ++i) route_control_4ae960(rig.race);
    ASSERT_EQ(rig.done(), 1u);
    // The marker's last move was onto point 1 (course point 3), the end of
    // the first stage.
    EXPECT_EQ(rig.placed.back(), std::make_pair(30.0f, -103.0f));
    rig.placed.clear();
    route_control_4ae960(rig.race);
    EXPECT_TRUE(rig.placed.empty()) << "done: nothing moves";
}

TEST(RouteDisplays, BranchesFollowTheNodesAndTheStopWordsStopTheMarker) {
    RouteRig rig;
    // Node 0 leads to node 2 (left) or 3 (right); node 2 holds points 4, 5.
    rig.memory.put32(0x5C4748 + 8, 2);
    rig.memory.put32(0x5C4748 + 12, 3);
    rig.memory.put32(0x5C4748 + 32, 4);
    rig.memory.put32(0x5C4748 + 36, 5);
    rig.answers[0x451350] = [](const PcRaceCall& c) { return c.args[0] == 0 ? 0u : 1u; };
    route_init_4ae750(rig.race);
    EXPECT_EQ(rig.memory.i32(0x8420B0 + 4), 1);  // left
    EXPECT_EQ(rig.memory.f32(0x842050 + 16), 40.0f);  // point 2 = course point 4
    EXPECT_EQ(rig.memory.f32(0x842050 + 24), 50.0f);  // point 3 = course point 5
    // Stop in stage 1's first half at 0.5: segment 2, frame 20.
    rig.memory.put32(0x6840F0, 1);
    rig.memory.put32(0x6840EC, 0);
    rig.memory.putf(0x6840F4, 0.5f);
    for (int i = 0; i < 500 && rig.done() == 0; ++i) route_control_4ae960(rig.race);
    EXPECT_EQ(rig.done(), 1u);
    EXPECT_EQ(rig.segment(), 2u);
    EXPECT_EQ(rig.frame(), 20u);
    const auto last = rig.of(0x428770);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].args[1], 2u);
    // The destroy resets the stop words.
    route_destroy_4aed20(rig.race);
    EXPECT_EQ(rig.memory.i32(0x6840F0), -1);
    EXPECT_EQ(rig.memory.i32(0x6840EC), -1);
    EXPECT_EQ(rig.memory.f32(0x6840F4), -1.0f);
    EXPECT_EQ(rig.done(), 0u);
}

TEST(RouteDisplays, TurnOnAnUndefinedPointStateIsTheGamesOwnFault) {
    RouteRig rig;
    rig.answer_with(0x451350, 0);
    route_init_4ae750(rig.race);
    rig.memory.put32(0x8420E4, 26);            // 40 - 14
    rig.memory.put32(0x8420B0 + 4, 5);         // point 1's state
    try {
        route_control_4ae960(rig.race);
        ADD_FAILURE() << "no fault";
    } catch (const PcRaceEndUndefined& e) {
        EXPECT_EQ(e.address, 0x4AEAEFu);
    }
}

TEST(RouteDisplays, ProgressBarLastFrame) {
    struct Case {
        std::int32_t stage;
        u32 half;
        float fraction;
        std::int32_t last;
    };
    const Case cases[] = {
        {4, 0, 1.0f, 166},  {14, 0, 0.5f, 495}, {0, 0, 1.0f, 23},   {7, 0, 0.0f, 240},
        {11, 0, 0.0f, 390}, {9, 1, 0.5f, 353}, {-1, 1, 1.0f, 30},
        // Stage 10's own step is 30; the 60 is the step from stage 10 to 11.
        {10, 0, 0.0f, 330}, {6, 0, 0.0f, 210}, {1, 0, 0.0f, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ta_result_last_frame(c.stage, c.half, c.fraction), c.last) << c.stage << " " << c.fraction;
    // A corrupt stage word or fraction neither hangs nor is undefined.
    EXPECT_EQ(ta_result_last_frame(INT32_MAX, 0, 0.0f),
              static_cast<std::int32_t>(static_cast<u32>(210 + 30 * (std::int64_t{INT32_MAX} - 6) + 30)));
    EXPECT_EQ(ta_result_last_frame(3, 0, std::nanf("")), static_cast<std::int32_t>(90u + 0x80000000u));

    RouteRig rig;
    rig.answer_with(0x48B140, 2);
    rig.memory.put32(0x5C4B08 + 8, 0x340033);
    rig.memory.put32(0x6840F0, 4);
    rig.memory.putf(0x6840F4, 1.0f);
    ta_result_init_4aed50(rig.race);
    EXPECT_EQ(rig.of(0x428460), (std::vector<RecordingRig::Call>{{0x428460, {0x340033, 4, 1, 0, 166}}}));
    rig.calls.clear();
    rig.answer_with(0x4506A0, 1);
    ta_result_init_4aed50(rig.race);
    EXPECT_EQ(rig.of(0x428460)[0].args[4], 510u);
    // The bar at its end sets the done flag.
    rig.answer_with(0x428880, 1);
    ta_result_control_4aeec0(rig.race);
    EXPECT_EQ(rig.done(), 0u);
    rig.answer_with(0x428880, 3);
    ta_result_control_4aeec0(rig.race);
    EXPECT_EQ(rig.done(), 1u);
    ta_result_destroy_4aeee0(rig.race);
    EXPECT_EQ(rig.done(), 0u);
}

TEST(RouteDisplays, SelectionsPastTheTablesKeepTheDefaults) {
    for (u32 selection : {30u, 0x7Fu}) {
        RouteRig rig;
        rig.answer_with(0x48B140, selection);
        rig.answer_with(0x48B160, 1);
        rig.answer_with(0x451350, 2);
        route_init_4ae750(rig.race);
        EXPECT_EQ(rig.memory.u32(0x8420F0), 0x340017u) << selection;
        rig.calls.clear();
        ta_result_init_4aed50(rig.race);
        EXPECT_TRUE(rig.of(0x428460).empty()) << "no bar for " << selection;
    }
    // A selection the tables hold takes its marker by its row.
    RouteRig rig;
    rig.answer_with(0x48B140, 3);
    rig.answer_with(0x48B160, 1);
    rig.answer_with(0x451350, 2);
    rig.memory.put32(0x5C4B80 + 12, 2);
    rig.memory.put32(0x5C48B0 + 4 * (60 + 3), 0x340044);
    route_init_4ae750(rig.race);
    EXPECT_EQ(rig.memory.u32(0x8420F0), 0x340044u);
}

// The route's marker takes the selection's row when the selection is in the
// tables and the course byte is set; the bar needs only the selection. The
// selection is a signed byte; the map's first two sprites are the other
// pair for a player selection other than 0 and 2 (compared whole).
TEST(RouteDisplays, MarkerBarAndSpritesBySelection) {
    struct Case {
        const char* what;
        u32 selection, course_byte, player;
        bool marker, bar;
        bool other;
    };
    const Case cases[] = {
        {"selection 0", 0, 1, 0, true, true, false},
        {"selection 29", 29, 1, 1, true, true, true},
        {"selection 30", 30, 1, 2, false, false, false},
        {"selection -1", 0xFF, 1, 3, false, false, true},
        {"selection -128", 0x80, 1, 0x102, false, false, true},
        {"selection 0x103 as its byte 3", 0x103, 1, 0, true, true, false},
        {"course byte 0", 3, 0, 0, false, true, false},
        {"course byte in the upper half only", 3, 0x100, 0, false, true, false},
    };
    auto sel = [](u32 v) { return static_cast<u32>(static_cast<std::int8_t>(v)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteRig rig;
        for (u32 i = 0; i < 30; ++i) {
            rig.memory.put32(0x5C4B80 + 4 * i, i % 3);
            rig.memory.put32(0x5C48B0 + 4 * (30 * (i % 3) + i), 0x340100 + 30 * (i % 3) + i);
            rig.memory.put32(0x5C4B08 + 4 * i, 0x350200 + i);
        }
        rig.answer_with(0x48B140, c.selection);
        rig.answer_with(0x48B160, c.course_byte);
        rig.answer_with(0x451350, 2);
        rig.memory.put32(0x78024C, c.player);
        route_init_4ae750(rig.race);
        const u32 s = sel(c.selection);
        EXPECT_EQ(rig.memory.u32(0x8420F0), c.marker ? 0x340100 + 30 * (s % 3) + s : 0x340017u);
        ASSERT_GE(rig.of(0x428320).size(), 2u);
        EXPECT_EQ(rig.of(0x428320)[0].args[0], c.other ? 0x34000Du : 0x34000Eu);
        EXPECT_EQ(rig.of(0x428320)[1].args[0], c.other ? 0x340019u : 0x34001Au);
        rig.calls.clear();
        ta_result_init_4aed50(rig.race);
        if (c.bar) {
            ASSERT_EQ(rig.of(0x428460).size(), 1u);
            EXPECT_EQ(rig.of(0x428460)[0].args[0], 0x350200 + s);
        } else {
            EXPECT_TRUE(rig.of(0x428460).empty());
        }
    }
}

}  // namespace
