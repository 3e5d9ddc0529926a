// The body set-up of a built car: rigid body, mass and inertia, wheel
// positions, body box corners and collision bodies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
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

// The body parameters write the mass and inertia, the centre of mass, the
// wheel positions around it and the body box; every other byte of the
// physical work keeps the pattern it held.
TEST(VehicleBodySetup, MassInertiaAndCentre) {
    CarBlocks c;
    typical_rows(c, 0.9f);
    std::fill(c.phys.begin(), c.phys.end(), 0xC3);
    const test_support::GuestDiff car(c.car, 0), physical(c.phys, 0), parameters(c.params, 0);
    vehicle_body_parameters_4a6840(c.pw(), c.pv());
    test_support::GuestWrites w;
    w.f32(152, 1200.0f).f32(156, 1.0f / 1200.0f);
    const float factor[3] = {2.0f, 4.0f, 0.5f};
    for (std::uint32_t a = 0; a < 3; ++a) {
        w.f32(160 + 4 * a, 1200.0f * factor[a]);
        w.f32(172 + 4 * a, (1.0f / 1200.0f) / factor[a]);
    }
    const float cz = (2.5f / (1.5f + 1.0f) + 2.5f * -0.5f) + kCentre;
    w.f32(544, 0.0f).f32(548, 0.45f).f32(552, cz);
    // The wheels around the centre (x 0, height 0.45), front pair first.
    const float zc = kCentre - cz;
    const float track[2] = {1.5f, 1.6f}, length[2] = {0.3f - 0.45f, 0.35f - 0.45f}, z[2] = {zc + 2.5f * -0.5f, zc + 2.5f * 0.5f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t wheel = static_cast<std::uint32_t>(kWheelsOffset + kWheelBytes * i);
        w.f32(wheel + 4, track[i / 2] * (i % 2 == 0 ? -0.5f : 0.5f) - 0.0f);
        w.f32(wheel + 8, length[i / 2]);
        w.f32(wheel + 12, z[i / 2]);
    }
    w.f32(1652, -0.9f).f32(1656, 0.9f).f32(1660, -0.2f).f32(1664, 0.7f).f32(1668, -2.1f).f32(1672, 2.2f);
    EXPECT_TRUE(physical.wrote(w));
    EXPECT_TRUE(car.wrote({}));
    EXPECT_TRUE(parameters.wrote({}));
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
    const test_support::GuestDiff physical(c.phys, 0);
    vehicle_rigid_body_516e10(c.pw(), stack);
    // The identity at 16, the velocities and what follows them cleared,
    // the eight unit masses and inertias, the 36 bytes at 192 cleared:
    // nothing beyond the rigid body, nor the word at 184.
    test_support::GuestWrites w;
    w.u32(0, 1);
    for (std::uint32_t i = 0; i < 16; ++i) w.f32(16 + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
    w.bytes(80, std::vector<std::uint8_t>(72, 0));
    for (std::uint32_t o = 152; o < 184; o += 4) w.f32(o, 1.0f);
    w.bytes(192, std::vector<std::uint8_t>(36, 0));
    EXPECT_TRUE(physical.wrote(w));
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

// One body's writes at `at`: its seven floats, its two end points pushed
// out by `h` along x, and its cleared fields and contact slots.
void collision_body_writes(test_support::GuestWrites& w, std::uint32_t at, const Capsule& k, float h) {
    const float* f = &k.x0;
    for (std::uint32_t j = 0; j < 7; ++j) w.f32(at + 4 * j, f[j]);
    const float y = (k.y0 + k.y1) * 0.5f, z = (k.z1 + k.z0) * 0.5f;
    w.f32(at + 28, k.x0 - h).f32(at + 32, y).f32(at + 36, z);
    w.f32(at + 40, k.x1 + h).f32(at + 44, y).f32(at + 48, z);
    w.f32(at + 52, 0.0f).u32(at + 264, 0);
    for (const std::uint32_t group : {56u, 268u})
        for (std::uint32_t s = 0; s < 4; ++s) w.f32(at + group + 52 * s, 0.0f).f32(at + group + 52 * s + 4, 0.0f).u32(at + group + 52 * s + 8, 0xFFFFFFFFu);
    for (std::uint32_t b = 0; b < 16; b += 4) w.u32(at + 476 + b, 0);
}

TEST(VehicleCollisionBodies, TwoBodiesFillTheirSlots) {
    CarBlocks c;
    std::fill(c.car.begin(), c.car.end(), 0x5A);
    c.car[17] = 6;
    // |r^2 - hz^2| under the root: 9 - 4 and, with the radius short, |1 - 4|.
    const std::vector<Capsule> bodies = {{-1, 0, 2, 1, 1, -2, 3}, {-0.5f, 0.2f, 1, 0.5f, 0.4f, -3, 1}};
    std::vector<std::uint8_t> rec = collision_record(bodies);
    const test_support::GuestDiff car(c.car, 0);
    vehicle_collision_init_4f6e40(c.cw(), Bytes(rec.data(), rec.size()));
    test_support::GuestWrites w;
    w.u8(820, 6).u8(821, 2);
    collision_body_writes(w, 824, bodies[0], std::sqrt(5.0f));
    collision_body_writes(w, 1316, bodies[1], std::sqrt(3.0f));
    EXPECT_TRUE(car.wrote(w));
    // The end points' y and z are the middles of the body's ends.
    EXPECT_EQ(c.cw().f32(1316 + 32), (0.2f + 0.4f) * 0.5f);
    EXPECT_EQ(c.cw().f32(1316 + 36), -1.0f);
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
        std::fill(c.car.begin(), c.car.end(), 0x5A);  // a zero written anywhere shows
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
        if (!g.accepted) c.car.assign(c.car.size(), 0x5A);  // a car work whose every write would show
        const test_support::GuestDiff car(c.car, 0);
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
            EXPECT_TRUE(car.wrote({}));  // refused before the car work too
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
        // Patterned blocks: every field the set-up writes shows.
        std::fill(c.car.begin(), c.car.end(), 0xA6);
        std::fill(c.phys.begin(), c.phys.end(), 0xC3);
        c.vec(c.pw(), 64, g.x, 1.0f, -2.0f);
        c.cw().put32(560, 0xFFFFFFFFu);
        c.cw().put32(448, 0xFFFFFFFFu);
        c.cw().put32(604, 0xFFFFFFFFu);
        CourseWorldQuery q = course.query();
        const test_support::GuestDiff car(c.car, 0), physical(c.phys, 0);
        vehicle_ground_init_519300(c.cw(), c.pw(), q, 0.5f, 1.0f);
        // The polygon hints found, the course type and key, the cleared
        // polygon flags (the word's upper half kept) and the heading.
        test_support::GuestWrites to_car;
        to_car.u32(92, g.type).u32(560, 1).u32(448, 1).u16(604, 0).u16(100, 0).u16(660, static_cast<std::uint16_t>(g.heading));
        EXPECT_TRUE(car.wrote(to_car));
        // The normal, the point just above the contact point, the contact
        // point at the ground height 0.
        const float side = 0.0f * 0.5f - g.side_height * 0.5f;
        const CourseProbe n = pc_normalize_vector_40ef00({side, 0.25f, side});
        test_support::GuestWrites to_phys;
        to_phys.f32(1576, n.x).f32(1580, n.y).f32(1584, n.z);
        to_phys.f32(1588, g.x + 0.01f * n.x).f32(1592, 0.0f + 0.01f * n.y).f32(1596, -2.0f + 0.01f * n.z);
        to_phys.f32(1600, g.x).f32(1604, 0.0f).f32(1608, -2.0f);
        EXPECT_TRUE(physical.wrote(to_phys));
    }
}

TEST(VehicleGroundInit, SlopeTiltsTheNormal) {
    Course course;
    CarBlocks c;
    c.vec(c.pw(), 64, 0.0f, 2.0f, -10.0f);
    CourseWorldQuery q = course.query();
    const test_support::GuestDiff dc(c.car,0), dp(c.phys,0), dv(c.params,0);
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
