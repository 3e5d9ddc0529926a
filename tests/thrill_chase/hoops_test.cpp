// Pickups, hoops, gate-line pickups, gates and markers through the dispatch,
// tick by tick: the control routines they switch to, the sounds and sprites
// they make and the work words they leave.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "callback_fixture.h"
#include "support/guest_ranges.h"

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ObjectWorld;
namespace w = velora::platform::traffic_module::object;
using u32 = std::uint32_t;

GuestDiff outside_scratch(const ObjectWorld& w) {
    namespace tm = velora::platform::traffic_module;
    return GuestDiff::writable_but(w.f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
}

// A start run again for event 100 over a work the allocator hands filled
// 0xAA, the type table's entry for type `type` holding kind id 0x570031 and
// parameter 3.5: the event's new work, its 0x100 bytes zeroed, then the
// placement at (x, 0, z) over the identity course frame (scale one).
u32 start_again(ObjectWorld& s, u32 type, GuestWrites& want) {
    s.f.memory.put32(0x5DA0A8 + 8 * type, 0x570031);
    s.f.memory.putf(0x5DA0AC + 8 * type, 3.5f);
    const u32 work = s.next_work;
    for (u32 i = 0; i < ObjectWorld::kWorkBytes; ++i) s.f.memory.put8(work + i, 0xAA);
    want.u32(0x799B38 + 60 * 100, work);
    want.bytes(work, std::vector<std::uint8_t>(0x100, 0));
    return work;
}
void placed_at(GuestWrites& want, u32 work, float x, float y, float z, u32 type) {
    for (u32 i : {0u, 5u, 10u, 15u}) want.f32(work + 4 * i, 1.0f);
    want.f32(work + 0x30, x).f32(work + 0x34, y).f32(work + 0x38, z);
    want.f32(work + w::kPosition, x).f32(work + w::kPosition + 8, z);
    want.f32(work + w::kTypeParameter, 3.5f).u32(work + 0x60, 0xFFFFFFFFu).u32(work + 0x64, 0x570031);
    want.u32(work + w::kType, type).f32(work + w::kScale, 1.0f);
}

// One object started by its start routine from event 100's record at
// (x, 0, z) of type `type`, then made visible as the view test would.
struct Started : ObjectWorld {
    u32 work = 0, player = 0;
    Started(u32 start, u32 type, float x = 0.0f, float z = 0.0f) {
        player = car(8, 500.0f, 0.0f, 500.0f);
        record(false, 0, x, 0.0f, z, 0.0f, type);
        f.memory.put32(0x5DA2A0, 0x100);
        event = 100;
        f.memory.put8(0x79FB48 + 100, 2);
        EXPECT_EQ(run(start, 0), 1u);
        work = f.memory.u32(0x799B38 + 60 * 100);
        f.memory.put32(work + w::kFlags, 1);
        take_log();
    }
    void tick(u32 routine) { EXPECT_EQ(run(routine, work), 1u); }
    u32 routine() const {
        const auto it = control.find(100);
        return it == control.end() ? 0 : it->second;
    }
};

TEST(PickupLife, TakenRisesOrVanishesWithinFiveTicksOfAnotherTake) {
    struct Case {
        const char* name;
        bool other;
        u32 counter;
        bool rises;
        u32 other_type = 34, other_taken = 1, other_life = 1;
    } cases[] = {
        {"first take", false, 0, true},
        {"another take showing, 3 ticks", true, 3, false},
        {"another take showing, 5 ticks", true, 5, false},
        {"another take showing, 6 ticks", true, 6, true},
        {"another take of type 10", true, 3, false, 10},
        {"another take of type 57", true, 3, false, 57},
        {"another object of type 35", true, 3, true, 35},
        {"another object of type 34 in a wider word", true, 3, true, 0x10022},
        {"another not taken", true, 3, true, 34, 0x101},
        {"another faded", true, 3, true, 34, 1, 0x10001},
    };
    for (const Case& c : cases) {
        Started s(0x4AA560, 10, 2.0f, 3.0f);
        EXPECT_EQ(s.f.memory.f32(s.work + 0x90), 2.0f) << c.name;  // type 10's half size
        EXPECT_EQ(s.f.memory.u32(s.work + 0x98), 10u);
        if (c.other) {
            const u32 other = s.work_of(101);
            s.f.memory.put8(0x79FB48 + 101, 2);
            s.f.memory.put32(other + w::kType, c.other_type);
            s.f.memory.put32(other + 0xA4, c.other_taken);
            s.f.memory.put32(other + 0x94, c.other_life);
        }
        s.f.memory.put32(0x84D8E0, c.counter);
        // Each tick spins the pickup from -0.125 to 0, over a patterned
        // matrix and take position, so that its matrix is the plain one at
        // the lifted position and every write shows.
        const auto ready = [&] {
            s.f.memory.putf(s.work + 0x6C, -0.125f);
            for (u32 i = 0; i < 64; ++i) s.f.memory.put8(s.work + i, 0xA5);
            for (u32 i = 0; i < 12; ++i) s.f.memory.put8(s.work + 0x84 + i, 0xA5);
        };
        // An unturned matrix of scale `scale` at (x, y, z).
        const auto matrix = [&](GuestWrites& g, float scale, float x, float y, float z) {
            for (u32 i = 0; i < 12; ++i) g.f32(s.work + 4 * i, i % 5 == 0 ? scale : 0.0f);
            g.f32(s.work + 0x30, x).f32(s.work + 0x34, y).f32(s.work + 0x38, z).f32(s.work + 0x3C, 1.0f);
        };
        ready();
        {
            const GuestDiff diff = outside_scratch(s);
            s.tick(0x4ABF20);  // the car is away: it spins
            GuestWrites want;
            matrix(want, 1.0f, 2.0f, 0.75f, 3.0f);  // lifted
            EXPECT_TRUE(diff.wrote(want.f32(s.work + 0x6C, -0.125f + 0.125f))) << c.name;
        }
        EXPECT_EQ(s.routine(), 0u) << c.name;
        EXPECT_EQ(s.f.memory.f32(s.work + 0x34), 0.75f) << c.name;  // lifted
        s.put_car(s.player, 2.0f, 0.0f, 3.5f);
        ready();
        const GuestDiff diff = outside_scratch(s);
        s.tick(0x4ABF20);
        EXPECT_EQ(s.routine(), 0x4AA620u) << c.name;
        EXPECT_EQ(s.take_log(), "sound 424940 d6\ncontrol 440b90 4aa620\n") << c.name;
        // Taken: the state and the touching car, the car's position as the
        // pickup's and as the take's, the spin's angle of 0; then the rise
        // (the counter restarts, the take accepted, the pose at the taken
        // scale) or the vanishing (no scale, no life) over the spun matrix.
        GuestWrites want;
        want.f32(s.work + 0x6C, 0.0f).u32(s.work + 0x7C, 1).u32(s.work + 0x80, 8);  // the touching car
        want.f32(s.work + w::kPosition + 8, 3.5f);
        want.f32(s.work + 0x84, 2.0f).f32(s.work + 0x88, 0.0f).f32(s.work + 0x8C, 3.5f);
        if (c.rises) {
            if (c.counter != 0) want.u32(0x84D8E0, 0);
            want.u32(s.work + 0xA4, 1).f32(s.work + w::kScale, 0.5f);
            matrix(want, 0.5f, 2.0f, 0.0f, 3.5f);
        } else {
            want.f32(s.work + w::kScale, 0.0f).u32(s.work + 0x94, 0);
            matrix(want, 1.0f, 2.0f, 0.75f, 3.0f);
        }
        EXPECT_TRUE(diff.wrote(want)) << c.name;
    }
    // Type 57 sits one above its position.
    Started s(0x4AA560, 57);
    s.tick(0x4ABF20);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x34), 1.0f);
    EXPECT_EQ(s.f.memory.f32(s.work + 0x90), 1.0f);
    // The start's whole difference: the placement, its matrix moved up one,
    // no car, the touch sound, the half size one, the life, and the sprite
    // frames of the stand-in (10 to 20) from the first.
    GuestWrites want;
    const u32 again = start_again(s, 57, want);
    placed_at(want, again, 0.0f, 1.0f, 0.0f, 57);
    want.u32(again + 0x80, 0xFFFFFFFFu).u32(again + 0x78, 214).f32(again + 0x90, 1.0f).u32(again + 0x94, 1);
    want.u32(again + 0x9C, 10).u32(again + 0xA0, 20).u32(again + 0x98, 10);
    const GuestDiff diff = outside_scratch(s);
    EXPECT_EQ(s.run(0x4AA560, 0), 1u);
    EXPECT_TRUE(diff.wrote(want));
}

