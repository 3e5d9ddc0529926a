// The texture-cell effects, the flare and the glow colour.
#include "effects/race_particles_data.h"
#include "race_rig.h"
#include "support/guest_ranges.h"

#include <cmath>

namespace velora::test_support {
namespace {

namespace pd = platform::particles_detail;
using driving::X87;
using pd::P;

struct TextureCells : RaceRig {
    static constexpr std::uint32_t kA = 0x8A9138, kB = 0x8A91BC, kC = 0x8A9240;
    static constexpr std::uint32_t q = 0x904B10;  // a slot of effect A's array
    void SetUp() override {
        RaceRig::SetUp();
        P p(*pc);
        pd::effect_init_420020(p);
        pd::effect_init_420200(p);
        pd::effect_init_420470(p);
        f(kPlayerSummary + 4, -100.0f);  // the car far below
    }
    // A live particle with `frames`, a period (or step) and an index.
    void cell(std::uint32_t routine, std::int32_t frames, std::int16_t period, std::int16_t index) {
        w(q, 0x80000000u);
        vec(q + 4, 0.0f, 0.0f, 0.0f);
        vec(q + 16, 0.0f, -0.5f, 0.0f);
        w(q + 28, routine);
        w(q + 32, static_cast<std::uint32_t>(frames));
        m().put16(q + 36, static_cast<std::uint16_t>(period));
        m().put16(q + 38, static_cast<std::uint16_t>(index));
    }
    std::vector<std::int16_t> indices(void (*control)(P&, std::uint32_t, std::uint32_t), std::uint32_t emitter,
                                      int runs) {
        P p(*pc);
        std::vector<std::int16_t> out;
        for (int i = 0; i < runs; ++i) {
            const float y = m().f32(q + 8);
            const std::uint32_t frames = m().u32(q + 32);
            const std::uint16_t index = m().u16(q + 38);
            const auto diff = GuestDiff::writable(m());
            control(p, q, emitter);
            out.push_back(m().i16(q + 38));
            // A frame of a live cell: it falls by its velocity, loses a
            // frame and takes its index (which the row checks); nothing
            // else of the race memory changes.
            GuestWrites w;
            w.f32(q + 8, y + -0.5f).u32(q + 32, frames - 1);
            if (m().u16(q + 38) != index) w.u16(q + 38, m().u16(q + 38));
            EXPECT_TRUE(diff.wrote(w)) << i;
        }
        return out;
    }
};

TEST_F(TextureCells, TheSetupsTakeTheirEmitters) {
    struct Row {
        std::uint32_t e, count, array, free_list, routine, destination;
        float size;
    };
    const Row rows[] = {{kA, 1024, 0x904B10, 0x92D818, 0x420110, 6, 32.0f},
                        {kB, 2048, 0x940750, 0x9154D8, 0x420350, 6, 24.0f},
                        {kC, 1024, 0x9366D8, 0x954A30, 0x4207B0, 2, 32.0f}};
    for (const Row& r : rows) {
        EXPECT_EQ(m().u32(r.e + em::kCount), r.count);
        EXPECT_EQ(m().u32(r.e + em::kArray), r.array);
        EXPECT_EQ(m().u32(r.e + em::kStride), 40u);
        EXPECT_EQ(m().u32(r.e + em::kFreeList), r.free_list);
        EXPECT_EQ(m().u32(r.e + em::kFreeCount), 0u);
        EXPECT_EQ(m().u32(r.e + em::kRoutine), r.routine);
        EXPECT_EQ(m().u32(r.e + em::kDestBlend), r.destination);
        EXPECT_EQ(m().f32(r.e + em::kSize), r.size);
        EXPECT_EQ(m().u32(r.e + em::kAux), kPlayerSummary);
        EXPECT_EQ(m().u32(r.e + em::kColour), 0xFFFFFFFFu);
        EXPECT_EQ(m().u32(r.e + em::kFlags) & 0x80000007u, 0x80000006u);
    }
}

TEST_F(TextureCells, IndexSequencesOfTheThreeEffects) {
    cell(0x420180, 100, 1, 0);
    EXPECT_EQ(indices(pd::texchg_ctrl_420180, kA, 7), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 0, 1}));
    cell(0x420180, 100, 3, 0);  // frames 100, 99, 98, 97, ...: a change when frames is a multiple of 3
    EXPECT_EQ(indices(pd::texchg_ctrl_420180, kA, 6), (std::vector<std::int16_t>{0, 1, 1, 1, 2, 2}));
    cell(0x4203E0, 100, 1, 11);
    EXPECT_EQ(indices(pd::texchg_ctrl_4203e0, kB, 3), (std::vector<std::int16_t>{6, 7, 8}));
    cell(0x4203E0, 100, 1, 22);
    EXPECT_EQ(indices(pd::texchg_ctrl_4203e0, kB, 3), (std::vector<std::int16_t>{23, 18, 19}));
    cell(0x420820, 100, 2, 5);
    EXPECT_EQ(indices(pd::texchg_ctrl_420820, kC, 4), (std::vector<std::int16_t>{1, 3, 5, 1}));
    cell(0x420820, 100, 1, 4);
    EXPECT_EQ(indices(pd::texchg_ctrl_420820, kC, 3), (std::vector<std::int16_t>{5, 0, 1}));
}

