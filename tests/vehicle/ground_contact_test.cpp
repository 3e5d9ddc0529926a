// Setting a car down on the test course: the ground face under body and
// wheels, the suspension check, the bump push, the polygon corner points
// and the four-stage driver.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/course_builder.h"
#include "tests/vehicle/block_writes.h"
#include "vehicle/ground_contact.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;
using test_support::CourseWorldFixture;

constexpr std::size_t kRadiusFront = 2888, kRadiusRear = 2964, kBumpFront = 1216, kBumpRear = 1292;

std::array<Bytes, 4> wheels_of(CarBlocks& c) { return {c.wheel(0), c.wheel(1), c.wheel(2), c.wheel(3)}; }

// A wheel field's place in the physical work.
std::uint32_t at_wheel(int i, std::size_t field) {
    return static_cast<std::uint32_t>(kWheelsOffset + kWheelBytes * static_cast<std::size_t>(i) + field);
}

// Wheels at (-+0.75, z -1.2) and (-+0.8, z 1.3), suspension 0.5, radius 0.3.
void place_wheels(CarBlocks& c) {
    const float xz[4][2] = {{-0.75f, -1.2f}, {0.75f, -1.2f}, {-0.8f, 1.3f}, {0.8f, 1.3f}};
    for (int i = 0; i < 4; ++i) {
        c.wheel(i).putf(wheel::position_x, xz[i][0]);
        c.wheel(i).putf(wheel::position_z, xz[i][1]);
        c.wheel(i).putf(wheel::suspension_length, 0.5f);
        c.wheel(i).putf(wheel::reference_length, 0.5f);
    }
    c.pv().putf(kRadiusFront, 0.3f);
    c.pv().putf(kRadiusRear, 0.3f);
}

// The body matrix in the fixture's stack: identity turned and moved to `at`.
void load_body(CourseWorldFixture& f, CourseProbe at) {
    pc_matrix_identity(f.stack);
    pc_matrix_set_translation(f.stack, at);
}

struct Course {
    CourseWorldFixture f;
    EasyLctPredictionState prediction;
    CourseWorldTables tables;
    Course() {
        f.admit(0, test_support::flat_and_sloped_lane());
        tables = f.tables();
    }
    GroundCollisionContext context() { return {CourseWorldQuery{tables, f.stack, prediction}}; }
};

TEST(GroundFace, BodyOverTheFlatRoad) {
    Course course;
    CarBlocks c;
    place_wheels(c);
    c.cw().putf(8, 0.5f);  // heading for course type 0
    load_body(course.f, {0.0f, 1.0f, -2.0f});
    GroundCollisionContext ctx = course.context();
    const CarBlocksDiff diff(c);
    calc_ground_coli_face(c.cw(), c.pw(), c.pv(), wheels_of(c), ctx);

    // Run 0 holds polygons 0..2 at key 0; x = 0 is the middle quad.
    EXPECT_EQ(c.cw().u32(560), 1u);
    EXPECT_EQ(c.cw().u32(448), 1u);
    EXPECT_EQ(c.cw().u32(584), 2u);  // kind 1
    EXPECT_EQ(c.cw().u32(92), 0u);
    EXPECT_EQ(c.cw().i16(100), 0);
    EXPECT_EQ(c.pw().f32(1600), 0.0f);
    EXPECT_EQ(c.pw().f32(1604), 0.0f);  // the ground's height, not the body's
    EXPECT_EQ(c.pw().f32(1608), -2.0f);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.wheel(i).f32(60), 0.0f);
        EXPECT_LT(c.wheel(i).u32(16), 6u);
    }
    // Level ground: (G1 - G2) x (G0 - G3) points straight up.
    EXPECT_EQ(c.pw().f32(1576), 0.0f);
    EXPECT_EQ(c.pw().f32(1580), 1.0f);
    EXPECT_EQ(c.pw().f32(1584), 0.0f);
    EXPECT_EQ(c.pw().f32(1592), 0.01f);
    EXPECT_EQ(c.cw().i16(660), 5215);  // trunc(0.5 x 10430.378)
    // The whole change: the hints, the mask and the heading on the course
    // (the course type and key stay 0); the ground point, every wheel over
    // the middle quad of run 0 (polygon 1, kind 1) at the height 0, the
    // normal and the point above the ground.
    EXPECT_TRUE(diff.car.wrote(test_support::GuestWrites().u32(560, 1).u32(448, 1).u32(584, 2).u16(660, 5215)));
    test_support::GuestWrites body;
    body.f32(1608, -2.0f);
    for (int i = 0; i < 4; ++i) body.u32(at_wheel(i, 16), 1).u32(at_wheel(i, 20), 2);
    body.f32(1580, 1.0f).f32(1592, 0.01f).f32(1596, -2.0f);
    EXPECT_TRUE(diff.phys.wrote(body));
}

