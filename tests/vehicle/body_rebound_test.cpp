#include "support/guest_ranges.h"
#include "tests/bridge/x87_oracle.h"
#include "tests/support/thrown.h"
#include "tests/vehicle/block_writes.h"
#include "tests/vehicle/body_pass_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using test_support::thrown;

float length(CourseProbe v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The body's rotation turned about y by `radians` on a stack of its own, as
// the matrix routines turn it, stated over `body` wherever it changes.
void turned_body_writes(BlockWrites& body, float radians) {
    std::vector<std::uint8_t> turned = body.before;
    std::array<std::uint8_t, 256> scratch{};
    PcMatrixStack own{scratch.data(), scratch.size(), 0, 0, 4};
    pc_matrix_unit_rotation(own);
    pc_matrix_rotate_y(own, radians);
    pc_matrix_multiply_current(own, Bytes(turned.data() + 16, 64));
    pc_matrix_store_rotation(own, Bytes(turned.data() + 16, 64));
    for (std::uint32_t i = 16; i < 80; ++i) body.u8(i, turned[i]);
}

// The velocity's x and z as the call left them (each row checks them
// against its own figures), stated as written.
void written_velocity(BlockWrites& body, Bytes phys) { body.f32(92, phys.f32(92)).f32(100, phys.f32(100)); }

TEST(Rebound, FrameCounters) {
    struct Case {
        const char* what;
        std::uint8_t frames, rest;
        std::uint8_t frames_after, rest_after;
        std::uint32_t done;  // car +3472
    };
    const Case cases[] = {
        {"resting", 0, 5, 0, 4, 0},
        {"at rest", 0, 0, 0, 0, 0},
        {"two frames left", 2, 36, 1, 36, 0},
        {"the last frame", 1, 36, 0, 36, 60},
    };
    for (const Case& k : cases) {
        PassRig r;
        put_u8(r.car(), 643, k.frames);
        put_u8(r.car(), 644, k.rest);
        r.car().put32(76, 9);
        write_vec(r.phys(), 192, {1, 2, 3});
        write_vec(r.phys(), 204, {4, 5, 6});
        write_vec(r.phys(), 104, {1, 2, 3});
        BlockWrites car(r.c.car), body(r.c.phys);
        const test_support::GuestDiff car_diff(r.c.car, 0), body_diff(r.c.phys, 0);
        reb_pl_body_4a62e0(r.car(), r.phys(), r.road, r.stages);
        // Resting: the rest count alone. Running (mode 0, the base): the
        // counters, the word at 76, the end mark on the last frame; the
        // velocity turned to heading 0 at no speed (both parts -0), the two
        // extra accelerations cleared, the torque's part along the ground
        // normal (0, 1, 0) dropped.
        car.u8(643, k.frames_after).u8(644, k.rest_after).u32(3472, k.done);
        const bool ran = k.frames != 0;
        if (ran) {
            car.u32(76, 0);
            body.f32(92, -0.0f).f32(100, -0.0f).f32(108, 0.0f);
            for (std::uint32_t at = 192; at < 216; at += 4) body.f32(at, 0.0f);
        }
        EXPECT_TRUE(car_diff.wrote(car.w)) << k.what;
        EXPECT_TRUE(body_diff.wrote(body.w)) << k.what;
        EXPECT_EQ(r.stack().depth, 0) << k.what;
    }
}

TEST(Rebound, BaseTurnsTheVelocityAndSpinsByAThirtieth) {
    struct Case {
        std::int16_t spin;
        int turn;
    };
    const Case cases[] = {{29, 0}, {-29, 0}, {30, 1}, {-30, -1}, {59, 1}, {300, 10}, {-3000, -100}};
    for (const Case& k : cases) {
        PassRig r;
        put_angle(r.car(), 646, 0x4000);
        put_angle(r.car(), 648, k.spin);
        write_vec(r.phys(), 92, {3, 7, 4});
        BlockWrites body(r.c.phys);
        const test_support::GuestDiff car_diff(r.c.car, 0), body_diff(r.c.phys, 0);
        reb_pl_body_base_4a0200(r.car(), r.phys(), r.stack());
        const CourseProbe v = read_vec(r.phys(), 92);
        EXPECT_NEAR(heading_of(v), 0x4000, 1) << k.spin;
        EXPECT_NEAR(std::hypot(v.x, v.z), 5.0f, 1e-5f) << k.spin;
        EXPECT_EQ(body_yaw(r.phys()), k.turn) << k.spin;
        // The velocity's y kept; the body turned by the spin's thirtieth,
        // not at all below it.
        written_velocity(body, r.phys());
        if (k.turn != 0) turned_body_writes(body, static_cast<float>(k.spin / 30) * 9.58738019107841e-05f);
        EXPECT_TRUE(body_diff.wrote(body.w)) << k.spin;
        EXPECT_TRUE(car_diff.wrote({})) << k.spin;
    }
}

// The base routine's velocity word for word, against the host's own x87
// unit: the angle to radians and the root at single precision, the sine and
// cosine by fsin and fcos, each product with the speed rounded once.
TEST(Rebound, BaseVelocityBitForBit) {
    using test_x87::host_x87;
    using test_x87::Op;
    const std::int16_t heading = 0x1250;  // where narrowing the sine or cosine first shows
    const CourseProbe v{3.3f, 7.0f, -4.1f};
    PassRig r;
    put_angle(r.car(), 646, heading);
    write_vec(r.phys(), 92, {v.x, v.y, v.z});
    reb_pl_body_base_4a0200(r.car(), r.phys(), r.stack());

    const float sum = v.x * v.x + v.z * v.z;
    const double h = static_cast<float>(host_x87(Op::sqrt, sum, 0.0));
    const double theta = static_cast<float>(host_x87(Op::mul, heading, 9.58738019107841e-05));
    const double s = static_cast<double>(test_x87::host_fsin(theta));
    const double c = static_cast<double>(test_x87::host_fcos(theta));
    const float x = -static_cast<float>(host_x87(Op::mul, s, h));
    const float z = -static_cast<float>(host_x87(Op::mul, c, h));
    const CourseProbe out = read_vec(r.phys(), 92);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out.x), std::bit_cast<std::uint32_t>(x)) << out.x << " " << x;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out.y), std::bit_cast<std::uint32_t>(v.y));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(out.z), std::bit_cast<std::uint32_t>(z)) << out.z << " " << z;
}

