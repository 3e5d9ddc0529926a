// Course places against the road tables: the current-key rule of both place
// kinds, the road table blocks of both areas, a point carried by an area
// matrix, and the fraction of a point along the road segment from a place's
// section to the next, with its zero answers and the NaN of equal samples.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kPlace = 0x781000, kPoint = 0x781100;
constexpr std::uint32_t kMatrix0 = 0x7D2DA0, kMatrix1 = 0x7D3190;
constexpr std::uint32_t kRoad0 = 0x804480, kRoad1 = 0x80A670, kRoadFixed = 0x80FB10;
constexpr std::uint32_t kAreaKey = 0x111, kStage = 3;

using Vec = std::array<float, 3>;

// Lays out the guest memory the routines read and answers the calls they make, so that a test only
// has to set a place, its road samples and a point. Derived fixtures must run this SetUp before
// they write places or roads, since the blocks are laid here.
class CoursePlaceTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x780000, 0x2000);
        f.block(0x7D2000, 0x2000);
        // Covers 0x804000 to 0x813FFF: the start of both road tables and the fixed block. Block 5
        // of area 0, at 0x822A20, lies outside, so the table test compares its address only.
        f.block(0x804000, 0x10000);
        std::vector<std::uint32_t> image(0x100, 0);
        image[0x6C / 4] = std::bit_cast<std::uint32_t>(1.0f);
        f.image32(0x628000, image);
        f.stand_in(0x44BDD0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kAreaKey; });
        f.stand_in(0x44BE00, 0, [](TranslatedFixture&, const PcRaceCall&) { return kStage; });
        // The key depends on the stage passed in: stage 3 gives 0x203, the key used by the places
        // that are not of type 0.
        f.stand_in(0x450560, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x200 + c.args[0]; });
        f.stand_in(0x44BEA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kMatrix0; });
        f.stand_in(0x44BEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kMatrix1; });
        // The matrix stack as far as these routines use it: a translation.
        f.stand_in(0x409F90, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            shifts.push_back({fl(c.args[0] + 48), fl(c.args[0] + 52), fl(c.args[0] + 56)});
            return 0u;
        });
        f.stand_in(0x40A7D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            // The source is copied before the destination is written, so both may be the same
            // address, as they are in AreaPoint.
            const Vec p = vec(c.args[1]), s = shifts.back();
            put_vec(c.args[0], {p[0] + s[0], p[1] + s[1], p[2] + s[2]});
            return 0u;
        });
        f.stand_in(0x40A010, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            shifts.pop_back();
            return 0x5150u;
        });
        f.stand_in(0x40EFD0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]), b = vec(c.args[1]);
            // The product is returned on the x87 stack, so eax is handed back as it came in.
            platform::pc_answer_st0(c, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
            return c.eax;
        });
        // A road sample: x and z its two i16, y the low 15 bits of the third.
        f.stand_in(0x46FFC0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const auto x = static_cast<std::int16_t>(f.u16(c.args[0])), z = static_cast<std::int16_t>(f.u16(c.args[0] + 2));
            // Shifting left drops bit 15 and moves bit 14 into the sign; the arithmetic shift
            // right then extends it. A stored 0x7FFF becomes 0xFFFE, which is -2, and then -1.
            // Heights therefore range from -16384 to 16383.
            const std::int16_t y = static_cast<std::int16_t>(static_cast<std::uint16_t>(f.u16(c.args[0] + 4) << 1)) >> 1;
            put_vec(c.args[1], {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
            // Two more floats follow the position, so the destination must have room for five.
            putf(c.args[1] + 12, 0.75f);
            putf(c.args[1] + 16, 0);
            return 0u;
        });
        f.stand_in(0x46FE70, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            // The section moves even when the answer is 0, so a failed advance has to be
            // recognised by the answer and not by an unchanged section.
            f.memory.put16(c.args[0] + 8, static_cast<std::uint16_t>(f.u16(c.args[0] + 8) + c.args[1]));
            return advances ? 1u : 0u;
        });
        // The two areas shift along different axes, so a result shows which matrix was used.
        put_translation(kMatrix0, {100, 0, 0});
        put_translation(kMatrix1, {0, 0, 100});
    }
    float fl(std::uint32_t a) const { return f.memory.f32(a); }
    Vec vec(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    void put_vec(std::uint32_t a, const Vec& v) {
        for (std::uint32_t i = 0; i < 3; ++i) f.memory.putf(a + 4 * i, v[i]);
    }
    void put_translation(std::uint32_t m, const Vec& t) { put_vec(m + 48, t); }
    // Writes the 16 bytes of a place: type, route, 16-bit section, block byte, a filler byte and
    // key. The filler is nonzero so that a block read wider than one byte goes wrong: block 0
    // would read as 0xEE00.
    void place(std::uint32_t type, std::uint32_t route, std::int16_t section, std::uint8_t block, std::uint32_t key) {
        f.put32(kPlace, type);
        f.put32(kPlace + 4, route);
        f.memory.put16(kPlace + 8, static_cast<std::uint16_t>(section));
        f.put8(kPlace + 10, block);
        f.put8(kPlace + 11, 0xEE);
        f.put32(kPlace + 12, key);
    }
    // Writes sample s of a road block, six bytes each after a four-byte head, in the order x, z,
    // y. Sample 2 starts at block + 16. The mark in the first word is rewritten each time; without
    // it the block does not count as a road table.
    void road(std::uint32_t block, std::uint32_t s, std::int16_t x, std::int16_t y, std::int16_t z) {
        f.memory.put16(block, 0x4F53);
        f.memory.put16(block + 4 + 6 * s, static_cast<std::uint16_t>(x));
        f.memory.put16(block + 6 + 6 * s, static_cast<std::uint16_t>(z));
        f.memory.put16(block + 8 + 6 * s, static_cast<std::uint16_t>(y & 0x7FFF));
    }
    // Runs the fraction routine for a point held in edi and returns xmm0. It also checks that the
    // x87 stack is level and that each matrix load was popped, on the early zero answers as well.
    float fraction(const Vec& x) {
        put_vec(kPoint, x);
        f.registers.edi = kPoint;
        // The place is read through a copy on the stack: nothing of the
        // guest's is written.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x458460, 0, {}, kPlace);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        // Puts a filler back so that a later run cannot find the point in edi by chance.
        f.registers.edi = 0xD1D1D1D1;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        EXPECT_TRUE(shifts.empty());
        return r.xmm0;
    }
    std::vector<Vec> shifts;
    bool advances = true, stale_after_advance = false;
};

