#include "vehicle/course_surface.h"
#include "vehicle/display_matrix.h"
#include "vehicle/road_info.h"
#include "vehicle/stage_routes.h"
#include "vehicle/wrecker.h"

#include "support/guest_ranges.h"
#include "tests/support/course_builder.h"
#include "tests/vehicle/course_contexts.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {


using test_vehicle::Buffer;

void put16(Bytes v, std::size_t at, std::uint16_t value) {
    v.data[at] = static_cast<std::uint8_t>(value);
    v.data[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A car on the builder's standard course (runs 4 units long toward -z, keys
// 0..5; the last run is the flat top at 1.2), every context over one stack.
struct WreckRig : test_vehicle::CourseContexts {
    PcPlWreckerContext context{&advance, &road, &query, &display};
    Buffer car{4336}, physical{2048}, parameters{5628}, wheels{976};

    WreckRig() {
        admit(test_support::flat_and_sloped_lane(), 100);
        parameters.view().putf(2888, 0.4f);
        parameters.view().putf(2964, 0.5f);
        parameters.view().put32(5624, 0x5A5A);
        car.view().putf(20, 3.0f);
        car.view().putf(28, -9.0f);
    }
    void wreck(int frames) {
        pc_pl_wrecker(car.view(), physical.view(), parameters.view(), wheels.view(), frames, context);
    }
    void frame() { wrec_pl_body_4a0c70(car.view(), physical.view(), parameters.view(), wheels.view(), context); }
    Bytes c() { return car.view(); }
    struct Diffs {
        test_support::GuestDiff car, physical, parameters, wheels;
    };
    Diffs diffs() const { return {{car.bytes, 0}, {physical.bytes, 0}, {parameters.bytes, 0}, {wheels.bytes, 0}}; }
};

// One re-aiming frame of a delayed recovery: the countdown `b` it leaves
// and two cleared words of the car (with `more` of its writes), the cleared
// accumulator parts, the pull towards `target` from `at` (checked near
// d / b x 60.2^2, stated as written), the cleared velocity (its y kept for
// crash kinds 2 and 5, the pull's y cleared then) and the turn from `yaw`
// towards `heading`. Every field shows over the patterned physical work.
void expect_reaiming_frame(const WreckRig::Diffs& d, WreckRig& rig, std::int16_t b, CourseProbe target,
                           std::uint16_t heading, CourseProbe at, std::uint16_t yaw, bool keeps_y,
                           test_support::GuestWrites more) {
    more.u16(3432, static_cast<std::uint16_t>(b)).u16(3408, 0).u32(3396, 0);
    EXPECT_TRUE(d.car.wrote(more));
    const Bytes ph = rig.physical.view();
    test_support::GuestWrites physical;
    for (const std::uint32_t field : {108u, 116u, 124u, 84u, 204u, 212u}) physical.f32(field, 0.0f);
    const float pull[3] = {target.x - at.x, target.y - at.y, target.z - at.z};
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (keeps_y && i == 1) continue;
        const float want = pull[i] / static_cast<float>(b) * 3624.04f;
        EXPECT_NEAR(ph.f32(192 + 4 * i), want, std::fabs(want) * 1e-5f) << i;
        physical.f32(192 + 4 * i, ph.f32(192 + 4 * i));
    }
    if (keeps_y) physical.f32(196, 0.0f);
    for (const std::uint32_t v : {92u, 100u}) physical.f32(v, 0.0f);
    if (!keeps_y) physical.f32(96, 0.0f);
    const auto step = static_cast<std::int16_t>(static_cast<std::int16_t>(heading - yaw) / b);
    physical.f32(208, r034_wrec_angular_velocity(step));
    EXPECT_TRUE(d.physical.wrote(physical));
    EXPECT_TRUE(d.parameters.wrote({}));
    EXPECT_TRUE(d.wheels.wrote({}));
}

// The car's words a delayed frame clears and the physical work, patterned.
void pattern_for_a_frame(WreckRig& rig) {
    std::fill(rig.physical.bytes.begin(), rig.physical.bytes.end(), 0xC3);
    put16(rig.c(), 3408, 0xA5A5);
    rig.c().put32(3396, 0xA5A5A5A5u);
}

TEST(Wrecker, ImmediateRecoverySpeed) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        float old, carry;
        std::uint32_t speed_bits;
    };
    const Case cases[] = {
        {"kind 2 capped at 160 km/h", 2, 2.0f, 0.0f, 0x3F3CFFE8},
        {"kind 5 below the cap", 5, 0.5f, 0.0f, std::bit_cast<std::uint32_t>(0.5f * 0.67f)},
        {"other kinds stop, carrying half", 1, 2.0f, 0.5f, std::bit_cast<std::uint32_t>(1.0f)},
        {"full carry keeps the speed", 2, 2.0f, 1.0f, std::bit_cast<std::uint32_t>(2.0f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WreckRig rig;
        rig.c().put32(752, k.kind << 2);
        rig.c().putf(452, k.old);
        rig.c().putf(3508, k.carry);
        rig.wreck(1);
        EXPECT_EQ(rig.c().u32(452), k.speed_bits);
        EXPECT_EQ(rig.c().u32(376), k.speed_bits);
        const float v = std::bit_cast<float>(k.speed_bits) * 60.2f;
        EXPECT_EQ(rig.wheels.view().f32(212), v);
        EXPECT_EQ(rig.wheels.view().f32(244 * 3 + 216), v / 0.5f);
    }
}

TEST(Wrecker, ImmediateRecoveryPlacesTheCarOnTheRoad) {
    WreckRig rig;
    put16(rig.c(), 44, 0x1000);
    put16(rig.c(), 48, 0x0200);
    put16(rig.c(), 46, 0x3333);
    rig.c().put32(8, 0x1FF);
    rig.c().putf(452, 1.0f);
    rig.c().putf(3508, 1.0f);
    rig.wreck(1);
    EXPECT_EQ(rig.c().u16(44), 0xF000);
    EXPECT_EQ(rig.c().u16(380), 0xF000);
    EXPECT_EQ(rig.c().u16(48), 0xFE00);
    EXPECT_EQ(rig.c().u16(384), 0xFE00);
    EXPECT_EQ(rig.c().u16(46), 0);  // along the straight road
    EXPECT_EQ(rig.c().u32(8), 0x1FFu & ~0x140u);
    // Centre of the first run, dropped onto the ground.
    EXPECT_EQ(rig.c().f32(20), 0.0f);
    EXPECT_EQ(rig.c().f32(24), 0.0f);
    EXPECT_EQ(rig.c().f32(28), -2.0f);
    EXPECT_EQ(rig.c().f32(40), -1.0f);  // facing along the road at the kept speed
    EXPECT_EQ(rig.physical.view().f32(100), -60.2f);
    EXPECT_EQ(rig.c().u32(540), 0x5A5Au);
    EXPECT_EQ(rig.f.stack.depth, 0);
}

TEST(Wrecker, TwoFramesCountDownFromThree) {
    WreckRig rig;
    rig.c().putf(452, 1.0f);
    // The delayed branch: bit 6 of the recovery flags, the countdown from
    // three and its start, the target ten units on (beyond the last key: the
    // top run's centre at 1.2, heading along the road) and its road place.
    for (std::size_t at = 3432; at < 3468; ++at) rig.car.bytes[at] = 0xA5;
    {
        const auto d = rig.diffs();
        rig.wreck(2);
        EXPECT_TRUE(d.car.wrote(test_support::GuestWrites()
                                    .u32(8, 0x40)
                                    .u16(3432, 3)
                                    .u16(3434, 3)
                                    .f32(3436, 0.0f)
                                    .f32(3440, 1.2f)
                                    .f32(3444, -22.0f)
                                    .u16(3448, 0)
                                    .u32(3452, 0)
                                    .u32(3456, 0)
                                    .u32(3460, 10)
                                    .u32(3464, 0)));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_TRUE(d.wheels.wrote({}));
    }
    EXPECT_EQ(rig.c().i16(3432), 3);

    EXPECT_EQ(rig.c().i16(3434), 3);
    EXPECT_EQ(rig.c().u32(8) & 0x40u, 0x40u);
    // Ten units further along is beyond the last key: the top run's centre.
    EXPECT_EQ(rig.c().f32(3436), 0.0f);
    EXPECT_EQ(rig.c().f32(3444), -22.0f);
    EXPECT_EQ(rig.c().i16(3460), 10);
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        rig.frame();
        EXPECT_EQ(rig.c().i16(3432), 3 - frame);
        EXPECT_EQ(rig.c().u32(8) & 0x40u, 0x40u);
        EXPECT_LT(rig.physical.view().f32(200), 0.0f);  // pulled toward -z
        EXPECT_EQ(rig.c().f32(28), -9.0f);               // not placed yet
    }
    rig.frame();
    EXPECT_EQ(rig.c().i16(3432), 0);
    EXPECT_EQ(rig.c().u32(8) & 0x40u, 0u);
    EXPECT_EQ(rig.c().f32(28), -2.0f);  // the immediate recovery ran
    rig.c().putf(28, 7.0f);
    rig.frame();  // nothing left to count
    EXPECT_EQ(rig.c().f32(28), 7.0f);
}

