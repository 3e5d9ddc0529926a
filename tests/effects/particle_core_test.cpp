// The emitter pool: init, control, birth, the free-particle search, the run
// of an emitter, the routine dispatch and the colour scaling.
#include "effects_fixture.h"
#include "race_rig.h"

#include <cmath>
#include <limits>

#include "support/guest_ranges.h"

namespace velora::test_support {
namespace {

using namespace platform::particles;

using ParticleCore = EffectsFixture;

TEST_F(ParticleCore, InitReplicatesTheTemplateIntoEveryEmitterAndRunsTheFamiliesByMode) {
    for (int mode : {16, 24}) {
        c->mode.current = static_cast<std::uint32_t>(mode);
        PcRaceMemory& mem = build();
        for (std::uint32_t i = 0; i < 33; ++i) mem.put32(kTemplate + 4 * i, 0xA0000000u + i);
        for (std::uint32_t i = 0; i < 11 * 33; ++i) mem.put32(kEmitters + 4 * i, 0xDEAD0000u + i);
        mem.put32(kWorkBase, 77);
        platform::particles_init_41bbf0(*pc);
        // No family sets up emitter 0; in mode 24 only tyre smoke (4) and
        // effect C (10) are set up, the rest keep the template.
        for (std::uint32_t k = 0; k < kEmitterCount; ++k) {
            const bool configured = k == 4 || (mode == 24 ? k == 10 : k != 0 && k != 10);
            if (configured) continue;
            for (std::uint32_t i = 0; i < 33; ++i)
                ASSERT_EQ(mem.u32(emitter_address(k) + 4 * i), 0xA0000000u + i) << "emitter " << k << " word " << i;
        }
        EXPECT_EQ(mem.u32(kWorkBase), 0u);
        EXPECT_EQ(mem.u32(emitter_address(4) + em::kCount), 512u) << mode;
        EXPECT_EQ(mem.u32(emitter_address(10) + em::kRoutine), mode == 24 ? 0x4207B0u : 0xA0000003u) << mode;
        EXPECT_EQ(mem.u32(emitter_address(3) + em::kCount), mode == 24 ? 0xA0000001u : 500u) << mode;
        EXPECT_EQ(mem.u32(emitter_address(9) + em::kCount), mode == 24 ? 0xA0000001u : 2048u) << mode;
    }
}

using RaceCore = RaceRig;

TEST_F(RaceCore, ControlAsksForRequestsByModeAndTheSlotEightBit) {
    struct Case {
        std::uint32_t mode;
        std::uint8_t status;
        bool spark, requests;
        // Outside mode 19 the requests (the spark's first) wait while both
        // words are set and the player's word at +3352 is 1 or more.
        std::uint32_t w7f94c0 = 0, w800abc = 0;
        std::int32_t w3352 = 0;
    };
    const Case cases[] = {
        {16, 0x02, true, true}, {16, 0x12, false, false}, {19, 0x02, false, true},
        {19, 0x12, false, false}, {24, 0x02, false, false},
        {16, 0x02, false, false, 0x10001, 0x20002, 1}, {16, 0x02, true, true, 0x10001, 0x20002, 0},
        {16, 0x02, true, true, 0x10001, 0x20002, -1}, {16, 0x02, true, true, 0, 0x20002, 0x30003},
        {16, 0x02, true, true, 0x10001, 0, 0x30003}, {16, 0x02, false, false, 0x10001, 0x20002, 0x30003},
        {19, 0x02, false, true, 0, 0, 0},
    };
    for (const Case& k : cases) {
        c->mode.current = k.mode;
        c->events.slots[8].flags = k.status;
        PcRaceMemory& mem = build();
        const std::uint32_t work = 0x60000000;
        // A scraping wheel 0 (the spark request's countdown), a smoking
        // flag (cleared by the player's tyre-smoke request), the marks'
        // wheel bits (cleared by the tyre-mark request) and a sentinel in
        // the glow block (replaced by the glow colour every frame).
        mem.put32(0x82EE60, 0x80000000u);
        mem.put32(0x82EA38, 0x82EB00);
        mem.put32(work + 0x2A8, 0x20);
        mem.put32(0x74FF6C, 7);
        mem.put32(0x9366C8, 0);
        mem.put32(work + 4, 0x08000000u);
        mem.put32(0x95AFA8, 0xF);
        mem.put32(0x8A8C18, 0xDEADBEEFu);
        mem.put32(0x7F94C0, k.w7f94c0);
        mem.put32(0x800ABC, k.w800abc);
        mem.put32(work + 3352, static_cast<std::uint32_t>(k.w3352));
        platform::particles_control_41bc60(*pc);
        EXPECT_EQ(mem.u32(0x9366C8), k.spark ? 6u : 0u) << k.mode << " " << int(k.status);
        EXPECT_EQ(mem.u32(work + 4), k.requests ? 0u : 0x08000000u) << k.mode << " " << int(k.status);
        EXPECT_EQ(mem.u32(0x95AFA8), k.requests ? 0u : 0xFu) << k.mode << " " << int(k.status);
        EXPECT_EQ(mem.u32(0x8A8C18), mem.u32(0x622528)) << k.mode;
    }
}

TEST_F(ParticleCore, ControlRunsOnlyActiveEmittersThroughTheirRoutines) {
    c->events.slots[8].flags = 0x10;  // no requests: only the emitters' routines reach the service
    PcRaceMemory& mem = build();
    const std::uint32_t array = 0x8FA340;
    const std::uint32_t e1 = emitter_address(1), e2 = emitter_address(2);
    for (std::uint32_t e : {e1, e2}) {
        mem.put32(e + em::kCount, 2);
        mem.put32(e + em::kArray, array);
        mem.put32(e + em::kStride, 80);
    }
    mem.put32(e1 + em::kFlags, 0x80000000u);
    mem.put32(array + 28, 0x41E000);
    mem.put32(array + 80 + 28, 0x41E000);
    platform::particles_control_41bc60(*pc);
    ASSERT_EQ(calls.size(), 2u);  // emitter 2 is not active
    EXPECT_EQ(calls[0].address, 0x41E000u);
    EXPECT_EQ(calls[0].count, 2u);
    EXPECT_EQ(calls[0].args[0], array);
    EXPECT_EQ(calls[0].args[1], e1);
    EXPECT_EQ(calls[1].args[0], array + 80);
}

// Emitter 3 with two particles at 0x9183D8 and the random record set.
struct Birth : EffectsFixture {
    std::uint32_t e = emitter_address(3);
    std::uint32_t particle = 0x9183D8;
    void SetUp() override {
        EffectsFixture::SetUp();
        PcRaceMemory& mem = build();
        mem.put32(kRandom, 0x10000);  // state
        mem.put32(kRandom + 4, 1);    // multiplier
        mem.put32(kRandom + 8, 0x7FFF);
        mem.putf(kRandom + 12, 1.0f / 32768.0f);
        mem.putf(kRandom + 16, 0.0f);
        mem.put32(e + em::kThreshold, 0x7FFF);
        mem.put32(e + em::kRoutine, 0x41D000);
        for (std::uint32_t i = 0; i < 6; ++i) {
            mem.putf(e + em::kBase + 4 * i, 10.0f * static_cast<float>(i));
            mem.putf(e + em::kSpread + 4 * i, 2.0f);
        }
        mem.put32(kSelected, e);
    }
};

TEST_F(Birth, ABirthDrawsSixValuesAndRunsTheRoutineOnce) {
    const auto diff = GuestDiff::writable(m());
    platform::particles_born_418350(*pc, particle);
    // g = 0x10000 each step: S = 1 + 0x4000 + 0x2000 + 0x1000 + 0x800 = 30721.
    // The draw word takes g; the state, with a multiplier of 1, stays.
    const float unit = 30721.0f / 32768.0f;
    GuestWrites w;
    w.u32(kBirthRandom, 0x10000).u32(particle + 28, 0x41D000).u32(e + em::kLive, 1);
    for (std::uint32_t i = 0; i < 6; ++i) w.f32(particle + 4 + 4 * i, 10.0f * static_cast<float>(i) + 2.0f * unit);
    EXPECT_TRUE(diff.wrote(w));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x41D000u);
    EXPECT_EQ(calls[0].args[0], particle);
    EXPECT_EQ(calls[0].args[1], e);
}

TEST_F(Birth, TheThresholdRefusesAndOnlyTheRandomStateMoves) {
    m().put32(kRandom + 4, 3);
    m().put32(e + em::kThreshold, 0xFFFFFFFFu);  // -1
    const auto diff = GuestDiff::writable(m());
    platform::particles_born_418350(*pc, particle);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kRandom, 0x30000).u32(kBirthRandom, 0x30000)));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Birth, ParticleZeroChangesNothing) {
    const auto diff = GuestDiff::writable(m());
    platform::particles_born_418350(*pc, 0);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Birth, TheProductsWrapInThirtyTwoBits) {
    m().put32(kRandom, 0xFFFFFFFFu);
    m().put32(kRandom + 4, 0xFFFFFFFFu);
    const auto diff = GuestDiff::writable(m());
    platform::particles_born_418350(*pc, particle);
    // (2^32 - 1)^2 wraps to 1; the six draws alternate between 2^32 - 1 and
    // 1 and end on 1, which becomes the state.
    GuestWrites w;
    w.u32(kRandom, 1).u32(kBirthRandom, 1).u32(particle + 28, 0x41D000).u32(e + em::kLive, 1);
    for (std::uint32_t i = 0; i < 6; ++i) w.f32(particle + 4 + 4 * i, m().f32(particle + 4 + 4 * i));
    EXPECT_TRUE(diff.wrote(w));
}

