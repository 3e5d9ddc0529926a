// Race variant 9's road markers: the window of course positions in which a
// marker is drawn, the markers of each state and their failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race_core/race_variants.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "tests/render/recording_device.h"
#include "tests/support/pmt_bank_writer.h"
#include "tests/render/scene_image.h"
#include "support/globals_view.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;


class RaceAttackMarkers : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::install_scene_image();
        renderer = std::make_unique<PcSceneRenderer>(device);
        // The stage records the split test reads: the current stage's
        // layout record and the record the word 0x6A55C8 names (0 in the
        // synthetic image) lie in a block of this frame's map.
        PcRaceMemory& memory = native_race_area_memory(*context, renderer.get(), true);
        memory.map(0, low.data(), low.size());
        // Bank 87 with the marker objects up to 0x3E, one node each.
        test_support::PmtBankPlan plan;
        for (int i = 0; i <= 0x3E; ++i) {
            test_support::PmtObjectPlan o;
            o.nodes = {test_support::PmtNodePlan{}};
            o.nodes[0].meshes[0] = 0;
            o.meshes = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
            plan.objects.push_back(o);
        }
        std::string error;
        ASSERT_TRUE(renderer->load_bank(87, test_support::write_pmt(plan), error)) << error;
    }
    std::array<std::uint8_t, 256> low{};
    void position(std::int16_t p) {
        const auto w = static_cast<std::uint16_t>(p);
        context->frontend.g_7804b0[100] = static_cast<std::uint8_t>(w);
        context->frontend.g_7804b0[101] = static_cast<std::uint8_t>(w >> 8);
    }
    bool marker(std::int32_t p) { return road_marker_505ca0(*context, *renderer, p, 0x57003D); }
    // Race record 0 starting at `start`, selected, in variant-9 state `s`
    // while the race state is 16.
    void race(u32 s, std::int32_t start, std::int32_t target) {
        Variant9& v = variant9(*context);
        v.image.assign(76, 0);
        driving::Bytes(v.image.data(), v.image.size()).put32(20, static_cast<u32>(start));
        v.records = v.selected = Variant9::kImageBase;
        v.count = 1;
        v.set_block_word(0x686258, static_cast<u32>(target));
        context->race.manager.variant9_state = s;
        context->mode.current = 16;
    }
    // The renderer's globals, the context's guest blocks and variant 9's
    // block and records at their addresses before a step: its whole
    // difference.
    struct MarkerDiff {
        std::unique_ptr<PcRaceMemory> memory = std::make_unique<PcRaceMemory>();
        std::unique_ptr<test_support::GuestDiff> diff;
        explicit MarkerDiff(RaceAttackMarkers& t) {
            map_native_runtime_guest_blocks(*t.context, *memory);
            native_race_attack_map(*t.context, *memory);
            test_support::map_render_globals(t.renderer->globals, *memory);
            diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(*memory));
        }
        ::testing::AssertionResult nothing() const { return diff->wrote(test_support::GuestWrites()); }
    };
    test_support::LoggingDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
};

TEST_F(RaceAttackMarkers, DrawnOnlyWithinTheWindowBeforeThePosition) {
    struct Case {
        std::int16_t player;
        bool drawn;
    };
    // Marker at 200: strictly between 150 and 202.
    for (const Case& c : {Case{150, false}, Case{151, true}, Case{200, true}, Case{201, true}, Case{202, false},
                          Case{-5, false}}) {
        position(c.player);
        const std::int64_t offset = renderer->matrix_stack.offset;
        const MarkerDiff d(*this);
        EXPECT_EQ(marker(200), c.drawn) << c.player;
        if (!c.drawn) { EXPECT_TRUE(d.nothing()) << c.player; }  // outside the window: no guest byte written
        EXPECT_EQ(renderer->matrix_stack.offset, offset) << c.player;  // push and pop pair up
        EXPECT_EQ(renderer->render_context->immediate, 1u) << c.player;  // the flush sets it again
    }
}

