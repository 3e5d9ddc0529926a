// Tyre smoke, the smoke emission service and tyre marks over scripted wheel
// entries.
#include "race/race_effects.h"
#include "race_rig.h"
#include "support/guest_ranges.h"

#include <cmath>

namespace velora::test_support {
namespace {
namespace VLR_UNITY_ID {

namespace pd = platform::particles_detail;
using pd::P;
using driving::X87;

constexpr std::uint32_t kSmoke = 0x8A8F28;  // emitter 4
constexpr std::uint32_t kPuffs = 0x922018;

struct TyreSmoke : RaceRig {
    void SetUp() override {
        RaceRig::SetUp();
        P p(*pc);
        pd::pc_tire_smoke_init_41c420(p);
        w(kSmoke + em::kAux, kCarParams);  // as the player's puffs leave it
    }
    // Puffs alive in emitter 4's array.
    std::uint32_t puffs() {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < 512; ++i) n += m().u32(kPuffs + 92 * i + 28) != 0 ? 1 : 0;
        return n;
    }
    void slide(std::uint32_t k, float moved) {
        const std::uint32_t W = wheel(k);
        f(W, moved);
        vec(W + 4, 1.0f + k, 0.0f, 0.0f);
        vec(W + 28, 1.0f + k, 0.0f, moved);
        vec(W + 16, 0.0f, 1.0f, 0.0f);
        vec(W + 4 * 7, 1.0f + k, 0.0f, moved);
    }
};

TEST_F(TyreSmoke, TheSmokeTestScoresTheWheelsSlip) {
    struct Case {
        float s, t;
        bool passes;
    };
    // Threshold 0.3: e = sqrt(-s) below 0, else 0.6 s; 0 when t >= 0.999.
    const Case cases[] = {{-0.25f, 0.5f, true}, {0.0f, 1.0f, false}, {-1.0f, 0.999f, false},
                          {0.5f, 0.9f, true},   {0.0f, 0.8f, false}, {0.5f, 0.75f, true}};
    P p(*pc);
    for (const Case& k : cases) {
        f(wheel(0) + 56, k.s);
        f(wheel(0) + 60, k.t);
        EXPECT_EQ(pd::tire_smoke_test_41d180(p, wheel(0)), k.passes) << k.s << " " << k.t;
    }
}

// The first emission's whole difference. The birth generator's scale and
// offset are 0, so each birth value is the emitter's base as the emitter
// leaves it; the puff's life is the C runtime generator's next draw. The
// emitter's words and the free slot hold other values first, so each write
// shows.
TEST_F(TyreSmoke, AShortMoveGivesOnePuffAtTheStartALongOneAPuffPerStep) {
    P p(*pc);
    const std::uint32_t W = wheel(0);
    vec(W + 4, 1.1f, 2.2f, 3.3f);
    vec(W + 28, 1.0f, 2.0f, 3.0f);
    f(W, 0.2f);  // below the distance per puff, 0.5
    w(W + 88, kColourTables);
    f(kRandom + 12, 0.0f);
    f(kRandom + 16, 0.0f);
    w(kSmoke + em::kRoutine, 0x41D270);
    w(kSmoke + em::kThreshold, 0x7FF0);
    for (std::uint32_t i = 3; i < 12; ++i) f(kSmoke + em::kBase + 4 * i, 7.0f + i);
    f(kSmoke + em::kSize, 0.75f);
    f(kSmoke + em::kPointSize, 0.875f);
    w(kSmoke + em::kAux, 0);
    const std::uint32_t first = kPuffs;
    for (std::uint32_t at = 4; at < 92; ++at)
        if (at < 28 || at >= 32) m().put8(first + at, 0xA5);  // free: its routine word stays 0
    const std::uint32_t birth_state = m().u32(kRandom), multiplier = m().u32(kRandom + 4);
    const std::uint32_t crt = c->frontend.random_seed * 214013u + 2531011u;
    const auto diff = GuestDiff::writable(m());
    pd::tire_smoke_41cb30(p, W, 1.0f);
    EXPECT_EQ(puffs(), 1u);
    GuestWrites one;
    // White light at intensity 1 keeps the wheel's colours.
    for (std::uint32_t i = 0; i < 4; ++i) one.u32(0x74FED4 + 4 * i, m().u32(kColourTables + 4 * i));
    // The start takes this frame's y; the launch (0, 1, 0) x 0.01 of a
    // standing car, with its lift, is the base velocity.
    const float start[3] = {1.0f, 2.2f, 3.0f};
    const float velocity[3] = {0.0f, m().f32(0x74FEA0) + m().f32(0x74FE94), 0.0f};
    one.u32(kSmoke + em::kRoutine, 0x41D1E0).u32(kSmoke + em::kThreshold, 0x7FFF);
    for (std::uint32_t i = 0; i < 3; ++i) {
        one.f32(kSmoke + em::kBase + 4 * i, start[i]).f32(kSmoke + em::kBase + 12 + 4 * i, velocity[i]);
        one.f32(kSmoke + em::kSpread + 4 * i, 0.01f).f32(kSmoke + em::kSpread + 12 + 4 * i, m().f32(0x74FEB8 + 4 * i));
    }
    one.f32(kSmoke + em::kSize, m().f32(0x74FE88)).f32(kSmoke + em::kPointSize, m().f32(0x74FE88));
    one.u32(kSmoke + em::kAux, kCarParams).u32(kSmoke + em::kLive, 1).u32(0x95AF50, kSmoke);
    std::uint32_t state = birth_state;
    for (int n = 0; n < 7; ++n) state *= multiplier;
    one.u32(kRandom, state).u32(0x8A8CE8, state);
    // The puff: live at the start with the base velocity, the first
    // colour's alpha byte, a life of trunc(frand x 20) + 5 frames.
    const auto frames = static_cast<std::uint32_t>(static_cast<double>((crt >> 16) & 0x7FFF) *
                                                   static_cast<double>(1.0f / 32767.0f) * m().f32(0x74FE80)) + 5;
    one.u32(first, 0x80000000u);
    for (std::uint32_t i = 0; i < 3; ++i) one.f32(first + 4 + 4 * i, start[i]).f32(first + 16 + 4 * i, velocity[i]);
    one.u32(first + 28, 0x41D330).f32(first + 32, 0.3f);
    for (std::uint32_t i = 0; i < 4; ++i) one.u32(first + 36 + 4 * i, m().u32(kColourTables + 4 * i));
    one.f32(first + 52, 1.0f).f32(first + 56, 1.0f).f32(first + 60, 0.0f).f32(first + 64, 0.0f);
    one.u32(first + 68, frames).u32(first + 72, frames).u32(first + 80, 0xC8);
    EXPECT_TRUE(diff.wrote(one));
    EXPECT_EQ(c->frontend.random_seed, crt);

    f(W, 0.5f);  // exactly the distance per puff: still one, with the least spread
    f(0x74FEA8, 2.0f);
    pd::tire_smoke_41cb30(p, W, 1.0f);
    EXPECT_EQ(puffs(), 2u);
    EXPECT_EQ(m().f32(kSmoke + em::kSpread), 0.01f);
    f(0x74FEA8, 1.0f);

    f(W, 2.0f);  // four steps of 0.5; the spread grows with them
    pd::tire_smoke_41cb30(p, W, 1.0f);
    EXPECT_EQ(puffs(), 6u);
    EXPECT_EQ(m().f32(kSmoke + em::kSpread), 0.04f);
}

TEST_F(TyreSmoke, TheKindComesFromTheSurfaceFlagsAndCarriesToTheNextWheel) {
    struct Case {
        std::uint32_t flags;
        bool slips, odd_frame;
        std::uint32_t kind, bits;
        std::uint32_t area = 0, state = 0, position = 0;  // area kind, car work +92, course position
        float moved = 0.3f;                               // wheel 0's distance this frame
    };
    const Case cases[] = {
        {0x10, false, false, 1, 1},       {0x8, false, false, 2, 1},        {0x2000000, false, false, 4, 1},
        {0x800000, true, false, 0, 0},    {0x800000, false, true, 5, 1},    {0x800000, false, false, 5, 0},
        {0x2, true, false, 0, 2},         {0x2, true, true, 0, 1},          {0x2, false, true, 0, 0},
        {0x0, false, false, 0, 0},
        // A failed test in an area of kind 9 or 12 while car work +92 is 0:
        // kind 3, on odd frames only.
        {0x2, false, true, 3, 1, 9},      {0x2, false, true, 3, 1, 12},     {0x2, false, false, 3, 0, 12},
        {0x2, false, true, 0, 0, 9, 1},   {0x2, false, true, 0, 0, 10},     {0x2, true, true, 0, 1, 9},
        // Kind 2 in an area of kind 15 skips positions 231..374 on even frames.
        {0x8, false, false, 2, 0, 15, 0, 231}, {0x8, false, false, 2, 0, 15, 0, 374},
        {0x8, false, false, 2, 1, 15, 0, 230}, {0x8, false, false, 2, 1, 15, 0, 375},
        {0x8, false, true, 2, 1, 15, 0, 300},  {0x8, false, false, 2, 1, 14, 0, 300},
        // A wheel that reaches the end smokes only when it moved over 0.15.
        {0x10, false, false, 1, 0, 0, 0, 0, 0.15f}, {0x10, false, false, 1, 1, 0, 0, 0, 0.16f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.flags << " slips " << k.slips << " odd " << k.odd_frame
                                        << std::dec << " area " << k.area << " state " << k.state << " at "
                                        << k.position);
        build();
        w(0x7D2DF4, k.area);
        w(kWork + 92, k.state);
        m().put16(kWork + 100, static_cast<std::uint16_t>(k.position));
        for (std::uint32_t i = 0; i < 4; ++i) {
            slide(i, 0.3f);
            w(wheel(i) + 64, 0);
            w(wheel(i) + 84, 7);
        }
        w(wheel(0) + 64, k.flags);
        f(wheel(0), k.moved);
        f(wheel(0) + 56, k.slips ? -0.25f : 0.0f);
        f(wheel(0) + 60, k.slips ? 0.5f : 1.0f);
        w(0x95AF0C, k.odd_frame ? 1 : 0);
        w(0x95AFA8, 0);
        w(0x95AFAC, 0);
        w(kWork + 4, 0xC000);
        P p(*pc);
        pd::pc_tire_smoke_req_41c570(p);
        EXPECT_EQ(m().u32(0x95AFA8), k.bits);
        EXPECT_EQ(m().u32(0x95AFAC), 0u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(m().u32(wheel(i) + 84), k.kind) << i;
            EXPECT_EQ(m().u32(wheel(i) + 88), kColourTables + 16 * k.kind) << i;
        }
        EXPECT_EQ(m().u32(kWork + 4) >> 27, k.bits != 0 ? (k.kind << 1) | 1 : 0u);
    }
}

TEST_F(TyreSmoke, AWheelTurnedPastTheDiagonalNeverSmokes) {
    for (std::uint32_t i = 0; i < 4; ++i) {
        slide(i, 0.3f);
        w(wheel(i) + 64, 0x10);
        f(wheel(i) + 80, i == 1 ? 0.7071068f : 0.70710677f);
    }
    P p(*pc);
    pd::pc_tire_smoke_req_41c570(p);
    EXPECT_EQ(puffs(), 3u);
    EXPECT_EQ(m().u32(0x95AFA8), 0xFu);  // the marks still see every wheel
    for (std::uint32_t i = 0; i < 512; ++i) {
        const std::uint32_t q = kPuffs + 92 * i;
        if (m().u32(q + 28) != 0) { EXPECT_GT(std::fabs(m().f32(q + 4) - 2.0f), 0.05f) << "wheel 1 smoked"; }
    }
}

TEST_F(TyreSmoke, APuffFadesLinearlyAndDiesWhenItsFramesRunOut) {
    const std::uint32_t q = kPuffs;
    m().put32(q, 0x80000000u);
    vec(q + 4, 0.0f, 1.0f, 0.0f);
    w(q + 28, 0x41D330);
    f(q + 32, 0.3f);
    for (std::uint32_t i = 0; i < 4; ++i) w(q + 36 + 4 * i, 0xC8123456u);
    w(q + 68, 10);
    w(q + 72, 10);
    w(q + 80, 200);
    f(wheel(0) + 8, -5.0f);  // the road plane well below
    const std::uint32_t alphas[] = {180, 160, 140, 120, 100, 80, 60, 40, 20};
    P p(*pc);
    // Each frame: the size grows by its step, a frame goes and the four
    // colours take the alpha; the puff stands still, nothing else moves.
    const auto frame_writes = [&](GuestWrites w) {
        w.f32(q + 32, m().f32(q + 32) + m().f32(0x74FE84)).u32(q + 68, m().u32(q + 68) - 1);
        return w;
    };
    for (std::uint32_t alpha : alphas) {
        GuestWrites w = frame_writes({});
        for (std::uint32_t i = 0; i < 4; ++i) w.u32(q + 36 + 4 * i, (alpha << 24) | 0x123456u);
        const auto diff = GuestDiff::writable(m());
        pd::smoke_ctrl_41d330(p, q, kSmoke);
        EXPECT_TRUE(diff.wrote(w)) << alpha;
        ASSERT_NE(m().u32(q + 28), 0u);
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(m().u32(q + 36 + 4 * i), (alpha << 24) | 0x123456u);
    }
    // The last frame frees it: its first sixteen bytes and its routine
    // word cleared; its colours keep their alpha.
    const GuestWrites last = frame_writes(GuestWrites().bytes(q, std::vector<std::uint8_t>(16, 0)).u32(q + 28, 0));
    const auto diff = GuestDiff::writable(m());
    pd::smoke_ctrl_41d330(p, q, kSmoke);
    EXPECT_TRUE(diff.wrote(last));
    EXPECT_EQ(m().u32(q + 28), 0u);
    EXPECT_EQ(m().u32(q), 0u);
}

TEST_F(TyreSmoke, ThePuffsAlphaProductWrapsAndDividesTowardZero) {
    struct Case {
        std::int32_t frames, alpha0, initial;
        std::uint32_t alpha;
    };
    // frames - 1 times alpha0 in 32 bits, divided toward zero; the least
    // integer by -1 keeps its wrapped value; the low byte is the alpha.
    const Case cases[] = {{0x10001, 0x10000, 1, 0},          {4, -200, 3, static_cast<std::uint32_t>(-200) & 0xFF},
                          {0x40001, 0x2000, -1, 0},           {11, 7, 0, 0},
                          {0x7FFFFFFF, 2, 3, 0xFF}};
    f(wheel(0) + 8, -5.0f);
    P p(*pc);
    for (const Case& k : cases) {
        const std::uint32_t q = kPuffs;
        m().put32(q, 0x80000000u);
        vec(q + 4, 0.0f, 1.0f, 0.0f);
        vec(q + 16, 0.0f, 0.0f, 0.0f);
        w(q + 28, 0x41D330);
        w(q + 68, static_cast<std::uint32_t>(k.frames));
        w(q + 72, static_cast<std::uint32_t>(k.initial));
        w(q + 80, static_cast<std::uint32_t>(k.alpha0));
        pd::smoke_ctrl_41d330(p, q, kSmoke);
        EXPECT_EQ(m().u32(q + 36) >> 24, k.alpha) << k.frames << " " << k.alpha0 << " " << k.initial;
    }
}

TEST_F(TyreSmoke, APuffBehindTheCameraOrFarFromItDies) {
    struct Case {
        float x, y, z;
        bool lives;
    };
    // Camera at (0, 3, 10) looking at the origin; reference point the origin.
    const Case cases[] = {{0, 1, 0, true}, {0, 4, 12, false}, {31, 1, 0, false}, {0, 1, 29, false}};
    P p(*pc);
    f(wheel(0) + 8, -5.0f);
    for (const Case& k : cases) {
        const std::uint32_t q = kPuffs;
        m().put32(q, 0x80000000u);
        vec(q + 4, k.x, k.y, k.z);
        vec(q + 16, 0.0f, 0.0f, 0.0f);
        w(q + 28, 0x41D330);
        w(q + 68, 10);
        w(q + 72, 10);
        pd::smoke_ctrl_41d330(p, q, kSmoke);
        EXPECT_EQ(m().u32(q + 28) != 0, k.lives) << k.x << " " << k.y << " " << k.z;
    }
}

TEST_F(TyreSmoke, APuffBelowItsRoadPlaneIsLiftedOntoIt) {
    const std::uint32_t q = kPuffs;
    m().put32(q, 0x80000000u);
    vec(q + 4, 0.0f, 0.0f, 0.0f);
    w(q + 28, 0x41D330);
    f(q + 32, 0.5f);  // its bottom: y - 0.51 x 0.3 after the size grows by 0.01
    f(kSmoke + em::kSize, 0.3f);
    w(q + 68, 10);
    w(q + 72, 10);
    f(wheel(0) + 8, 0.0f);
    vec(wheel(0) + 16, 0.0f, 1.0f, 0.0f);
    P p(*pc);
    pd::smoke_ctrl_41d330(p, q, kSmoke);
    const float size = 0.51f;
    EXPECT_EQ(m().f32(q + 8), (X87(size) * X87(0.3f)).stored());
}

TEST_F(TyreSmoke, TheEmissionPuffsFadeFromTheirFloatAlpha) {
    const std::uint32_t q = kPuffs;
    for (std::uint32_t i = 0; i < 4; ++i) w(kSmokeColours + 4 * i, 0x80FFFFFFu);
    P p(*pc);
    pd::smoke_born_4209d0(p, q, kSmoke);
    EXPECT_EQ(m().u32(q + 28), 0x420A70u);
    EXPECT_EQ(m().f32(q + 80), (X87(128) / X87(255.0f)).stored());
    w(q + 68, 4);
    w(q + 72, 4);
    pd::smoke_ctrl_420a70(p, q, kSmoke);
    // 3 x (128/255) / 4 x 255, truncated.
    const X87 a = (X87(3) * X87(m().f32(q + 80))) / X87(4);
    EXPECT_EQ(m().u32(q + 36) >> 24, static_cast<std::uint32_t>((a * X87(255.0f)).value));
    w(q + 68, 1);
    pd::smoke_ctrl_420a70(p, q, kSmoke);
    EXPECT_EQ(m().u32(q + 28), 0u);
}

TEST_F(TyreSmoke, OtherCarPuffsGrowInPlaceAndFadeOut) {
    const std::uint32_t q = kPuffs;
    P p(*pc);
    for (std::uint32_t i = 0; i < 4; ++i) w(kSmokeColours + 4 * i, 0xFF336699u);
    pd::smoke_born_41d270(p, q, kSmoke);
    const float size = m().f32(q + 32);
    EXPECT_GE(size, 0.2f);
    EXPECT_LE(size, 1.0f);
    vec(q + 4, 0.0f, 1.0f, 0.0f);
    int frames = 0;
    while (m().u32(q + 28) != 0 && frames < 100) {
        pd::smoke_ctrl_41d5c0(p, q, kSmoke);
        ++frames;
    }
    EXPECT_EQ(m().f32(0x95AFB0), (X87(0.8f) / X87(30.0f)).stored());
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 32);  // (1 - size) / growth frames at most
    EXPECT_EQ(m().f32(q + 8), 0.0f);  // killed: the header is cleared
}

TEST_F(TyreSmoke, OtherCarsSmokeFromTheirRearWheelsOnly) {
    // Car 1 takes part; its work shares the player's block, its matrix is
    // the unit matrix. Its flags say smoking with kind 2.
    c->events.slots[9].flags = 2;
    build();
    w(kWork + 4, 0x08000000u | (2u << 28));
    // The car work word of car 1 (0x799D54) is lent by the race area's map.
    std::vector<std::uint8_t> word(4);
    driving::Bytes::store32(word.data(), kWork);
    platform::native_race_area_memory(*c).map(0x799D54, word.data(), 4);
    build();
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t W = platform::particles::wheel_entry(1, k);
        f(W, 0.3f);
        w(W + 84, 9);
    }
    P p(*pc);
    pd::oc_tire_smoke_req_41c940(p);
    EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 0) + 84), 9u);
    EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 1) + 84), 9u);
    EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 2) + 84), 2u);
    EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 3) + 84), 2u);
    EXPECT_EQ(puffs(), 2u);
    EXPECT_EQ(m().u32(kPuffs + 28), 0x41D5C0u);

    // Kinds 6 and 7 read past the six colour-table words: the words after
    // them (the smoke test's threshold and the next) serve as the table.
    w(kWork + 4, 0x08000000u | (7u << 28));
    P q(*pc);
    try {
        pd::oc_tire_smoke_req_41c940(q);
    } catch (const platform::PcRaceUnmapped&) {
        // The threshold's bits name no table in the map: the game's own fault.
    }
    EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 2) + 84), 7u);
    EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 2) + 88), m().u32(0x74FF60));
}

