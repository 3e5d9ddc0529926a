// The scene environment: default lights and fog, and the per-frame control.
#include "recording_device.h"
#include "support/guest_ranges.h"
#include "render/pc_scene_environment.h"
#include "vehicle/environment_direction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::driving::CourseProbe;
using velora::driving::PcMatrixStack;

// The fixture builds a scene environment block over a matrix stack and a logging device, and the
// tests check its bytes after each call. Two kinds of check follow: a snapshot of the block is
// compared with a list of expected writes, or a control call is run for one mode and its effect on
// fog, lights and callbacks is read back. The block holds fifteen light records of 160 bytes, then
// three fog records of 28 bytes from 2400, then single words up to 2532. SetUp leaves the block
// initialised, so a test that wants to see those writes again must first fill it with other bytes.
class SceneEnvironment : public ::testing::Test {
protected:
    // The identity comes first because the initialisation is handed this stack, and the expected
    // directions are later computed through the same one.
    void SetUp() override {
        velora::driving::pc_matrix_identity(stack);
        scene_environment_init_449fc0(environment, device, stack);
    }
    // The first word of a fog record is its on switch; the records start at 2400, 2428 and 2456.
    bool fog_on(std::uint32_t e) { return environment.view().u32(2400 + 28 * e) != 0; }
    void fog_all_on() {
        for (std::uint32_t e = 0; e < 3; ++e) environment.view().put32(2400 + 28 * e, 1);
    }

    // The writes of the default lights, over a block whose bytes all differ
    // from them.
    void default_lights(velora::test_support::GuestWrites& w) {
        // The expected directions come from the same function and angle pairs that the records
        // hold at +132 and +136, so the comparison can be exact to the bit.
        const CourseProbe sky = velora::driving::environment_direction_44a430(0.7853982f, -2.3561945f, stack);
        const CourseProbe down = velora::driving::environment_direction_44a430(1.5707964f, 0.0f, stack);
        // The offset is taken by value, so advancing it by 4 per float leaves the caller's offset
        // unchanged.
        const auto floats = [&](std::uint32_t at, std::initializer_list<float> values) {
            for (const float v : values) w.f32(at, v), at += 4;
        };
        // Three zero words at +148, +152 and +156 of record r; for record 14 they are 2388, 2392
        // and 2396.
        const auto tail = [&](std::uint32_t r) {
            for (std::uint32_t at = 148; at < 160; at += 4) w.u32(160 * r + at, 0);
        };
        // Records 0 to 2 are switched on with type 3. Their position at +56 to +64 is not listed,
        // so the defaults must leave it alone; the control call fills it in for lights 1 and 2.
        for (std::uint32_t r = 0; r < 3; ++r) {
            const std::uint32_t l = 160 * r;
            w.u32(l, 1).u32(l + 4, 3);
            floats(l + 8, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0});  // diffuse, specular, ambient
            floats(l + 68, {sky.x, sky.y, sky.z});
            floats(l + 108, {1, 1, 1});
            floats(l + 120, {1, 1, 1});
            floats(l + 132, {0.7853982f, -2.3561945f, 300.0f, 1.0f});
            tail(r);
        }
        // Records 3 to 8 are off with type 1. The list for +24 starts after the diffuse colour, so
        // +8 to +20 must keep what they held.
        for (std::uint32_t r = 3; r < 9; ++r) {
            const std::uint32_t l = 160 * r;
            w.u32(l, 0).u32(l + 4, 1);
            floats(l + 24, {0, 0, 0, 0, 0, 0, 0, 0});  // specular, ambient
            w.f32(l + 80, 1.0f);                         // range
            floats(l + 88, {1.0f, 1.0f, 1.1920929e-7f});  // attenuations
            w.f32(l + 144, 1.0f);
            tail(r);
        }
        // Records 9 to 14 are off, and no type word at +4 is expected for them. The tail is
        // expected for record 14 alone, after the loop.
        for (std::uint32_t r = 9; r < 15; ++r) {
            const std::uint32_t l = 160 * r;
            w.u32(l, 0);
            floats(l + 68, {down.x, down.y, down.z});
            floats(l + 132, {1.5707964f, 0.0f});
            w.f32(l + 144, 1.0f);
        }
        tail(14);
        w.u32(2496, 0).u32(2504, 0).u32(2508, 0);
    }

    // Members are initialised in declaration order, so the arena is zeroed before the stack
    // receives its address and size.
    std::array<std::uint8_t, 4096> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    velora::test_support::LoggingDevice device;
    PcSceneEnvironment environment;
};

