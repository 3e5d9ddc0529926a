// Robot bone evaluation: plain bones and their scale, the aim and limb
// chains, the pose blend and save of a connect, the Euler extraction and
// the guard of the bone walk.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>

#include "bridge/x87.h"
#include "motion_world.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using namespace velora::robots_test;
using namespace velora::test_support;
using platform::robots_detail::Engine;

constexpr u32 W = MotionWorld::kWork;
constexpr float kPi = 3.1415927f;

// A motion whose bone `bone` has translation keys (at frames 0 and 60).
MotionSpec translated(std::uint16_t bone, std::array<float, 3> at) {
    MotionSpec m;
    BoneTracksSpec b;
    b.bone = bone;
    for (int k = 0; k < 3; ++k) b.tracks[k] = keys({{0, at[k]}, {60, at[k]}});
    m.bones = {b};
    return m;
}

void evaluate(MotionWorld& w, float frame = 0, bool blending = false, float factor = 0) {
    w.engine().calc_bones(W, frame, blending, factor);
}

TEST(RobotBoneEval, ScaleWithinAHundredthOfOneIsNotApplied) {
    // Each axis alone off by more than a hundredth applies all three.
    const struct {
        std::array<float, 3> scale;
        std::array<float, 3> diagonal;
    } cases[] = {{{1.0f, 1.009f, 0.995f}, {1.0f, 1.0f, 1.0f}},
                 {{1.02f, 1.0f, 1.0f}, {1.02f, 1.0f, 1.0f}},
                 {{1.005f, 1.011f, 0.995f}, {1.005f, 1.011f, 0.995f}},
                 {{1.005f, 1.009f, 0.98f}, {1.005f, 1.009f, 0.98f}}};
    for (const auto& k : cases) {
        MotionWorld w;
        BoneSetSpec set;
        set.bones.resize(1);
        set.bones[0].rest = {0, 0, 0, 0, 0, 0, k.scale[0], k.scale[1], k.scale[2]};
        w.skeleton(set);
        evaluate(w);
        const auto m = w.matrix(w.bone(0));
        EXPECT_EQ((std::array<float, 3>{m[0], m[5], m[10]}), k.diagonal) << k.scale[1] << " " << k.scale[2];
    }
}

TEST(RobotBoneEval, PlainBonesChainTheirMatrices) {
    MotionWorld w;
    BoneSetSpec set;
    set.bones.resize(3);
    set.bones[0].children = {1};
    set.bones[0].rest = {1, 0, 0, 0, 0, 0, 1, 1, 1};
    set.bones[1].children = {2};
    set.bones[1].rest = {0, 2, 0, 0, 0, 0, 1, 1, 1};
    set.bones[2].kind = 4;  // a rest-translation bone
    set.bones[2].rest = {0, 0, 3, 0, 0, 0, 1, 1, 1};
    w.skeleton(set);
    evaluate(w);
    const auto m = w.matrix(w.bone(2));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(w.vec(w.bone(2) + 732), (std::array<float, 3>{0, 0, 3}));
}

// A limb: root (kind 2, chain 2) -> upper (b2) -> lower (b3, length K) ->
// end (b4, length L, its translation animated as the target).
struct LimbWorld {
    MotionWorld w;
    void build(std::array<float, 3> target, std::uint8_t bend = 0) {
        BoneSetSpec set;
        set.bones.resize(4);
        set.bones[0].kind = 2;
        set.bones[0].chain = 2;
        set.bones[0].children = {1};
        set.bones[1].kind = 3;
        set.bones[1].children = {2};
        set.bones[2].kind = 3;
        set.bones[2].chain = bend;
        set.bones[2].rest = {2, 0, 0, 0, 0, 0, 1, 1, 1};
        set.bones[2].children = {3};
        set.bones[3].rest = {3, 0, 0, 0, 0, 0, 1, 1, 1};
        w.skeleton(set);
        w.motions({translated(3, target)});
        ASSERT_EQ(platform::rob_motion_set_motion_4f2280(*w.ctx, W, 0), 1u);
    }
};
struct Limb : ::testing::Test, LimbWorld {};