// A race-wide state word turns the wheel bits on from its two flag bits and
// clears the surface's own; with the sub-state the player's puffs are the
// other cars' kind, 0.5 apart unless the sub-state is 1.
TEST_F(TyreSmoke, TheRaceWideStateSetsTheWheelsAndTheEmitter) {
    struct Case {
        const char* what;
        std::uint32_t state, sub, flags, surface;
        std::uint32_t bits;
        std::uint32_t puffs, routine;
    };
    // Each wheel moved 1.0; the tuning's distance per puff is 0.25 here.
    const Case cases[] = {
        {"flag bit 0: the front wheels, the player's puffs", 1, 0, 1, 0, 3, 8, 0x41D330},
        {"flag bit 1: the rear wheels, the other cars' puffs 0.5 apart", 1, 2, 2, 0, 12, 4, 0x41D5C0},
        {"both flags, sub-state 1: the tuning's distance", 1, 1, 3, 0, 15, 16, 0x41D5C0},
        {"no flag: nothing", 1, 2, 0, 0, 0, 0, 0},
        {"no state: the flags are not read", 0, 2, 3, 0, 0, 0, 0},
        {"a surface of the set and no flag: every wheel", 1, 0, 0, (2u << 2) | 2u, 15, 16, 0x41D330},
        {"a surface of the set and a flag: the flag's wheels only", 1, 0, 1, (2u << 2) | 2u, 3, 8, 0x41D330},
        {"a surface of the set without the state", 0, 0, 0, (19u << 2) | 2u, 15, 16, 0x41D330},
        {"a surface outside the set", 0, 0, 0, (3u << 2) | 2u, 0, 0, 0},
        {"a set number without bit 1", 0, 0, 0, 2u << 2, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        build();
        P p(*pc);
        pd::pc_tire_smoke_init_41c420(p);
        w(kSmoke + em::kAux, kCarParams);
        f(0x74FEA4, 0.25f);
        for (std::uint32_t i = 0; i < 4; ++i) {
            slide(i, 1.0f);
            w(wheel(i) + 64, 0);
            w(wheel(i) + 84, 0);
            w(wheel(i) + 88, kColourTables);
        }
        w(0x82E7D8, k.state);
        w(0x82E7C0, k.sub);
        w(0x82E7C8, k.flags);
        w(kWork + 752, k.surface);
        w(0x95AFA8, 0);
        w(0x95AFAC, 0);
        pd::pc_tire_smoke_req_41c570(p);
        EXPECT_EQ(m().u32(0x95AFA8), k.bits);
        EXPECT_EQ(m().u32(0x95AFAC), 0u);
        EXPECT_EQ(puffs(), k.puffs);
        if (k.routine != 0) {
            EXPECT_EQ(m().u32(kPuffs + 28), k.routine);
        }
        EXPECT_EQ((m().u32(kWork + 4) >> 27) & 1u, k.bits != 0 ? 1u : 0u);
    }
}

// The player's puffs take the car's velocity scaled for kinds 0, 3 and 5
// and whole for the others; their control drags them by the same split.
TEST_F(TyreSmoke, TheKindScalesTheCarsVelocityAndPicksTheDrag) {
    f(0x74FEA0, 0.0f);  // no launch
    f(0x74FE94, 0.0f);  // no lift
    f(0x74FE90, 0.5f);
    f(0x74FE98, 0.5f);
    f(0x74FE9C, 0.25f);
    vec(kWork + 32, 2.0f, 4.0f, 6.0f);
    for (std::uint32_t kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(kind);
        const bool scaled = kind == 0 || kind == 3 || kind == 5;
        P p(*pc);
        const std::uint32_t W = wheel(0);
        f(W, 0.2f);
        w(W + 84, kind);
        w(W + 88, kColourTables);
        pd::tire_smoke_41cb30(p, W, 1.0f);
        EXPECT_EQ(m().f32(kSmoke + em::kBase + 12), scaled ? 1.0f : 2.0f);
        EXPECT_EQ(m().f32(kSmoke + em::kBase + 16), scaled ? 2.0f : 4.0f);
        EXPECT_EQ(m().f32(kSmoke + em::kBase + 20), scaled ? 3.0f : 6.0f);

        const std::uint32_t q = kPuffs + 92;
        m().put32(q, 0x80000000u);
        vec(q + 4, 0.0f, 1.0f, 0.0f);
        vec(q + 16, 4.0f, 0.0f, 8.0f);
        w(q + 28, 0x41D330);
        w(q + 68, 10);
        w(q + 72, 10);
        f(wheel(0) + 8, -5.0f);
        pd::smoke_ctrl_41d330(p, q, kSmoke);
        EXPECT_EQ(m().f32(q + 16), scaled ? 2.0f : 1.0f);
        EXPECT_EQ(m().f32(q + 24), scaled ? 4.0f : 2.0f);
    }
}

// Alphas above 1 are 1; an other car's puff more than 400 from the camera
// point dies.
TEST_F(TyreSmoke, AlphasAboveOneShowFullAndFarOtherCarPuffsDie) {
    const std::uint32_t q = kPuffs;
    P p(*pc);
    for (std::uint32_t i = 0; i < 4; ++i) w(kSmokeColours + 4 * i, 0x10336699u);
    f(0x74FED0, 8.0f);
    pd::smoke_born_41d270(p, q, kSmoke);
    EXPECT_EQ(m().u32(q + 36), 0xFF336699u);
    vec(q + 4, 0.0f, 1.0f, 0.0f);
    f(q + 32, 0.2f);
    pd::smoke_ctrl_41d5c0(p, q, kSmoke);
    EXPECT_EQ(m().u32(q + 36) >> 24, 0xFFu);
    // 400 from the camera point lives, a little beyond dies.
    for (const float x : {399.0f, 401.0f}) {
        m().put32(q, 0x80000000u);
        w(q + 28, 0x41D5C0);
        vec(q + 4, x, 0.0f, 0.0f);
        f(q + 32, 0.2f);
        pd::smoke_ctrl_41d5c0(p, q, kSmoke);
        EXPECT_EQ(m().u32(q + 28) != 0, x < 400.0f) << x;
    }
    // An emission puff whose float alpha exceeds 1 shows 255.
    m().put32(q, 0x80000000u);
    w(q + 28, 0x420A70);
    f(q + 80, 2.0f);
    w(q + 68, 4);
    w(q + 72, 4);
    pd::smoke_ctrl_420a70(p, q, kSmoke);
    EXPECT_EQ(m().u32(q + 36) >> 24, 0xFFu);
}

// On a surface of the set the other cars' rear wheels go by the heading in
// 65536ths of a turn (its low 16 bits signed): wheel 2 marks and smokes in
// -8191..32766, wheel 3 marks at 8192 and below and smokes when the value
// left for it has bit 3; off the set, a wheel that slides smokes.
TEST_F(TyreSmoke, OtherCarsRearWheelsGoByTheHeadingOrTheirSlide) {
    struct Case {
        const char* what;
        float turns;  // the heading in 65536ths of a turn
        std::uint32_t surface, flags2, flags3;
        float moved2, moved3;
        std::uint32_t marks;
        bool smokes2, smokes3;
    };
    constexpr std::uint32_t kOnSet = (12u << 2) | 2u;
    const Case cases[] = {
        {"heading 0", 0.5f, kOnSet, 0, 0, 0.3f, 0.3f, 12, true, false},
        {"heading 8: bit 3 for wheel 3", 8.5f, kOnSet, 0, 0, 0.3f, 0.3f, 12, true, true},
        {"heading 8192", 8192.5f, kOnSet, 0, 0, 0.3f, 0.3f, 12, true, false},
        {"heading 8200: wheel 3 unmarked, smoking by wheel 2's value", 8200.5f, kOnSet, 0, 0, 0.3f, 0.3f, 4, true,
         true},
        {"heading 8208", 8208.5f, kOnSet, 0, 0, 0.3f, 0.3f, 4, true, false},
        {"heading 32766 (bit 3 set)", 32766.5f, kOnSet, 0, 0, 0.3f, 0.3f, 4, true, true},
        {"heading 32767", 32767.5f, kOnSet, 0, 0, 0.3f, 0.3f, 0, false, false},
        {"heading -8191 (bit 3 clear)", -8191.5f, kOnSet, 0, 0, 0.3f, 0.3f, 12, true, false},
        {"heading -8192", -8192.5f, kOnSet, 0, 0, 0.3f, 0.3f, 8, false, false},
        {"heading -8", -8.5f, kOnSet, 0, 0, 0.3f, 0.3f, 12, true, true},
        {"a whole turn and 8: the low 16 bits", 65544.5f, kOnSet, 0, 0, 0.3f, 0.3f, 12, true, true},
        {"beyond the 32-bit range", 3.0e9f, kOnSet, 0, 0, 0.3f, 0.3f, 12, true, false},
        {"off the set, both slide", 0.5f, 0, 2, 0x100, 0.3f, 0.3f, 0, true, true},
        {"off the set, wheel 3 slides", 0.5f, 0, 0, 0x800, 0.3f, 0.3f, 0, false, true},
        {"off the set, wheel 2 moved 0.1", 0.5f, 0, 2, 0, 0.1f, 0.3f, 0, false, false},
        {"off the set, wheel 3 moved 0.1", 0.5f, 0, 0, 2, 0.3f, 0.1f, 0, false, false},
        {"bit 1 outside the set: no slide counts", 0.5f, (3u << 2) | 2u, 2, 2, 0.3f, 0.3f, 0, false, false},
    };
    c->events.slots[9].flags = 2;
    build();
    std::vector<std::uint8_t> word(4);
    driving::Bytes::store32(word.data(), kWork);
    platform::native_race_area_memory(*c).map(0x799D54, word.data(), 4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        build();
        P p(*pc);
        pd::pc_tire_smoke_init_41c420(p);
        w(kWork + 4, 0);
        w(kWork + 752, k.surface);
        f(kWork + 748, (X87(k.turns) / X87(10430.378f)).stored());
        w(0x95AFA8, 0);
        for (std::uint32_t i = 0; i < 4; ++i) {
            const std::uint32_t W = platform::particles::wheel_entry(1, i);
            w(W + 84, 9);
            w(W + 64, i == 2 ? k.flags2 : i == 3 ? k.flags3 : 0);
            f(W + 56, -0.25f);  // a slide the smoke test passes
            f(W + 60, 0.5f);
            f(W, i == 2 ? k.moved2 : i == 3 ? k.moved3 : 0.3f);
        }
        pd::oc_tire_smoke_req_41c940(p);
        EXPECT_EQ(m().u32(0x95AFA8), k.marks);
        EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 2) + 84), k.smokes2 ? 0u : 9u);
        EXPECT_EQ(m().u32(platform::particles::wheel_entry(1, 3) + 84), k.smokes3 ? 0u : 9u);
        EXPECT_EQ(puffs(), (k.smokes2 ? 1u : 0u) + (k.smokes3 ? 1u : 0u));
    }
}