TEST(GroundFace, BodyOverNothingKeepsItsGround) {
    Course course;
    CarBlocks c;
    place_wheels(c);
    c.cw().put32(560, 4);
    c.cw().put32(448, 4);
    c.cw().put32(584, 0x40);
    load_body(course.f, {100.0f, 3.0f, -2.0f});
    GroundCollisionContext ctx = course.context();
    calc_ground_coli_face(c.cw(), c.pw(), c.pv(), wheels_of(c), ctx);
    EXPECT_EQ(c.cw().u32(560), 4u);
    EXPECT_EQ(c.cw().u32(448), 4u);
    EXPECT_EQ(c.cw().u32(584), 0x40u);
    EXPECT_EQ(c.cw().u32(92), 0u);
    EXPECT_EQ(c.cw().i16(100), 1);      // polygon 4 lies in the run of key 1
    EXPECT_EQ(c.pw().f32(1604), 3.0f);  // the body's own height
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.wheel(i).f32(60), -0.1f);  // the query's default height
        EXPECT_EQ(c.wheel(i).i32(16), -1);
        EXPECT_EQ(c.wheel(i).u32(20), 1u);
    }
}

TEST(GroundFace, SelectorWithoutItsLaneIsRefused) {
    // Lane 2 is not loaded; 4 and above name no lane at all.
    for (const std::uint32_t selector : {2u, 4u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(selector);
        Course course;
        CarBlocks c;
        place_wheels(c);
        c.cw().put32(92, selector);
        c.wheel(0).put32(16, 77);
        load_body(course.f, {100.0f, 3.0f, -2.0f});
        GroundCollisionContext ctx = course.context();
        const CarBlocksDiff diff(c);
        try {
            calc_ground_coli_face(c.cw(), c.pw(), c.pv(), wheels_of(c), ctx);
            ADD_FAILURE() << "accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "ground collision course selector/view mismatch");
        }
        EXPECT_EQ(c.wheel(0).u32(16), 77u);  // no wheel was reached
        EXPECT_TRUE(diff.wrote({}, {}));        // nor anything else
    }
}

struct LevelCase {
    const char* what;
    float front_z, rear_z, half_track;
    float normal_y;
};

TEST(GroundFace, LevelGroundNormalFollowsTheWheelOrder) {
    const LevelCase cases[] = {
        {"front wheels toward -z", -1.2f, 1.3f, 0.75f, 1.0f},
        {"front wheels toward +z: the product points down", 1.2f, -1.3f, 0.75f, -1.0f},
        {"a product of length 1 is kept as it is", -0.5f, 0.5f, 0.25f, 1.0f},
    };
    for (const LevelCase& l : cases) {
        SCOPED_TRACE(l.what);
        Course course;
        CarBlocks c;
        place_wheels(c);
        for (int i = 0; i < 4; ++i) {
            c.wheel(i).putf(wheel::position_x, (i & 1) ? l.half_track : -l.half_track);
            c.wheel(i).putf(wheel::position_z, i < 2 ? l.front_z : l.rear_z);
        }
        load_body(course.f, {0.0f, 1.0f, -2.0f});  // every wheel over the first run
        GroundCollisionContext ctx = course.context();
        calc_ground_coli_face(c.cw(), c.pw(), c.pv(), wheels_of(c), ctx);
        EXPECT_EQ(c.pw().f32(1576), 0.0f);
        EXPECT_EQ(c.pw().f32(1580), l.normal_y);
        EXPECT_EQ(c.pw().f32(1584), 0.0f);
    }
}

TEST(GroundFace, NormalFromTheWheelGroundPoints) {
    // Wheel ground points are read back from the query; a body over the
    // sloped runs gives a normal leaning back toward +z.
    Course course;
    CarBlocks c;
    place_wheels(c);
    load_body(course.f, {0.0f, 2.0f, -14.0f});
    GroundCollisionContext ctx = course.context();
    calc_ground_coli_face(c.cw(), c.pw(), c.pv(), wheels_of(c), ctx);
    const float nz = c.pw().f32(1584), ny = c.pw().f32(1580);
    EXPECT_NEAR(nz / ny, 0.1f, 2e-3f);  // 1 in 10, rising toward -z
    EXPECT_NEAR(nz * nz + ny * ny, 1.0f, 1e-6f);
    EXPECT_EQ(c.cw().i16(100), 3);  // key of the run under z = -14
}

struct RunCase {
    const char* what;
    std::uint16_t ground_flags, middle_flags;  // the ground polygon's and its run middle's
    std::uint32_t old_type;
    std::uint32_t run_polygon;  // afterwards
    std::uint8_t low, high;     // bytes 604 and 605
};

TEST(GroundFace, RunAttributionOverAStripRun) {
    // Runs of keys 0, 1, 2 with three quads each; the middle run is of a
    // strip kind, so the query leaves the run polygon alone. The body stands
    // over the left quad (polygon 3); the run's middle is polygon 4.
    const RunCase cases[] = {
        {"block bits disagree: the run polygon stays", 0x0800, 0x0402, 0, 1, 0x02, 0x08},
        {"block bits agree: the run's middle is taken", 0x0400, 0x0501, 0, 4, 0x01, 0x05},
        {"a new course type first resets the run polygon", 0x0800, 0x0402, 1, 0, 0x02, 0x08},
    };
    for (const RunCase& r : cases) {
        SCOPED_TRACE(r.what);
        test_support::CourseLanePlan layout;
        layout.runs = {{}, {}, {}};
        layout.runs[1].kind = 8;
        test_support::BuiltCourseLane built = test_support::build_course_lane(layout);
        built.plan.polygons[3].attribute = r.ground_flags;
        built.plan.polygons[4].attribute = r.middle_flags;
        CourseWorldFixture f;
        f.admit_block(0, test_support::write_coli0200(built.plan));
        EasyLctPredictionState prediction;
        const CourseWorldTables tables = f.tables();
        GroundCollisionContext ctx{CourseWorldQuery{tables, f.stack, prediction}};

        CarBlocks c;
        place_wheels(c);
        c.cw().put32(92, r.old_type);
        c.cw().put32(448, 1);
        load_body(f, {-4.0f, 1.0f, -6.0f});
        calc_ground_coli_face(c.cw(), c.pw(), c.pv(), wheels_of(c), ctx);
        EXPECT_EQ(c.cw().u32(560), 3u);
        EXPECT_EQ(c.cw().u32(584), 0x100u);  // kind 8
        EXPECT_EQ(c.cw().u32(92), 0u);
        EXPECT_EQ(c.cw().i16(100), 1);
        EXPECT_EQ(c.cw().u32(448), r.run_polygon);
        EXPECT_EQ(c.car[604], r.low);
        EXPECT_EQ(c.car[605], r.high);
    }
}

// ---- suspension check

struct SuspensionCase {
    const char* what;
    float ground;       // ground height under every wheel
    bool upside_down;   // body's up axis against the ground normal
    float length;       // resulting suspension length
    std::uint32_t off;  // wheel bit 0
};

TEST(SuspensionCheck, WheelsRestOrHang) {
    // Bottom point: suspension 0.5 minus radius 0.3 = 0.2 above the body.
    const SuspensionCase cases[] = {
        {"0.2 below the ground: grows by 0.2", 0.4f, false, 0.7f, 0},
        {"touching exactly counts as grounded", 0.2f, false, 0.5f, 0},
        {"above the ground hangs free", 0.0f, false, 0.5f, 1},
        {"upside down never rests", 0.4f, true, 0.5f, 1},
    };
    for (const SuspensionCase& s : cases) {
        for (bool with_stack : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (with_stack ? " (stack)" : ""));
            CarBlocks c;
            place_wheels(c);
            c.identity_body();
            if (s.upside_down) {
                c.pw().putf(16, -1.0f);
                c.pw().putf(36, -1.0f);
            }
            c.vec(c.pw(), 1576, 0, 1, 0);
            for (int i = 0; i < 4; ++i) c.wheel(i).putf(60, s.ground);
            std::vector<std::uint8_t> arena(64);
            std::memcpy(arena.data(), c.phys.data() + 16, 64);
            PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 1};
            BlockWrites body(c.phys);
            const CarBlocksDiff diff(c);
            if (with_stack)
                car_sus_coli_check(c.cw(), c.pw(), c.pv(), wheels_of(c), stack);
            else
                car_sus_coli_check(c.cw(), c.pw(), c.pv(), wheels_of(c));
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(c.wheel(i).f32(wheel::suspension_length), s.length);
                EXPECT_EQ(c.wheel(i).u32(0) & 1, s.off);
                EXPECT_FLOAT_EQ(c.wheel(i).f32(44), s.length - 0.3f);
                EXPECT_EQ(c.wheel(i).f32(116), 1.0f);  // the ground normal's y
            }
            EXPECT_EQ(c.pw().u32(580), s.off ? 0x84u : 0x2u);
            // Each wheel's length and what hangs below it, its flag, the
            // ground normal (0, 1, 0) at 112; the contact flags.
            for (int i = 0; i < 4; ++i) {
                body.f32(at_wheel(i, wheel::suspension_length), c.wheel(i).f32(wheel::suspension_length));
                body.f32(at_wheel(i, 44), c.wheel(i).f32(44)).u32(at_wheel(i, 0), s.off).f32(at_wheel(i, 116), 1.0f);
            }
            body.u32(580, s.off ? 0x84u : 0x2u);
            EXPECT_TRUE(diff.wrote({}, body.w));
        }
    }
}

