// The body set-up of a built car: rigid body, mass and inertia, wheel
// positions, body box corners and collision bodies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "tests/support/course_builder.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/vehicle_body_setup.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace driving;
using namespace platform;

constexpr float kCentre = 0.0899999737739563f;

void typical_rows(CarBlocks& c, float half_width) {
    c.row(0, 1200.0f);  // mass
    c.row(1, 2.0f);
    c.row(2, 4.0f);
    c.row(3, 0.5f);
    c.row(4, 2.5f);   // wheelbase
    c.row(5, 1.5f);   // front track
    c.row(6, 1.6f);   // rear track
    c.row(7, 1.5f);   // front-to-rear weight ratio
    c.row(8, 0.45f);  // centre height
    c.row(12, 0.3f);
    c.row(13, 0.35f);
    c.row(90, half_width);
    c.row(91, -0.2f);
    c.row(92, 0.7f);
    c.row(93, -2.1f);
    c.row(94, 2.2f);
}

TEST(VehicleBodySetup, MassInertiaAndCentre) {
    CarBlocks c;
    typical_rows(c, 0.9f);
    vehicle_body_parameters_4a6840(c.pw(), c.pv());
    const Bytes p = c.pw();
    EXPECT_EQ(p.f32(152), 1200.0f);
    EXPECT_EQ(p.f32(156), 1.0f / 1200.0f);
    const float factor[3] = {2.0f, 4.0f, 0.5f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(p.f32(160 + 4 * a), 1200.0f * factor[a]);
        EXPECT_EQ(p.f32(172 + 4 * a), (1.0f / 1200.0f) / factor[a]);
    }
    EXPECT_EQ(p.f32(544), 0.0f);
    EXPECT_EQ(p.f32(548), 0.45f);
    const float cz = (2.5f / (1.5f + 1.0f) + 2.5f * -0.5f) + kCentre;
    EXPECT_EQ(bits(p.f32(552)), bits(cz));
}

struct WheelCase {
    int wheel;
    float x, length, z;
};

TEST(VehicleBodySetup, WheelPositionsAroundTheCentre) {
    CarBlocks c;
    typical_rows(c, 0.9f);
    vehicle_body_parameters_4a6840(c.pw(), c.pv());
    const float cz = (2.5f / 2.5f + 2.5f * -0.5f) + kCentre;
    const float zc = kCentre - cz;
    const WheelCase cases[] = {
        {0, 1.5f * -0.5f - 0.0f, 0.3f - 0.45f, zc + 2.5f * -0.5f},
        {1, 1.5f * 0.5f - 0.0f, 0.3f - 0.45f, zc + 2.5f * -0.5f},
        {2, 1.6f * -0.5f - 0.0f, 0.35f - 0.45f, zc + 2.5f * 0.5f},
        {3, 1.6f * 0.5f - 0.0f, 0.35f - 0.45f, zc + 2.5f * 0.5f},
    };
    for (const WheelCase& w : cases) {
        SCOPED_TRACE(w.wheel);
        EXPECT_EQ(bits(c.wheel(w.wheel).f32(4)), bits(w.x));
        EXPECT_EQ(bits(c.wheel(w.wheel).f32(8)), bits(w.length));
        EXPECT_EQ(bits(c.wheel(w.wheel).f32(12)), bits(w.z));
    }
}

TEST(VehicleBodySetup, BoxAndCornersIgnoreTheHalfWidthSign) {
    std::array<std::vector<std::uint8_t>, 2> physical;
    for (int s = 0; s < 2; ++s) {
        CarBlocks c;
        typical_rows(c, s == 0 ? 0.9f : -0.9f);
        vehicle_body_parameters_4a6840(c.pw(), c.pv());
        vehicle_body_corners_4a1fc0(c.pw());
        physical[s] = c.phys;
    }
    EXPECT_EQ(physical[0], physical[1]);

    const Bytes p(physical[0].data(), physical[0].size());
    EXPECT_EQ(p.f32(1652), -0.9f);
    EXPECT_EQ(p.f32(1656), 0.9f);
    EXPECT_EQ(p.f32(1664), 0.7f);
    EXPECT_EQ(p.u32(1676), 4u);
    const float cy = 0.45f, cz = p.f32(552);
    const float corners[4][3] = {
        {-0.9f, -0.2f, -2.1f}, {0.9f, -0.2f, -2.1f}, {-0.9f, -0.2f, 2.2f}, {0.9f, -0.2f, 2.2f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.f32(1680 + 12 * k), corners[k][0] - 0.0f);
        EXPECT_EQ(bits(p.f32(1684 + 12 * k)), bits(corners[k][1] - cy));
        EXPECT_EQ(bits(p.f32(1688 + 12 * k)), bits(corners[k][2] - cz));
    }
}