// Emitter 3 with four 80-byte particles and a free list of four words.
struct Pool : EffectsFixture {
    std::uint32_t e = emitter_address(3);
    std::uint32_t array = 0x9183D8;
    std::uint32_t list = 0x904340;
    void SetUp() override {
        EffectsFixture::SetUp();
        PcRaceMemory& mem = build();
        mem.put32(e + em::kCount, 4);
        mem.put32(e + em::kArray, array);
        mem.put32(e + em::kStride, 80);
        mem.put32(e + em::kFreeList, list);
    }
    std::uint32_t p(std::uint32_t i) const { return array + 80 * i; }
};

TEST_F(Pool, ARunRebuildsTheFreeListInArrayOrderAndTheSearchTakesItFromTheEnd) {
    m().put32(p(1) + 28, 0x41D000);
    m().put32(p(1), 0x80000000u);
    m().put32(e + em::kFreeCount, 99);
    const auto diff = GuestDiff::writable(m());
    platform::particles_source_ctrl_418540(*pc, array, e);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(e + em::kFreeCount, 3)
                               .u32(list, p(0))
                               .u32(list + 4, p(2))
                               .u32(list + 8, p(3))
                               .u32(e + em::kLive, 1)));

    EXPECT_EQ(platform::particles_get_work_418420(*pc, 3), p(3));
    EXPECT_EQ(m().u32(kSelected), e);
    EXPECT_EQ(platform::particles_get_work_418420(*pc, 3), p(2));
    EXPECT_EQ(platform::particles_get_work_418420(*pc, 3), p(0));
    EXPECT_EQ(platform::particles_get_work_418420(*pc, 3), 0u);  // free particles remain, the list is empty
}