// In the last three quarters of a delayed recovery on stages 18 and 28, a
// car on the main course whose state holds 0x20000 is sent to whichever end
// of its key's road is nearer. The course here comes back to key 0 (a loop's
// start and end): the first run's centre is at z -2, the last's at z -10,
// and the car at z -7 is nearer the last. Each row differs from the first in
// one condition; a row that is not retargeted keeps its target and heading.
TEST(Wrecker, LateRetargetToTheNearerEndOfTheRoad) {
    struct Case {
        const char* what;
        std::uint32_t stage;
        std::uint32_t type;
        std::uint32_t state;
        std::uint16_t left;  // frames left before this one: b is one less
        bool retargets;
    };
    const Case cases[] = {
        {"stage 28, three quarters left", 28, 0, 0x20000, 4, true},
        {"stage 18", 18, 0, 0x20000, 4, true},
        {"stage 27", 27, 0, 0x20000, 4, false},
        {"stage 19", 19, 0, 0x20000, 4, false},
        {"a course type above 16 bits", 28, 0x10000, 0x20000, 4, false},
        {"every state bit but 0x20000", 28, 0, 0xFFFDFFFF, 4, false},
        {"more than three quarters left", 28, 0, 0x20000, 5, false},
    };
    test_support::CourseLanePlan loop;
    loop.runs.resize(3);
    loop.runs[2].key_step = -1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WreckRig rig;
        rig.admit(loop, 100);
        rig.fallback.view().put32(0, k.stage);
        const Bytes car = rig.c();
        car.put32(3452, 0);  // the target place: main course, length 0
        car.put32(3456, 0);
        car.put32(3460, 0);
        car.putf(3436, 5.0f);
        car.putf(3440, 6.0f);
        car.putf(3444, 7.0f);
        put16(car, 3448, 0x1234);
        put16(car, 3434, 4);
        put16(car, 3432, k.left);
        car.put32(4, k.state);
        car.put32(92, k.type);
        car.putf(20, 0.0f);
        car.putf(24, 0.0f);
        car.putf(28, -7.0f);
        pattern_for_a_frame(rig);
        const auto d = rig.diffs();
        rig.frame();
        // Retargeted: the last run's centre, heading along the road.
        test_support::GuestWrites retarget;
        if (k.retargets) retarget.f32(3436, 0.0f).f32(3440, 0.0f).f32(3444, -10.0f).u16(3448, 0);
        const CourseProbe target = k.retargets ? CourseProbe{0.0f, 0.0f, -10.0f} : CourseProbe{5.0f, 6.0f, 7.0f};
        expect_reaiming_frame(d, rig, static_cast<std::int16_t>(k.left - 1), target, k.retargets ? 0 : 0x1234,
                              {0.0f, 0.0f, -7.0f}, 0, false, retarget);
    }
}

