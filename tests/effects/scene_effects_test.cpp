// The scene effects through the module's entries: the light transition, the
// drifting layer, the headlight records and beam, the light helpers and the
// accessors.
#include "d3d9/golden_compare.h"
#include "effects/scene_effects.h"
#include "effects_fixture.h"
#include "race/race_effects.h"
#include "support/guest_ranges.h"

#include <cmath>

namespace velora::test_support {
namespace {

using driving::X87;
// Drives the scene effects by entry address and checks the bytes they leave in a 436-byte work
// block, whose guest address is this constant. The fixture runs the init entry first, so its tests
// start from the initialised block and then overwrite the words they depend on. Calls go either
// through invoke, for init, control and destroy, or through the setter, for the small accessors.
// Several tests take a diff before a call and compare it with the exact writes expected, which
// also catches stray ones. The light record tests need no fixture and call the helpers directly.
constexpr std::uint32_t kW = 0x780280;

struct SceneEffects : EffectsFixture {
    void SetUp() override {
        EffectsFixture::SetUp();
        attach_lights();
        // The block's address is stored in this word, and the lights are attached, before the init
        // entry runs at the end of SetUp.
        platform::set_guest_word(c->effects_globals.g_79f5ec, kW);
        word(c->frontend.g_7804b0.data(), 92, 1);  // the car runs
        const auto unit = identity();
        std::memcpy(c->frontend.g_7804b0.data() + 176, unit.data(), 64);
        ASSERT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFBB0, stack));
    }
    static void word(std::uint8_t* base, std::size_t offset, std::uint32_t v) {
        driving::Bytes::store32(base + offset, v);
    }
    std::uint8_t* work() { return c->effects_globals.g_780280.data(); }
    std::uint32_t u32(std::uint32_t o) { return driving::Bytes::load32(work() + o); }
    float f32(std::uint32_t o) {
        float v;
        std::memcpy(&v, work() + o, 4);
        return v;
    }
    // The countdown is the low 16 bits of the word at 164, read as signed: 0xFFFF is -1, the idle
    // value. Bytes 166 and 167 are not part of it.
    std::int16_t countdown() { return static_cast<std::int16_t>(u32(164) & 0xFFFF); }
    std::uint32_t access(std::uint32_t address, std::uint32_t argument = 0) {
        PcRaceCall call;
        call.address = address;
        call.count = 1;
        call.args[0] = argument;
        // Starts at a value that no accessor is expected to return, so a result left unwritten
        // shows.
        std::uint32_t eax = 0xDEAD;
        EXPECT_EQ(platform::native_race_effects_setter(*c, call, eax), 1u) << std::hex << address;
        return eax;
    }
    void control() { ASSERT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFDC0, stack)); }
    // The scene work's bytes as they stand, to state a call's writes to it.
    GuestDiff work_diff() { return GuestDiff(std::span<const std::uint8_t>(work(), 436), kW); }
};

TEST_F(SceneEffects, InitSetsTheLayerTheTransitionAndTheHeadlightBlock) {
    EXPECT_EQ(c->effects.scene_inits, 1u);
    EXPECT_EQ(f32(16), 500.0f);
    EXPECT_EQ(f32(40), 0.1f);
    EXPECT_EQ(f32(44), -0.1f);
    EXPECT_EQ(u32(144), 1u);
    EXPECT_EQ(u32(152), 1u);
    EXPECT_EQ(f32(156), 1.0f);
    EXPECT_EQ(countdown(), -1);
    EXPECT_EQ(f32(176), 1.0f);
    EXPECT_EQ(f32(176 + 20), 1.0f);
    EXPECT_EQ(u32(432), 0x30009u);
    EXPECT_EQ(f32(368), 1.0f);  // the beam matrix starts as the unit matrix
    // The projection: 30 degrees, aspect 2, near 0.1, far 5000.
    EXPECT_NEAR(f32(304 + 20), 1.0f / std::tan(0.2617994f), 1e-5f);
    // The x scale is half the y scale because the aspect is 2. 0.2617994 is 15 degrees, half the
    // 30-degree angle, so y is about 3.732 and x about 1.866.
    EXPECT_NEAR(f32(304), 0.5f / std::tan(0.2617994f), 1e-5f);
    float p[26];
    std::memcpy(p, c->effects_globals.g_842130.data(), 104);
    EXPECT_EQ(p[2], -20.0f);
    EXPECT_EQ(p[18], 600.0f);
    // The word at offset 96 is an integer among floats, so it is read as one instead of through
    // p[24].
    EXPECT_EQ(driving::Bytes::load32(c->effects_globals.g_842130.data() + 96), 999u);
    EXPECT_EQ(p[25], 0.005f);
}