TEST(SuspensionCheck, LeavingTheGroundIsFlaggedOnce) {
    CarBlocks c;
    place_wheels(c);
    c.identity_body();
    c.vec(c.pw(), 1576, 0, 1, 0);
    c.pw().put32(580, 0x8);  // a wall bit stays
    const std::uint32_t expected[] = {0x8Cu, 0xCu, 0xAu};
    const float ground[] = {-1.0f, -1.0f, 0.3f};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        for (int i = 0; i < 4; ++i) c.wheel(i).putf(60, ground[step]);
        car_sus_coli_check(c.cw(), c.pw(), c.pv(), wheels_of(c));
        EXPECT_EQ(c.pw().u32(580), expected[step]);
    }
    // One wheel on the ground: neither all grounded nor all airborne.
    for (int i = 0; i < 4; ++i) c.wheel(i).putf(60, i == 0 ? 1.0f : -1.0f);
    car_sus_coli_check(c.cw(), c.pw(), c.pv(), wheels_of(c));
    EXPECT_EQ(c.pw().u32(580), 0x8u);
}

// ---- bump push

struct BumpCase {
    const char* what;
    std::array<float, 4> reference;  // reference lengths; reach is 0.3 + 0.4
    float lift;
};

TEST(BumpPush, LiftsByTheDeepestWheel) {
    const BumpCase cases[] = {
        {"every wheel above the ground plane", {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f},
        {"one wheel 0.2 into the ground", {1.0f, 0.5f, 1.0f, 1.0f}, 0.2f},
        {"the deepest of two", {0.6f, 0.5f, 0.3f, 1.0f}, 0.4f},
    };
    for (const BumpCase& b : cases) {
        for (bool with_stack : {false, true}) {
            SCOPED_TRACE(std::string(b.what) + (with_stack ? " (stack)" : ""));
            CarBlocks c;
            place_wheels(c);
            c.identity_body();
            c.vec(c.pw(), 64, 2.0f, 0.0f, 3.0f);
            c.vec(c.pw(), 1576, 0, 1, 0);
            c.vec(c.pw(), 1600, 2.0f, 0.0f, 3.0f);
            c.pv().putf(kBumpFront, 0.4f);
            c.pv().putf(kBumpRear, 0.4f);
            for (int i = 0; i < 4; ++i) c.wheel(i).putf(wheel::reference_length, b.reference[i]);
            std::vector<std::uint8_t> arena(64);
            std::memcpy(arena.data(), c.phys.data() + 16, 64);
            PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 1};
            const CarBlocksDiff diff(c);
            if (with_stack)
                car_sus_bump_push(c.cw(), c.pw(), c.pv(), wheels_of(c), stack);
            else
                car_sus_bump_push(c.cw(), c.pw(), c.pv(), wheels_of(c));
            // The body lifted along the normal (0, 1, 0), nothing else.
            EXPECT_FLOAT_EQ(c.pw().f32(68), b.lift);
            test_support::GuestWrites body;
            if (b.lift != 0.0f) body.f32(68, c.pw().f32(68));
            EXPECT_TRUE(diff.wrote({}, body));
            if (with_stack) {
                EXPECT_FLOAT_EQ(pc_matrix_translation(stack).y, b.lift);
            }
        }
    }
}

