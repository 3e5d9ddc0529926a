// The course objects' tick: the set-up records' status cycle, pending and
// dynamic records, the frame counter, the visibility test and the hoop
// placement on a straight, on a curve and by a coin toss after seed 0.
#include <gtest/gtest.h>

#include <cmath>

#include "object_fixture.h"
#include "support/guest_ranges.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ObjectScene;
namespace w = velora::platform::traffic_module::object;
using u32 = std::uint32_t;

// The objects' tick over ObjectScene with a view looking down -z from the
// origin, screen bounds ±1, near 1, far 1000, and the game's random
// generator answering as the C runtime does.
struct Tick : ObjectScene {
    u32 seed = 1;
    std::vector<u32> seeds;
    Tick() {
        f.memory.put32(0x79F574, kViewRecord);
        identity(kViewRecord + 0x140, 0, 0, 0);
        f.memory.putf(kViewRecord + 0xB4, 1.0f);
        f.memory.putf(kViewRecord + 0xBC, 1.0f);
        f.memory.putf(kViewRecord + 0xC0, 1000.0f);
        f.memory.putf(0x6281F0, 0.01f);
        f.memory.putf(0x5DA2D4, -1.0f);
        f.memory.putf(0x6281C8, 1.0f);
        f.memory.putf(0x5C6FC8, -1.0f);
        f.memory.putf(0x6281CC, 1.0f);
        f.answer(0x417F70, 0);
        f.answers[0x580F33] = [this](const PcRaceCall& c) {
            seeds.push_back(c.args[0]);
            seed = c.args[0];
            return 0u;
        };
        f.answers[0x580F40] = [this](const PcRaceCall&) {
            seed = seed * 214013u + 2531011u;
            return (seed >> 16) & 0x7FFFu;
        };
        f.answers[0x429780] = [this](const PcRaceCall& c) {
            f.memory.put32(c.args[1], 1);
            f.memory.put32(c.args[2], 2);
            return 0u;
        };
    }
    void run() { velora::platform::traffic_control_part(f.race, 0x4F0E40, 0, 0, 0); }
    static u32 setup(u32 slot) { return slot < 348 ? 0x84CEA0 + 52 * (slot - 308) : 0x84D6D8 + 52 * (slot - 348); }
    void open(u32 slot, u32 kind, float x, float y, float z, u32 type = 5) {
        const u32 r = setup(slot);
        f.putv(r, x, y, z);
        f.putv(r + 12, 0, 0, 0);
        f.memory.put32(r + 0x18, type);
        f.memory.put32(r + 0x28, 1);
        f.memory.put32(r + 0x2C, kind);
        f.memory.put32(r + 0x30, 0);
    }
    void state(u32 slot, std::uint8_t s) { f.memory.put8(0x79FB48 + slot, s); }
    u32 status(u32 slot) const { return f.memory.u32(setup(slot) + 0x28); }
};

struct ObjectTick : ::testing::Test, Tick {};