TEST(VehicleBodySetup, RigidBodyReset) {
    CarBlocks c;
    std::fill(c.phys.begin(), c.phys.end(), 0xAB);
    std::vector<std::uint8_t> arena(64 * 4);
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    vehicle_rigid_body_516e10(c.pw(), stack);
    const Bytes p = c.pw();
    EXPECT_EQ(p.u32(0), 1u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.f32(16 + 4 * i), (i % 5 == 0) ? 1.0f : 0.0f) << i;
    for (std::size_t o = 80; o < 152; ++o) EXPECT_EQ(c.phys[o], 0) << o;
    for (std::size_t o = 152; o < 184; o += 4) EXPECT_EQ(p.f32(o), 1.0f) << o;
    for (std::size_t o = 192; o < 228; ++o) EXPECT_EQ(c.phys[o], 0) << o;
    EXPECT_EQ(c.phys[228], 0xAB);  // nothing beyond the rigid body
    EXPECT_EQ(stack.depth, 0);
    EXPECT_EQ(stack.offset, 0);

    std::vector<std::uint8_t> small(227);
    EXPECT_THROW(vehicle_rigid_body_516e10(Bytes(small.data(), small.size()), stack), std::out_of_range);
}

struct Capsule {
    float x0, y0, z0, x1, y1, z1, r;
};

std::vector<std::uint8_t> collision_record(const std::vector<Capsule>& bodies, std::size_t extra = 0) {
    std::vector<std::uint8_t> r(4 + 28 * bodies.size() + extra);
    r[0] = static_cast<std::uint8_t>(bodies.size());
    Bytes v(r.data(), r.size());
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const float* f = &bodies[k].x0;
        for (std::size_t j = 0; j < 7; ++j) v.putf(4 + 28 * k + 4 * j, f[j]);
    }
    return r;
}

TEST(VehicleCollisionBodies, TwoBodiesFillTheirSlots) {
    CarBlocks c;
    c.car[17] = 6;
    // |r^2 - hz^2| under the root: 9 - 4 and, with the radius short, |1 - 4|.
    std::vector<std::uint8_t> rec = collision_record({{-1, 0, 2, 1, 1, -2, 3}, {-0.5f, 0.2f, 1, 0.5f, 0.4f, -3, 1}});
    vehicle_collision_init_4f6e40(c.cw(), Bytes(rec.data(), rec.size()));
    const Bytes cw = c.cw();
    EXPECT_EQ(c.car[820], 6);
    EXPECT_EQ(c.car[821], 2);
    struct Expect {
        std::size_t at;
        float h, y, z, r;
    };
    const Expect e[] = {{824, std::sqrt(5.0f), 0.5f, 0.0f, 3.0f},
                        {1316, std::sqrt(3.0f), (0.2f + 0.4f) * 0.5f, -1.0f, 1.0f}};
    const float x0[] = {-1.0f, -0.5f}, x1[] = {1.0f, 0.5f};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::size_t at = e[k].at;
        EXPECT_EQ(cw.f32(at + 24), e[k].r);
        EXPECT_EQ(bits(cw.f32(at + 28)), bits(x0[k] - e[k].h));
        EXPECT_EQ(bits(cw.f32(at + 32)), bits(e[k].y));
        EXPECT_EQ(bits(cw.f32(at + 36)), bits(e[k].z));
        EXPECT_EQ(bits(cw.f32(at + 40)), bits(x1[k] + e[k].h));
        for (std::size_t g : {std::size_t{56}, std::size_t{268}})
            for (std::size_t s = 0; s < 4; ++s) EXPECT_EQ(cw.i32(at + g + 52 * s + 8), -1);
    }
}

