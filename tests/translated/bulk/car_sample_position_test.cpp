// A car's place at a frame from its sample ring, over a stood-in course: a
// straight road along x whose road point i lies at x = 10 i, identity course
// matrices, and stage keys equal to their stages.
#include <cmath>

#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kCar = 0x0B000000, kOut = 0x0B010000, kBlock = 0x804480, kStage = 0x50;
constexpr std::uint32_t kPlace = kOut, kStep = kOut + 0x20, kAngles = kOut + 0x40, kCourse = kOut + 0x60,
                        kExtra = kOut + 0x80;

std::uint32_t sample(std::uint32_t k) { return kCar + 1596 + 32 * k; }

class CarSamplePositionTest : public FrontendTest {
protected:
    std::uint32_t ground_slot = 0xFFFFFFFF;
    void SetUp() override {
        f.block(kCar, 0x1000);
        f.block(kOut, 0x100);
        f.block(0x804000, 0x1000);
        f.put32(kBlock, 0x4F53);
        f.image32(0x62806C, {f32(1.0f)});
        f.stand_in(0x44BDD0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kStage; });
        f.stand_in(0x44BE00, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x60u; });
        f.stand_in(0x450560, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0]; });
        f.stand_in(0x44BEA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5000u; });
        f.stand_in(0x44BEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x6000u; });
        f.stand_in(0x409F90, 0);
        f.stand_in(0x40A010, 0);
        f.stand_in(0x40A7D0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4) x.put32(c.args[0] + i, x.u32(c.args[1] + i));
            return 0u;
        });
        f.stand_in(0x46FFC0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const float index = static_cast<float>((c.args[0] - kBlock - 4) / 6);
            x.put32(c.args[1], f32(10.0f * index));
            x.put32(c.args[1] + 4, 0);
            x.put32(c.args[1] + 8, 0);
            return 0u;
        });
        f.stand_in(0x46FE70, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.memory.put16(c.args[0] + 8, static_cast<std::uint16_t>(x.u16(c.args[0] + 8) + 1));
            return 1u;
        });
        f.stand_in(0x40EFA0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                x.put32(c.args[0] + i, std::bit_cast<std::uint32_t>(std::bit_cast<float>(x.u32(c.args[1] + i)) -
                                                                    std::bit_cast<float>(x.u32(c.args[2] + i))));
            return 0u;
        });
        f.stand_in(0x449800, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.args[0], x.u32(c.args[1]));
            x.put32(c.args[0] + 4, x.u32(c.args[1] + 8));
            return 0u;
        });
        f.stand_in(0x43EB60, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1024u);
            x.put32(c.args[2], ground_slot);
            return 0x77u;
        });
        f.stand_in(0x401810, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xAB1234u; });
        // The ring: samples 1 to 5 at frames 80, 90, 100, 110, 120; the rest 0.
        f.put32(kCar + 1592, 3);
        const struct {
            std::uint32_t k, time;
            float along, side;
            std::uint16_t point, extra;
        } ring[] = {{1, 80, 1, 0, 4, 0x11}, {2, 90, 1, 0, 5, 0x22}, {3, 100, 2, 1, 2, 0x33},
                    {4, 110, 6, 3, 2, 0x44}, {5, 120, 0, 0, 7, 0x55}};
        for (const auto& s : ring) {
            f.put32(sample(s.k), s.time);
            f.put32(sample(s.k) + 4, f32(s.along));
            f.put32(sample(s.k) + 8, f32(s.side));
            f.memory.put16(sample(s.k) + 20, s.point);
            f.put32(sample(s.k) + 24, kStage);
            f.memory.put16(sample(s.k) + 28, s.extra);
        }
        for (std::uint32_t i = 0; i < 0x100; i += 4) f.put32(kOut + i, 0xDDDDDDDD);
    }
    std::uint32_t run(std::uint32_t t) {
        const auto r = f.run(0x4593F0, 0, {kPlace, kStep, kAngles, kCourse, kExtra, kCar, t});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
    float at(std::uint32_t a) const { return std::bit_cast<float>(f.u32(a)); }
};

