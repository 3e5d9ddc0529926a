// Scenery through the dispatch: spinning models and their speed, animated
// models, billboards, the player's light with its fade and its light record,
// and the recorded draw lists of the four displays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "callback_fixture.h"
#include "support/guest_ranges.h"

namespace {

using velora::platform::PcVehicleDrawCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ObjectWorld;
namespace w = velora::platform::traffic_module::object;
using u32 = std::uint32_t;

// A list as text: routine, argument count and words, the matrix.
std::string dump(const std::vector<PcVehicleDrawCall>& list) {
    std::string out;
    char line[96];
    for (const PcVehicleDrawCall& c : list) {
        std::snprintf(line, sizeof line, "%X/%u:", c.routine, c.count);
        out += line;
        for (u32 i = 0; i < c.count && i < 6; ++i) {
            std::snprintf(line, sizeof line, " %X", c.args[i]);
            out += line;
        }
        out += " |";
        for (float v : c.matrix) {
            std::snprintf(line, sizeof line, " %.6g", static_cast<double>(v));
            out += line;
        }
        out += "\n";
    }
    return out;
}

// Event 100's object started from a record at (x, y, z) turned by `ay`.
struct Scenery : ObjectWorld {
    u32 work = 0, player = 0;
    Scenery(u32 start, float x, float y, float z, float ay = 0.0f, u32 type = 0) {
        player = car(8, 4.0f, 0.0f, -6.0f);
        record(false, 0, x, y, z, ay, type);
        f.memory.put32(0x5DA2A0, 0x200);
        event = 100;
        f.memory.put8(0x79FB48 + 100, 2);
        EXPECT_EQ(run(start, 0), 1u);
        work = f.memory.u32(0x799B38 + 60 * 100);
        take_log();
    }
    // Every writable guest byte but the scratch stack's, whose blocks a
    // call takes and gives back as its temporaries.
    GuestDiff outside_scratch() const {
        return GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    }
};

TEST(Spinning, SpeedFromThePositionIncludingTheOutOfRangeProduct) {
    struct Case {
        const char* name;
        float x, z;
        float speed;  // 1 / (2 (4 + v / 4))
    } cases[] = {
        {"multiple of 100", 10.0f, 20.0f, 0.125f},
        {"-150 keeps its sign", -15.0f, 10.0f, 1.0f / -17.0f},
        {"-42.9 truncates to -42", -4.29f, 10.0f, 1.0f / (2.0f * (4.0f - 10.5f))},
        {"product beyond 2^31", 1e6f, 1e6f, -0.0625f},
        {"NaN position", std::numeric_limits<float>::quiet_NaN(), 1.0f, -0.0625f},
    };
    for (const Case& c : cases) {
        Scenery s(0x4A9F80, c.x, 1.0f, c.z);
        EXPECT_FLOAT_EQ(s.f.memory.f32(s.work + 0x90), c.speed) << c.name;
        EXPECT_EQ(s.f.memory.u32(s.work + 0x74), 100u) << c.name;
    }
}

TEST(Spinning, TurnsEachTickAndPosesTheBlendedAngle) {
    Scenery s(0x4A9F80, 10.0f, 1.0f, 20.0f);
    s.f.memory.putf(0x7D3184, 2.0f);  // vertical scale
    s.blend = 0.5f;
    EXPECT_EQ(s.run(0x4AA070, s.work), 1u);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x70), 0.125f);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x94), 0.125f);
    EXPECT_EQ(s.run(0x4AA070, s.work), 1u);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x70), 0.25f);
    // Turned by the angle halfway, 0.1875, about z; the base is scaled in y.
    EXPECT_FLOAT_EQ(s.f.memory.f32(s.work + 0x00), std::cos(0.1875f));
    EXPECT_FLOAT_EQ(s.f.memory.f32(s.work + 0x04), 2.0f * std::sin(0.1875f));
    EXPECT_EQ(s.f.memory.f32(s.work + 0x34), 2.0f);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x44), 2.0f);
    EXPECT_EQ(s.f.stack.depth, 0);
}

