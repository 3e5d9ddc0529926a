// The traffic manager's tick over a race on the traffic course: 3,600 ticks
// of the manager's control and the cars' control callbacks. Cars run ahead
// of the player until they leave its window and their events close, the
// pair distance table stays symmetric with a zero diagonal, every box is
// back at its own after the contact passes, the live list
// follows the next-car chain, and a second run from the same set-up gives
// the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/traffic_race.h"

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