TEST_F(Limb, ATargetBeyondReachStretchesTheLimb) {
    build({10, 0, 0});
    evaluate(w);
    const auto upper = w.matrix(w.bone(1)), lower = w.matrix(w.bone(2));
    EXPECT_FLOAT_EQ(upper[0], 1.0f) << "c1 = 1: the upper bone points at the target";
    EXPECT_NEAR(lower[12], 2.0f, 1e-6) << "the lower joint at K along x";
    EXPECT_NEAR(lower[13], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(lower[0], 1.0f) << "c2 = -1: the lower bone continues straight";
}

// A reachable target at D = 4 from the upper joint, with K = 2 and L = 3:
// c1 = (D D + K K - L L) / (2 K D) = 11/16 and c2 = (K K + L L - D D) / (2 K L)
// = -1/4, each sine negated by its bend flag (s1 when 0, s2 when 1). The aim
// at a point on x is the unit matrix, so the upper bone is the z rotation
// (c1, s1) itself and the lower one the rotation (-c2, s2) times it, placed
// K along the upper bone. Every product and sum below is exact in double, so
// each element rounds once, as the x87 gives it.
TEST(RobotBoneEval, AReachableTargetBendsTheLimbEachWay) {
    const double D = 4, K = 2, L = 3;
    const float c1 = static_cast<float>((D * D + K * K - L * L) / (K * D * 2));
    const float c2 = static_cast<float>((K * K + L * L - D * D) / (K * L * 2));
    ASSERT_EQ(c1, 0.6875f);
    ASSERT_EQ(c2, -0.25f);
    const float sine1 = static_cast<float>(std::sqrt(1.0 - double(c1) * c1));
    const float sine2 = static_cast<float>(std::sqrt(1.0 - double(c2) * c2));
    for (std::uint8_t bend : {0, 1}) {
        SCOPED_TRACE(int(bend));
        LimbWorld limb;
        limb.build({4, 0, 0}, bend);
        MotionWorld& w = limb.w;
        evaluate(w);
        const double s1 = bend == 0 ? -sine1 : sine1, s2 = bend == 1 ? -sine2 : sine2;
        auto f = [](double v) { return static_cast<float>(v); };
        const std::array<float, 16> upper = {c1, f(s1), 0, 0, f(-s1), c1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const std::array<float, 16> lower = {f(-c2 * double(c1) + s2 * -s1),
                                             f(-c2 * s1 + s2 * c1),
                                             0,
                                             0,
                                             f(-s2 * c1 + -c2 * -s1),
                                             f(-s2 * s1 + -c2 * double(c1)),
                                             0,
                                             0,
                                             0,
                                             0,
                                             1,
                                             0,
                                             f(K * c1),
                                             f(K * s1),
                                             0,
                                             1};
        const auto got_upper = w.matrix(w.bone(1)), got_lower = w.matrix(w.bone(2));
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(std::bit_cast<u32>(got_upper[i]), std::bit_cast<u32>(upper[i])) << "upper " << i;
            EXPECT_EQ(std::bit_cast<u32>(got_lower[i]), std::bit_cast<u32>(lower[i])) << "lower " << i;
        }
        // The lower bone ends on the target: its joint plus L along its x axis.
        EXPECT_NEAR(got_lower[12] + 3 * got_lower[0], 4.0f, 1e-5);
        EXPECT_NEAR(got_lower[13] + 3 * got_lower[1], 0.0f, 1e-5);
    }
}

TEST_F(Limb, AHeightCapHoldsTheTargetAndTheModeReadsZero) {
    build({1, 5, 0});
    w.m.put32(w.bone(3) + 828, 2);
    w.m.putf(w.bone(3) + 836, 1.5f);
    evaluate(w);
    EXPECT_EQ(w.vec(w.bone(3) + 720), (std::array<float, 3>{1, 1.5f, 0}));
    EXPECT_EQ(w.m.u32(w.bone(3) + 828), 0u);
    // A fixed target (mode 1).
    w.m.put32(w.bone(3) + 828, 1);
    w.put_vec(w.bone(3) + 832, {0, 0, 2});
    evaluate(w);
    EXPECT_EQ(w.vec(w.bone(3) + 720), (std::array<float, 3>{0, 0, 2}));
}

// Only mode 2 caps the animated target's height, and only from the cap up.
TEST(RobotBoneEval, OnlyModeTwoCapsTheTargetFromTheCapUp) {
    struct Case {
        const char* what;
        u32 mode;
        float y, cap, want;
    };
    const Case cases[] = {
        {"above the cap", 2, 5.0f, 1.5f, 1.5f},
        {"below the cap", 2, 1.25f, 1.5f, 1.25f},
        {"mode 0 above the cap", 0, 5.0f, 1.5f, 5.0f},
    };
    for (const Case& k : cases) {
        LimbWorld limb;
        limb.build({1, k.y, 0.5f});
        MotionWorld& w = limb.w;
        w.m.put32(w.bone(3) + 828, k.mode);
        w.put_vec(w.bone(3) + 832, {7.0f, k.cap, 9.0f});
        evaluate(w);
        const auto t = w.vec(w.bone(3) + 720);
        EXPECT_EQ(t[0], 1.0f) << k.what;
        EXPECT_EQ(std::bit_cast<u32>(t[1]), std::bit_cast<u32>(k.want)) << k.what;
        EXPECT_EQ(t[2], 0.5f) << k.what;
        EXPECT_EQ(w.m.u32(w.bone(3) + 828), 0u) << k.what;
    }
}

TEST_F(Limb, ATargetAtTheUpperJointGivesTheIeeeResult) {
    build({0, 0, 0});
    evaluate(w);
    EXPECT_TRUE(std::isnan(w.matrix(w.bone(1))[0])) << "0/0 as the x87 gives it, no trap";
}

TEST(RobotBoneEval, AnAimTurnsXTowardItsTargetAndAZAxisTargetGivesTheIeeeResult) {
    auto aimed = [](std::array<float, 3> target) {
        MotionWorld w;
        BoneSetSpec set;
        set.bones.resize(3);
        set.bones[0].kind = 2;
        set.bones[0].chain = 1;
        set.bones[0].children = {1};
        set.bones[1].kind = 3;
        set.bones[1].children = {2};
        w.skeleton(set);
        w.motions({translated(2, target)});
        EXPECT_EQ(platform::rob_motion_set_motion_4f2280(*w.ctx, W, 0), 1u);
        evaluate(w);
        return w.matrix(w.bone(1));
    };
    EXPECT_TRUE(std::isnan(aimed({0, 0, 4})[0]));
    const auto m = aimed({0, 3, 0});
    EXPECT_NEAR(m[0], 0.0f, 1e-6);
    EXPECT_NEAR(m[1], 1.0f, 1e-6);
}

TEST(RobotBoneEval, BlendFactorsZeroAndOneGiveTheSavedPoseAndTheMotion) {
    for (u32 height_bone : {0u, 5u}) {
        MotionWorld w;
        BoneSetSpec set;
        set.bones.resize(1);
        set.bones[0].rest = {4, 6, 8, 0.1f, 0.2f, 0.3f, 1, 1, 1};
        w.skeleton(set);
        w.m.put32(0x85B2E0, height_bone);
        w.m.put32(0x85B2E4, 9);
        w.m.put32(0x85B2B8, 9);
        w.m.put32(0x85B2C0, 9);
        w.put_vec(w.bone(0) + 780, {1, 2, 3});
        w.put_vec(w.bone(0) + 792, {0.0f, 0.0f, 0.5f});
        w.put_vec(w.bone(0) + 804, {2, 2, 2});
        evaluate(w, 0, true, 0.0f);
        EXPECT_EQ(w.vec(w.bone(0) + 732), (std::array<float, 3>{1, 2, 3})) << height_bone;
        EXPECT_EQ(w.vec(w.bone(0) + 756), (std::array<float, 3>{2, 2, 2}));
        const auto r0 = w.vec(w.bone(0) + 744);
        EXPECT_NEAR(r0[2], 0.5f, 1e-6);
        EXPECT_NEAR(r0[0], 0.0f, 1e-6);
        evaluate(w, 0, true, 1.0f);
        EXPECT_EQ(w.vec(w.bone(0) + 732), (std::array<float, 3>{4, 6, 8}));
        const auto r1 = w.vec(w.bone(0) + 744);
        EXPECT_NEAR(r1[0], 0.1f, 1e-6);
        EXPECT_NEAR(r1[1], 0.2f, 1e-6);
        EXPECT_NEAR(r1[2], 0.3f, 1e-6);
        EXPECT_EQ(w.m.u32(0x85B2E8), 0u) << "the mode word comes back";
    }
}

// Halfway through a blend each of translation, rotation and scale moves
// halfway from the saved pose, once; the saved pose and the words after
// it are read, never written.
TEST(RobotBoneEval, AHalfwayBlendMovesEachPartOnceAndKeepsTheSavedPose) {
    MotionWorld w;
    BoneSetSpec set;
    set.bones.resize(1);
    set.bones[0].rest = {4, 6, 8, 0.1f, 0, 0, 3, 5, 7};
    w.skeleton(set);
    for (const u32 bone : {0x85B2E0u, 0x85B2E4u, 0x85B2B8u, 0x85B2C0u}) w.m.put32(bone, 9);
    w.put_vec(w.bone(0) + 768, {-1.5f, -2.5f, -3.5f});
    w.put_vec(w.bone(0) + 780, {2, 2, 2});
    w.put_vec(w.bone(0) + 792, {0, 0, 0});
    w.put_vec(w.bone(0) + 804, {1, 1, 1});
    const GuestDiff saved(w.m, GuestRanges{{{w.bone(0) + 768, 48}}});
    evaluate(w, 0, true, 0.5f);
    EXPECT_EQ(w.vec(w.bone(0) + 732), (std::array<float, 3>{3, 4, 5}));
    EXPECT_EQ(w.vec(w.bone(0) + 756), (std::array<float, 3>{2, 3, 4}));
    const auto r = w.vec(w.bone(0) + 744);
    EXPECT_NEAR(r[0], 0.05f, 1e-5);
    EXPECT_NEAR(r[1], 0.0f, 1e-6);
    EXPECT_NEAR(r[2], 0.0f, 1e-6);
    EXPECT_TRUE(saved.wrote(GuestWrites{}));
}

TEST(RobotBoneEval, TheHeightBoneMovesWithTheSquareOfTheFactor) {
    MotionWorld w;
    BoneSetSpec set;
    set.bones.resize(1);
    set.bones[0].rest = {0, 8, 0, 0, 0, 0, 1, 1, 1};
    w.skeleton(set);
    w.m.put32(0x85B2E0, 0);
    evaluate(w, 0, true, 0.5f);
    EXPECT_EQ(w.vec(w.bone(0) + 732)[1], 2.0f) << "8 x 0.5 x 0.5";
}

TEST(RobotBoneEval, EulerExtractionTakesEachBranch) {
    auto rotation = [](float x, float y, float z) {
        MotionWorld w;
        driving::pc_matrix_push_unit(w.stack);
        driving::pc_matrix_rotate_z(w.stack, z);
        driving::pc_matrix_rotate_y(w.stack, y);
        driving::pc_matrix_rotate_x(w.stack, x);
        return platform::robots_detail::current(w.stack);
    };
    struct Case {
        const char* what;
        std::array<float, 16> m;
        std::array<float, 3> want;
    };
    std::array<float, 16> m10_zero{};
    m10_zero[6] = 1.0f;   // m10 = 0, m6 != 0
    m10_zero[2] = 0.0f;
    m10_zero[8] = 1.0f;
    m10_zero[9] = 0.0f;
    std::array<float, 16> both_zero{};
    both_zero[2] = 1.0f;  // m10 = m6 = 0, m2 > 0
    both_zero[4] = 0.0f;
    both_zero[5] = 1.0f;
    const Case cases[] = {
        {"general", rotation(0.3f, 0.2f, 0.1f), {0.3f, 0.2f, 0.1f}},
        {"a z turn past pi/2", rotation(0.0f, 0.0f, 2.5f), {0.0f, 0.0f, 2.5f}},
        {"m10 = 0", m10_zero, {kPi / 2, 0.0f, kPi / 2}},
        {"m10 = m6 = 0", both_zero, {0.0f, -kPi / 2, 0.0f}},
    };
    for (const Case& k : cases) {
        float out[3];
        Engine::angles_519ce0(out, k.m);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], k.want[i], 2e-6) << k.what << " " << i;
    }
}

