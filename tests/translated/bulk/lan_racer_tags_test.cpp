// The bulk set's navigation HUD markers over the LAN racers' cars: the
// route window, the depth limit and the visibility test, the marker's and
// the tag's distance bands, the order flags of several cars, and the race
// record index beyond the six name colours refused at the colour.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kCars = 0x0C400000, kCamera = 0x0C480000, kCarSize = 0x1200;
// Guest routines the pass calls. SetUp stands each of them in, so the tests judge the pass by the
// calls recorded here and their arguments.
constexpr u32 kPushLoad = 0x409F90, kTransform = 0x40A7D0, kLoad = 0x40A170, kProject = 0x449940, kPop = 0x40A010,
              kVisible = 0x4BABF0, kSprite = 0x429580, kFont = 0x42CA60, kScale = 0x42CC60, kColour = 0x42CCA0,
              kPosition = 0x42CC00, kTextFlags = 0x42C360, kTextMode = 0x42CCB0, kPrint = 0x42CDD0;

// Float arguments are recorded as raw words, so expected values are compared bit for bit, without
// a tolerance.
u32 fbits(float v) { return std::bit_cast<u32>(v); }
u32 car(u32 d) { return kCars + kCarSize * d; }

class LanTagsTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kCars, kCarSize * 24);
        f.block(kCamera, 0x200);
        f.block(0x799D00, 0x600);
        f.block(0x79F500, 0x700);
        f.block(0x7DE400, 0x400);
        f.block(0x689200, 0x10);
        // The expected lift is built from these two integers, 100 as its base and 10 as its floor,
        // and from the -2.0 factor below.
        f.put32(0x689208, 100), f.put32(0x689204, 10);
        f.image32(0x5B43F4, {fbits(-500.0f)});
        f.image32(0x5A4608, {fbits(-2.0f)});
        f.image32(0x5A91B8, {fbits(255.0f)});
        std::vector<u32> markers;
        // Distinct values let a sprite's first argument reveal the race record used: record 4
        // draws 0x704.
        for (u32 r = 0; r < 8; ++r) markers.push_back(0x700 + r);
        f.image32(0x5C6FA0, markers);
        std::vector<u32> page(0xD0, 0);
        const auto at = [&](u32 a, float v) { page[(a - 0x628000) / 4] = fbits(v); };
        // 320 and 240 offset the projected point. The marker has alpha 0.8 up to distance 400,
        // then loses 0.01 of that per unit, reaching zero at 500.
        at(0x6281C8, 320.0f), at(0x6281CC, 240.0f), at(0x62821C, 0.8f), at(0x6282BC, 400.0f), at(0x6281C0, 0.01f);
        // The tag fades in from 150 to full at 100, at 0.02 per unit, while the marker fades out
        // over the same stretch.
        at(0x62806C, 1.0f), at(0x62810C, 150.0f), at(0x6282CC, 100.0f), at(0x6280EC, 0.02f);
        f.image32(0x628000, page);
        f.put32(0x79F574, kCamera);
        putf(kCamera + 0xB0, 1.5f), putf(kCamera + 0xB4, 2.5f);
        for (u32 d = 0; d < 24; ++d) f.put32(0x799D18 + 60 * d, car(d));
        // The player's route index; the window tests count 50 either way from it.
        f.memory.put16(car(0) + 0x260, 100);
        for (const u32 a : {kTransform, kLoad, kPop, kSprite, kFont, kScale, kColour, kPosition, kTextFlags, kTextMode,
                            kPrint})
            f.stand_in(a, 0);
        // The argument points 0xB0 into a car, so the slot can be worked back: 0x0C4036B0 gives
        // 0x3600 / 0x1200 = 3. The projection below has no car argument it could use here, so it
        // relies on this call coming first for each car.
        f.stand_in(kPushLoad, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            current = (c.args[0] - 0xB0 - kCars) / kCarSize;
            return 0u;
        });
        f.stand_in(kProject, 0, [this](TranslatedFixture& t, const PcRaceCall& c) {
            // Needs the three values racer() stores for this slot.
            const auto& q = projected[current];
            t.memory.putf(c.args[3], q[0]), t.memory.putf(c.args[3] + 4, q[1]), t.memory.putf(c.args[3] + 8, q[2]);
            platform::pc_answer_st0(c, 0.0);
            return 0u;
        });
        f.stand_in(kVisible, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            // Presence of the key hides a car, not its value; a slot set to false would still be
            // hidden.
            return hidden.count((c.ecx - kCars) / kCarSize) != 0 ? 0u : 1u;
        });
    }
    // A racer's car in slot d at route index i and depth z, of race record r.
    void racer(u32 d, std::uint16_t index, float z, u32 r = 1) {
        // Only these fields are rewritten, so a skip bit at +8 or a hidden entry set earlier in a
        // test outlasts another call for the same slot.
        f.put8(0x79FB50 + d, 2);
        f.put32(car(d) + 0x324, 5);
        f.memory.put16(car(d) + 0x260, index);
        f.put32(car(d) + 0x1054, r);
        projected[d] = {10.0f, 20.0f, z};
    }
    // The markers' pass: draws only, its work in its own frame; it writes
    // no guest memory, a refused pass neither.
    TranslatedFixture::Result markers() {
        const auto whole = test_support::GuestDiff::writable(f.memory);
        TranslatedFixture::Result r;
        try {
            r = f.run(0x4BB300, 0, {});
        } catch (...) {
            EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "refused";
            // Rethrown so that the caller's own expectation still sees the refusal after memory
            // has been compared.
            throw;
        }
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites()));
        return r;
    }
    u32 current = 0;
    std::map<u32, std::vector<float>> projected;
    std::map<u32, bool> hidden;
};

