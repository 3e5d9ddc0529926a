// The network-car set's LAN race routines through the bridge: the motion
// channels and the state lookup, the race entries' liveness, route, clocks,
// done and shared-version questions, the ranks, the message queue, the
// lost players and the LAN race frame, with the calls out stood in; the
// cases of the routines the network set also holds run through it too.
#include <bit>
#include <cstring>
#include <string>

#include "network_cars_fixture.h"
#include "support/guest_ranges.h"
#include "translated/network/network_set.h"

namespace velora::test {
namespace {

using u32 = std::uint32_t;
using i32 = std::int32_t;

namespace ncr {
constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kOwn = 0x7DD138, kVersus = 0x850B04, kSession = 0x7D68AC;
constexpr u32 kTracks = 0x7DD140, kHistory = 0x7EE240, kLags = 0x7DF334, kQueue = 0x7EE070;
constexpr u32 kRaceState = 0x78026C, kGameMode = 0x780258, kVariant = 0x78024C, kRankTable = 0x7DF118;
constexpr u32 kCarWorks = 0x799D18, kLocalCar = 0x7804B0, kPlayers = 0x0B000000, kCars = 0x0B010000,
              kSessionObject = 0x0B00F000, kHost = 0x0B00E000;
constexpr u32 kEmpty = 0x7FFF;
u32 entry(u32 i) { return kTable + 4 + 108 * i; }
u32 state(u32 p, u32 k) { return kHistory + 2304 * p + 36 * k; }
u32 track(u32 p, u32 which) { return kTracks + 780 * p + 260 * which; }
u32 player_record(u32 i) { return kPlayers + 0x300 * i; }
u32 car(u32 j) { return j == 0 ? kLocalCar : kCars + 0x1100 * j; }
}  // namespace ncr

using namespace ncr;

class NetworkCarsRaceTest : public NetworkCarsTest {
protected:
    using NetworkCarsTest::NetworkCarsTest;

    // Over the network set: the text width (0x42C370) is a call out of it,
    // answered here as the network-car set's body measures (3 a byte).
    bool network = false;
    u32 width_call = 0x42C480;

    void SetUp() override {
        NetworkCarsTest::SetUp();
        f.block(0x7DD000, 0x3000);
        f.block(0x7EE000, 0x4000);
        f.block(0x780000, 0x2000);
        f.block(0x799000, 0x1000);
        f.block(0x850000, 0x1000);
        f.block(0x7D6000, 0x1000);
        f.block(kPlayers, 0x10000);
        f.block(kCars, 0x8000);
        f.image32(0x627C48, {0x491900});
        f.image32(0x59DCCC, {nc_bits(0.25f)});
        for (u32 j = 0; j < 8; ++j) f.put32(kCarWorks + 60 * j, car(j));
    }
    // Entry i of n, joined and live: its session player record names it and
    // races (state 3); heard at `heard`.
    void player(u32 i, u32 n, u32 heard = 0, u32 state = 3) {
        f.put32(kTable, n);
        const u32 p = player_record(i);
        f.memory.put16(p, static_cast<std::uint16_t>(100 + i));
        f.put32(p + 8, state);
        f.put32(entry(i), p);
        f.put32(entry(i) + 4, 100 + i);
        f.put32(entry(i) + 84, heard);
        f.put8(entry(i) + 8, 1);
    }
    void players(u32 n) {
        for (u32 i = 0; i < n; ++i) player(i, n);
    }
    void empty_history(u32 p) {
        for (u32 k = 0; k < 64; ++k) f.put32(state(p, k), kEmpty);
    }
    void stand_all_outside() {
        for (u32 a : {0x42CA60u, 0x42C360u, 0x4F5340u, 0x4F5B90u, 0x4F5C70u, 0x495800u}) f.stand_in(a, 0);
        // The event close gives the slot back in ECX, as every set's second
        // list marks it and the call services answer it.
        f.stand_in_event_close();
        f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x0C000800u + c.args[0]; });
        // The width of a text: its first byte times 3.
        f.stand_in(0x42C480, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return 3u * x.u8(c.eax); });
        f.stand_in(0x44C940, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] * 10; });
        f.stand_in(0x491900, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 w = c.ecx, pos = x.u32(w + 16);
            for (u32 i = 0; i < c.args[1]; ++i) x.put8(x.u32(w + 4) + pos + i, x.u8(c.args[0] + i));
            x.put32(w + 16, pos + c.args[1]);
            x.put32(w + 8, pos + c.args[1]);
            return 0u;
        });
        f.stand_in(0x491B60, 12);
        if (network) {
            f.stand_in(0x42C370, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return 3u * x.u8(c.args[0]); });
            width_call = 0x42C370;
        }
    }
    u32 al(std::uint32_t x86, u32 ecx, const std::vector<u32>& args, u32 removed) {
        const auto r = f.run(x86, ecx, args, 0x12345600);
        EXPECT_EQ(r.removed, removed) << std::hex << x86;
        EXPECT_EQ(r.eax & 0xFFFFFF00u, 0x12345600u) << "only AL answers: " << std::hex << x86;
        return r.eax & 0xFF;
    }
};

// The same cases through both sets that hold these bodies.
enum class RaceSet { network_cars, network };

class RaceSetsTest : public NetworkCarsRaceTest, public ::testing::WithParamInterface<RaceSet> {
protected:
    RaceSetsTest()
        : NetworkCarsRaceTest(GetParam() == RaceSet::network ? platform::network_functions : platform::network_cars_functions,
                              GetParam() == RaceSet::network ? platform::network_pops_table()
                                                             : platform::network_cars_pops_table()) {
        network = GetParam() == RaceSet::network;
    }
};

// ---- Motion channels -------------------------------------------------------------------