TEST(RobotBoneEval, TheYawBonesRotationIsSavedRelativeToTheYaw) {
    MotionWorld w;
    BoneSetSpec set;
    set.bones.resize(1);
    set.bones[0].rest = {0, 0, 0, 0, 7.5f, 0, 1, 1, 1};
    w.skeleton(set);
    w.m.put32(0x85B2E0, 9);
    w.m.put32(0x85B2E4, 0);
    w.m.putf(0x85B2C4, 0.5f);
    evaluate(w);
    w.engine().save_rotation(w.bone(0));
    EXPECT_EQ(w.m.f32(w.bone(0) + 796), (driving::X87(7.0f) - driving::X87(6.2831855f)).stored());
    // An infinite angle is not turned for ever.
    w.m.putf(w.bone(0) + 748, std::numeric_limits<float>::infinity());
    w.engine().save_rotation(w.bone(0));
    EXPECT_EQ(w.m.f32(w.bone(0) + 796), kPi);
    // Below -pi it turns up by whole turns, and -inf is not turned for ever.
    w.m.putf(w.bone(0) + 748, -7.5f);
    w.engine().save_rotation(w.bone(0));
    EXPECT_EQ(w.m.f32(w.bone(0) + 796), (driving::X87(-8.0f) + driving::X87(6.2831855f)).stored());
    w.m.putf(w.bone(0) + 748, -std::numeric_limits<float>::infinity());
    w.engine().save_rotation(w.bone(0));
    EXPECT_EQ(w.m.f32(w.bone(0) + 796), kPi);
}