TEST_F(CarSamplePositionTest, BetweenTwoSamplesOnOneSegment) {
    // A at (22, 0, -1), B at (26, 0, -3) on the segment from point 2 to 3.
    const auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(105), 1u);
    EXPECT_NEAR(at(kStep), 0.4f, 1e-5f);
    EXPECT_NEAR(at(kStep + 8), -0.2f, 1e-5f);
    // The place, the step (as near as above), the direction A - B, the course
    // place on stage 0x50's point 2 and B's extra word; each output's tail
    // (the angles' third word, the extra's high half) kept.
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .f32(kPlace, 24.0f)
                                .f32(kPlace + 4, 0.0f)
                                .f32(kPlace + 8, -2.0f)
                                .u32(kStep, f.u32(kStep))
                                .f32(kStep + 4, 0.0f)
                                .u32(kStep + 8, f.u32(kStep + 8))
                                .f32(kAngles, -4.0f)
                                .f32(kAngles + 4, 2.0f)
                                .u32(kCourse, 0)
                                .u32(kCourse + 4, 0)
                                .u32(kCourse + 8, 2)
                                .u32(kCourse + 12, kStage)
                                .u16(kExtra, 0x44)));
    // Only A's segment was placed: one advance.
    EXPECT_EQ(f.calls_to(0x46FE70).size(), 1u);
}

TEST_F(CarSamplePositionTest, EdgeCases) {
    // Past every sample: the two newest (samples 1 and 2, before the ring
    // index), each on its own segment, extrapolated.
    EXPECT_EQ(run(1000), 1u);
    EXPECT_FLOAT_EQ(at(kPlace), 41.0f + 10.0f * 92.0f);
    EXPECT_EQ(f.u16(kExtra), 0x22u);
    EXPECT_EQ(f.calls_to(0x46FE70).size(), 2u);
    // The ground found: the course position takes its piece and value.
    ground_slot = 5;
    EXPECT_EQ(run(105), 1u);
    EXPECT_EQ(f.u32(kCourse), 0x77u);
    EXPECT_EQ(f.u16(kCourse + 8), 0x1234u);
    EXPECT_EQ(f.u16(kCourse + 10), 0u);
    // A stale stage key on A: 0 before anything is written.
    ground_slot = 0xFFFFFFFF;
    for (std::uint32_t i = 0; i < 0x100; i += 4) f.put32(kOut + i, 0xDDDDDDDD);
    f.put32(sample(3) + 24, kStage + 1);
    auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(105), 0u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()));
    // A road block without its head.
    f.put32(sample(3) + 24, kStage);
    f.put32(kBlock, 0);
    whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(run(105), 0u);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "refused before anything is written";
    f.put32(kBlock, 0x4F53);
    // Equal frames on A and B divide by zero as the game does: no trap.
    f.put32(sample(2), 100);
    EXPECT_EQ(run(50), 1u);
    EXPECT_FALSE(std::isfinite(at(kPlace)));
}

// A time equal to a sample's own is not past it: that sample is A, the
// next one B. A road that climbs and runs across both axes puts the
// sideways offset on x by the road's z and on z by its x, over the flat
// length, and the distance along over the full length.
TEST_F(CarSamplePositionTest, ATimeOnASampleAndARoadAcrossTheAxes) {
    EXPECT_EQ(run(110), 1u);
    EXPECT_EQ(f.u16(kExtra), 0x55u) << "B is the sample after the one at 110";
    EXPECT_EQ(f.u16(kCourse + 8), 7u);
    EXPECT_FLOAT_EQ(at(kPlace), 26.0f);  // A itself: 20 + 6 along, across 0
    EXPECT_FLOAT_EQ(at(kPlace + 8), -3.0f);

    // Road point i at (4i, 12i, 3i): each segment 13 long, 5 of it flat.
    f.stand_in(0x46FFC0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
        const float index = static_cast<float>((c.args[0] - kBlock - 4) / 6);
        x.put32(c.args[1], f32(4.0f * index));
        x.put32(c.args[1] + 4, f32(12.0f * index));
        x.put32(c.args[1] + 8, f32(3.0f * index));
        return 0u;
    });
    // Between samples 3 (2 along, 1 across) and 4 (6 along, 3 across), both on
    // the segment from point 2, (8, 24, 6), to point 3.
    EXPECT_EQ(run(105), 1u);
    EXPECT_NEAR(at(kPlace), 10.430769f, 1e-5f);
    EXPECT_NEAR(at(kPlace + 4), 27.692308f, 1e-5f);
    EXPECT_NEAR(at(kPlace + 8), 5.323077f, 1e-5f);
    EXPECT_NEAR(at(kStep), 0.243077f, 1e-5f);
    EXPECT_NEAR(at(kStep + 4), 0.369231f, 1e-5f);
    EXPECT_NEAR(at(kStep + 8), -0.067692f, 1e-5f);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
