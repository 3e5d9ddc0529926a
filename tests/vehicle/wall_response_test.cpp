// A car's answer to a wall hit: entrapment zones, the collision timer, the
// rebound headings and status, the plane direction and the impact angle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "support/guest_ranges.h"
#include "tests/vehicle/block_writes.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/wall_response.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace driving;

struct Block {
    std::vector<std::uint8_t> bytes;
    explicit Block(std::size_t n) : bytes(n, 0) {}
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

// One stage (number 0), its entrapment lists and a sound ring.
struct WallScene {
    std::array<std::uint32_t, 1> descriptor{0};
    PcStageViews stages;
    std::array<std::int16_t, 32> crush{};
    std::array<std::int16_t, 32> friction{};
    std::array<std::uint32_t, 32> slots{};
    std::array<std::uint32_t, 2> indices{5, 6};
    std::array<std::uint32_t, 2> cache{};
    std::array<std::uint32_t, 14> words{};
    WallReboundContext rebound;
    Block car{4336};
    Block physical{2048};

    WallScene() {
        stages.default_descriptor = Bytes(descriptor.data(), 4);
        crush.fill(-1);
        friction.fill(-1);
        slots.fill(0xFFFFFFFFu);
        rebound.wall = {&stages, Bytes(crush.data(), 64), Bytes(friction.data(), 64), 2, 300.0f, -300.0f};
        rebound.property_cache = Bytes(cache.data(), 8);
        rebound.route.words = Bytes(words.data(), 56);
        rebound.sound = {Bytes(slots.data(), 128), Bytes(indices.data(), 8), 2};
    }
    // The blocks a wall answer may write, as they stand now.
    struct Diffs {
        test_support::GuestDiff car, physical, slots, indices, cache, words;
    };
    Diffs diffs() const {
        const auto span = [](const auto& a) {
            return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(a.data()), sizeof(a[0]) * a.size());
        };
        return {{car.bytes, 0}, {physical.bytes, 0}, {span(slots), 0}, {span(indices), 0}, {span(cache), 0}, {span(words), 0}};
    }
};

// The writes of a rebound the car starts: bit 6 of the recovery flags
// cleared and the rebound bit set, the collision timer raised to 180, the
// impact level, the rebound frames and countdown, the rebound heading and
// its turn from the car's heading, the speed copy and the rebound mode.
void rebound_writes(BlockWrites& e, std::uint8_t impact, std::int16_t heading, std::uint32_t mode, float speed) {
    e.u8(8, static_cast<std::uint8_t>(e.before[8] & ~0x40u)).u8(9, static_cast<std::uint8_t>(e.before[9] | 1u));
    e.u32(3564, std::max(e.was32(3564), 180u));
    e.u8(642, impact).u8(643, 30).u8(644, 36);
    e.u16(646, static_cast<std::uint16_t>(heading)).u16(648, static_cast<std::uint16_t>(heading - e.was16(46)));
    e.f32(652, speed).u32(656, mode);
}

// A wall normal of (0, 0, 1) against a car heading 0: the wall angle is
// -0x3FFF units, and the plain turn takes -(0x3FFF x 5 / 4); so does the
// integer formula with no road turn.
constexpr std::int16_t kPlainTurn = -(0x3FFF * 5 / 4);