// The saved target is taken back out of the yaw's turn, except for the
// translation and rotation bones (and under no yaw at all); a quarter turn
// swaps the x and z sizes and keeps y.
TEST(RobotBoneEval, TheSavedTargetIsTurnedBackByTheYawOutsideTheRootBones) {
    struct Case {
        const char* what;
        float yaw;
        u32 translation_bone, rotation_bone;
        float x;  // the target's x
        bool turned;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a quarter yaw", kPi / 2, 9, 8, 1.5f, true},
        {"no yaw", 0.0f, 9, 8, 1.5f, false},
        // A turn by nothing would still spoil an infinite x (inf times 0).
        {"no yaw, an infinite x", 0.0f, 9, 8, inf, false},
        {"the translation bone", kPi / 2, 3, 8, 1.5f, false},
        {"the rotation bone", kPi / 2, 9, 3, 1.5f, false},
    };
    for (const Case& k : cases) {
        MotionWorld w;
        BoneSetSpec set;
        set.bones.resize(1);
        w.skeleton(set);
        const u32 b = w.bone(0);
        w.m.put32(b + 824, 3);
        w.m.put32(0x85B2C0, k.translation_bone);
        w.m.put32(0x85B2B8, k.rotation_bone);
        w.m.putf(0x85B2C4, k.yaw);
        w.put_vec(0x85B2D4, {0.5f, -0.25f, 0.75f});
        w.put_vec(b + 720, {k.x, 1.75f, 3.75f});
        const GuestDiff diff(w.m, GuestRanges{{{b, 840}, {0x85B2B8, 52}}});
        w.engine().save_ik_target(b);
        const auto t = w.vec(b + 768);
        EXPECT_EQ(t[1], 2.0f) << k.what;
        if (k.turned) {
            EXPECT_NEAR(std::fabs(t[0]), 3.0f, 1e-6) << k.what;
            EXPECT_NEAR(std::fabs(t[2]), 1.0f, 1e-6) << k.what;
        } else {
            EXPECT_EQ(t, (std::array<float, 3>{k.x - 0.5f, 2.0f, 3.0f})) << k.what;
        }
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(b + 768, t[0]).f32(b + 772, t[1]).f32(b + 776, t[2]))) << k.what;
    }
}