// The smoke emission with a count near 2^31 stops once emitter 4 is full;
// the guest bytes are those of a plain loop that runs on.
TEST_F(TyreSmoke, AHugeEmissionEndsWhenTheEmitterIsFullWithThePlainLoopsBytes) {
    w(0x74FE88, bits_of(0.25f));
    const auto work = c->particles.work;
    const auto data = c->particles.data;
    const auto globals = c->effects_globals.g_95af4c;
    const std::uint32_t seed = c->frontend.random_seed;
    platform::particles_smoke_emit_4208a0(*pc, 0x7FFFFFF0u, bits_of(1.0f), bits_of(2.0f), bits_of(3.0f), 0x80FFFFFFu);
    const auto mended_work = c->particles.work;
    const auto mended_data = c->particles.data;
    const auto mended_globals = c->effects_globals.g_95af4c;
    const std::uint32_t mended_seed = c->frontend.random_seed;
    EXPECT_EQ(m().u32(kSmoke + em::kLive), 512u);
    EXPECT_EQ(m().u32(kPuffs + 28), 0x420A70u);

    // The plain loop from the same state: the same set-up, then 600 births
    // (88 of them of 0).
    c->particles.work = work;
    c->particles.data = data;
    c->effects_globals.g_95af4c = globals;
    c->frontend.random_seed = seed;
    platform::particles_smoke_emit_4208a0(*pc, 0, bits_of(1.0f), bits_of(2.0f), bits_of(3.0f), 0x80FFFFFFu);
    for (int n = 0; n < 600; ++n) platform::particles_born_418350(*pc, platform::particles_get_work_418420(*pc, 4));
    EXPECT_TRUE(c->particles.work == mended_work);
    EXPECT_TRUE(c->particles.data == mended_data);
    EXPECT_TRUE(c->effects_globals.g_95af4c == mended_globals);
    EXPECT_EQ(c->frontend.random_seed, mended_seed);
}