TEST(Rebound, BaseStopsTurningNearTheReferenceYaw) {
    struct Case {
        const char* what;
        std::uint32_t state;
        std::int16_t yaw, reference;
        bool turns;
    };
    const Case cases[] = {
        {"no state bit", 0, 0, 0, true},
        {"state bit, same yaw", 0x2, 100, 100, false},
        {"high state bit, 2047 apart", 0x00100000, 2047, 0, false},
        {"state bit, 2048 apart", 0x2, -2048, 0, true},
        {"state bit, across the half turn", 0x2, 32767, -32768, false},
        {"other bits only", 0x1, 0, 0, true},
    };
    for (const Case& k : cases) {
        PassRig r;
        r.car().put32(580, k.state);
        put_angle(r.car(), 46, k.yaw);
        put_angle(r.car(), 660, k.reference);
        put_angle(r.car(), 648, 300);
        reb_pl_body_base_4a0200(r.car(), r.phys(), r.stack());
        EXPECT_EQ(body_yaw(r.phys()) != 0, k.turns) << k.what;
    }
}

// A rebound along the road (mode 2) on the straight course: road and
// target headings 0, the target point 2 units to the right of the car.
struct AlongRig : PassRig {
    AlongRig(std::uint8_t frames, float kept) {
        put_u8(car(), 643, frames);
        car().put32(656, 2);
        car().putf(652, kept);
        write_vec(car(), 3420, {2.0f, 0.0f, -10.0f});
    }
};