// An identity matrix with row 3 = (x, y, z).
void matrix(GuestWrites& g, u32 at, float x, float y, float z) {
    for (u32 i = 0; i < 12; ++i) g.f32(at + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    g.f32(at + 48, x).f32(at + 52, y).f32(at + 56, z).f32(at + 60, 1.0f);
}

// The placement's writes on a work (filled 0xAA) of a record opened at
// (x, y, z), angles 0, of `type` with work class 0, list 0 over the
// identity course frame; the type table's zero entry gives kind id and
// parameter 0.
void placed(GuestWrites& g, u32 work, float x, float y, float z, u32 type) {
    matrix(g, work, x, y, z);
    g.f32(work + w::kPosition, x).f32(work + w::kPosition + 4, y).f32(work + w::kPosition + 8, z);
    g.u32(work + w::kTypeParameter, 0).f32(work + w::kScale, 1.0f).u32(work + w::kFlags, 0xAAAAAAABu);
    g.u32(work + 0x58, 0).u32(work + w::kType, type).u32(work + 0x60, 0xFFFFFFFFu).u32(work + 0x64, 0);
    g.f32(work + w::kAngles, 0).f32(work + w::kAngles + 4, 0).f32(work + w::kAngles + 8, 0);
}

// An animated object's start on its work: time and end time 0 (its list
// has no animation table), the step words and the two identity matrices.
void animated(GuestWrites& g, u32 work) {
    g.f32(work + 0x74, 0.0f).f32(work + 0x78, 0.0f).u32(work + 0x80, 0).u32(work + 0x84, 1);
    g.u32(work + 0x88, 0).u32(work + 0x8C, 1).u16(work + 0x92, 1);
    matrix(g, work + 0xA0, 0, 0, 0);
    matrix(g, work + 0xE0, 0, 0, 0);
}

// A kind-0 movable's start: its body asleep at the position lifted by
// `lift`, mass data from `block` (mass, inertia x, y, z, restitution,
// friction) and the contact table copied from `table`'s 157 words; the
// hit sound is not written for kind 0.
void movable(GuestWrites& g, const velora::platform::PcRaceMemory& m, u32 work, float x, float y, float z,
             float lift, const float (&block)[6], u32 table) {
    const u32 body = work + 0x80;
    g.u32(body, 0);
    matrix(g, body + 0x10, x, y + lift, z);
    g.bytes(body + 0x50, std::vector<std::uint8_t>(0x48, 0));
    g.f32(body + 0x98, block[0]).f32(body + 0x9C, 1.0f / block[0]);
    for (u32 i = 0; i < 3; ++i) g.f32(body + 0xA0 + 4 * i, block[1 + i]).f32(body + 0xAC + 4 * i, 1.0f / block[1 + i]);
    g.f32(body + 0xB8, block[4]).f32(body + 0xBC, block[5]);
    g.bytes(body + 0xC0, std::vector<std::uint8_t>(0x24, 0));
    for (u32 i = 0; i < 157; ++i) g.u32(work + 0x170 + 4 * i, m.u32(table + 4 * i));
    g.u32(work + 0x3F0, 0).u32(work + 0x3F8, 0).u32(work + w::kLastCar, 0xFFFFFFFFu).u32(work + 0x400, 1);
}

TEST_F(ObjectTick, StatusCyclePendingAndDynamicRecords) {
    namespace tm = velora::platform::traffic_module;
    const auto outside_scratch = [this] {
        return GuestDiff::writable_but(f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
    };
    identity(0x7D2DA0, 0, 0, 0);
    const u32 a = work_of(308), movable_work = work_of(309), d_hoop = work_of(350), d_movable = work_of(351),
              d_anim = work_of(352);
    open(308, 77, 0, 0, -10);
    open(309, 93, 0, 0, -10);
    open(350, 97, 0, 0, -10);
    open(351, 93, 0, 0, -10);
    open(352, 77, 0, 0, -10);
    open(353, 12, 0, 0, -10);  // a kind only marked set up; its slot does not run yet
    for (u32 slot : {309u, 350u, 351u, 352u}) state(slot, 2);
    // Kind 0's body block and contact table, each field its own value.
    const float block[6] = {2.0f, 4.0f, 8.0f, 0.5f, 0.25f, 0.125f};
    for (u32 i = 0; i < 6; ++i) f.memory.putf(0x5C3F34 + 4 * i, block[i]);
    for (u32 i = 0; i < 157; ++i) f.memory.put32(0x5C3A30 + 4 * i, 0x01020304u * (i + 1));
    {
        const auto diff = outside_scratch();
        run();
        // 308 waits for its event: no placement, its status stays; so does
        // 353's. The movable's initialiser runs on 309; dynamic hoops and
        // movables get none, animated objects do.
        GuestWrites want;
        for (u32 slot : {309u, 350u, 351u, 352u}) want.u32(setup(slot) + 0x28, 2);
        placed(want, movable_work, 0, 0, -10, 5);
        movable(want, f.memory, movable_work, 0, 0, -10, 0.75f, block, 0x5C3A30);
        placed(want, d_hoop, 0, 0, -10, 5);
        placed(want, d_movable, 0, 0, -10, 5);
        placed(want, d_anim, 0, 0, -10, 5);
        animated(want, d_anim);
        want.u32(0x84D8E0, 1);
        EXPECT_TRUE(diff.wrote(want));
    }
    EXPECT_EQ(f.count(0x429780), 0u);

    {
        state(308, 2);
        const auto diff = outside_scratch();
        run();
        GuestWrites want;
        want.u32(setup(308) + 0x28, 2);
        placed(want, a, 0, 0, -10, 5);  // placed, then seen
        animated(want, a);
        EXPECT_TRUE(diff.wrote(want.u32(0x84D8E0, 2)));
    }
    f.memory.put32(a + 0x84, 7);
    {
        const auto diff = outside_scratch();
        run();  // set up and still running: untouched
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x84D8E0, 3)));
    }
    state(308, 0);
    {
        const auto diff = outside_scratch();
        run();  // its event ended: the record is free again
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(setup(308) + 0x28, 0).u32(0x84D8E0, 4)));
    }
    {
        const auto diff = outside_scratch();
        run();
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x84D8E0, 5)));
    }
    f.memory.put32(0x84D8E0, 0xFFFFFFFF);
    {
        const auto diff = outside_scratch();
        run();
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x84D8E0, 0)));
    }
    EXPECT_EQ(f.stack.depth, 0);
    EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
}