// The translation bone's saved translation is taken back out of the root
// offset and the yaw; the height bone's, and any other bone's, is copied.
TEST(RobotBoneEval, OnlyTheTranslationBoneSavesItsTranslationOutsideTheRoot) {
    struct Case {
        const char* what;
        u32 height_bone, translation_bone;
        bool moved;
    };
    const Case cases[] = {
        {"the translation bone", 9, 3, true},
        {"also the height bone", 3, 3, false},
        {"another bone", 9, 8, false},
    };
    for (const Case& k : cases) {
        MotionWorld w;
        BoneSetSpec set;
        set.bones.resize(1);
        w.skeleton(set);
        const u32 b = w.bone(0);
        w.m.put32(b + 824, 3);
        w.m.put32(0x85B2E0, k.height_bone);
        w.m.put32(0x85B2C0, k.translation_bone);
        w.m.put32(0x85B2E4, 7);
        w.m.put32(0x85B2B8, 6);
        w.m.putf(0x85B2C4, 0.0f);
        w.put_vec(0x85B2D4, {0.5f, -0.25f, 0.75f});
        w.put_vec(b + 732, {4.0f, 6.5f, -8.0f});
        w.engine().save_519e60(b);
        const auto t = w.vec(b + 780);
        if (k.moved) EXPECT_EQ(t, (std::array<float, 3>{3.5f, 6.75f, -8.75f})) << k.what;
        else EXPECT_EQ(t, (std::array<float, 3>{4.0f, 6.5f, -8.0f})) << k.what;
    }
}