TEST(Rebound, AlongTheRoadKeepsTheSpeedAndStepsSideways) {
    struct Case {
        std::uint8_t frames;
        float kept;
        float side;  // units a frame toward the target
    };
    // K >= 2: len = 2 x 1.5 / K; the kept speed fills up along the road.
    const Case cases[] = {{30, 0.5f, 0.1f}, {3, 1.5f, 1.0f}, {2, 1.0f, 1.5f}, {1, 3.0f, 2.0f}, {1, 1.0f, 2.0f}};
    for (const Case& k : cases) {
        AlongRig r(k.frames, k.kept);
        BlockWrites car(r.c.car), body(r.c.phys);
        const test_support::GuestDiff car_diff(r.c.car, 0), body_diff(r.c.phys, 0);
        reb_pl_body_4a62e0(r.car(), r.phys(), r.road, r.stages);
        const CourseProbe v = read_vec(r.phys(), 92);
        EXPECT_NEAR(v.x, k.side * 60.2f, 1e-3f) << int(k.frames) << " " << k.kept;
        EXPECT_NEAR(length(v), std::max(k.kept, k.side) * 60.2f, 1e-3f) << int(k.frames) << " " << k.kept;
        EXPECT_EQ(v.y, 0.0f);
        // The frame count, the end mark on the last frame, the velocity; the
        // target heading is the car's, so the body does not turn.
        car.u8(643, static_cast<std::uint8_t>(k.frames - 1)).u32(3472, k.frames == 1 ? 60 : 0);
        EXPECT_TRUE(car_diff.wrote(car.w)) << int(k.frames) << " " << k.kept;
        written_velocity(body, r.phys());
        EXPECT_TRUE(body_diff.wrote(body.w)) << int(k.frames) << " " << k.kept;
    }
}

TEST(Rebound, TurnTowardTheTargetInTwoRoundedHalves) {
    struct Case {
        std::int16_t target, yaw;
        std::uint8_t frames;
        int turn;
    };
    // q1 = d / K, q2 = (d - q1) / K, both truncated toward zero.
    const Case cases[] = {{300, 0, 3, 166}, {-300, 0, 3, -166}, {1, 0, 1, 1},   {100, 0, 30, 6},
                          {29, 0, 30, 0},   {0, -40, 2, 30},     {-32768, 32767, 1, 1}};
    for (const Case& k : cases) {
        AlongRig r(k.frames, 0.0f);
        put_angle(r.car(), 3406, k.target);
        put_angle(r.car(), 3404, k.target);
        put_angle(r.car(), 46, k.yaw);
        reb_pl_body_4a62e0(r.car(), r.phys(), r.road, r.stages);
        EXPECT_EQ(body_yaw(r.phys()), k.turn) << k.target << " " << k.yaw << " " << int(k.frames);
    }
}

TEST(Rebound, VelocityOnlyFlagFallsBackToTheBaseForGood) {
    for (std::uint32_t mode : {1u, 2u}) {
        PassRig r;
        put_u8(r.car(), 643, 5);
        r.car().put32(656, mode);
        r.car().put32(4, 1u << 16);
        put_angle(r.car(), 646, 0x4000);
        write_vec(r.phys(), 92, {0, 0, -5});
        reb_pl_body_4a62e0(r.car(), r.phys(), r.road, r.stages);
        EXPECT_EQ(r.car().u32(656), 0u) << mode;
        EXPECT_NEAR(heading_of(read_vec(r.phys(), 92)), 0x4000, 1) << mode;
    }
}

// A rebound toward the road (mode 1), one frame left, moving along the
// road at `speed` units a frame; the target point `offset` to the side.
struct TowardRig : PassRig {
    TowardRig(float speed, float offset) {
        put_u8(car(), 643, 1);
        car().put32(656, 1);
        write_vec(phys(), 92, {0, 0, -speed * 60.2f});
        write_vec(car(), 3420, {offset, 0.0f, -10.0f});
    }
    void run() { reb_pl_body_4a62e0(car(), phys(), road, stages); }
};

