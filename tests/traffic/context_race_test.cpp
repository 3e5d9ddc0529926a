// The traffic course's race on a runtime context: 3,600 ticks of the
// manager's control through the traffic hook and of every car's set-up and
// control through the car callback, over the guest map a runtime context
// builds (the game's constants from the installed image, the car works the
// race manager's, the course the context's course world). Cars leave the
// player's window and their events close, the live list follows the
// next-car chain, the pair table stays symmetric with a zero diagonal, every
// box is back at its own, nothing latches and nothing is refused, and a
// second run gives the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/traffic_context_race.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::TrafficContextRace;
using velora::test_support::TrafficRace;
using u32 = std::uint32_t;

struct Outcome {
    std::vector<std::uint8_t> bytes;
    u32 running_at_start = 0, running_at_end = 0, most = 0, opened = 0, closed = 0, live_lists = 0;
    std::uint8_t script_mark = 0;
    u32 rankings = 0, ranked_in_order = 0, racers_moved = 0, racer_cars = 0, most_racer_cars = 0;
    bool symmetric = true;
    std::string status;
};

// The stage script table of the traffic let in: one scripted car of model
// 33 (its records model 0's) on the player's road five positions ahead, in
// the image range the context lends writable; it opens once, when the player
// gets there.
constexpr u32 kScript = 0x6A6E00;
struct Scripted : velora::test_support::TrafficSpawning {
    Scripted() {
        for (u32 stage = 0; stage < 64; ++stage) memory.put32(0x6A6CE0 + 4 * stage, kScript);
        for (u32 k = 0; k < 68; k += 4) memory.put32(0x650500 + 68 * 33 + k, memory.u32(0x650500 + k));
        memory.put32(kScript, 0);  // the stage's own number, the road table word's (0)
        memory.put32(kScript + 4, memory.u32(kPlayer + 92));
        memory.put16(kScript + 8, static_cast<std::uint16_t>(memory.u16(kPlayer + 100) + 5));
        memory.put32(kScript + 12, 33);
        memory.put32(kScript + 20, 66);  // the end mark
        memory.putf(0x64D100 + 16, 1.0f);  // the rival tuning's speed factors
        memory.putf(0x64D100 + 20, 1.0f);
        for (u32 k = 0; k < 3; ++k) memory.putf(0x64D300 + 4 * k, 0.25f * static_cast<float>(k + 1));
    }
};

// Seven rival racers in the racer set-up the context keeps, around the
// player 9 positions apart, with no car yet.
constexpr u32 kRecords = 0x5D000000, kList = 0x5D100000;
u32 add_racers(TrafficContextRace& r) {
    velora::platform::NativeRuntimeContext& c = r.context;
    velora::platform::RacerSetupState& racers = c.mission_events.racer_setup;
    racers.racers.assign(7 * 160, 0);
    racers.table20.assign(8 * 20, 0);
    velora::platform::set_guest_word(c.mission.g_80fb04, 7);
    // Eight racing cars: the racers' cars take slots 9 to 15, which the
    // set-up's traffic leaves free, the traffic the slots after them; the
    // race core has recorded the player's stage progress once.
    velora::platform::set_guest_word(c.mission.g_680ad4, 8);
    for (u32 slot = 9; slot < 16; ++slot) c.events.slots[slot].flags = 0;
    c.race_mode.stage_progress.push_back({0, 0});
    velora::platform::set_guest_word(c.mission.g_64deec, 0x64D300);  // the light thresholds: 0.25, 0.5, 0.75
    velora::platform::set_guest_word(c.mission.g_64def0, 0x64D300);  // the light steps (+24, +28): none
    velora::platform::set_guest_word(c.mission.g_80fb0c, 0x64D200);  // the rival race: no wobbles, no flags
    const u32 start = velora::driving::Bytes(c.race.work.data(), 4336).u16(608);
    for (u32 i = 0; i < 7; ++i) {
        const velora::driving::Bytes rec(racers.racers.data() + 160 * i, 160);
        rec.put32(84, 1);
        rec.put32(76, 0xFFFFFFFFu);
        rec.put32(60, start + 9 * i - 30);
        rec.putf(64, 0.25f * static_cast<float>(i % 4));
    }
    return start;
}

