// The particle kernel and the car parameters the families read.
#include "effects_fixture.h"
#include "race_rig.h"
#include "support/guest_ranges.h"

#include <cmath>
#include <vector>

namespace velora::test_support {
namespace {

using namespace platform::particles;
using platform::particles_detail::P;
using platform::particles_detail::Particle;
using platform::particles_detail::RoadPlane;
namespace pd = platform::particles_detail;

TEST(ParticleKernel, PlaneBounceAdvanceAndHyp) {
    // Facing up at height 1, so the distance of the particle is 4.5 - 1 = 3.5. Its x and z are set
    // to show that they do not enter for this plane.
    const RoadPlane ground{0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    Particle p;
    p.x = 3.0f;
    p.y = 4.5f;
    p.z = -2.0f;
    EXPECT_EQ(pd::plane(p, ground), 3.5f);

    struct Case {
        float vx, vy, vz;
        float ox, oy, oz;
    };
    // The bounce mirrors the velocity at the plane, v - 2 (v . n) n. For the upright normal that
    // turns the sign of vy and leaves vx and vz: -0.5 becomes 0.5.
    const Case cases[] = {
        {2.0f, 0.0f, -1.0f, 2.0f, 0.0f, -1.0f},   // along the plane: unchanged
        {0.0f, -3.0f, 0.0f, 0.0f, 3.0f, 0.0f},    // straight in: reversed
        {1.0f, -0.5f, 0.25f, 1.0f, 0.5f, 0.25f},  // only the normal part flips, no loss
    };
    for (const Case& k : cases) {
        Particle q;
        q.vx = k.vx;
        q.vy = k.vy;
        q.vz = k.vz;
        pd::bounce(q, ground);
        EXPECT_EQ(q.vx, k.ox);
        EXPECT_EQ(q.vy, k.oy);
        EXPECT_EQ(q.vz, k.oz);
    }

    Particle a;
    a.x = 1.0f;
    a.vx = 0.5f;
    a.vy = -1.0f;
    a.vz = 2.0f;
    pd::advance(a);
    EXPECT_EQ(a.x, 1.5f);
    EXPECT_EQ(a.y, -1.0f);
    EXPECT_EQ(a.z, 2.0f);

    EXPECT_EQ(pd::hyp(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(pd::hyp(3.0f, 4.0f, 12.0f), 13.0f);
    // Each step rounds to single: 1 + 2^-24 squared is 1 in single.
    EXPECT_EQ(pd::hyp(1.0f + std::ldexp(1.0f, -23), 0.0f, 0.0f), 1.0f + std::ldexp(1.0f, -23));
}

using Kernel = EffectsFixture;

TEST_F(Kernel, CallCopyAndTheDispatcherWithoutFamilies) {
    PcRaceMemory& mem = build();
    P p(*pc);
    answers[0x4AB000] = 42;
    // The three arguments go in order, followed by the values for eax and ecx; the argument slot
    // past the count reads as 0.
    EXPECT_EQ(p.call(0x4AB000, {1, 2, 3}, 7, 9), 42u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 3u);
    EXPECT_EQ(calls[0].eax, 7u);
    EXPECT_EQ(calls[0].ecx, 9u);
    EXPECT_EQ(calls[0].args[2], 3u);
    EXPECT_EQ(calls[0].args[3], 0u);

    // Word by word forward: an overlapping copy replicates its first word.
    for (std::uint32_t i = 0; i < 4; ++i) mem.put32(0x8FA340 + 4 * i, i + 1);
    {
        const auto diff = GuestDiff::writable(mem);
        // The destination comes first, then the source and a count in words. Word 1 receives 1,
        // word 2 then reads that new 1 instead of the old 2, and word 3 does the same.
        p.copy(0x8FA344, 0x8FA340, 3);
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(mem.u32(0x8FA340 + 4 * i), 1u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x8FA344, 1).u32(0x8FA348, 1).u32(0x8FA34C, 1)));
    }

    for (std::uint32_t i = 0; i < 8; ++i) mem.put32(kHeaderTemplate + 4 * i, 0x100 + i);
    // Particles of other bytes: only each one's 32-byte header is written.
    for (std::uint32_t a = 0x8FA340; a < 0x8FA340 + 80 * 4; a += 4) mem.put32(a, 0xA5A5A5A5u);
    {
        const auto diff = GuestDiff::writable(mem);
        // Memory was filled for four particles of 80 bytes but three are initialised, so a header
        // written to the fourth, or beyond 32 bytes in one, would show up in the diff.
        pd::init_particles(p, 0x8FA340, 3, 80);
        GuestWrites headers;
        for (std::uint32_t n = 0; n < 3; ++n)
            for (std::uint32_t i = 0; i < 8; ++i) headers.u32(0x8FA340 + 80 * n + 4 * i, 0x100 + i);
        EXPECT_TRUE(diff.wrote(headers));
    }

    mem.putf(0x915228, 3.0f);
    mem.putf(0x91522C, 4.0f);
    mem.putf(0x915230, 12.0f);
    EXPECT_EQ(pd::distance_to(p, 0x915228, Particle{}), 13.0f);

    // An address outside the families' table is left to the caller.
    EXPECT_EQ(pd::effect_callback(p, 0x41D000, 0x922018, emitter_address(4)), 0u);
    EXPECT_EQ(calls.size(), 1u);

    run->service = nullptr;
    EXPECT_THROW(p.call(0x4AB000, {}), std::logic_error);
}

TEST_F(Kernel, CopyMovesBackwardOverlapsAndStopsAtTheFaultingWord) {
    PcRaceMemory& mem = build();
    P p(*pc);
    std::vector<std::uint8_t> block(32, 0), image(16, 0xEE);
    mem.map(0x0E000000, block.data(), block.size());
    mem.map_const(0x0E100000, image.data(), image.size());
    for (std::uint32_t i = 0; i < 8; ++i) mem.put32(0x0E000000 + 4 * i, i + 1);

    // Down over its own source: every word read before it is overwritten.
    {
        const auto diff = GuestDiff::writable(mem);
        p.copy(0x0E000000, 0x0E000008, 6);
        // Words 2 to 7 move down to 0 to 5. Going forward, word 2 is read for the first store
        // before the third store overwrites it; words 6 and 7 are outside the destination and keep
        // 7 and 8.
        const std::uint32_t moved[8] = {3, 4, 5, 6, 7, 8, 7, 8};
        for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(mem.u32(0x0E000000 + 4 * i), moved[i]) << i;
        GuestWrites six;
        for (std::uint32_t i = 0; i < 6; ++i) six.u32(0x0E000000 + 4 * i, moved[i]);
        EXPECT_TRUE(diff.wrote(six));
    }

    // Past the end of the block: the words that fit are written, then the
    // first unmapped one faults.
    mem.put32(0x0E000018, 0xAAAAAAAA);
    mem.put32(0x0E00001C, 0xBBBBBBBB);
    {
        const auto diff = GuestDiff::writable(mem);
        // Two words fit, at 0x18 and 0x1C, and the third would go to 0x20. The values 3 and 4 are
        // the first two words as the previous copy left them.
        EXPECT_THROW(p.copy(0x0E000018, 0x0E000000, 4), platform::PcRaceUnmapped);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x0E000018, 3).u32(0x0E00001C, 4)));
    }