TEST(Rebound, TowardTheRoadOnTheLastFrameMovesTheWholeWayWithinOneFramesTravel) {
    struct Case {
        float speed, offset;
        float moved;
    };
    const Case cases[] = {{1.0f, 0.5f, 0.5f}, {1.0f, -0.75f, -0.75f}, {0.25f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    for (const Case& k : cases) {
        TowardRig r(k.speed, k.offset);
        r.run();
        EXPECT_NEAR(r.phys().f32(64), k.moved, 1e-5f) << k.speed << " " << k.offset;
        EXPECT_NEAR(r.phys().f32(72), 0.0f, 1e-5f) << k.speed << " " << k.offset;
    }
}

TEST(Rebound, TowardTheRoadChoosesItsHeading) {
    struct Case {
        const char* what;
        std::int16_t target, road;
        float lateral;
        std::int16_t heading;  // car +646 after one last frame: a - c / 2
    };
    const Case cases[] = {
        {"target far, same side as the offset", 3000, 0, 1.0f, 1500},
        {"target far, opposite the offset: the road heading", 3000, 0, -1.0f, 0},
        {"target near, opposite the offset", 1000, 0, -1.0f, 500},
        {"1024 apart, opposite: kept", 1024, 0, -1.0f, 512},
        {"1025 apart, opposite: the road heading", -1025, 0, 1.0f, 0},
        {"a - c / 2 wraps across the half turn", -32500, 31500, 1.0f, 32268},
    };
    for (const Case& k : cases) {
        TowardRig r(1.0f, 0.0f);
        put_angle(r.car(), 3406, k.target);
        put_angle(r.car(), 3404, k.road);
        r.car().putf(620, k.lateral);
        r.run();
        EXPECT_EQ(r.car().i16(646), k.heading) << k.what;
    }
}

// On stages 28 and 18 a car on the main road whose rebound came from a crash
// (+4 bit 17) turns its body toward the target heading in the last 22
// frames and ends the rebound there (mode 0), its velocity already turned.
// (Off the main road the rig has no course to look the road up on.)
TEST(Rebound, StagesTwentyEightAndEighteenTurnTheCrashedCarInItsLastFrames) {
    struct Case {
        const char* what;
        std::uint32_t stage, course_type, flags;
        std::uint8_t frames;
        bool quick;
        int yaw;  // the body's yaw after a quick turn: d / K, then the rest / K
    };
    const Case cases[] = {
        {"stage 28, 22 frames left", 28, 0, 1u << 17, 22, true, 100 + 95},
        {"stage 18, 1 frame left: the whole way", 18, 0, 1u << 17, 1, true, 2200},
        {"stage 18, 23 frames left", 18, 0, 1u << 17, 23, false, 0},
        {"stage 27", 27, 0, 1u << 17, 5, false, 0},
        {"stage 19", 19, 0, 1u << 17, 5, false, 0},
        {"stage 28 without the crash bit", 28, 0, 1u << 18, 5, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TowardRig r(1.0f, 0.5f);
        r.fallback.view().put32(0, k.stage);
        r.car().put32(92, k.course_type);
        r.car().put32(4, k.flags);
        put_u8(r.car(), 643, k.frames);
        put_angle(r.car(), 3406, 2200);
        put_angle(r.car(), 3404, 0);
        r.run();
        EXPECT_EQ(r.car().u32(656), k.quick ? 0u : 1u);
        EXPECT_EQ(r.car().data[643], k.frames - 1);
        if (k.quick) { EXPECT_EQ(body_yaw(r.phys()), k.yaw); }
    }
}

TEST(Rebound, FailuresLeaveTheStackPushed) {
    struct Case {
        const char* what;
        std::uint32_t mode;
        std::function<void(PassRig&)> spoil;
        std::string text;
    };
    const Case cases[] = {
        {"no stage descriptor", 1, [](PassRig& r) { r.stages.default_descriptor = Bytes(); },
         "PC field outside view (+0/4 of 0)"},
        {"no course tables on a branch course", 2, [](PassRig& r) { r.road.tables = nullptr; r.car().put32(92, 1); },
         "PcRoadInfoContext.tables is null"},
    };
    for (const Case& k : cases) {
        PassRig r;
        put_u8(r.car(), 643, 3);
        r.car().put32(656, k.mode);
        k.spoil(r);
        EXPECT_EQ(thrown<std::exception>([&] { reb_pl_body_4a62e0(r.car(), r.phys(), r.road, r.stages); }), k.text)
            << k.what;
        EXPECT_GE(r.stack().depth, 1) << k.what;
    }
}

TEST(Rebound, NoFramesLeftIsRefusedByTheRoutinesThatDivideByThem) {
    for (int which = 0; which < 2; ++which) {
        PassRig r;
        r.car().put32(656, 2 - which);
        const std::string text = thrown<std::domain_error>([&] {
            if (which == 0)
                reb_pl_body_sub3_4a08f0(r.car(), r.phys(), r.road);
            else
                reb_pl_body_sub2_4a0320(r.car(), r.phys(), r.road, r.stages);
        });
        EXPECT_EQ(text, "rebound turn with no rebound frames left") << which;
        EXPECT_EQ(body_yaw(r.phys()), 0);
    }
}

// A branch course of three polygons of key 0, the first opening a block
// that the second closes: the second road (101) skips the first polygon, so
// the two roads' centres at length 0 lie at different z.
void admit_branch(PassRig& r) {
    test_support::CourseLanePlan layout;
    layout.runs.resize(3);
    for (auto& run : layout.runs) {
        run.quads = 1;
        run.key_step = 0;
    }
    r.f.admit(1, layout);
    r.tables = r.f.tables();
    const Bytes polygons = r.tables.lanes[1].polygon_table;
    put_angle(polygons, 60, 0x400);
    put_angle(polygons, 64 + 60, 0x800);
}

TEST(Rebound, NearABranchStartTheNearerRoadIsTheTarget) {
    PassRig probe;
    admit_branch(probe);
    std::array<CourseProbe, 2> centre{};
    for (std::uint32_t k = 0; k < 2; ++k) {
        Buffer record(100), place(16);
        place.view().put32(0, 1);
        place.view().put32(4, 100 + k);
        ASSERT_EQ(pc_get_cs_road_info_by_cs_len(record.view(), place.view(), -1, probe.road), 1);
        centre[k] = read_vec(record.view(), 8);
    }
    ASSERT_NE(centre[0].z, centre[1].z);
    const float tie = (centre[0].z + centre[1].z) / 2;
    struct Case {
        const char* what;
        std::uint32_t type;
        std::int16_t length;
        float z;
        int chosen;  // -1: the fallback
    };
    const Case cases[] = {
        {"at the first road", 1, 0, centre[0].z, 0},
        {"at the second road", 1, 0, centre[1].z, 1},
        {"equally far: the first road", 1, 0, tie, 0},
        {"main course", 0, 0, centre[1].z, -1},
        {"past length 49", 1, 50, centre[1].z, -1},
    };
    for (const Case& k : cases) {
        PassRig r;
        admit_branch(r);
        r.car().put32(92, k.type);
        put_angle(r.car(), 100, k.length);
        write_vec(r.car(), 20, {centre[0].x + 0.5f, centre[0].y, k.z});
        const CourseProbe fallback{9, 9, 9};
        const CourseProbe got = r033_choose_rebound_delta(r.car(), r.road, fallback);
        const CourseProbe want = k.chosen < 0 ? fallback
                                              : sub_vec_x87(centre[static_cast<std::size_t>(k.chosen)],
                                                            read_vec(r.car(), 20));
        EXPECT_EQ(got.x, want.x) << k.what;
        EXPECT_EQ(got.z, want.z) << k.what;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