TEST_F(Pool, AllFreeParticlesGiveAFullListAndNoLiveOnes) {
    m().put32(e + em::kLive, 7);
    m().put32(list + 16, 0xA5A5A5A5u);  // past the four entries: stays
    const auto diff = GuestDiff::writable(m());
    platform::particles_source_ctrl_418540(*pc, array, e);
    GuestWrites w;
    w.u32(e + em::kFreeCount, 4).u32(e + em::kLive, 0);
    for (std::uint32_t i = 0; i < 4; ++i) w.u32(list + 4 * i, p(i));
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(Pool, WithoutAFreeListTheSearchWalksTheArray) {
    m().put32(e + em::kFreeList, 0);
    m().put32(p(0) + 28, 0x41D000);
    EXPECT_EQ(platform::particles_get_work_418420(*pc, 3), p(1));
    for (std::uint32_t i = 1; i < 4; ++i) m().put32(p(i) + 28, 0x41D000);
    EXPECT_EQ(platform::particles_get_work_418420(*pc, 3), 0u);
}

TEST_F(Pool, TheDeadRoutineFreesTheParticleWithoutTheService) {
    for (std::uint32_t o = 0; o < 32; o += 4) m().put32(p(0) + o, 0x11111111u);
    m().put32(p(0), 0x80000000u);
    m().put32(p(0) + 28, kDeadRoutine);
    m().put32(e + em::kLive, 5);
    const auto diff = GuestDiff::writable(m());
    platform::particles_source_ctrl_418540(*pc, array, e);
    // The particle's bytes +0..+15 and its routine word cleared; it was
    // running when the walk reached it, so only the three after it join
    // the free list.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .bytes(p(0), std::vector<std::uint8_t>(16, 0))
                               .u32(p(0) + 28, 0)
                               .u32(e + em::kFreeCount, 3)
                               .u32(list, p(1))
                               .u32(list + 4, p(2))
                               .u32(list + 8, p(3))
                               .u32(e + em::kLive, 0)));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(m().u32(e + em::kLive), 0u);
}

