// The pair records of the drive-between request and the marker records of
// the marked-cars request over planted car works: pairs made from the chain
// of cars ahead, kept, grown, broken and made again; the spin of the pair
// icons; markers given to running cars, moved with their placement matrices
// and freed when their cars go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "support/guest_ranges.h"
#include "thrill_fixture.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;

constexpr u32 kPairs = 0x800AF8, kPairBytes = 56;
constexpr u32 kMarkers = 0x8037C8, kMarkerBytes = 92;
constexpr u32 kFlags = 3164, kPaired = 0x8000, kExcluded = 0x10000, kMarked = 0x20000;
constexpr float kLongest = 10.0f, kFarthest = 50.0f, kLimit = 8.0f;

u32 pair(u32 k) { return kPairs + kPairBytes * k; }
u32 marker(u32 k) { return kMarkers + kMarkerBytes * k; }

// A Thrill Chase scene with the pair and marker constants: distance classes
// 6 to 1 at 1..6 units, heading classes by the sine of the turn, icons 0.5
// a class moving 0.25 a frame, points raised by 1.
struct PairScene {
    ThrillScene s;
    u32 kind = 9;
    std::int16_t start = 100, end = 200;

    PairScene() {
        auto& m = s.f.memory;
        s.f.block(0x802AF0, 0xC20);  // the car distance table
        s.f.block(0x804380, 8);
        s.f.block(0x59943C, 4);
        s.f.block(0x5B3DB0, 0x30);
        s.f.block(0x5B4328, 0x28);
        s.f.answers[0x45C440] = [this](const PcRaceCall&) { return kind; };
        s.f.answers[0x45C450] = [this](const PcRaceCall&) { return u32{static_cast<std::uint16_t>(start)}; };
        s.f.answers[0x45C460] = [this](const PcRaceCall&) { return u32{static_cast<std::uint16_t>(end)}; };
        m.putf(0x628148, kLongest);
        m.putf(0x5B0074, kFarthest);
        m.putf(0x59943C, kLimit);
        m.putf(0x628194, 0.5f);
        m.putf(0x62813C, 0.25f);
        m.putf(0x62806C, 1.0f);
        const u32 distance_limits[6] = {0x6280C0, 0x5B4338, 0x5B4334, 0x5B4330, 0x5B432C, 0x5B018C};
        for (u32 k = 0; k < 6; ++k) m.putf(distance_limits[k], static_cast<float>(k + 1));
        m.putf(0x628254, 0.001f);
        m.putf(0x6280C8, 3.14159274f);
        m.putf(0x5A29DC, 6.28318548f);
        m.putf(0x5A29D8, -3.14159274f);
        m.putf(0x5B434C, 1.0f);
        const u32 heading_limits[6] = {0x5B4348, 0x5B4344, 0x5B4340, 0x628064, 0x5B433C, 0x6282C8};
        const float heading_values[6] = {0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f};
        for (u32 k = 0; k < 6; ++k) m.putf(heading_limits[k], heading_values[k]);
        for (u32 k = 0; k < 16; ++k) m.put8(0x5B3DB0 + k, static_cast<std::uint8_t>(k % 3));
        for (u32 k = 0; k < 10; ++k) free_pair(k);
        for (u32 k = 0; k < 32; ++k) m.put32(marker(k), 410);
        m.put32(s.player(), 8);
        m.put16(s.player() + 100, 100);
        for (u32 a = 8; a < 32; ++a)
            for (u32 b = 8; b < 32; ++b) m.putf(0x802AF0 + 4 * (24 * a + b), 100.0f);
    }
    // A running car in `slot`, its index word the slot, at course position
    // `at` and point (x, 0, z).
    u32 car(u32 slot, std::int16_t at, float x = 0.0f, float z = 0.0f) {
        const u32 w = s.car(slot);
        s.f.memory.put32(w, slot);
        s.f.memory.put16(w + 100, static_cast<std::uint16_t>(at));
        s.f.putv(w + 20, x, 0.0f, z);
        return w;
    }
    void distance(u32 a, u32 b, float d) {
        s.f.memory.putf(0x802AF0 + 4 * (24 * a + b), d);
        s.f.memory.putf(0x802AF0 + 4 * (24 * b + a), d);
    }
    void chain(std::initializer_list<u32> works) {
        u32 prev = s.player();
        for (u32 w : works) {
            s.f.memory.put32(prev + 788, w);
            prev = w;
        }
        s.f.memory.put32(prev + 788, 0);
    }
    void free_pair(u32 k) {
        s.f.memory.put32(pair(k), 410);
        s.f.memory.put32(pair(k) + 4, 410);
    }
    std::vector<std::pair<u32, u32>> pairs() const {
        std::vector<std::pair<u32, u32>> out;
        for (u32 k = 0; k < 10; ++k)
            if (s.f.memory.u32(pair(k)) != 410) out.emplace_back(s.f.memory.u32(pair(k)), s.f.memory.u32(pair(k) + 4));
        return out;
    }
    u32 flags(u32 slot) const { return s.f.memory.u32(ThrillScene::work(slot) + kFlags); }
    void run() { s.run(0x46D250); }
    void markers() { s.run(0x46DB60); }
};