TEST_F(NetworkCarsRaceTest, StateLookupPicksTheNearestBlockEndAndWalksTheIndex) {
    struct Case {
        const char* what;
        std::vector<std::pair<u32, u32>> stamps;  // entry, clock (all others empty)
        u32 clock, index;
        i32 picked;  // entry, -1: none
        u32 index_after;
    };
    const Case cases[] = {
        {"no block end qualifies: all empty", {}, 100, 2, -1, 2},
        {"all newer than the clock", {{3, 200}, {7, 150}}, 100, 2, -1, 2},
        {"all 0xFFFF or more old", {{3, 1}, {7, 2}}, 0x10001, 2, -1, 2},
        {"equal clocks: the lower index", {{7, 90}, {11, 90}, {6, 89}, {10, 89}}, 100, 0, 7, 0},
        {"index 0 takes the block end", {{19, 95}}, 100, 0, 19, 0},
        {"index 3 steps to the first of the block", {{16, 92}, {17, 93}, {18, 94}, {19, 95}}, 100, 3, 16, 2},
        {"empty entries walked off lower it more", {{18, 94}, {19, 95}}, 100, 3, 18, 0},
        {"the nearest of several", {{3, 50}, {23, 99}, {27, 98}}, 100, 0, 23, 0},
    };
    for (const Case& c : cases) {
        empty_history(2);
        for (auto [k, s] : c.stamps) f.put32(state(2, k), s);
        f.put32(kLags + 8, c.index);
        const auto r = f.run(0x456000, 0, {2, c.clock});
        EXPECT_EQ(r.eax, c.picked < 0 ? 0u : state(2, static_cast<u32>(c.picked))) << c.what;
        EXPECT_EQ(f.u32(kLags + 8), c.index_after) << c.what;
        EXPECT_EQ(r.removed, 0u);
    }
}

TEST_F(NetworkCarsRaceTest, ChannelSampleKeepsRatesAndItsCount) {
    const u32 t = track(1, 0);
    struct Case {
        const char* what;
        u32 count, clock;
        u32 count_after;
        bool changed;
    };
    const Case cases[] = {
        {"stale: the same clock", 3, 10, 3, false},
        {"stale: an older clock", 3, 9, 3, false},
        {"count 0: the mean is the change itself", 0, 12, 1, true},
        {"count 58 goes to 59", 58, 12, 59, true},
        {"count 59 stays", 59, 12, 59, true},
    };
    // The 60 changes hold 10, 11, ... so each shift shows; integers keep
    // the mean's sum exact in any order.
    const auto change = [](u32 j) { return 10.0f + static_cast<float>(j); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.put32(t, c.count);
        f.put32(t + 4, 10);
        putf(t + 8, 5.0f);
        putf(t + 12, 1.0f);
        putf(t + 16, -1.0f);
        for (u32 j = 0; j < 60; ++j) putf(t + 20 + 4 * j, change(j));
        f.xmm0 = 3.0f;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x455D50, c.clock, {nc_bits(7.0f)}, t);
        EXPECT_EQ(r.eax, t);
        if (!c.changed) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
            continue;
        }
        // (3 - 1) over 2 frames, shifted in at the front; the mean of it
        // and the n changes before it.
        const float rate_change = 1.0f;
        float sum = rate_change;
        auto writes = test_support::GuestWrites().u32(t + 4, c.clock).f32(t + 8, 7.0f).f32(t + 12, 3.0f);
        for (u32 j = 0; j < c.count; ++j) {
            writes.f32(t + 20 + 4 * (j + 1), change(j));
            sum += change(j);
        }
        writes.f32(t + 20, rate_change).f32(t + 16, sum / static_cast<float>(c.count + 1));
        if (c.count_after != c.count) writes.u32(t, c.count_after);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(f.u32(t), c.count_after);
    }
}