// ---- polygon corner points

TEST(PolygonCorners, WorldPointsThroughTheGroupTransform) {
    CourseWorldFixture f;
    f.admit(0, test_support::flat_and_sloped_lane());
    std::array<float, 16> moved = platform::course_world_identity_transform();
    moved[12] = 10.0f;
    moved[14] = -5.0f;
    f.set_transform(0, moved);
    const CourseWorldTables t = f.tables();
    std::array<std::array<float, 3>, 4> pts{};
    const std::array<Bytes, 4> views{Bytes(pts[0].data(), 12), Bytes(pts[1].data(), 12), Bytes(pts[2].data(), 12),
                                     Bytes(pts[3].data(), 12)};
    const PcMatrixStack before = f.stack;
    const std::vector<std::uint8_t> arena = f.arena;
    cop_coli_point(t, 4, 0, f.stack, views);
    // Polygon 4: run 1 (z -4..-8), middle quad (x -2..2), height 0.
    const float expected[4][3] = {{8, 0, -13}, {12, 0, -13}, {12, 0, -9}, {8, 0, -9}};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a) EXPECT_EQ(pts[k][a], expected[k][a]) << k << a;
    EXPECT_EQ(f.stack.offset, before.offset);
    EXPECT_EQ(f.stack.depth, before.depth);
    EXPECT_EQ(std::vector<std::uint8_t>(f.arena.begin(), f.arena.begin() + 64),
              std::vector<std::uint8_t>(arena.begin(), arena.begin() + 64));
}