// Initialisation over a filled block: the fog defaults (the byte at +27 of
// each fog record keeps the fill), the default lights, then the six words
// at 2508 and the word at 2532.
TEST_F(SceneEnvironment, InitialisationWritesTheFogTheLightsAndTheTailWords) {
    std::fill(environment.bytes.begin(), environment.bytes.end(), 0xAB);
    const velora::test_support::GuestDiff diff(std::span<const std::uint8_t>(environment.bytes), 0);
    scene_environment_init_449fc0(environment, device, stack);
    velora::test_support::GuestWrites w;
    default_lights(w);
    for (std::uint32_t e = 0; e < 3; ++e) {
        const std::uint32_t f = 2400 + 28 * e;
        w.u32(f, 0).u32(f + 20, 0x00FFFFFFu).bytes(f + 24, {0xFF, 0xFF, 0xFF});
    }
    w.u32(2484, 0).u32(2488, 0).u32(2492, 0);
    // Word 2508 is listed twice: the default lights put 0 there and this loop then puts 1. The
    // later entry has to win, as the initialisation ends with 1. The loop's last word is 2508 + 4
    // * 5 = 2528.
    for (std::uint32_t k = 0; k < 6; ++k) w.u32(2508 + 4 * k, 1);
    w.u32(2532, 3);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(SceneEnvironment, InitialState) {
    Bytes b = environment.view();
    EXPECT_EQ(b.u32(2400 + 20), 0x00FFFFFFu);
    EXPECT_EQ(b.data[2400 + 24], 0xFF);
    // The initialisation does not write this byte, so the zero is what the block held when it was
    // constructed.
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
    // 15 lights of 160 bytes make 2400, and 3 fog records of 28 bytes make 84.
    EXPECT_EQ(t.lights.size, 2400u);
    EXPECT_EQ(t.fog.size, 84u);
}

// The default lights write their words over whatever the records held (a
// fill shows each zero they write): every word of the directional, point
// and spot records, the tail words, and the words at 2496 and 2504; nothing
// else, so the fog records and the words at 2484 to 2495 and 2512 on keep
// the fill.
TEST_F(SceneEnvironment, DefaultLightsRewriteWhatTheRecordsHeld) {
    // SetUp has already written the same defaults; without the fill a second run would change no
    // byte and the snapshot would have nothing to show.
    std::fill(environment.bytes.begin(), environment.bytes.end(), 0xAB);
    const velora::test_support::GuestDiff diff(std::span<const std::uint8_t>(environment.bytes), 0);
    scene_environment_lights_407940(environment, device, stack);

    velora::test_support::GuestWrites w;
    default_lights(w);
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(device.get_render_state(137), 1u);
}

TEST_F(SceneEnvironment, LightOnePositionFromItsDirection) {
    const CourseProbe d = velora::driving::environment_direction_44a430(0.7853982f, -2.3561945f, stack);
    Bytes one = environment.light(1);
    EXPECT_EQ(one.f32(68), d.x);
    EXPECT_EQ(one.f32(76), d.z);
    // No callback is set, so this also shows that mode 2 needs neither query nor the owner.
    PcSceneEnvironmentControl control;
    control.mode = 2;
    // Mode 2 switches the fog off (on before, so it shows) and places lights
    // 1 and 2, which share the direction; nothing else.
    fog_all_on();
    const velora::test_support::GuestDiff diff(std::span<const std::uint8_t>(environment.bytes), 0);
    scene_environment_control_44a890(environment, control);
    velora::test_support::GuestWrites w;
    for (std::uint32_t e = 0; e < 3; ++e) w.u32(2400 + 28 * e, 0);
    // Offsets 160 and 320 are the starts of lights 1 and 2. The position is the direction times
    // 300, negated, which puts the light back along its own direction.
    for (const std::uint32_t l : {160u, 320u})
        w.f32(l + 56, -(300.0f * d.x)).f32(l + 60, -(300.0f * d.y)).f32(l + 64, -(300.0f * d.z));
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(SceneEnvironment, ControlGates) {
    struct Case {
        std::uint32_t mode, sub_mode, answer_eed0, answer_b2d0;
        bool fog_off, updated, asked_b2d0;
    };
    // In the rows that ask 49B2D0, an answer of 300 holds the update back for sub-modes 0 and 5
    // but lets it through for sub-mode 3 in mode 13 and sub-mode 4 in mode 14. An answer of 360
    // stops it even for sub-mode 4, while 301 lets it run. In mode 3 an answer of 1 from 49EED0
    // turns the fog off and ends there; 0 and 2 go on to 49B2D0.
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
        // The rows share one environment, so the fog must be switched on again each time, or a row
        // that turned it off would spoil the next. The 12345 is a marker that the position write
        // must replace.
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
        // True only when all three records are off, so a row expecting false passes as long as one
        // is still on.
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
    // Gate 0 asks 49EED0 and then goes on as gate 2, gate 1 runs the update at once, gate 2 asks
    // 49B2D0 first, and gate 3 turns the fog off. Modes 0 to 38 are all listed, and 0xFFFFFFFF
    // checks that a huge value also counts as outside the range.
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
    // Each row leaves out one service the mode reaches. Mode 10 fails on the owner although both
    // queries are set, and mode 13 gets that far only because 49B2D0 answers 1, which lets the
    // update go ahead.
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
            // Reached only when the call returns normally, so a missing service that goes
            // unreported fails the test.
            ADD_FAILURE() << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST_F(SceneEnvironment, ShortLightRecordRefused) {
    // In the light records the two angles take bytes 132 to 139, so a block of 139 bytes lacks the
    // last one and the call must throw.
    std::uint8_t bytes[139] = {};
    EXPECT_THROW(direction(Bytes(bytes, sizeof bytes), stack, 0, 0), std::exception);
}

}  // namespace