// A hoop from the moving-hoop start, its arrow switched on, the player away.
struct Hoop : Started {
    Hoop() : Started(0x4AADC0, 0, -6.0f, -5.0f) { f.memory.put32(work + 0xC0, 1); }
    void touch() {
        put_car(player, f.memory.f32(work + 0x40), f.memory.f32(work + 0x44), f.memory.f32(work + 0x48));
    }
};

TEST(HoopLife, ArrowPlaysOnEverySecondFrameOnceWithOneSoundThenTheTakeRises) {
    Hoop h;
    std::ostringstream frames;
    // Each tick's whole difference: the spin a step on, the arrow's frame
    // while it plays, and the pose at the hoop's position lifted 2 (the
    // first tick moves it off the start's placement and scale): its turned
    // rows are the rotation's own, named as the range they fill and checked
    // by value against the spin.
    auto& m = h.f.memory;
    const u32 frame_after[] = {12, 14, 16, 18, 21};
    for (u32 tick = 0; tick < 9; ++tick) {
        const float spin = m.f32(h.work + 0x6C) + m.f32(0x62813C);
        const float size = m.f32(h.work + w::kScale) * m.f32(0x5C3FE0);
        const float px = m.f32(h.work + 0x40), py = m.f32(h.work + 0x44), pz = m.f32(h.work + 0x48);
        const GuestDiff diff = outside_scratch(h);
        h.tick(0x4AC440);
        velora::test_support::StatedWrites want(m, diff);
        want.u32(h.work + 0x6C, std::bit_cast<u32>(spin));
        if (tick < 5) want.u32(h.work + 0x98, frame_after[tick]);
        want.u32(h.work + 0x30, std::bit_cast<u32>(px));
        want.u32(h.work + 0x34, std::bit_cast<u32>(py + 2.0f));
        want.u32(h.work + 0x38, std::bit_cast<u32>(pz));
        want.u32(h.work + 0x3C, std::bit_cast<u32>(1.0f));
        std::vector<std::uint8_t> rows(48);
        for (u32 k = 0; k < 48; ++k) rows[k] = m.u8(h.work + k);
        want.writes().bytes(h.work, rows);
        EXPECT_TRUE(diff.wrote(want.writes())) << tick;
        const float c = size * std::cos(spin), sn = size * std::sin(spin);
        const float turned[12] = {c, 0, -sn, 0, 0, size, 0, 0, sn, 0, c, 0};
        for (u32 k = 0; k < 12; ++k) EXPECT_NEAR(m.f32(h.work + 4 * k), turned[k], 1e-6f) << tick << " " << k;
        frames << h.f.memory.u32(h.work + 0x98) << " ";
    }
    EXPECT_EQ(frames.str(), "12 14 16 18 21 21 21 21 21 ");
    const std::string log = h.take_log();
    EXPECT_EQ(log.find("sound 424940 216e\n"), 0u) << log;
    EXPECT_EQ(log.find("sound", 1), std::string::npos) << log;
    std::size_t arrows = 0;
    for (std::size_t at = log.find("arrow 428ac0 2c0006"); at != std::string::npos; at = log.find("arrow", at + 1))
        ++arrows;
    EXPECT_EQ(arrows, 5u) << log;  // frames 10 to 18: the step to 20 ends it
    // Frames in the log's hexadecimal: 10, 12, ... 18, never an odd one.
    for (const char* frame : {" a ", " c ", " e ", " 10 ", " 12 "}) EXPECT_NE(log.find(frame), std::string::npos) << frame;
    for (const char* frame : {" b ", " 11 ", " 14 "}) EXPECT_EQ(log.find(frame), std::string::npos) << frame;
    EXPECT_FLOAT_EQ(h.f.memory.f32(h.work + 0x6C), 9 * 0.25f);
    EXPECT_EQ(h.routine(), 0u);

    const float scale = h.f.memory.f32(h.work + w::kScale);
    h.touch();
    // The touch's tick over a patterned matrix and take position, its spin
    // ending at 0: the state, the touching car, the car's position as the
    // take's (the hoop's own, where the car stands), the halved scale and
    // the pose at it.
    m.putf(h.work + 0x6C, -0.25f);
    for (u32 i = 0; i < 64; ++i) m.put8(h.work + i, 0xA5);
    for (u32 i = 0; i < 12; ++i) m.put8(h.work + 0x84 + i, 0xA5);
    const float x = m.f32(h.work + 0x40), y = m.f32(h.work + 0x44), z = m.f32(h.work + 0x48);
    const GuestDiff diff = outside_scratch(h);
    h.tick(0x4AC440);
    EXPECT_EQ(h.routine(), 0x4AAFC0u);
    EXPECT_EQ(h.f.memory.u32(h.work + 0x7C), 1u);
    EXPECT_EQ(h.f.memory.f32(h.work + w::kScale), scale * 0.5f);
    GuestWrites want;
    want.f32(h.work + 0x6C, 0.0f).u32(h.work + 0x7C, 1).u32(h.work + 0x80, 8).f32(h.work + w::kScale, scale * 0.5f);
    want.f32(h.work + 0x84, x).f32(h.work + 0x88, y).f32(h.work + 0x8C, z);
    for (u32 i = 0; i < 12; ++i) want.f32(h.work + 4 * i, i % 5 == 0 ? scale * 0.5f : 0.0f);
    want.f32(h.work + 0x30, x).f32(h.work + 0x34, y).f32(h.work + 0x38, z).f32(h.work + 0x3C, 1.0f);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(h.f.stack.depth, 0);
    EXPECT_EQ(h.f.t.scratch, 0x7FFC4000u);

    // Without its arrow switched on a hoop never shows it.
    // Each tick, unturned once spun at (3, 4, -5) over a patterned matrix,
    // writes its spin and its matrix (scale 1.25, lifted 2) alone: no frame.
    Hoop quiet;
    quiet.f.memory.put32(quiet.work + 0xC0, 0);
    quiet.f.putv(quiet.work + w::kPosition, 3.0f, 4.0f, -5.0f);
    for (u32 tick = 0; tick < 3; ++tick) {
        quiet.f.memory.putf(quiet.work + 0x6C, -0.25f);
        for (u32 i = 0; i < 64; ++i) quiet.f.memory.put8(quiet.work + i, 0xA5);
        const GuestDiff diff = outside_scratch(quiet);
        quiet.tick(0x4AC440);
        GuestWrites want;
        for (u32 i = 0; i < 12; ++i) want.f32(quiet.work + 4 * i, i % 5 == 0 ? 1.25f : 0.0f);
        want.f32(quiet.work + 0x30, 3.0f).f32(quiet.work + 0x34, 6.0f).f32(quiet.work + 0x38, -5.0f);
        want.f32(quiet.work + 0x3C, 1.0f).f32(quiet.work + 0x6C, 0.0f);
        EXPECT_TRUE(diff.wrote(want)) << tick;
    }
    EXPECT_EQ(quiet.take_log(), "");

}