// A branch course of three polygons of key 0, the first opening a block
// that the second closes: the second road (101) skips the first polygon, so
// the two roads' centres at length 0 lie at different z. The block marks sit
// in the polygon records' flag words (+60), which the builder leaves clear.
test_support::CourseLanePlan branch_lane() {
    test_support::CourseLanePlan layout;
    layout.runs.resize(3);
    for (auto& r : layout.runs) {
        r.quads = 1;
        r.key_step = 0;
    }
    return layout;
}

void admit_branch(WreckRig& rig) {
    rig.f.admit(1, branch_lane());
    rig.tables = rig.f.tables();
    const Bytes polygons = rig.tables.lanes[1].polygon_table;
    put16(polygons, 60, 0x400);
    put16(polygons, 64 + 60, 0x800);
}

TEST(Wrecker, NearerBranchRoadNearTheBranchStart) {
    WreckRig probe;
    admit_branch(probe);
    std::array<float, 2> centre_z{};
    for (std::uint32_t k = 0; k < 2; ++k) {
        Buffer record(100), place(16);
        place.view().put32(0, 1);
        place.view().put32(4, 100 + k);
        ASSERT_EQ(pc_get_cs_road_info_by_cs_len(record.view(), place.view(), -1, probe.road), 1);
        centre_z[k] = record.view().f32(16);
    }
    ASSERT_NE(centre_z[0], centre_z[1]);
    const float tie = (centre_z[0] + centre_z[1]) / 2;
    struct Case {
        const char* what;
        float car_z;
        std::uint32_t car_type;
        std::uint32_t selector;  // written back
        float centre;
    };
    const Case cases[] = {
        {"at the first road", centre_z[0], 1, 100, centre_z[0]},
        {"at the second road", centre_z[1], 1, 101, centre_z[1]},
        {"equally far: the first road", tie, 1, 100, centre_z[0]},
        {"car on the main course: the place is kept", centre_z[1], 0, 7, centre_z[0]},
        {"a course type above 16 bits is a branch", centre_z[1], 0x10000, 101, centre_z[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WreckRig rig;
        admit_branch(rig);
        rig.c().put32(92, c.car_type);
        rig.c().putf(20, -4.0f);
        rig.c().putf(28, c.car_z);
        Buffer place(16), out(100);
        place.view().put32(0, 1);
        place.view().put32(4, 7);
        pc_pl_wrecker_sub(rig.c(), place.view(), out.view(), rig.road);
        EXPECT_EQ(place.view().u32(4), c.selector);
        EXPECT_EQ(out.view().f32(16), c.centre);
    }
}

TEST(Wrecker, TurnAndMaxPolygon) {
    EXPECT_EQ(r034_wrec_angular_velocity(0), 0.0f);
    EXPECT_GT(r034_wrec_angular_velocity(0x100), 0.0f);
    EXPECT_EQ(r034_wrec_angular_velocity(-0x100), -r034_wrec_angular_velocity(0x100));
    WreckRig rig;
    EXPECT_EQ(r034_get_max_road_pnum(rig.tables, 4), 0);
    EXPECT_EQ(r034_get_max_road_pnum(rig.tables, 1), 0);  // not loaded
    admit_branch(rig);
    EXPECT_EQ(r034_get_max_road_pnum(rig.tables, 1), 2);  // three polygon records
}

// While the countdown runs, crash kinds 2 and 5 keep the velocity's y and
// clear the pull's y; the other kinds clear the whole velocity.
TEST(Wrecker, TheFramesVelocityByCrashKind) {
    for (const std::uint32_t kind : {0u, 2u, 3u, 5u}) {
        SCOPED_TRACE(kind);
        WreckRig rig;
        rig.c().putf(452, 1.0f);
        rig.wreck(2);
        rig.c().put32(752, kind << 2);
        const Bytes ph = rig.physical.view();
        for (std::size_t at : {92u, 96u, 100u}) ph.putf(at, 5.0f);
        rig.c().putf(24, 2.0f);  // below the target's height: a pull in y
        const Bytes car = rig.c();
        const CourseProbe target{car.f32(3436), car.f32(3440), car.f32(3444)};
        pattern_for_a_frame(rig);
        for (std::size_t at : {92u, 96u, 100u}) ph.putf(at, 5.0f);
        const auto d = rig.diffs();
        rig.frame();
        const bool keeps = kind == 2 || kind == 5;
        EXPECT_EQ(ph.f32(96), keeps ? 5.0f : 0.0f);
        EXPECT_LT(ph.f32(200), 0.0f);
        expect_reaiming_frame(d, rig, 2, target, car.u16(3448), {3.0f, 2.0f, -9.0f}, car.u16(46), keeps, {});
    }
}

TEST(Wrecker, RefusedContextsAndBranches) {
    struct Case {
        const char* what;
        int missing;
        int frames;
        const char* text;
    };
    const Case cases[] = {
        {"no advance", 1, 1, "PcPlWreckerContext.advance is null"},
        {"no road", 2, 2, "PcPlWreckerContext.road is null"},
        {"no query", 3, 1, "PcPlWreckerContext.query is null"},
        {"no display", 4, 1, "PcPlWreckerContext.display is null"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WreckRig rig;
        if (k.missing == 1) rig.context.advance = nullptr;
        if (k.missing == 2) rig.context.road = nullptr;
        if (k.missing == 3) rig.context.query = nullptr;
        if (k.missing == 4) rig.context.display = nullptr;
        const auto d = rig.diffs();
        try {
            rig.wreck(k.frames);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), k.text);
        }
        // Refused before any write: the car, its body, its parameters and wheels.
        EXPECT_TRUE(d.car.wrote({}));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_TRUE(d.parameters.wrote({}));
        EXPECT_TRUE(d.wheels.wrote({}));
    }
    WreckRig rig;
    EXPECT_THROW(pc_pl_wrecker_immediate(rig.c(), rig.physical.view(), rig.parameters.view(), rig.wheels.view(), 2,
                                         rig.road, rig.query, rig.display),
                 std::invalid_argument);
    EXPECT_THROW(pc_pl_wrecker_delayed(rig.c(), 1, rig.advance, rig.road), std::invalid_argument);
    std::array<std::uint8_t, 512> other{};
    PcMatrixStack second{other.data(), other.size(), 0, 0, 8};
    for (const bool road_apart : {true, false}) {
        SCOPED_TRACE(road_apart ? "the road's stack apart" : "the display's stack apart");
        WreckRig apart;
        (road_apart ? apart.road.stack : apart.display.stack) = &second;
        const auto d = apart.diffs();
        try {
            apart.wreck(1);
            ADD_FAILURE() << "two stacks accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "PlWrecker contexts must share one matrix stack");
        }
        EXPECT_TRUE(d.car.wrote({}));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_TRUE(d.wheels.wrote({}));
    }
    EXPECT_STREQ(PcMissingWrecker().what(), "active crash entry requires an explicit PlWrecker context");
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::driving
