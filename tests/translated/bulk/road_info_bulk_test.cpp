// The road info and the run lookups as the bulk set holds them, over a
// small course of six polygons in three runs on lane 0 and lane 2: a run of
// one polygon, the heading's 16-bit wrap, the lane-0 clamp, the branch
// lookup's straddling end test, and a failed search that leaves the record.
#include <cmath>
#include <vector>

#include "bridge/x87.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using driving::X87;
constexpr std::uint32_t kLaneBase[4] = {0x0CA00000, 0x0CA10000, 0x0CA20000, 0x0CA30000};
constexpr std::uint32_t kPlace = 0x0CA40000, kInfo = 0x0CA40100, kAngles = 0x0CA40200, kMatrix = 0x0CA40300;
constexpr float kUnit = 9.58738e-05f, kToUnits = 10430.378f;

class BulkRoadInfoTest : public RaceSetupTest {
protected:
    static std::uint32_t polygons(std::uint32_t lane) { return kLaneBase[lane]; }
    static std::uint32_t sections(std::uint32_t lane) { return kLaneBase[lane] + 0x900; }
    static std::uint32_t runs(std::uint32_t lane) { return kLaneBase[lane] + 0xA00; }
    static std::uint32_t header(std::uint32_t lane) { return kLaneBase[lane] + 0xB00; }

    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x780100, 0x160);
        f.block(kPlace, 0x400);
        f.image32(0x628254, {f32(kUnit)});
        f.image32(0x6282C0, {f32(kToUnits)});
        f.put32(0x780238, 3);
        for (const std::uint32_t lane : {0u, 2u}) {
            f.block(kLaneBase[lane], 0x1000);
            f.put32(0x780110 + 4 * lane, polygons(lane));
            f.put32(0x780140 + 4 * lane, header(lane));
            f.put32(0x780218 + 4 * lane, runs(lane));
            f.put32(0x780228 + 4 * lane, sections(lane));
            f.put32(header(lane) + 12, 6);
            for (std::uint32_t p = 0; p < 6; ++p) {
                const float x0 = 10.0f * static_cast<float>(p % 2), z0 = -10.0f * static_cast<float>(p / 2);
                const float v[4][3] = {{x0, 1, z0}, {x0 + 10, 1, z0}, {x0 + 10, 1, z0 + 10}, {x0, 1, z0 + 10}};
                for (std::uint32_t i = 0; i < 4; ++i)
                    for (std::uint32_t a = 0; a < 3; ++a) putf(polygons(lane) + 64 * p + 12 * i + 4 * a, v[i][a]);
                f.memory.put16(sections(lane) + 2 * p, static_cast<std::uint16_t>(p / 2));
            }
            for (std::uint32_t r = 0; r < 3; ++r) {
                f.memory.put16(runs(lane) + 4 * r, static_cast<std::uint16_t>(2 * r));
                f.memory.put16(runs(lane) + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
            }
        }
        // The lane matrix is stood in by the point transform: +100 on y.
        f.stand_in(0x44BED0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kMatrix; });
        f.stand_in(0x44BEF0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kAngles; });
        for (const std::uint32_t a : {0x409F90u, 0x40A010u}) f.stand_in(a, 0);
        f.stand_in(0x40A7D0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) + (i == 4 ? 100.0f : 0.0f));
            return c.args[0];
        });
        f.stand_in(0x40EF10, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i));
            return c.args[0];
        });
        f.stand_in(0x40F050, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) * std::bit_cast<float>(c.args[2]));
            return c.args[0];
        });
        f.stand_in(0x40F140, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            double s = 0;
            for (std::uint32_t i = 0; i < 12; i += 4) {
                const double d = fx.memory.f32(c.args[0] + i) - fx.memory.f32(c.args[1] + i);
                s += d * d;
            }
            platform::pc_answer_st0(c, std::sqrt(s));
            return 0u;
        });
        f.stand_in(0x43D390, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.memory.putf(c.args[2], 0.0f), fx.memory.putf(c.args[2] + 4, 1.0f), fx.memory.putf(c.args[2] + 8, 0.0f);
            return c.args[2];
        });
        f.stand_in(0x401810, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return f.u16(sections(c.args[0]) + 2 * c.args[1]); });
    }
    void place(std::uint32_t lane, std::uint32_t route, std::int16_t length) {
        f.put32(kPlace, lane);
        f.put32(kPlace + 4, route);
        f.memory.put16(kPlace + 8, static_cast<std::uint16_t>(length));
    }
    std::uint32_t info(std::uint32_t hint = 0xFFFFFFFF) {
        const auto r = f.run(0x43E3B0, 0, {kInfo, kPlace, hint});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        return r.eax;
    }
    float at(std::uint32_t o) const { return fl(kInfo + o); }
};