TEST_F(NetworkCarsRaceTest, ChannelUpdateFeedsTheStateAndTheLane) {
    const u32 w = car(3);
    f.put32(w + 4180, 1);
    f.put32(kClock, 100);
    empty_history(1);
    f.memory.put16(w + 608, 0x1111);
    f.memory.put16(w + 610, 0x2222);
    // No state: nothing moves, not the course fields, not the lag.
    f.put32(0x7DF334 + 4 * 1, 3);
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4560A0, 0, {w}).eax, 0u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
    f.put32(0x7DF334 + 4 * 1, 0);
    struct Case {
        const char* what;
        u32 word, flags, lane;
    };
    const Case cases[] = {
        {"lane bits 30 and 31", 0xC0ABCDFFu, 0, 3},
        {"lane bit 30, bits 24 to 29 ignored", 0x7F123400u, 0, 1},
        {"lane bit 31, a restart", 0x80000100u, 1, 2},
    };
    // Each channel holds two kept changes, an older clock and values that
    // differ from everything the state brings, so every word the update
    // writes shows and a shifted slot is told from its neighbour.
    const auto pattern = [&](u32 ch, u32 c) {
        f.put32(ch, 2);
        f.put32(ch + 4, 90);
        putf(ch + 8, 1000.0f + static_cast<float>(c));
        putf(ch + 12, 50.0f + static_cast<float>(c));
        putf(ch + 16, 7.5f + static_cast<float>(c));
        for (u32 j = 0; j < 60; ++j) putf(ch + 20 + 4 * j, 100.0f + static_cast<float>(10 * c + j));
    };
    // One sample at clock t of rate v and value x into a channel patterned
    // as above; the mean sums the kept changes from the oldest down, then
    // the new one.
    const auto sampled = [&](test_support::GuestWrites& writes, u32 ch, u32 t, float v, float x) {
        const u32 n = f.u32(ch);
        const float a = (v - fl(ch + 12)) / static_cast<float>(t - f.u32(ch + 4));
        float sum = 0.0f;
        for (u32 j = n; j-- > 0;) {
            writes.f32(ch + 20 + 4 * (j + 1), fl(ch + 20 + 4 * j));
            sum += fl(ch + 20 + 4 * j);
        }
        writes.u32(ch, n + 1).u32(ch + 4, t).f32(ch + 8, x).f32(ch + 12, v).f32(ch + 20, a);
        writes.f32(ch + 16, (sum + a) / (static_cast<float>(n) + 1.0f));
    };
    const auto restarted = [](test_support::GuestWrites& writes, u32 ch, u32 t, float v, float x) {
        writes.u32(ch, 0).u32(ch + 4, t).f32(ch + 8, x).f32(ch + 12, v);
    };
    u32 stamp = 95;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const u32 e = state(1, 3);
        f.put32(e, stamp);
        putf(e + 4, 10.0f), putf(e + 8, 20.0f), putf(e + 12, 1.0f), putf(e + 16, 2.0f);
        putf(e + 20, 0.5f), putf(e + 24, 0.25f);
        f.put8(e + 28, static_cast<std::uint8_t>(c.flags));
        f.put32(e + 32, c.word);
        for (u32 ch = 0; ch < 3; ++ch) pattern(track(1, ch), ch);
        // The history index steps back over two empty entries to the state.
        f.put32(kLags + 4 * 1, 2);
        f.put32(w + 92, 0xA5A5A5A5);
        f.memory.put16(w + 608, static_cast<std::uint16_t>(0x1111 + stamp));
        f.memory.put16(w + 610, 0x2222);
        const u32 before = f.u16(w + 608);
        test_support::GuestWrites writes;
        if (c.flags != 0) {
            restarted(writes, track(1, 0), stamp, 1.0f, 10.0f);
            restarted(writes, track(1, 1), stamp, 2.0f, 20.0f);
        } else {
            sampled(writes, track(1, 0), stamp, 1.0f, 10.0f);
            sampled(writes, track(1, 1), stamp, 2.0f, 20.0f);
        }
        // The heading channel is restarted either way.
        restarted(writes, track(1, 2), stamp, 0.25f, 0.5f);
        writes.u32(kLags + 4 * 1, 0)
            .u32(w + 92, c.lane)
            .u16(w + 610, static_cast<std::uint16_t>(before))
            .u16(w + 608, static_cast<std::uint16_t>(c.word >> 8));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4560A0, 0, {w});
        EXPECT_EQ(r.eax, c.lane);
        EXPECT_TRUE(diff.wrote(writes));
        stamp += 1;
    }
}

TEST_F(NetworkCarsRaceTest, ChannelRestartStartAndResetTimer) {
    const u32 w = car(2);
    f.put32(w + 4180, 4);
    f.put32(kClock, 50);
    empty_history(4);
    // The three channels' first words patterned, so each restart's write
    // shows, a write of the wrong word too.
    const auto pattern_tracks = [&] {
        for (u32 c = 0; c < 3; ++c)
            for (u32 o = 0; o < 20; o += 4) f.put32(track(4, c) + o, 0xA5A50000u + 16 * c + o);
    };
    pattern_tracks();
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4561E0, 0, {}, w).eax, 0u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites())) << "no state, nothing restarted";
    const u32 e = state(4, 7);
    f.put32(e, 48);
    putf(e + 4, 1.0f), putf(e + 8, 2.0f), putf(e + 12, 3.0f), putf(e + 16, 4.0f), putf(e + 20, 5.0f),
        putf(e + 24, 6.0f);
    f.memory.put16(w + 608, 0x2222);
    // The state's value and rate of each channel: x at +4 and +12, z at
    // +8 and +16, the heading at +20 and +24.
    const float value[3] = {1.0f, 2.0f, 5.0f}, rate[3] = {3.0f, 4.0f, 6.0f};
    const auto restart = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4561E0, 0, {}, w);
    EXPECT_EQ(r.eax, e);
    EXPECT_EQ(r.removed, 0u);
    test_support::GuestWrites restarted;
    for (u32 c = 0; c < 3; ++c)
        restarted.u32(track(4, c), 0).u32(track(4, c) + 4, 48).f32(track(4, c) + 8, value[c]).f32(track(4, c) + 12, rate[c]);
    EXPECT_TRUE(restart.wrote(restarted)) << "the channels only; the car work is not touched";

    // The start pins the channels to the car's place at clock 0 with no
    // motion; the heading channel in EAX, the car in ECX, 0 in EDX.
    putf(w + 20, 11.0f), putf(w + 28, 13.0f);
    pattern_tracks();
    const auto pinned = test_support::GuestDiff::writable(f.memory);
    const auto s = f.run(0x455E70, 0, {w});
    EXPECT_EQ(s.eax, track(4, 2));
    EXPECT_EQ(s.ecx, w);
    EXPECT_EQ(s.edx, 0u);
    test_support::GuestWrites pins;
    const float place[3] = {11.0f, 13.0f, 0.0f};
    for (u32 c = 0; c < 3; ++c)
        pins.u32(track(4, c), 0).u32(track(4, c) + 4, 0).f32(track(4, c) + 8, place[c]).u32(track(4, c) + 12, 0);
    EXPECT_TRUE(pinned.wrote(pins));

    f.put8(w + 3505, 9), f.memory.put16(w + 3512, 77), f.memory.put16(w + 3514, 5);
    f.memory.put16(w + 3516, 0xA5A5);
    const auto timer = test_support::GuestDiff::writable(f.memory);
    const auto t = f.run(0x455A90, 0, {w});
    EXPECT_EQ(t.eax, w);
    EXPECT_EQ(t.ecx, 0u);
    EXPECT_TRUE(timer.wrote(test_support::GuestWrites().u8(w + 3505, 0).u16(w + 3512, 0).u16(w + 3514, 1800)));
}