TEST_F(SceneEffects, ARisingRequestReachesExactlyOneOnTheHundredAndTwentyFirstControl) {
    // Init leaves the current state at 1, which would make the request for target 1 a settled
    // pair.
    word(work(), 152, 0);  // current state 0
    word(work(), 148, 0);  // and target 0: the request's target shows
    work()[166] = work()[167] = 0xA5;  // beside the countdown: a write of it one word long shows
    {
        const std::uint32_t flags = u32(0);
        const GuestDiff diff = work_diff();
        EXPECT_EQ(access(0x4AFD90, 2), kW);
        // Bit 1 of the flags, the target state 1, the countdown at 120.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(kW, flags | 2u).u32(kW + 148, 1).u16(kW + 164, 120)));
    }
    control();
    EXPECT_EQ(f32(156), 0.008305647f);
    // One control has already run, so these 119 bring the total to 120 and the countdown from 120
    // to 0.
    for (int i = 1; i < 120; ++i) control();
    // The level is still short of 1 with the countdown at 0; the next control sets it to exactly
    // 1, copies the target into the current state and goes idle.
    EXPECT_NE(f32(156), 1.0f);
    EXPECT_EQ(countdown(), 0);
    control();
    EXPECT_EQ(f32(156), 1.0f);
    EXPECT_EQ(u32(152), 1u);
    EXPECT_EQ(countdown(), -1);
    control();  // idle again: nothing moves
    EXPECT_EQ(f32(156), 1.0f);
    // 1 + 119 + 1 + 1 controls: the idle one is counted too.
    EXPECT_EQ(c->effects.scene_controls, 122u);
}

