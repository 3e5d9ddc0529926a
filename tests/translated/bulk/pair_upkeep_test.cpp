// The pair pass's pair upkeep (kind 20): pairs kept or dropped, new pairs
// from the traffic ahead, the markers' turn.
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "event_kinds_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

constexpr std::uint32_t kUpkeepStep = 0x50A190, kStageOf = 0x44DC50, kStageWindow = 0x44F0F0, kAngles = 0x449800,
                        kHeadingClass = 0x46D180, kToFloat = 0x4493A0, kVecSub = 0x40EFA0;
constexpr std::uint32_t kPairs = kBlocks + 0x8000, kDistances = 0x802AF0;
constexpr std::uint32_t kFree = 410;

class PairUpkeepTest : public EventKindTest {
protected:
    std::uint32_t window = 0;  // the stage window test's answer
    std::uint32_t player = 0;

    void SetUp() override {
        EventKindTest::SetUp();
        f.block(0x802000, 0x2000);
        const std::map<std::uint32_t, float> constants = {
            {0x5B4338, 20.0f}, {0x5B4334, 30.0f}, {0x5B4330, 40.0f}, {0x5B432C, 50.0f}, {0x5B018C, 60.0f},
            {0x628194, 1.0f},  {0x6B2034, 25.0f}, {0x5B0074, 100.0f}, {0x59943C, 30.0f}, {0x628254, 0.5f},
            {0x5B434C, 0.001f},
        };
        for (const auto& [a, v] : constants) image_words[a] = std::bit_cast<std::uint32_t>(v);
        image_words[0x5E5A98] = 0x04030201;  // the class of kinds (0, 0..3)
        image_words[0x5E5A9C] = 0x08070605;  // (1, 0..3)
        place_image();
        scene(20, 20, 2);
        f.put32(kPairs + 4, kManager);
        for (std::uint32_t i = 0; i < 20; ++i) free_record(i);
        player = car(8, 150);
        f.stand_in(kStageOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0]; });
        f.stand_in(kStageWindow, 0, [this](TranslatedFixture&, const PcRaceCall&) { return window; });
        f.stand_in(kAngles, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.memory.putf(c.args[0], 0.0f);
            fx.memory.putf(c.args[0] + 4, fx.memory.f32(c.args[1]));  // the heading: the x difference
            fx.memory.putf(c.args[0] + 8, 0.0f);
            return 0u;
        });
        f.stand_in(kHeadingClass, 0, [](TranslatedFixture&, const PcRaceCall&) { return 2u; });
        f.stand_in(kToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
            return c.eax;
        });
        f.stand_in(kVecSub, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) - fx.memory.f32(c.args[2] + i));
            return 0u;
        });
    }
    std::uint32_t record(std::uint32_t i) const { return kPairs + 0x0C + 56 * i; }
    // The markers' turn of one call from rest: 546 onto the spin step, the
    // angle from it.
    static test_support::GuestWrites& turned(test_support::GuestWrites& w) {
        return w.f32(kPairs + 0x46C, 546.0f).f32(kPairs + 0x470, 546.0f * 0.5f * 0.001f);
    }
    void free_record(std::uint32_t i) {
        f.put32(record(i), kFree);
        f.put32(record(i) + 4, kFree);
    }
    void pair(std::uint32_t i, std::uint32_t a, std::uint32_t b) {
        f.put32(record(i), a);
        f.put32(record(i) + 4, b);
    }
    // A running car work in `slot` at course position `at`, x = at.
    std::uint32_t car(std::uint32_t slot, std::int16_t at, std::int8_t lane = 0, std::uint32_t kind = 0) {
        const std::uint32_t w = work(slot);
        f.put32(w, slot);
        f.memory.put16(w + 0x64, static_cast<std::uint16_t>(at));
        f.put8(w + 0x66, static_cast<std::uint8_t>(lane));
        f.put32(w + 0x320, kind);
        putf(w + 0x14, static_cast<float>(at));
        return w;
    }
    void distance(std::uint32_t a, std::uint32_t b, float d) {
        putf(kDistances + 4 * (24 * a + b), d);
        putf(kDistances + 4 * (24 * b + a), d);
    }
    // The traffic order behind the player.
    void order(const std::vector<std::uint32_t>& slots) {
        std::uint32_t at = player;
        for (const std::uint32_t s : slots) {
            f.put32(at + 0x314, kWorkCars + kWorkCarSize * s);
            at = kWorkCars + kWorkCarSize * s;
        }
        f.put32(at + 0x314, 0);
    }
    void upkeep() { EXPECT_EQ(f.run(kUpkeepStep, kPairs, {kEvent}).removed, 4u); }
    std::uint32_t flags(std::uint32_t w) const { return f.u32(w + 0xC5C); }
    std::vector<std::uint32_t> live() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < 20; ++i)
            if (f.u32(record(i)) != kFree || f.u32(record(i) + 4) != kFree) out.push_back(i);
        return out;
    }
};

