// Requests of kinds 9, 11 and 20 run for 600 frames over the traffic
// runtime: the traffic manager's tick with its 23 synthetic cars in the
// Thrill Chase mode (the traffic step keeps the pair and marker records),
// then the running request's check. Pairs, markers and scores are logged
// every 30 frames; two runs from the same set-up give the same log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/traffic_race.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::TrafficRace;
using u32 = std::uint32_t;

constexpr u32 kPairs = 0x800AF8, kMarkers = 0x8037C8, kRobot = 0x21000000;

struct RequestRun : TrafficRace {
    u32 kind;
    u32 seed = 12345;
    std::vector<u32> sounds, voices;

    explicit RequestRun(u32 k) : kind(k) {
        block(0x7F1900, 0xE00);  // the mode work
        block(0x7F89A0, 0x600);  // request states
        block(0x842100, 0x20);
        block(0x84DF00, 0x10);
        block(kRobot, 0x100);
        block(0x82F5F8, 164 * 4);
        block(0x41A4C8, 8);
        block(0x7D6834, 4);
        // The cars' model geometry (settle points at its origin): the traffic
        // settles marked and paired cars on the ground.
        memory.put32(0x650900, 0x650A00);
        memory.put32(0x79F04C, kRobot);
        memory.put32(0x82F5F8 + 164 * 0, 4);  // the passenger plays reactions
        memory.put32(0x780258, 2);             // the Thrill Chase mode
        memory.put32(0x64E08C, 1);             // traffic on: no car is sent away
        memory.put32(0x7F2428, kind);
        memory.put16(0x7F23D0, 3);  // kind 9: links required
        memory.put16(0x7F1CB8, 8);  // kind 11: markers required
        memory.put16(0x7F198E, 4);  // kind 20: hits required
        for (u32 m = 0; m < 32; ++m) memory.put32(kMarkers + 92 * m, 410);
        for (u32 p = 0; p < 10; ++p) {
            memory.put32(kPairs + 56 * p, 410);
            memory.put32(kPairs + 56 * p + 4, 410);
        }
        const struct {
            u32 at;
            float v;
        } constants[] = {
            {0x628148, 8.0f},   {0x5B0074, 120.0f}, {0x59943C, 7.0f},   {0x628194, 0.5f},  {0x62813C, 0.25f},
            {0x6280C0, 2.0f},   {0x5B4338, 3.0f},   {0x5B4334, 4.0f},   {0x5B4330, 5.0f},  {0x5B432C, 6.0f},
            {0x5B018C, 7.0f},   {0x5B4348, 0.1f},   {0x5B4344, 0.2f},   {0x5B4340, 0.3f},  {0x628064, 0.5f},
            {0x5B433C, 0.7f},   {0x6282C8, 0.9f},   {0x5B434C, 0.5f},   {0x6280C8, 3.14159274f},
            {0x5A29D8, -3.14159274f}, {0x5E0AB8, 1e-4f}, {0x5E0ABC, 1e-4f}, {0x5AFD24, 1000.0f}, {0x5B02DC, 500.0f},
            {0x5B3DC0, 0.0f},   {0x5B3DC4, 1.5f},   {0x5B3DC8, 1.0f},   {0x5B3DCC, 0.0f},  {0x5B3DD0, 1.5f},
            {0x5B3DD4, -1.0f},
        };
        for (const auto& c : constants) memory.putf(c.at, c.v);
        for (u32 k = 0; k < 16; ++k) memory.put8(0x5B3DB0 + k, static_cast<std::uint8_t>(k & 1));
        for (u32 k = 0; k < 3; ++k) memory.put32(0x5B02E0 + 4 * k, 300 + k);
        answers[0x45C440] = [this](const PcRaceCall&) { return kind; };
        answer(0x45D820, 1);  // held cars drive
        answer(0x45C450, 0);
        answer(0x45C460, 0x7FFF);
        answers[0x424940] = [this](const PcRaceCall& c) {
            sounds.push_back(c.args[0]);
            return 0u;
        };
        answers[0x45BD30] = [this](const PcRaceCall& c) {
            voices.push_back(c.args[0]);
            return 1u;
        };
        const auto draw = [this](const PcRaceCall&) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFFu;
        };
        answers[0x580F40] = draw;
        answers[0x44FE40] = draw;
        for (u32 i = 0; i < 23; ++i) memory.put8(0x79FB48 + 9 + i, 0);
        wave();
    }
    // Each car whose slot has closed opens again where the course set it up.
    // Every car is kept in the window ahead (bit 18); kind 20's cars, every
    // third one, are bound to the request.
    void wave() {
        for (u32 i = 0; i < 23; ++i) {
            if ((memory.u8(0x79FB48 + 9 + i) & 3u) != 0) continue;
            start(i);
            memory.put8(0x79FB48 + 9 + i, 2);
            memory.put32(car(i) + 0xC5C, 1u << 18 | (i % 3 == 0 ? 0x80000u : 0u));
        }
    }

    void frame(int t) {
        memory.put32(0x842110, static_cast<u32>(t));
        // The cars reach the course's end in about 120 frames: a new wave of
        // them every 150.
        if (t > 0 && t % 150 == 0) wave();
        // Kind 20: a bound car is hit and recovers for ten frames from frame 160.
        if (kind == 20) memory.put8(car(3) + 0xB6C, t >= 160 && t < 170 ? 1 : 0);
        tick();
        // Each running car's placement matrix, as its display would leave it:
        // unturned, at the car's point.
        for (u32 i = 0; i < 23; ++i) {
            if ((memory.u8(0x79FB48 + 9 + i) & 3u) != 2) continue;
            const u32 w = car(i);
            matrix(w + 176, memory.f32(w + 20), memory.f32(w + 24), memory.f32(w + 28));
        }
        const u32 check = kind == 9 ? 0x45EFB0 : kind == 11 ? 0x45F180 : 0x4626E0;
        velora::platform::traffic_control_part(race, check, 0, 0, 0);
    }
    std::string state() const {
        std::ostringstream o;
        o << std::hex;
        for (u32 p = 0; p < 10; ++p)
            if (memory.u32(kPairs + 56 * p) != 410)
                o << 'p' << memory.u32(kPairs + 56 * p) << '-' << memory.u32(kPairs + 56 * p + 4) << ':'
                  << memory.u32(kPairs + 56 * p + 48) << ',' << static_cast<int>(memory.u8(kPairs + 56 * p + 53))
                  << static_cast<int>(memory.u8(kPairs + 56 * p + 54)) << ' ';
        o << 'm' << memory.u32(0x8037B4);
        for (u32 m = 0; m < 32; ++m)
            if (memory.u32(kMarkers + 92 * m) != 410)
                o << ' ' << memory.u32(kMarkers + 92 * m) << '@' << memory.u32(kMarkers + 92 * m + 48);
        o << " s" << memory.u32(0x7F8AFC) << " a" << memory.u32(0x804384) << '\n';
        return o.str();
    }
};

