// The scene environment: default lights and fog, and the per-frame control.
#include "recording_device.h"
#include "render/pc_scene_environment.h"
#include "vehicle/environment_direction.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::CourseProbe;
using velora::driving::PcMatrixStack;

class SceneEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        velora::driving::pc_matrix_identity(stack);
        scene_environment_init_449fc0(environment, device, stack);
    }
    bool fog_on(std::uint32_t e) { return environment.view().u32(2400 + 28 * e) != 0; }
    void fog_all_on() {
        for (std::uint32_t e = 0; e < 3; ++e) environment.view().put32(2400 + 28 * e, 1);
    }

    std::array<std::uint8_t, 4096> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    velora::test_support::LoggingDevice device;
    PcSceneEnvironment environment;
};

TEST_F(SceneEnvironment, InitialState) {
    Bytes b = environment.view();
    EXPECT_EQ(b.u32(2400 + 20), 0x00FFFFFFu);
    EXPECT_EQ(b.data[2400 + 24], 0xFF);
    EXPECT_EQ(b.data[2400 + 27], 0x00);
    EXPECT_EQ(b.u32(2508), 1u);
    EXPECT_EQ(b.u32(2528), 1u);
    EXPECT_EQ(b.u32(2532), 3u);
    EXPECT_EQ(device.get_render_state(137), 1u);
    Bytes sun = environment.light(0);
    EXPECT_EQ(sun.u32(4), 3u);
    EXPECT_EQ(sun.f32(132), 0.7853982f);
    EXPECT_EQ(sun.f32(140), 300.0f);
    Bytes point = environment.light(3);
    EXPECT_EQ(point.u32(4), 1u);
    EXPECT_EQ(point.f32(96), 1.1920929e-7f);
    Bytes spot = environment.light(9);
    EXPECT_EQ(spot.f32(132), 1.5707964f);
    // The tables view the records as the environment operation reads them.
    const PcEnvironmentRenderTables t = environment.tables();
    EXPECT_EQ(t.lights.size, 2400u);
    EXPECT_EQ(t.fog.size, 84u);
}

// The default lights write their words over whatever the records held:
// the three tail words of the three directional records and of the last
// record are cleared, and the directional records' specular power is 1.
TEST_F(SceneEnvironment, DefaultLightsRewriteWhatTheRecordsHeld) {
    Bytes b = environment.view();
    for (std::uint32_t at = 0; at < 2400; at += 4) b.put32(at, 0xABABABABu);
    scene_environment_lights_407940(environment, device, stack);
    for (const std::uint32_t r : {0u, 1u, 2u, 14u}) {
        SCOPED_TRACE(r);
        const Bytes l = environment.light(r);
        for (std::uint32_t at = 148; at < 160; at += 4) EXPECT_EQ(l.u32(at), 0u) << at;
    }
    for (const std::uint32_t r : {0u, 1u, 2u}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(environment.light(r).u32(0), 1u);
        EXPECT_EQ(environment.light(r).u32(4), 3u);
        EXPECT_EQ(environment.light(r).f32(140), 300.0f);
        EXPECT_EQ(environment.light(r).f32(144), 1.0f);
    }
}

TEST_F(SceneEnvironment, LightOnePositionFromItsDirection) {
    const CourseProbe d = velora::driving::environment_direction_44a430(0.7853982f, -2.3561945f, stack);
    Bytes one = environment.light(1);
    EXPECT_EQ(one.f32(68), d.x);
    EXPECT_EQ(one.f32(76), d.z);
    PcSceneEnvironmentControl control;
    control.mode = 2;
    scene_environment_control_44a890(environment, control);
    EXPECT_EQ(one.f32(56), -(300.0f * d.x));
    EXPECT_EQ(one.f32(60), -(300.0f * d.y));
    EXPECT_EQ(one.f32(64), -(300.0f * d.z));
}