    // Into a read-only image: refused at the first word, nothing written.
    {
        const auto diff = GuestDiff::writable(mem);
        EXPECT_THROW(p.copy(0x0E100000, 0x0E000000, 2), std::logic_error);
        for (std::uint8_t b : image) EXPECT_EQ(b, 0xEE);
        EXPECT_TRUE(diff.wrote({}));
    }
}

// The player car: its work at 0x60000000 (guest 0x7804B0's copy), the
// physics records of its wheels in the physical work at 0x82E7F0.
struct PlayerCar : EffectsFixture {
    static constexpr std::uint32_t kWork = 0x60000000;
    std::uint32_t record(std::uint32_t k) const { return 0x82EB00 + 240 * k; }
    // Address of word n in wheel k's block of a car's parameters. Cars are kCarParamBytes apart
    // and wheels kWheelBytes, so w(1, 0, n) is the same word for the next car.
    static std::uint32_t w(std::uint32_t car, std::uint32_t k, std::uint32_t n) {
        return kCarParams + kCarParamBytes * car + kWheelBytes * k + 4 * n;
    }

    void SetUp() override {
        EffectsFixture::SetUp();
        // Flags 2 let the player car take part; a test below uses 3 to leave it idle. Mode and
        // flags are set here, ahead of prepare(), so that a test can change them before build()
        // runs.
        c->events.slots[8].flags = 2;
        c->mode.current = 16;
    }
    // Writes a complete car: body matrix, wheel positions, physics records and last frame's wheel
    // words. Tests may call it again, and it then puts these inputs back to their starting values.
    void prepare() {
        PcRaceMemory& mem = build();
        std::array<float, 16> body = identity();
        // No rotation, just a shift, so a wheel's world position is its local one plus (100, 10,
        // -50): wheel 0 at (-1, 0, 2) lands at (99, 10, -48).
        body[12] = 100.0f;
        body[13] = 10.0f;
        body[14] = -50.0f;
        put_matrix(kWork + 176, body);
        mem.putf(kWork + 20, 1.0f);
        mem.putf(kWork + 24, 2.0f);
        mem.putf(kWork + 28, 3.0f);
        mem.put32(kWork + 52, 0x5252);
        mem.put32(kWork + 72, 0x7272);
        mem.put8(kWork + 662, 0x66);
        // The old value of this word: the update moves it one word up, to +16, and puts the work's
        // 0x5252 in its place.
        mem.put32(0x915228 + 12, 0x1212);
        const float local[4][3] = {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}};
        for (std::uint32_t k = 0; k < 4; ++k) {
            for (int i = 0; i < 3; ++i) mem.putf(kWork + 304 + 12 * k + 4 * i, local[k][i]);
            mem.put32(0x82EA38 + 4 * k, record(k));
            // The contact height differs from the 10 that the body matrix gives, so a test can
            // tell which of the two a parameter word was taken from.
            mem.putf(record(k) + 60, 9.5f + static_cast<float>(k));
            for (std::uint32_t n = 0; n < 3; ++n) {
                mem.putf(record(k) + 112 + 4 * n, 0.25f * static_cast<float>(n + 1));
                mem.putf(record(k) + 64 + 4 * n, -1.0f * static_cast<float>(n + k));
            }
            mem.putf(record(k) + 224, 0.75f);
            mem.putf(record(k) + 228, 0.25f);
            mem.put16(record(k) + 238, static_cast<std::uint16_t>(0xB000 + k));
            mem.put32(kWork + 588 + 4 * k, 0x10 << k);
            // Last frame's contact point.
            mem.putf(w(0, k, 1), 97.0f);
            mem.putf(w(0, k, 2), 7.0f);
            mem.putf(w(0, k, 3), -54.0f);
            mem.put32(w(0, k, 16), 0xAA00 + k);
        }
        mem.put32(0x82EE60, 0xA0000000u);  // wheels 0 and 2 touch
    }
};