// The services other modules call: the smoke births through the module's
// own map and service, the tyre reset sets the marks and smoke up again,
// and neither latches.
TEST_F(TyreSmoke, TheServicesRunThroughTheModule) {
    EXPECT_EQ(platform::native_race_effects_smoke_4208a0(*c, stack, 3, bits_of(1.0f), bits_of(2.0f), bits_of(3.0f),
                                                         0x80FFFFFFu),
              1u);
    EXPECT_EQ(c->effects.smokes, 1u);
    build();
    EXPECT_EQ(puffs(), 3u);
    EXPECT_EQ(m().u32(kPuffs + 28), 0x420A70u);
    EXPECT_NEAR(m().f32(kPuffs + 4), 1.0f, 0.011f);
    w(0x9174D8, 1);
    EXPECT_EQ(platform::native_race_effects_tire_reset(*c, stack), 1u);
    build();
    EXPECT_EQ(m().u32(0x9174D8), 0u);
    EXPECT_EQ(puffs(), 0u);  // the set-up blanks the puffs' slots
    EXPECT_TRUE(c->effects.particle_message.empty()) << c->effects.particle_message;
}

// An emission of no puffs (none, or a count negative as signed) writes the
// puffs' colours and emitter 4's set-up, and nothing else. The emitter's
// words and the colours hold a pattern first, so every write shows.
TEST_F(TyreSmoke, AnEmissionOfNothingOnlyConfiguresTheEmitter) {
    for (std::uint32_t n : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        for (std::uint32_t at = em::kRoutine; at < em::kColour; ++at) m().put8(kSmoke + at, 0xA5);
        for (std::uint32_t at = 0; at < 16; ++at) m().put8(kSmokeColours + at, 0xA5);
        const auto diff = GuestDiff::writable(m());
        platform::particles_smoke_emit_4208a0(*pc, n, bits_of(4.0f), bits_of(5.0f), bits_of(6.0f), 0x11223344u);
        EXPECT_EQ(puffs(), 0u);
        GuestWrites setup;
        for (std::uint32_t i = 0; i < 4; ++i) setup.u32(kSmokeColours + 4 * i, 0x11223344u);
        const float base[6] = {4.0f, 5.0f, 6.0f, 0.0f, 0.01f, 0.0f};
        const float spread[6] = {0.01f, 0.01f, 0.01f, 0.04f, 0.01f, 0.04f};
        for (std::uint32_t i = 0; i < 6; ++i)
            setup.f32(kSmoke + em::kBase + 4 * i, base[i]).f32(kSmoke + em::kSpread + 4 * i, spread[i]);
        setup.f32(kSmoke + em::kSize, m().f32(0x74FE88)).f32(kSmoke + em::kPointSize, m().f32(0x74FE88));
        setup.u32(kSmoke + em::kThreshold, 0x7FFF).u32(kSmoke + em::kRoutine, 0x4209D0);
        EXPECT_TRUE(diff.wrote(setup)) << n;
    }
}

