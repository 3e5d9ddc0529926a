// The sun and its lens flare on a logging device: where it stands, how its
// visibility and blink counter move, the stage offsets, the occlusion
// query, and the texts of its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "race/race_area_manager.h"
#include "race_core/sun_flare.h"
#include "render/pc_flush.h"
#include "runtime/race_services.h"
#include "tests/race_core/course_pass_fixture.h"
#include "tests/support/pmt_bank_writer.h"
#include "tests/support/render_fixture.h"
#include "support/context_diff.h"
#include "support/globals_view.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

constexpr std::uint32_t kSunRoutine = 0x40CBC0;
constexpr std::uint32_t kSun = kRecord + 144;
constexpr std::uint32_t kStageRecords = 0x6E000000;
constexpr std::uint32_t kSunVisibility = 0x95AEF8;
constexpr std::uint32_t kAmbient = 0x95DC30;  // the lights' ambient colour, four singles

class SunFlare : public CoursePassFixture {
protected:
    void SetUp() override {
        CoursePassFixture::SetUp();
        sun_flare_reset_for_tests();
        renderer->frame_mode = 3;
        renderer->install_bank(87, std::make_unique<PcSceneRenderer::Bank>());
        context->events.slots[8].argument = 0x7804B0;
        PcRaceMemory& m = native_race_area_memory(*context, renderer.get(), true);
        stages.assign(400, 0);
        m.map(kStageRecords, stages.data(), stages.size());
        m.put32(0x7D33BC, kStageRecords);
        m.put32(0x7D33C4, 2);
        stage(7, 5);
        // The camera looks down -z from the origin; the sun stands straight
        // ahead unless a test moves it.
        driving::Bytes c = camera_view();
        c.putf(160, 1.0f);
        c.putf(176, 300.0f);
        c.putf(180, 300.0f);
        for (std::size_t at : {320u, 448u}) std::memcpy(camera.data() + at, translation(0, 0, 0).data(), 64);
        c.putf(268, -10.0f);  // looks at (0, 0, -10)
        c.putf(856, 1.0f);    // the elevation as the light has it
        c.putf(860, 1.0f);
        renderer->globals.putf(0x740C98, 1.0f);
        renderer->sun_lights.sun_distance = 1000.0f;
        renderer->sun_lights.light_direction = {0.0f, 0.0f, -1.0f};
        renderer->sun_lights.sun_light[4] = 3;  // a directional light
        intensity(1.0f);
    }
    // The player's stage key and that stage's layout word.
    void stage(std::uint32_t key, std::uint32_t layout) {
        driving::Bytes(context->frontend.g_7804b0.data(), 4336).put32(104, key);
        driving::Bytes s(stages.data(), stages.size());
        s.put32(4, key);
        s.put32(20, kStageRecords + 200);
        s.put32(200, layout);
    }
    void intensity(float f) { driving::Bytes(record(144 + 12), 4).putf(0, f); }
    std::int16_t counter(std::uint32_t at) {
        std::int16_t v;
        std::memcpy(&v, record(144 + at), 2);
        return v;
    }
    void set_counter(std::uint32_t at, std::int16_t v) { std::memcpy(record(144 + at), &v, 2); }
    // A sun at camera position A (camera weight 1) with no offset.
    void sun_at(float x, float y, float z) {
        renderer->sun_lights.sun_distance = 0.0f;
        driving::Bytes c = camera_view();
        c.putf(212, x);
        c.putf(216, y);
        c.putf(220, z);
    }
    bool run() { return leaf(kSunRoutine, kSun); }
    // A run's whole guest difference: the context's guest blocks (the sun
    // record in the course pass record among them) and the renderer's
    // globals.
    struct Diff {
        test_support::ContextDiff context;
        PcRaceMemory globals;
        test_support::GuestDiff render;
        Diff(NativeRuntimeContext& c, const PcRenderGlobals& g)
            : context(c), globals(test_support::globals_view(g)), render(test_support::GuestDiff::writable(globals)) {}
        ::testing::AssertionResult wrote(const test_support::GuestWrites& to_context,
                                         const test_support::GuestWrites& to_globals) const {
            ::testing::AssertionResult r = context.wrote(to_context);
            return r ? render.wrote(to_globals) : r;
        }
    };
    std::unique_ptr<Diff> diff() { return std::make_unique<Diff>(*context, renderer->globals); }
    // The matrices a drawing run leaves in the flush's transform block: the
    // renderer's draws set them, so the row names the block as a range they
    // fill and states what they left there.
    // A frame drawn like the one before may leave them as they were
    // (`must` false).
    static ::testing::AssertionResult drawn_matrices(const Diff& d, test_support::GuestWrites& to_globals,
                                                     bool must = true) {
        std::size_t n = 0;
        for (const auto& [at, v] : d.render.changed())
            if (at >= kTransformBlock && at < kTransformBlock + kTransformBlockBytes) {
                to_globals.u8(at, v);
                ++n;
            }
        if (n == 0 && must) return ::testing::AssertionFailure() << "no matrix drawn into the transform block";
        return ::testing::AssertionSuccess();
    }
    static constexpr std::uint32_t kTransformBlockBytes = 1700;
    SunFlareState& state() { return sun_flare_state(); }

    std::vector<std::uint8_t> stages;
};

// The lights of the flare (ambient, reset, the sun's record) go out to the
// vertex shader constants: c16 first of them.
bool lit(const std::vector<std::string>& log) {
    for (const std::string& l : log)
        if (l == "vsc 16 1") return true;
    return false;
}

TEST(SunFlareWeights, TheScreenFade) {
    struct Case {
        float sx, sy, fade;
    } cases[] = {
        {0, 0, 0.99f},            // the centre: glow weight 0.65 x 0.99
        {100, -100, 0.99f},       // the edges of the flat middle
        {469.9f, 0, 0.0f},        // all but gone at the side
        {-370, 0, 0.27027f},      // (470 - 370) / 370
        {0, 420, 0.99f * 100 / 340},
        {-370, -420, 0.27027f * 100 / 340},
    };
    for (const Case& c : cases) EXPECT_NEAR(sun_screen_fade(c.sx, c.sy), c.fade, 3e-4f) << c.sx << " " << c.sy;
    EXPECT_FLOAT_EQ(sun_screen_fade(0, 0) * 0.65f, 0.6435f);
}