TEST_F(CoursePlaceTest, CurrentKeyOfBothKinds) {
    struct Case {
        std::uint32_t type, key, current;
    };
    // Each kind is tried with its own key and with the other kind's key, so a routine that
    // accepted either key for both would fail.
    for (const Case c : {Case{0, kAreaKey, 1}, Case{0, 0x203, 0}, Case{2, 0x203, 1}, Case{2, kAreaKey, 0}}) {
        SCOPED_TRACE(c.type * 1000 + c.key);
        f.calls.clear();
        place(c.type, c.type == 0 ? 0 : 1, 4, 0, c.key);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x458410, 0, {kPlace}).eax, c.current);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        if (c.type == 0) {
            EXPECT_TRUE(f.calls_to(0x450560).empty());
        } else {
            EXPECT_EQ(f.calls_to(0x450560).at(0).args[0], kStage);
        }
    }
}

TEST_F(CoursePlaceTest, RoadTableBlocks) {
    struct Case {
        std::uint32_t area, index, block;
    };
    // Area 0 strides by 24,864 bytes up to index 5 (5 * 24,864 = 124,320) and area 1 by 21,648 (2
    // * 21,648 = 43,296). Area 7 shows that a nonzero area other than 1 uses the second table.
    const std::vector<Case> cases = {
        {0, 0, kRoad0},
        {0, 5, kRoad0 + 124320},
        {0, 6, kRoadFixed},
        {0, 200, kRoadFixed},
        {0, 0xFFFFFFFFu, kRoad0 - 24864},  // negative: still the stride
        {1, 0, kRoad1},
        {7, 2, kRoad1 + 43296},
        {1, 1000, kRoad1 + 21648000},  // area 1 has no bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        // The middle argument is junk, as the expected block follows from area and index alone.
        const auto r = f.run(0x470210, 0, {c.area, 0xDEADBEEF, c.index});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.eax, c.block);
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CoursePlaceTest, AreaPoint) {
    // 0x80 checks that a nonzero selector other than 1 also picks the second matrix.
    for (const std::uint32_t selector : {0u, 1u, 0x80u}) {
        SCOPED_TRACE(selector);
        f.calls.clear();
        put_vec(kPoint, {1, 2, 3});
        f.registers.esi = kPoint;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x456290, 0, {}, selector);
        f.registers.esi = 0x51515151;
        // The area's translation added in place (by the vector add's
        // stand-in): x for area 0, z otherwise, and nothing else.
        EXPECT_TRUE(diff.wrote(selector == 0 ? test_support::GuestWrites().f32(kPoint, 101.0f)
                                             : test_support::GuestWrites().f32(kPoint + 8, 103.0f)));
        EXPECT_EQ(r.eax, 0x5150u);  // as the pop left it
        // Call 0 asks for the area matrix and call 1 loads it.
        EXPECT_EQ(f.calls.at(1).args[0], selector == 0 ? kMatrix0 : kMatrix1);
        EXPECT_EQ(f.calls_to(0x40A7D0).at(0).args[0], kPoint);
        EXPECT_EQ(f.calls_to(0x40A7D0).at(0).args[1], kPoint);
    }
}

class SegmentFractionTest : public CoursePlaceTest {
protected:
    void SetUp() override {
        CoursePlaceTest::SetUp();
        // Section 2 makes the segment run from sample 2 to sample 3. Points are given in world
        // space, so the area's 100 on x has to be included in them.
        place(0, 0, 2, 0, kAreaKey);
        road(kRoad0, 2, 0, 0, 0);    // S1: (100, 0, 0) through area matrix 0
        road(kRoad0, 3, 10, 0, 0);   // S2: (110, 0, 0)
    }
};