// Tyre marks.
struct TyreMarks : RaceRig {
    static constexpr std::uint32_t kState = 0x9174D8;
    void SetUp() override {
        RaceRig::SetUp();
        P p(*pc);
        pd::tire_mark_init_41fb10(p);
    }
    std::uint32_t ring(std::uint32_t kind) { return 0x819638 + 32 * 144 * kind; }
    // Wheel 0 at z, having come from z - 1 with the given surface flags.
    void roll(float z, std::uint32_t flags) {
        const std::uint32_t W = wheel(0);
        vec(W + 4, 0.0f, 0.0f, z);
        vec(W + 28, 0.0f, 0.0f, z - 1.0f);
        vec(W + 16, 0.0f, 1.0f, 0.0f);
        w(W + 64, flags);
        P p(*pc);
        pd::tire_mark_req_41fb50(p);
    }
};

TEST_F(TyreMarks, TheSetupClearsTheRingsAndTakesTheirTextures) {
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m().u32(kTireMarks + 20 * k + 16), 0x500u + 39 + k);
        EXPECT_EQ(m().u32(ring(k) + 12), 0xFFFFFFFFu);
        EXPECT_EQ(m().u32(ring(k) + 31 * 144 + 5 * 24 + 12), 0xFFFFFFFFu);
    }
}