TEST(SunFlareWeights, TheLastElementsWeight) {
    struct Case {
        std::uint32_t layout;
        float fx, c, weight;
    } cases[] = {
        {20, 0.99f, 1.0f, 0.99f}, {25, 1.5f, 1.0f, 0.999f}, {26, 0.2f, 0.99f, 0.2f},  // the fade alone
        {5, 0.2f, 0.90f, 0.2f},                                                         // looking away
        {5, 0.2f, 0.95f, 0.2f + 0.03f * 6.8f},                                          // faded, facing
        {5, 0.0f, 0.99f, 0.0f},                                                         // gone stays gone
        {5, 0.5f, 0.90f, 0.4f},  {5, 0.5f, 0.95f, 0.4f + 0.03f * 6.8f}, {5, 0.9f, 1.0f, 0.944f},
        {5, 0.9f, 1.2f, 0.999f},  // capped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(sun_flare_weight(c.layout, c.fx, c.c), c.weight, 1e-4f) << c.layout << " " << c.fx << " " << c.c;
    EXPECT_EQ(sun_flare_weight(5, 2.0f, 2.0f), 0.9990000128746033f);
}

TEST_F(SunFlare, FailuresAndTheirTexts) {
    struct Case {
        const char* name;
        std::uint32_t sun;
        bool views, bank;
        const char* text;
    } cases[] = {
        {"no environment", kSun, false, true, "course pass 0040CBC0: unmapped PC address 0079F574"},
        {"intensity past the record", kRecord + 430, true, true, "course pass 0040CBC0: unmapped PC address 0078043A"},
        {"bank 87 not resident", kSun, true, false, "course pass 0040CBC0: sun pass: 4056D0 bank not loaded"},
    };
    sun_at(0, 0, -100);
    std::uint32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        views_answer = c.views;
        if (!c.bank) {
            renderer = std::make_unique<PcSceneRenderer>(device);
            renderer->car_camera_views = [this](driving::Bytes& e, driving::Bytes& k) {
                e = car_view();
                k = camera_view();
                return true;
            };
            renderer->globals.putf(0x740C98, 1.0f);
        }
        // A failing sun leaves the matrix stack as it found it.
        const std::int64_t offset = renderer->matrix_stack.offset;
        const std::int32_t depth = renderer->matrix_stack.depth;
        renderer->globals.putf(kSunVisibility, 0.5f);  // apart from any store
        const auto d = diff();
        EXPECT_TRUE(leaf(kSunRoutine, c.sun));
        // What each failure leaves: nothing before the sun is placed; past
        // the screen test, the flare's lights (the ambient, the rig's black
        // at alpha 1), the visibility (no pixels) and the sun disc's pass
        // record, up to the draw that finds no bank.
        test_support::StatedWrites to_globals(d->globals, d->render);
        if (!c.bank) {
            to_globals.u32(kAmbient + 12, std::bit_cast<std::uint32_t>(1.0f));
            to_globals.u32(kSunVisibility, 0);
            const std::pair<std::uint32_t, std::uint32_t> disc[] = {{0x897D48, 1}, {0x897D4C, 1}, {0x897D50, 0},
                                                                    {0x897D54, 2}, {0x897D58, 0}, {0x897D5C, 7}};
            for (const auto& [at, v] : disc) to_globals.u32(at, v);
        }
        EXPECT_TRUE(d->wrote({}, to_globals.writes()));
        EXPECT_EQ(stats().failures, ++n);
        EXPECT_EQ(stats().last_failure, c.text);
        EXPECT_EQ(renderer->matrix_stack.offset, offset);
        EXPECT_EQ(renderer->matrix_stack.depth, depth);
    }
    // The race manager serves both stage questions; what fails inside it
    // (here the stage's layout record outside the race's memory) leaves
    // with its own text.
    renderer->install_bank(87, std::make_unique<PcSceneRenderer::Bank>());
    driving::Bytes(stages.data(), stages.size()).put32(20, 0x6F000000);
    const std::int64_t offset = renderer->matrix_stack.offset;
    renderer->globals.putf(kSunVisibility, 0.5f);
    const auto d = diff();
    EXPECT_TRUE(run());
    EXPECT_TRUE(d->wrote({}, {}));  // refused at the stage, before anything is stored
    EXPECT_EQ(stats().failures, ++n);
    EXPECT_EQ(stats().last_failure, "course pass 0040CBC0: unmapped PC address 6F000000");
    EXPECT_EQ(renderer->matrix_stack.offset, offset);
}

// Each run's whole guest difference: in the course pass record the blink
// counter (one down where drawn, 0 where not) and the countdown (one
// down); in the renderer's globals the visibility (no pixels: 0) and, where
// drawn, the matrices the draws leave in the flush's transform block, the
// renderer's own, named as the range they fill. The pass-record words end
// as the pass defaults found them.
TEST_F(SunFlare, TheScreenBoundsDrawOrResetTheBlinkCounter) {
    // Unit projection scales and a sun one unit ahead: the screen point is
    // the sun's own x and y.
    camera_view().putf(176, 1.0f);
    camera_view().putf(180, 1.0f);
    struct Case {
        float x, y;
        bool drawn;
    } cases[] = {{469.9f, 0, true}, {470.0f, 0, false}, {-469.9f, 0, true}, {0, 439.9f, true}, {0, -440.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x + 1000 * c.y);
        sun_at(c.x, c.y, -1);
        set_counter(16, 4);
        set_counter(18, 2);
        renderer->globals.putf(kSunVisibility, 0.5f);  // apart from what a drawn run stores
        device.log.clear();
        const auto d = diff();
        EXPECT_TRUE(run());
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        EXPECT_EQ(lit(device.log), c.drawn);
        test_support::GuestWrites to_globals;
        if (c.drawn) {
            to_globals.f32(kSunVisibility, 0.0f);
            EXPECT_TRUE(drawn_matrices(*d, to_globals));
        }
        EXPECT_TRUE(d->wrote(test_support::GuestWrites().u16(kSun + 16, c.drawn ? 3 : 0).u16(kSun + 18, 1), to_globals));
        EXPECT_EQ(counter(16), c.drawn ? 3 : 0);
        EXPECT_EQ(counter(18), 1);  // the countdown runs wherever the sun is
    }
    // Behind the camera: nothing drawn, neither counter reset; only the
    // countdown runs on.
    sun_at(0, 0, 5);
    set_counter(16, 4);
    device.log.clear();
    const auto d = diff();
    EXPECT_TRUE(run());
    EXPECT_FALSE(lit(device.log));
    EXPECT_TRUE(d->wrote(test_support::GuestWrites().u16(kSun + 18, 0), {}));
    EXPECT_EQ(counter(16), 4);
}

