// The traffic manager's tick over a race on the traffic course: 3,600 ticks
// of the manager's control and the cars' control callbacks. Cars run ahead
// of the player until they leave its window and their events close, the
// pair distance table stays symmetric with a zero diagonal, every box is
// back at its own after the contact passes, the live list
// follows the next-car chain, and a second run from the same set-up gives
// the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/traffic_race.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::TrafficRace;
using u32 = std::uint32_t;

struct Outcome {
    std::vector<std::uint8_t> bytes;
    u32 running_at_start = 0, running_at_end = 0, closed = 0;
    bool symmetric = true;
};

Outcome race(int ticks) {
    TrafficRace r;
    Outcome o;
    const auto running = [&] {
        u32 n = 0;
        for (u32 s = 9; s < 32; ++s) n += (r.memory.u8(0x79FB48 + s) & 3u) == 2;
        return n;
    };
    o.running_at_start = running();
    for (int t = 0; t < ticks; ++t) {
        r.tick();
        for (u32 a = 8; a < 32 && o.symmetric; ++a) {
            if ((r.memory.u8(0x79FB48 + a) & 3u) != 2) continue;
            o.symmetric = r.memory.f32(0x802AF0 + 4 * (24 * a + a)) == 0.0f;
            for (u32 b = 8; b < 32; ++b)
                if ((r.memory.u8(0x79FB48 + b) & 3u) == 2)
                    o.symmetric = o.symmetric && r.memory.u32(0x802AF0 + 4 * (24 * a + b)) ==
                                                     r.memory.u32(0x802AF0 + 4 * (24 * b + a));
        }
    }
    o.running_at_end = running();
    o.closed = static_cast<u32>(r.count(0x4401D0));
    for (u32 at = 0x800000; at < 0x811000; ++at) o.bytes.push_back(r.memory.u8(at));
    for (u32 i = 0; i < 23; ++i)
        for (u32 k = 0; k < 4336; ++k) o.bytes.push_back(r.memory.u8(TrafficRace::car(i) + k));
    // Every box is back at the fixture's after the contact passes.
    for (u32 k = 0; k < 24; ++k) {
        const u32 w = k == 0 ? TrafficRace::kPlayer : TrafficRace::car(k - 1);
        EXPECT_EQ(r.memory.f32(w + 0x338), 1.0f) << k;
        EXPECT_EQ(r.memory.f32(w + 0x340), 2.0f) << k;
        EXPECT_EQ(r.memory.f32(w + 0x344), -1.0f) << k;
        EXPECT_EQ(r.memory.f32(w + 0x34C), -2.0f) << k;
    }
    EXPECT_EQ(r.memory.u32(0x802E08), static_cast<u32>(ticks));
    EXPECT_EQ(r.t.scratch, 0x7FFC4000u);
    EXPECT_EQ(r.stack.depth, 0);
    return o;
}

TEST(TrafficRaceRun, ThirtySixHundredTicksLeaveRankAndRepeat) {
    const Outcome a = race(3600);
    EXPECT_EQ(a.running_at_start, 23u);
    EXPECT_LT(a.running_at_end, a.running_at_start);
    EXPECT_EQ(a.closed, a.running_at_start - a.running_at_end);
    EXPECT_TRUE(a.symmetric);
    const Outcome b = race(3600);
    EXPECT_EQ(a.bytes, b.bytes);
}

// The list is the cars after the player's along the next-car words that the
// tick's course order leaves, then a 0 word; with every car stopped it is
// one 0 word.
TEST(TrafficRaceRun, LiveListFollowsTheNextCarChain) {
    TrafficRace r;
    const auto check = [&](u32 least) {
        u32 n = 0;
        for (u32 c = r.memory.u32(TrafficRace::kPlayer + 788); c != 0; c = r.memory.u32(c + 788), ++n)
            EXPECT_EQ(r.memory.u32(0x803750 + 4 * n), c) << n;
        EXPECT_EQ(r.memory.u32(0x803750 + 4 * n), 0u);
        EXPECT_GE(n, least);
        return n;
    };
    r.tick();
    EXPECT_GT(check(1), 0u);
    for (u32 s = 9; s < 32; ++s) r.memory.put8(0x79FB48 + s, 0);
    r.memory.put32(TrafficRace::kPlayer + 788, 0);
    r.tick();
    EXPECT_EQ(check(0), 0u);
}

}  // namespace