TEST_F(TyreMarks, AQuadJoinsTheLastEdgeToTheNewOneAndCarriesV) {
    const std::uint32_t s = kState;
    vec(s + 12, 0.0f, 0.0f, 0.0f);
    vec(s + 24, 1.0f, 0.0f, 0.0f);
    std::vector<std::uint8_t> edge(24);
    m().map(0x7FFF0500, edge.data(), edge.size());
    vec(0x7FFF0500, 0.0f, 0.0f, 2.0f);
    vec(0x7FFF050C, 1.0f, 0.0f, 2.0f);
    w(0x95AF0C, 7);
    P p(*pc);
    w(0x82E7BC, 0xA0);  // other bits of the word the first quad marks
    const std::uint32_t marked = m().u32(0x82E7BC);
    for (std::uint32_t i = 0; i < 144; i += 4) w(ring(1) + i, 0xA5A5A5A5u);  // every vertex field shows
    const auto diff = GuestDiff::writable(m());
    EXPECT_EQ(pd::tire_mark_quad_41fdd0(p, s + 12, 1, 0.25f, 0.7f, 0.0f, 0x7FFF0500), 0.25f);  // 0.25 + 2/2
    const std::uint32_t v = ring(1);
    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    };
    const Vertex expected[6] = {{0, 0.02f, 2, 0xB2FFFFFF, 0, 0.25f}, {1, 0.02f, 2, 0xB2FFFFFF, 1, 0.25f},
                                {1, 0.02f, 0, 0x00FFFFFF, 1, 1.25f}, {0, 0.02f, 2, 0xB2FFFFFF, 0, 0.25f},
                                {1, 0.02f, 0, 0x00FFFFFF, 1, 1.25f}, {0, 0.02f, 0, 0x00FFFFFF, 0, 1.25f}};
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t a = v + 24 * i;
        EXPECT_EQ(m().f32(a), expected[i].x) << i;
        EXPECT_EQ(m().f32(a + 4), expected[i].y) << i;
        EXPECT_EQ(m().f32(a + 8), expected[i].z) << i;
        EXPECT_EQ(m().u32(a + 12), expected[i].colour) << i;
        EXPECT_EQ(m().f32(a + 16), expected[i].u) << i;
        EXPECT_EQ(m().f32(a + 20), expected[i].v) << i;
    }
    EXPECT_EQ(m().u32(kTireMarks + 20), 1u);
    // The first quad ever sets 0x82E7B8 to the frame word mod 3, once.
    EXPECT_EQ(m().u32(0x82E7B8), 1u);
    EXPECT_EQ(m().u32(0x82E7BC) & 1u, 1u);
    // The whole change: the six vertices, the ring's index and the two
    // words of the first quad.
    GuestWrites quad;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t a = v + 24 * i;
        quad.f32(a, expected[i].x).f32(a + 4, expected[i].y).f32(a + 8, expected[i].z);
        quad.u32(a + 12, expected[i].colour).f32(a + 16, expected[i].u).f32(a + 20, expected[i].v);
    }
    quad.u32(kTireMarks + 20, 1).u32(0x82E7B8, 1).u32(0x82E7BC, marked | 1u);
    EXPECT_TRUE(diff.wrote(quad));
    w(0x95AF0C, 8);
    pd::tire_mark_quad_41fdd0(p, s + 12, 1, 0.25f, 0.7f, 0.0f, 0x7FFF0500);
    EXPECT_EQ(m().u32(0x82E7B8), 1u);
}

