// The sun and its lens flare on a logging device: where it stands, how its
// visibility and blink counter move, the stage offsets, the occlusion
// query, and the texts of its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bridge/pc_race_memory.h"
#include "race/race_area_manager.h"
#include "race_core/sun_flare.h"
#include "runtime/race_services.h"
#include "tests/race_core/course_pass_fixture.h"

namespace velora::platform {
namespace {

constexpr std::uint32_t kSunRoutine = 0x40CBC0;
constexpr std::uint32_t kSun = kRecord + 144;
constexpr std::uint32_t kStageRecords = 0x6E000000;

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
        EXPECT_TRUE(leaf(kSunRoutine, c.sun));
        EXPECT_EQ(stats().failures, ++n);
        EXPECT_EQ(stats().last_failure, c.text);
        EXPECT_EQ(renderer->matrix_stack.offset, offset);
        EXPECT_EQ(renderer->matrix_stack.depth, depth);
    }
}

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
        sun_at(c.x, c.y, -1);
        set_counter(16, 4);
        set_counter(18, 2);
        device.log.clear();
        EXPECT_TRUE(run());
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        EXPECT_EQ(lit(device.log), c.drawn) << c.x << " " << c.y;
        EXPECT_EQ(counter(16), c.drawn ? 3 : 0) << c.x << " " << c.y;
        EXPECT_EQ(counter(18), 1);  // the countdown runs wherever the sun is
    }
    // Behind the camera: nothing drawn, neither counter reset.
    sun_at(0, 0, 5);
    set_counter(16, 4);
    device.log.clear();
    EXPECT_TRUE(run());
    EXPECT_FALSE(lit(device.log));
    EXPECT_EQ(counter(16), 4);
}

TEST_F(SunFlare, CountersHoldWhileThePauseFlagIsSet) {
    sun_at(0, 0, -100);
    set_counter(16, 5);
    set_counter(18, 3);
    renderer->transition.paused = 1;
    EXPECT_TRUE(run());
    EXPECT_EQ(counter(16), 5);
    EXPECT_EQ(counter(18), 3);
    renderer->transition.paused = 0;
    for (std::int16_t want : {4, 3, 2, 1, 0, 0}) {
        EXPECT_TRUE(run());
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
    for (const Frame& f : frames) {
        device.query_pixels = f.pixels;
        EXPECT_TRUE(run());
        EXPECT_EQ(state().reference_pixels, f.reference) << f.pixels;
        EXPECT_FLOAT_EQ(renderer->globals.f(0x95AEF8), f.stored) << f.pixels;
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

TEST_F(SunFlare, ATransitionOfKind2FollowsItsFrame) {
    // The next stage (key 8, the second record) has layout 6, whose
    // elevation offset is 0.4; this stage's (layout 5) is 0.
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

}  // namespace
}  // namespace velora::platform