TEST_F(RaceAttackMarkers, TheLanWordStopsTheMarker) {
    set_guest_word(context->start.g_7f94c0, 1);
    position(500);  // outside the window: the LAN word is tested first
    const MarkerDiff d(*this);
    try {
        marker(200);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "505CA0: the LAN offset [7F9460+190] is not ported");
    }
    EXPECT_TRUE(d.nothing());
}

// The display's gate: race state 16 and variant-9 states 3 to 5. A
// language past the marker tables shows which runs get past it (they
// throw); the others answer at the gate.
TEST_F(RaceAttackMarkers, OnlyStatesThreeToFiveOfTheRaceStateGetPastTheGate) {
    const struct Row {
        u32 mode, state;
        bool past;
    } rows[] = {{16, 2, false}, {16, 3, true}, {16, 5, true}, {16, 6, false}, {15, 3, false}, {17, 4, false}};
    const std::function<bool()> ready = [] { return true; };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << " " << r.state);
        race(r.state, 100, 300);
        context->mode.current = r.mode;
        native_race_end(*context).word_4493c0 = 6;
        if (r.past) {
            EXPECT_THROW(native_race_attack_display_4b0490(*context, *renderer, ready), std::out_of_range);
        } else {
            // Answered at the gate: no guest byte written.
            const MarkerDiff d(*this);
            EXPECT_TRUE(native_race_attack_display_4b0490(*context, *renderer, ready));
            EXPECT_TRUE(d.nothing());
        }
    }
}

TEST_F(RaceAttackMarkers, DisplayDrawsByStateAndAsksReadinessWhileRacing) {
    int asked = 0;
    bool answer = true;
    const std::function<bool()> ready = [&] {
        ++asked;
        return answer;
    };
    // Not in race state 16, or a state other than 3..5: nothing.
    race(3, 100, 300);
    context->mode.current = 15;
    EXPECT_TRUE(native_race_attack_display_4b0490(*context, *renderer, ready));
    race(6, 100, 300);
    EXPECT_TRUE(native_race_attack_display_4b0490(*context, *renderer, ready));
    EXPECT_EQ(asked, 0);
    // States 3 and 4 never ask; state 5 asks and stops on a refusal.
    for (u32 s : {3u, 4u}) {
        race(s, 100, 300);
        EXPECT_TRUE(native_race_attack_display_4b0490(*context, *renderer, ready)) << s;
    }
    EXPECT_EQ(asked, 0);
    race(5, 100, 300);
    answer = false;
    EXPECT_FALSE(native_race_attack_display_4b0490(*context, *renderer, ready));
    answer = true;
    EXPECT_TRUE(native_race_attack_display_4b0490(*context, *renderer, ready));
    EXPECT_EQ(asked, 2);
    // No record selected: nothing more.
    variant9(*context).selected = 0;
    {
        const MarkerDiff d(*this);
        EXPECT_TRUE(native_race_attack_display_4b0490(*context, *renderer, ready));
        EXPECT_TRUE(d.nothing());
    }

    // A language past the tables.
    race(3, 100, 300);
    native_race_end(*context).word_4493c0 = 6;
    try {
        native_race_attack_display_4b0490(*context, *renderer, ready);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "4B0490: language outside the marker tables");
    }
    // A selected record past the file.
    native_race_end(*context).word_4493c0 = 0;
    variant9(*context).selected = Variant9::kImageBase + 4;
    try {
        native_race_attack_display_4b0490(*context, *renderer, ready);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "DaveZavovo record outside the file");
    }
}

TEST_F(RaceAttackMarkers, RoadPlaceOfAnEmptyCourseIsTheOriginFacingForward) {
    driving::CourseProbe point{1, 2, 3};
    std::array<float, 3> angles{9, 9, 9};
    road_place_4fb090(*context, 100, 0xFFFFFFFF, point, angles);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(point.z, 0.0f);
    for (float a : angles) EXPECT_TRUE(std::isfinite(a));
}

}  // namespace
}  // namespace velora::platform