TEST_F(SceneEffects, TheOtherTransitionCases) {
    struct Case {
        const char* name;
        std::uint32_t target, current, car;
        std::int16_t countdown;
        float level;
        std::uint32_t runs;
        float level_after;
        std::uint32_t current_after;
        std::int16_t countdown_after;
        bool bit1_after;
    };
    // In the settled row one control drops the countdown from 50 to -1 and keeps the level. In the
    // first falling row the level goes from 0.25 to just under 1, so a fall beginning at 120 does
    // not continue from the old level. In the last row a countdown of 3 takes four controls: 2, 1,
    // 0, then -1 with the level at 1. Only a finished fall clears bit 1.
    const Case cases[] = {
        {"settled pair", 1, 1, 1, 50, 0.5f, 1, 0.5f, 1, -1, true},
        {"car not running", 1, 0, 0, 120, 0.5f, 5, 0.5f, 0, 120, true},
        {"idle countdown", 1, 0, 1, -1, 0.5f, 5, 0.5f, 0, -1, true},
        {"falling starts at one", 0, 1, 1, 120, 0.25f, 1, 1.0f - 0.008305647f, 1, 119, true},
        {"falling ends at zero", 0, 1, 1, 120, 0.25f, 121, 0.0f, 0, -1, false},
        {"other pairs rise", 0, 2, 1, 3, 0.5f, 4, 1.0f, 0, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Bit 1 alone is set: without it the transition does not advance, whatever the states and
        // countdown say.
        word(work(), 0, 2);
        word(work(), 148, k.target);
        word(work(), 152, k.current);
        word(work(), 156, bits_of(k.level));
        const std::uint16_t count = static_cast<std::uint16_t>(k.countdown);
        // Copies two bytes only, so the bytes beside the countdown keep their values.
        std::memcpy(work() + 164, &count, 2);
        word(c->frontend.g_7804b0.data(), 92, k.car);
        for (std::uint32_t i = 0; i < k.runs; ++i) control();
        EXPECT_EQ(f32(156), k.level_after);
        EXPECT_EQ(u32(152), k.current_after);
        EXPECT_EQ(countdown(), k.countdown_after);
        EXPECT_EQ((u32(0) & 2u) != 0, k.bit1_after);
    }
}

TEST_F(SceneEffects, ARequestOtherThanTwoAimsAtZeroWithoutStartingTheTransition) {
    word(work(), 0, 0);
    // A target of 5 makes the request's write of 0 visible in the diff.
    word(work(), 148, 5);
    work()[166] = work()[167] = 0xA5;
    {
        const GuestDiff diff = work_diff();
        access(0x4AFD90, 1);
        // The target state 0 and the countdown; the flags untouched.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(kW + 148, 0).u16(kW + 164, 120)));
    }
    // Current 1 and target 0 would be a falling pair, but with bit 1 clear the control leaves the
    // countdown at 120.
    control();
    EXPECT_EQ(countdown(), 120);
}

TEST_F(SceneEffects, EveryAccessorThroughTheSetter) {
    struct Case {
        std::uint32_t address, flags_before, flags_after, eax;
    };
    // Bits 0 to 4 are covered. Setting and clearing return kW, while the entries that test a bit
    // return 1 or 0 and change nothing. Neighbouring bits are often set beforehand to show that
    // they survive: clearing bit 2 turns 0x1FF into 0x1FB.
    const Case cases[] = {
        {0x4AF560, 0x100, 0x101, kW}, {0x4AF570, 0x1FF, 0x1FE, kW}, {0x4AF580, 0, 4, kW},
        {0x4AF590, 0x1FF, 0x1FB, kW}, {0x4AF5A0, 4, 4, 1},          {0x4AF5A0, 0x3FB, 0x3FB, 0},
        {0x4AFB40, 0, 8, kW},         {0x4AFB50, 0xF, 7, kW},       {0x4AFB60, 8, 8, 1},
        {0x4AFB60, 0x100, 0x100, 0},  {0x4AFB70, 0, 16, kW},        {0x4AFB80, 0x1F, 0xF, kW},
        {0x4AFB90, 16, 16, 1},        {0x4AFB90, 0xEF, 0xEF, 0},    {0x4AFBA0, 7, 5, kW},
        {0x4AFD90, 0, 2, kW},
    };
    for (const Case& k : cases) {
        word(work(), 0, k.flags_before);
        // Zeroed so that the target of 1 aimed at by 0x4AFD90 with argument 2 counts as a change.
        word(work(), 148, 0);
        const GuestDiff diff = work_diff();
        EXPECT_EQ(access(k.address, 2), k.eax) << std::hex << k.address;
        EXPECT_EQ(u32(0), k.flags_after) << std::hex << k.address;
        // The flags word alone (the request also aims its transition).
        GuestWrites w;
        if (k.flags_after != k.flags_before) w.u32(kW, k.flags_after);
        if (k.address == 0x4AFD90) w.u32(kW + 148, 1).u16(kW + 164, 120);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << k.address;
    }
    {
        const GuestDiff diff = work_diff();
        access(0x4AF550);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(kW + 128, 0x7FFFFFFFu)));
    }
    // For an address it does not handle, the setter returns 0 and leaves eax as it was.
    PcRaceCall other;
    other.address = 0x4AF5B0;
    std::uint32_t eax = 9;
    EXPECT_EQ(platform::native_race_effects_setter(*c, other, eax), 0u);
    EXPECT_EQ(eax, 9u);
}

