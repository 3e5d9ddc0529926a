// Movables, balls and kicked objects through the dispatch: at rest, hit,
// tumbling, asleep, blinking and closed at age 900; leaving the course;
// a ball without lifetime; kicks; the movable's display.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <sstream>
#include <string>

#include "callback_fixture.h"
#include "support/guest_ranges.h"

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ObjectWorld;

// Every writable guest byte of a world but the scratch stack's, whose
// blocks a call takes and gives back as its temporaries.
GuestDiff outside_scratch_of_movers(const ObjectWorld& s) {
    return GuestDiff::writable_but(s.f.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}
namespace w = velora::platform::traffic_module::object;
namespace body = velora::platform::traffic_module::body;
using u32 = std::uint32_t;

// A movable of type 5 (kind 0x570040) started by 0x4ABCD0 at the origin on
// flat ground, four contact points under its corners, the player away.
struct Mover : ObjectWorld {
    u32 work = 0, player = 0;
    explicit Mover(u32 start = 0x4ABCD0, u32 kind = 0x570040) {
        player = car(8, 500.0f, 0.0f, 500.0f);
        f.memory.put32(0x5DA0A8 + 40, kind);
        record(false, 0, 0.0f, 0.5f, 0.0f, 0.0f, 5);
        f.memory.put32(0x5DA2A0, 0x410);
        const float parameters[6] = {2.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f};
        for (u32 i = 0; i < 6; ++i) f.memory.putf(0x5C3F1C + 4 * i, parameters[i]);
        f.memory.put32(0x5C37B8, 4);
        const float corners[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (u32 i = 0; i < 4; ++i) f.putv(0x5C37BC + 12 * i, corners[i][0], -0.5f, corners[i][1]);
        ground = 0.0f;
        segment = 0;
        const auto bits = std::bit_cast<std::uint64_t>(1e6);
        f.memory.put32(0x5C4028, static_cast<u32>(bits));
        f.memory.put32(0x5C402C, static_cast<u32>(bits >> 32));
        event = 100;
        f.memory.put8(0x79FB48 + 100, 2);
        EXPECT_EQ(run(start, 0), 1u);
        work = f.memory.u32(0x799B38 + 60 * 100);
        f.memory.put32(work + w::kFlags, 1);
        take_log();
    }
    u32 routine() const {
        const auto it = control.find(100);
        return it == control.end() ? 0 : it->second;
    }
    void hit() {
        put_car(player, 0.0f, 0.0f, 4.2f);
        f.memory.putf(player + 0x1C4, 10.0f);
    }
    void away() { put_car(player, 500.0f, 0.0f, 500.0f); }
    u32 age() const { return f.memory.u32(work + w::kSteps); }
    u32 awake() const { return f.memory.u32(work + body::kInWork); }
    u32 blinking() const { return (f.memory.u32(work + w::kFlags) >> 1) & 1u; }
};

TEST(MovableLife, RestHitTumbleSleepBlinkAndCloseAtAge900) {
    Mover m;
    EXPECT_EQ(m.f.memory.u32(m.work + w::kSolid), 1u);
    for (u32 tick = 0; tick < 3; ++tick) EXPECT_EQ(m.run(0x4ACD50, m.work), 1u);
    EXPECT_EQ(m.routine(), 0u);
    EXPECT_EQ(m.age(), 0u);
    m.hit();
    m.run(0x4ACD50, m.work);
    ASSERT_EQ(m.routine(), 0x4ACBC0u);
    EXPECT_EQ(m.age(), 1u);
    EXPECT_EQ(m.awake(), 1u);
    EXPECT_EQ(m.f.memory.u32(m.work + w::kHit), 1u);
    m.away();
    std::ostringstream trace;
    u32 slept = 0, closed = 0, woken = 0, slept_again = 0;
    for (u32 tick = 0; tick < 1000 && closed == 0; ++tick) {
        // Ten ticks after it fell asleep the car comes back for one tick.
        const bool returning = slept != 0 && woken == 0 && m.age() == slept + 10;
        if (returning)
            m.put_car(m.player, m.f.memory.f32(m.work + 0xC0), 0.0f, m.f.memory.f32(m.work + 0xC8) + 4.2f);
        const std::size_t probes = m.f.count(0x43EB60);
        EXPECT_EQ(m.run(0x4ACBC0, m.work), 1u);
        // Asleep, a body is not stepped: no ground query.
        if (slept != 0 && !returning && m.awake() == 0) { EXPECT_EQ(m.f.count(0x43EB60), probes); }
        if (returning) {
            m.away();
            // Woken by the car and stepped at once; with its corners on the
            // ground and hardly turning it falls asleep again in that step.
            woken = m.f.count(0x43EB60) > probes ? m.age() : 1;
            slept_again = m.awake() == 0 ? m.age() : 0;
            EXPECT_EQ(m.f.memory.u32(m.work + w::kLastCar), 8u);
        } else {
            EXPECT_EQ(m.f.memory.u32(m.work + w::kLastCar), 0xFFFFFFFFu);
        }
        EXPECT_EQ(m.f.memory.u32(m.work + w::kHit), 0u);
        if (slept == 0 && m.awake() == 0) slept = m.age();
        if (m.age() >= 894) trace << m.age() << ":" << m.blinking() << " ";
        if (m.take_log().find("close 4401d0 64") != std::string::npos) closed = m.age();
    }
    // It came to rest on its corners long before its end, and its age grew
    // on while it slept.
    EXPECT_GT(slept, 1u);
    EXPECT_LT(slept, 100u);
    // The car's return woke it, and it came to rest again.
    EXPECT_EQ(woken, slept + 11);
    EXPECT_EQ(slept_again, woken);
    EXPECT_EQ(m.awake(), 0u);
    EXPECT_EQ(trace.str(), "894:0 895:1 896:0 897:1 898:0 899:1 900:1 ");
    EXPECT_EQ(closed, 900u);
    EXPECT_EQ(m.f.stack.depth, 0);
    EXPECT_EQ(m.f.t.scratch, 0x7FFC4000u);
    // The work follows its body.
    for (u32 i = 0; i < 12; i += 4)
        EXPECT_EQ(m.f.memory.u32(m.work + w::kPosition + i), m.f.memory.u32(m.work + 0xC0 + i));
}

TEST(MovableLife, LeavingTheCourseClosesAtOnce) {
    Mover m;
    m.hit();
    m.run(0x4ACD50, m.work);
    m.away();
    m.run(0x4ACBC0, m.work);
    EXPECT_EQ(m.take_log().find("close"), std::string::npos);
    m.segment = 0xFFFFFFFF;  // no ground under any point
    m.run(0x4ACBC0, m.work);
    EXPECT_EQ(m.age(), 900u);
    EXPECT_NE(m.take_log().find("close 4401d0 64"), std::string::npos);
}

TEST(MovableLife, ASleepingBodyIsNotSteppedButAges) {
    Mover m;
    m.f.memory.put32(m.work + body::kInWork, 0);
    m.f.memory.put32(m.work + w::kSteps, 10);
    m.f.memory.put32(m.work + w::kHit, 5);       // words the tick resets,
    m.f.memory.put32(m.work + w::kLastCar, 5);   // so their stores show
    const u32 probes = static_cast<u32>(m.f.count(0x43EB60));
    const auto bytes_at = [&](u32 at, u32 n) {
        std::vector<std::uint8_t> out(n);
        for (u32 i = 0; i < n; ++i) out[i] = m.f.memory.u8(at + i);
        return out;
    };
    // The body's position and world matrix, which the tick copies onto the work.
    const std::vector<std::uint8_t> position = bytes_at(m.work + body::kInWork + body::kPosition, 12);
    const std::vector<std::uint8_t> matrix = bytes_at(m.work + body::kInWork + body::kMatrix, 64);
    const auto diff = outside_scratch_of_movers(m);
    m.run(0x4ACBC0, m.work);
    EXPECT_EQ(m.f.count(0x43EB60), probes);
    // Not stepped: the hit words reset, one tick older, the work put where
    // the body rests.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(m.work + w::kHit, 0)
                               .u32(m.work + w::kLastCar, 0xFFFFFFFF)
                               .u32(m.work + w::kSteps, 11)
                               .bytes(m.work + w::kPosition, position)
                               .bytes(m.work + w::kMatrix, matrix)));
}