namespace {

using Spawning = velora::test_support::TrafficSpawning;

TEST(TrafficRaceRun, WithThePlayerDrivingNewCarsSpawnAheadAndTheOldLeave) {
    const auto run = [](std::vector<std::uint8_t>& bytes) {
        Spawning r;
        // One scripted car of model 33 (its shape model 0's) on the player's
        // road five positions ahead: it opens once, when the player gets
        // there.
        const u32 script = 0x6A7800;
        for (u32 k = 0; k < 68; k += 4) r.memory.put32(0x650500 + 68 * 33 + k, r.memory.u32(0x650500 + k));
        r.memory.put32(script, r.stage);
        r.memory.put32(script + 4, r.memory.u32(TrafficRace::kPlayer + 92));
        r.memory.put16(script + 8, static_cast<std::uint16_t>(r.memory.u16(TrafficRace::kPlayer + 100) + 5));
        r.memory.put32(script + 12, 33);
        r.memory.put32(script + 20, 66);
        bool symmetric = true;
        u32 most = 0;
        for (int t = 0; t < 3600; ++t) {
            r.drive(t);
            r.tick();
            u32 running = 0;
            for (u32 a = 9; a < 32; ++a) {
                if ((r.memory.u8(0x79FB48 + a) & 3u) != 2) continue;
                ++running;
                for (u32 b = 8; b < 32; ++b)
                    if ((r.memory.u8(0x79FB48 + b) & 3u) == 2)
                        symmetric = symmetric && r.memory.u32(0x802AF0 + 4 * (24 * a + b)) ==
                                                     r.memory.u32(0x802AF0 + 4 * (24 * b + a));
            }
            most = std::max(most, running);
        }
        EXPECT_TRUE(symmetric);
        EXPECT_LE(most, 23u);
        EXPECT_EQ(r.memory.u8(script + 17), 1u) << "the scripted car was let in";
        // Every car let in was opened in a free slot of the traffic's own.
        for (const auto& c : r.calls)
            if (c.address == 0x440110) {
                EXPECT_GE(c.args[0], 9u);
                EXPECT_LT(c.args[0], 32u);
            }
        for (u32 at = 0x800000; at < 0x811000; ++at) bytes.push_back(r.memory.u8(at));
        for (u32 i = 0; i < 23; ++i)
            for (u32 k = 0; k < 4336; ++k) bytes.push_back(r.memory.u8(TrafficRace::car(i) + k));
        EXPECT_EQ(r.t.scratch, 0x7FFC4000u);
        EXPECT_EQ(r.stack.depth, 0);
        return std::pair{r.count(0x440110), r.count(0x4401D0)};
    };
    std::vector<std::uint8_t> a, b;
    const auto [opened, closed] = run(a);
    EXPECT_GT(opened, 20u);
    EXPECT_GT(closed, 23u) << "cars let in leave again";
    EXPECT_EQ(run(b), std::pair(opened, closed));
    EXPECT_EQ(a, b);
}

// Seven rival racers without a car of their own (records only) around the
// driving player, over 3,600 ticks: at every ranking tick the rank list
// holds the eight in course order, whole positions first, each racer's place
// is its entry's and the leader word names the first; the racers advance.
TEST(TrafficRaceRun, SevenRacersAndThePlayerRankedEveryTick) {
    constexpr u32 kRecords = 0x810000, kList = 0x810800;
    Spawning r;
    r.memory.put32(0x80FB00, kRecords);
    r.memory.put32(0x80FB04, 7);
    r.memory.put32(0x80FB1C, kList);
    r.memory.put32(0x80FB14, 1);  // the manager's first spawn has run
    r.memory.put32(0x80FB0C, 0x810E00);  // the rival race: no wobble blocks, no flags
    r.memory.put32(0x64DF64, 0x810F00);  // the rival tuning: speed factors 1
    r.memory.putf(0x810F00 + 16, 1.0f);
    r.memory.putf(0x810F00 + 20, 1.0f);
    r.answer(0x44C8D0, 0x810A00);  // every stage's record: a zero one
    // A car's course progress, as the router gives it: the traffic's own.
    r.answers[0x4A6CF0] = [&r](const velora::platform::PcRaceCall& c) {
        return std::bit_cast<u32>(velora::platform::traffic_progress_4a6cf0(r.race, c.args[0]));
    };
    for (u32 x86 : {0x49B2D0u, 0x502420u, 0x450380u, 0x44C940u, 0x451350u, 0x44DC50u, 0x44BE00u})
        if (r.answers.find(x86) == r.answers.end()) r.answer(x86, 0);
    const u32 start = r.memory.u16(TrafficRace::kPlayer + 608);
    for (u32 i = 0; i < 7; ++i) {
        const u32 rec = kRecords + 160 * i;
        r.memory.put32(rec + 84, 1);
        r.memory.put32(rec + 76, 0xFFFFFFFFu);
        r.memory.put32(rec + 60, start + 9 * i - 30);
        r.memory.putf(rec + 64, 0.25f * static_cast<float>(i % 4));
    }
    for (int t = 0; t < 3600; ++t) {
        r.drive(t);
        r.tick();
        if ((r.memory.u32(0x802E08) & 1u) != 0) continue;  // the rankings run on even ticks
        ASSERT_EQ(r.memory.u32(0x80FB2C), 8u) << t;
        std::vector<u32> indices;
        for (u32 k = 0; k < 8; ++k) {
            const u32 e = kList + 20 * k;
            indices.push_back(r.memory.u32(e + 16));
            if (k > 0) {
                const u32 w = r.memory.u32(e), prev = r.memory.u32(e - 20);
                ASSERT_TRUE(prev > w || (prev == w && r.memory.f32(e - 20 + 4) >= r.memory.f32(e + 4))) << t << ' ' << k;
            }
            if (indices.back() != 0xFFFFFFFFu) {
                ASSERT_EQ(r.memory.u8(kRecords + 160 * indices.back() + 116), k) << t;
            }
        }
        std::sort(indices.begin(), indices.end());
        ASSERT_EQ(indices, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 0xFFFFFFFFu})) << t;
        ASSERT_EQ(r.memory.i32(0x64E190), static_cast<std::int32_t>(r.memory.u32(kList + 16))) << t;
    }
    // The racers advance along the course on their own.
    u32 moved = 0;
    for (u32 i = 0; i < 7; ++i) moved += r.memory.u32(kRecords + 160 * i + 60) != start + 9 * i - 30;
    EXPECT_EQ(moved, 7u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