TEST_F(SceneEffects, DestroyClearsTheFiveLowBitsAndKeepsTheRest) {
    word(work(), 0, 0xFFFFFFFFu);
    const GuestDiff diff = work_diff();
    ASSERT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFC70, stack));
    // Bits 0 to 4 are the ones the accessors set and clear; the upper 27 bits stay set.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kW, 0xFFFFFFE0u)));
}

TEST_F(SceneEffects, TheDriftingLayerMovesEveryControl) {
    word(work(), 0, 1);
    control();
    control();
    // Two steps of 0.1 from 0, added through X87 so the rounding of the stored float matches
    // exactly; the other axis takes steps of -0.1.
    EXPECT_EQ(f32(28), (X87(0.1f) + X87(0.1f)).stored());
    EXPECT_EQ(f32(32), (X87(-0.1f) + X87(-0.1f)).stored());
    // Scaled by 500, moved, turned a quarter about x: x stays along x, y
    // turns into z, and the translation is the moved position turned.
    EXPECT_EQ(f32(64), 500.0f);
    EXPECT_NEAR(f32(64 + 4 * 5), 0.0f, 1e-3f);
    // Elements 4 to 7 are the matrix's second row, so 500 has moved from y to z. The absolute
    // value leaves the direction of the quarter turn open.
    EXPECT_NEAR(std::fabs(f32(64 + 4 * 6)), 500.0f, 1e-3f);
    EXPECT_NEAR(f32(64 + 4 * 12), 0.2f, 1e-6f);
    EXPECT_NEAR(std::fabs(f32(64 + 4 * 14)), 0.2f, 1e-6f);
}

TEST(LightRecords, ConeAndAttenuation) {
    std::vector<std::uint8_t> block(160);
    PcRaceMemory m;
    m.map(0x899B98, block.data(), block.size());
    const float theta = (X87(12.0f) * X87(0.017453292f)).stored(), phi = (X87(20.0f) * X87(0.017453292f)).stored();
    platform::Light::cone_4081f0(m, 0x899B98, theta, phi);
    EXPECT_EQ(m.f32(0x899B98 + 100), 0.20943952f);
    EXPECT_EQ(m.f32(0x899B98 + 104), 0.34906584f);
    // theta not below phi: phi - 1; phi above pi: pi.
    platform::Light::cone_4081f0(m, 0x899B98, 4.0f, 5.0f);
    EXPECT_EQ(m.f32(0x899B98 + 104), 3.1415927f);
    // Phi is limited before theta is compared with it. Theta 4 is below the given phi of 5 but not
    // below pi, so it becomes pi - 1, about 2.1416.
    EXPECT_EQ(m.f32(0x899B98 + 100), (X87(3.1415927f) - X87(1.0f)).stored());
    // A negative stored phi (or theta) is left alone.
    m.putf(0x899B98 + 104, -1.0f);
    m.putf(0x899B98 + 100, -2.0f);
    platform::Light::cone_4081f0(m, 0x899B98, 0.1f, 0.2f);
    EXPECT_EQ(m.f32(0x899B98 + 104), -1.0f);
    EXPECT_EQ(m.f32(0x899B98 + 100), -2.0f);

    const float tiny = std::ldexp(1.0f, -23);
    struct Case {
        float a, b, a0, a1;
    };
    // Values at or very near zero become 2 to the power -23, about 1.19e-7, judged by magnitude:
    // -1e-9 is replaced but -3 is kept. The third coefficient is not an argument and ends at that
    // small value in each case.
    const Case cases[] = {{0.0f, 0.005f, tiny, 0.005f}, {-1e-9f, -3.0f, tiny, -3.0f}, {0.5f, 1e-8f, 0.5f, tiny}};
    for (const Case& k : cases) {
        platform::Light::attenuation_408130(m, 0x899B98, k.a, k.b);
        EXPECT_EQ(m.f32(0x899B98 + 88), k.a0);
        EXPECT_EQ(m.f32(0x899B98 + 92), k.a1);
        EXPECT_EQ(m.f32(0x899B98 + 96), tiny);
    }
}