TEST_F(TyreMarks, TheRingWrapsAndAZeroCapacityKeepsItsIndex) {
    std::vector<std::uint8_t> edge(24);
    m().map(0x7FFF0500, edge.data(), edge.size());
    P p(*pc);
    w(kTireMarks + 8, 2);
    const std::uint32_t indices[] = {1, 0, 1};
    for (std::uint32_t i = 0; i < 3; ++i) {
        vec(0x7FFF0500, static_cast<float>(i), 0.0f, 0.0f);
        pd::tire_mark_quad_41fdd0(p, kState + 12, 0, 0.0f, 1.0f, 1.0f, 0x7FFF0500);
        EXPECT_EQ(m().u32(kTireMarks), indices[i]);
    }
    EXPECT_EQ(m().f32(ring(0)), 2.0f);  // the third quad overwrote the first
    EXPECT_EQ(m().f32(ring(0) + 144), 1.0f);

    // No room: built, not stored, the index stays.
    w(kTireMarks + 20 * 2 + 8, 0);
    const std::vector<std::uint8_t> before = c->particles.second;
    pd::tire_mark_quad_41fdd0(p, kState + 12, 2, 0.0f, 1.0f, 1.0f, 0x7FFF0500);
    EXPECT_EQ(m().u32(kTireMarks + 40), 0u);
    EXPECT_EQ(c->particles.second, before);

    // An index at or past the capacity walks on until the map refuses.
    w(kTireMarks + 20 * 2 + 8, 2);
    w(kTireMarks + 40, 5);
    pd::tire_mark_quad_41fdd0(p, kState + 12, 2, 0.0f, 1.0f, 1.0f, 0x7FFF0500);
    EXPECT_EQ(m().u32(kTireMarks + 40), 6u);
    w(kTireMarks + 40, 0);
    w(kTireMarks + 40 + 12, 0x30000000);  // a ring outside the map
    const std::size_t regions = m().count();
    EXPECT_THROW(pd::tire_mark_quad_41fdd0(p, kState + 12, 2, 0.0f, 1.0f, 1.0f, 0x7FFF0500),
                 platform::PcRaceUnmapped);
    EXPECT_EQ(m().count(), regions);  // the quad's window is gone again
    EXPECT_EQ(m().find(0x7FFF0400, 4), nullptr);
}