// At a ranking tick: eight entries in course order (whole positions first),
// each racer's place its entry's, all seven and the player once, the leader
// word naming the first.
bool ranked_in_order(TrafficContextRace& r) {
    const velora::platform::PcRaceMemory& m = r.traffic().memory;
    const velora::platform::NativeRuntimeContext& c = r.context;
    if (velora::platform::guest_word(c.mission.g_80fb2c) != 8) return false;
    std::vector<u32> indices;
    bool ok = true;
    for (u32 k = 0; k < 8; ++k) {
        const u32 e = kList + 20 * k;
        indices.push_back(m.u32(e + 16));
        if (k > 0) {
            const u32 w = m.u32(e), prev = m.u32(e - 20);
            ok = ok && (prev > w || (prev == w && m.f32(e - 20 + 4) >= m.f32(e + 4)));
        }
        if (indices.back() != 0xFFFFFFFFu) ok = ok && m.u8(kRecords + 160 * indices.back() + 116) == k;
    }
    std::sort(indices.begin(), indices.end());
    ok = ok && indices == std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 0xFFFFFFFFu};
    return ok && static_cast<std::int32_t>(velora::platform::guest_word(c.mission.g_64e190)) ==
                     static_cast<std::int32_t>(m.u32(kList + 16));
}

u32 running(TrafficContextRace& r) {
    u32 n = 0;
    for (u32 s = 9; s < 32; ++s) n += (r.context.events.slots[s].flags & 3u) == 2;
    return n;
}

template <class Source>
Outcome race(bool driving = false, bool racers = false) {
    TrafficContextRace r;
    {
        Source source;
        EXPECT_TRUE(r.load(source)) << r.error;
    }
    const u32 start = racers ? add_racers(r) : 0;
    Outcome o;
    o.running_at_start = running(r);
    velora::platform::PcRaceMemory& m = r.traffic().memory;
    for (int t = 0; t < 3600; ++t) {
        if (driving) r.drive(t);
        r.tick();
        if (r.traffic().traffic.latched) break;
        o.most = std::max(o.most, running(r));
        if (racers && (r.traffic().memory.u32(0x802E08) & 1u) == 0) {  // the rankings run on even ticks
            ++o.rankings;
            o.ranked_in_order += ranked_in_order(r);
            u32 driven = 0;
            for (u32 i = 0; i < 7; ++i) driven += r.traffic().memory.i32(kRecords + 160 * i + 76) >= 0;
            o.most_racer_cars = std::max(o.most_racer_cars, driven);
        }
        for (u32 a = 8; a < 32 && o.symmetric; ++a) {
            if ((r.context.events.slots[a].flags & 3u) != 2) continue;
            o.symmetric = m.f32(0x802AF0 + 4 * (24 * a + a)) == 0.0f;
            for (u32 b = 8; b < 32; ++b)
                if ((r.context.events.slots[b].flags & 3u) == 2)
                    o.symmetric = o.symmetric &&
                                  m.u32(0x802AF0 + 4 * (24 * a + b)) == m.u32(0x802AF0 + 4 * (24 * b + a));
        }
        // The live list: the cars after the player's along the next-car words.
        u32 n = 0;
        bool follows = true;
        for (u32 c = m.u32(TrafficRace::kPlayer + 788); c != 0 && n < 32; c = m.u32(c + 788), ++n)
            follows = follows && m.u32(0x803750 + 4 * n) == c;
        o.live_lists += follows && m.u32(0x803750 + 4 * n) == 0;
    }
    o.running_at_end = running(r);
    const auto count = [&](const std::map<u32, u32>& book, u32 x86) {
        const auto it = book.find(x86);
        return it == book.end() ? 0u : it->second;
    };
    o.opened = count(r.traffic().routed, 0x440110);
    o.closed = count(r.traffic().routed, 0x4401D0);
    o.racer_cars = count(r.traffic().routed, 0x440180);
    o.status = r.status();
    o.script_mark = m.u8(kScript + 17);
    for (u32 i = 0; i < (racers ? 7u : 0u); ++i)
        o.racers_moved += m.u32(kRecords + 160 * i + 60) != start + 9 * i - 30;
    if (racers)
        for (u32 at = 0; at < 7 * 160; ++at) o.bytes.push_back(m.u8(kRecords + at));
    for (u32 at = 0x800A00; at < 0x80FB00; ++at) o.bytes.push_back(m.u8(at));
    o.bytes.insert(o.bytes.end(), r.context.race.manager.car_works.begin(), r.context.race.manager.car_works.end());
    // Every box is back at the set-up's after the contact passes (cars let
    // in later have boxes of their own set-up).
    for (u32 k = 0; k < (driving ? 0u : 24u); ++k) {
        const u32 w = k == 0 ? TrafficRace::kPlayer : TrafficRace::car(k - 1);
        EXPECT_EQ(m.f32(w + 0x338), 1.0f) << k;
        EXPECT_EQ(m.f32(w + 0x340), 2.0f) << k;
        EXPECT_EQ(m.f32(w + 0x344), -1.0f) << k;
        EXPECT_EQ(m.f32(w + 0x34C), -2.0f) << k;
    }
    EXPECT_EQ(r.stack.depth, 0);
    EXPECT_EQ(r.unclaimed, 0u);
    EXPECT_EQ(r.traffic().controls, 3600u);
    return o;
}