TEST(WallEntrapment, Zones) {
    struct Case {
        const char* what;
        std::uint32_t course_type;
        std::array<std::int16_t, 4> list;
        std::uint16_t key;
        bool entrapped;
    } cases[] = {
        {"inside the first entry", 0, {10, 20, -1, 0}, 15, true},
        {"on both ends", 0, {10, 20, 30, 30}, 30, true},
        {"between entries", 0, {10, 20, 30, 40}, 25, false},
        {"negative first key ends the list", 0, {-1, 100, 0, 100}, 50, false},
        {"secondary course never entrapped", 1, {0, 1000, -1, 0}, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallScene s;
        std::copy(c.list.begin(), c.list.end(), s.crush.begin());
        s.car.view().put32(92, c.course_type);
        EXPECT_EQ(check_crush_entrapment_length(s.car.view(), c.key, s.rebound.wall), c.entrapped);
        EXPECT_FALSE(check_friction_entrapment_length(s.car.view(), c.key, s.rebound.wall));
    }
    WallScene s;
    s.descriptor[0] = 0x80000000u;
    EXPECT_THROW(check_crush_entrapment_length(s.car.view(), 1, s.rebound.wall), std::out_of_range);
}

TEST(CollisionTimer, RaisedNeverLowered) {
    struct Step {
        int kind;
        std::uint8_t level;
        std::uint32_t before, after;
    } steps[] = {
        {1, 2, 0, 180}, {2, 2, 180, 180}, {2, 0, 100, 120}, {0, 1, 0, 0}, {0, 2, 120, 180}, {3, 9, 5, 5},
    };
    for (const Step& s : steps) {
        Block car(4336);
        car.view().put32(3564, s.before);
        const test_support::GuestDiff d(car.bytes, 0);
        set_collision_timer(car.view(), s.kind, s.level);
        // The timer alone, and only when raised.
        test_support::GuestWrites w;
        if (s.after != s.before) w.u32(3564, s.after);
        EXPECT_TRUE(d.wrote(w)) << s.kind << '/' << int(s.level) << '/' << s.before;
    }
}

TEST(ReboundHeading, IntegerFormula) {
    struct Case {
        std::int16_t angle, road, road_next;
        std::int16_t expected;  // relative to heading 1000
    } cases[] = {
        {100, 0, 40, 1000 - 100 - 25 + 20},   // b(h-b) < 0: the road half-difference
        {100, 0, 100, 1000 - 100 - 25 + 12},  // b(h-b) > 0: a/8
        {-100, 0, -100, 1000 + 100 + 25 - 12},
        {3, 0, 0, 1000 - 3 + 0},  // b = 0
    };
    for (const Case& c : cases) {
        Block car(4336);
        Bytes v = car.view();
        v.data[352] = 1000 & 0xFF;
        v.data[353] = 1000 >> 8;
        v.data[3404] = static_cast<std::uint8_t>(c.road);
        v.data[3405] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.road) >> 8);
        v.data[3406] = static_cast<std::uint8_t>(c.road_next);
        v.data[3407] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.road_next) >> 8);
        const test_support::GuestDiff d(car.bytes, 0);
        calc_rebound_heading(v, c.angle);
        // The heading and the mode alone.
        EXPECT_TRUE(d.wrote(test_support::GuestWrites().u16(646, static_cast<std::uint16_t>(c.expected)).u32(656, 1)))
            << c.angle;
    }
}

TEST(ReboundHeading, FloatFormulaFallsBackWhenTooFast) {
    Block car(4336);
    Bytes v = car.view();
    v.data[352] = 0;
    v.putf(3516, 0.01f);
    v.putf(452, 10.0f);  // g = 3
    v.data[642] = 9;
    v.putf(620, 3.0f);   // |l| = g: no root
    calc_rebound_heading_float(v, 8);
    EXPECT_EQ(v.u32(656), 0u);
    EXPECT_EQ(v.i16(646), -10);
    EXPECT_EQ(v.data[642], 0);
    v.putf(620, 0.0f);
    calc_rebound_heading_float(v, 8);
    EXPECT_EQ(v.u32(656), 2u);
    EXPECT_EQ(v.i16(646), 0);  // atan2(0, g) = 0 plus the road heading 0
}

TEST(ReboundStatus, SoundCooldown) {
    struct Case {
        std::int8_t cooldown;
        bool queued;
        std::int8_t after;
    } cases[] = {{0, true, 60}, {1, false, 1}, {-3, true, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cooldown));
        WallScene s;
        Bytes car = s.car.view();
        car.data[3363] = static_cast<std::uint8_t>(c.cooldown);
        car.put32(500, 50);
        put_u16(car, 46, 0x0123);  // the car's heading, which the turn at 648 is taken from
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        cw_rebound_status(car, s.physical.view(), CourseProbe{0, 0, 1}, s.rebound);
        rebound_writes(e, 24, kPlainTurn, 0, 0.0f);
        e.u8(3363, static_cast<std::uint8_t>(c.after));
        EXPECT_TRUE(d.car.wrote(e.w));
        // Sound 75 goes to the ring's write slot, which moves on.
        EXPECT_TRUE(d.slots.wrote(c.queued ? test_support::GuestWrites().u32(4 * 6, 75) : test_support::GuestWrites()));
        EXPECT_TRUE(d.indices.wrote(c.queued ? test_support::GuestWrites().u32(4, 7) : test_support::GuestWrites()));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_EQ(s.slots[6], c.queued ? 75u : 0xFFFFFFFFu);
        EXPECT_EQ(static_cast<std::int8_t>(car.data[3363]), c.after);
        EXPECT_EQ(car.data[643], 30);
        EXPECT_EQ(car.data[644], 36);
        EXPECT_EQ(car.data[9] & 1, 1);
        EXPECT_EQ(car.u32(3564), 180u);
    }
}