TEST_F(SunFlare, CountersHoldWhileThePauseFlagIsSet) {
    sun_at(0, 0, -100);
    set_counter(16, 5);
    set_counter(18, 3);
    std::memset(record(144 + 20), 0xA5, 4);  // the record's last word, which no run writes
    renderer->transition.paused = 1;
    // Paused, the drawn sun writes no byte of the course pass record: its
    // difference is the visibility and the draws' matrices alone.
    renderer->globals.putf(kSunVisibility, 0.5f);
    {
        const auto d = diff();
        EXPECT_TRUE(run());
        test_support::GuestWrites to_globals;
        to_globals.f32(kSunVisibility, 0.0f);
        EXPECT_TRUE(drawn_matrices(*d, to_globals));
        EXPECT_TRUE(d->wrote({}, to_globals));
    }
    EXPECT_EQ(counter(16), 5);
    EXPECT_EQ(counter(18), 3);
    renderer->transition.paused = 0;
    // Unpaused, the counters count down to 0 and stay; the same sun drawn
    // again leaves the transform block as the paused frame did.
    std::int16_t blink = 5, countdown = 3;
    for (std::int16_t want : {4, 3, 2, 1, 0, 0}) {
        const auto d = diff();
        EXPECT_TRUE(run());
        test_support::GuestWrites to_context;
        if (want != blink) to_context.u16(kSun + 16, static_cast<std::uint16_t>(blink = want));
        if (countdown > 0) to_context.u16(kSun + 18, static_cast<std::uint16_t>(--countdown));
        EXPECT_TRUE(d->wrote(to_context, {})) << want;
        EXPECT_EQ(counter(16), want);
    }
    EXPECT_EQ(counter(18), 0);
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
}

TEST_F(SunFlare, VisibilityGrowsTheReferenceFromTheSecondFrameAbove) {
    sun_at(0, 0, -100);
    struct Frame {
        std::uint32_t pixels;
        std::uint32_t reference;  // after the frame
        float stored;
    } frames[] = {
        {5750, 11500, 0.22f},   // 0.5, but the first frame above 0.22
        {5750, 12900, 0.22f},   // (0.5 - 0.22) x 5000 = 1400
        {2838, 12900, 0.21999999f},  // not above 0.22
        {2839, 13400, 0.22f},        // just above: the least step is 500
        {0, 13400, 0.0f},
        {2680, 13400, 0.2f},
        {40200, 23400, 0.22f},  // 3.0: the step is capped at 10000
    };
    // Each frame's whole guest difference: the stored visibility where it
    // moves, and the draws' matrices (the sun disc's scale follows the
    // visibility); the blink counter and countdown rest at 0.
    float stored = 0.0f;
    std::uint32_t reference = state().reference_pixels;
    for (const Frame& f : frames) {
        device.query_pixels = f.pixels;
        // Below the cap the store is the ratio to the reference the frame
        // found; at it, 0.22 itself.
        const float ratio = static_cast<float>(f.pixels) / static_cast<float>(reference);
        const float store = f.stored == 0.22f ? 0.22f : ratio;
        reference = f.reference;
        const auto d = diff();
        EXPECT_TRUE(run());
        EXPECT_EQ(state().reference_pixels, f.reference) << f.pixels;
        EXPECT_FLOAT_EQ(renderer->globals.f(0x95AEF8), f.stored) << f.pixels;
        test_support::GuestWrites to_globals;
        if (store != stored) to_globals.f32(kSunVisibility, stored = store);
        EXPECT_TRUE(drawn_matrices(*d, to_globals, false));
        EXPECT_TRUE(d->wrote({}, to_globals)) << f.pixels;
    }
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
}

TEST_F(SunFlare, AQueryNotReadyKeepsTheCountAndIsNotReissued) {
    sun_at(0, 0, -100);
    device.query_pixels = 2300;  // 0.2 of the reference
    EXPECT_TRUE(run());
    EXPECT_TRUE(logged("query 901 2"));
    EXPECT_TRUE(logged("query 901 1"));
    device.query_ready = 1;
    device.query_pixels = 9999;
    device.log.clear();
    EXPECT_TRUE(run());
    EXPECT_FALSE(logged("query 901 2"));
    EXPECT_EQ(state().visible_pixels, 2300u);
    EXPECT_FLOAT_EQ(renderer->globals.f(0x95AEF8), 0.2f);
    // The occlusion pass still ran and emptied its list.
    EXPECT_EQ(state().occlusion_count, 0u);
    EXPECT_TRUE(logged("rs 168 0"));
}

TEST_F(SunFlare, StageLayout23BringsTheSunAndItsProbeCloser) {
    sun_at(0, 0, -100);
    // Field of view 1 rad: size = ((57.29... x 0.01) x 0.13).
    const float size = ((1.0f * 57.2957763671875f) * 0.01f) * 0.13f;
    for (const auto& [layout, distance] : {std::pair{23u, 1300.0f}, std::pair{5u, 2500.0f}}) {
        stage(7, layout);
        EXPECT_TRUE(run());
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        const auto& m = state().occlusion_matrix;
        EXPECT_FLOAT_EQ(m[14], -distance) << layout;
        EXPECT_NEAR(m[0], 0.25f * distance * size, 1e-3f) << layout;
        EXPECT_EQ(m[12], 0.0f);
    }
}

