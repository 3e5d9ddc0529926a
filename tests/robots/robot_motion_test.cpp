// Robot motion playback: payload widening, track building, the Hermite
// evaluation in the game's rounding order, set frame (with lengths and
// frames that would never finish wrapping), set motion, connect and calc.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "bridge/x87.h"
#include "motion_world.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using namespace velora::robots_test;
using namespace velora::test_support;
using platform::robots_detail::motion_half;
using platform::robots_detail::MotionKey;

// The guest address of the motion work. As the tests below use it, +4 is the motion, +8 the flags,
// +12 the frame evaluated, +16 the current frame, +20 the length in frames, +24 the speed, +28 the
// play limit and +156 the loops left.
constexpr u32 W = MotionWorld::kWork;

TEST(RobotMotion, PayloadWordsWidenWithoutSpecialCases) {
    // The exponent is rebased by 112 and the fraction moves up 13 bits, whatever the exponent. So
    // 0x0001 becomes 0x38002000, which is 2^-15 times 1 + 1/1024, where an IEEE half would be
    // subnormal, and 0x8000 becomes -2^-15 and not -0. Of these rows 0x0000 is the exception: it
    // stays zero.
    const struct {
        std::uint16_t h;
        float f;
    } table[] = {
        {0x3C00, 1.0f}, {0xBC00, -1.0f}, {0x0000, 0.0f}, {0x8000, -std::ldexp(1.0f, -15)},
        {0x3800, 0.5f}, {0x4500, 5.0f},  {0x7C00, 65536.0f} /* exponent 31 stays finite */,
        {0x0001, std::bit_cast<float>(0x38002000u)} /* a small word is a normal single */,
    };
    // Compared as bits, so that a zero of the wrong sign or a last-bit difference fails.
    for (const auto& row : table) EXPECT_EQ(std::bit_cast<u32>(motion_half(row.h)), std::bit_cast<u32>(row.f)) << row.h;
}

// ---------------------------------------------------------------------------
// The Hermite step by step: each rounding through resolve with its exact
// error term.

double rnd(double exact_hi, double lo) { return driving::x87_detail::resolve(exact_hi, lo); }
// The two-sum: s + err equals a + b exactly, so rnd sees what the double sum lost. The order of
// the subtractions is the method; a compiler allowed to reassociate them would fold err to 0.
double add(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double err = (a - (s - bb)) + (b - bb);
    return rnd(s, err);
}
double sub(double a, double b) { return add(a, -b); }
// The fused multiply-add gives p's exact error, since a * b - p is rounded once and fits a double.
double mul(double a, double b) {
    const double p = a * b;
    return rnd(p, std::fma(a, b, -p));
}
// The exact quotient has no finite error term, so rnd gets its direction alone. For 1 / 3 the
// double q lies just below the third, the remainder a - q b is positive, and 1.0 says that the
// true value is above q.
double divide(double a, double b) {
    const double q = a / b;
    const double r = -std::fma(q, b, -a);  // a - q b, exact
    return rnd(q, (b > 0) == (r > 0) ? 1.0 : (r == 0 ? 0.0 : -1.0));
}

float reference(float x, MotionKey l, MotionKey r) {
    const double d = sub(x, l.time);
    const double e = divide(1.0, sub(r.time, l.time));
    const double dd = mul(d, d);
    const double g = mul(dd, mul(e, e));
    const double h = mul(d, g);
    const double ll = mul(dd, e);
    // q1 stays a plain double difference, used unrounded in both q2 and D; rounding it here would
    // round those two terms twice.
    const double q1 = h - ll;
    const double q2 = rnd(q1 - ll, (q1 - (q1 - ll)) - ll);
    const double u = add(q2, d);
    const double A = mul(u, l.out);
    const double P = 2.0 * e * h, Q = 3.0 * g;
    const double B = mul(add(sub(P, Q), 1.0), l.value);
    const double C = mul(sub(Q, P), r.value);
    const double D = rnd(q1 * r.in, std::fma(q1, r.in, -(q1 * r.in)));
    // The sum runs A + B, then C, then D, and is cut to single precision once, at the very end.
    return static_cast<float>(add(D, add(C, add(A, B))));
}