TEST(ReboundStatus, WallAngleFlipsWhenFacingAway) {
    // Wall normal (0, 0, -1): atan2(1, 0) times the unit factor (a float a
    // little below 65536 / 2pi) truncates to 0x3FFF, one unit short of a
    // quarter turn; turned half a turn it is 0xBFFF.
    struct Case {
        std::int16_t road;
        std::int16_t turn;  // heading 352 (0) minus the wall angle used
    } cases[] = {{0x4000, -0x3FFF}, {-0x4000, 0x4001}, {0x1000, -0x3FFF}};
    for (const Case& c : cases) {
        WallScene s;
        Bytes car = s.car.view();
        car.data[3363] = 1;
        car.put32(500, 10);  // slow: heading = 352 - m*5/4
        car.data[3404] = static_cast<std::uint8_t>(c.road);
        car.data[3405] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.road) >> 8);
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        cw_rebound_status(car, s.physical.view(), CourseProbe{0, 0, -1}, s.rebound);
        EXPECT_EQ(car.i16(646), static_cast<std::int16_t>(-(c.turn * 5 / 4))) << c.road;
        rebound_writes(e, 24, static_cast<std::int16_t>(-(c.turn * 5 / 4)), 0, 0.0f);
        EXPECT_TRUE(d.car.wrote(e.w)) << c.road;
        EXPECT_TRUE(d.physical.wrote({}));
    }
}

TEST(ReboundStatus, BadSoundCursorLeavesCarUntouched) {
    WallScene s;
    s.indices = {5, 40};
    Bytes car = s.car.view();
    car.put32(500, 200);
    const auto d = s.diffs();
    EXPECT_THROW(cw_rebound_status(car, s.physical.view(), CourseProbe{1, 0, 0}, s.rebound), std::out_of_range);
    // Refused before the first write: not the car nor its body, nor the
    // sound ring, its indices, the property cache or the route words.
    EXPECT_TRUE(d.car.wrote({}));
    EXPECT_TRUE(d.physical.wrote({}));
    EXPECT_TRUE(d.slots.wrote({}));
    EXPECT_TRUE(d.indices.wrote({}));
    EXPECT_TRUE(d.cache.wrote({}));
    EXPECT_TRUE(d.words.wrote({}));
}