TEST_F(SunFlare, StageOffsetsOfLayout5ServeLayout35AndNoneAbove65) {
    // Elevation and heading offsets for layout 5 (both variants).
    const float offset[4] = {0.25f, -0.5f, 0.25f, -0.5f};
    std::memcpy(state().offsets.data() + 16 * 5, offset, 16);
    renderer->sun_lights.light_vector = {1, 0, 0};  // the offset is due
    auto offset_for = [&](std::uint32_t layout) {
        state().remembered_light = {};
        renderer->sun_lights.sun_offset = {};
        stage(7, layout);
        EXPECT_TRUE(run());
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        return renderer->sun_lights.sun_offset;
    };
    const auto at35 = offset_for(35);
    EXPECT_EQ(0, std::memcmp(state().offsets.data() + 16 * 35, offset, 16));
    // Layout 20 given the same offsets directly lands the sun in the same
    // place; layout 5 itself scales the elevation instead.
    std::memcpy(state().offsets.data() + 16 * 20, offset, 16);
    EXPECT_EQ(offset_for(20), at35);
    EXPECT_NEAR(offset_for(5)[2], 1000.0f, 1e-3f);
    // Layouts 15 and 70 take no offset: the sun stays on the light, 1000
    // units along (0, 0, -1) reversed.
    for (std::uint32_t layout : {15u, 70u}) {
        const auto none = offset_for(layout);
        EXPECT_NEAR(none[2], 1000.0f, 1e-3f) << layout;
        EXPECT_NE(none, at35) << layout;
    }
    EXPECT_NE(at35[0], 0.0f);
    EXPECT_NE(at35[1], 0.0f);
}

TEST_F(SunFlare, AZeroOffsetStaysUntilTheLightMoves) {
    sun_at(0, 0, -100);
    renderer->sun_lights.sun_distance = 1000.0f;
    EXPECT_TRUE(run());
    EXPECT_EQ(renderer->sun_lights.sun_offset, (std::array<float, 3>{0, 0, 0}));
    // A light vector that moves: the offset is computed, and from then on
    // on every frame, so a new direction is followed at once.
    renderer->sun_lights.light_vector = {0.5f, 0, 0};
    EXPECT_TRUE(run());
    EXPECT_NEAR(renderer->sun_lights.sun_offset[2], 1000.0f, 1e-3f);
    EXPECT_EQ(state().remembered_light, renderer->sun_lights.light_vector);
    renderer->sun_lights.light_direction = {0.0f, -1.0f, 0.0f};
    EXPECT_TRUE(run());
    EXPECT_NEAR(renderer->sun_lights.sun_offset[1], 1000.0f, 1e-2f);
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
}

// The next stage (key 8, the second record) has layout 6, whose elevation
// offset is 0.4; this stage's (layout 5) is 0. The car view's +92 says a
// next stage is under way.
class SunTransition : public SunFlare {
protected:
    void SetUp() override {
        SunFlare::SetUp();
        driving::Bytes s(stages.data(), stages.size());
        s.put32(120 + 4, 8);
        s.put32(120 + 20, kStageRecords + 220);
        s.put32(220, 6);
        const float next[4] = {0.4f, 0.0f, 0.4f, 0.0f};
        std::memcpy(state().offsets.data() + 16 * 6, next, 16);
        native_race_area_memory(*context, renderer.get(), false).put32(0x7D3188, kStageRecords + 120);
        stage(7, 15);  // a layout with no offset of its own
        sun_at(0, 0, -100);
        renderer->sun_lights.sun_distance = 1000.0f;
        renderer->sun_lights.light_vector = {1, 0, 0};
        car_view().put32(92, 1);
    }
    static constexpr float kNextY = -1000.0f * 0.38941834f;  // sin(0.4)
};

TEST_F(SunTransition, AKindOf2FollowsItsFrame) {
    renderer->transition.kind = 2;
    renderer->transition.length = 4.0f;
    float previous = 2000.0f;
    // Frame 4 of 4 keeps this stage's offset, frame 0 takes the next one's:
    // the sun climbs as the frame counts down.
    for (std::int16_t frame : {4, 3, 2, 1, 0}) {
        renderer->transition.frame = frame;
        EXPECT_TRUE(run());
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        const float y = renderer->sun_lights.sun_offset[1];
        if (frame == 4) {
            EXPECT_NEAR(y, 0.0f, 1e-3f);
        }
        EXPECT_LT(y, previous + 1e-3f) << frame;
        previous = y;
    }
    EXPECT_NEAR(previous, -1000.0f * std::sin(0.4f), 1e-2f);
}

// Another kind takes the next stage's offset only once a kind of 0 or 1
// began the transition, and a frame with no next stage ends it: a run
// starts with none begun.
TEST_F(SunTransition, AnotherKindTakesTheNextOffsetOnlyOnceBegun) {
    struct Step {
        std::uint32_t kind, next_stage;
        float y;
    };
    const Step steps[] = {{3, 1, 0.0f}, {1, 1, 0.0f}, {3, 1, kNextY}, {5, 1, kNextY}, {3, 0, 0.0f}, {3, 1, 0.0f}};
    for (const Step& step : steps) {
        renderer->transition.kind = step.kind;
        car_view().put32(92, step.next_stage);
        EXPECT_TRUE(run());
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        EXPECT_NEAR(renderer->sun_lights.sun_offset[1], step.y, 1e-2f) << step.kind << " " << step.next_stage;
    }
}