TEST_F(PairUpkeepTest, AKeptPairIsMeasuredRatedAndEased) {
    const std::uint32_t a = car(10, 120);
    car(11, 118);
    putf(a + 0x18, 2.0f);
    pair(3, 10, 11);
    distance(10, 11, 15.0f);
    putf(record(3) + 0x30, 9.0f);
    f.put8(record(3) + 0x34, 4);
    const auto kept = test_support::GuestDiff::writable(f.memory);
    upkeep();
    // The record's points (lifted by 1.0; z stays 0), direction, span,
    // eased weight and two classes, and the markers' turn; nothing else.
    const std::uint32_t r3 = record(3);
    test_support::GuestWrites w;
    EXPECT_TRUE(kept.wrote(turned(w)
                               .f32(r3 + 0x08, 120.0f)
                               .f32(r3 + 0x0C, 3.0f)
                               .f32(r3 + 0x14, 118.0f)
                               .f32(r3 + 0x18, 1.0f)
                               .f32(r3 + 0x24, 2.0f)
                               .f32(r3 + 0x2C, 15.0f)
                               .f32(r3 + 0x30, 9.25f)
                               .u8(r3 + 0x35, 5)
                               .u8(r3 + 0x36, 2)));
    EXPECT_EQ(live(), (std::vector<std::uint32_t>{3}));
    EXPECT_FLOAT_EQ(fl(record(3) + 0x08), 120.0f);
    EXPECT_FLOAT_EQ(fl(record(3) + 0x0C), 3.0f) << "lifted by 1.0";
    EXPECT_FLOAT_EQ(fl(record(3) + 0x18), 1.0f);
    EXPECT_FLOAT_EQ(fl(record(3) + 0x24), 2.0f) << "the heading of first - second";
    EXPECT_FLOAT_EQ(fl(record(3) + 0x2C), 15.0f);
    EXPECT_EQ(f.u8(record(3) + 0x35), 5u) << "15 is within the second threshold";
    EXPECT_EQ(f.u8(record(3) + 0x36), 2u);
    // The rating 4 + 5 + 2 = 11 is reached 0.25 a call from 9.
    EXPECT_FLOAT_EQ(fl(record(3) + 0x30), 9.25f);
    putf(record(3) + 0x30, 10.9f);
    upkeep();
    EXPECT_FLOAT_EQ(fl(record(3) + 0x30), 11.0f) << "within the step: the rating itself";
}