// ---- Records and standing queries ------------------------------------------------------

TEST_P(RaceSetsTest, LivenessByIdStateAndSilence) {
    struct Case {
        const char* what;
        u32 versus, clock, heard, state, id_shift;
        u32 live;
    };
    const Case cases[] = {
        {"silence 254 in versus", 1, 1254, 1000, 3, 0, 1},
        {"silence 255 in versus", 1, 1255, 1000, 4, 0, 0},
        {"any silence outside versus", 0, 90000, 1000, 3, 0, 1},
        {"state 5", 0, 1000, 1000, 5, 0, 0},
        {"state 2", 0, 1000, 1000, 2, 0, 0},
        {"a record no longer its player's", 0, 1000, 1000, 3, 1, 0},
    };
    for (const Case& c : cases) {
        player(1, 2, c.heard, c.state);
        f.put32(entry(1) + 4, 101 + c.id_shift);
        f.put8(kVersus, static_cast<std::uint8_t>(c.versus));
        f.put32(kClock, c.clock);
        EXPECT_EQ(al(0x456670, entry(1), {}, 0), c.live) << c.what;
        EXPECT_EQ(f.run(0x456670, entry(1), {}).ecx, 101u) << "the id compared: " << c.what;
    }
    f.put8(kVersus, 2);
    EXPECT_EQ(al(0x4F53B0, 0, {}, 0), 2u) << "the versus byte itself";
}

TEST_F(NetworkCarsRaceTest, RouteLengthAndAgreement) {
    struct Case {
        u32 word, length;
    };
    const Case cases[] = {{0, 14}, {0x2, 0}, {0x8, 1}, {0x2u << 26, 13}, {0xAAAAAAA8u, 1}};
    players(3);
    for (const Case& c : cases) {
        // The route words patterned, the fourth entry's too, so every
        // write shows and one past the entries would.
        f.put32(kTable + 868, 0xA5A5A5A5), f.put32(kTable + 872, 0xA5A5A5A5);
        for (u32 i = 0; i < 4; ++i) f.put32(entry(i) + 44, 77), f.put32(entry(i) + 48, 0xA5A5A5A5), f.put32(entry(i) + 52, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x456720, kTable, {c.word});
        EXPECT_EQ(r.eax, c.length) << std::hex << c.word;
        EXPECT_EQ(r.removed, 4u);
        auto writes = test_support::GuestWrites().u32(kTable + 868, c.word).u32(kTable + 872, c.length);
        for (u32 i = 0; i < 3; ++i) writes.u32(entry(i) + 44, 0).u32(entry(i) + 48, c.word).u32(entry(i) + 52, c.length);
        EXPECT_TRUE(diff.wrote(writes)) << std::hex << c.word;
    }
    // n = 0 still sets the race's route.
    f.put32(kTable, 0);
    f.put32(entry(0) + 52, 99);
    EXPECT_EQ(f.run(0x456720, kTable, {0x8}).eax, 1u);
    EXPECT_EQ(f.u32(kTable + 872), 1u);
    EXPECT_EQ(f.u32(entry(0) + 52), 99u);

    // Agreement: a longer route whose clock every live state has reached.
    players(3);
    f.put32(kClock, 500);
    f.put32(kTable + 868, 0x1), f.put32(kTable + 872, 2);
    const u32 setup[3][4] = {{400, 300, 0x10, 5}, {350, 200, 0x20, 4}, {390, 395, 0x30, 9}};  // +36, +44, +48, +52
    for (u32 i = 0; i < 3; ++i) {
        f.put32(entry(i) + 36, setup[i][0]);
        f.put32(entry(i) + 44, setup[i][1]);
        f.put32(entry(i) + 48, setup[i][2]);
        f.put32(entry(i) + 52, setup[i][3]);
    }
    EXPECT_EQ(f.run(0x459BB0, kTable, {}).eax, 350u);
    f.run(0x459C30, kTable, {});
    // Entry 2's route was taken at 395, after the oldest state (350); entry
    // 1's route is no longer than entry 0's 5 but taken earlier: entry 0
    // first, then entry 1 does not replace it.
    EXPECT_EQ(f.u32(kTable + 868), 0x10u);
    EXPECT_EQ(f.u32(kTable + 872), 5u);
    // A dead record is not asked.
    f.put32(player_record(0) + 8, 7);
    f.put32(kTable + 868, 0x1), f.put32(kTable + 872, 2);
    f.run(0x459C30, kTable, {});
    EXPECT_EQ(f.u32(kTable + 868), 0x20u);
    EXPECT_EQ(f.u32(kTable + 872), 4u);
}