// The status line of a clean run: no fault latched, nothing refused.
void clean(const Outcome& o) {
    EXPECT_NE(o.status.find(" latched=0 routed: "), std::string::npos) << o.status;
    EXPECT_EQ(o.status.substr(o.status.size() - 9), " missing:") << o.status;
}

TEST(TrafficContextRace, ThirtySixHundredTicksThroughTheEntries) {
    const Outcome a = race<TrafficRace>();
    clean(a);
    EXPECT_EQ(a.running_at_start, 23u);
    EXPECT_LT(a.running_at_end, a.running_at_start);
    EXPECT_EQ(a.closed, a.running_at_start - a.running_at_end);
    EXPECT_TRUE(a.symmetric);
    EXPECT_EQ(a.live_lists, 3600u);
    const Outcome b = race<TrafficRace>();
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.bytes, b.bytes);
}

// The player driving on with traffic let in, random and from the stage's
// script: cars open in the traffic's free slots (their set-up through the
// car callback in the event pass), drive and leave again.
TEST(TrafficContextRace, WithThePlayerDrivingNewCarsAreLetInAndLeave) {
    const Outcome a = race<Scripted>(true);
    clean(a);
    EXPECT_EQ(a.script_mark, 1u) << "the scripted car was let in";
    EXPECT_GT(a.opened, 20u);
    EXPECT_GT(a.closed, 23u) << "cars let in leave again";
    EXPECT_LE(a.most, 23u);
    EXPECT_TRUE(a.symmetric);
    EXPECT_EQ(a.live_lists, 3600u);
    const Outcome b = race<Scripted>(true);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.bytes, b.bytes);
}

// One race of all 24 slots: the player driving, seven rival racers (given
// cars of their own in slots 9 to 15 when near the player), the set-up's
// traffic in the slots after them, the stage script's car and random
// traffic let in. At every ranking tick the eight are in course order with
// their places, and the racers advance; cars come and go as above.
TEST(TrafficContextRace, PlayerRacersAndTrafficInOneRace) {
    const Outcome a = race<Scripted>(true, true);
    clean(a);
    EXPECT_EQ(a.rankings, 1800u);
    EXPECT_EQ(a.ranked_in_order, a.rankings);
    EXPECT_EQ(a.racers_moved, 7u);
    // Racers near the player are given cars of their own in slots 9 to 15.
    EXPECT_GT(a.racer_cars, 7u);
    EXPECT_GE(a.most_racer_cars, 2u);
    EXPECT_EQ(a.script_mark, 1u);
    EXPECT_GT(a.opened, 20u);
    EXPECT_GT(a.closed, 23u);
    EXPECT_TRUE(a.symmetric);
    EXPECT_EQ(a.live_lists, 3600u);
    const Outcome b = race<Scripted>(true, true);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.bytes, b.bytes);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
