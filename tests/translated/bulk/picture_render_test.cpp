// Kind 24's extra view: the picture rendered into the object's target from
// the eye in the player's car, camera, viewport and target put back; and
// the saved lights written back.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "event_kinds_fixture.h"
#include "render_core_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;
using platform::PcComKind;

constexpr std::uint32_t kView = 0x507DE0, kTargetPoint = 0x507240;
constexpr std::uint32_t kCameraWork = kBlocks + 0x6000, kPlayerWork = kBlocks + 0x7000, kLights = kBlocks + 0x7800,
                        kPoints = kBlocks + 0x7C00;
constexpr std::uint32_t kTangent = 0x449320, kArcTangent = 0x449350, kCameraAngles = 0x484DF0,
                        kCameraFov = 0x483C10, kCameraView = 0x484C90, kLight = 0x4082B0, kRoute = 0x44BEA0,
                        kPush = 0x409F90, kTransform = 0x40A7D0, kPop = 0x40A010, kScale = 0x40F050,
                        kAdd = 0x40EF10, kSumInto = 0x40EF40, kSub = 0x40EFA0, kCross = 0x40EFF0, kUnit = 0x40EEB0,
                        kLength = 0x40F0E0;
// The frame renderer's own callees.
constexpr std::uint32_t kFrameCallees[] = {0x40EC70, 0x410670, 0x40D840, 0x40BD80, 0x40BE70, 0x43FB40};

class PictureRenderTest : public EventKindTest {
protected:
    RecordingDevice device;
    platform::PcD3D9Bridge bridge{device};
    std::uint32_t surface = 0;
    // The camera record's words as each camera routine saw them.
    std::vector<std::vector<std::uint8_t>> camera_seen;