TEST(Animated, WithoutATableAtTheOriginAndANegativeTimeAdvanced) {
    Scenery s(0x4A9C70, 5.0f, 6.0f, 7.0f);
    EXPECT_EQ(s.f.memory.u16(s.work + 0x92), 1u);
    s.f.memory.putf(s.work + w::kAnimTime, -1.0f);
    s.f.memory.putf(s.work + w::kAnimEnd, 0.5f);
    s.identity(0x7D2DA0, 100.0f, 0.0f, 0.0f);
    s.run(0x4A9C80, s.work);
    EXPECT_EQ(s.f.memory.f32(s.work + w::kAnimTime), -0.75f);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x40), 100.0f);  // the list's origin
    EXPECT_EQ(s.f.memory.f32(s.work + 0x44), 0.0f);
    EXPECT_EQ(s.f.memory.u16(s.work + 0x92), 0u);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x110), 100.0f);  // the first tick seeds the previous matrix
    // Played on: it loops past its end.
    for (u32 tick = 0; tick < 5; ++tick) s.run(0x4A9C80, s.work);
    EXPECT_EQ(s.f.memory.f32(s.work + w::kAnimTime), 0.5f);  // at its end, not past it
    s.run(0x4A9C80, s.work);
    EXPECT_EQ(s.f.memory.f32(s.work + w::kAnimTime), 0.0f);
    // Held at the end when not looping.
    s.f.memory.put32(s.work + 0x8C, 0);
    s.f.memory.putf(s.work + w::kAnimTime, 0.375f);
    s.run(0x4A9C80, s.work);
    EXPECT_EQ(s.f.memory.f32(s.work + w::kAnimTime), 0.5f);
    // Stopped.
    s.f.memory.put32(s.work + 0x80, 1);
    const auto stopped = s.outside_scratch();
    s.run(0x4A9C80, s.work);
    EXPECT_TRUE(stopped.wrote(GuestWrites()));  // no time, no pose, no matrix
    EXPECT_EQ(s.f.memory.f32(s.work + w::kAnimTime), 0.5f);
}

TEST(Billboard, FacesTheEyeWhileVisible) {
    Scenery s(0x4A9F40, 0.0f, 10.0f, -10.0f);
    s.f.memory.put32(s.work + w::kFlags, 1);
    s.f.putv(ObjectWorld::kViewRecord + 0xF8, 10.0f, 10.0f, -10.0f);  // the eye along +x
    s.run(0x4A8BA0, s.work);
    // Heading pi/2: the object's z axis points at the eye.
    EXPECT_NEAR(s.f.memory.f32(s.work + 0x20), 1.0f, 1e-6f);
    EXPECT_NEAR(s.f.memory.f32(s.work + 0x28), 0.0f, 1e-6f);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x38), -10.0f);
}

TEST(PlayerLight, FadesInOnStage28OvershootingOnceThenHolds) {
    Scenery s(0x4A8C20, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(s.take_log(), "");
    EXPECT_EQ(s.f.count(0x440BD0), 1u);
    EXPECT_EQ(s.f.calls[s.f.calls.size() - 2].args[1], 0x100u);
    s.stage = 28;
    std::string fades;
    for (u32 tick = 0; tick < 5; ++tick) {
        s.run(0x4A8C60, s.work);
        fades += std::to_string(s.f.memory.f32(s.work + 0x78)) + " ";
    }
    EXPECT_EQ(fades, "0.375000 0.750000 1.125000 1.000000 1.000000 ");
    // It follows the car: 3 above it, in the list frame.
    EXPECT_EQ(s.f.memory.f32(s.work + 0x40), 4.0f);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x44), 3.0f);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x48), -6.0f);
    EXPECT_EQ(s.f.memory.u32(s.work + w::kFlags) & 1u, 1u);
    // Off the stage the fade holds.
    s.stage = 27;
    s.f.memory.putf(s.work + 0x78, 0.5f);
    s.f.memory.put32(s.work + w::kFlags, 0xA5A5A5A5);  // other flag bits, so a store that drops them shows
    const auto held = s.outside_scratch();
    s.run(0x4A8C60, s.work);
    // The fade and the place it follows kept; the stage-28 word cleared.
    EXPECT_TRUE(held.wrote(GuestWrites().u32(s.work + 0x74, 0)));
    EXPECT_EQ(s.f.stack.depth, 0);
}

TEST(PlayerLight, DisplayGivesTheLightRecordBackEvenWhenTheSceneRefuses) {
    Scenery s(0x4A8C20, 0.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < 64; ++i) s.f.memory.put8(ObjectWorld::kLight + i, static_cast<std::uint8_t>(0x80 + i));
    s.f.answers[0x4107A0] = [](const velora::platform::PcRaceCall&) -> u32 {
        throw std::runtime_error("no light slot");
    };
    const auto diff = s.outside_scratch();
    EXPECT_THROW(s.run(0x4A8D80, s.work), std::runtime_error);
    EXPECT_TRUE(diff.wrote(GuestWrites()));  // the light record given back whole, nothing else left
    EXPECT_EQ(s.f.stack.depth, 0);
}