TEST(RobotMotion, HermiteMatchesTheStepByStepReferenceOnRandomKeys) {
    MotionWorld w;
    BoneSetSpec set;
    set.bones.resize(1);
    w.skeleton(set);
    const u32 track = w.bone(0) + 72;
    // A fixed seed gives the same keys on each run, so a difference can be found again.
    std::mt19937 random(71);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f), tangent(-8.0f, 8.0f);
    std::uniform_int_distribution<int> frame(0, 200), gap(1, 90);
    auto e = w.engine();
    int differences = 0;
    for (int i = 0; i < 4000; ++i) {
        // The gap is at least one frame, so the reference does not divide by zero.
        const int f0 = frame(random), f1 = f0 + gap(random);
        MotionKey l{static_cast<float>(f0) * 0.016666668f, tangent(random), tangent(random), value(random)};
        MotionKey r{static_cast<float>(f1) * 0.016666668f, tangent(random), tangent(random), value(random)};
        // A track holds 16-byte keys from +0, the key count at +36 and the current key at +38. The
        // index goes back to 0 for each pair, so that the search does not start from the previous
        // pair's state.
        w.m.put16(track + 36, 2);
        w.m.put16(track + 38, 0);
        for (u32 k = 0; k < 4; ++k) {
            // Copies the four floats of a key as they lie in memory, from time to value; this
            // depends on MotionKey keeping that order without gaps.
            w.m.putf(track + 4 * k, (&l.time)[k]);
            w.m.putf(track + 16 + 4 * k, (&r.time)[k]);
        }
        std::uniform_real_distribution<float> at(l.time, r.time);
        const float x = at(random);
        // Leaves out times on or right beside a key, where the track yields the key's value and no
        // Hermite is computed. The distribution can also return its upper bound through rounding.
        if (!(x > l.time + 1e-6f) || !(x < r.time)) continue;
        float out[3] = {};
        e.evaluate3_519920(track, out, x);
        if (std::bit_cast<u32>(out[0]) != std::bit_cast<u32>(reference(x, l, r))) ++differences;
    }
    EXPECT_EQ(differences, 0);
}

// ---------------------------------------------------------------------------
// Tracks.

struct Tracks : ::testing::Test {
    MotionWorld w;
    void SetUp() override {
        BoneSetSpec set;
        set.bones.resize(3);
        set.bones[0].children = {1, 2};
        // The motion has no tracks for bone 1, so these rest values are what its evaluation must
        // yield: 7, 8, 9 in the first three.
        set.bones[1].rest = {7, 8, 9, 0, 0, 0, 1, 1, 1};
        w.skeleton(set);
        MotionSpec motion;
        motion.frames = 100;
        motion.flags = 0;
        BoneTracksSpec b0;
        b0.bone = 0;
        b0.tracks[0] = keys({{0, 0.0f}, {30, 3.0f}, {60, 6.0f}});  // tx
        b0.tracks[1] = constant(2.5f);                             // ty
        b0.tracks[2] = keys({{10, 4.0f}});                         // tz: one ordinary key
        BoneTracksSpec b2;
        b2.bone = 2;
        b2.tracks[3] = keys({{0, 1.0f}, {60, 1.0f}});
        motion.bones = {b0, b2};
        w.motions({motion});
        ASSERT_EQ(platform::rob_motion_set_motion_4f2280(*w.ctx, W, 0), 1u);
    }
    float at(u32 bone, u32 track, float seconds) {
        float out[3];
        // Tracks are 72 bytes apart and evaluated in threes, so the call goes to the first track
        // of the group: track 4 evaluates 3 to 5 and takes out[1].
        w.engine().evaluate3_519920(w.bone(bone) + 72 + 72 * (track / 3 * 3), out, seconds);
        return out[track % 3];
    }
};