TEST_F(LanTagsTest, MarkerAndTagBandsByDistance) {
    struct Case {
        float o;
        bool marker, tag;
        float a, t;
    };
    const float one = 1.0f, full = 0.8f;
    // The edges draw nothing: at 500 the marker's alpha is zero though visibility is still asked,
    // at 150 the tag's is, at 100 the marker's. At 125 both show, the tag at 0.5 and the marker at
    // 0.5 x 0.8 = 0.4.
    const std::vector<Case> cases = {
        {500.5f, false, false, 0, 0},
        {500.0f, false, false, 0, 0},
        {450.0f, true, false, (one - (450.0f - 400.0f) * 0.01f) * full, 0},
        {400.0f, true, false, full, 0},
        {150.0f, true, false, full, 0},
        {125.0f, true, true, (one - (one - (125.0f - 100.0f) * 0.02f)) * full, one - (125.0f - 100.0f) * 0.02f},
        {100.0f, false, true, 0, 1.0f},
        {20.0f, false, true, 0, 1.0f},
    };
    for (const Case& c : cases) {
        racer(3, 120, -c.o, 4);
        f.calls.clear();
        EXPECT_EQ(markers().removed, 0u);
        EXPECT_EQ(f.calls_to(kVisible).size(), c.o > 500.0f ? 0u : 1u) << c.o;
        const auto sprites = f.calls_to(kSprite);
        ASSERT_EQ(sprites.size(), c.marker ? 1u : 0u) << c.o;
        // Lift: 100 - trunc(z x -2.0), at least 10.
        const std::int32_t lift = std::max(100 - static_cast<std::int32_t>(-c.o * -2.0f), 10);
        // Distance 20 lifts by 100 - 40 = 60, so y is 160; from 45 outwards the floor of 10 holds
        // and y is 210.
        const float x = 10.0f + 320.0f, y = 240.0f - 20.0f - static_cast<float>(lift);
        if (c.marker) {
            EXPECT_EQ(std::vector<u32>(sprites[0].args, sprites[0].args + 6),
                      (std::vector<u32>{0x704, fbits(x), fbits(y), 1, 0, fbits(c.a)}))
                << c.o;
        }
        const auto colours = f.calls_to(kColour);
        ASSERT_EQ(colours.size(), c.tag ? 1u : 0u) << c.o;
        if (c.tag) {
            // Alpha is truncated into the top byte: 0.5 x 255 = 127.5 becomes 0x7F, giving
            // 0x7F3BC729.
            EXPECT_EQ(colours[0].args[0], 0x3BC729u | static_cast<u32>(static_cast<std::int32_t>(c.t * 255.0f)) << 24)
                << c.o;
            const auto pos = f.calls_to(kPosition).at(0);
            // The tag takes whole-number coordinates, where the sprite above takes float bits.
            EXPECT_EQ(std::vector<u32>(pos.args, pos.args + 2),
                      (std::vector<u32>{static_cast<u32>(static_cast<std::int32_t>(x)), static_cast<u32>(static_cast<std::int32_t>(y))}));
            const auto print = f.calls_to(kPrint).at(0);
            EXPECT_EQ(print.args[0], 0x626468u);
            EXPECT_EQ(print.args[1], 0x7DE41Cu + 108 * 4 + 11) << "the name of race record 4";
            std::vector<u32> modes;
            for (const auto& m : f.calls_to(kTextMode)) modes.push_back(m.args[0]);
            EXPECT_EQ(modes, (std::vector<u32>{0, 1}));
        }
    }
}