    void SetUp() override {
        EventKindTest::SetUp();
        f.block(0x89B000, 0x1000);  // the device word, the matrix stack
        f.block(0x89E000, 0x1000);  // the frame counter
        f.block(0x7D2000, 0x1000);  // the pass and hold words
        bridge.install(f.memory);
        f.module.com = &bridge.bridge;
        image_words[0x5E5894] = std::bit_cast<std::uint32_t>(0.5f);   // shift per unit of aim
        image_words[0x6280C4] = std::bit_cast<std::uint32_t>(-1.0f);  // the shift's lower limit
        image_words[0x628138] = std::bit_cast<std::uint32_t>(2.0f);   // the shift's length
        image_words[0x5E5850] = 0x31;
        image_words[0x5E5854] = 0x32;
        place_image();
        scene(24, 24, 4);
        surface = bridge.bridge.proxy(PcComKind::surface, 0x77);
        f.put32(kObject + 0x80, surface);
        f.put32(kObject + 0x54, 174);
        f.put32(kObject + 0x58, 154);
        f.put32(kObject + 0x10, 0);  // target 0 of the definition's list
        f.put32(kData + 0x70, kPoints);
        f.put32(kObject + 0x0C, 1);
        // Target 0 stands at (10, 0, 20) on the road.
        putf(kPoints + 12, 10.0f);
        putf(kPoints + 20, 20.0f);
        f.put32(0x79F574, kCameraWork);
        f.put32(0x799D18, kPlayerWork);
        // The player's car at the origin with unit axes.
        for (std::uint32_t a = 0; a < 3; ++a) putf(kPlayerWork + 0xB0 + 16 * a + 4 * a, 1.0f);
        // The camera record as the frame had it.
        for (std::uint32_t o = 0xA0; o < 0x180; o += 4) putf(kCameraWork + o, static_cast<float>(o));
        for (const std::uint32_t a : kFrameCallees) f.stand_in(a, 0);
        for (const std::uint32_t a : {kCameraAngles, kCameraFov, kCameraView}) {
            f.stand_in(a, 0, [this](TranslatedFixture& fx, const PcRaceCall&) {
                camera_seen.push_back(fx.read(kCameraWork + 0xA0, 0xE0));
                return 0u;
            });
        }
        f.stand_in(kLight, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return kLights + 0x40 * (c.args[0] - 0x31);
        });
        f.stand_in(kRoute, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D2DA0u; });
        for (const std::uint32_t a : {kPush, kTransform, kPop}) f.stand_in(a, 0);
        // The vector routines and the tangents, as they compute.
        const auto vec = [](TranslatedFixture& fx, std::uint32_t at) {
            return std::array<float, 3>{fx.memory.f32(at), fx.memory.f32(at + 4), fx.memory.f32(at + 8)};
        };
        const auto put = [](TranslatedFixture& fx, std::uint32_t at, std::array<float, 3> v) {
            for (std::uint32_t i = 0; i < 3; ++i) fx.memory.putf(at + 4 * i, v[i]);
        };
        f.stand_in(kScale, 0, [=](TranslatedFixture& fx, const PcRaceCall& c) {
            auto v = vec(fx, c.args[1]);
            for (float& x : v) x *= std::bit_cast<float>(c.args[2]);
            put(fx, c.args[0], v);
            return 0u;
        });
        f.stand_in(kAdd, 0, [=](TranslatedFixture& fx, const PcRaceCall& c) {
            auto a = vec(fx, c.args[0]);
            const auto b = vec(fx, c.args[1]);
            for (int i = 0; i < 3; ++i) a[i] += b[i];
            put(fx, c.args[0], a);
            return 0u;
        });
        f.stand_in(kSumInto, 0, [=](TranslatedFixture& fx, const PcRaceCall& c) {
            auto a = vec(fx, c.args[1]);
            const auto b = vec(fx, c.args[2]);
            for (int i = 0; i < 3; ++i) a[i] += b[i];
            put(fx, c.args[0], a);
            return 0u;
        });
        f.stand_in(kSub, 0, [=](TranslatedFixture& fx, const PcRaceCall& c) {
            auto a = vec(fx, c.args[1]);
            const auto b = vec(fx, c.args[2]);
            for (int i = 0; i < 3; ++i) a[i] -= b[i];
            put(fx, c.args[0], a);
            return 0u;
        });
        f.stand_in(kCross, 0, [=](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto a = vec(fx, c.args[1]), b = vec(fx, c.args[2]);
            put(fx, c.args[0], {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
            return 0u;
        });
        const auto length = [=](TranslatedFixture& fx, std::uint32_t at) {
            const auto v = vec(fx, at);
            return std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                             static_cast<double>(v[2]) * v[2]);
        };
        f.stand_in(kUnit, 0, [=](TranslatedFixture& fx, const PcRaceCall& c) {
            const double l = length(fx, c.args[0]);
            auto v = vec(fx, c.args[0]);
            for (float& x : v) x = static_cast<float>(x / l);
            put(fx, c.args[0], v);
            platform::pc_answer_st0(c, l);
            return c.eax;
        });
        f.stand_in(kLength, 0, [=](TranslatedFixture& fx, const PcRaceCall& c) {
            platform::pc_answer_st0(c, length(fx, c.args[0]));
            return c.eax;
        });
        f.stand_in(kTangent, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::tan(static_cast<double>(std::bit_cast<float>(c.args[0]))));
            return c.eax;
        });
        f.stand_in(kArcTangent, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::atan(static_cast<double>(std::bit_cast<float>(c.args[0]))));
            return c.eax;
        });
    }
    void view() { EXPECT_EQ(f.run(kView, kObject, {}).removed, 0u); }
    std::vector<std::string> targets_and_viewports() const {
        std::vector<std::string> out;
        for (const std::string& l : device.log)
            if (l.find("target") != std::string::npos || l.find("viewport") != std::string::npos) out.push_back(l);
        return out;
    }
    float camera(std::uint32_t o, std::size_t call) const {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= std::uint32_t{camera_seen[call][o - 0xA0 + i]} << (8 * i);
        return std::bit_cast<float>(w);
    }
};