TEST(LightRecords, AddressesByKind) {
    EXPECT_EQ(platform::scene_light_address_4082b0(0, 0, 0), 0x899B98u);
    EXPECT_EQ(platform::scene_light_address_4082b0(1, 0, 1), 0x899B98u + 320);
    EXPECT_EQ(platform::scene_light_address_4082b0(1, 1, 0), 0x89A278u);
    EXPECT_EQ(platform::scene_light_address_4082b0(2, 1, 0), 0x89A3B8u);
    // Kinds 5 and 2 share one base here, and sub-index 1 lies one 160-byte record further on.
    EXPECT_EQ(platform::scene_light_address_4082b0(2, 5, 0), 0x899FF8u);
    EXPECT_EQ(platform::scene_light_address_4082b0(2, 2, 1), 0x899FF8u + 160);
    // Every record the headlights write lies inside the 2,400-byte tables.
    EXPECT_LE(platform::scene_light_address_4082b0(2, 1, 1) + 160, 0x899B98u + 2400);
}

TEST_F(SceneEffects, HeadlightRecordsAndBeamMatrixGolden) {
    // A car turned a little about y and x, away from the origin.
    std::array<float, 16> car{};
    // Cosine and sine of 15 degrees, then of 0.1 radian.
    const float c0 = 0.9659258f, s0 = 0.25881904f, c1 = 0.9950042f, s1 = 0.09983342f;
    car = {c0, 0.0f, -s0, 0.0f, s0 * s1, c1, c0 * s1, 0.0f, s0 * c1, -s1, c0 * c1, 0.0f, 12.5f, 0.75f, -40.25f, 1.0f};
    std::memcpy(c->frontend.g_7804b0.data() + 176, car.data(), 64);
    // A fixed pattern makes record bytes that the control leaves alone repeatable, so they can be
    // part of the golden data.
    for (std::size_t i = 0; i < lights.size(); ++i) lights[i] = static_cast<std::uint8_t>(i * 7);
    // Bit 3 alone, so the layer and the transition stay off while the headlights are written.
    word(work(), 0, 8);
    control();
    ASSERT_EQ(c->effects.scene_fault, 0u) << c->effects.scene_message;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t index : {1u, 2u})
        for (std::uint32_t sub : {0u, 1u}) {
            // Subtracting the table's guest address turns the record's address into an offset into
            // lights.
            const std::uint32_t a = platform::scene_light_address_4082b0(index, 1, sub) - 0x899B98;
            bytes.insert(bytes.end(), lights.begin() + a, lights.begin() + a + 160);
        }
    bytes.insert(bytes.end(), work() + 368, work() + 432);
    // Four 160-byte records, index 1 then index 2 with both sub-records each, followed by the
    // 64-byte beam matrix at offset 640.
    ASSERT_EQ(bytes.size(), 704u);
    // The two indices carry the same lamps (up to the cone, which keeps a
    // record's own negative angles).
    for (std::uint32_t r = 0; r < 2; ++r)
        EXPECT_TRUE(std::equal(bytes.begin() + 160 * r, bytes.begin() + 160 * r + 100, bytes.begin() + 320 + 160 * r));
    float position[3];
    std::memcpy(position, bytes.data() + 56, 12);
    // The car's turn adds only about 0.0052 to x, so the tolerance has to stay well below that to
    // notice a missing rotation.
    EXPECT_NEAR(position[0], 12.5f + 0.2f * s0 * s1, 1e-4f);
    EXPECT_EQ(driving::Bytes::load32(bytes.data() + 4), 2u);
    compare_with_golden_image("effects", "headlights", bytes, 176, 1);
}

}  // namespace
}  // namespace velora::test_support