TEST_P(RaceSetsTest, ClocksDoneAndCountdown) {
    // n = 0.
    f.put32(kClock, 1234);
    EXPECT_EQ(f.run(0x459BB0, kTable, {}).eax, 1234u);
    EXPECT_EQ(al(0x456870, kTable, {}, 0), 1u);
    if (!network) {
        EXPECT_EQ(al(0x4569D0, kTable, {0}, 4), 1u);
    }
    EXPECT_EQ(f.run(0x456790, kTable, {}).eax, 0u);

    players(3);
    f.put32(kClock, 1000);
    f.put32(entry(0) + 36, 995), f.put32(entry(1) + 36, 990), f.put32(entry(2) + 36, 999);
    struct Window {
        i32 h;
        u32 answer;
    };
    // The recent-states question (0x4569D0) is the network-car set's alone.
    if (!network) {
        for (const Window& w : {Window{1, 0}, Window{5, 0}, Window{0, 0}, Window{-10, 1}, Window{-9, 0}})
            EXPECT_EQ(al(0x4569D0, kTable, {static_cast<u32>(w.h)}, 4), w.answer) << w.h;
        // Early in a race the limit wraps: any live record answers 0.
        f.put32(kClock, 5);
        EXPECT_EQ(al(0x4569D0, kTable, {static_cast<u32>(-10)}, 4), 0u);
    }
    // A dead record's old state is not waited for.
    f.put32(kClock, 1000);
    f.put32(player_record(1) + 8, 0);
    if (!network) {
        EXPECT_EQ(al(0x4569D0, kTable, {static_cast<u32>(-9)}, 4), 1u);
    }
    EXPECT_EQ(f.run(0x459BB0, kTable, {}).eax, 995u);

    // All done: only live records count.
    f.put8(entry(0) + 88, 1), f.put8(entry(2) + 88, 1);
    EXPECT_EQ(al(0x456870, kTable, {}, 0), 1u);
    f.put8(entry(2) + 88, 2);
    EXPECT_EQ(al(0x456870, kTable, {}, 0), 0u);

    // The countdown counts a finish of a dropped player; 1000 seen at 1600.
    EXPECT_EQ(f.run(0x456790, kTable, {}).eax, 0u);
    f.put32(entry(1) + 56, 1000);
    f.put32(entry(2) + 56, 1200);
    EXPECT_EQ(f.run(0x456790, kTable, {}).eax, 598u);
    f.put32(kClock, 1600);
    EXPECT_EQ(f.run(0x456790, kTable, {}).eax, static_cast<u32>(-2));
    if (network) return;
    f.put32(0x7DE478 + 108 * 2, 5);
    EXPECT_EQ(f.run(0x456E00, 0, {2}).eax, 5u);
}

TEST_F(NetworkCarsRaceTest, SharedVersionNeverLowersTheOwn) {
    const u32 p = kNcData;
    struct Case {
        const char* what;
        u32 v, raise, counter;
        u32 own_version;
        u32 answer, own_after, value_after, clock_after;
        u32 word_after;  // the word at p
    };
    // Entries 1 and 2 know version 6 (values 61, 62, clocks 610, 620);
    // the own entry is 0 and live, so its own newer version is taken too.
    const Case cases[] = {
        {"a higher version taken, the first on equal ones", 2, 0, 0, 3, 1, 6, 61, 610, 61},
        {"equal versions answer 0", 2, 0, 0, 6, 0, 6, 0x0000AAAA, 0, 0xAAAA},
        {"raise lifts v by one, not to the counter", 7, 1, 20, 7, 1, 8, 0xBEEF, 999, 0xBEEF},
        {"raise with v at the counter", 7, 1, 6, 7, 0, 7, 0xBEEF, 0, 0xBEEF},
    };
    for (const Case& c : cases) {
        players(3);
        f.put8(kOwn, 0);
        f.put32(kClock, 999);
        f.put32(entry(1) + 68, 6), f.put32(entry(1) + 72, 61), f.put32(entry(1) + 76, 610);
        f.put32(entry(2) + 68, 6), f.put32(entry(2) + 72, 62), f.put32(entry(2) + 76, 620);
        f.put32(entry(0) + 68, c.own_version), f.put32(entry(0) + 72, 0xAAAA), f.put32(entry(0) + 76, 0);
        f.put32(kTable + 884, c.counter);
        f.put32(kTable + 880, 0xA5A5A5A5);
        f.put32(p, 0xBEEF);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(al(0x4568E0, kTable, {c.v, p, c.raise}, 12), c.answer) << c.what;
        EXPECT_EQ(f.u32(entry(0) + 68), c.own_after) << c.what;
        test_support::GuestWrites writes;
        if (c.word_after != 0xBEEF) writes.u32(p, c.word_after);
        if (c.answer == 1)
            writes.u32(entry(0) + 68, c.own_after).u32(entry(0) + 72, c.value_after).u32(entry(0) + 76, c.clock_after);
        if (c.raise != 0) writes.u32(kTable + 884, c.counter + 1).u32(kTable + 880, 0xBEEF);
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
    }
}

// ---- Ranks ----------------------------------------------------------------------------