TEST_F(SceneEnvironment, ControlGates) {
    struct Case {
        std::uint32_t mode, sub_mode, answer_eed0, answer_b2d0;
        bool fog_off, updated, asked_b2d0;
    };
    const Case cases[] = {
        {2, 0, 0, 0, true, false, false},
        {37, 0, 0, 0, true, false, false},
        {5, 0, 0, 0, true, false, false},
        {10, 0, 0, 0, false, true, false},
        {13, 3, 0, 300, false, true, true},
        {13, 5, 0, 300, false, false, true},
        {14, 4, 0, 360, false, false, true},
        {14, 4, 0, 300, false, true, true},
        {3, 0, 1, 0, true, false, false},
        {3, 0, 0, 300, false, false, true},
        {3, 0, 2, 301, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " sub-mode " << c.sub_mode);
        fog_all_on();
        environment.light(1).putf(56, 12345.0f);
        bool updated = false, asked_eed0 = false, asked_b2d0 = false;
        PcSceneEnvironmentControl control;
        control.mode = c.mode;
        control.sub_mode = c.sub_mode;
        control.query_49eed0 = [&](const PcSceneEnvironmentControl&) {
            asked_eed0 = true;
            return c.answer_eed0;
        };
        control.query_49b2d0 = [&](const PcSceneEnvironmentControl&) {
            asked_b2d0 = true;
            return c.answer_b2d0;
        };
        control.owner_update = [&] { updated = true; };
        scene_environment_control_44a890(environment, control);
        EXPECT_EQ(!fog_on(0) && !fog_on(1) && !fog_on(2), c.fog_off);
        EXPECT_EQ(updated, c.updated);
        EXPECT_EQ(asked_b2d0, c.asked_b2d0);
        EXPECT_EQ(asked_eed0, c.mode == 3);
        EXPECT_NE(environment.light(1).f32(56), 12345.0f);  // positions always run
    }
}

// Every mode's gate, one row each, with answers that tell the gates apart:
// query 49EED0 answers 0 (go on as gate 2), query 49B2D0 answers neither
// 300 nor 360 (the owner update runs).
TEST_F(SceneEnvironment, EveryModesGate) {
    constexpr int kNone = -1;  // outside 3 to 36: fog off without a call
    struct Row {
        std::uint32_t mode;
        int gate;
    };
    const Row rows[] = {
        {3, 0}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 1},
        {11, 3}, {12, 3}, {13, 2}, {14, 2}, {15, 1}, {16, 1}, {17, 1}, {18, 1},
        {19, 1}, {20, 1}, {21, 1}, {22, 3}, {23, 1}, {24, 1}, {25, 3}, {26, 3},
        {27, 1}, {28, 1}, {29, 3}, {30, 3}, {31, 3}, {32, 1}, {33, 1}, {34, 1},
        {35, 1}, {36, 1},
        {0, kNone}, {1, kNone}, {2, kNone}, {37, kNone}, {38, kNone}, {0xFFFFFFFF, kNone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " gate " << r.gate);
        fog_all_on();
        environment.light(1).putf(56, 12345.0f);
        bool updated = false, asked_eed0 = false, asked_b2d0 = false;
        PcSceneEnvironmentControl control;
        control.mode = r.mode;
        control.query_49eed0 = [&](const PcSceneEnvironmentControl&) {
            asked_eed0 = true;
            return 0u;
        };
        control.query_49b2d0 = [&](const PcSceneEnvironmentControl&) {
            asked_b2d0 = true;
            return 5u;
        };
        control.owner_update = [&] { updated = true; };
        scene_environment_control_44a890(environment, control);
        const bool fog_off = !fog_on(0) && !fog_on(1) && !fog_on(2);
        EXPECT_EQ(fog_off, r.gate == 3 || r.gate == kNone);
        EXPECT_EQ(updated, r.gate == 0 || r.gate == 1 || r.gate == 2);
        EXPECT_EQ(asked_eed0, r.gate == 0);
        EXPECT_EQ(asked_b2d0, r.gate == 0 || r.gate == 2);
        EXPECT_NE(environment.light(1).f32(56), 12345.0f);
    }
}

TEST_F(SceneEnvironment, MissingServices) {
    struct Case {
        std::uint32_t mode;
        bool eed0, b2d0;
        std::string error;
    };
    const Case cases[] = {
        {10, true, true, "44A890 update without an owner"},
        {3, false, true, "44A890 needs 49EED0"},
        {13, true, false, "44A890 needs 49B2D0"},
        {13, true, true, "44A890 update without an owner"},
    };
    for (const Case& c : cases) {
        PcSceneEnvironmentControl control;
        control.mode = c.mode;
        if (c.eed0) control.query_49eed0 = [](const PcSceneEnvironmentControl&) { return 0u; };
        if (c.b2d0) control.query_49b2d0 = [](const PcSceneEnvironmentControl&) { return 1u; };
        try {
            scene_environment_control_44a890(environment, control);
            ADD_FAILURE() << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST_F(SceneEnvironment, ShortLightRecordRefused) {
    std::uint8_t bytes[139] = {};
    EXPECT_THROW(direction(Bytes(bytes, sizeof bytes), stack, 0, 0), std::exception);
}

}  // namespace
