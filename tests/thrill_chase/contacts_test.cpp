// Course objects and the cars: the segment test, movables hit by a car's
// box, touches of posts and hoops, a pickup's gate, the rise and the sparks
// of a taken pickup.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "object_fixture.h"
#include "support/guest_ranges.h"
#include "bridge/pc_matrix_stack.h"
#include "thrill_chase/rigid_body.h"
#include "vehicle/vehicle_body_setup.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ObjectScene;
namespace w = velora::platform::traffic_module::object;
namespace body = velora::platform::traffic_module::body;
using u32 = std::uint32_t;

// Cars at 0x22000000 + 0x1100 × slot with a 4 × 8 box (half 2 and 4),
// identity orientation, racing; a movable work with a rigid body at rest.
struct CarScene : ObjectScene {
    static constexpr u32 kCars = 0x22000000, kCarBytes = 0x1100;
    std::vector<u32> sounds;
    std::string log;
    CarScene() {
        f.block(kCars, kCarBytes * 32);
        f.block(0x681800, 0x600);
        f.block(0x5C1C00, 0x100);
        f.block(0x5B0200, 0x100);
        f.block(0x716200, 0x100);
        f.block(0x780258, 0x20);
        f.memory.put32(0x78026C, 16);
        f.memory.putf(0x5C1C68, 100.0f);
        f.memory.putf(0x6282CC, 400.0f);
        f.memory.putf(0x5C37B0, 2.0f);
        f.memory.putf(0x628064, 0.5f);
        f.memory.putf(0x6280C4, -1.0f);
        f.memory.putf(0x62813C, 0.25f);
        f.memory.putf(0x6282A0, 0.5f);
        f.memory.putf(0x628088, 0.5f);
        f.memory.putf(0x5B43A4, 0.5f);
        f.memory.putf(0x6281F0, 0.01f);
        f.memory.putf(0x5C4030, 2.0f);
        f.memory.putf(0x5C4034, 3.0f);
        f.memory.putf(0x6282A4, 2.0f);
        f.memory.putf(0x6282D4, 0.125f);
        f.memory.putf(0x599430, 0.5f);
        f.memory.putf(0x5A29E0, 1e-4f);
        f.memory.putf(0x628118, 1.0f);
        f.memory.putf(0x7162C4, 0.5f);
        f.answer(0x55A930, 0);
        f.answers[0x424940] = [this](const PcRaceCall& c) {
            sounds.push_back(c.args[0]);
            return 0u;
        };
        for (u32 type : {5u, 17u, 60u}) {
            const u32 row = 0x6817C0 + 20 * type;
            f.putv(row, 0.5f, 0.5f, 0.5f);
            f.memory.putf(row + 12, 1.0f);
        }
    }
    u32 car(u32 slot, float x, float y, float z) {
        const u32 c = kCars + kCarBytes * slot;
        f.memory.put32(0x799B38 + 60 * slot, c);
        f.memory.put8(0x79FB48 + slot, 2);
        f.memory.put32(c + 4, 1);
        identity(c + 0x70, 0, 0, 0);
        at(c, x, y, z);
        f.memory.putf(c + 0x338, 2.0f);
        f.memory.putf(c + 0x344, -2.0f);
        f.memory.putf(c + 0x340, 4.0f);
        f.memory.putf(c + 0x34C, -4.0f);
        return c;
    }
    void at(u32 c, float x, float y, float z) {
        f.putv(c + 0x14, x, y, z);
        f.putv(c + 0xD28, x, y, z);
    }
    // A movable at (x, y, z) with one contact point at its centre.
    u32 movable(u32 slot, u32 kind, u32 type, float x, float y, float z) {
        const u32 work = work_of(slot);
        f.memory.put32(work + w::kKind, kind);
        f.memory.put32(work + w::kType, type);
        f.memory.put32(work + w::kHitSound, 0x4E);
        const u32 r = work + body::kInWork;
        velora::platform::vehicle_rigid_body_516e10(f.memory.bytes(r, body::kBytes), f.stack);
        f.memory.put32(r, 0);
        f.putv(r + body::kPosition, x, y, z);
        f.memory.put32(work + body::kPointsInWork, 1);
        f.putv(work + body::kPointsInWork + 4, 0, 0, 0);
        return work;
    }
    float x(u32 at) const { return f.memory.f32(at); }
    // Every writable guest byte but the scratch stack's, whose blocks a
    // call takes and gives back as its temporaries.
    GuestDiff outside_scratch() const {
        return GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    }
};

struct Contacts : ::testing::Test, CarScene {};