TEST_F(LanTagsTest, RouteWindowSkipsAndOrderFlags) {
    // Route window: 150 and 50 are considered, 151 and 49 not; the player is at 100.
    for (const auto& [index, considered] :
         std::vector<std::pair<std::uint16_t, bool>>{{150, true}, {151, false}, {50, true}, {49, false}}) {
        // Distance 300 lies in the marker-only band, so a considered car yields exactly one
        // sprite.
        racer(2, index, -300.0f);
        f.calls.clear();
        markers();
        EXPECT_EQ(f.calls_to(kSprite).size(), considered ? 1u : 0u) << index;
    }
    // Order flags: the first visible car 1, later ones 2 when nearer than it, else 0. A car
    // skipped (bit 0 of +8, a kind byte not 2, hidden) takes no flag.
    racer(2, 100, -200.0f);
    racer(3, 100, -300.0f);
    f.put8(car(3) + 0x08, 1);
    racer(4, 100, -250.0f);
    f.put8(0x79FB50 + 4, 3);
    racer(5, 100, -220.0f);
    hidden[5] = true;
    racer(6, 100, -120.0f);
    racer(7, 100, -350.0f);
    // Nearer than the first car (190 against 200) but farther than car 6 at 120. Its flag of 2
    // shows that the comparison stays with the first visible car, not the nearest so far.
    racer(8, 100, -190.0f);
    f.calls.clear();
    markers();
    std::vector<u32> orders;
    for (const auto& s : f.calls_to(kSprite)) orders.push_back(s.args[3]);
    EXPECT_EQ(orders, (std::vector<u32>{1, 2, 0, 2}));
}

TEST_F(LanTagsTest, RaceRecordBeyondTheColoursIsRefusedAtTheColour) {
    // Record 6 has a marker picture but no name colour. At 300 no tag is drawn, so the pass
    // completes; at 50 the tag needs the colour and the pass throws before the colour call.
    racer(2, 100, -300.0f, 6);
    f.calls.clear();
    EXPECT_NO_THROW(markers()) << "a marker alone reads no colour";
    EXPECT_EQ(f.calls_to(kSprite).at(0).args[0], 0x706u);
    racer(2, 100, -50.0f, 6);
    f.calls.clear();
    EXPECT_THROW(markers(), std::exception);
    EXPECT_TRUE(f.calls_to(kColour).empty());
    // Index 5 is the last of the six colours, so the same distance now passes.
    racer(2, 100, -50.0f, 5);
    EXPECT_NO_THROW(markers());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