TEST_F(TyreMarks, EachSurfaceBitChoosesItsKindAndWhetherItMarks) {
    struct Row {
        std::uint32_t flags, wheel_bits, kind;
        bool marks;
    };
    const Row rows[] = {
        {0x2, 1, 0, true},    {0x400, 1, 0, true},   {0x800, 1, 0, true}, {0x800, 0, 0, false},
        {0x4, 0, 1, true},    {0x8000, 0, 1, true},  {0x8, 0, 2, true},   {0x10, 0, 2, true},
        {0x1, 1, 0, false},   {0x6, 0, 0, false},    {0x14, 0, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flags);
        P p(*pc);
        pd::tire_mark_init_41fb10(p);
        w(kState + 36, r.kind);  // the kind of the last edge: a marking segment starts a strip
        vec(kState + 12, 0.0f, 0.0f, -10.0f);
        w(0x95AFA8, r.wheel_bits);
        roll(1.0f, r.flags);
        EXPECT_EQ(m().u32(kState + 36), r.kind);
        EXPECT_EQ(m().u32(kState), r.marks ? 1u : 0u);
        EXPECT_EQ(m().u32(0x95AFA8), 0u);
    }
}

TEST_F(TyreMarks, AStripStartsGrowsAndClosesOnAKindChange) {
    // Kind 1 (0x8004) marks whenever the car allows marks.
    roll(1.0f, 0x4);  // the state's kind was 0: nothing runs, the kind is taken
    EXPECT_EQ(m().u32(kState), 0u);
    EXPECT_EQ(m().u32(kState + 36), 1u);
    roll(2.0f, 0x4);  // starts the strip, no quad
    EXPECT_EQ(m().u32(kState), 1u);
    EXPECT_EQ(m().u32(kTireMarks + 20), 0u);
    roll(3.0f, 0x4);  // one quad
    EXPECT_EQ(m().u32(kTireMarks + 20), 1u);
    EXPECT_EQ(m().f32(kState + 8), 0.7f);
    roll(3.1f, 0x4);  // standing still: nothing changes
    EXPECT_EQ(m().u32(kTireMarks + 20), 1u);
    EXPECT_EQ(m().f32(kState + 12 + 8), 3.0f);
    roll(4.0f, 0x10);  // kind 2: the strip closes with a quad fading to 0, in its own ring
    EXPECT_EQ(m().u32(kState), 0u);
    EXPECT_EQ(m().u32(kState + 36), 2u);
    EXPECT_EQ(m().u32(kTireMarks + 20), 2u);
    EXPECT_EQ(m().u32(kTireMarks + 40), 0u);
    EXPECT_EQ(m().u32(ring(1) + 144 + 12) >> 24, 0u);
    EXPECT_EQ(m().f32(ring(1) + 144 + 8), 4.0f);
    roll(5.0f, 0x10);  // starts again, no quad
    EXPECT_EQ(m().u32(kState), 1u);
    EXPECT_EQ(m().u32(kTireMarks + 40), 0u);
    roll(6.0f, 0x10);  // one quad of kind 2
    EXPECT_EQ(m().u32(kTireMarks + 40), 1u);
    roll(7.0f, 0);  // no marking surface (kind 0): the kind-2 strip fades out in ring 2
    EXPECT_EQ(m().u32(kState), 0u);
    EXPECT_EQ(m().u32(kState + 36), 0u);
    EXPECT_EQ(m().u32(kTireMarks), 0u);
    EXPECT_EQ(m().u32(kTireMarks + 40), 2u);
    EXPECT_EQ(m().u32(ring(2) + 144 + 12) >> 24, 0u);
    EXPECT_EQ(m().f32(ring(2) + 144 + 8), 7.0f);
    // The other cars' wheel states stay clear.
    for (std::uint32_t j = 4; j < 96; ++j) EXPECT_EQ(m().u32(kState + 40 * j), 0u) << j;
    EXPECT_EQ(m().find(0x7FFF0500, 4), nullptr);
}

// The car's own mark bits (0xC000 of its work's second word): either one
// lets a marking surface start a strip; with neither the strip never starts
// and no quad is made, on the same roll.
TEST_F(TyreMarks, EitherOfTheCarsMarkBitsLetsTheStripStart) {
    struct Row {
        std::uint32_t car_word;
        std::uint32_t running;
    };
    for (const Row& row : {Row{0x4000, 1}, Row{0x8000, 1}, Row{0xFFFF3FFFu, 0}}) {
        SCOPED_TRACE(row.car_word);
        {
            P p(*pc);
            pd::tire_mark_init_41fb10(p);
        }
        for (std::uint32_t k = 0; k < 40; k += 4) w(kState + k, 0);
        w(kWork + 4, row.car_word);
        roll(1.0f, 0x4);  // the kind is taken
        roll(2.0f, 0x4);
        EXPECT_EQ(m().u32(kState), row.running);
        const std::uint32_t quads = m().u32(kTireMarks + 20);
        roll(3.0f, 0x4);
        EXPECT_EQ(m().u32(kTireMarks + 20), quads + row.running);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_support
