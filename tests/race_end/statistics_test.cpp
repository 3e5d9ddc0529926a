// The race's statistics: the route walks, the running average against an
// exact oracle, the time split, and the statistics step's words with a
// variant whose count lands on the next group.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "bridge/bytes.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_statistics.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"
#include "tests/bridge/x87_oracle.h"

namespace {

using namespace velora::platform;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;
using Call = RecordingRig::Call;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

struct Stats : ::testing::Test {
    RecordingRig rig;
    std::vector<std::uint8_t>& book = rig.block(0x7D3A90, 11408);
    std::vector<std::uint8_t>& settings = rig.block(0x7D6720, 68);
    std::vector<std::uint8_t>& last_stage = rig.block(0x7D6764, 4);
    std::vector<std::uint8_t>& average = rig.block(0x7D6768, 8);
    std::vector<std::uint8_t>& variant = rig.block(0x780258, 4);
    std::vector<std::uint8_t>& selection = rig.block(0x78024C, 4);
    std::vector<std::uint8_t>& frames = rig.block(0x8367F4, 4);
    std::vector<std::uint8_t>& branches = rig.block(0x5A7AB4, 40);

    u32 word(u32 guest) { return rig.memory.u32(guest); }
    void put(u32 guest, u32 v) { rig.memory.put32(guest, v); }
    void SetUp() override {
        // Stage s branches to 2s + 1 (left) and 2s + 2 (right), 16-bit.
        for (u32 s = 0; s < 10; ++s) {
            rig.memory.put16(0x5A7AB4 + 4 * s, static_cast<std::uint16_t>(2 * s + 1));
            rig.memory.put16(0x5A7AB4 + 4 * s + 2, static_cast<std::uint16_t>(2 * s + 2));
        }
    }
};

TEST_F(Stats, RouteWalks) {
    struct Case {
        const char* name;
        std::vector<u32> choices;
        u32 last_stage_word;
        std::vector<u32> stages;  // processed, in order
    };
    const Case cases[] = {
        {"first choice 2, last stage counted", {2}, 1, {0}},
        {"first choice 2, last stage not counted", {2}, 0, {}},
        {"two choices then 2", {1, 0, 2}, 0, {0, 2}},
        {"all four choices", {0, 1, 0, 1}, 1, {0, 1, 4, 9, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        put(0x7D6764, c.last_stage_word);
        rig.answers[0x451350] = [&](const PcRaceCall& call) { return c.choices.at(call.args[0]); };
        // Levels: stage 4 and up is a high level.
        rig.answers[0x44C940] = [](const PcRaceCall& call) { return call.args[0] >= 4 ? 4u : 3u; };
        const auto diff = GuestDiff::writable(rig.memory);
        bookkeeping_453370(rig.race);
        std::vector<Call> want;
        for (u32 k = 0; k < c.choices.size(); ++k) want.push_back({0x451350, {k}});
        for (u32 k = 0; k < c.stages.size(); ++k) {
            want.push_back({0x44C940, {c.stages[k]}});
            want.push_back({0x4505A0, {k}});
            if (c.stages[k] >= 4)
                want.push_back({0x4505E0, {}});
            else
                want.push_back({0x4505F0, {k}});
        }
        EXPECT_EQ(rig.calls, want);
        // The cleared last-stage word is all the walk leaves: the answered
        // stage routines write nothing here.
        EXPECT_TRUE(diff.wrote(c.last_stage_word != 0 ? GuestWrites().u32(0x7D6764, 0) : GuestWrites()));
    }
}

// The x87 oracle: each step the exact result rounded once to 24 bits, then
// truncated; a quotient that is not finite stores 0.
u32 oracle(u32 count, u32 previous, u32 value) {
    using velora::test_x87::Op;
    using velora::test_x87::exact_round;
    if (count == 0) return 0;
    const double n = static_cast<float>(count);
    const double c = exact_round(Op::sub, n, 1.0, 24);
    const double t = exact_round(Op::mul, static_cast<float>(previous), c, 24);
    const double u = exact_round(Op::add, t, static_cast<float>(value), 24);
    const double r = exact_round(Op::div, u, n, 24);
    if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0) return 0;
    return static_cast<u32>(static_cast<std::int64_t>(r));
}

TEST_F(Stats, RunningAverages) {
    struct Case {
        u32 stored;    // the book's count word before the race
        u32 previous;  // the average so far
        u32 value;
        u32 want;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 500, 1234, 0},  // count 0: the quotient is not finite
        {0, 987654, 1234, 1234},     // count 1: the value itself
        {2, 100, 400, 200},          // count 3: (100 x 2 + 400) / 3
        {2, 3000001, 16777217, 7592406},  // (3000001 x 2 + 16777216) / 3, each step single
        {6, 0xFFFFFF00, 0x80000001, oracle(7, 0xFFFFFF00, 0x80000001)},
    };
    for (const Case& c : cases) {
        put(0x7D3AE0 + 4 * 2 + 48 * 1, c.stored);
        put(0x7D3AF0 + 4 * 2 + 48 * 1, c.previous);
        // Words the routines do not yet hold, so each store shows.
        put(0x7D6760, 0xA5A5A5A5);
        put(0x7D6768, 0xA5A5A5A5);
        const auto counted = GuestDiff::writable(rig.memory);
        bookkeeping_452dd0(rig.memory, 0x10002, 0x20001);  // low 16 bits only
        EXPECT_TRUE(counted.wrote(GuestWrites().u32(0x7D6760, c.stored + 1))) << c.stored;
        const auto averaged = GuestDiff::writable(rig.memory);
        bookkeeping_452e60(rig.memory, 2, 1, c.value);
        EXPECT_TRUE(averaged.wrote(GuestWrites().u32(0x7D6768, c.want))) << c.stored;
        EXPECT_EQ(word(0x7D6768), oracle(c.stored + 1, c.previous, c.value));
    }
}

TEST_F(Stats, TimeWords) {
    struct Case {
        u32 ms;
        std::uint16_t hours, minutes, seconds, millis;
    };
    const Case cases[] = {
        {3723456, 1, 2, 3, 456},
        {0xFFFFFFFF, 1193, 2, 47, 295},  // 65,536 hours and more keep the low 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // The words around them too, so a word written wide shows.
        for (u32 at = 0x7D6720; at < 0x7D6730; at += 2) rig.memory.put16(at, 0xA5A5);
        const auto diff = GuestDiff::writable(rig.memory);
        race_time_words_449ac0(rig.memory, 0x7D6720, 0x7D6722, 0x7D6724, 0x7D6726, c.ms);
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u16(0x7D6720, c.hours)
                                   .u16(0x7D6722, c.minutes)
                                   .u16(0x7D6724, c.seconds)
                                   .u16(0x7D6726, c.millis)));
    }
}