// The four displays, recorded: a wheel kind turned a quarter, the player's
// light, a ball movable, and a blended model halfway between two ticks.
TEST(ObjectDisplays, RecordedListsPerCase) {
    {
        Scenery s(0x4A9F40, 1.0f, 2.0f, 3.0f, 1.5707964f);
        s.f.memory.put32(s.work + w::kKind, 0x1EE0004);
        s.f.memory.put32(s.work + w::kFlags, 0);  // hidden, yet type 56 draws
        s.f.memory.put32(s.work + w::kType, 56);
        s.f.race.draws = &s.draws;
        s.run(0x4A8A90, s.work);
        EXPECT_EQ(dump(s.draws),
              "4044A0/0: | -4.37114e-08 0 -1 0 0 1 0 0 1 0 -4.37114e-08 0 1 2 3 1\n"
                  "4044E0/1: 8 | -3.27835e-08 0 -0.75 0 0 0.75 0 0 0.75 0 -3.27835e-08 0 1 2 3 1\n"
                  "405360/6: 1EE0004 0 0 0 FFFFFFFF 0 | -3.27835e-08 0 -0.75 0 0 0.75 0 0 0.75 0 -3.27835e-08 0 1 2 3 1\n"
                  "4044C0/0: | -3.27835e-08 0 -0.75 0 0 0.75 0 0 0.75 0 -3.27835e-08 0 1 2 3 1\n");
        EXPECT_EQ(s.f.memory.f32(s.work + w::kScale), 0.5f);
    }
    {
        Scenery s(0x4A8C20, 0.0f, 0.0f, 0.0f);
        s.f.memory.put32(s.work + w::kKind, 0x570033);
        s.identity(s.work, 4.0f, 3.0f, -6.0f);
        s.f.memory.putf(s.work + 0x78, 0.75f);
        for (u32 i = 0; i < 64; ++i) s.f.memory.put8(ObjectWorld::kLight + i, static_cast<std::uint8_t>(i + 1));
        s.f.race.draws = &s.draws;
        // The light record as the scene holds it during the draw.
        s.f.answers[0x4107A0] = [&](const velora::platform::PcRaceCall& c) {
            EXPECT_EQ(c.args[0], ObjectWorld::kLight);
            EXPECT_EQ(s.f.memory.f32(ObjectWorld::kLight + 0x08), 0.0f);
            EXPECT_EQ(s.f.memory.f32(ObjectWorld::kLight + 0x30), 0.75f);
            EXPECT_EQ(s.f.memory.u32(ObjectWorld::kLight + 0x14), 0x18171615u);
            return 0u;
        };
        s.run(0x4A8D80, s.work);
        EXPECT_EQ(dump(s.draws),
              "4044A0/0: | 1 0 0 0 0 1 0 0 0 0 1 0 4 3 -6 1\n"
                  "4044E0/1: 8 | 1 0 0 0 0 1 0 0 0 0 1 0 4 3 -6 1\n"
                  "4056D0/4: 570033 3F400000 0 FFFFFFFF | 1 0 0 0 0 1 0 0 0 0 1 0 4 3 -6 1\n"
                  "4044C0/0: | 1 0 0 0 0 1 0 0 0 0 1 0 4 3 -6 1\n");
        for (u32 i = 0; i < 64; ++i) EXPECT_EQ(s.f.memory.u8(ObjectWorld::kLight + i), i + 1) << i;
        EXPECT_EQ(s.f.count(0x410740), 1u);
    }
    {
        ObjectWorld d;
        const u32 work = d.zero_work(100);
        d.identity(work, 1, 2, 3);
        d.f.memory.put32(work + w::kFlags, 1);
        d.f.memory.put32(work + w::kSubKind, 0x1EE000D);
        d.f.memory.put32(work + w::kKind, 0x1EE000D);
        d.f.race.draws = &d.draws;
        d.run(0x4A9030, work);
        EXPECT_EQ(dump(d.draws),
              "405360/6: 1EE000D 1 0 0 FFFFFFFF 0 | 2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1\n");
    }
    {
        ObjectWorld d;
        const u32 work = d.zero_work(100);
        // Now at (10, 0, 0) turned a quarter about y; a tick ago at the
        // origin unturned.
        d.identity(work + 0xE0, 0, 0, 0);
        d.identity(work, 10, 0, 0);
        d.f.memory.putf(work + 0x00, 0.0f);
        d.f.memory.putf(work + 0x08, -1.0f);
        d.f.memory.putf(work + 0x20, 1.0f);
        d.f.memory.putf(work + 0x28, 0.0f);
        d.f.memory.put32(work + w::kFlags, 1);
        d.f.memory.put32(work + w::kKind, 0x570021);
        d.f.memory.put16(work + 0x90, 1);
        d.blend = 0.5f;
        d.f.race.draws = &d.draws;
        d.run(0x4A9DF0, work);
        EXPECT_EQ(dump(d.draws),
              "4044A0/0: | 0.707107 0 -0.707107 0 0 1 0 0 0.707107 0 0.707107 0 5 0 0 1\n"
                  "4044E0/1: 9 | 0.707107 0 -0.707107 0 0 1 0 0 0.707107 0 0.707107 0 5 0 0 1\n"
                  "405360/6: 570021 0 0 0 FFFFFFFF 1 | 0.707107 0 -0.707107 0 0 1 0 0 0.707107 0 0.707107 0 5 0 0 1\n"
                  "4044C0/0: | 0.707107 0 -0.707107 0 0 1 0 0 0.707107 0 0.707107 0 5 0 0 1\n");
        EXPECT_EQ(d.f.memory.f32(work + 0xE0 + 0x30), 10.0f);  // the previous matrix refreshed
        EXPECT_EQ(d.f.stack.depth, 0);
    }
}