// Four cars ahead in a chain, 9 with 10 and 11 with 12 close enough to pair,
// every other distance too far; each case changes one thing.
TEST(PairRecords, PairsFromTheChainAhead) {
    using Pairs = std::vector<std::pair<u32, u32>>;
    struct Case {
        const char* name;
        void (*change)(PairScene&);
        Pairs want;
    };
    const Case cases[] = {
        {"both pairs", [](PairScene&) {}, {{9, 10}, {11, 12}}},
        {"another request kind", [](PairScene& p) { p.kind = 11; }, {}},
        {"the first chain car too far ends the search", [](PairScene& p) { p.distance(8, 9, kFarthest); }, {}},
        {"a far chain car ends the search with cars in range after it",
         [](PairScene& p) { p.distance(8, 11, kFarthest + 1.0f); }, {{9, 10}}},
        {"a partner outside the request's stretch",
         [](PairScene& p) { p.s.f.memory.put16(ThrillScene::work(10) + 100, 201); }, {{11, 12}}},
        {"a chain car before the stretch",
         [](PairScene& p) { p.s.f.memory.put16(ThrillScene::work(11) + 100, 99); }, {{9, 10}}},
        {"an excluded partner is not taken",
         [](PairScene& p) { p.s.f.memory.put32(ThrillScene::work(10) + kFlags, kExcluded); }, {{11, 12}}},
        {"an excluded chain car is not taken",
         [](PairScene& p) { p.s.f.memory.put32(ThrillScene::work(9) + kFlags, kExcluded); }, {{11, 12}}},
        {"a distance equal to the search limit is no partner", [](PairScene& p) { p.distance(9, 10, kLimit); },
         {{11, 12}}},
        {"a closer car off the chain is the partner", [](PairScene& p) {
             p.car(13, 150);
             p.distance(9, 13, 2.5f);
         }, {{9, 13}, {10, 9}, {11, 12}}},
        {"on equal distances the lower event index", [](PairScene& p) {
             p.car(13, 150);
             p.distance(9, 13, 3.0f);
         }, {{9, 10}, {11, 12}}},
        {"a paired partner can be taken again", [](PairScene& p) { p.distance(11, 10, 1.0f); },
         {{9, 10}, {11, 10}, {12, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairScene p;
        const u32 w9 = p.car(9, 110), w10 = p.car(10, 112), w11 = p.car(11, 114), w12 = p.car(12, 116);
        p.chain({w9, w10, w11, w12});
        for (u32 k = 9; k <= 12; ++k) p.distance(8, k, 20.0f + static_cast<float>(k));
        p.distance(9, 10, 3.0f);
        p.distance(11, 12, 5.0f);
        c.change(p);
        p.run();
        EXPECT_EQ(p.pairs(), c.want);
        std::set<u32> in_pairs;
        for (const auto& [a, b] : c.want) in_pairs.insert({a, b});
        for (u32 k = 9; k <= 12; ++k)
            EXPECT_EQ((p.flags(k) & kPaired) != 0, in_pairs.count(k) == 1) << "car " << k;
    }
}

// A new pair's record: raised points, the direction's angles, the distance,
// its classes and the icon at its full size.
TEST(PairRecords, ANewPairsRecord) {
    PairScene p;
    auto& m = p.s.f.memory;
    const u32 w9 = p.car(9, 110, 0.0f, 10.0f), w10 = p.car(10, 112, 3.0f, 10.0f);
    m.put32(w9 + 800, 1);
    m.put32(w10 + 800, 2);
    m.put8(0x5B3DB0 + 2 + 4 * 1, 5);  // type class of (second type 2, first type 1)
    p.chain({w9, w10});
    p.distance(8, 9, 20.0f);
    p.distance(9, 10, 3.0f);
    p.run();
    const u32 r = pair(0);
    EXPECT_EQ(m.u32(r), 9u);
    EXPECT_EQ(m.u32(r + 4), 10u);
    const float want[6] = {0.0f, 1.0f, 10.0f, 3.0f, 1.0f, 10.0f};
    for (u32 k = 0; k < 6; ++k) EXPECT_EQ(m.f32(r + 8 + 4 * k), want[k]) << k;
    EXPECT_FLOAT_EQ(m.f32(r + 36), -1.57079637f);  // from the second car to the first: -x
    EXPECT_EQ(m.f32(r + 32), 0.0f);
    EXPECT_EQ(m.f32(r + 44), 3.0f);
    EXPECT_EQ(m.u8(r + 52), 5u);
    EXPECT_EQ(m.u8(r + 53), 4u);  // 3 is at most the third limit
    EXPECT_EQ(m.u8(r + 54), 0u);  // heading 0 across a pair along x: the sine is 1
    EXPECT_EQ(m.f32(r + 48), 4.5f);  // 0.5 x (0 + 5 + 4)
}

// Distance classes of a kept pair at and just past each limit.
TEST(PairRecords, DistanceClassesAtTheirLimits) {
    const struct {
        float d;
        std::uint8_t cls;
    } cases[] = {{0.5f, 6}, {1.0f, 6}, {1.5f, 5}, {3.0f, 4}, {4.0f, 3}, {5.0f, 2}, {6.0f, 1}, {6.5f, 0}, {9.5f, 0}};
    for (const auto& c : cases) {
        PairScene p;
        p.car(9, 110);
        p.car(10, 112);
        p.s.f.memory.put32(pair(3), 9);
        p.s.f.memory.put32(pair(3) + 4, 10);
        p.distance(9, 10, c.d);
        p.run();
        EXPECT_EQ(p.s.f.memory.u8(pair(3) + 53), c.cls) << c.d;
        EXPECT_EQ(p.s.f.memory.f32(pair(3) + 44), c.d);
    }
}

// A kept pair's icon moves by the step toward its target, or lands on it.
TEST(PairRecords, TheIconGrowsByItsStepTowardTheTarget) {
    const struct {
        float from, to;
    } cases[] = {{0.0f, 0.25f}, {4.4f, 4.5f}, {4.25f, 4.5f}, {5.0f, 4.75f}, {4.6f, 4.5f}};
    for (const auto& c : cases) {
        PairScene p;
        p.car(9, 110, 0.0f, 10.0f);
        p.car(10, 112, 3.0f, 10.0f);
        p.s.f.memory.put32(pair(0), 9);
        p.s.f.memory.put32(pair(0) + 4, 10);
        p.s.f.memory.put8(pair(0) + 52, 5);
        p.s.f.memory.putf(pair(0) + 48, c.from);
        p.distance(9, 10, 3.0f);  // classes 0 + 5 + 4: target 4.5
        p.run();
        EXPECT_FLOAT_EQ(p.s.f.memory.f32(pair(0) + 48), c.to) << c.from;
    }
}

// With ten live pairs no new pair is made; a pair whose cars drift apart
// breaks and its cars pair again once close; a car gone breaks its pair;
// another request kind breaks them all.
TEST(PairRecords, LivePairsKeptBrokenAndMadeAgain) {
    PairScene p;
    auto& m = p.s.f.memory;
    const u32 w9 = p.car(9, 110), w10 = p.car(10, 112);
    p.car(20, 150);
    p.car(21, 150);
    p.chain({w9, w10});
    p.distance(8, 9, 20.0f);
    p.distance(9, 10, 3.0f);
    p.distance(20, 21, 2.0f);
    for (u32 k = 0; k < 10; ++k) {
        m.put32(pair(k), 20);
        m.put32(pair(k) + 4, 21);
    }
    p.run();
    EXPECT_EQ(p.pairs().size(), 10u);
    EXPECT_EQ(p.flags(9) & kPaired, 0u) << "no record was free";

    for (u32 k = 1; k < 10; ++k) p.free_pair(k);
    p.run();
    EXPECT_EQ(p.pairs(), (std::vector<std::pair<u32, u32>>{{20, 21}, {9, 10}}));

    p.distance(9, 10, kLongest + 0.5f);  // drifted apart
    p.run();
    EXPECT_EQ(p.pairs(), (std::vector<std::pair<u32, u32>>{{20, 21}}));
    EXPECT_EQ(p.flags(9) & kPaired, 0u);
    EXPECT_EQ(p.flags(10) & kPaired, 0u);
    p.distance(9, 10, 3.0f);
    p.run();
    EXPECT_EQ(p.pairs(), (std::vector<std::pair<u32, u32>>{{20, 21}, {9, 10}}));
    // Exactly the longest distance still holds a live pair, in its record.
    const std::uint32_t before = m.u32(pair(1) + 48);
    p.distance(9, 10, kLongest);
    p.run();
    EXPECT_EQ(p.pairs(), (std::vector<std::pair<u32, u32>>{{20, 21}, {9, 10}}));
    EXPECT_EQ(m.u32(pair(1)), 9u);
    EXPECT_NE(m.u32(pair(1) + 48), before) << "the kept pair's icon moved on";
    p.distance(9, 10, 3.0f);
    p.run();

    m.put8(0x79FB48 + 10, 0);  // car 10's slot closes
    p.run();
    EXPECT_EQ(p.pairs(), (std::vector<std::pair<u32, u32>>{{20, 21}}));
    EXPECT_EQ(p.flags(9) & kPaired, 0u);
    EXPECT_EQ(p.flags(10) & kPaired, kPaired) << "a car not present keeps its flag";

    m.put32(ThrillScene::work(20) + kFlags, kPaired);
    m.put32(ThrillScene::work(21) + kFlags, kPaired);
    p.kind = 14;
    p.run();
    EXPECT_TRUE(p.pairs().empty());
    EXPECT_EQ(p.flags(20) & kPaired, 0u);
    EXPECT_EQ(p.flags(21) & kPaired, 0u);
}

// A chain that loops among cars all skipped ends after 24 cars: a 25th car
// is not reached, a 24th is.
TEST(PairRecords, TheChainWalkEndsAfterTwentyFourCars) {
    for (const u32 pairable : {23u, 24u}) {
        PairScene p;
        auto& m = p.s.f.memory;
        std::vector<u32> works;
        const u32 base = ThrillScene::kRobotWork + 0x10000;
        for (u32 k = 0; k <= pairable; ++k) {
            const u32 w = base + 0x1000 * k;
            p.s.f.block(w, 0x1000);
            m.put32(w, k == pairable ? 30 : 9);
            m.put16(w + 100, 150);
            m.put32(w + kFlags, k == pairable ? 0 : kExcluded);
            works.push_back(w);
        }
        for (u32 k = 0; k < pairable; ++k) m.put32(works[k] + 788, works[k + 1]);
        m.put32(works[pairable] + 788, works[0]);  // and round again
        m.put32(p.s.player() + 788, works[0]);
        p.car(31, 150);
        p.distance(8, 9, 20.0f);
        p.distance(8, 30, 20.0f);
        p.distance(30, 31, 2.0f);
        p.run();
        EXPECT_EQ(p.pairs().size(), pairable == 23 ? 1u : 0u) << "car " << pairable + 1 << " of the chain";
    }
    // All skipped and cyclic: the walk still ends.
    PairScene p;
    const u32 w9 = p.car(9, 110), w10 = p.car(10, 112);
    p.s.f.memory.put32(w9 + kFlags, kExcluded);
    p.s.f.memory.put32(w10 + kFlags, kExcluded);
    p.s.f.memory.put32(p.s.player() + 788, w9);
    p.s.f.memory.put32(w9 + 788, w10);
    p.s.f.memory.put32(w10 + 788, w9);
    p.distance(8, 9, 1.0f);
    p.distance(8, 10, 1.0f);
    p.run();
    EXPECT_TRUE(p.pairs().empty());
}

// The spin turns by 546 angle words a frame, whatever the request, and
// wraps into -pi..pi; the word itself wraps as a 16-bit counter.
TEST(PairRecords, TheIconSpinTurnsEveryFrameAndWraps) {
    const struct {
        std::uint16_t counter;
        float angle;
        u32 kind;
    } cases[] = {{0, 0.0f, 9}, {0, 3.0f, 3}, {0, -3.0f, 11}, {0x7FF0, 0.0f, 3}, {0xFFFF, 1.0f, 9}};
    for (const auto& c : cases) {
        PairScene p;
        p.kind = c.kind;
        p.s.f.memory.put16(0x8037B0, c.counter);
        p.s.f.memory.putf(0x804384, c.angle);
        const auto diff = GuestDiff::writable(p.s.f.memory);
        p.run();
        const std::uint16_t next = static_cast<std::uint16_t>(c.counter + 546);
        float a = static_cast<float>(static_cast<std::int16_t>(next)) * 0.001f;
        a = a * 1.0f + c.angle;
        while (a > 3.14159274f) a -= 6.28318548f;
        while (a < -3.14159274f) a += 6.28318548f;
        // The counter and the spin alone: no pair made or touched without
        // a chain of cars ahead.
        EXPECT_TRUE(diff.wrote(GuestWrites().u16(0x8037B0, next).f32(0x804384, a))) << c.counter << " " << c.angle;
    }
    PairScene p;
    p.s.f.memory.putf(0x804384, std::numeric_limits<float>::infinity());
    p.run();  // an angle no turn can move is left, not turned for ever
    EXPECT_TRUE(std::isinf(p.s.f.memory.f32(0x804384)));
}

// ---- Course markers ---------------------------------------------------------

struct MarkerScene : PairScene {
    MarkerScene() {
        kind = 11;
        auto& m = s.f.memory;
        const float first[3] = {1.0f, 2.0f, 3.0f}, second[3] = {-1.0f, 2.0f, -3.0f};
        for (u32 k = 0; k < 3; ++k) {
            m.putf(0x5B3DC0 + 4 * k, first[k]);
            m.putf(0x5B3DCC + 4 * k, second[k]);
        }
    }
    // A running car whose placement matrix moves by (x, y, z).
    u32 placed(u32 slot, float x, float y, float z) {
        const u32 w = car(slot, 150);
        for (u32 i = 0; i < 16; ++i) s.f.memory.putf(w + 176 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        s.f.putv(w + 176 + 48, x, y, z);
        return w;
    }
    u32 marked() const { return s.f.memory.u32(0x8037B4); }
};

TEST(CourseMarkers, RunningCarsTakeRecordsFromTheNextOneOn) {
    MarkerScene p;
    auto& m = p.s.f.memory;
    for (u32 slot = 9; slot <= 12; ++slot) p.placed(slot, 10.0f * static_cast<float>(slot), 0.0f, 5.0f);
    m.put32(0x804354, 30);
    const auto depth = p.s.f.stack.depth;
    p.markers();
    const u32 records[4] = {30, 31, 0, 1};
    for (u32 k = 0; k < 4; ++k) {
        const u32 r = marker(records[k]), slot = 9 + k;
        SCOPED_TRACE(slot);
        EXPECT_EQ(m.u32(r), slot);
        EXPECT_EQ(m.f32(r + 4), 1.0f);
        EXPECT_EQ(m.f32(r + 24), -3.0f);
        const float x = 10.0f * static_cast<float>(slot);
        EXPECT_EQ(m.f32(r + 40), x + 1.0f);
        EXPECT_EQ(m.f32(r + 44), 2.0f);
        EXPECT_EQ(m.f32(r + 48), 8.0f);
        EXPECT_EQ(m.f32(r + 52), x - 1.0f);
        EXPECT_EQ(m.f32(r + 60), 2.0f);
        EXPECT_EQ(m.u32(r + 76), 1u);
        EXPECT_EQ(m.u32(r + 80), 1u);
        EXPECT_EQ(m.u16(r + 88), 1u);
        EXPECT_EQ(p.flags(slot) & kMarked, kMarked);
    }
    EXPECT_EQ(p.marked(), 4u);
    EXPECT_EQ(m.u32(0x804354), 2u);
    EXPECT_EQ(p.s.f.stack.depth, depth);

    // A marked car is not marked twice; the markers follow the car.
    m.putf(ThrillScene::work(9) + 176 + 56, 7.0f);
    p.markers();
    EXPECT_EQ(p.marked(), 4u);
    EXPECT_EQ(m.f32(marker(30) + 48), 10.0f);
    EXPECT_EQ(m.u16(marker(30) + 88), 2u);

    // Another request kind leaves every record.
    p.kind = 9;
    m.putf(ThrillScene::work(9) + 176 + 56, 9.0f);
    const auto other = GuestDiff::writable(m);
    p.markers();
    EXPECT_TRUE(other.wrote(GuestWrites()));  // no record moved, counted or freed, no car unmarked
}

TEST(CourseMarkers, ThirtyTwoMarkedUntilOneLeaves) {
    MarkerScene p;
    auto& m = p.s.f.memory;
    for (u32 k = 0; k < 32; ++k) {  // 32 records on car 9
        m.put32(marker(k), 9);
        m.put32(marker(k) + 76, 1);
    }
    m.put32(0x8037B4, 32);
    p.placed(9, 0.0f, 0.0f, 0.0f);
    m.put32(ThrillScene::work(9) + kFlags, kMarked);
    p.placed(10, 0.0f, 0.0f, 0.0f);
    p.markers();
    EXPECT_EQ(p.flags(10) & kMarked, 0u);
    EXPECT_EQ(p.marked(), 32u);

    m.put8(0x79FB48 + 9, 0);  // car 9 leaves: every record of it is freed
    p.markers();
    EXPECT_EQ(p.marked(), 0u);
    EXPECT_EQ(p.flags(10) & kMarked, 0u) << "marking comes before the records are walked";
    p.markers();
    EXPECT_EQ(p.marked(), 1u) << "car 10 took the first record freed";
    EXPECT_EQ(p.flags(10) & kMarked, kMarked);
    EXPECT_EQ(m.u32(marker(0)), 10u);
    for (u32 k = 1; k < 32; ++k) EXPECT_EQ(m.u32(marker(k)), 410u) << k;
}

TEST(CourseMarkers, RecordsFreedAndTheWalkEndsAtTheCount) {
    const struct {
        const char* name;
        u32 shown_a, shown_b, count;
        u32 freed_a, moved_b;
    } cases[] = {
        {"both moved", 1, 1, 2, 0, 1},
        {"neither marker shown: freed", 0, 1, 2, 1, 1},
        {"the walk ends at the count", 1, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerScene p;
        auto& m = p.s.f.memory;
        p.placed(9, 4.0f, 0.0f, 0.0f);
        p.placed(10, 8.0f, 0.0f, 0.0f);
        for (u32 slot : {9u, 10u}) m.put32(ThrillScene::work(slot) + kFlags, kMarked);
        m.put32(marker(3), 9);
        m.put32(marker(3) + 76, c.shown_a);
        m.put32(marker(3) + 80, c.shown_a);
        m.put32(marker(7), 10);
        m.put32(marker(7) + 80, c.shown_b);  // the second marker only: kept
        m.putf(marker(7) + 16, -1.0f);  // its offset in the car's frame
        m.put32(0x8037B4, c.count);
        p.markers();
        EXPECT_EQ(m.u32(marker(3)) == 410, c.freed_a == 1);
        EXPECT_EQ(p.marked(), c.count - c.freed_a);
        EXPECT_EQ(m.u16(marker(7) + 88), c.moved_b);
        EXPECT_EQ(m.f32(marker(7) + 52), c.moved_b == 1 ? 7.0f : 0.0f);
        EXPECT_EQ(m.f32(marker(7) + 40), 0.0f) << "a marker not shown is not moved";
        EXPECT_EQ(m.u32(marker(7)), 10u);
    }
}

}  // namespace