TEST(BallLife, HitAndTumblingWithoutALifetime) {
    Mover b(0x4AB9B0, 0x1EE000D);
    EXPECT_EQ(b.f.memory.u32(b.work + w::kSolid), 0u);
    EXPECT_EQ(b.f.memory.u32(b.work + w::kSubKind), 0x1EE000Du);
    EXPECT_EQ(b.f.memory.u32(0x681548), 26u);  // the ball shape of radius 1.5
    EXPECT_EQ(b.f.memory.f32(0x681548 + 4), 1.5f);
    EXPECT_EQ(b.f.memory.f32(b.work + 0x34), -0.5f);  // lowered by one
    EXPECT_EQ(b.f.memory.f32(b.work + 0x408), 0.5f);  // its start position kept
    // At rest its body is set again from its pose every tick.
    b.f.putv(b.work + 0xC0, 9, 9, 9);
    b.run(0x4ACDE0, b.work);
    EXPECT_EQ(b.f.memory.f32(b.work + 0xC0), 0.0f);
    EXPECT_EQ(b.routine(), 0u);
    b.hit();
    b.run(0x4ACDE0, b.work);
    ASSERT_EQ(b.routine(), 0x4ACBC0u);
    b.away();
    for (u32 tick = 0; tick < 1000; ++tick) b.run(0x4ACBC0, b.work);
    EXPECT_EQ(b.take_log().find("close"), std::string::npos);
    EXPECT_EQ(b.age(), 1001u);
    EXPECT_EQ(b.blinking(), 0u);
}