TEST_F(Tracks, TracksGiveKeysRestValuesAndConstants) {
    PcRaceMemory& m = w.m;
    EXPECT_EQ(m.u16(w.bone(0) + 72 + 36), 3u);
    EXPECT_EQ(m.u16(w.bone(0) + 72 + 38), 1u);
    EXPECT_EQ(m.u16(w.bone(0) + 144 + 36), 1u);
    EXPECT_EQ(m.u16(w.bone(1) + 72 + 36), 0u);
    // Overwrites the value word of the single key in track 2. Reading 42 later, and not the 4 of
    // the motion data, shows that evaluation takes this word from the track itself.
    w.m.putf(w.bone(0) + 216 + 12, 42.0f);
    struct Case {
        const char* what;
        u32 bone, track;
        float seconds, want;
    };
    const float key30 = 30 * 0.016666668f;
    const Case cases[] = {
        {"a key time within 2^-23", 0, 0, key30, 3.0f},
        {"after the last key", 0, 0, 5.0f, 6.0f},
        {"back before the second key rewinds", 0, 0, 0.0f, 0.0f},
        {"and forward again", 0, 0, key30, 3.0f},
        {"a constant track", 0, 1, 0.0f, 2.5f},
        {"a constant track later", 0, 1, 9.0f, 2.5f},
        {"a track of one ordinary key yields its +12 word", 0, 2, 1.0f, 42.0f},
        {"a bone with mask 0 yields its rest values", 1, 0, 1.0f, 7.0f},
        {"rest value z", 1, 2, 1.0f, 9.0f},
    };
    // The order of the cases matters: the first four share one track, whose current key moves to
    // the end, back to the start and forward again.
    for (const Case& k : cases) EXPECT_EQ(at(k.bone, k.track, k.seconds), k.want) << k.what;
    EXPECT_EQ(m.u32(W + 160), 0x1000u);
    EXPECT_EQ(m.f32(W + 20), 100.0f);
    EXPECT_EQ(m.f32(W + 28), 100.0f);
    // +124 holds the last frame number, 100 - 1, beside the length and the limit of 100.
    EXPECT_EQ(m.u32(W + 124), 99u);
    EXPECT_EQ(m.u32(W + 148), MotionWorld::kGroup + w.m.u32(MotionWorld::kGroup + 12));
}

TEST_F(Tracks, AnEndMarkerLeavesEveryLaterTrackWithoutKeys) {
    MotionSpec motion;
    BoneTracksSpec b0;
    b0.bone = 0;
    b0.tracks[0] = keys({{0, 1.0f}, {10, 2.0f}});
    BoneTracksSpec b1;
    b1.bone = 1;
    b1.tracks[0] = keys({{0, 5.0f}, {10, 6.0f}});
    motion.bones = {b0, b1};
    std::vector<std::uint8_t> g = write_motion_group({motion});
    // Cut the stream after bone 0's track: an end marker where bone 1's begins.
    const u32 stream = g[20] | g[21] << 8;
    // The two bytes make the little-endian word 0x2001. Bone 0's track takes the first 8 bytes of
    // the stream, so the marker lies right behind it.
    g[stream + 8] = 0x01;
    g[stream + 9] = 0x20;
    w.group = g;
    // The assignment may move the vector's storage, so the group has to be mapped again before set
    // motion reads it.
    w.m.map(MotionWorld::kGroup, w.group.data(), w.group.size());
    ASSERT_EQ(platform::rob_motion_set_motion_4f2280(*w.ctx, W, 0), 1u);
    EXPECT_EQ(w.m.u16(w.bone(0) + 72 + 36), 2u);
    EXPECT_EQ(w.m.u16(w.bone(1) + 72 + 36), 0u);
    EXPECT_EQ(w.m.u32(W + 152), MotionWorld::kGroup + stream + 8) << "the cursor stays on the marker";
}