struct CornerRefusal {
    const char* what;
    std::uint32_t polygon, type;
    std::size_t arena;
    std::string text;
};

TEST(PolygonCorners, RefusedBeforeAnyWrite) {
    const CornerRefusal cases[] = {
        {"course type 4", 0, 4, 1024, "wall course type outside explicit table"},
        {"lane not loaded", 0, 2, 1024, "CopColiPoint needs the selected polygon table"},
        {"polygon past the table", 18, 0, 1024, "PC field outside view (+480/30 of 480)"},
        {"push leaves the arena", 0, 0, 64, "PC field outside view (+40/40 of 40)"},
    };
    for (const CornerRefusal& r : cases) {
        SCOPED_TRACE(r.what);
        CourseWorldFixture f;
        f.admit(0, test_support::flat_and_sloped_lane());
        const CourseWorldTables t = f.tables();
        std::array<float, 12> pts{};
        pts.fill(7.0f);
        const std::array<Bytes, 4> views{Bytes(&pts[0], 12), Bytes(&pts[3], 12), Bytes(&pts[6], 12),
                                         Bytes(&pts[9], 12)};
        PcMatrixStack stack{f.arena.data(), r.arena, 0, 0, 4};
        try {
            cop_coli_point(t, r.polygon, r.type, stack, views);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), r.text);
        }
        for (float v : pts) EXPECT_EQ(v, 7.0f);
    }
}

// ---- four-stage driver

struct Calls {
    std::string order;
};
template <char C>
void stage(Bytes, Bytes, void* user) {
    static_cast<Calls*>(user)->order += C;
}

TEST(CollisionStagesDriver, AllOrNone) {
    for (int missing = -1; missing < 4; ++missing) {
        SCOPED_TRACE(missing);
        Calls calls;
        CollisionStages s{{stage<'a'>, stage<'b'>, stage<'c'>, stage<'d'>}, &calls};
        if (missing >= 0) s.stages[missing] = nullptr;
        CarBlocks c;
        EXPECT_EQ(coli_car(c.cw(), c.pw(), s), missing < 0);
        EXPECT_EQ(calls.order, missing < 0 ? "abcd" : "");
    }
}

}  // namespace
}  // namespace velora::test_vehicle