TEST_F(Pool, ARoutineWithoutAServiceFails) {
    run->service = nullptr;
    m().put32(p(0) + 28, 0x41D000);
    try {
        platform::particles_source_ctrl_418540(*pc, array, e);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "particles: no service for PC call");
    }
}

TEST_F(ParticleCore, ColourScalingPerChannelWithTheCheckedTruncation) {
    build();
    struct Case {
        std::uint32_t colour;
        float a, r, g, b;
        std::uint32_t scaled;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0x80FF4020u, 0.5f, 1.0f, 0.5f, 2.0f, 0x40FF2040u},
        {0xFFFFFFFFu, 2.0f, 1.0f, 1.0f, 1.0f, 0xFEFFFFFFu},  // the low 8 bits of 510
        {0xFFFFFFFFu, 1e30f, 1.0f, 1.0f, 1.0f, 0x00FFFFFFu},  // beyond 64 bits: 0
        {0xFFFFFFFFu, 1.0f, nan, 1.0f, -1.0f, 0xFF00FF01u},   // NaN: 0; -255 keeps its low byte
        {0x01010101u, 0.99f, 0.5f, 1.5f, 0.0f, 0x00000100u},
    };
    for (const Case& k : cases)
        EXPECT_EQ(platform::particles_colour_scale_41ff70(*pc, k.colour, k.a, k.r, k.g, k.b), k.scaled)
            << std::hex << k.colour;
}

TEST_F(ParticleCore, TheTyreResetRunsMarksThenSmoke) {
    PcRaceMemory& mem = build();
    mem.put32(0x9174D8, 1);           // a running strip of wheel 0
    mem.put32(0x9174D8 + 40 * 95, 1);  // and of the last wheel state
    mem.put32(0x95AFAC, 5);
    platform::particles_tire_reset_41fb10_41c420(*pc);
    EXPECT_EQ(mem.u32(0x9174D8), 0u);
    EXPECT_EQ(mem.u32(0x9174D8 + 40 * 95), 0u);
    EXPECT_EQ(mem.u32(emitter_address(4) + em::kCount), 512u);
    EXPECT_EQ(mem.u32(emitter_address(4) + em::kRoutine), 0x41D1E0u);
    EXPECT_EQ(mem.u32(0x95AFAC), 0u);
}

}  // namespace
}  // namespace velora::test_support