TEST(RobotMotion, SetMotionOfAGroupNotLoadedChangesNothing) {
    MotionWorld w;
    w.m.put32(W + 4, 0x77);
    w.m.put32(W + 8, 0x3F);  // every flag a set motion would clear
    w.m.put32(W + 156, 3);
    // Taken after the three words are set, so an empty list of writes means that the refused call
    // left them as they were.
    const auto diff = GuestDiff::writable(w.m);
    EXPECT_EQ(platform::rob_motion_set_motion_4f2280(*w.ctx, W, 0x30001), 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

// ---------------------------------------------------------------------------
// Set frame.

TEST(RobotMotion, SetFrameWrapsClampsAndAlwaysReturns) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float length;
        std::int32_t loops;
        float frame;
        float want;      // NaN: the frame itself
        u32 bits;        // flags bits 0, 2 and 3
        std::int32_t loops_after;
    };
    // Bit 0 stands for looping, bit 2 for stopped at an end, bit 3 for a frame that was wrapped or
    // clamped. 250 in an endless loop of 100 goes to 150 and then 50; with 2 loops, 150 becomes 50
    // and one loop is left. 1e30 less 100 is still 1e30, so wrapping by steps would not end: such
    // frames are clamped to the near end and carry bits 0 and 2 together. A NaN fails the
    // comparisons and passes through unchanged.
    const Case cases[] = {
        {"-1 wraps for ever", 100, -1, 250, 50, 1 | 8, -1},
        {"2 wraps once", 100, 2, 150, 50, 1 | 8, 1},
        {"1 stops at the end", 100, 1, 150, 100, 4 | 8, 0},
        {"0 stops at the end", 100, 0, 150, 100, 4 | 8, 0},
        {"a negative frame looping", 100, -1, -30, 70, 1 | 8, -1},
        {"a negative frame not looping", 100, 0, -30, 0, 4 | 8, 0},
        {"inside the motion", 100, -1, 40, 40, 1, -1},
        {"inside the motion, 2 loops left", 100, 2, 40, 40, 1, 2},
        {"the last frame, 2 loops left", 100, 2, 100, 100, 1, 2},
        {"the last frame, not looping", 100, 0, 100, 100, 0, 0},
        {"frame 0, not looping", 100, 0, 0, 0, 0, 0},
        {"the last frame, looping", 100, -1, 100, 100, 1, -1},
        {"length 0 looping", 0, -1, 5, 0, 1 | 4 | 8, -1},
        {"a negative length looping", -10, -1, 5, 0, 1 | 4 | 8, -1},
        {"an infinite length looping", inf, -1, 5, 5, 1, -1},
        {"length -inf looping", -inf, -1, 5, 0, 1 | 4 | 8, -1},
        {"a NaN length looping", nan, -1, 5, 5, 1, -1},
        {"a frame of 1e30 looping", 100, -1, 1e30f, 100, 1 | 4 | 8, -1},
        {"an infinite frame looping", 100, -1, inf, 100, 1 | 4 | 8, -1},
        {"-inf looping", 100, -1, -inf, 0, 1 | 4 | 8, -1},
        {"a NaN frame looping", 100, -1, nan, nan, 1, -1},
        {"1e7 frames of a 1-frame loop", 1, -1, 1e7f, 1, 1 | 4 | 8, -1},
        {"-1e7 frames of a 1-frame loop", 1, -1, -1e7f, 0, 1 | 4 | 8, -1},
    };
    for (const Case& k : cases) {
        MotionWorld w;
        w.m.putf(W + 20, k.length);
        w.m.put32(W + 156, static_cast<u32>(k.loops));
        // Bit 3 of a step before and bit 0 set, to be cleared or kept; a
        // stale current and evaluated frame.
        w.m.put32(W + 8, 0x2 | 0x20 | 0x8 | 0x1);
        w.m.putf(W + 12, 777.0f);
        w.m.putf(W + 16, 888.0f);
        GuestWrites set;
        // +12 is not among the expected writes, so its stale 777 must survive: set frame moves the
        // current frame alone.
        set.f32(W + 16, std::isnan(k.want) ? k.frame : k.want);
        // The diff shows changed values, not stores. The flags began as 0x2B, so a result of 0x22
        // | 1 | 8 = 0x2B must not be listed; the loop count below follows the same rule.
        if ((0x22u | k.bits) != 0x2Bu) set.u32(W + 8, 0x22u | k.bits);
        if (k.loops_after != k.loops) set.u32(W + 156, static_cast<u32>(k.loops_after));
        const auto diff = GuestDiff::writable(w.m);
        platform::rob_motion_set_frame_4f1d30(*w.ctx, W, k.frame);
        EXPECT_TRUE(diff.wrote(set)) << k.what;
    }
}

// ---------------------------------------------------------------------------
// Connect and calc.