TEST(Kickable, CarsInRangeByTheTrafficCount) {
    struct Case {
        const char* name;
        std::int32_t count;
        bool player_near, rival_near;
        u32 rival_flags;
        u32 kicks;
    } cases[] = {
        {"player near, no traffic", 0, true, false, 1, 1},
        {"rival near, no traffic", 0, false, true, 1, 0},
        {"rival near, one traffic car", 1, false, true, 0x20, 1},
        {"rival near without its flags", 1, false, true, 0x40, 0},
        {"both near: the later repeats the kick", 1, true, true, 1, 2},
        {"count -1: nobody", -1, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        ObjectWorld k;
        const u32 work = k.zero_work(100);
        k.f.putv(work + w::kPosition, 10, 0, 10);
        k.f.memory.putf(work + w::kAngles + 4, 0.0f);
        k.f.memory.put32(0x680AD4, static_cast<u32>(c.count));
        k.car(8, c.player_near ? 11.0f : 100.0f, 0.0f, 10.0f);
        const u32 rival = k.car(9, c.rival_near ? 10.0f : 100.0f, 0.0f, 12.0f);
        k.f.memory.put32(rival + 4, c.rival_flags);
        const auto diff = outside_scratch_of_movers(k);
        EXPECT_EQ(k.run(0x4ABE40, work), 1u);
        if (c.kicks == 0) { EXPECT_TRUE(diff.wrote(GuestWrites())) << c.name; }  // nobody in range: untouched
        const std::string log = k.take_log();
        u32 kicks = 0;
        for (std::size_t at = log.find("control 440b90 49a650"); at != std::string::npos; at = log.find("control 440b90 49a650", at + 1))
            ++kicks;
        EXPECT_EQ(kicks, c.kicks) << c.name << "\n" << log;
        if (c.kicks != 0) {
            EXPECT_EQ(k.f.memory.f32(work + w::kAngles), -0.5f) << c.name;
            // (0, 0, 8) pitched by -0.5 about x.
            EXPECT_FLOAT_EQ(k.f.memory.f32(work + 0x74), 0.0f) << c.name;
            EXPECT_NEAR(k.f.memory.f32(work + 0x78), 8.0f * std::sin(0.5f), 1e-5f) << c.name;
            EXPECT_NEAR(k.f.memory.f32(work + 0x7C), 8.0f * std::cos(0.5f), 1e-5f) << c.name;
        } else {
            EXPECT_EQ(k.f.memory.u32(work + w::kAngles), 0u) << c.name;
        }
        EXPECT_EQ(k.f.stack.depth, 0);
    }
}

TEST(MovableDisplay, ModelOrNothingAndTheBallScale) {
    struct Case {
        const char* name;
        u32 flags, model, kind;
        std::size_t draws;
        float scale;
    } cases[] = {
        {"placed with a model", 1, 0x57001A, 0x57001A, 1, 1.0f},
        {"no model", 1, 0xFFFFFFFF, 0x570040, 0, 0.0f},
        {"hidden while blinking", 3, 0x57001A, 0x57001A, 0, 0.0f},
        {"ball", 1, 0x1EE000D, 0x1EE000D, 1, 2.0f},
        {"big ball", 1, 0x1EE0001, 0x1EE0001, 1, 2.0f},
    };
    for (const Case& c : cases) {
        ObjectWorld d;
        const u32 work = d.zero_work(100);
        d.identity(work, 1, 2, 3);
        d.f.memory.put32(work + w::kFlags, c.flags);
        d.f.memory.put32(work + w::kSubKind, c.model);
        d.f.memory.put32(work + w::kKind, c.kind);
        d.f.race.draws = &d.draws;
        d.run(0x4A9030, work);
        ASSERT_EQ(d.draws.size(), c.draws) << c.name;
        if (c.draws == 0) continue;
        const auto& call = d.draws[0];
        EXPECT_EQ(call.routine, 0x405360u);
        EXPECT_EQ(call.count, 6u);
        EXPECT_EQ(call.args, (std::array<u32, 6>{c.model, 1, 0, 0, 0xFFFFFFFF, 0})) << c.name;
        EXPECT_EQ(call.matrix[0], c.scale) << c.name;
        EXPECT_EQ(call.matrix[13], 2.0f) << c.name;
        EXPECT_EQ(d.f.memory.f32(work + w::kScale), c.scale == 2.0f ? 1.5f : 0.0f) << c.name;
        EXPECT_EQ(d.f.stack.depth, 0);
    }
}

}  // namespace