TEST_F(TextureCells, APeriodOfZeroIsTheGamesDivideFault) {
    P p(*pc);
    cell(0x420180, 10, 0, 0);
    try {
        pd::texchg_ctrl_420180(p, q, kA);
        ADD_FAILURE() << "no fault";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "particles: 420180 divide by zero (the PC faults)");
    }
    cell(0x4203E0, 10, 0, 0);
    EXPECT_THROW(pd::texchg_ctrl_4203e0(p, q, kB), std::domain_error);
    // A period of -1 with the least frame count: remainder 0, no trap.
    cell(0x420180, INT32_MIN, -1, 0);
    pd::texchg_ctrl_420180(p, q, kA);
    EXPECT_EQ(m().i16(q + 38), 1);
    EXPECT_EQ(m().u32(q + 28), 0u);  // and its time had run out
}

TEST_F(TextureCells, ParticlesDieByTimeOrBelowTheCar) {
    P p(*pc);
    cell(0x420180, 2, 1, 0);
    pd::texchg_ctrl_420180(p, q, kA);
    EXPECT_NE(m().u32(q + 28), 0u);
    pd::texchg_ctrl_420180(p, q, kA);
    EXPECT_EQ(m().u32(q + 28), 0u);
    // Born below the car's height: gone in the first control.
    f(kPlayerSummary + 4, 5.0f);
    cell(0x420820, 100, 1, 0);
    pd::texchg_ctrl_420820(p, q, kC);
    EXPECT_EQ(m().u32(q + 28), 0u);
}

TEST_F(TextureCells, BirthsKeepToTheirRanges) {
    P p(*pc);
    for (int n = 0; n < 300; ++n) {
        pd::texchg_born_420110(p, q, kA);
        EXPECT_EQ(m().u32(q + 28), 0x420180u);
        EXPECT_GE(m().i32(q + 32), 70);
        EXPECT_LE(m().i32(q + 32), 100);
        EXPECT_GE(m().i16(q + 36), 1);
        EXPECT_LE(m().i16(q + 36), 8);
        EXPECT_EQ(m().i16(q + 38), 0);
        pd::texchg_born_420350(p, q, kB);
        EXPECT_GE(m().i32(q + 32), 130);
        EXPECT_LE(m().i32(q + 32), 160);
        EXPECT_GE(m().i16(q + 36), 4);
        EXPECT_LE(m().i16(q + 36), 11);
        EXPECT_GE(m().i16(q + 38), 0);
        EXPECT_LE(m().i16(q + 38), 23);
        pd::texchg_born_4207b0(p, q, kC);
        EXPECT_GE(m().i16(q + 36), 1);
        EXPECT_LE(m().i16(q + 36), 2);
    }
    // Three draws a birth, each a step of the game's generator.
    std::uint32_t seed = c->frontend.random_seed;
    pd::texchg_born_420350(p, q, kB);
    for (int i = 0; i < 3; ++i) seed = seed * 214013u + 2531011u;
    EXPECT_EQ(c->frontend.random_seed, seed);
}

TEST_F(TextureCells, TheFlareStepsTheSeedTwelveTimesAndAsksForTwelveBirths) {
    c->events.slots[397].flags = 2;
    c->mode.current = 24;
    build();
    w(0x9406D8, 0);
    // The flare textures name bank 87's entries 3..8, one past its count.
    // The references live in the read-only constants.
    const std::array<std::uint8_t, 5848> saved = platform::RaceParticleRdataImage;
    for (std::uint32_t k = 0; k < 6; ++k)
        driving::Bytes::store32(platform::RaceParticleRdataImage.data() + (0x623B98 - 0x622528) + 4 * k,
                                (87u << 16) | (k == 5 ? 42u : 3u + k));
    build();
    w(kC + em::kThreshold, 0x7FFF);
    // A run of the emitter fills its free stack.
    platform::particles_source_ctrl_418540(*pc, 0x9366D8, kC);
    EXPECT_EQ(m().u32(kC + em::kFreeCount), 1024u);
    const std::uint32_t seed = c->frontend.random_seed;
    platform::particles_flare_420560(*pc);
    platform::RaceParticleRdataImage = saved;
    // Twelve steps of its own, each followed by the two draws of the
    // birth it asks for.
    std::uint32_t expected = seed;
    for (int i = 0; i < 12 * 3; ++i) expected = expected * 214013u + 2531011u;
    EXPECT_EQ(c->frontend.random_seed, expected);
    std::uint32_t born = 0;
    for (std::uint32_t i = 0; i < 1024; ++i) born += m().u32(0x9366D8 + 40 * i + 28) != 0 ? 1 : 0;
    EXPECT_EQ(born, 12u);
    for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(m().u32(0x9406D8 + 4 * k), 0x503u + k);
    EXPECT_EQ(m().u32(0x9406EC), 0u);  // index 42 is not below the count
    EXPECT_EQ(m().u32(kC + em::kTextureTable), 0x9406D8u);
    EXPECT_EQ(m().u32(kC + em::kTextureCount), 6u);
    // The births sit in front of the view: (0, 1.5 - 2.5 v, -3) through
    // the matrix at +448, which moves by (0, 1, 5).
    EXPECT_EQ(m().f32(kC + em::kBase + 8), 2.0f);
    EXPECT_GE(m().f32(kC + em::kBase + 4), -0.5f);
    EXPECT_LE(m().f32(kC + em::kBase + 4), 2.5f);

    // Leaving mode 24 clears the textures once; without the slot running
    // nothing happens at all.
    c->mode.current = 16;
    build();
    platform::particles_flare_420560(*pc);
    for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(m().u32(0x9406D8 + 4 * k), 0u);
    c->events.slots[397].flags = 1;
    c->mode.current = 24;
    build();
    platform::particles_flare_420560(*pc);
    EXPECT_EQ(c->frontend.random_seed, expected);
}