TEST_F(Stats, StatisticsStepWritesWhereTheIndicesPoint) {
    for (u32 v : {1u, 4u, 8u}) {
        SCOPED_TRACE(v);
        std::fill(book.begin(), book.end(), 0);
        rig.calls.clear();
        put(0x780258, v);
        put(0x78024C, 0x10001);  // a = 1
        rig.memory.put16(0x7D3AC4, 7);
        rig.memory.put16(0x7D3AC6, 0xA5A5);  // beside the count, so a wide store shows
        rig.memory.put16(0x7D6728, 3);  // i
        put(0x7D675C, 0xC0);
        put(0x7D6724, 0xA0);
        put(0x7D6760, 0x60);
        put(0x7D6768, 0x68);
        put(0x8367F4, 1000);
        put(0x7D3ACC, 5);
        put(0x7D3B50, 9);
        put(0x7D6764, 1);
        rig.answer_with(0x451350, 2);
        rig.answer_with(0x48B1F0, 20);
        const auto diff = GuestDiff::writable(rig.memory);
        race_statistics_step(rig.race);
        // In the step's order, a word stated twice keeping the later store.
        GuestWrites race;
        race.u16(0x7D3AC4, 8).u32(0x7D3AD0 + 4 * (12 + 3), 0xC0).u32(0x7D3B30 + 4 * 3, 0xA0);
        race.u32(0x7D3AE0 + 4 * (12 + v), 0x60).u32(0x7D3AF0 + 4 * (12 + v), 0x68);
        race.u32(0x7D6764, 0).u32(0x7D3ACC, 5u + 20 + 1000);
        if (v == 4) race.u32(0x7D3B50, 9u + 20 + 1000);
        EXPECT_TRUE(diff.wrote(race));
        // Variant 8's count is the first word of the next group, (0, 2).
        if (v == 8) {
            EXPECT_EQ(word(0x7D3AD0 + 4 * (12 * 2 + 0)), 0x60u);
        }
        EXPECT_EQ(rig.of(0x48B1F0).size(), v == 4 ? 2u : 1u);
    }
}

}  // namespace