TEST_F(ObjectTick, VisibilityCases) {
    struct Case {
        const char* name;
        float x, y, z, radius;
        bool visible;
    } cases[] = {
        {"ahead", 0, 0, -10, 1, true},
        {"wholly nearer than near", 0, 0, -0.5f, 0.25f, false},
        {"touching the near distance", 0, 0, -0.5f, 0.6f, true},
        {"beyond far", 0, 0, -2000, 1, false},
        {"left", -20, 0, -10, 1, false},
        {"right", 20, 0, -10, 1, false},
        {"below", 0, -20, -10, 1, false},
        {"above", 0, 20, -10, 1, false},
        {"its edge on screen", 10.5f, 0, -10, 1, true},
        {"eye plane, small", 0, 0, 0.005f, 0.5f, false},
        {"eye plane, large", 5, 5, 0.005f, 2, true},
        {"behind", 0, 0, 10, 1, false},
    };
    namespace tm = velora::platform::traffic_module;
    const auto outside_scratch = [](const Tick& t) {
        return GuestDiff::writable_but(t.f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
    };
    for (const Case& c : cases) {
        Tick s;
        // One object in list 1's slots and one request object.
        s.f.memory.put32(0x5DA058, 200);
        s.f.memory.put32(0x5DA05C, 1);
        GuestWrites seen;
        for (u32 slot : {200u, 320u}) {
            const u32 work = s.work_of(slot);
            s.state(slot, 2);
            s.f.putv(work + w::kPosition, c.x, c.y, c.z);
            s.f.memory.putf(work + w::kScale, 1.0f);
            s.f.memory.putf(work + w::kTypeParameter, c.radius);
            s.f.memory.put32(work + w::kFlags, c.visible ? 0xAAAAAAAAu : 0xAAAAAAABu);
            seen.u32(work + w::kFlags, c.visible ? 0xAAAAAAABu : 0xAAAAAAAAu);
        }
        // Each object's flag of the test, and the frame counter.
        const auto diff = outside_scratch(s);
        s.run();
        EXPECT_TRUE(diff.wrote(seen.u32(0x84D8E0, 1))) << c.name;
    }
    // Dynamic slots and stopped slots are not tested: the frame counter
    // alone moves.
    u32 works[2] = {};
    for (u32 i = 0; i < 2; ++i) {
        const u32 slot = i == 0 ? 350 : 321;
        works[i] = work_of(slot);
        state(slot, i == 0 ? 2 : 1);
        f.putv(works[i] + w::kPosition, 0, 0, -10);
        f.memory.putf(works[i] + w::kScale, 1.0f);
        f.memory.putf(works[i] + w::kTypeParameter, 1.0f);
        f.memory.put32(works[i] + w::kFlags, 0);
    }
    const auto diff = outside_scratch(*this);
    run();
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x84D8E0, 1)));
}