TEST_F(Contacts, SegmentsTouchingCrossingAndTheFourRejects) {
    struct Case {
        const char* name;
        float a[4], b[4];
        u32 meet;
    } cases[] = {
        {"crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, 1},
        {"end on end", {0, 0, 1, 1}, {1, 1, 2, 0}, 1},
        {"end on the middle", {0, 0, 2, 0}, {1, 0, 1, 1}, 1},
        {"A right of B", {5, 0, 6, 1}, {0, 0, 1, 1}, 0},
        {"A beyond B in z", {0, 5, 1, 6}, {0, 0, 1, 1}, 0},
        {"B right of A", {0, 0, 1, 1}, {5, 0, 6, 1}, 0},
        {"B beyond A in z", {0, 0, 1, 1}, {0, 5, 1, 6}, 0},
        {"B on one side of A", {0, 0, 2, 2}, {1.5f, 0, 2, 0.5f}, 0},
        {"A short of B's line", {0, 0, 0.9f, 0.9f}, {0, 2, 2, 0}, 0},
    };
    const u32 a = kAnimTable, b = kAnimTable + 16;
    for (const Case& c : cases) {
        for (u32 i = 0; i < 4; ++i) {
            f.memory.putf(a + 4 * i, c.a[i]);
            f.memory.putf(b + 4 * i, c.b[i]);
        }
        const auto diff = outside_scratch();
        EXPECT_EQ(f.t.segments_449d00(a, b), c.meet) << c.name;
        EXPECT_EQ(f.t.segments_449d00(b, a), c.meet) << c.name << " swapped";
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.name;  // a test: the segments are read, nothing written
    }
}

TEST_F(Contacts, MovableHitFacesSoundsAndReach) {
    struct Case {
        const char* name;
        u32 kind, type;
        float bx, bz;  // the body, the car at the origin in slot 9
        u32 race_state, tail;
        u32 hit;
        bool sound;
        float moved_x, moved_z;  // where the push-out leaves the body (0: unchanged)
    } cases[] = {
        {"side face", 0x570040, 5, 1.01f, 2, 16, 0, 1, true, 2.49f, 0},
        {"exact diagonal: end face", 0x570040, 5, 1, 2, 16, 0, 1, true, 0, 4.49f},
        {"in reach, box missed", 0x570040, 5, 2.6f, 0, 16, 0, 0, false, 0, 0},
        {"player only: slot 9 ignored", 0x570039, 5, 1.01f, 2, 16, 0, 0, false, 0, 0},
        {"not racing: silent", 0x570040, 5, 1.01f, 2, 19, 0, 1, false, 2.49f, 0},
        {"network tail: larger box", 0x570023, 5, 3.0f, 0, 16, 1, 0, false, 0, 0},
        {"in reach, past the box's left", 0x570040, 5, -2.6f, 0, 16, 0, 0, false, 0, 0},
        {"in reach, past the box's end", 0x570040, 5, 0, 4.6f, 16, 0, 0, false, 0, 0},
        {"in reach, past the box's front", 0x570040, 5, 0, -4.6f, 16, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        CarScene s;
        const u32 car = s.car(9, 0, 0, 0);
        s.car(8, 500, 0, 0);  // the player, far away
        s.f.memory.put32(0x78026C, c.race_state);
        s.f.answer(0x55A930, c.tail);
        const u32 work = s.movable(40, c.kind, c.type, c.bx, 0, c.bz);
        const u32 r = work + body::kInWork;
        const auto diff = s.outside_scratch();
        EXPECT_EQ(s.f.t.hit_cars_4a9410(work), c.hit) << c.name;
        if (c.hit == 0) { EXPECT_TRUE(diff.wrote(GuestWrites())) << c.name; }  // missed: no wake, no car, no push
        EXPECT_EQ(s.f.memory.u32(r), c.hit) << c.name;  // woken
        EXPECT_EQ(s.f.memory.u32(work + w::kLastCar), c.hit ? 9u : 0xAAAAAAAAu) << c.name;
        EXPECT_EQ(s.sounds.size(), c.sound ? 1u : 0u) << c.name;
        EXPECT_EQ((s.f.memory.u32(car + 8) & 0x2000u) != 0, c.sound) << c.name;
        if (c.moved_x != 0) { EXPECT_NEAR(s.x(r + body::kPosition), c.moved_x, 1e-5) << c.name; }
        if (c.moved_z != 0) { EXPECT_NEAR(s.x(r + body::kPosition + 8), c.moved_z, 1e-5) << c.name; }
        EXPECT_EQ(s.f.stack.depth, 0);
        EXPECT_EQ(s.f.t.scratch, 0x7FFC4000u);
    }
    // The tail state's box (2.5 x the half size) reaches the body at x 3.0.
    CarScene s;
    s.car(8, 0, 0, 0);
    s.f.answer(0x55A930, 1);
    const u32 work = s.movable(40, 0x570023, 5, 3.0f, 0, 0);
    EXPECT_EQ(s.f.t.hit_cars_4a9410(work), 1u);
    EXPECT_EQ(s.f.memory.u32(work + w::kLastCar), 8u);
    // Outside the tail state the same kind has the plain box: missed.
    CarScene plain;
    plain.car(8, 0, 0, 0);
    plain.f.answer(0x55A930, 0);
    const u32 untouched = plain.movable(40, 0x570023, 5, 3.0f, 0, 0);
    EXPECT_EQ(plain.f.t.hit_cars_4a9410(untouched), 0u);
    EXPECT_EQ(plain.f.memory.u32(untouched + w::kLastCar), 0xAAAAAAAAu);
}

TEST_F(Contacts, Type17IsPushedWithoutTorque) {
    for (u32 type : {5u, 17u}) {
        CarScene s;
        const u32 car = s.car(8, 0, 0, 0);
        s.f.putv(car + 0x16C, 0, 0, -1);  // moving along +z
        s.f.memory.putf(car + 0x1C4, 10.0f);
        s.f.putv(car + 0x20, 0, 0, 4);
        const u32 work = s.movable(40, 0x570040, type, 1.01f, 0, 3);
        s.f.putv(work + body::kPointsInWork + 4, 0.25f, -0.25f, 0.25f);  // off-centre
        const u32 r = work + body::kInWork;
        EXPECT_EQ(s.f.t.hit_cars_4a9410(work), 1u);
        const float torque = std::fabs(s.x(r + body::kTorque)) + std::fabs(s.x(r + body::kTorque + 4)) +
                             std::fabs(s.x(r + body::kTorque + 8));
        if (type == 17)
            EXPECT_EQ(torque, 0.0f);
        else
            EXPECT_GT(torque, 0.0f);
        EXPECT_GT(std::fabs(s.x(r + body::kForce)) + std::fabs(s.x(r + body::kForce + 8)), 0.0f) << type;
    }
}

TEST_F(Contacts, TouchLastCarWinsAndKindsOfCars) {
    f.memory.putf(0x6282A4, 10.0f);  // the reach
    const u32 work = work_of(45);
    f.memory.put32(work + w::kKind, 0x570050);
    f.putv(work + w::kPosition, 0, 0, 0);
    f.memory.putf(work + 0x90, 1.0f);
    f.memory.put32(work + 0x78, 214);
    car(8, 50, 0, 0);
    car(9, 0.5f, 0, 4.5f);   // its box reaches z 4 + 1
    car(12, -2.5f, 0, 0);    // x 2 + 1
    car(13, 3.5f, 0, 0);     // within reach, box too far
    EXPECT_EQ(f.t.touch_near_4aa140(work), 1u);
    EXPECT_EQ(f.memory.u32(work + 0x80), 12u);
    EXPECT_EQ(sounds, (std::vector<u32>{214, 214}));
    // A car whose box ends exactly at the work touches, on each of the
    // four edges (x 2 + 1, z 4 + 1).
    for (const auto& [x, z] : {std::pair{3.0f, 0.0f}, std::pair{-3.0f, 0.0f}, std::pair{0.0f, 5.0f},
                               std::pair{0.0f, -5.0f}}) {
        car(14, x, 0, z);
        EXPECT_EQ(f.t.touch_near_4aa140(work), 1u);
        EXPECT_EQ(f.memory.u32(work + 0x80), 14u) << x << " " << z;
    }
    // Player only for this kind: nothing touches.
    f.memory.put32(work + w::kKind, 0x570039);
    f.memory.put32(work + 0x80, 0xFFFFFFFF);
    EXPECT_EQ(f.t.touch_near_4aa140(work), 0u);
    EXPECT_EQ(f.memory.u32(work + 0x80), 0xFFFFFFFFu);
    EXPECT_EQ(f.stack.depth, 0);
}

// Which kinds only the player touches: the player (slot 8) and slot 9 both
// touch, so the touch the work keeps tells whether slot 9 was looked at.
TEST_F(Contacts, TouchKindsOfThePlayerOnly) {
    struct Case {
        u32 kind;
        bool player_only;
    };
    const Case cases[] = {{0x570020, false}, {0x570021, true},  {0x570024, true},  {0x570025, false},
                          {0x570029, false}, {0x57002A, true},  {0x57002C, true},  {0x57002D, false},
                          {0x570030, false}, {0x570031, true},  {0x570032, false}, {0x570039, true},
                          {0x580021, false}, {0x1EE000C, false}, {0x1EE000D, true}, {0x1EE000E, false},
                          {0x1EE0004, true}, {0x1EE0005, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CarScene s;
        s.f.memory.putf(0x6282A4, 10.0f);
        s.f.memory.putf(0x6282D4, 0.125f);  // the ball's reach
        const u32 work = s.work_of(45);
        s.f.memory.put32(work + w::kKind, c.kind);
        s.f.putv(work + w::kPosition, 0, 0, 0);
        s.f.memory.putf(work + 0x90, 1.0f);
        s.car(8, 0, 0, 0.1f);
        s.car(9, 0.05f, 0, -0.05f);
        const auto diff = s.outside_scratch();
        EXPECT_EQ(s.f.t.touch_near_4aa140(work), 1u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(work + 0x80, c.player_only ? 8u : 9u)));
    }
}

// A touch sounds only while racing, for a car whose low two flags are 1,
// and for a work that names a sound; and a car just past either end of the
// box in z does not touch.
TEST_F(Contacts, TouchSoundsAndTheEndsOfTheBox) {
    struct Case {
        const char* what;
        u32 race_state, car_flags, sound;
        float z;
        bool touched;
        std::vector<u32> sounds;
    };
    const Case cases[] = {
        {"racing", 16, 1, 0x10214, 0, true, {0x10214}},
        {"the car's upper flags", 16, 0xFFFFFFFD, 214, 0, true, {214}},
        {"not racing", 15, 1, 214, 0, true, {}},
        {"a wider race state", 0x10010, 1, 214, 0, true, {}},
        {"the car's low flags 3", 16, 3, 214, 0, true, {}},
        {"the car's low flags 0", 16, 0, 214, 0, true, {}},
        {"no sound", 16, 1, 0, 0, true, {}},
        {"at the near end", 16, 1, 214, -5.0f, true, {214}},
        {"past the near end", 16, 1, 214, -5.01f, false, {}},
        {"at the far end", 16, 1, 214, 5.0f, true, {214}},
        {"past the far end", 16, 1, 214, 5.01f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarScene s;
        s.f.memory.putf(0x6282A4, 10.0f);
        s.f.memory.put32(0x78026C, c.race_state);
        const u32 work = s.work_of(45);
        s.f.memory.put32(work + w::kKind, 0x570050);
        s.f.putv(work + w::kPosition, 0, 0, 0);
        s.f.memory.putf(work + 0x90, 1.0f);
        s.f.memory.put32(work + 0x78, c.sound);
        s.f.memory.put32(work + 0x80, 0xFFFFFFFF);
        s.car(8, 50, 0, 0);
        const u32 car = s.car(9, 0, 0, c.z);
        s.f.memory.put32(car + 4, c.car_flags);
        const auto diff = s.outside_scratch();
        EXPECT_EQ(s.f.t.touch_near_4aa140(work), c.touched ? 1u : 0u);
        // The toucher alone: the car is read, not marked.
        EXPECT_TRUE(diff.wrote(c.touched ? GuestWrites().u32(work + 0x80, 9) : GuestWrites()));
        EXPECT_EQ(s.sounds, c.sounds);
    }
}

// A pickup gate between posts A (-3, 0) and B (3, 0) at height 0, scale 1,
// with a reach of 6 (so the top is at 6).
struct PickupScene : CarScene {
    u32 work = 0, player = 0;
    std::vector<u32> switched;
    u32 mode = 0;
    PickupScene() {
        work = work_of(50);
        f.putv(work + w::kPosition, 0, 0, 0);
        f.putv(work + w::kAngles, 0, 0, 0);
        f.memory.putf(work + w::kScale, 1.0f);
        f.memory.put32(work + w::kFlags, 1);
        f.memory.put32(work + 0xA0, 1);
        f.memory.put32(work + 0x7C, 0);
        const float gate[4] = {-3, 0, 3, 0};
        for (u32 i = 0; i < 4; ++i) f.memory.putf(work + 0xB4 + 4 * i, gate[i]);
        f.memory.putf(0x6280E4, 0.5f);
        f.memory.putf(0x6282A4, 6.0f);
        f.memory.put32(work + 0x94, 0);
        player = car(8, 0, 0.5f, 5);
        f.answers[0x440B90] = [this](const PcRaceCall& c) {
            switched.push_back(c.args[0]);
            return 0u;
        };
        f.answers[0x45C440] = [this](const PcRaceCall&) { return mode; };
    }
    void drive(float x0, float z0, float x1, float y, float z1) {
        f.putv(player + 0x16C, x0, y, z0);
        at(player, x1, y, z1);
    }
};
struct Pickup : ::testing::Test, PickupScene {};

TEST_F(Pickup, GateCrossingPostsAndHeight) {
    struct Case {
        const char* name;
        float x0, z0, x1, y, z1;
        u32 mode;
        std::int8_t counted;
        u32 state;  // 0: not taken
    } cases[] = {
        {"through the gate", 0, 1, 0, 0.5f, -1, 0, 0, 3},
        {"mode 25 counts 1", 0, 1, 0, 0.5f, -1, 25, 0, 1},
        {"mode 25, the car counts", 0, 1, 0, 0.5f, -1, 25, 1, 3},
        {"above the top", 0, 1, 0, 6.0f, -1, 0, 0, 0},
        {"post B touched", 8, 6, 8, 0.5f, 4.5f, 0, 0, 1},
        {"post A touched", -8, 6, -8, 0.5f, 4.5f, 0, 0, 2},
        {"beside the gate", 12, 1, 12, 0.5f, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PickupScene s;
        s.mode = c.mode;
        s.f.memory.put8(s.player + 0xD36, static_cast<std::uint8_t>(c.counted));
        // Posts: move the box so a post sits at its corner.
        s.drive(c.x0, c.z0, c.x1 == 8 ? 3.5f : c.x1 == -8 ? -3.5f : c.x1, c.y, c.z1);
        s.f.t.pickup_ctrl(s.work, 0x4AA920);
        EXPECT_EQ(s.f.memory.u32(s.work + 0x7C), c.state) << c.name;
        EXPECT_EQ(s.switched, c.state != 0 ? std::vector<u32>{0x4AA920} : std::vector<u32>{}) << c.name;
        EXPECT_EQ(s.x(s.work + 0x84 + 8), s.x(s.player + 0x1C)) << c.name;
        EXPECT_EQ(s.f.stack.depth, 0);
        EXPECT_EQ(s.f.t.scratch, 0x7FFC4000u);
    }
    // Disarmed: the matrix is still built, nothing else.
    PickupScene s;
    s.f.memory.put32(s.work + 0xA0, 0);
    s.f.memory.putf(s.work + w::kScale, 2.0f);
    s.drive(0, 1, 0, 0.5f, -1);
    const auto diff = s.outside_scratch();
    s.f.t.pickup_ctrl(s.work, 0x4AA920);
    EXPECT_TRUE(s.switched.empty());
    // The unturned matrix at the origin, scaled by 2.
    GuestWrites matrix;
    for (u32 i = 0; i < 16; ++i) matrix.f32(s.work + w::kMatrix + 4 * i, i == 15 ? 1.0f : i % 5 == 0 ? 2.0f : 0.0f);
    EXPECT_TRUE(diff.wrote(matrix));
}

TEST_F(Pickup, RiseStopsItsFrameAndFades) {
    f.memory.putf(0x5C3FB0, 1.0f);
    f.memory.putf(0x5C3FB4, 2.0f);
    f.memory.putf(0x5B02C0, 0.5f);
    f.memory.putf(0x5C4038, 2.5f);
    f.memory.putf(0x5C3FF0, 0.3f);
    f.memory.putf(0x5C3FB8, 0.5f);
    f.memory.put32(0x79F574, kViewRecord);
    identity(kViewRecord + 0x140, 0, 0, 0);
    f.answer(0x429530, 0);
    f.memory.putf(work + 0x74, 0.0f);
    f.memory.put32(work + 0x94, 1);
    f.memory.put32(work + 0x98, 3);
    f.memory.put32(work + 0xA0, 5);
    f.memory.put32(work + 0x7C, 1);
    // A record tilted about x and z: the rising object turns about y, then
    // x, then z, as the course objects do (the sparks' order differs).
    f.memory.putf(work + w::kAngles, 0.5f);
    f.memory.putf(work + w::kAngles + 8, 0.25f);
    const auto turned = [&](bool spark_order) {
        std::array<std::uint8_t, 4 * 64> arena{};
        velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
        velora::driving::pc_matrix_push_unit(stack);
        velora::driving::pc_matrix_translate_vector(stack, {x(work + 0x40), x(work + 0x44), x(work + 0x48)});
        const float ax = x(work + w::kAngles), ay = x(work + w::kAngles + 4), az = x(work + w::kAngles + 8);
        if (spark_order) {
            velora::driving::pc_matrix_rotate_x(stack, ax);
            velora::driving::pc_matrix_rotate_z(stack, az);
            velora::driving::pc_matrix_rotate_y(stack, ay);
        } else {
            velora::driving::pc_matrix_rotate_y(stack, ay);
            velora::driving::pc_matrix_rotate_x(stack, ax);
            velora::driving::pc_matrix_rotate_z(stack, az);
        }
        const float sc = x(work + w::kScale);
        float scale[16] = {sc, 0, 0, 0, 0, sc, 0, 0, 0, 0, sc, 0, 0, 0, 0, 1.0f};
        velora::driving::pc_matrix_multiply_current(
            stack, velora::driving::Bytes(reinterpret_cast<std::uint8_t*>(scale), 64));
        std::array<float, 16> out{};
        velora::driving::pc_matrix_get(stack, velora::driving::Bytes(reinterpret_cast<std::uint8_t*>(out.data()), 64));
        return out;
    };
    std::vector<float> ys;
    for (int i = 0; i < 6; ++i) {
        f.t.taken_rise(work, 1);
        ys.push_back(x(work + 0x44));
        if (i == 0) {
            std::array<float, 16> drawn{};
            for (u32 k = 0; k < 16; ++k) drawn[k] = x(work + w::kMatrix + 4 * k);
            EXPECT_EQ(drawn, turned(false));
            EXPECT_NE(drawn, turned(true));
        }
    }
    // y = (t·2 − t²·0.5) + 0.5 for t = 1, 2, ...
    EXPECT_EQ(ys, (std::vector<float>{2.0f, 2.5f, 2.0f, 0.5f, -2.0f, -5.5f}));
    EXPECT_EQ(f.memory.u32(work + 0x98), 6u);  // one past the last frame, and there it stays
    EXPECT_EQ(f.memory.u8(work + 0x7C), 2u);
    EXPECT_EQ(x(work + w::kScale), 0.0f);        // shrunk by 0.3 from t = 3 on, below 0 at t = 6
    EXPECT_EQ(f.memory.u32(work + 0x94), 0u);
    EXPECT_EQ(f.count(0x429530), 6u);
    // Faded with state 2: the ring stops.
    const auto faded = outside_scratch();
    f.t.taken_rise(work, 1);
    EXPECT_EQ(f.count(0x429530), 6u);
    EXPECT_TRUE(faded.wrote(GuestWrites()));
    // Variant 0 needs the network tail or calculation mode 15.
    f.memory.put32(work + 0x7C, 1);
    f.memory.put32(work + 0x94, 1);
    const auto off = outside_scratch();
    f.t.taken_rise(work, 0);
    EXPECT_EQ(f.count(0x429530), 6u);
    EXPECT_TRUE(off.wrote(GuestWrites()));
    mode = 15;
    f.t.taken_rise(work, 0);
    EXPECT_EQ(f.count(0x429530), 7u);
    EXPECT_EQ(f.memory.u8(work + 0x7C), 0u);
}

// When a taken pickup rises: a ring (odd variants) unless it has faded in
// state 2; a hoop (even) only in the network tail or calculation mode 15, and
// not once faded in state 0. Faded: its visible bit clear or its life 0.
TEST(PickupLife, RiseRunsUnlessFadedInItsState) {
    struct Case {
        const char* what;
        u32 variant, tail, mode, state, flags, life;
        bool rises;
    };
    const Case cases[] = {
        {"ring, state 2, alive", 1, 0, 0, 2, 1, 1, true},
        {"ring, state 2, life 0", 1, 0, 0, 2, 1, 0, false},
        {"ring, state 2, hidden", 1, 0, 0, 2, 0xFFFFFFFE, 1, false},
        {"ring, state 1, faded", 1, 0, 0, 1, 0, 0, true},
        {"ring, state of a wider word", 1, 0, 0, 0x102, 0, 0, true},
        {"ring, variant 3", 3, 0, 0, 2, 1, 0, false},
        {"hoop, no tail, mode 0", 0, 0, 0, 1, 1, 1, false},
        {"hoop, no tail, mode 15", 0, 0, 15, 1, 1, 1, true},
        {"hoop, no tail, a wider mode", 0, 0, 0x1000F, 1, 1, 1, false},
        {"hoop, the tail", 0, 1, 0, 1, 1, 1, true},
        {"hoop, state 0, alive", 0, 1, 0, 0, 1, 0x10000, true},
        {"hoop, state 0, life 0", 0, 1, 0, 0, 1, 0, false},
        {"hoop, state 0, hidden", 0, 1, 0, 0, 0x10000, 1, false},
        {"hoop, state 1, faded", 0, 1, 0, 1, 0, 0, true},
        {"hoop, state of a wider word, faded", 0, 1, 0, 0x100, 0, 0, true},
        {"hoop, variant 2", 2, 1, 0, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickupScene s;
        auto& m = s.f.memory;
        m.putf(0x5C3FB0, 1.0f);
        m.putf(0x5C3FB4, 2.0f);
        m.putf(0x5B02C0, 0.5f);
        m.putf(0x5C4038, 2.5f);
        m.put32(0x79F574, ObjectScene::kViewRecord);
        s.identity(ObjectScene::kViewRecord + 0x140, 0, 0, 0);
        s.f.answer(0x429530, 0);
        s.f.answer(0x55A930, c.tail);
        s.mode = c.mode;
        m.putf(s.work + 0x74, 0.0f);
        m.put32(s.work + 0x98, 3);
        m.put32(s.work + 0xA0, 5);
        m.put32(s.work + 0x7C, c.state);
        m.put32(s.work + w::kFlags, c.flags);
        m.put32(s.work + 0x94, c.life);
        s.f.t.taken_rise(s.work, c.variant);
        EXPECT_EQ(s.f.count(0x429530), c.rises ? 1u : 0u);
        EXPECT_EQ(m.u32(s.work + 0x98), c.rises ? 4u : 3u);
        EXPECT_EQ(s.x(s.work + 0x74), c.rises ? 1.0f : 0.0f);
    }
}

// When a taken pickup sparks: in the network tail or modes 16 and 25 only;
// not on its last frame in state 0 once faded; a passed gate (state 1) and a
// touched post (state 2) take their spins, and only a pickup that does not
// spin draws, up to and on its last frame.
TEST(PickupLife, SparksRunInTheirModesAndDrawUnlessSpinning) {
    struct Case {
        const char* what;
        u32 tail, mode, state, flags, armed;
        std::int32_t frame;
        bool runs;
        u32 spin;  // after
        std::int32_t frame_after;
        u32 draws;
    };
    constexpr u32 kPassed = 0x3F000000, kPost = 0x3E800000;  // 0.5 and 0.25
    const Case cases[] = {
        {"mode 16", 0, 16, 0, 1, 1, 3, true, 0, 4, 5},
        {"mode 25", 0, 25, 0, 1, 1, 3, true, 0, 4, 5},
        {"mode 17", 0, 17, 0, 1, 1, 3, false, 0, 3, 0},
        {"mode 24", 0, 24, 0, 1, 1, 3, false, 0, 3, 0},
        {"a wider mode 16", 0, 0x10010, 0, 1, 1, 3, false, 0, 3, 0},
        {"the tail", 1, 0, 0, 1, 1, 3, true, 0, 4, 5},
        {"the last frame, alive", 1, 0, 0, 1, 1, 8, true, 0, 9, 5},
        {"the last frame, hidden", 1, 0, 0, 0xFFFFFFFE, 1, 8, false, 0, 8, 0},
        {"the last frame, disarmed", 1, 0, 0, 1, 0, 8, false, 0, 8, 0},
        {"the last frame, state 3, disarmed", 1, 0, 3, 1, 0, 8, true, 0, 9, 5},
        {"before the last frame, disarmed", 1, 0, 0, 1, 0, 7, true, 0, 9, 5},
        {"past the last frame", 1, 0, 0, 1, 1, 9, true, 0, 9, 0},
        {"a passed gate spins", 1, 0, 1, 1, 1, 3, true, kPassed, 3, 0},
        {"a touched post spins", 1, 0, 2, 1, 1, 3, true, kPost, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickupScene s;
        auto& m = s.f.memory;
        m.put32(0x79F574, ObjectScene::kViewRecord);
        s.identity(ObjectScene::kViewRecord + 0x140, 0, 0, 0);
        m.putf(ObjectScene::kViewRecord + 0xB0, 320.0f);
        m.putf(ObjectScene::kViewRecord + 0xB4, 240.0f);
        m.putf(0x62806C, 1.0f);
        m.putf(0x5C3FB0, 0.25f);
        m.put32(0x5B02B0, kPassed);
        m.put32(0x5C3FDC, kPost);
        m.putf(0x628254, 0.0001f);
        m.putf(0x5C3FE0, 0.5f);
        m.putf(0x5C403C, 0.01f);
        m.putf(0x6282D8, 2.0f);
        m.putf(0x628134, 5.0f);
        s.f.answer(0x55A930, c.tail);
        s.f.answer(0x4289E0, 0);
        s.mode = c.mode;
        m.putf(s.work + 0x74, 0.0f);
        m.put32(s.work + 0x7C, c.state);
        m.put32(s.work + w::kFlags, c.flags);
        m.put32(s.work + 0xA0, c.armed);
        m.put32(s.work + 0xA8, static_cast<u32>(c.frame));
        m.put32(s.work + 0xB0, 8);
        s.f.t.spark_taken(s.work, 0x681CAC);
        EXPECT_EQ(m.u32(s.work + 0x7C), c.runs ? 0u : c.state);
        EXPECT_EQ(s.x(s.work + 0x74), c.runs ? 0.25f : 0.0f);
        EXPECT_EQ(m.u32(s.work + 0x94), c.spin);
        EXPECT_EQ(m.i32(s.work + 0xA8), c.frame_after);
        EXPECT_EQ(s.f.count(0x4289E0), c.draws);
        EXPECT_EQ(s.f.stack.depth, 0);
    }
}

// The player drives through a pickup's gate; the pickup switches to its
// taken routine, whose sparks run frame by frame until its event closes.
std::string pickup_run() {
    PickupScene s;
    s.mode = 16;
    CarScene& c = s;
    c.f.memory.put32(0x79F574, ObjectScene::kViewRecord);
    c.identity(ObjectScene::kViewRecord + 0x140, 0, 0, 0);
    c.f.memory.putf(ObjectScene::kViewRecord + 0xB0, 320.0f);
    c.f.memory.putf(ObjectScene::kViewRecord + 0xB4, 240.0f);
    c.f.memory.putf(0x62806C, 1.0f);
    c.f.memory.putf(0x5C3FB0, 0.25f);
    c.f.memory.put32(0x5B02B0, 0);     // a passed gate does not spin: it bursts
    c.f.memory.putf(0x628254, 0.0001f);
    c.f.memory.putf(0x5C3FE0, 0.5f);
    c.f.memory.putf(0x5C403C, 0.01f);
    c.f.memory.putf(0x6282D8, 2.0f);
    c.f.memory.putf(0x628134, 5.0f);
    const float dirs[15] = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, -1};
    for (u32 i = 0; i < 15; ++i) c.f.memory.putf(0x681CAC + 4 * i, dirs[i]);
    c.f.memory.putf(s.work + 0x74, 0.0f);
    c.f.memory.put32(s.work + 0xA8, 0);
    c.f.memory.put32(s.work + 0xB0, 8);
    c.f.memory.put16(s.player + 0x160, 1000);
    bool closed = false;
    c.f.answer(0x440B80, 50);
    c.f.answers[0x4401D0] = [&](const PcRaceCall& call) {
        closed = call.args[0] == 50;
        return 0u;
    };
    std::ostringstream log;
    c.f.answers[0x4289E0] = [&](const PcRaceCall& call) {
        log << " draw " << call.args[3] << ":" << std::hex << call.args[4] << std::dec;
        return 0u;
    };
    u32 routine = 0x4AC200;
    for (int frame = 0; frame < 60 && !closed; ++frame) {
        const float z = 6.0f - 0.75f * static_cast<float>(frame);
        s.drive(0.2f, z + 0.75f, 0.2f, 0.5f, z);
        if (routine == 0x4AC200) {
            s.f.t.pickup_ctrl(s.work, 0x4AA920);
            if (!s.switched.empty()) routine = s.switched.back();
        } else {
            s.f.t.spark_taken(s.work, 0x681CAC);
        }
        log << "\n" << frame << " " << std::hex << routine << std::dec << " state " << c.f.memory.u32(s.work + 0x7C)
            << " flags " << c.f.memory.u32(s.work + w::kFlags) << " time " << c.x(s.work + 0x74) << " frame "
            << c.f.memory.i32(s.work + 0xA8);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(c.f.stack.depth, 0);
    return log.str();
}

TEST(PickupRun, TakenByThePlayersPathThenSparksUntilClosed) {
    const std::string first = pickup_run();
    EXPECT_EQ(first, pickup_run());
    EXPECT_NE(first.find(" 4aa920 state 0"), std::string::npos) << first;
    // Frames 0..7 burst with five sparks each; the counter then jumps past
    // the last frame (8) and stops.
    std::size_t draws = 0;
    for (std::size_t at = first.find(" draw "); at != std::string::npos; at = first.find(" draw ", at + 1)) ++draws;
    EXPECT_EQ(draws, 5u * 8u) << first;
    EXPECT_NE(first.find("frame 9\n"), std::string::npos) << first;
    // The blink bit shows in the last moment.
    EXPECT_NE(first.find("flags 3 "), std::string::npos) << first;
}

}  // namespace