TEST(FrictionStatus, SlideImpactAndTurn) {
    struct Case {
        const char* what;
        std::uint8_t side;
        std::uint32_t surface_bits, gentle;
        float reduction;
        bool slid;
        std::uint8_t impact;
        bool crush = false, friction = false;  // the car's key inside that zone
    } cases[] = {
        // Speed 2560, no zone: a = 20 (>> 7), b = 10 (>> 8).
        {"side 1 slides along, level b", 1, 0, 0, 0.5f, true, 10},
        {"side 2 keeps the velocity", 2, 0, 0, 0.5f, false, 10},
        {"surface bit: level a reduced", 1, 0x20, 0, 0.5f, true, 15},
        {"gentle: a third", 1, 0x20, 1, 0.5f, true, 5},
        // 1e30 x 10 is no 32-bit integer: 20 - 0x80000000 wraps unsigned to
        // 0x80000014, which raises the byte to 0x14.
        {"indefinite reduction wraps unsigned", 1, 0x20, 0, 1e30f, true, 0x14},
        // In one zone a = 40 (>> 6), b = 20 (>> 7); in both a = 64 (>> 3, low
        // byte), b = 20. Either zone marks the contact.
        {"crush zone: level b", 1, 0, 0, 0.5f, true, 20, true, false},
        {"friction zone, surface bit: level a reduced", 1, 0x20, 0, 0.5f, true, 30, false, true},
        {"both zones, surface bit", 1, 0x20, 0, 0.5f, true, 42, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallScene s;
        Bytes car = s.car.view();
        Bytes ph = s.physical.view();
        car.data[641] = c.side;
        car.put32(500, 2560);
        car.put32(680, c.surface_bits);
        car.put32(3576, c.gentle);
        car.putf(3508, c.reduction);
        car.data[100] = 100;  // the course key, low byte (the high byte 0)
        if (c.crush) s.crush[0] = 90, s.crush[1] = 110;
        if (c.friction) s.friction[0] = 100, s.friction[1] = 100;
        ph.put32(580, 0x10);
        for (int i = 0; i < 3; ++i) ph.putf(16 + 20 * i, 1.0f);
        ph.putf(92, 1.0f);
        ph.putf(100, -1.0f);
        ph.putf(1620, 1.0f);
        std::array<std::uint8_t, 256> arena{};
        PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
        s.rebound.wall.friction_rate_side_set = 16384.0f;
        // The body's rotation as the stack turns it about y by the side's
        // rate, on a copy of the body.
        BlockWrites body(s.physical.bytes);
        {
            std::vector<std::uint8_t> turned = s.physical.bytes;
            std::array<std::uint8_t, 256> scratch{};
            PcMatrixStack own{scratch.data(), scratch.size(), 0, 0, 4};
            const auto units = static_cast<std::int32_t>(static_cast<std::int16_t>((c.side & 1) ? 16384 : -300));
            pc_matrix_identity(own);
            pc_matrix_rotate_y(own, (X87(units) * X87(9.58738019107841e-05)).stored());
            pc_matrix_multiply_current(own, Bytes(turned.data() + 16, 64));
            pc_matrix_store_rotation(own, Bytes(turned.data() + 16, 44));
            for (std::uint32_t i = 16; i < 60; ++i) body.u8(i, turned[i]);
        }
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        calc_friction_status(car, ph, 1.0f, stack, s.rebound.wall);
        // The impact level, the collision timer, the contact flags, the
        // turn and, sliding, the velocity along the wall at its speed.
        e.u8(642, c.impact).u32(3564, 180);
        EXPECT_TRUE(d.car.wrote(e.w));
        body.u32(580, c.crush || c.friction ? 0x18u : 0x8u);
        if (c.slid) body.f32(92, 1.4142135f).f32(100, 0.0f);
        EXPECT_TRUE(d.physical.wrote(body.w));
        if (c.side & 1) {
            // A quarter turn about y: the body's x axis now lies along z.
            EXPECT_NEAR(ph.f32(16), 0.0f, 1e-6f);
            EXPECT_NEAR(std::fabs(ph.f32(24)), 1.0f, 1e-6f);
        }
    }
}

TEST(PlaneDirection, ShortAndZero) {
    struct Case {
        float ax, az, bx, bz;
        float x, z;
    } cases[] = {
        {3, 4, 3, 4, 0.0f, 1.0f},
        {5e-5f, 0, 0, 0, 5e-5f, 0.0f},
        {0, 5e-5f, 0, 0, 0.0f, 5e-5f},
        {3, 4, 0, 0, 0.6f, 0.8f},
    };
    for (const Case& c : cases) {
        float x = -9, z = -9;
        pc_direction_xz(c.ax, c.az, c.bx, c.bz, Bytes(&x, 4), Bytes(&z, 4));
        EXPECT_EQ(x, c.x) << c.ax << ',' << c.az;
        EXPECT_EQ(z, c.z) << c.ax << ',' << c.az;
    }
    float x = 0;
    EXPECT_THROW(pc_direction_xz(1, 1, 0, 0, Bytes(&x, 4), Bytes(&x, 2)), std::out_of_range);
}

TEST(WallImpactAngle, Cases) {
    std::array<std::uint8_t, 256> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    Bytes m = stack.current();
    m.putf(40, 1.0f);  // forward axis (0, 0, 1)
    struct Case {
        const char* what;
        CourseVec3 v, d;
        std::uint32_t expected;
    } cases[] = {
        {"head on", {4, 0, 0}, {1, 0, 0}, 0x3FC90FDBu},
        {"standing: the forward axis", {0, 0, 0}, {0, 0, -1}, 0x3FC90FDBu},
        {"beyond one: NaN", {1, 0, 0}, {2, 0, 0}, 0x7FC00000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float r = calc_wall_impact_angle(c.v, c.d, stack, 0).stored();
        if (c.expected == 0x7FC00000u)
            EXPECT_TRUE(std::isnan(r));
        else
            EXPECT_EQ(bits(r), c.expected);
        EXPECT_EQ(bits(calc_wall_impact_angle_x87(c.v, c.d, stack, 7).stored()), bits(r));
    }
    // Along the wall: pi/2 - atan2(1, 0) is within an ulp of zero.
    EXPECT_NEAR(calc_wall_impact_angle({1, 0, 0}, {0, 0, 1}, stack, 0).stored(), 0.0f, 1e-6f);
    // 45 degrees.
    EXPECT_NEAR(calc_wall_impact_angle({1, 0, 1}, {1, 0, 0}, stack, 0).stored(), 0.7853982f, 1e-6f);
}

// Which rebound a wall hit takes: the float formula when gentle, the plain
// turn when slow or still counting down, the route's choice off the main
// road (plain while undecided), the integer formula otherwise; the impact
// level only outside the countdown; a crush zone slows the car by a
// quarter of its unreduced part.
TEST(ReboundStatus, TheReboundByGentleSpeedCountdownAndRoute) {
    struct Case {
        const char* what;
        std::uint32_t gentle, speed;
        std::uint8_t countdown;
        std::uint32_t course_type, route_word;
        std::uint32_t choice, mode;
        std::uint8_t impact;
    } cases[] = {
        {"slow", 0, 99, 0, 1, 1, 0, 0, 24},
        {"counting down", 0, 100, 5, 1, 1, 0, 0, 0},
        {"off the main road, undecided", 0, 100, 0, 1, 2, 2, 0, 24},
        {"off the main road, decided", 0, 100, 0, 1, 1, 1, 1, 24},
        {"on the main road", 0, 100, 0, 0, 2, 0, 1, 24},
        {"gentle", 1, 100, 0, 1, 1, 0, 2, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallScene s;
        s.words.fill(c.route_word);
        Bytes car = s.car.view();
        car.data[3363] = 1;  // no sound
        car.put32(3576, c.gentle);
        car.put32(500, c.speed);
        car.data[644] = c.countdown;
        car.put32(92, c.course_type);
        car.putf(3516, 0.01f);
        car.putf(452, 10.0f);
        car.put32(656, 7);
        put_u16(car, 46, 0x0123);
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        EXPECT_EQ(cw_rebound_status(car, s.physical.view(), CourseProbe{0, 0, 1}, s.rebound), c.choice);
        // The float formula of a gentle car: atan2(0, g) over road heading 0.
        rebound_writes(e, c.impact, c.gentle != 0 ? 0 : kPlainTurn, c.mode, 10.0f);
        EXPECT_TRUE(d.car.wrote(e.w));
        EXPECT_TRUE(d.physical.wrote({}));
        EXPECT_TRUE(d.words.wrote({}));
        EXPECT_TRUE(d.slots.wrote({}));
    }
}

// Off the main road the stage's route word picks the rebound. With any of
// the three automatic flags set an undecided word is decided from the
// stage's successors (one of the two present: that one); every check that
// choice makes runs before the first write, so a route it cannot read
// leaves the car and its body as they were.
TEST(ReboundStatus, AnAutomaticRouteIsCheckedBeforeTheFirstWrite) {
    struct Case {
        const char* what;
        std::array<std::uint8_t, 3> automatic;
        std::uint32_t stage, word;
        bool links;
        bool refused;
        std::uint32_t choice;
        std::size_t word_bytes = 56;  // the route words the context holds
    } cases[] = {
        {"flag 0, undecided: the one successor", {1, 0, 0}, 3, 2, true, false, 0},
        {"flag 1, undecided: the one successor", {0, 1, 0}, 3, 2, true, false, 0},
        {"flag 2, undecided: the one successor", {0, 0, 7}, 3, 2, true, false, 0},
        {"the last stage word, undecided", {1, 0, 0}, 13, 2, true, false, 0},
        {"automatic, undecided, no successors to read", {0, 1, 0}, 3, 2, false, true, 0},
        {"flag 2 alone, undecided, no successors to read", {0, 0, 1}, 3, 2, false, true, 0},
        {"not automatic, the words short of the stage", {0, 0, 0}, 3, 1, true, true, 0, 12},
        {"not automatic, the words ending at the stage", {0, 0, 0}, 3, 1, true, false, 1, 16},
        {"automatic, decided: no successors needed", {0, 0, 1}, 3, 1, false, false, 1},
        {"not automatic, undecided: a plain turn", {0, 0, 0}, 3, 2, false, false, 2},
        {"automatic, a stage past the words", {1, 0, 0}, 14, 2, true, true, 0},
        {"not automatic, a stage past the words: undecided", {0, 0, 0}, 14, 2, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallScene s;
        std::array<std::uint8_t, 120> record{};
        Bytes(record.data(), record.size()).put32(4, 0x5A17);
        Bytes(record.data(), record.size()).put32(8, c.stage);
        s.stages.records = Bytes(record.data(), record.size());
        s.stages.count = 1;
        s.stages.descriptors = {Bytes(s.descriptor.data(), 4)};  // stage number 0, as the entrapment lists
        std::array<std::int32_t, 13> links{};
        links[11] = 6;   // +44: the first successor
        links[12] = -1;  // +48: no second
        s.rebound.route.links = c.links ? Bytes(links.data(), 52) : Bytes();
        s.rebound.route.automatic = c.automatic;
        s.words.fill(c.word);
        s.rebound.route.words = Bytes(s.words.data(), c.word_bytes);
        Bytes car = s.car.view();
        car.data[3363] = 1;  // no sound
        car.put32(500, 100);
        car.put32(92, 1);
        car.put32(104, 0x5A17);
        car.putf(3516, 0.01f);
        car.put32(656, 7);
        if (c.refused) {
            const auto d = s.diffs();
            EXPECT_THROW(cw_rebound_status(car, s.physical.view(), CourseProbe{0, 0, 1}, s.rebound), std::out_of_range);
            EXPECT_TRUE(d.car.wrote({}));
            EXPECT_TRUE(d.physical.wrote({}));
            EXPECT_TRUE(d.slots.wrote({}));
            EXPECT_TRUE(d.indices.wrote({}));
            // The stage property is looked up before the route's checks, and
            // its cache keeps the stage key and property it found.
            EXPECT_TRUE(d.cache.wrote(test_support::GuestWrites().u32(0, 0x5A17).u32(4, c.stage)));
            EXPECT_TRUE(d.words.wrote({}));
            continue;
        }
        EXPECT_EQ(cw_rebound_status(car, s.physical.view(), CourseProbe{0, 0, 1}, s.rebound), c.choice);
        EXPECT_EQ(car.u32(656), c.choice == 2 ? 0u : 1u);
        if (c.stage <= 13) { EXPECT_EQ(s.words[c.stage], c.choice == 2 ? c.word : c.choice); }
    }
}

TEST(ReboundStatus, ACrushZoneSlowsTheCarOnTheMainRoad) {
    for (const std::uint32_t course_type : {0u, 1u}) {
        SCOPED_TRACE(course_type);
        WallScene s;
        s.crush[0] = 90;
        s.crush[1] = 110;
        Bytes car = s.car.view();
        Bytes ph = s.physical.view();
        car.data[3363] = 1;
        car.put32(500, 10);
        car.put32(92, course_type);
        car.data[100] = 100;
        car.putf(3508, 0.5f);
        car.putf(452, 8.0f);
        for (int i = 0; i < 3; ++i) ph.putf(92 + 4 * i, 4.0f);
        BlockWrites e(s.car.bytes);
        const auto d = s.diffs();
        cw_rebound_status(car, ph, CourseProbe{0, 0, 1}, s.rebound);
        // (1 - 0.5) x -0.25 + 1 = 0.875: the speed, its copy and the
        // body's velocity.
        const float r = course_type == 0 ? 0.875f : 1.0f;
        rebound_writes(e, 12, kPlainTurn, 0, 8.0f * r);
        e.f32(452, 8.0f * r);
        EXPECT_TRUE(d.car.wrote(e.w));
        test_support::GuestWrites body;
        if (course_type == 0)
            for (std::uint32_t i = 0; i < 3; ++i) body.f32(92 + 4 * i, 4.0f * r);
        EXPECT_TRUE(d.physical.wrote(body));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