TEST_P(RaceSetsTest, RanksByFinishCourseAndProgress) {
    stand_all_outside();
    f.put8(kRankTable + 0x302, 7);
    f.put32(kGameMode, 4);
    // Outside state 16 the table answers, also in state 18.
    for (u32 s : {0u, 18u}) {
        f.put32(kRaceState, s);
        EXPECT_EQ(f.run(0x45A2B0, 0, {0x300 + 2}).eax, 0x307u) << s;
    }
    f.put32(kRaceState, 16);
    f.put32(kGameMode, 1);
    EXPECT_EQ(f.run(0x45A2B0, 0, {2}).eax, 0u);
    f.put32(kGameMode, 3);

    players(4);
    f.put32(kClock, 1000);
    for (u32 i = 0; i < 4; ++i) f.put32(entry(i) + 36, 990);
    // Finish ties: the lower record first.
    for (u32 i : {1u, 2u, 3u}) f.put32(entry(i) + 56, 900), f.put8(entry(i) + 88, 1);
    f.put32(entry(1) + 60, 50), f.put32(entry(2) + 60, 40), f.put32(entry(3) + 60, 40);
    EXPECT_EQ(f.run(0x459D10, kTable, {2}).eax, 0u);
    EXPECT_EQ(f.run(0x459D10, kTable, {3}).eax, 1u);
    EXPECT_EQ(f.run(0x459D10, kTable, {1}).eax, 2u);
    // 0xFF behind a stale state: a finish later than a live state's clock.
    f.put32(entry(0) + 36, 899);
    EXPECT_EQ(f.run(0x459D10, kTable, {2}).eax, 0xFFFFFFFFu);
    EXPECT_EQ(f.run(0x45A2B0, 0, {2}).eax & 0xFF, 0xFFu) << "entry 0 races on, entry 2 is done: by finish, unsettled";
    f.put32(entry(0) + 36, 990);
    // Done without a finish time: behind every finisher, by course position.
    f.put32(entry(3) + 56, 0), f.put32(entry(3) + 64, 30), f.put32(entry(0) + 64, 40);
    f.put8(entry(0) + 88, 1);
    EXPECT_EQ(f.run(0x459D10, kTable, {3}).eax, 3u);
    EXPECT_EQ(f.run(0x45A2B0, 0, {3}).eax, 3u) << "all done: ranked by finish";
    // A racing live player is unsettled by finish; a dropped one behind.
    f.put8(entry(0) + 88, 0);
    EXPECT_EQ(f.run(0x459D10, kTable, {0}).eax, 0xFFFFFFFFu);
    f.put32(player_record(0) + 8, 7);
    EXPECT_EQ(f.run(0x459D10, kTable, {0}).eax, 3u) << "dropped: behind the live players after it";
    f.put32(player_record(2) + 8, 7);
    f.put32(entry(2) + 56, 0), f.put8(entry(2) + 88, 0);
    EXPECT_EQ(f.run(0x459D10, kTable, {2}).eax, 3u) << "dropped: behind every record before it and live entry 3";
    f.put32(player_record(2) + 8, 3);
    f.put32(player_record(0) + 8, 3);

    // By progress: done players ahead, not live ones at 0.0.
    players(4);
    for (u32 i = 0; i < 4; ++i) f.put32(entry(i) + 56, 0), f.put8(entry(i) + 88, 0);
    for (u32 i = 0; i < 4; ++i) f.put32(entry(i) + 36, 990);
    putf(entry(0) + 100, 5.0f), putf(entry(1) + 100, 0.0f), putf(entry(1) + 104, 7.0f);
    putf(entry(2) + 100, 5.0f), putf(entry(3) + 100, -1.0f);
    EXPECT_EQ(f.run(0x459E10, kTable, {0}).eax, 1u) << "entry 1's reported 7 ahead; entry 2's tie is behind";
    EXPECT_EQ(f.run(0x459E10, kTable, {2}).eax, 2u);
    EXPECT_EQ(f.run(0x459E10, kTable, {3}).eax, 3u);
    f.put32(player_record(1) + 8, 7);
    EXPECT_EQ(f.run(0x459E10, kTable, {3}).eax, 3u) << "a live player with negative progress counts a dropped one";
    EXPECT_EQ(f.run(0x459E10, kTable, {0}).eax, 0u);
    putf(entry(2) + 100, std::bit_cast<float>(0x7FC00000u));
    EXPECT_EQ(f.run(0x459E10, kTable, {3}).eax, 2u) << "a NaN is never ahead";
    f.put8(entry(2) + 88, 1);
    EXPECT_EQ(f.run(0x459E10, kTable, {3}).eax, 3u) << "a done player is ahead";
}

// ---- Race messages ----------------------------------------------------------------------

TEST_P(RaceSetsTest, MessageQueueEmptyPartialAndSeventeenth) {
    stand_all_outside();
    const u32 name = kNcData + 0x100;
    for (u32 i = 0; i < 16; ++i) f.put8(name + i, static_cast<std::uint8_t>('A' + i));
    f.put8(0x0C000800 + 5, 10);  // the text of id 5 measures 30
    f.put8(0x0C000800 + 6, 20);
    // The slots and the queue's words patterned, so every write shows and
    // one past a slot's terminator would.
    for (u32 o = 0; o < 408; ++o) f.put8(kQueue + o, 0xA5);
    const auto slot = [](u32 i) { return kQueue + 24 * i; };
    const auto name_bytes = [&] { return f.read(name, 16); };
    // Empty, head = tail = 15: both widths the new message's, timer 240.
    f.put32(kQueue + 384, 15), f.put32(kQueue + 388, 15), f.put32(kQueue + 404, 0);
    const auto empty = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x459AA0, kQueue, {5, name});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax, 1u);
    // The tail wraps from 15 to 0.
    EXPECT_TRUE(empty.wrote(test_support::GuestWrites()
                                .u32(slot(15), 5)
                                .bytes(slot(15) + 4, name_bytes())
                                .u8(slot(15) + 20, 0)
                                .u32(kQueue + 404, 1)
                                .u32(kQueue + 392, 240)
                                .u32(kQueue + 396, 3u * 'A')
                                .u32(kQueue + 400, 30)
                                .u32(kQueue + 388, 0)));
    EXPECT_EQ((std::vector<u32>{f.calls[0].address, f.calls[0].args[0], f.calls[1].address, f.calls[1].args[0]}),
              (std::vector<u32>{0x42CA60, 9, 0x42C360, 256}));
    EXPECT_EQ(f.calls_to(width_call).size(), 2u);
    // Partial: the timer left alone, the text width the head's.
    f.put32(kQueue + 392, 100);
    f.put32(kQueue + 400, 0xA5A5A5A5);
    f.put8(name, 'Z');
    const auto partial = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x459AA0, kQueue, {6, name});
    EXPECT_EQ(r.eax, 2u);
    EXPECT_TRUE(partial.wrote(test_support::GuestWrites()
                                  .u32(slot(0), 6)
                                  .bytes(slot(0) + 4, name_bytes())
                                  .u8(slot(0) + 20, 0)
                                  .u32(kQueue + 404, 2)
                                  .u32(kQueue + 396, 3u * 'Z')
                                  .u32(kQueue + 400, 30)
                                  .u32(kQueue + 388, 1)));
    // The 17th drops the oldest, restarts the timer and stays at 16.
    for (u32 i = 2; i < 16; ++i) f.run(0x459AA0, kQueue, {6, name});
    EXPECT_EQ(f.u32(kQueue + 404), 16u);
    f.put32(kQueue + 392, 3);
    f.put32(kQueue + 396, 0xA5A5A5A5);
    for (u32 o = 0; o < 24; ++o) f.put8(slot(15) + o, 0xA5);
    f.put8(name, 'Y');
    const auto full = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x459AA0, kQueue, {5, name});
    EXPECT_EQ(r.eax, 16u);
    // The head wraps from 15 to 0, the tail too; the text width is the new
    // head's (id 6).
    EXPECT_TRUE(full.wrote(test_support::GuestWrites()
                               .u32(slot(15), 5)
                               .bytes(slot(15) + 4, name_bytes())
                               .u8(slot(15) + 20, 0)
                               .u32(kQueue + 384, 0)
                               .u32(kQueue + 392, 240)
                               .u32(kQueue + 396, 3u * 'Y')
                               .u32(kQueue + 400, 60)
                               .u32(kQueue + 388, 0)));
}