TEST_F(BulkRoadInfoTest, RunOfOnePolygon) {
    f.memory.put16(runs(0) + 4, 3);  // run of length index 1: polygon 3 alone
    place(0, 0, 1);
    // The record and the words past it filled, so every field's store shows
    // and one past the 88 bytes does too.
    for (std::uint32_t i = 0; i < 24; ++i) f.put32(kInfo + 4 * i, 0x4444 + i);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    ASSERT_EQ(info(), 1u);
    // The run (polygon 3 alone); the centre of its own four corners; the
    // heading; the surface normal; the corners A (V0), B (V1), C (V3) and
    // D (V2) in world space; the width from C to D. Nothing else.
    const auto point = [](test_support::GuestWrites& w, std::uint32_t o, float x, float y, float z) {
        w.f32(kInfo + o, x).f32(kInfo + o + 4, y).f32(kInfo + o + 8, z);
    };
    test_support::GuestWrites wrote;
    wrote.u32(kInfo, 3).u32(kInfo + 4, 3);
    point(wrote, 8, 15.0f, 101.0f, -5.0f);
    wrote.f32(kInfo + 20, 0.0f);
    point(wrote, 24, 0.0f, 1.0f, 0.0f);
    point(wrote, 36, 10.0f, 101.0f, -10.0f);
    point(wrote, 48, 20.0f, 101.0f, -10.0f);
    point(wrote, 60, 10.0f, 101.0f, 0.0f);
    point(wrote, 72, 20.0f, 101.0f, 0.0f);
    wrote.f32(kInfo + 84, 10.0f);
    EXPECT_TRUE(diff.wrote(wrote));
}

TEST_F(BulkRoadInfoTest, HeadingKeepsTheLow16BitsOfItsSum) {
    // An area yaw worth 10,000 units after truncation, plus the polygon's
    // own 30,000: 40,000, which is -25,536 in 16 bits.
    float yaw = 10000.0f / kToUnits;
    while (static_cast<std::int32_t>((X87(yaw) * X87(kToUnits)).stored()) < 10000) yaw = std::nextafter(yaw, 1.0f);
    putf(kAngles + 4, yaw);
    f.memory.put16(polygons(0) + 62, 30000);
    place(0, 0, 0);
    ASSERT_EQ(info(), 1u);
    EXPECT_EQ(at(20), (X87(-25536) * X87(kUnit)).stored());
}

TEST_F(BulkRoadInfoTest, LaneZeroClampsAndBranchLanesStraddle) {
    const struct {
        const char* what;
        std::uint32_t lane, route;
        std::int16_t length;
        std::uint32_t hint, count, first, last;
    } cases[] = {
        {"clamped to the last length index", 0, 0, 9, 0xFFFFFFFF, 2, 4, 5},
        {"hint in the run", 0, 0, 1, 3, 2, 2, 3},
        {"branch, plain: the straddling u16 ends the run", 2, 100, 1, 0, 1, 2, 2},
        {"branch, plain: length index 0 runs on", 2, 102, 0, 0, 2, 0, 1},
        {"branch, grouped", 2, 101, 1, 0, 2, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.lane, c.route, c.length);
        ASSERT_EQ(info(c.hint), 1u);
        EXPECT_EQ(f.u32(kInfo), c.first);
        EXPECT_EQ(f.u32(kInfo + 4), c.last);
        EXPECT_EQ(f.calls_to(0x44BED0).back().args[0], c.lane);
    }
}

TEST_F(BulkRoadInfoTest, NoRunLeavesTheRecordButTheCentre) {
    for (std::uint32_t i = 0; i < 22; ++i) f.put32(kInfo + 4 * i, 0x4444 + i);
    f.memory.put16(runs(0) + 4, 3);  // a run whose last lies below its first
    f.memory.put16(runs(0) + 6, 2);
    place(0, 0, 1);
    f.calls.clear();
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(info(), 0u);
    // The run words and the centre cleared; the rest of the record kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kInfo, 3)
                               .u32(kInfo + 4, 2)
                               .u32(kInfo + 8, 0)
                               .u32(kInfo + 12, 0)
                               .u32(kInfo + 16, 0)));
    EXPECT_TRUE(f.calls.empty());  // no matrix pushed
    // No header: the same without the run words written.
    f.put32(0x780140, 0);
    f.put32(kInfo, 0x99);
    for (std::uint32_t o : {8u, 12u, 16u}) f.put32(kInfo + o, 0x4444);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(info(), 0u);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kInfo + 8, 0).u32(kInfo + 12, 0).u32(kInfo + 16, 0)));
}

TEST_F(BulkRoadInfoTest, StartPointAndStageOffset) {
    f.image32(0x628064, {f32(0.5f)});
    std::vector<std::uint32_t> offsets(16 * 4, 0);
    offsets[4 * 3] = f32(1000.0f), offsets[4 * 3 + 1] = f32(-2000.0f), offsets[4 * 3 + 2] = f32(77.0f);
    f.image32(0x680AE8, offsets);
    f.stand_in(0x44C2C0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 3u; });
    constexpr std::uint32_t kOut = kPlace + 0x300;
    auto r = f.run(0x44C190, 0x0ECC0ECC, {kOut, 0});
    EXPECT_EQ(r.eax, 3u);  // without the offset: the stage key, ecx 0
    EXPECT_EQ(r.ecx, 0u);
    EXPECT_EQ(fl(kOut), 10.0f);
    EXPECT_EQ(fl(kOut + 4), 101.0f);
    EXPECT_EQ(fl(kOut + 8), 10.0f);
    r = f.run(0x44C190, 0, {kOut, 1});
    EXPECT_EQ(r.eax, kOut);
    EXPECT_EQ(r.ecx, 48u);
    EXPECT_EQ(fl(kOut), 1010.0f);
    EXPECT_EQ(fl(kOut + 4), -1899.0f);
    EXPECT_EQ(fl(kOut + 8), 10.0f);
    r = f.run(0x49F3A0, 0, {kOut, 0});
    EXPECT_EQ(r.eax, 3u);
    EXPECT_EQ(fl(kOut), 1010.0f);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