struct Glow : RaceRig {
    std::array<std::uint8_t, 5848> saved = platform::RaceParticleRdataImage;
    void SetUp() override {
        RaceRig::SetUp();
        // Record n: word 0 = n, words 2 and 6 = 10.
        for (std::uint32_t n = 0; n < 66; ++n) {
            std::uint8_t* r = platform::RaceParticleRdataImage.data() + 68 * n;
            driving::Bytes::store32(r, n);
            driving::Bytes::store32(r + 8, bits_of(10.0f));
            driving::Bytes::store32(r + 24, bits_of(10.0f));
        }
    }
    void TearDown() override { platform::RaceParticleRdataImage = saved; }
    void glow() {
        P p(*pc);
        pd::glow_colour_4160f0(p);
    }
    // A course of `sections` sections whose last index is `last`, and the
    // next area word at 0x7D3188.
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(64), next = std::vector<std::uint8_t>(4);
    void place_course(std::uint32_t sections, std::uint16_t last) {
        m().map(0x7FF80000, course.data(), course.size());
        m().map(0x7D3188, next.data(), next.size());
        w(0x780144, sections == 0 ? 0 : 0x7FF80000);
        w(0x7FF80000 + 12, sections);
        w(0x78022C, 0x7FF80010);
        if (sections != 0) m().put16(0x7FF80010 + 2 * (sections - 1), last);
    }
};

TEST_F(Glow, TheEndingTakesItsRecordByTheSelector) {
    c->mode.current = 24;
    struct Case {
        std::uint32_t selector, record;
    };
    const Case cases[] = {{5, 29}, {6, 25}, {7, 27}, {8, 28}, {9, 26}, {10, 15}, {4, 15}};
    std::vector<std::uint8_t> selector(4);
    for (const Case& k : cases) {
        build();
        m().map(0x638E9C, selector.data(), 4);
        w(0x638E9C, k.selector);
        glow();
        EXPECT_EQ(m().u32(0x8A8C18), k.record) << k.selector;
        EXPECT_EQ(m().f32(0x8A8C20), 10.0f);
    }
}

TEST_F(Glow, TheAreaKindPicksTheRecordAndTheCourseHalfTheFactor) {
    w(0x7D2DF4, 70);  // kind 70: record 4
    w(kWork + 92, 0);
    glow();
    EXPECT_EQ(m().u32(0x8A8C18), 4u);
    EXPECT_EQ(m().f32(0x8A8C30), 10.0f);

    struct Case {
        std::uint16_t position;
        float factor;
    };
    // Last index 200: half 100.
    const Case cases[] = {{0, 1.0f}, {50, 0.5f}, {100, 0.0f}, {150, 0.5f}, {200, 1.0f}};
    w(kWork + 92, 1);
    for (const Case& k : cases) {
        place_course(3, 200);
        m().put16(kWork + 100, k.position);
        glow();
        const float expected = ((X87(10.0f) - X87(4.0f)) * X87(k.factor) + X87(4.0f)).stored();
        EXPECT_EQ(m().f32(0x8A8C20), expected) << k.position;
        EXPECT_EQ(m().f32(0x8A8C30), expected) << k.position;
    }
    // No sections: a half of 0 writes a NaN factor (0/0) into the block.
    place_course(0, 0);
    m().put16(kWork + 100, 0);
    glow();
    EXPECT_TRUE(std::isnan(m().f32(0x8A8C20)));
    m().put16(kWork + 100, 3);
    glow();
    EXPECT_TRUE(std::isinf(m().f32(0x8A8C20)));

    w(kWork + 92, 2);
    P p(*pc);
    try {
        pd::glow_colour_4160f0(p);
        ADD_FAILURE() << "no fault";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "particles: 4160F0 reads an uninitialized PC stack word (car+5C not 0/1)");
    }
}

}  // namespace
}  // namespace velora::test_support