TEST(VehicleCollisionBodies, NoBodyWritesOnlyTheCounts) {
    CarBlocks c;
    std::fill(c.car.begin(), c.car.end(), 0x5A);
    c.car[17] = 3;
    std::vector<std::uint8_t> before = c.car;
    std::vector<std::uint8_t> rec = collision_record({});
    vehicle_collision_init_4f6e40(c.cw(), Bytes(rec.data(), rec.size()));
    before[820] = 3;
    before[821] = 0;
    EXPECT_EQ(c.car, before);
}

constexpr std::size_t kWhole = SIZE_MAX;

struct CollisionRefusal {
    const char* what;
    std::size_t bodies;
    std::size_t record_bytes;  // kWhole: as long as the bodies need
    std::size_t car_bytes;
};

TEST(VehicleCollisionBodies, RefusedBeforeAnyWrite) {
    const CollisionRefusal cases[] = {
        {"record one byte short of its bodies", 2, 4 + 56 - 1, kCarWorkBytes},
        {"eight bodies do not fit the car work", 8, kWhole, kCarWorkBytes},
        {"car work too short", 0, kWhole, kCarWorkBytes - 1},
        {"empty record", 0, 0, kCarWorkBytes},
    };
    for (const CollisionRefusal& r : cases) {
        SCOPED_TRACE(r.what);
        CarBlocks c;
        std::vector<std::uint8_t> rec = collision_record(std::vector<Capsule>(r.bodies, {0, 0, 0, 1, 1, 1, 1}));
        if (r.record_bytes != kWhole) rec.resize(r.record_bytes);
        const std::vector<std::uint8_t> before = c.car;
        EXPECT_THROW(vehicle_collision_init_4f6e40(Bytes(c.car.data(), r.car_bytes), Bytes(rec.data(), rec.size())),
                     std::out_of_range);
        EXPECT_EQ(c.car, before);
    }
}

TEST(VehicleCollisionBodies, ModelOutsideTheTable) {
    CarBlocks c;
    c.car[17] = 30;
    try {
        vehicle_collision_init_4f6e40(c.cw());
        ADD_FAILURE() << "model 30 accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "vehicle collision model");
    }
}

// ---- set-up on the test course

struct Course {
    test_support::CourseWorldFixture f;
    EasyLctPredictionState prediction;
    CourseWorldTables tables;
    explicit Course(std::int16_t direction0 = 0, std::int16_t direction3 = 0) {
        test_support::CourseLanePlan lane0 = test_support::flat_and_sloped_lane();
        for (auto& r : lane0.runs) r.direction = direction0;
        f.admit(0, lane0);
        test_support::CourseLanePlan lane3 = test_support::flat_and_sloped_lane();
        lane3.left_x = 100.0f;
        for (auto& r : lane3.runs) r.direction = direction3;
        f.admit(3, lane3);
        tables = f.tables();
    }
    CourseWorldQuery query() { return {tables, f.stack, prediction}; }
};