struct Hoop : ::testing::Test, Tick {
    // A road along -z, 10 wide, 10 a section; the next section's front left
    // corner moved by `bend` along x.
    float bend = 0.0f;
    Hoop() {
        identity(0x7D2DA0, 0, 0, 0);
        f.answers[0x43EB60] = [this](const PcRaceCall& c) {
            f.memory.put32(c.args[2], 0xFFFFFFFF);  // no segment: section 0
            return 0u;
        };
        f.answers[0x43E570] = [this](const PcRaceCall& c) {
            const float n = static_cast<float>(f.memory.u16(c.args[1] + 8));
            const float shift = n > 0 ? bend : 0.0f;
            f.putv(c.args[0] + 0x24, -5 + shift, 0, -10 * n);
            f.putv(c.args[0] + 0x30, 5 + shift, 0, -10 * n);
            f.putv(c.args[0] + 0x3C, -5 + shift, 0, -10 * (n + 1));
            f.putv(c.args[0] + 0x48, 5 + shift, 0, -10 * (n + 1));
            return 0u;
        };
        f.memory.putf(0x6281B8, 0.0f);
        f.memory.putf(0x62827C, 0.0f);
        f.memory.putf(0x599434, 0.01f);
        f.memory.putf(0x5B436C, 1.0f);
        f.memory.putf(0x5B4368, -1.0f);
        f.memory.putf(0x628064, 1.0f);
        f.memory.putf(0x6280C4, -1.0f);
    }
    // The hoop's start over its placement: its matrix (identity moved to
    // (7, 8, 9) before the call) lifted 2 and scaled 1.5, the touch and
    // sprite words (the frame range stand-in answers 1 and 2) and the
    // switches.
    static void hoop_start(GuestWrites& g, u32 work) {
        for (u32 i : {0u, 5u, 10u}) g.f32(work + 4 * i, 1.5f);
        g.f32(work + 0x34, 10.0f);
        g.f32(work + w::kScale, 1.0f).u32(work + 0x60, 0xFFFFFFFFu).f32(work + 0x74, 0.0f).u32(work + 0x78, 214);
        g.u32(work + 0x7C, 0).u32(work + 0x80, 0xFFFFFFFFu).f32(work + 0x90, 1.25f).u32(work + 0x94, 1);
        g.u32(work + 0x98, 1).u32(work + 0x9C, 1).u32(work + 0xA0, 2);
        g.u32(work + 0xBC, 1).u32(work + 0xC0, 0).u32(work + 0xC4, 1);
    }
    u32 fresh_hoop(u32 slot) {
        const u32 work = work_of(slot);
        f.putv(work + w::kPosition, 0, 0, -5);
        f.putv(work + w::kAngles, 0, 0, 0);
        identity(work, 7, 8, 9);
        return work;
    }
    GuestDiff outside_scratch() const {
        namespace tm = velora::platform::traffic_module;
        return GuestDiff::writable_but(f.memory, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
    }
    // Places a hoop at (0, 0, -5) on a level road along -z: the pointing
    // vector is (side, 0, 0) with side -3 unflipped, 3 flipped (whose zero
    // z the flip turns to -0), the hoop moves 100 against its unit vector
    // (its y and z keep their values), over the position before it and
    // the hoop's start; nothing else.
    ::testing::AssertionResult place(float side) {
        const u32 work = fresh_hoop(310);
        const auto diff = outside_scratch();
        f.t.hoop_place(work);
        EXPECT_EQ(f.stack.depth, 0);
        GuestWrites want;
        want.f32(work + 0xA4, 0).f32(work + 0xA8, 0).f32(work + 0xAC, -5.0f);
        want.f32(work + 0xB0, side).f32(work + 0xB4, 0).f32(work + 0xB8, side > 0 ? -0.0f : 0.0f);
        want.f32(work + w::kPosition, -100.0f * side / 3.0f);
        hoop_start(want, work);
        return diff.wrote(want);
    }
};

TEST_F(Hoop, StraightCurveAndCoinToss) {
    // Straight: the sine is 0, not above 0, so the second side value.
    EXPECT_TRUE(place(-3.0f));
    f.memory.putf(0x5B4368, 2.0f);
    EXPECT_TRUE(place(3.0f));
    // A curve: the next section bends right (sine < 0), q = dist / sine.
    bend = 3.0f;
    EXPECT_TRUE(place(-3.0f));
    f.memory.putf(0x628064, -1.0f);
    EXPECT_TRUE(place(3.0f));
    // Every placement seeds with 0.
    for (u32 s : seeds) EXPECT_EQ(s, 0u);
    EXPECT_EQ(seeds.size(), 4u);
}

TEST_F(Hoop, CoinTossAfterSeedZeroAndTheSameLift) {
    // q = 0 on a straight: the toss is the generator's second value after
    // seed 0 (7719, below 16383: flip); the lift uses the first (38).
    f.memory.putf(0x5B4368, 0.0f);
    f.memory.putf(0x6281B8, 0.5f);
    f.memory.putf(0x62827C, 0.001f);
    for (int i = 0; i < 2; ++i) {
        const u32 work = fresh_hoop(311);
        const auto diff = outside_scratch();
        f.t.hoop_place(work);
        const float x = f.memory.f32(work + 0xB0), y = f.memory.f32(work + 0xB4);
        EXPECT_GT(x, 0.0f);
        EXPECT_NEAR(y / x, 0.5f - 0.001f * 38.0f, 1e-6);
        // The pointing vector's x and y as the ratio bounds them, its z the
        // flipped zero; the hoop moved 100 against the unit vector, which
        // the row takes as the pointing vector's third.
        GuestWrites want;
        want.f32(work + 0xA4, 0).f32(work + 0xA8, 0).f32(work + 0xAC, -5.0f);
        want.f32(work + 0xB0, x).f32(work + 0xB4, y).f32(work + 0xB8, -0.0f);
        want.f32(work + w::kPosition, -100.0f * (x / 3.0f)).f32(work + w::kPosition + 4, -100.0f * (y / 3.0f));
        hoop_start(want, work);
        EXPECT_TRUE(diff.wrote(want)) << i;
    }
    EXPECT_EQ(f.count(0x580F40), 4u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