TEST_F(PlayerCar, ModeSixteenGolden) {
    prepare();
    m().put32(kFlagWord, 0);
    pd::P p(*pc);
    const auto diff = GuestDiff::writable(m());
    pd::make_plcar_param_41bd50(p);
    EXPECT_EQ(stack.depth, 0);

    EXPECT_EQ(m().f32(0x915228), 1.0f);
    EXPECT_EQ(m().f32(0x915230), 3.0f);
    EXPECT_EQ(m().u32(0x915228 + 12), 0x5252u);
    EXPECT_EQ(m().u32(0x915228 + 16), 0x1212u);
    EXPECT_EQ(m().u32(0x915228 + 20), 0x7272u);
    EXPECT_EQ(m().u8(0x915228 + 24), 0x66u);

    const float px[4] = {99.0f, 101.0f, 99.0f, 101.0f};
    const float pz[4] = {-48.0f, -48.0f, -52.0f, -52.0f};
    const float heading[4] = {0.70710677f, 0.70710677f, -0.70710677f, -0.70710677f};
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m().f32(w(0, k, 1)), px[k]);
        EXPECT_EQ(m().f32(w(0, k, 2)), 9.5f + static_cast<float>(k));
        EXPECT_EQ(m().f32(w(0, k, 3)), pz[k]);
        // Word 13 keeps the height from the body matrix, 10 + 0, while word 2 holds the contact
        // height of the physics record.
        EXPECT_EQ(m().f32(w(0, k, 13)), 10.0f);
        EXPECT_EQ(m().f32(w(0, k, 7)), 97.0f);
        EXPECT_EQ(m().f32(w(0, k, 8)), 7.0f);
        EXPECT_EQ(m().f32(w(0, k, 9)), -54.0f);
        // The way back to last frame's point. For wheel 0 it is (-2, -2.5, -6), length sqrt(36 +
        // 6.25 + 4), about 6.8. The squares are added z, y, x because the comparison is exact and
        // another order may round differently.
        const float dx = 97.0f - px[k], dy = 7.0f - (9.5f + static_cast<float>(k)), dz = -54.0f - pz[k];
        EXPECT_EQ(m().f32(w(0, k, 0)), std::sqrt(dz * dz + dy * dy + dx * dx));
        EXPECT_EQ(m().f32(w(0, k, 4)), 0.25f);
        EXPECT_EQ(m().f32(w(0, k, 6)), 0.75f);
        EXPECT_EQ(m().f32(w(0, k, 10)), -1.0f * static_cast<float>(k));
        EXPECT_EQ(m().f32(w(0, k, 14)), 0.75f);
        EXPECT_EQ(m().f32(w(0, k, 15)), 0.25f);
        EXPECT_EQ(m().u32(w(0, k, 16)), 0x10u << k);
        // Word 17 is where the flags of the frame before go, so they have to be taken from word 16
        // before that one is overwritten.
        EXPECT_EQ(m().u32(w(0, k, 17)), 0xAA00u + k);
        EXPECT_EQ(m().u16(w(0, k, 18)), 0xB000u + k);
        // The contact bit stays in its place in the word instead of being turned into 1:
        // 0x80000000 for wheel 0, 0x20000000 for wheel 2.
        EXPECT_EQ(m().u32(w(0, k, 19)), k == 0 ? 0x80000000u : k == 2 ? 0x20000000u : 0u);
        EXPECT_EQ(m().f32(w(0, k, 20)), heading[k]);
    }
    // Contact flags 0x10, 0x20, 0x40, 0x80: none in 0xF03F02.
    EXPECT_EQ(m().u32(kFlagWord), 1u);

    // The whole change: the car's summary, each wheel's words 0 to 20 (the
    // three-word copies whole, their middle words too) and the flag.
    GuestWrites all;
    all.f32(0x915228, 1.0f).f32(0x91522C, 2.0f).f32(0x915230, 3.0f);
    all.u32(0x915228 + 12, 0x5252).u32(0x915228 + 16, 0x1212).u32(0x915228 + 20, 0x7272).u8(0x915228 + 24, 0x66);
    for (std::uint32_t k = 0; k < 4; ++k) {
        const float dx = 97.0f - px[k], dy = 7.0f - (9.5f + static_cast<float>(k)), dz = -54.0f - pz[k];
        all.f32(w(0, k, 0), std::sqrt(dz * dz + dy * dy + dx * dx));
        all.f32(w(0, k, 1), px[k]).f32(w(0, k, 2), 9.5f + static_cast<float>(k)).f32(w(0, k, 3), pz[k]);
        for (std::uint32_t n = 0; n < 3; ++n) {
            all.f32(w(0, k, 4 + n), 0.25f * static_cast<float>(n + 1));
            all.f32(w(0, k, 10 + n), -1.0f * static_cast<float>(n + k));
        }
        all.f32(w(0, k, 7), 97.0f).f32(w(0, k, 8), 7.0f).f32(w(0, k, 9), -54.0f).f32(w(0, k, 13), 10.0f);
        all.f32(w(0, k, 14), 0.75f).f32(w(0, k, 15), 0.25f);
        all.u32(w(0, k, 16), 0x10u << k).u32(w(0, k, 17), 0xAA00u + k).u16(w(0, k, 18), static_cast<std::uint16_t>(0xB000 + k));
        if (k == 0 || k == 2) all.u32(w(0, k, 19), k == 0 ? 0x80000000u : 0x20000000u);
        all.f32(w(0, k, 20), heading[k]);
    }
    all.u32(kFlagWord, 1);
    EXPECT_TRUE(diff.wrote(all));
}