// Bank 87 with objects 0 to 0x10, each a node under an identity matrix
// with one strip whose primitive count (100 + index) names it on the
// device, so the device's draws read back as the sun's models with the
// alpha and the world matrix each was drawn with.
class SunDraws : public SunFlare {
protected:
    void SetUp() override {
        SunFlare::SetUp();
        device.draws_models = true;
        test_support::install_stand_in_render_words();
        renderer->globals.w(0x740C9C) = 0;  // the pixel programs the stand-in words describe
        test_support::PmtBankPlan plan;
        for (std::uint32_t k = 0; k <= 0x10; ++k) {
            test_support::PmtObjectPlan o = test_support::pmt_cube_object();
            o.index_ranges = {{5, 0, 100 + k}};
            plan.objects.push_back(o);
        }
        renderer->banks.installed.erase(87);
        renderer->banks.resources_index.erase(87);
        std::string error;
        ASSERT_TRUE(renderer->load_bank(87, test_support::write_pmt(plan), error)) << error;
        // An identity view-projection: the device's c64..c67 are the world.
        renderer->globals.put_matrix(0x95D860 + 64 * 10, translation(0, 0, 0));
    }
    struct Drawn {
        std::uint32_t id;
        float alpha;
        Matrix world;
    };
    void put_camera_matrix(std::size_t at, const Matrix& m) { std::memcpy(camera.data() + at, m.data(), 64); }
    std::vector<Drawn> drawn() const {
        std::vector<Drawn> out;
        for (const CourseDevice::Draw& d : device.draws)
            out.push_back({0x570000 + d.primitives - 100, d.colour[3], d.wvp});
        return out;
    }
};

// One draw as the sun's formulas give it: the object, its alpha (negative:
// the occlusion probe, drawn without an override), and its world matrix,
// a scaling (x, y, z) followed by a translation (x, y, z).
struct SunRow {
    std::uint32_t id;
    double alpha;
    std::array<double, 6> m;
};
constexpr double kNoOverride = -1.0;

// A sun at (x, y, z) seen by a camera at the origin looking down -z
// (projection scales 300, field of view 1 radian) whose view matrix moves
// by (0, 0, t) and whose overlay matrix scales by k, `pixels` of 11500
// visible on the first frame, stage layout 5: the draws in the order the
// device receives them. Each flush draws its queue last entry first.
std::vector<SunRow> sun_model(double x, double y, double z, double t, double k, double pixels) {
    const double sz = ((1.0 * 57.2957763671875) * 0.01) * 0.13;
    const double vx = x, vy = y, vz = z + t;  // the sun in view space
    const double w = 1.0 / -vz;
    const double sx = vx * (w * 300.0), sy = vy * (w * 300.0);
    const double kx = 0.0027027027681469917, ky = 0.0029411765281111;
    double fx = sx < -100 ? (sx + 470) * kx : sx > 100 ? (470 - sx) * kx : 0.99;
    if (sy < -100) fx = ((sy + 520) * fx) * ky;
    else if (sy > 100) fx = ((520 - sy) * fx) * ky;
    const double g = fx, gw = 0.6499999761581421 * fx;
    const double c = (-10.0 * z) / (10.0 * std::sqrt(x * x + y * y + z * z));
    const double ratio = pixels / 11500.0;
    const double v = ratio > 0.22 ? 0.22 : ratio < 0 ? 0 : ratio;
    const double px = -(vx / vz), py = -(vy / vz);
    const double fxa = -px, fya = -py, fza = 0.8;
    const double length = std::sqrt(fxa * fxa + fya * fya + fza * fza);
    const double dx = fxa / length, dy = fya / length, dz = fza / length;
    const double cap = 0.9990000128746033;
    double fa;
    if (!(fx >= 0.4)) fa = std::min(fx != 0 && c > 0.92 ? fx + (c - 0.92) * 6.8 : fx, cap);
    else fa = c > 0.92 ? std::min(0.4 + (c - 0.92) * 6.8, cap) : 0.4;
    const double d = 2500.0, big = d * sz;
    const double spread = (c * length) * 0.4, element = sz * 0.4;
    const double a1 = gw * v, a2 = g * v, a3 = fa * v;

    std::vector<SunRow> rows;
    // Under the overlay: a uniform scaling s, then a translation.
    auto overlaid = [&](std::uint32_t id, double alpha, double s, double tx, double ty, double tz) {
        rows.push_back({id, alpha, {k * s, k * s, k * s, k * tx, k * ty, k * tz}});
    };
    overlaid(0x570002, v, v * 0.1, px, py, -1.0);
    overlaid(0x570010, kNoOverride, 0.25 * big, d * px, d * py, -d);
    overlaid(0x57000F, 1.0, big, d * px, d * py, -d);
    overlaid(0x570010, 1.0, big, d * px, d * py, -d);
    overlaid(0x570006, g * v, g * 0.1, 0, 0, -0.2);
    struct Element {
        std::uint32_t id;
        double position, scale;
        bool glow;
    } elements[] = {{0x57000E, -1.7, 0.18, false}, {0x570003, -0.52, 0.15, false}, {0x570004, -0.47, 0.15, false},
                    {0x570005, -0.15, 0.15, false}, {0x570007, 0.12, 0.1, true},    {0x570008, 0.16, 0.09, false},
                    {0x57000A, 0.17, 0.06, false},  {0x570009, 0.18, 0.11, false},  {0x57000B, 0.21, 0.12, false},
                    {0x57000C, 0.27, 0.05, false},  {0x57000D, 0.3, 0.03, false}};
    // A flare element: its point on the flare line under the overlay, moved
    // by the view, is where it stands under the overlay again.
    auto along = [&](std::uint32_t id, double position, double scale, double alpha) {
        const double qx = k * (position * dx), qy = k * (position * dy), qz = k * (-0.2 + position * dz) + t;
        rows.push_back({id, alpha, {k * scale, k * scale, k, k * qx, k * qy, k * qz}});
    };
    for (std::size_t k = std::size(elements); k-- > 0;) {
        const Element& e = elements[k];
        along(e.id, spread * static_cast<float>(e.position), element * static_cast<float>(e.scale),
              e.glow ? a2 : a1);
    }
    along(0x570008, -0.003, 1.5, a3);
    return rows;
}