// The moving-hoop start's whole difference, run again over a work filled
// 0xAA at (-6, 0, -5): the placement, the hoop's matrix (lifted 2, scale
// 1.5) and its set-up (no car, the touch sound, the half size, the life,
// the stand-in's sprite frames 10 to 20 from the first, its spin and arrow
// switches), the ring's ground copy of the position, section 0, the second
// of the road's six strips and no reversal. The road runs along x, so the
// ring's direction is (-1, climb 0.5 less nothing for a draw of 0, 0),
// normalised: its velocity (speed 6) and the position 200 behind along it
// are that normalisation's, named as the ranges they fill and checked by
// value.
TEST(HoopLife, TheMovingHoopStartPlacesTheRingBehindAndSetsUpTheHoop) {
    Hoop s;
    s.randoms = {0, 0x4000};  // the climb's draw, then no reversal
    GuestWrites want;
    const u32 work = start_again(s, 0, want);
    const float x = -6.0f, z = -5.0f;
    placed_at(want, work, x, 0.0f, z, 0);
    for (u32 i : {0u, 5u, 10u}) want.f32(work + 4 * i, 1.5f);
    want.f32(work + 0x34, 2.0f);
    want.u32(work + 0x78, 214).u32(work + 0x80, 0xFFFFFFFFu).f32(work + 0x90, s.f.memory.f32(0x5C3FE0));
    want.u32(work + 0x94, 1).u32(work + 0x9C, 10).u32(work + 0xA0, 20).u32(work + 0x98, 10);
    want.u32(work + 0xBC, 1).u32(work + 0xC4, 1).u32(work + 0xC8, 1);
    want.f32(work + 0xA4, x).f32(work + 0xA8, s.ground).f32(work + 0xAC, z);
    want.u16(work + 0xCC, 0).u16(work + 0xCE, 1);
    const GuestDiff diff = outside_scratch(s);
    EXPECT_EQ(s.run(0x4AADC0, 0), 1u);
    EXPECT_EQ(s.take_log(), "");
    EXPECT_TRUE(s.randoms.empty());
    const auto& m = s.f.memory;
    const auto now = [&](u32 at) {
        std::vector<std::uint8_t> b(12);
        for (u32 k = 0; k < 12; ++k) b[k] = m.u8(at + k);
        return b;
    };
    want.bytes(work + w::kPosition, now(work + w::kPosition)).bytes(work + 0xB0, now(work + 0xB0));
    EXPECT_TRUE(diff.wrote(want));
    const float dx = -1.0f / std::sqrt(1.25f), dy = 0.5f / std::sqrt(1.25f);
    EXPECT_NEAR(m.f32(work + 0xB0), 6.0f * dx, 1e-5f);
    EXPECT_NEAR(m.f32(work + 0xB4), 6.0f * dy, 1e-5f);
    EXPECT_EQ(m.f32(work + 0xB8), 0.0f);
    EXPECT_NEAR(m.f32(work + w::kPosition), x - 200.0f * dx, 1e-3f);
    EXPECT_NEAR(m.f32(work + w::kPosition + 4), s.ground - 200.0f * dy, 1e-3f);
    EXPECT_EQ(m.f32(work + w::kPosition + 8), z);
    EXPECT_EQ(s.f.stack.depth, 0);
}