TEST_F(PlayerCar, ModeNineteenClearsTheSurfaceWords) {
    c->mode.current = 19;
    prepare();
    // A rear counter of 10 shifts the pair in mode 16, but in this mode words 14 and 15 must still
    // come out as 0 and 1. Likewise wheels 0 and 2 are marked as touching and word 19 stays 0.
    m().put32(kWork + 3484, 10);
    pd::P p(*pc);
    pd::make_plcar_param_41bd50(p);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(m().u16(w(0, k, 18)), 0u);
        EXPECT_EQ(m().f32(w(0, k, 14)), 0.0f);
        EXPECT_EQ(m().f32(w(0, k, 15)), 1.0f);
        EXPECT_EQ(m().u32(w(0, k, 16)), 2u);
        EXPECT_EQ(m().u32(w(0, k, 19)), 0u);
    }
}

TEST_F(PlayerCar, TheRearCounterShiftsTheRearSmokePair) {
    prepare();
    pd::P p(*pc);
    // -3 is stored as 0xFFFFFFFD and has to be read as signed: taken as unsigned it would be a
    // large positive counter and shift the pair.
    for (std::int32_t n : {0, -3, 10}) {
        m().put32(kWork + 3484, static_cast<std::uint32_t>(n));
        pd::make_plcar_param_41bd50(p);
        // An exact single: 0x881469 fits in 24 bits and is scaled by a power of two, giving about
        // 0.01661. A counter of 10 takes word 15 from 0.25 to about 0.0839, and word 14 becomes
        // the rest to 1, about 0.9161.
        const float step = std::ldexp(static_cast<float>(0x881469), -29);
        const float v = n > 0 ? 0.25f - static_cast<float>(n) * step : 0.25f;
        for (std::uint32_t k = 2; k < 4; ++k) {
            EXPECT_EQ(m().f32(w(0, k, 15)), v) << n;
            EXPECT_EQ(m().f32(w(0, k, 14)), n > 0 ? 1.0f - v : 0.75f) << n;
        }
        EXPECT_EQ(m().f32(w(0, 0, 15)), 0.25f);
    }
}