TEST(VehicleBodyInit, WheelsBoxAndPlaceOnTheCourse) {
    Course course;
    CarBlocks c;
    typical_rows(c, 0.9f);
    c.row(7, 1.0f);  // even weight: every wheel carries a quarter
    c.row(38, 0.3f);
    c.row(39, 0.25f);
    c.cw().putf(452, 2.0f);
    c.vec(c.cw(), 20, 1.0f, 99.0f, -10.0f);  // the height is replaced
    c.cw().put32(46 - 2, 0);
    c.cw().put32(46, 16384);  // a quarter turn about y
    std::fill(c.phys.begin(), c.phys.end(), 0xCD);
    const PcMatrixStack before = course.f.stack;
    CourseWorldQuery q = course.query();
    vehicle_body_init_4a69f0(c.cw(), c.pw(), c.pv(), 0xFFFFF6FFu, q);

    const Bytes p = c.pw();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.u32(584 + 4 * i), 0xFFFFF6FFu + 600u + 244u * i);
        EXPECT_EQ(c.wheel(i).f32(36), 300.0f);
        EXPECT_EQ(c.wheel(i).f32(52), 300.0f);
        EXPECT_EQ(c.wheel(i).f32(56), 300.0f);
        EXPECT_EQ(c.wheel(i).f32(212), 2.0f * 60.2f);
        EXPECT_EQ(c.wheel(i).f32(216), 2.0f / (i < 2 ? 0.3f : 0.25f) * 60.2f);
        EXPECT_EQ(c.wheel(i).f32(72), -1.0f);
        EXPECT_EQ(c.wheel(i).f32(228), 1.0f);
        EXPECT_EQ(c.wheel(i).u32(0), 0u);  // cleared with the whole block
    }
    EXPECT_EQ(p.u32(1676), 4u);
    // Run 2 climbs from 0 at z = -8 to 0.4 at z = -12: the plane at -10 is 0.2.
    EXPECT_NEAR(c.cw().f32(24), 0.2f, 1e-6f);
    EXPECT_EQ(p.f32(68), c.cw().f32(24));  // the body's translation y
    EXPECT_EQ(p.f32(64 + 0), 1.0f);
    EXPECT_EQ(p.f32(72), -10.0f);
    // The car's matrix: the turn without a translation.
    EXPECT_NEAR(c.cw().f32(112 + 8), -1.0f, 1e-6f);
    EXPECT_EQ(c.cw().f32(112 + 48), 0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.f32(480 + 4 * i), (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(course.f.stack.offset, before.offset);
    EXPECT_EQ(course.f.stack.depth, before.depth);
}

// The car's orientation turns about y (yaw, +46), then x (pitch, +44), then
// z (roll, +48); with all three angles non-zero any other order gives
// another matrix.
TEST(VehicleBodyInit, OrientationTurnsAboutYThenXThenZ) {
    const std::int16_t yaw = 0x1800, pitch = 0x0900, roll = -0x0C00;
    Course course;
    CarBlocks c;
    typical_rows(c, 0.9f);
    c.row(38, 0.3f);
    c.row(39, 0.25f);
    c.vec(c.cw(), 20, 1.0f, 0.0f, -10.0f);
    put_u16(c.cw(), 44, static_cast<std::uint16_t>(pitch));
    put_u16(c.cw(), 46, static_cast<std::uint16_t>(yaw));
    put_u16(c.cw(), 48, static_cast<std::uint16_t>(roll));
    CourseWorldQuery q = course.query();
    vehicle_body_init_4a69f0(c.cw(), c.pw(), c.pv(), 0x1000u, q);

    auto radians = [](std::int16_t a) { return (X87(static_cast<std::int32_t>(a)) * X87(9.58738019107841e-05)).stored(); };
    // The three turns in a given order on a stack of their own.
    auto turned = [&](const char* order) {
        std::vector<std::uint8_t> arena(64 * 2);
        PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
        pc_matrix_identity(stack);
        for (const char* o = order; *o; ++o) {
            if (*o == 'y') pc_matrix_rotate_y(stack, radians(yaw));
            if (*o == 'x') pc_matrix_rotate_x(stack, radians(pitch));
            if (*o == 'z') pc_matrix_rotate_z(stack, radians(roll));
        }
        std::array<std::uint8_t, 64> m{};
        pc_matrix_get(stack, Bytes(m.data(), m.size()));
        return m;
    };
    std::array<std::uint8_t, 64> car{};
    for (std::size_t i = 0; i < 64; ++i) car[i] = c.car[112 + i];
    // The rotation rows; the translation row is the car's place.
    auto rows = [](const std::array<std::uint8_t, 64>& m) { return std::vector<std::uint8_t>(m.begin(), m.begin() + 48); };
    EXPECT_EQ(rows(car), rows(turned("yxz")));
    for (const char* other : {"xyz", "xzy", "yzx", "zxy", "zyx"}) EXPECT_NE(rows(turned("yxz")), rows(turned(other))) << other;
}

struct GuestCase {
    std::uint32_t guest;
    bool accepted;
};

TEST(VehicleBodyInit, PhysicalWorkAddressBound) {
    const GuestCase cases[] = {{0xFFFFF6FFu, true}, {0xFFFFF700u, false}, {0xFFFFFFFFu, false}};
    for (const GuestCase& g : cases) {
        SCOPED_TRACE(g.guest);
        Course course;
        CarBlocks c;
        typical_rows(c, 0.9f);
        c.phys.assign(c.phys.size(), 0xCD);
        const std::vector<std::uint8_t> before = c.phys;
        CourseWorldQuery q = course.query();
        if (g.accepted) {
            EXPECT_NO_THROW(vehicle_body_init_4a69f0(c.cw(), c.pw(), c.pv(), g.guest, q));
        } else {
            try {
                vehicle_body_init_4a69f0(c.cw(), c.pw(), c.pv(), g.guest, q);
                ADD_FAILURE() << "accepted";
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "vehicle work semantic address overflow");
            }
            EXPECT_EQ(c.phys, before);
        }
    }
}