struct Playback : ::testing::Test {
    MotionWorld w;
    void SetUp() override {
        BoneSetSpec set;
        set.bones.resize(2);
        set.bones[0].children = {1};
        w.skeleton(set);
        MotionSpec a;
        a.frames = 100;
        BoneTracksSpec b;
        b.tracks[0] = keys({{0, 0.0f}, {60, 6.0f}, {100, 10.0f}});
        a.bones = {b};
        // Motion 1 has the same keys but 50 frames, so the length at +20 tells which of the two is
        // set.
        MotionSpec c = a;
        c.frames = 50;
        w.motions({a, c});
        ASSERT_EQ(platform::rob_motion_set_motion_4f2280(*w.ctx, W, 0), 1u);
    }
};

TEST_F(Playback, AShortConnectSwitchesAtOnceAndIgnoresTheStart) {
    // Half a frame of blending is too short: the motion changes at once and starts at frame 0, not
    // at the given 20.
    platform::rob_motion_connect_4f2320(*w.ctx, W, 1, 20.0f, 0.5f);
    EXPECT_EQ(w.m.u32(W + 4), 1u);
    EXPECT_EQ(w.m.f32(W + 16), 0.0f);
    EXPECT_EQ(w.m.f32(W + 20), 50.0f);
    EXPECT_EQ(w.m.u32(W + 8) & 0x10, 0u);
}

TEST_F(Playback, AConnectBlendsOverItsDurationThenSwitches) {
    w.m.put32(W + 156, 0xFFFFFFFF);
    platform::rob_motion_connect_4f2320(*w.ctx, W, 1, 20.0f, 10.0f);
    EXPECT_EQ(w.m.u32(W + 8) & 0x3D, 0x10u);
    EXPECT_EQ(w.m.u32(W + 32), 0u);
    EXPECT_EQ(w.m.u32(W + 36), 1u);
    EXPECT_EQ(w.m.u32(W + 160), 0x1001u);
    std::vector<float> factors;
    for (int i = 0; i < 10; ++i) {
        platform::rob_motion_calc_4f2520(*w.ctx, W);
        // Each calc leaves its blend factor here: 0.0 on the first call, 0.9 on the tenth. The
        // tenth also makes the switch, which is why the checks below stop at i = 8.
        factors.push_back(w.m.f32(0x85B2BC));
        if (i < 9) {
            EXPECT_EQ(w.m.u32(W + 8) & 0x10, 0x10u) << i;
            EXPECT_EQ(w.m.f32(W + 16), 20.0f) << "the frame stays at the start while blending";
        }
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(factors[i], (driving::X87(static_cast<float>(i)) / driving::X87(10.0f)).stored()) << i;
    EXPECT_EQ(w.m.u32(W + 8) & 0x18, 0u);
    EXPECT_EQ(w.m.u32(W + 4), 1u);
    EXPECT_EQ(w.m.f32(W + 16), 20.0f);
    EXPECT_EQ(w.m.i32(W + 156), -1) << "the loop count comes back after the switch";
    EXPECT_EQ(w.m.u32(0x85B2E8), 0u);
}

TEST_F(Playback, CalcAdvancesByStepTimesSpeedAndEvaluates) {
    w.m.putf(0x842114, 2.0f);
    w.m.putf(W + 24, 1.5f);
    platform::rob_motion_calc_4f2520(*w.ctx, W);
    // From frame 0: a step of 2.0 times a speed of 1.5.
    EXPECT_EQ(w.m.f32(W + 16), 3.0f);
    EXPECT_EQ(w.m.u32(W + 8) & 0x20, 0x20u);
    w.m.putf(W + 16, 60.0f);
    // Evaluation comes before the advance, so the bone gets the key of frame 60 itself, and the
    // frame moves on afterwards.
    platform::rob_motion_calc_4f2520(*w.ctx, W);
    EXPECT_EQ(w.m.f32(w.bone(0) + 732), 6.0f) << "bone 0 at frame 60";
    EXPECT_EQ(w.m.f32(w.bone(0) + 48), 6.0f) << "its matrix carries the translation";
    // A play limit holds the frame.
    w.m.putf(W + 28, 10.0f);
    w.m.putf(W + 16, 50.0f);
    platform::rob_motion_calc_4f2520(*w.ctx, W);
    // Frame 50 lies beyond the limit of 10, so frame 10 is evaluated.
    EXPECT_EQ(w.m.f32(W + 12), 10.0f);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