TEST_F(PlayerCar, AnAbsentWheelRecordAndAnIdleCarKeepTheirWords) {
    prepare();
    // A null record pointer for wheel 1. The steps that need the record are skipped, so neither
    // the position nor its copy for the last frame changes.
    m().put32(0x82EA38 + 4, 0);
    pd::P p(*pc);
    pd::make_plcar_param_41bd50(p);
    EXPECT_EQ(m().f32(w(0, 1, 1)), 97.0f);
    EXPECT_EQ(m().f32(w(0, 1, 7)), 0.0f);
    EXPECT_EQ(m().u32(w(0, 1, 17)), 0u);
    EXPECT_EQ(m().u32(w(0, 1, 16)), 0x20u);  // the flags word is copied for every wheel

    c->events.slots[8].flags = 3;
    prepare();
    m().put32(0x915228 + 12, 0x3333);
    pd::P q(*pc);
    pd::make_plcar_param_41bd50(q);
    EXPECT_EQ(m().f32(w(0, 0, 1)), 97.0f);
    EXPECT_EQ(m().u32(0x915228 + 12), 0x3333u);
}

TEST_F(PlayerCar, TheModeSixteenFlagFollowsTheSurfaceBits) {
    struct Case {
        std::uint32_t flags, before, after;
    };
    // The flags go to wheel 2, and the other wheels have no bit in 0xF03F02. With no masked bit a
    // flag word of 0 becomes 1 and 5 is kept; bit 0x02 clears 1 to 0, and 0x100000, also in the
    // mask, leaves 0 at 0.
    const Case cases[] = {{0x10, 0, 1}, {0x10, 5, 5}, {0x02, 1, 0}, {0x100000, 0, 0}};
    for (const Case& k : cases) {
        prepare();
        m().put32(kWork + 588 + 8, k.flags);
        m().put32(kFlagWord, k.before);
        pd::P p(*pc);
        pd::make_plcar_param_41bd50(p);
        EXPECT_EQ(m().u32(kFlagWord), k.after) << std::hex << k.flags;
    }
}