TEST_F(PictureRenderTest, WithoutACaptureNothingChanges) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    view();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(device.log.empty());
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(PictureRenderTest, OneCaptureRendersIntoTheTargetAndPutsEverythingBack) {
    f.put32(kObject + 0x20, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    view();
    // The capture taken, the target let go, the state 2; the frame
    // render's last pass number (5) and its frame counter's step. Eye,
    // look-at, half angles and matrix put back; the full angle keeps the
    // picture's, the field-of-view routine's to set again.
    ASSERT_FALSE(camera_seen.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kObject + 0x20, 0)
                               .u32(kObject + 0x10, 0xFFFFFFFF)
                               .u32(kObject + 0x1C, 2)
                               .u32(0x7D25F0, 5)
                               .u32(0x89EDB8, 1)
                               .f32(kCameraWork + 0xA0, camera(0xA0, 0))));
    // The frame's target and viewport taken, the picture's set, then both back.
    const std::vector<std::string> want = {
        "get target 0", "set target 0 77", "get viewport", "set viewport 0 0 174 154",
        // The frame renderer keeps the viewport it finds.
        "get viewport", "set viewport 0 0 174 154",
        "set viewport 0 0 640 480", "set target 0 11"};
    EXPECT_EQ(targets_and_viewports(), want);
    EXPECT_NE(std::find(device.log.begin(), device.log.end(), "release 11"), device.log.end());

    // The picture's camera: eye from the car's offsets, looking at the target.
    ASSERT_EQ(camera_seen.size(), 5u);
    EXPECT_FLOAT_EQ(camera(0xF8, 0), -0.353f);
    EXPECT_FLOAT_EQ(camera(0xFC, 0), 0.99f);
    EXPECT_FLOAT_EQ(camera(0x100, 0), -0.345f);
    EXPECT_FLOAT_EQ(camera(0x104, 0), 10.0f) << "no aim: no shift";
    EXPECT_FLOAT_EQ(camera(0x10C, 0), 20.0f);
    const float half = camera(0xA4, 0);
    EXPECT_FLOAT_EQ(camera(0xAC, 0), half);
    EXPECT_NEAR(half, std::atan(0.5), 1e-6) << "atan2(L x 0.5, L)";
    EXPECT_NEAR(camera(0xA0, 0), 2 * std::atan(std::tan(half * 0.5)), 1e-6);
    // The view set up for the picture, then for the frame again.
    const auto views = f.calls_to(kCameraView);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].args[1], 1u);
    EXPECT_EQ(views[0].args[2], 0u);
    EXPECT_EQ(views[1].args[1], 0u);
    EXPECT_EQ(views[1].args[2], 1u);
    EXPECT_EQ(f.calls_to(kCameraFov).size(), 1u);
}

TEST_F(PictureRenderTest, TheAimShiftsTheLookAtSidewaysWithinItsLimits) {
    struct Case {
        float aim, shift;
    };
    // shift = aim x 0.5, at most 1 and at least -1, then x 2; the car looks
    // along +z, so right is (up x dir) = +x.
    const Case cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {100.0f, 2.0f}, {-100.0f, -2.0f}};
    putf(kPoints + 12, 0.0f);  // the target straight ahead
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        camera_seen.clear();
        f.put32(kObject + 0x20, 1);
        f.put32(kObject + 0x10, 0);
        putf(kObject + 0x64, c.aim);
        view();
        ASSERT_FALSE(camera_seen.empty());
        EXPECT_NEAR(camera(0x104, 0), c.shift * (20.0f + 0.345f) / std::hypot(0.353f, 20.0f + 0.345f) + 0.0f,
                    std::fabs(c.shift) * 0.05f + 1e-5);
    }
}

TEST_F(PictureRenderTest, TheSavedLightsAreWrittenBackOnce) {
    f.put32(kObject + 0x30, 1);
    for (std::uint32_t i = 0; i < 8; ++i) f.put32(kObject + 0x34 + 4 * i, 0xA0 + i);
    auto diff = test_support::GuestDiff::writable(f.memory);
    view();
    // The two lights' four words each, and the state 2.
    test_support::GuestWrites wrote;
    for (std::uint32_t k = 0; k < 2; ++k)
        for (std::uint32_t i = 0; i < 4; ++i) wrote.u32(kLights + 0x40 * k + 0x28 + 4 * i, 0xA0 + 4 * k + i);
    EXPECT_TRUE(diff.wrote(wrote.u32(kObject + 0x30, 2)));
    EXPECT_EQ(f.calls_to(kLight).size(), 2u);
    EXPECT_EQ(f.calls_to(kLight)[1].args[0], 0x32u);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    view();
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "once";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