// A hoop shows its arrow while shown (visible and alive), its arrow and
// its second switch on, and its frame not past the last (signed).
TEST(HoopLife, ArrowShownOnlyWhileEveryTermHolds) {
    struct Case {
        const char* what;
        u32 flags, life, arrow, second, frame;
        bool shown;
        u32 frame_after;
    };
    const Case cases[] = {
        {"every term", 1, 1, 1, 1, 12, true, 14},
        {"switches of their upper halves", 1, 0x10000, 0x10000, 0x10000, 12, true, 14},
        {"hidden", 0xFFFFFFFE, 1, 1, 1, 12, false, 12},
        {"not alive", 1, 0, 1, 1, 12, false, 12},
        {"arrow off", 1, 1, 0, 1, 12, false, 12},
        {"second switch off", 1, 1, 1, 0, 12, false, 12},
        {"at the last frame", 1, 1, 1, 1, 20, true, 21},
        {"past the last frame", 1, 1, 1, 1, 21, false, 21},
        {"a frame below zero", 1, 1, 1, 1, 0xFFFFFFF0, true, 0xFFFFFFF2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hoop h;
        auto& m = h.f.memory;
        EXPECT_EQ(m.u32(h.work + 0xA0), 20u);
        m.put32(h.work + w::kFlags, c.flags);
        m.put32(h.work + 0x94, c.life);
        m.put32(h.work + 0xC0, c.arrow);
        m.put32(h.work + 0xC4, c.second);
        m.put32(h.work + 0x98, c.frame);
        // Unturned once spun, at (3, 4, -5), over a patterned matrix: the
        // tick's matrix is the scale 1.25 (one times the size factor) moved
        // 2 up; the spin and the frame are its only other writes.
        h.f.putv(h.work + w::kPosition, 3.0f, 4.0f, -5.0f);
        h.f.putv(h.work + w::kAngles, 0.0f, -0.25f, 0.0f);
        for (u32 i = 0; i < 64; ++i) m.put8(h.work + i, 0xA5);
        const GuestDiff diff = GuestDiff::writable_but(m, velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        h.tick(0x4AC440);
        GuestWrites want;
        for (u32 i = 0; i < 12; ++i) want.f32(h.work + 4 * i, i % 5 == 0 ? 1.25f : 0.0f);
        want.f32(h.work + 0x30, 3.0f).f32(h.work + 0x34, 6.0f).f32(h.work + 0x38, -5.0f).f32(h.work + 0x3C, 1.0f);
        want.f32(h.work + w::kAngles + 4, 0.0f);
        if (c.frame_after != c.frame) want.u32(h.work + 0x98, c.frame_after);
        EXPECT_TRUE(diff.wrote(want));
        const std::string log = h.take_log();
        EXPECT_EQ(log.find("arrow 428ac0 2c0006") != std::string::npos, c.shown) << log;
        EXPECT_EQ(m.u32(h.work + 0x98), c.frame_after);
    }
}

TEST(HoopLife, CountdownBlinksItsLastTicksAndCloses) {
    Hoop h;
    h.tick(0x4ACB00);
    EXPECT_EQ(h.routine(), 0u);
    h.touch();
    h.tick(0x4ACB00);
    EXPECT_EQ(h.routine(), 0x4AB960u);
    EXPECT_EQ(h.f.memory.u32(h.work + 0x7C), 1u);
    h.take_log();
    // Countdown off: nothing.
    h.f.memory.put32(h.work + 0xD4, 6);
    {
        const GuestDiff diff = outside_scratch(h);
        h.tick(0x4AB960);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    h.f.memory.put32(h.work + 0xD0, 1);
    std::ostringstream trace;
    // The blink threshold is 4: ticks 5 shows, then 4..1 take their low bit
    // into the hidden bit over the other flags; the tick that closes (its
    // count 1) blinks no more. Each tick writes the count and the flags alone.
    const struct {
        std::int32_t left;
        u32 hidden;
    } ticks[] = {{5, 0}, {4, 0}, {3, 1}, {2, 0}, {1, 1}, {0, 1}};
    h.f.memory.put32(h.work + w::kFlags, 0xA5A5A5A5u);
    u32 flags = 0xA5A5A5A5u;
    for (const auto& t : ticks) {
        const GuestDiff diff = outside_scratch(h);
        h.tick(0x4AB960);
        trace << h.f.memory.i32(h.work + 0xD4) << ":" << ((h.f.memory.u32(h.work + w::kFlags) >> 1) & 1u) << " ";
        GuestWrites want;
        want.u32(h.work + 0xD4, static_cast<u32>(t.left));
        const u32 now = (flags & ~2u) | t.hidden << 1;
        if (now != flags) want.u32(h.work + w::kFlags, now);
        flags = now;
        EXPECT_TRUE(diff.wrote(want)) << t.left;
    }
    EXPECT_EQ(trace.str(), "5:0 4:0 3:1 2:0 1:1 0:1 ");
    EXPECT_EQ(h.take_log(), "close 4401d0 64\n");
    for (std::int32_t start : {1, 0, -3}) {
        Hoop c;
        c.f.memory.put32(c.work + 0xD0, 1);
        c.f.memory.put32(c.work + 0xD4, static_cast<u32>(start));
        const GuestDiff diff = outside_scratch(c);
        c.tick(0x4AB960);
        EXPECT_EQ(c.take_log(), "close 4401d0 64\n") << start;
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(c.work + 0xD4, static_cast<u32>(start - 1)))) << start;
    }
}

TEST(GateLife, ThePlayersCarLeavesAMarkerARivalNothing) {
    Started g(0x4AB160, 0, 0.0f, 0.0f);
    EXPECT_EQ(g.f.memory.f32(g.work + w::kScale), 0.25f);
    {
        // The start's whole difference: the placement, no car, the radius
        // factor one, the scale 0.25, the life, the frame range of the
        // stand-in (10, 20) and the frame 0.
        Started s(0x4AB160, 0, 0.0f, 0.0f);
        GuestWrites want;
        const u32 again = start_again(s, 0, want);
        placed_at(want, again, 0.0f, 0.0f, 0.0f, 0);
        want.u32(again + 0x80, 0xFFFFFFFFu).f32(again + 0x90, 1.0f).f32(again + w::kScale, 0.25f);
        want.u32(again + 0x94, 1).u32(again + 0x9C, 10).u32(again + 0xA0, 20);
        const GuestDiff diff = outside_scratch(s);
        EXPECT_EQ(s.run(0x4AB160, 0), 1u);
        EXPECT_TRUE(diff.wrote(want));
    }
    // A gate tick over a patterned matrix: the matrix drawn at no size (its
    // translation, the gate at the origin, alone), the frame step, and the
    // hit's words where `hit` is set.
    const auto gate_tick = [&](u32 frame_after, bool hit) {
        for (u32 i = 0; i < 64; ++i) g.f.memory.put8(g.work + i, 0xA5);
        const GuestDiff diff = outside_scratch(g);
        g.tick(0x4AC790);
        GuestWrites want;
        for (u32 i = 0; i < 15; ++i) want.f32(g.work + 4 * i, 0.0f);
        want.f32(g.work + 0x3C, 1.0f).u32(g.work + 0x98, frame_after);
        if (hit) want.u32(g.work + 0x7C, 1).u32(g.work + 0x80, 8).f32(g.work + 0x90, 0.0f);
        EXPECT_TRUE(diff.wrote(want)) << frame_after;
    };
    gate_tick(1, false);
    gate_tick(2, false);
    EXPECT_EQ(g.f.memory.u32(g.work + 0x98), 2u);
    EXPECT_EQ(g.f.memory.f32(g.work), 0.0f);  // drawn at no size
    // A rival in the gate is not tested.
    g.car(9, 0.0f, 0.0f, 0.0f);
    gate_tick(3, false);
    EXPECT_EQ(g.routine(), 0u);
    g.put_car(g.player, 0.5f, 0.0f, 4.5f);  // within the box plus the radius of 1
    gate_tick(10, true);  // the frame restarts at the scene's first
    EXPECT_EQ(g.routine(), 0x4AB1F0u);
    EXPECT_EQ(g.take_log(), "sound 424940 92\ncontrol 440b90 4ab1f0\n");
    std::ostringstream frames;
    for (u32 tick = 0; tick < 12; ++tick) {
        const u32 frame = g.f.memory.u32(g.work + 0x98);
        const GuestDiff diff = outside_scratch(g);
        g.tick(0x4AB1F0);
        frames << g.f.memory.u32(g.work + 0x98) << " ";
        // The marker's state and no car, once; the frame up to the last
        // (20), then one past it, where it stays.
        GuestWrites want;
        if (tick == 0) want.u32(g.work + 0x7C, 2).u32(g.work + 0x80, 0xFFFFFFFFu);
        if (frame <= 20) want.u32(g.work + 0x98, frame + 1 >= 20 ? 21 : frame + 1);
        EXPECT_TRUE(diff.wrote(want)) << tick;
    }
    EXPECT_EQ(frames.str(), "11 12 13 14 15 16 17 18 19 21 21 21 ");
    const std::string log = g.take_log();
    EXPECT_EQ(log.find("close"), std::string::npos);  // it never closes itself
    EXPECT_EQ(log.find("sprite 429530 2c0000 "), 0u) << log;

    // Out of the racing state the hit is silent.
    Started quiet(0x4AB160, 0);
    quiet.f.memory.put32(0x78026C, 3);
    quiet.put_car(quiet.player, 0.0f, 0.0f, 0.0f);
    quiet.tick(0x4AC790);
    EXPECT_EQ(quiet.take_log(), "control 440b90 4ab1f0\n");
}

// A gate-line pickup's start over a work the allocator hands filled 0xAA
// (its type table entry, kind id 0x570031 and parameter 3.5): the 0x100
// bytes zeroed, then the placement at (1, 0, 2) over the identity course
// frame, the gate words, the frame range of the stand-in (10, 20), the
// posts 2 and 6 along x and the lanes; nothing else.
TEST(GateLinePickup, PostsAndLaneCountsInAndOutOfRange) {
    struct Case {
        float width;
        u32 lanes;
    } cases[] = {{24.0f, 6}, {8.0f, 2}, {1e10f, 0x80000000u}, {std::numeric_limits<float>::quiet_NaN(), 0x80000000u}};
    for (const Case& c : cases) {
        Started s(0x4AA7D0, 0, 1.0f, 2.0f);
        s.road_width = c.width;
        s.f.memory.put32(0x5DA0A8, 0x570031);
        s.f.memory.putf(0x5DA0AC, 3.5f);
        const u32 work = s.next_work;
        for (u32 i = 0; i < ObjectWorld::kWorkBytes; ++i) s.f.memory.put8(work + i, 0xAA);
        const GuestDiff diff = GuestDiff::writable_but(s.f.memory, velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        s.run(0x4AA7D0, 0);
        EXPECT_EQ(s.f.memory.u32(0x799B38 + 60 * 100), work) << c.width;
        GuestWrites want;
        want.u32(0x799B38 + 60 * 100, work);
        want.bytes(work, std::vector<std::uint8_t>(0x100, 0));
        for (u32 i : {0u, 5u, 10u, 15u}) want.f32(work + 4 * i, 1.0f);
        want.f32(work + 0x30, 1.0f).f32(work + 0x38, 2.0f);
        want.f32(work + w::kPosition, 1.0f).f32(work + w::kPosition + 8, 2.0f);
        want.f32(work + w::kTypeParameter, 3.5f).u32(work + 0x60, 0xFFFFFFFFu).u32(work + 0x64, 0x570031);
        want.u32(work + 0x78, 214).u32(work + 0x80, 0xFFFFFFFFu).f32(work + 0x9C, 2.0f).u32(work + 0xA0, 1);
        want.f32(work + w::kScale, 1.0f);
        want.u32(work + 0xA8, 10).u32(work + 0xAC, 10).u32(work + 0xB0, 20);
        want.f32(work + 0xB4, 3.0f).f32(work + 0xB8, 2.0f);  // post A, 2 along x
        want.f32(work + 0xBC, 7.0f).f32(work + 0xC0, 2.0f);  // post B, 6 along x
        want.u32(work + 0xA4, c.lanes);
        EXPECT_TRUE(diff.wrote(want)) << c.width;
    }
}

TEST(PlainWork, ZeroedWithItsTimeAtOne) {
    ObjectWorld s;
    s.event = 100;
    s.work_of(100);
    const u32 work = s.next_work;
    for (u32 i = 0; i < 0x100; i += 4) s.f.memory.put32(work + i, 0xAAAAAAAA);
    const GuestDiff diff = GuestDiff::writable_but(s.f.memory, velora::platform::traffic_module::kScratchFloor,
        velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
    EXPECT_EQ(s.run(0x4AB2B0, 0), 1u);
    // The event's new work, as the allocator binds it; its 0x80 bytes
    // zeroed but for the time of one; nothing past them, nothing elsewhere.
    GuestWrites want;
    want.u32(0x799B38 + 60 * 100, work);
    for (u32 i = 0; i < 0x80; i += 4) want.u32(work + i, i == 0x74 ? 0x3F800000u : 0u);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(s.allocations.back(), std::make_pair(0x80u, 1u));
}

}  // namespace