TEST_F(PlayerCar, AThrowAfterThePushLeavesTheRunnerToRestoreTheStack) {
    prepare();
    // An address that is not mapped, in place of wheel 0's record. The first read from it is the
    // height at +60, which is the address the error must carry.
    m().put32(0x82EA38, 0x12345678);
    pd::P p(*pc);
    try {
        pd::make_plcar_param_41bd50(p);
        FAIL() << "no error";
    } catch (const platform::PcRaceUnmapped& e) {
        EXPECT_EQ(e.address, 0x12345678u + 60);
    }
    EXPECT_EQ(stack.depth, 1);  // the runner restores it (see the module tests)
}

// Car 1 in mode 19 with a model table.
TEST_F(PlayerCar, OtherCarsGolden) {
    c->mode.current = 19;
    // Slot 8 + car holds the flags: car 1 takes part with 2, car 2 stays out with 1.
    c->events.slots[9].flags = 2;
    c->events.slots[10].flags = 1;
    prepare();
    const std::uint32_t work = map_block(0x70000000, 4336);
    const std::uint32_t words = map_block(0x799D18 + 60, 4);
    (void)words;
    m().put32(0x799D18 + 60, work);
    m().put8(work + 17, 2);
    map_block(0x650500 + 68 * 2, 4);
    const std::uint32_t tables = map_block(0x71000000, 256);
    // Byte 17 of the work picks model 2, whose entry is 68 x 2 bytes into the table. From there
    // two more pointers are followed, to +8 and to +16, and the wheel positions start 60 bytes
    // further, 16 bytes apart.
    m().put32(0x650500 + 68 * 2, tables);
    m().put32(tables, tables + 8);
    m().put32(tables + 8, tables + 16);
    for (std::uint32_t j = 0; j < 4; ++j) {
        m().putf(tables + 16 + 60 + 16 * j, static_cast<float>(j));
        m().putf(tables + 16 + 64 + 16 * j, 0.5f);
        m().putf(tables + 16 + 68 + 16 * j, 0.0f);
    }
    std::array<float, 16> body = identity();
    body[12] = 10.0f;
    put_matrix(work + 176, body);
    // The velocity words are the body matrix's third row: local z is 0.
    m().putf(work + 208, 1.5f);
    m().putf(work + 212, 2.5f);
    m().putf(work + 216, 3.5f);
    m().put32(work + 804, 5);
    m().put16(work + 3380, static_cast<std::uint16_t>(-2000));  // -10.986 degrees
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Last frame's point is (10, 0, 0) and wheel k is now at (10 + k, 0.5, 0), so it has moved
        // by sqrt(k x k + 0.25); for wheel 0 that is 0.5.
        m().putf(w(1, k, 1), 10.0f);
        m().put32(w(1, k, 16), 7);
        m().put32(w(2, k, 16), 0x99);
    }
    pd::P p(*pc);
    const auto diff = GuestDiff::writable(m());
    pd::make_occar_param_41c190(p);
    // The whole change: each wheel's words of car 1 (its velocity whole,
    // the body's third row), car 2's untouched.
    StatedWrites wheels(m(), diff);
    for (std::uint32_t k = 0; k < 4; ++k) {
        wheels.u32(w(1, k, 0), bits_of(std::sqrt(static_cast<float>(k * k) + 0.25f)));
        wheels.u32(w(1, k, 1), bits_of(10.0f + static_cast<float>(k)));
        wheels.u32(w(1, k, 2), bits_of(0.5f));
        wheels.u32(w(1, k, 5), bits_of(1.0f));
        wheels.u32(w(1, k, 7), bits_of(10.0f));
        const float velocity[3] = {1.5f, 2.5f, 3.5f};
        for (std::uint32_t n = 0; n < 3; ++n) wheels.u32(w(1, k, 10 + n), bits_of(velocity[n]));
        wheels.u32(w(1, k, 13), bits_of(0.5f));
        wheels.u32(w(1, k, 14), bits_of(1.0f));
        wheels.u32(w(1, k, 16), 2);
        wheels.u32(w(1, k, 17), 7);
    }
    EXPECT_TRUE(diff.wrote(wheels.writes()));
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m().f32(w(1, k, 1)), 10.0f + static_cast<float>(k));
        EXPECT_EQ(m().f32(w(1, k, 2)), 0.5f);
        EXPECT_EQ(m().f32(w(1, k, 3)), 0.0f);
        EXPECT_EQ(m().f32(w(1, k, 7)), 10.0f);
        EXPECT_EQ(m().f32(w(1, k, 13)), 0.5f);
        const float d = std::sqrt(static_cast<float>(k * k) + 0.25f);
        EXPECT_EQ(m().f32(w(1, k, 0)), d);
        EXPECT_EQ(m().f32(w(1, k, 5)), 1.0f);
        EXPECT_EQ(m().f32(w(1, k, 14)), 1.0f);
        EXPECT_EQ(m().f32(w(1, k, 15)), 0.0f);
        EXPECT_EQ(m().f32(w(1, k, 11)), 2.5f);
        EXPECT_EQ(m().u32(w(1, k, 16)), 2u);
        EXPECT_EQ(m().u32(w(1, k, 17)), 7u);
        EXPECT_EQ(m().u32(w(2, k, 16)), 0x99u);  // car 2 does not take part
    }
    // Within ten degrees the pair is (0, 1).
    m().put16(work + 3380, static_cast<std::uint16_t>(1000));
    // 1000 x 360 / 65536 is about 5.5 degrees, below the limit although the car state is still 5.
    pd::make_occar_param_41c190(p);
    EXPECT_EQ(m().f32(w(1, 0, 14)), 0.0f);
    EXPECT_EQ(m().f32(w(1, 0, 15)), 1.0f);
    // The tilt turns the pair over only in car states 5 and 6; the states
    // either side of them keep (0, 1) at the same tilt.
    m().put16(work + 3380, static_cast<std::uint16_t>(-2000));
    struct Row {
        std::uint32_t state;
        float first, second;
    };
    for (const Row& row : {Row{4, 0.0f, 1.0f}, Row{5, 1.0f, 0.0f}, Row{6, 1.0f, 0.0f}, Row{7, 0.0f, 1.0f}}) {
        SCOPED_TRACE(row.state);
        m().put32(work + 804, row.state);
        pd::make_occar_param_41c190(p);
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(m().f32(w(1, k, 14)), row.first) << k;
            EXPECT_EQ(m().f32(w(1, k, 15)), row.second) << k;
        }
    }
}