// Which models draw: a shown one (bit 0 set, bit 1 clear), and type 56
// whatever its flags; the two ball kinds take the ball's scale, the wheel
// kind the wheel's, every other kind keeps its own. The blended display
// draws a shown one only, type 56 or not.
TEST(ObjectDisplays, WhichModelsDrawAndAtWhatScale) {
    struct Case {
        const char* what;
        u32 type, flags, kind;
        bool drawn, blended;
        float scale;
    };
    constexpr float kOwn = 3.0f, kBall = 0.625f, kWheel = 0.5f;
    const Case cases[] = {
        {"shown", 5, 1, 0x570021, true, true, kOwn},
        {"shown, upper flags", 5, 0xFFFFFFFD, 0x570021, true, true, kOwn},
        {"hidden", 5, 0, 0x570021, false, false, kOwn},
        {"fading", 5, 3, 0x570021, false, false, kOwn},
        {"type 56, hidden", 56, 0, 0x570021, true, false, kOwn},
        {"type 56, fading", 56, 3, 0x570021, true, false, kOwn},
        {"type 56 of a wider word, hidden", 0x10038, 0, 0x570021, false, false, kOwn},
        {"the ball", 5, 1, 0x1EE000D, true, true, kBall},
        {"the big ball", 5, 1, 0x1EE0001, true, true, kBall},
        {"the wheel", 5, 1, 0x1EE0004, true, true, kWheel},
        {"next to the ball", 5, 1, 0x1EE000C, true, true, kOwn},
        {"next to the big ball", 5, 1, 0x1EE0002, true, true, kOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const u32 display : {0x4A8A90u, 0x4A9DF0u}) {
            ObjectWorld d;
            d.f.memory.putf(0x6280B0, kBall);
            d.f.memory.putf(0x6282A0, kWheel);
            const u32 work = d.zero_work(100);
            d.identity(work, 1, 2, 3);
            d.identity(work + 0xE0, 1, 2, 3);
            d.f.memory.put32(work + w::kFlags, c.flags);
            d.f.memory.put32(work + w::kType, c.type);
            d.f.memory.put32(work + w::kKind, c.kind);
            d.f.memory.putf(work + w::kScale, kOwn);
            d.f.race.draws = &d.draws;
            d.run(display, work);
            const bool drawn = display == 0x4A8A90u ? c.drawn : c.blended;
            EXPECT_EQ(d.draws.size(), drawn ? 4u : 0u) << std::hex << display;
            if (display == 0x4A8A90u) { EXPECT_EQ(d.f.memory.f32(work + w::kScale), drawn ? c.scale : kOwn); }
            EXPECT_EQ(d.f.stack.depth, 0);
        }
    }
}

}  // namespace