// ---- Lost players and the race frame ---------------------------------------------------

TEST_P(RaceSetsTest, LostPlayerHandledOnceWithGoodbyeWhereAllowed) {
    stand_all_outside();
    struct Case {
        const char* what;
        u32 lost, versus, asks, player_state;
        u32 text;
        u32 goodbye_to;  // 0: none
    };
    const Case cases[] = {
        {"record 0 goodbye to the session's host record", 0, 1, 0, 2, 1153, kHost},
        {"another record only when the session asks", 2, 1, 0, 6, 972, 0},
        {"another record with the session asking", 2, 1, 1, 6, 972, player_record(2)},
        {"versus flag 0: no goodbye", 2, 0, 1, 2, 1153, 0},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        players(4);
        f.put32(kClock, 5000);
        for (u32 i = 0; i < 4; ++i) {
            f.put32(entry(i) + 84, 4990);
            f.put32(car(i) + 4180, (i + 1) % 4);  // car j drives entry j + 1
        }
        f.put32(entry(c.lost) + 84, 4000);
        f.put32(player_record(c.lost) + 8, c.player_state);
        f.put8(kVersus, static_cast<std::uint8_t>(c.versus));
        f.put32(kSession, kSessionObject);
        f.put8(kSessionObject + 7, static_cast<std::uint8_t>(c.asks));
        f.put32(kSessionObject + 92, kHost);
        f.put32(kQueue + 404, 0), f.put32(kQueue + 388, 0), f.put32(kQueue + 384, 0);
        if (c.versus == 0) f.put32(player_record(c.lost) + 8, 0);  // not live by its state
        // A name in the lost entry and the queue's slot and widths
        // patterned, so the message's every byte shows.
        for (u32 b = 0; b < 16; ++b) f.put8(entry(c.lost) + 11 + b, static_cast<std::uint8_t>('a' + b + c.lost));
        for (u32 o = 0; o < 24; ++o) f.put8(kQueue + o, 0xA5);
        f.put32(kQueue + 392, 0xA5A5A5A5), f.put32(kQueue + 396, 0xA5A5A5A5), f.put32(kQueue + 400, 0xA5A5A5A5);
        const u32 text = c.versus == 0 ? 1153u : c.text;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x459F60, kTable, {});
        EXPECT_EQ(r.eax, 4u) << c.what;
        // The message queued at slot 0 with its widths (3 a byte of its
        // first character), the joined flag cleared, the goodbye's state.
        auto writes = test_support::GuestWrites()
                          .u32(kQueue, text)
                          .bytes(kQueue + 4, f.read(entry(c.lost) + 11, 16))
                          .u8(kQueue + 20, 0)
                          .u32(kQueue + 388, 1)
                          .u32(kQueue + 404, 1)
                          .u32(kQueue + 392, 240)
                          .u32(kQueue + 396, 3u * ('a' + c.lost))
                          .u32(kQueue + 400, 3u * f.u8(0x0C000800 + text))
                          .u8(entry(c.lost) + 8, 0);
        const auto sends = f.calls_to(0x491B60);
        if (c.goodbye_to == 0) {
            EXPECT_TRUE(sends.empty()) << c.what;
        } else {
            ASSERT_EQ(sends.size(), 6u) << c.what;
            EXPECT_EQ(sends[0].args[0], c.goodbye_to + 580) << c.what;
            writes.u32(c.goodbye_to + 8, 7);
        }
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
        // Record 0 is driven by car 3, record 2 by car 1; the local car's
        // event is never closed.
        const auto closes = f.calls_to(0x4401D0);
        ASSERT_EQ(closes.size(), 1u) << c.what;
        EXPECT_EQ(closes[0].args[0], (c.lost == 0 ? 3u : 1u) + 8) << c.what;
        // Once: the next frame leaves it alone.
        f.calls.clear();
        f.run(0x459F60, kTable, {});
        EXPECT_TRUE(f.calls.empty()) << c.what;
    }
    // The local car's record: no event closed.
    f.calls.clear();
    players(2);
    f.put32(car(0) + 4180, 1), f.put32(car(1) + 4180, 0);
    f.put32(player_record(1) + 8, 0);
    f.put8(kVersus, 0);
    f.run(0x459F60, kTable, {});
    EXPECT_TRUE(f.calls_to(0x4401D0).empty());
}

TEST_P(RaceSetsTest, GoodbyeSendsSixTimesUnlessReasonFive) {
    stand_all_outside();
    const u32 p = player_record(5);
    f.put32(p + 8, 3);
    f.run(0x4F4CD0, p, {5});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(p + 8), 7u);
    f.put32(p + 8, 3);
    std::vector<std::uint8_t> sent;
    f.stand_in(0x491B60, 12, [&](TranslatedFixture& x, const PcRaceCall& c) {
        sent = x.read(x.u32(c.ecx + 4), x.u32(c.ecx + 8));
        return 0u;
    });
    const auto r = f.run(0x4F4CD0, p, {3});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.calls_to(0x491B60).size(), 6u);
    EXPECT_EQ(f.calls_to(0x491900).size(), 3u);
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{2, 0, 17, 3}));
    EXPECT_EQ(f.u32(p + 8), 7u);
}