struct Outcome {
    std::string log;
    u32 most_pairs = 0, most_marked = 0, sounds = 0, voices = 0;
    bool whole = true;
    std::int32_t score = 0;
};

Outcome run(u32 kind) {
    RequestRun r(kind);
    Outcome o;
    for (int t = 0; t < 600; ++t) {
        r.frame(t);
        u32 pairs = 0;
        for (u32 p = 0; p < 10; ++p) pairs += r.memory.u32(kPairs + 56 * p) != 410;
        o.most_pairs = std::max(o.most_pairs, pairs);
        o.most_marked = std::max(o.most_marked, r.memory.u32(0x8037B4));
        // What the checks read stays whole: a kept pair no longer apart than
        // the longest pair distance, classes 0..6; one marker record per
        // marked running car, as counted.
        for (u32 p = 0; p < 10; ++p) {
            const u32 rec = kPairs + 56 * p;
            if (r.memory.u32(rec) == 410) continue;
            o.whole = o.whole && r.memory.f32(rec + 44) <= 8.0f && r.memory.u8(rec + 53) <= 6 &&
                      r.memory.u8(rec + 54) <= 6;
        }
        u32 records = 0;
        for (u32 m = 0; m < 32; ++m) {
            const u32 slot = r.memory.u32(kMarkers + 92 * m);
            if (slot == 410) continue;
            ++records;
            o.whole = o.whole && slot >= 9 && slot < 32 && (r.memory.u8(0x79FB48 + slot) & 3u) == 2 &&
                      (r.memory.u32(r.memory.u32(0x799B38 + 60 * slot) + 0xC5C) & 0x20000u) != 0;
        }
        o.whole = o.whole && records == r.memory.u32(0x8037B4);
        if (t % 30 == 29) o.log += r.state();
    }
    EXPECT_EQ(r.t.scratch, 0x7FFC4000u);
    EXPECT_EQ(r.stack.depth, 0);
    o.sounds = static_cast<u32>(r.sounds.size());
    o.voices = static_cast<u32>(r.voices.size());
    o.score = r.memory.i32(0x7F8AFC);
    for (u32 v : r.sounds) o.log += "sound " + std::to_string(v) + '\n';
    for (u32 v : r.voices) o.log += "voice " + std::to_string(v) + '\n';
    return o;
}

TEST(RequestRun, KindNineLinksOverTheTraffic) {
    const Outcome a = run(9), b = run(9);
    EXPECT_EQ(a.log, b.log);
    EXPECT_TRUE(a.whole);
    EXPECT_EQ(a.most_pairs, 10u);
    EXPECT_EQ(a.most_marked, 0u);
}

TEST(RequestRun, KindElevenMarkersOverTheTraffic) {
    const Outcome a = run(11), b = run(11);
    EXPECT_EQ(a.log, b.log);
    EXPECT_TRUE(a.whole);
    EXPECT_EQ(a.most_pairs, 0u);
    EXPECT_GE(a.most_marked, 20u);
}

TEST(RequestRun, KindTwentyHitsOverTheTraffic) {
    const Outcome a = run(20), b = run(20);
    EXPECT_EQ(a.log, b.log);
    EXPECT_TRUE(a.whole);
    EXPECT_EQ(a.most_pairs, 0u);
    EXPECT_EQ(a.most_marked, 0u);
    EXPECT_LT(a.score, 0) << "the hit car's recovery frames counted";
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
