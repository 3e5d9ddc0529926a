// The flagman over a scripted call service: his set-up, sight and the
// camera's side, the motion cycle and its stand positions, the run-away and
// its test, the flag step by bone count, the display and the destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chars_world.h"
#include "robots/robot_chars.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using namespace velora::robots_test;
using u32 = std::uint32_t;

constexpr u32 kWork = CharsWorld::kWork;
constexpr u32 kMotion = CharsWorld::kMotion;
constexpr u32 kNames = 0x640000;

// CharsWorld records the calls and gives scripted answers, so the tests see which guest functions
// the flagman reaches, in what order and with what arguments. By default the set-up has him on the
// first motion with a count of 200, which keeps him from running.
struct Flagman : ::testing::Test {
    CharsWorld w;
    std::vector<std::uint8_t> names = std::vector<std::uint8_t>(1024);

    void SetUp() override {
        w.memory.map(kNames, names.data(), names.size());
        w.memory.put32(0x84D970, kNames);
        // Motion 0x30005 is group 3, number 5. Group records are 16 bytes with the name table at +
        // 4, and entry 5 of that table leads to "wave". The code can so compare the current
        // motion's name with the name of the set's first motion.
        w.memory.put32(kNames + 16 * 3 + 4, kNames + 0x100);  // group 3's name table
        w.memory.put32(kNames + 0x100 + 4 * 5, kNames + 0x200);
        std::memcpy(names.data() + 0x200, "wave", 5);
        // One letter longer than "wave", so it passes for another motion only if the whole string
        // is compared.
        std::memcpy(names.data() + 0x210, "waves", 6);
        for (u32 set = 0; set < 4; ++set) {
            // For each set: the first motion, the run-away motion from the first motion (0x40000 +
            // set), the one from any other (0x41000 + set), and a cycle of six. Each value differs
            // by set, so a read from the wrong row shows up in the result.
            w.memory.put32(0x6547D8 + 4 * set, 0x30005);
            w.memory.put32(0x6547EC + 4 * set, 0x40000 + set);
            w.memory.put32(0x654800 + 4 * set, 0x41000 + set);
            for (u32 k = 0; k < 6; ++k) w.memory.put32(0x654760 + 24 * set + 4 * k, 0x50000 + 16 * set + k);
            for (u32 i = 0; i < 3; ++i) {
                // Two tables of positions, then the rotations. Set 2 starts at (21, 22, 23) in the
                // first table and (25, 26, 27) in the second.
                w.memory.putf(0x5C1564 + 12 * set + 4 * i, static_cast<float>(10 * set + i + 1));
                w.memory.putf(0x5C15A0 + 12 * set + 4 * i, static_cast<float>(10 * set + i + 5));
                w.memory.putf(0x5C15DC + 12 * set + 4 * i, 0.0f);
            }
        }
        w.memory.putf(0x654850, 50.0f);  // sight
        w.memory.putf(0x654854, 20.0f);  // run-away distance
        w.memory.putf(0x654858, 2.0f);   // radius
        w.memory.putf(0x6280C4, 1.0f);
        w.memory.putf(0x6282A4, 0.0f);
        w.memory.put32(kMotion + 160, kNames + 0x200);
        w.answer(0x49B2D0, 200);
    }
    // Sets only the x of the eye (+ 248) and of the look-at point (+ 260), so the camera looks
    // along the x axis, forwards or backwards by the sign of ax - ex.
    void camera(float ex, float ax) {
        w.memory.putf(CharsWorld::kCamera + 248, ex);
        w.memory.putf(CharsWorld::kCamera + 260, ax);
    }
    // Offset 64 is the translation row of the matrix at kWork + 16, the same place the init fills
    // with his position.
    void at(float x, float y, float z) {
        w.memory.putf(kWork + 64, x);
        w.memory.putf(kWork + 68, y);
        w.memory.putf(kWork + 72, z);
    }
    // Clears the recorded calls first, so a test sees those of this frame alone.
    void frame() {
        w.calls.clear();
        platform::race_robot_flagman_control_488820(*w.ctx, kWork);
    }
    bool seen() const { return (w.memory.u32(kWork + 4) & 0x8000) != 0; }
};