// The same draws bit for bit: id, alpha bits, then the six matrix words.
// The occlusion probe applies no material, so its alpha is the disc's,
// still in the device's constant.
struct SunGolden {
    std::uint32_t id;
    std::uint32_t alpha;
    std::array<std::uint32_t, 6> m;
};

TEST_F(SunDraws, TheDrawsOfASunInViewPartlyHiddenAndAtTheEdge) {
    struct Scene {
        const char* name;
        float x, y, z;
        std::uint32_t pixels;
        float view_z, overlay;  // the view's move along z, the overlay's scaling
        std::vector<SunGolden> golden;
    } scenes[] = {
        // Screen (150, -120): faded by both edges; 5750 pixels, half the
        // reference, held at 0.22.
        {"in view", 50, -40, -100, 5750, 0, 1,
            {
             {0x570002, 0x3E6147AE, {0x3CB43958, 0x3CB43958, 0x3CB43958, 0x3F000000, 0xBECCCCCC, 0xBF800000}},
             {0x570010, 0x3E6147AE, {0x423A3615, 0x423A3615, 0x423A3615, 0x449C4000, 0xC479FFFF, 0xC51C4000}},
             {0x57000F, 0x3F800000, {0x433A3615, 0x433A3615, 0x433A3615, 0x449C4000, 0xC479FFFF, 0xC51C4000}},
             {0x570010, 0x3F800000, {0x433A3615, 0x433A3615, 0x433A3615, 0x449C4000, 0xC479FFFF, 0xC51C4000}},
             {0x570006, 0x3E653840, {0x3DD061AF, 0x3DD061AF, 0x3DD061AF, 0x00000000, 0x00000000, 0xBE4CCCCD}},
             {0x57000D, 0x3E14FE29, {0x3A6A4ED9, 0x3A6A4ED9, 0x3F800000, 0xBD4EF79E, 0x3D2592E4, 0xBDF406B5}},
             {0x57000C, 0x3E14FE29, {0x3AC341B5, 0x3AC341B5, 0x3F800000, 0xBD3A4542, 0x3D150434, 0xBE024AB3}},
             {0x57000B, 0x3E14FE29, {0x3B6A4ED9, 0x3B6A4ED9, 0x3F800000, 0xBD10E088, 0x3CE7CDA4, 0xBE12D964}},
             {0x570009, 0x3E14FE29, {0x3B56C847, 0x3B56C847, 0x3F800000, 0xBCF85C58, 0x3CC6B045, 0xBE1B20BC}},
             {0x57000A, 0x3E14FE29, {0x3AEA4ED9, 0x3AEA4ED9, 0x3F800000, 0xBCEA9019, 0x3CBBA679, 0xBE1DE32E}},
             {0x570008, 0x3E14FE29, {0x3B2FBB23, 0x3B2FBB23, 0x3F800000, 0xBCDCC3DC, 0x3CB09CAF, 0xBE20A5A1}},
             {0x570007, 0x3E653840, {0x3B4341B5, 0x3B4341B5, 0x3F800000, 0xBCA592E5, 0x3C847583, 0xBE2BAF6C}},
             {0x570005, 0x3E14FE29, {0x3B927148, 0x3B927148, 0x3F800000, 0x3CCEF79E, 0xBCA592E4, 0xBE763186}},
             {0x570004, 0x3E14FE29, {0x3B927148, 0x3B927148, 0x3F800000, 0x3DA21FD5, 0xBD81B310, 0xBEA73FEF}},
             {0x570003, 0x3E14FE29, {0x3B927148, 0x3B927148, 0x3F800000, 0x3DB35F22, 0xBD8F7F4E, 0xBEAE260E}},
             {0x57000E, 0x3E14FE29, {0x3BAFBB23, 0x3BAFBB23, 0x3F800000, 0x3E929A10, 0xBE6A9018, 0xBF287B40}},
             {0x570008, 0x3DB43958, {0x3FC00000, 0x3FC00000, 0x3F800000, 0x3ABFDEAA, 0xBA997EED, 0xBE4F32C9}},
            }},
        // Screen (30, 60), looking almost at it; 1150 pixels, a tenth.
        {"partly occluded", 10, 20, -100, 1150, 0, 1,
            {
             {0x570002, 0x3DCCCCCD, {0x3C23D70B, 0x3C23D70B, 0x3C23D70B, 0x3DCCCCCC, 0x3E4CCCCC, 0xBF800000}},
             {0x570010, 0x3DCCCCCD, {0x423A3615, 0x423A3615, 0x423A3615, 0x4379FFFF, 0x43F9FFFF, 0xC51C4000}},
             {0x57000F, 0x3F800000, {0x433A3615, 0x433A3615, 0x433A3615, 0x4379FFFF, 0x43F9FFFF, 0xC51C4000}},
             {0x570010, 0x3F800000, {0x433A3615, 0x433A3615, 0x433A3615, 0x4379FFFF, 0x43F9FFFF, 0xC51C4000}},
             {0x570006, 0x3DCAC083, {0x3DCAC083, 0x3DCAC083, 0x3DCAC083, 0x00000000, 0x00000000, 0xBE4CCCCD}},
             {0x57000D, 0x3D83C9EF, {0x3A6A4ED9, 0x3A6A4ED9, 0x3F800000, 0xBC3FDEA9, 0xBCBFDEAA, 0xBDD9BAF0}},
             {0x57000C, 0x3D83C9EF, {0x3AC341B5, 0x3AC341B5, 0x3F800000, 0xBC2CAECB, 0xBCACAECC, 0xBDECEACE}},
             {0x57000B, 0x3D83C9EF, {0x3B6A4ED9, 0x3B6A4ED9, 0x3F800000, 0xBC064F0F, 0xBC864F10, 0xBE09A545}},
             {0x570009, 0x3D83C9EF, {0x3B56C847, 0x3B56C847, 0x3F800000, 0xBBE63E65, 0xBC663E66, 0xBE133D33}},
             {0x57000A, 0x3D83C9EF, {0x3AEA4ED9, 0x3AEA4ED9, 0x3F800000, 0xBBD973D0, 0xBC5973D1, 0xBE166FD8}},
             {0x570008, 0x3D83C9EF, {0x3B2FBB23, 0x3B2FBB23, 0x3F800000, 0xBBCCA93C, 0xBC4CA93D, 0xBE19A27E}},
             {0x570007, 0x3DCAC083, {0x3B4341B5, 0x3B4341B5, 0x3F800000, 0xBB997EED, 0xBC197EEE, 0xBE266D12}},
             {0x570005, 0x3D83C9EF, {0x3B927148, 0x3B927148, 0x3F800000, 0x3BBFDEA9, 0x3C3FDEAA, 0xBE7CC478}},
             {0x570004, 0x3D83C9EF, {0x3B927148, 0x3B927148, 0x3F800000, 0x3C964C49, 0x3D164C49, 0xBEB18C8C}},
             {0x570003, 0x3D83C9EF, {0x3B927148, 0x3B927148, 0x3F800000, 0x3CA64981, 0x3D264982, 0xBEB98B28}},
             {0x57000E, 0x3D83C9EF, {0x3BAFBB23, 0x3BAFBB23, 0x3F800000, 0x3D87E862, 0x3E07E863, 0xBF3B1B96}},
             {0x570008, 0x3D9FC4C5, {0x3FC00000, 0x3FC00000, 0x3F800000, 0x39BD59BF, 0x3A3D59C0, 0xBE4FC234}},
            }},
        // Screen (465, 0): all but faded out at the side.
        {"at the edge", 155, 0, -100, 2300, 0, 1,
            {
             {0x570002, 0x3E4CCCCD, {0x3CA3D70B, 0x3CA3D70B, 0x3CA3D70B, 0x3FC66666, 0x00000000, 0xBF800000}},
             {0x570010, 0x3E4CCCCD, {0x423A3615, 0x423A3615, 0x423A3615, 0x45723000, 0x00000000, 0xC51C4000}},
             {0x57000F, 0x3F800000, {0x433A3615, 0x433A3615, 0x433A3615, 0x45723000, 0x00000000, 0xC51C4000}},
             {0x570010, 0x3F800000, {0x433A3615, 0x433A3615, 0x433A3615, 0x45723000, 0x00000000, 0xC51C4000}},
             {0x570006, 0x3B311FD4, {0x3AB11FD4, 0x3AB11FD4, 0x3AB11FD4, 0x00000000, 0x00000000, 0xBE4CCCCD}},
             {0x57000D, 0x3AE642FA, {0x3A6A4ED9, 0x3A6A4ED9, 0x3F800000, 0xBDCE82E7, 0x00000000, 0xBE1781BA}},
             {0x57000C, 0x3AE642FA, {0x3AC341B5, 0x3AC341B5, 0x3F800000, 0xBDB9DC35, 0x00000000, 0xBE1CD609}},
             {0x57000B, 0x3AE642FA, {0x3B6A4ED9, 0x3B6A4ED9, 0x3F800000, 0xBD908ED4, 0x00000000, 0xBE277EA7}},
             {0x570009, 0x3AE642FA, {0x3B56C847, 0x3B56C847, 0x3F800000, 0xBD77D047, 0x00000000, 0xBE2CD2F5}},
             {0x57000A, 0x3AE642FA, {0x3AEA4ED9, 0x3AEA4ED9, 0x3F800000, 0xBD6A0BD2, 0x00000000, 0xBE2E99BA}},
             {0x570008, 0x3AE642FA, {0x3B2FBB23, 0x3B2FBB23, 0x3F800000, 0xBD5C475C, 0x00000000, 0xBE30607F}},
             {0x570007, 0x3B311FD4, {0x3B4341B5, 0x3B4341B5, 0x3F800000, 0xBD253584, 0x00000000, 0xBE377B92}},
             {0x570005, 0x3AE642FA, {0x3B927148, 0x3B927148, 0x3F800000, 0x3D4E82E7, 0x00000000, 0xBE677256}},
             {0x570004, 0x3AE642FA, {0x3B927148, 0x3B927148, 0x3F800000, 0x3E21C467, 0x00000000, 0xBE902579}},
             {0x570003, 0x3AE642FA, {0x3B927148, 0x3B927148, 0x3F800000, 0x3E32F9FA, 0x00000000, 0xBE949665}},
             {0x57000E, 0x3AE642FA, {0x3BAFBB23, 0x3BAFBB23, 0x3F800000, 0x3F124763, 0x00000000, 0xBEFD65C4}},
             {0x570008, 0x3B311FD4, {0x3FC00000, 0x3FC00000, 0x3F800000, 0x3B2EB5BE, 0x00000000, 0xBE4E357E}},
            }},
        // Screen (100, 50) through a view moved 40 back and an overlay of
        // scale 2; 3000 pixels.
        {"under a moved view and a doubled overlay", 20, 10, -60, 3000, -40, 2,
            {
             {0x570002, 0x3E6147AE, {0x3D343958, 0x3D343958, 0x3D343958, 0x3ECCCCCC, 0x3E4CCCCC, 0xC0000000}},
             {0x570010, 0x3E6147AE, {0x42BA3615, 0x42BA3615, 0x42BA3615, 0x4479FFFF, 0x43F9FFFF, 0xC59C4000}},
             {0x57000F, 0x3F800000, {0x43BA3615, 0x43BA3615, 0x43BA3615, 0x4479FFFF, 0x43F9FFFF, 0xC59C4000}},
             {0x570010, 0x3F800000, {0x43BA3615, 0x43BA3615, 0x43BA3615, 0x4479FFFF, 0x43F9FFFF, 0xC59C4000}},
             {0x570006, 0x3E5F06F7, {0x3E4AC083, 0x3E4AC083, 0x3E4AC083, 0x00000000, 0x00000000, 0xBECCCCCD}},
             {0x57000D, 0x3E10F7B9, {0x3AEA4ED9, 0x3AEA4ED9, 0x40000000, 0xBDB83AE8, 0xBD383AE8, 0xC2A0E15F}},
             {0x57000C, 0x3E10F7B9, {0x3B4341B5, 0x3B4341B5, 0x40000000, 0xBDA5CE9E, 0xBD25CE9E, 0xC2A0F3CB}},
             {0x57000B, 0x3E10F7B9, {0x3BEA4ED9, 0x3BEA4ED9, 0x40000000, 0xBD80F608, 0xBD00F608, 0xC2A118A4}},
             {0x570009, 0x3E10F7B9, {0x3BD6C847, 0x3BD6C847, 0x40000000, 0xBD5D137C, 0xBCDD137C, 0xC2A12B10}},
             {0x57000A, 0x3E10F7B9, {0x3B6A4ED9, 0x3B6A4ED9, 0x40000000, 0xBD50CB4A, 0xBCD0CB4A, 0xC2A13134}},
             {0x570008, 0x3E10F7B9, {0x3BAFBB23, 0x3BAFBB23, 0x40000000, 0xBD448319, 0xBCC48319, 0xC2A13758}},
             {0x570007, 0x3E5F06F7, {0x3BC341B5, 0x3BC341B5, 0x40000000, 0xBD136253, 0xBC936253, 0xC2A14FE8}},
             {0x570005, 0x3E10F7B9, {0x3C127148, 0x3C127148, 0x40000000, 0x3D383AE8, 0x3CB83AE8, 0xC2A1F5B7}},
             {0x570004, 0x3E10F7B9, {0x3C127148, 0x3C127148, 0x40000000, 0x3E105046, 0x3D905046, 0xC2A2BA3A}},
             {0x570003, 0x3E10F7B9, {0x3C127148, 0x3C127148, 0x40000000, 0x3E1FAA84, 0x3D9FAA84, 0xC2A2D8EF}},
             {0x57000E, 0x3E10F7B9, {0x3C2FBB23, 0x3C2FBB23, 0x40000000, 0x3F027F0E, 0x3E827F0E, 0xC2A5AD92}},
             {0x570008, 0x3DE8706E, {0x40400000, 0x40400000, 0x40000000, 0x3B3D59C0, 0x3ABD59C0, 0xC2A19F84}},
            }},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        sun_flare_reset_for_tests();
        device.draws.clear();
        device.log.clear();
        sun_at(s.x, s.y, s.z);
        put_camera_matrix(320, translation(0, 0, s.view_z));
        put_camera_matrix(448, scaling(s.overlay));
        device.query_pixels = s.pixels;
        ASSERT_TRUE(run());
        ASSERT_EQ(stats().failures, 0u) << stats().last_failure;
        const std::vector<Drawn> got = drawn();
        const std::vector<SunRow> want = sun_model(s.x, s.y, s.z, s.view_z, s.overlay, s.pixels);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_EQ(got.size(), s.golden.size());
        // The probe is drawn between the query's begin and end.
        std::vector<std::string> order;
        for (const std::string& l : device.log)
            if (l.rfind("draw", 0) == 0 || l.rfind("query", 0) == 0) order.push_back(l);
        ASSERT_GE(order.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
                  (std::vector<std::string>{"draw 102", "query 901 2", "draw 116", "query 901 1"}));
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            const Drawn& d = got[k];
            const SunRow& r = want[k];
            const int at[6] = {0, 5, 10, 12, 13, 14};
            const SunGolden& bits = s.golden.at(k);
            EXPECT_EQ(d.id, r.id);
            EXPECT_EQ(d.id, bits.id);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(d.alpha), bits.alpha);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(d.world[at[i]]), bits.m[i]) << i;
            if (r.alpha != kNoOverride) {
                EXPECT_NEAR(d.alpha, r.alpha, 2e-5 * std::fabs(r.alpha) + 1e-7);
            }
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(d.world[at[i]], r.m[i], 2e-5 * std::fabs(r.m[i]) + 1e-6) << i;
            for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11}) EXPECT_EQ(d.world[i], 0.0f) << i;
            EXPECT_EQ(d.world[15], 1.0f);
        }
    }
}