TEST_P(RaceSetsTest, RaceFrameHandsOverAndAdvancesTheClock) {
    stand_all_outside();
    players(2);
    f.put8(kOwn, 1);
    const u32 w = car(0);
    f.put32(w + 104, 3);  // the course record's value: 30
    putf(w + 4140, 2.0f);
    f.memory.put16(w + 608, 0x4321);
    f.stand_in(0x495800, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xCAFEu; });
    struct Case {
        const char* what;
        u32 state, clock, variant;
        u32 blocks, progress, pings;
        u32 distance;
    };
    const Case cases[] = {
        {"clock 0: block and progress", 16, 0, 0, 1, 1, 0, 8},
        {"clock 4: block only", 18, 4, 1, 1, 0, 0, 8},
        {"clock 32: both, block first", 16, 32, 4, 1, 1, 0, 8},
        {"clock 5: neither", 16, 5, 0, 0, 0, 0, 8},
        {"variant 2: the other scale", 16, 5, 2, 0, 0, 0, 16},
        {"variant 5: distance 0", 16, 5, 5, 0, 0, 0, 0},
        {"only the clock runs", 32, 8, 0, 0, 0, 0, 99},
        {"outside the racing states, clock 8: a ping", 3, 8, 0, 0, 0, 1, 99},
        {"outside the racing states, clock 9", 3, 9, 0, 0, 0, 0, 99},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        f.put32(kRaceState, c.state);
        f.put32(kVariant, c.variant);
        f.put32(kClock, c.clock);
        f.put8(entry(1) + 96, 99);
        for (u32 o : {36u, 40u, 84u}) f.put32(entry(1) + o, 0xFFFF);
        // The course, race word and course copy patterned, each case, so
        // every write shows and one beside them would.
        f.put32(entry(1) + 64, 0xA5A5A5A5), f.put32(entry(1) + 80, 0xA5A5A5A5);
        f.memory.put16(entry(1) + 90, 0xA5A5), f.memory.put16(entry(1) + 92, 0xA5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x45A0C0, 0, {});
        auto writes = test_support::GuestWrites().u32(kClock, c.clock + 1);
        if (c.state != 32)
            for (u32 o : {36u, 40u, 84u}) writes.u32(entry(1) + o, c.clock);
        if (c.state == 16 || c.state == 18)
            writes.u32(entry(1) + 64, 0x4321).u16(entry(1) + 90, 0x4321).u32(entry(1) + 80, 0xCAFE).u8(entry(1) + 96, c.distance);
        EXPECT_TRUE(diff.wrote(writes)) << c.what;
        EXPECT_EQ(f.calls_to(0x4F5340).size(), c.blocks) << c.what;
        EXPECT_EQ(f.calls_to(0x4F5C70).size(), c.progress) << c.what;
        EXPECT_EQ(f.calls_to(0x4F5B90).size(), c.pings) << c.what;
        EXPECT_EQ(f.u8(entry(1) + 96), c.distance) << c.what;
        if (c.blocks != 0) {
            const auto b = f.calls_to(0x4F5340)[0];
            EXPECT_EQ(b.args[0], 0x7DF350 + 36 * ((c.clock + 60) & 60)) << c.what;
            EXPECT_EQ(b.args[1], 144u) << c.what;
        }
        if (c.progress != 0) {
            const auto p = f.calls_to(0x4F5C70)[0];
            EXPECT_EQ(std::bit_cast<float>(p.args[0]), 32.0f) << c.what;
            EXPECT_EQ(p.args[1], 1u) << c.what;
            if (c.blocks != 0) {
                u32 order = 0;
                for (const auto& call : f.calls) {
                    if (call.address == 0x4F5340) order = order * 10 + 1;
                    if (call.address == 0x4F5C70) order = order * 10 + 2;
                }
                EXPECT_EQ(order, 12u) << c.what;
            }
        }
    }
}

// A copy the start list did not name keeps the own index 0xFF: the frame
// still hands over and advances the clock, but writes no entry (the table
// holds eight) and asks no race word for one.
TEST_P(RaceSetsTest, RaceFrameOfAnOwnIndexPastTheTableWritesNoEntry) {
    stand_all_outside();
    players(2);
    f.put8(kOwn, 0xFF);
    const u32 w = car(0);
    f.put32(w + 104, 3);
    putf(w + 4140, 2.0f);
    f.stand_in(0x495800, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xCAFEu; });
    for (const u32 state : {16u, 18u, 3u}) {
        SCOPED_TRACE(state);
        f.calls.clear();
        f.put32(kRaceState, state);
        f.put32(kVariant, 0);
        // A clock the block and the progress both fall on, and not 0, so a
        // stamp written anywhere would show.
        f.put32(kClock, 64);
        // Nothing in the table or past it: the clock alone.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x45A0C0, 0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kClock, 65)));
        EXPECT_TRUE(f.calls_to(0x495800).empty());
        if (state != 3) {
            ASSERT_EQ(f.calls_to(0x4F5C70).size(), 1u);
            EXPECT_EQ(f.calls_to(0x4F5C70)[0].args[1], 0xFFu) << "the progress names the index as it is";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, RaceSetsTest, ::testing::Values(RaceSet::network_cars, RaceSet::network),
                         [](const ::testing::TestParamInfo<RaceSet>& info) {
                             return info.param == RaceSet::network ? "Network" : "NetworkCars";
                         });

}  // namespace
}  // namespace velora::test