TEST(RobotBoneEval, ACyclicChildListFailsFast) {
    struct Case {
        const char* what;
        BoneSetSpec set;
    };
    BoneSetSpec cycle;
    cycle.bones.resize(2);
    cycle.bones[0].children = {1};
    cycle.bones[1].children = {0};
    BoneSetSpec fan;  // every bone lists the next one twice: 2^40 visits
    fan.bones.resize(40);
    for (std::uint16_t i = 0; i + 1 < 40; ++i) fan.bones[i].children = {static_cast<std::uint16_t>(i + 1),
                                                                        static_cast<std::uint16_t>(i + 1)};
    const Case cases[] = {{"a cycle", cycle}, {"a fan of shared children", fan}};
    for (const Case& k : cases) {
        MotionWorld w;
        w.skeleton(k.set);
        const auto start = std::chrono::steady_clock::now();
        try {
            evaluate(w);
            ADD_FAILURE() << k.what << ": no fault";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "rob motion: bone walk outside the bone tree") << k.what;
        }
        try {
            platform::rob_motion_connect_4f2320(*w.ctx, W, 0, 0.0f, 5.0f);
            ADD_FAILURE() << k.what << ": the save walk did not fault";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "rob motion: bone walk outside the bone tree") << k.what;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << k.what;
    }
}

}  // namespace