TEST_F(PairUpkeepTest, PairsDropForAStoppedCarTheDistanceTheLanesOrALeavingCar) {
    struct Case {
        const char* what;
        bool second_running;
        float d;
        std::uint32_t window;
        std::int8_t lane_a, lane_b;
        std::uint32_t state_b;
        bool kept, released;
    };
    const Case cases[] = {
        {"kept", true, 25.0f, 0, 1, 2, 0, true, false},
        {"second car stopped", false, 1.0f, 0, 0, 0, 0, false, false},
        {"beyond the span", true, 25.5f, 0, 0, 0, 0, false, true},
        {"lanes 1 and 2 in the window", true, 1.0f, 1, 1, 2, 0, false, true},
        {"lanes 2 and 1 in the window", true, 1.0f, 1, 2, 1, 0, false, true},
        {"lanes 0 and 1 in the window", true, 1.0f, 1, 0, 1, 0, true, false},
        {"lanes 2 and 3 in the window", true, 1.0f, 1, 2, 3, 0, true, false},
        {"second car leaving", true, 1.0f, 0, 0, 0, 0x80000000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t a = car(10, 120, c.lane_a), b = car(11, 121, c.lane_b);
        f.put8(kOpen + 11, c.second_running ? 2 : 0);
        f.put32(a + 0xC5C, 0x8000);
        f.put32(b + 0xC5C, 0x8000);
        f.put32(b + 4, c.state_b);
        window = c.window;
        distance(10, 11, c.d);
        pair(0, 10, 11);
        order({});
        upkeep();
        EXPECT_EQ(live().size(), c.kept ? 1u : 0u);
        if (c.kept) continue;
        EXPECT_EQ(flags(a), 0x10000u) << "retired, unclaimed";
        if (c.released) {
            EXPECT_EQ(flags(b), 0x10000u);
        }
        if (!c.second_running) {
            EXPECT_EQ(flags(b), 0x8000u) << "a stopped car is not touched";
        }
    }
}

TEST_F(PairUpkeepTest, NewPairsTakeTheNearestFreeCarBesideTheFirst) {
    // The first car at 120 on the stretch 100..200; candidates beside it.
    const std::uint32_t c = car(12, 120, 0, 1);
    const std::uint32_t at5 = car(20, 125, 0, 2), at6 = car(14, 126, 0, 3);
    distance(8, 12, 10.0f);
    distance(12, 20, 5.0f);
    distance(12, 14, 1.0f);  // nearer, but 6 positions away
    order({12});
    const auto made = test_support::GuestDiff::writable(f.memory);
    upkeep();
    // The new pair's whole record (slots, lifted points, direction of
    // first - second, span, weight, the three classes), both cars claimed and
    // the markers' turn; the nearer car six positions away is left alone.
    const std::uint32_t r0 = record(0);
    test_support::GuestWrites w;
    EXPECT_TRUE(made.wrote(turned(w)
                               .u32(r0, 12)
                               .u32(r0 + 4, 20)
                               .f32(r0 + 0x08, 120.0f)
                               .f32(r0 + 0x0C, 1.0f)
                               .f32(r0 + 0x14, 125.0f)
                               .f32(r0 + 0x18, 1.0f)
                               .f32(r0 + 0x24, -5.0f)
                               .f32(r0 + 0x2C, 5.0f)
                               .f32(r0 + 0x30, 15.0f)
                               .u8(r0 + 0x34, 7)
                               .u8(r0 + 0x35, 6)
                               .u8(r0 + 0x36, 2)
                               .u32(c + 0xC5C, 0x8000)
                               .u32(at5 + 0xC5C, 0x8000)));
    ASSERT_EQ(live(), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(f.u32(record(0)), 12u);
    EXPECT_EQ(f.u32(record(0) + 4), 20u);
    EXPECT_FLOAT_EQ(fl(record(0) + 0x2C), 5.0f);
    EXPECT_EQ(f.u8(record(0) + 0x34), 7u) << "the class table's (1, 2)";
    EXPECT_EQ(f.u8(record(0) + 0x35), 6u);
    EXPECT_FLOAT_EQ(fl(record(0) + 0x30), 7.0f + 6.0f + 2.0f) << "a new pair starts at its rating";
    EXPECT_EQ(flags(c), 0x8000u);
    EXPECT_EQ(flags(at5), 0x8000u);
    EXPECT_EQ(flags(at6), 0u);

    // Ties go to the lower slot; a claimed or retired first car is skipped.
    free_record(0);
    for (const std::uint32_t w : {c, at5}) f.put32(w + 0xC5C, 0);
    const std::uint32_t low = car(13, 121);
    distance(12, 13, 5.0f);
    upkeep();
    EXPECT_EQ(f.u32(record(0) + 4), 13u);
    free_record(0);
    f.put32(c + 0xC5C, 0x10000);
    f.put32(low + 0xC5C, 0);
    upkeep();
    EXPECT_TRUE(live().empty());
}

TEST_F(PairUpkeepTest, TheWalkSkipsCarsOffTheStretchAndStopsAtTheDistanceLimit) {
    car(12, 90);   // before the stretch: skipped, the walk goes on
    car(13, 130);
    car(14, 131);
    car(15, 160);
    car(16, 161);
    distance(8, 12, 10.0f);
    distance(8, 13, 20.0f);
    distance(13, 14, 2.0f);
    distance(8, 15, 100.0f);  // not below the limit: the walk stops here
    distance(15, 16, 2.0f);
    order({12, 13, 15});
    upkeep();
    ASSERT_EQ(live(), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(f.u32(record(0)), 13u);
}

// A traffic order whose last car points back to an earlier one: the search
// for new pairs is refused before it claims a car or fills a record.
TEST_F(PairUpkeepTest, ATrafficOrderThatMeetsItselfIsRefusedBeforeAPairIsMade) {
    const std::uint32_t c = car(12, 120, 0, 1), d = car(20, 125, 0, 2);
    distance(8, 12, 10.0f);
    distance(12, 20, 5.0f);
    order({12, 20});
    f.put32(d + 0x314, c);
    try {
        f.run(kUpkeepStep, kPairs, {kEvent});
        ADD_FAILURE() << "a traffic order that meets itself was walked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(live().empty());
    EXPECT_EQ(flags(c), 0u);
    EXPECT_EQ(flags(d), 0u);
}

TEST_F(PairUpkeepTest, TwentyPairsLeaveNoRoomAndOneDroppedFreesOne) {
    // Twenty pairs of cars 9 to 28 at 120, each pair of its own two cars.
    for (std::uint32_t i = 0; i < 20; ++i) {
        const std::uint32_t a = 9 + i % 10, b = 19 + (i % 10 + i / 10) % 10;
        pair(i, a, b);
        car(a, 120);
        car(b, 120);
        distance(a, b, 1.0f);
    }
    // Free cars ahead: 29 and 30 make a pair; 31 could pair with car 10.
    car(29, 130);
    car(30, 131);
    car(31, 121);
    for (const std::uint32_t s : {29u, 30u, 31u}) distance(8, s, 5.0f);
    distance(29, 30, 1.0f);
    distance(29, 31, 3.0f);
    distance(31, 10, 2.0f);
    order({29, 31});
    upkeep();
    EXPECT_EQ(live().size(), 20u);
    EXPECT_EQ(flags(kWorkCars + kWorkCarSize * 29), 0u) << "no room: not paired";
    // One pair's distance grows: released, and one new pair in its record.
    distance(9, 19, 30.0f);
    upkeep();
    EXPECT_EQ(live().size(), 20u);
    EXPECT_EQ(f.u32(record(0)), 29u);
    EXPECT_EQ(f.u32(record(0) + 4), 30u);
    EXPECT_EQ(flags(kWorkCars + kWorkCarSize * 31), 0u) << "the room is used up: the walk ends";
}

TEST_F(PairUpkeepTest, TheMarkersTurnFasterEachCall) {
    order({});
    for (int i = 0; i < 10; ++i) upkeep();
    EXPECT_EQ(fl(kPairs + 0x46C), 5460.0f);
    // a = (whole spin) x 0.5 x 0.001 + the angle before, each call.
    float angle = 0.0f;
    for (int i = 1; i <= 10; ++i)
        angle = static_cast<float>(static_cast<float>(static_cast<float>(546 * i) * 0.5f) * 0.001f) + angle;
    EXPECT_FLOAT_EQ(fl(kPairs + 0x470), angle);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