// Every routine the families answer runs natively: none reaches the call
// service, and an address outside the table is left to it.
using Dispatch = RaceRig;

TEST_F(Dispatch, TheFamiliesAnswerTheirTwentySevenAddresses) {
    const std::uint32_t routines[] = {0x41D1E0, 0x41D330, 0x41D270, 0x41D5C0, 0x4209D0, 0x420A70, 0x41DC60,
                                      0x41DCC0, 0x41E190, 0x41E230, 0x41E780, 0x41E820, 0x41ED00, 0x41ED80,
                                      0x41F180, 0x41F2F0, 0x41F7F0, 0x41F870, 0x41F8F0, 0x41F970, 0x41F9F0,
                                      0x420110, 0x420180, 0x420350, 0x4203E0, 0x4207B0, 0x420820};
    P p(*pc);
    const std::uint32_t q = 0x9183D8, e = emitter_address(3);
    w(e + em::kAux, wheel(0));
    for (std::uint32_t routine : routines) {
        // The particle is built anew for each routine, since the one before may have changed it;
        // 92 bytes cover the largest stride used in these tests.
        for (std::uint32_t o = 0; o < 92; o += 4) w(q + o, 0);
        w(q, 0x80000000u);
        w(q + 28, routine);
        w(q + 32, 10);
        w(q + 36, 0x00010001u);  // a period of 1 for the texture cells
        EXPECT_EQ(pd::effect_callback(p, routine, q, e), 1u) << std::hex << routine;
    }
    EXPECT_TRUE(calls.empty());
    // 0x41F000 lies between two listed routines, 0x41ED80 and 0x41F180, so the dispatcher has to
    // match exact addresses and not a range.
    EXPECT_EQ(pd::effect_callback(p, 0x41F000, q, e), 0u);
}

}  // namespace
}  // namespace velora::test_support