TEST_F(Flagman, InitPlacesHimForTheCourseSet) {
    const struct {
        u32 set;
        u32 kind;
    } cases[] = {{0, 4}, {1, 3}, {2, 4}, {3, 3}};
    for (const auto& c : cases) {
        w.calls.clear();
        w.memory.put32(0x78024C, c.set);
        w.memory.put32(0x82F5E4, 1);
        w.memory.put32(0x82F5E8, 4);
        // Every word the init writes holds a stale value of its own first.
        for (u32 o = 0; o < 136; o += 4)
            if (o < 12 || (o >= 16 && o < 80) || o >= 104) w.memory.put32(kWork + o, 0xA5A50000 + o);
        // Filled with values unlike the expected ones, so a field that the init fails to write
        // cannot pass by already being right.
        for (const u32 at : {kMotion, kMotion + 24, 0x82F11Cu, 0x82F5D4u}) w.memory.put32(at, 0xC3C30000 + at % 256);
        for (u32 i = 0; i < 3; ++i) {
            w.memory.put32(0x82F2FC + 4 * i, 0xB4B40000 + i);  // the position
            w.memory.put32(0x82F378 + 4 * i, 0xB4B40010 + i);  // the rotation
        }
        // The common init and the character, the cycle of the set, his
        // position and rotation, the first motion, and the stand matrix:
        // unturned, at his position.
        test_support::GuestWrites init;
        // 0x2800C includes the sight bit 0x8000, so he starts out as seen. The kind is 4 for sets
        // 0 and 2 and 3 for sets 1 and 3.
        init.u32(kWork, 0).u32(kWork + 4, 0x2800C).u32(kWork + 8, c.kind);
        const float x = 10.0f * c.set + 1, y = 10.0f * c.set + 2, z = 10.0f * c.set + 3;
        const float stand[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        for (u32 i = 0; i < 16; ++i) init.f32(kWork + 16 + 4 * i, stand[i]);
        for (const u32 o : {104u, 108u, 112u, 116u}) init.u32(kWork + o, 0xFFFFFFFF);
        for (const u32 o : {120u, 124u, 128u}) init.u32(kWork + o, 0);
        // Only two bytes are written at 132; the upper half of the stale word there has to
        // survive.
        init.u16(kWork + 132, 0);
        init.u32(kMotion, 0).f32(kMotion + 24, 1.0f);
        init.u32(0x82F11C, 0x654760 + 24 * c.set);
        init.f32(0x82F2FC, x).f32(0x82F300, y).f32(0x82F304, z);
        init.f32(0x82F378, 0.0f).f32(0x82F37C, 0.0f).f32(0x82F380, 0.0f);
        init.u32(0x82F5D4, 0x30005).u32(0x82F5E4, 0).u32(0x82F5E8, 0);
        // The snapshot follows the stale fill, and wrote() compares against the full list, so a
        // stray write fails as well as a missing one.
        const auto diff = test_support::GuestDiff::writable(w.memory);
        platform::race_robot_flagman_init_488710(*w.ctx, kWork);
        EXPECT_TRUE(diff.wrote(init)) << c.set;
        const std::vector<u32> all = w.callees();
        // The cloth's init, 0x402100, has to be the last call, after the two that go before it
        // here. Earlier calls are left open.
        EXPECT_EQ(std::vector<u32>(all.end() - 3, all.end()), (std::vector<u32>{0x4F2280, 0x4F1E60, 0x402100}));
    }
}

TEST_F(Flagman, SightAtExactlyTheDistanceAndBehindTheCamera) {
    struct Case {
        const char* what;
        float x;    // his position on the x axis; the eye at 0
        float aim;  // look-at x
        bool seen;
        bool controlled;
    };
    // The limit itself counts as in sight, and the next float above 50 does not. Behind the camera
    // the sight bit stays set, but no control call is made.
    const Case cases[] = {
        {"at the sight distance", 50.0f, 1.0f, true, true},
        {"just beyond it", std::nextafter(50.0f, 100.0f), 1.0f, false, false},
        {"behind the camera", 10.0f, -1.0f, true, false},
        {"beside the camera's look", 10.0f, 0.0f, true, true},
    };
    for (const Case& c : cases) {
        // Starts with the opposite of the expected bit, so the frame has to change it itself.
        w.memory.put32(kWork + 4, c.seen ? 0 : 0x8000);
        camera(0.0f, c.aim);
        // With eye and look-at both at x = 0 the look would have no direction, so it is turned to
        // a right angle from the x axis. He is then exactly beside it, which still counts as not
        // behind.
        if (c.aim == 0.0f) w.memory.putf(CharsWorld::kCamera + 264, 1.0f);
        at(c.x, 0.0f, 0.0f);
        frame();
        EXPECT_EQ(seen(), c.seen) << c.what;
        EXPECT_EQ(!w.calls.empty(), c.controlled) << c.what;
        w.memory.putf(CharsWorld::kCamera + 264, 0.0f);
    }
}

// Eight ends over six motions show the wrap: frames 6 and 7 start entries 0 and 1 again. The third
// argument of 0x4F2320 is a float passed as bits, 0 for an immediate change and 20 otherwise, and
// it follows the current motion's name rather than the place in the cycle.
TEST_F(Flagman, CycleStepsWhenAMotionEnds) {
    camera(0.0f, 1.0f);
    at(10.0f, 0.0f, 0.0f);
    w.memory.put32(0x82F11C, 0x654760);
    std::vector<u32> motions;
    std::vector<u32> frames;
    for (int f = 0; f < 8; ++f) {
        w.ended(true);
        // After the first change the current motion has another name.
        if (f == 1) w.memory.put32(kMotion + 160, kNames + 0x210);
        frame();
        for (const PcRaceCall& c : w.calls)
            if (c.address == 0x4F2320) {
                motions.push_back(c.args[0]);
                frames.push_back(c.args[2]);
            }
    }
    EXPECT_EQ(motions, (std::vector<u32>{0x50000, 0x50001, 0x50002, 0x50003, 0x50004, 0x50005, 0x50000, 0x50001}));
    EXPECT_EQ(frames[0], bits_of(0.0f)) << "the first change from the first motion is immediate";
    EXPECT_EQ(frames[1], bits_of(20.0f));
    EXPECT_EQ(frames[6], bits_of(20.0f)) << "k = 0 again, but not on the first motion";
    // 5 is the x of set 0 in the second position table; the init's table would give 1.
    EXPECT_EQ(w.memory.f32(0x82F2FC), 5.0f) << "the stand position of set 0";
    // While the count is 120 or more the frame goes back to 0.
    EXPECT_EQ(w.args_of(0x4F1D30), std::vector<u32>{bits_of(0.0f)});
}

TEST_F(Flagman, RunawayTestOverTheCars) {
    struct Case {
        const char* what;
        float fx, fz;  // flagman position
        float radius;
        float reach;
        std::uint8_t present;
        u32 result;
    };
    // The car stands unturned at the origin, facing along z. At distance 10 with a reach of 10 the
    // answer is 0, so here the limit itself is outside, unlike the sight distance.
    const Case cases[] = {
        {"a car heading at him", 0.0f, 10.0f, 2.0f, 20.0f, 1, 1},
        {"beyond the run-away distance", 0.0f, 10.0f, 2.0f, 10.0f, 1, 0},
        {"closer than the radius", 0.0f, 10.0f, 11.0f, 20.0f, 1, 0},
        {"beside the car", 10.0f, 0.0f, 2.0f, 20.0f, 1, 0},
        {"no car present", 0.0f, 10.0f, 2.0f, 20.0f, 0, 0},
    };
    for (const Case& c : cases) {
        w.memory.putf(0x82F2FC, c.fx);
        w.memory.putf(0x82F304, c.fz);
        w.memory.putf(0x654858, c.radius);
        w.memory.putf(0x654854, c.reach);
        w.memory.put8(0x79FB50, c.present);
        w.put_matrix(RobotsWorld::kCar + 176, translation(0, 0, 0));
        // The matrix stack has to be level again on the early refusals too, not just when a car is
        // found.
        const std::int32_t depth = w.stack.depth;
        EXPECT_EQ(platform::race_robot_flagman_runaway_487a30(*w.ctx), c.result) << c.what;
        EXPECT_EQ(w.stack.depth, depth) << c.what;
    }
}

TEST_F(Flagman, RunsAwayOnceTheCountReachesZero) {
    camera(0.0f, 1.0f);
    at(10.0f, 0.0f, 0.0f);
    w.memory.put32(0x78024C, 2);
    w.memory.putf(0x82F304, 10.0f);
    w.memory.put8(0x79FB50, 1);
    w.put_matrix(RobotsWorld::kCar + 176, translation(0, 0, 0));
    const struct {
        u32 count;
        bool first;  // the current motion is the set's first
        std::vector<u32> motions;
    } cases[] = {{1, true, {}}, {0, true, {0x40002}}, {0xFFFF, false, {0x41002}}};
    // A count of 1 still holds him, and 0 lets him run. 0xFFFF, which is -1 as a signed 16-bit
    // value, counts as reached as well. The name at kMotion + 160 chooses the motion for set 2:
    // 0x40002 from the first motion, 0x41002 from another.
    for (const auto& c : cases) {
        // The run-away flag is cleared for each case, since once it is 1 he does not start again.
        // The last case leaves it at 1 for the check after the loop.
        w.memory.put32(0x82F5E4, 0);
        w.memory.put32(kMotion + 160, kNames + (c.first ? 0x200 : 0x210));
        w.answer(0x49B2D0, c.count);
        w.ended(false);
        frame();
        EXPECT_EQ(w.motions(), c.motions) << c.count;
        EXPECT_EQ(w.memory.u32(0x82F5E4), c.motions.empty() ? 0u : 1u) << c.count;
    }
    // Running away, the cycle stops.
    w.ended(true);
    frame();
    EXPECT_TRUE(w.motions().empty());
}

TEST_F(Flagman, FlagStepNeedsTheFlagBone) {
    camera(0.0f, 1.0f);
    at(10.0f, 0.0f, 0.0f);
    std::vector<std::uint8_t> bones(848 * 30);
    w.memory.map(0x680000, bones.data(), bones.size());
    w.memory.put32(kMotion + 116, 0x680000);
    const struct {
        u32 set;
        std::uint16_t count;
        bool step;
    } cases[] = {{1, 17, false}, {1, 18, true}, {3, 17, false}, {0, 26, false}, {0, 27, true}, {2, 30, true}};
    // Sets 1 and 3 need at least 18 bones and sets 0 and 2 at least 27, so each limit is tried
    // from both sides. Bone records are 848 bytes, and the buffer holds 30, the largest count
    // used.
    for (const auto& c : cases) {
        w.memory.put32(0x78024C, c.set);
        w.memory.put16(kMotion + 104, c.count);
        const std::int32_t depth = w.stack.depth;
        frame();
        const std::vector<u32> all = w.callees();
        EXPECT_EQ(std::count(all.begin(), all.end(), 0x402140u), c.step ? 1 : 0) << c.set << " " << c.count;
        EXPECT_EQ(w.stack.depth, depth);
    }
}

TEST_F(Flagman, DisplayDrawsTheFlagOnlyInSight) {
    // Without the sight bit neither the flag draw 0x402170 nor 0x409E00 is called.
    for (u32 flags : {0x8000u, 0u}) {
        w.memory.put32(kWork + 4, flags);
        w.calls.clear();
        platform::race_robot_flagman_display_4879d0(*w.ctx, kWork);
        const std::vector<u32> all = w.callees();
        const bool flag = std::count(all.begin(), all.end(), 0x402170u) == 1;
        EXPECT_EQ(flag, flags != 0);
        EXPECT_EQ(std::count(all.begin(), all.end(), 0x409E00u), flags != 0 ? 1 : 0);
    }
    w.calls.clear();
    platform::race_robot_flagman_destroy_487a00(*w.ctx, kWork);
    // The whole list is compared, so the order is fixed and the cloth's own destroy, 0x4021A0,
    // comes last.
    EXPECT_EQ(w.callees(), (std::vector<u32>{0x4F2260, 0x514E80, 0x4021A0}));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