TEST_F(SegmentFractionTest, ClampedAlongTheSegment) {
    struct Case {
        Vec x;
        float fraction;
    };
    // At 102.5 the point is 2.5 along a segment of 10, hence 0.25; its y and z are square to the
    // segment and must not count. Points beyond either end are held at 0 or 1.
    const std::vector<Case> cases = {
        {{100, 0, 0}, 0.0f}, {{102.5f, 7, -3}, 0.25f}, {{110, 0, 0}, 1.0f}, {{130, 0, 0}, 1.0f}, {{90, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x[0]);
        f.calls.clear();
        EXPECT_EQ(fraction(c.x), c.fraction);
    }
    // The place is not changed; its copy advanced by one section.
    EXPECT_EQ(f.u16(kPlace + 8), 2u);
    // The calls are cleared for each case, so this and the checks below look at the last one, x =
    // 90.
    const PcRaceCall advance = f.calls_to(0x46FE70).at(0);
    EXPECT_EQ(advance.args[1], 1u);
    EXPECT_NE(advance.args[0], kPlace);
    const std::vector<PcRaceCall> decodes = f.calls_to(0x46FFC0);
    ASSERT_EQ(decodes.size(), 2u);
    EXPECT_EQ(decodes[0].args[0], kRoad0 + 4 + 12);
    EXPECT_EQ(decodes[1].args[0], kRoad0 + 4 + 18);
    // G first into the dot product.
    const PcRaceCall dot = f.calls_to(0x40EFD0).at(0);
    EXPECT_EQ(vec(dot.args[0]), Vec({10, 0, 0}));
}

TEST_F(SegmentFractionTest, SecondAreaAndFarBlocks) {
    // Area 1 (route 1): stage keys of the race manager, blocks 21,648 apart,
    // area matrix 1.
    place(1, 1, 0, 1, 0x203);
    // Samples 0 and 1 of this block end exactly at kRoadFixed; a third would overwrite the head of
    // the fixed block.
    road(kRoad1 + 21648, 0, 0, 0, 0);
    road(kRoad1 + 21648, 1, 0, 0, 4);
    // The samples lie at z 100 and 104 in world space, so z 101 is a quarter of the way.
    EXPECT_EQ(fraction({0, 0, 101}), 0.25f);
    // The matrix is fetched once for each of the two samples.
    EXPECT_EQ(f.calls_to(0x44BEC0).size(), 2u);
    // Area 0 past index 5: the fixed block.
    f.calls.clear();
    place(0, 0, 0, 9, kAreaKey);
    road(kRoadFixed, 0, 0, 0, 0);
    road(kRoadFixed, 1, 0, 8, 0);
    // Here the segment rises from y 0 to 8 at x 100, so y 2 gives 0.25.
    EXPECT_EQ(fraction({100, 2, 0}), 0.25f);
}

TEST_F(SegmentFractionTest, ZeroAnswers) {
    struct Case {
        const char* name;
        std::function<void()> set, undo;
        std::size_t decodes;
    };
    // The last number is how many samples are decoded before the routine gives up: 0 when the
    // place or table is refused at the start, 1 when the step to the next section fails. The cases
    // share one fixture, so each undo must restore what its set changed.
    const std::vector<Case> cases = {
        {"stale place", [this] { f.put32(kPlace + 12, 0x999); }, [this] { f.put32(kPlace + 12, kAreaKey); }, 0},
        {"no road table", [this] { f.memory.put16(kRoad0, 0); }, [this] { f.memory.put16(kRoad0, 0x4F53); }, 0},
        {"cannot advance", [this] { advances = false; }, [this] { advances = true; }, 1},
        {"stage left on the advance", [this] { stale_after_advance = true; }, [this] { stale_after_advance = false; }, 1},
    };
    f.stand_in(0x46FE70, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
        f.memory.put16(c.args[0] + 8, static_cast<std::uint16_t>(f.u16(c.args[0] + 8) + c.args[1]));
        // Spoils the key in the routine's copy, not in kPlace, so undo only has to clear the flag.
        if (stale_after_advance) f.put32(c.args[0] + 12, 0x998);
        return advances ? 1u : 0u;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.calls.clear();
        c.set();
        // This point would give 0.5 on a good place, so 0 can only come from an early answer; the
        // absent dot product below confirms it.
        EXPECT_EQ(fraction({105, 0, 0}), 0.0f);
        EXPECT_EQ(f.calls_to(0x46FFC0).size(), c.decodes);
        EXPECT_TRUE(f.calls_to(0x40EFD0).empty());
        c.undo();
    }
    f.calls.clear();
    EXPECT_EQ(fraction({105, 0, 0}), 0.5f);  // the same place answers again
}

TEST_F(SegmentFractionTest, EqualSamplesGiveNaN) {
    // Both ends now fall on (100, 0, 0). A segment without length has no fraction, and the NaN
    // must come through instead of being clamped to 0 or 1.
    road(kRoad0, 3, 0, 0, 0);
    EXPECT_TRUE(std::isnan(fraction({105, 0, 0})));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