TEST_F(SunDraws, ABlinkingSunHidesGlowAndFlareOnOddFrames) {
    sun_at(0, 0, -100);
    device.query_pixels = 2300;
    set_counter(16, 5);
    auto alpha_of = [&](std::uint32_t id) {
        for (const Drawn& d : drawn())
            if (d.id == id) return d.alpha;
        ADD_FAILURE() << std::hex << id << " not drawn";
        return -1.0f;
    };
    // The counter is decremented before it is read: 4, 3, 2, 1, 0.
    for (std::int16_t frame = 4; frame >= 0; --frame) {
        device.draws.clear();
        ASSERT_TRUE(run());
        ASSERT_EQ(stats().failures, 0u) << stats().last_failure;
        EXPECT_EQ(counter(16), frame);
        const bool hidden = (frame & 1) != 0;
        SCOPED_TRACE(frame);
        // The disc and the last element follow the visibility alone.
        EXPECT_FLOAT_EQ(alpha_of(0x570002), 0.2f);
        EXPECT_FLOAT_EQ(alpha_of(0x57000F), 1.0f);
        // The last element, looking straight at the sun: (0.4 + 0.08 x 6.8) x 0.2.
        EXPECT_EQ(drawn().back().id, 0x570008u);
        EXPECT_NEAR(drawn().back().alpha, 0.944f * 0.2f, 1e-6f);
        // Glow (0.99 x 0.2) and flare (x 0.65) are gone on the odd counts.
        EXPECT_FLOAT_EQ(alpha_of(0x570006), hidden ? 0.0f : 0.99f * 0.2f);
        EXPECT_FLOAT_EQ(alpha_of(0x570007), hidden ? 0.0f : 0.99f * 0.2f);
        EXPECT_FLOAT_EQ(alpha_of(0x57000E), hidden ? 0.0f : 0.65f * 0.99f * 0.2f);
    }
}

}  // namespace
}  // namespace velora::platform