struct GroundInitCase {
    const char* what;
    float x;
    std::uint32_t predicted;
    std::uint32_t type;
    std::int16_t heading;
    float side_height;  // what the two side queries find
};

TEST(VehicleGroundInit, CourseTypeChoosesTheHeading) {
    // Lane 0 polygons carry direction offset 7, lane 3 offset 11; the first
    // heading is 0.5, the second 1.0.
    const GroundInitCase cases[] = {
        {"course type 0 takes the first heading", 0.0f, 0, 0, static_cast<std::int16_t>(5215 + 7), 0.0f},
        // Finding type 3 records it in the predictor, which then predicts
        // type 0 again: the side queries try types 0 and 1 only and answer
        // the default height.
        {"course type 3 takes the second heading", 106.0f, 3, 3, static_cast<std::int16_t>(10430 + 11), -0.1f},
    };
    for (const GroundInitCase& g : cases) {
        SCOPED_TRACE(g.what);
        Course course(7, 11);
        course.prediction.predicted = g.predicted;
        CarBlocks c;
        c.vec(c.pw(), 64, g.x, 1.0f, -2.0f);
        c.cw().put32(560, 0xFFFFFFFFu);
        c.cw().put32(448, 0xFFFFFFFFu);
        c.cw().put32(604, 0xFFFFFFFFu);
        CourseWorldQuery q = course.query();
        vehicle_ground_init_519300(c.cw(), c.pw(), q, 0.5f, 1.0f);
        EXPECT_EQ(c.cw().u32(92), g.type);
        EXPECT_EQ(c.cw().u32(560), 1u);
        EXPECT_EQ(c.cw().u32(448), 1u);
        EXPECT_EQ(c.cw().u16(604), 0u);
        EXPECT_EQ(c.cw().u16(606), 0xFFFFu);
        EXPECT_EQ(c.cw().i16(660), g.heading);
        EXPECT_EQ(c.pw().f32(1600), g.x);
        EXPECT_EQ(c.pw().f32(1604), 0.0f);
        const float side = 0.0f * 0.5f - g.side_height * 0.5f;
        const CourseProbe n = pc_normalize_vector_40ef00({side, 0.25f, side});
        EXPECT_EQ(c.pw().f32(1576), n.x);
        EXPECT_EQ(c.pw().f32(1580), n.y);
        EXPECT_EQ(c.pw().f32(1592), 0.01f * n.y);
    }
}

TEST(VehicleGroundInit, SlopeTiltsTheNormal) {
    Course course;
    CarBlocks c;
    c.vec(c.pw(), 64, 0.0f, 2.0f, -10.0f);
    CourseWorldQuery q = course.query();
    vehicle_ground_init_519300(c.cw(), c.pw(), q, 0.0f, 0.0f);
    // Heights 0.5 apart in z differ by about 0.05: n ~ (0, 0.25, 0.025)
    // normalised.
    // The spline bends the slope a little near the run ends.
    EXPECT_NEAR(c.pw().f32(1584) / c.pw().f32(1580), 0.1f, 0.015f);
    EXPECT_EQ(c.pw().f32(1576), 0.0f);
    EXPECT_EQ(c.cw().i16(100), 0);  // cleared; the ground face fills it
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
