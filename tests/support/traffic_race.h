// The traffic course's 23 traffic cars run by the traffic manager: the
// manager's slot running in a race with traffic, and the game routines of
// its tick that no traffic routine answers given by the fixture (no
// rivals, no Thrill Chase, no random spawns unless a test opens them).
#pragma once

#include <cstdint>

#include "support/traffic_cars.h"
#include "traffic/traffic_wrappers.h"

namespace velora::test_support {

struct TrafficRace : Cars {
    TrafficRace() {
        block(0x64E000, 0x1000);
        // What the contact pass reads: no car in another's reach, no
        // contact target, a one-part box each.
        block(0x5E0000, 0x1000);
        block(0x6AC000, 0x1000);
        block(0x619000, 0x1000);
        memory.putf(0x5E0AB8, 0.01f);
        memory.putf(0x5E0AC0, -1000.0f);
        memory.putf(0x5A29E0, 5.0f);
        // The culling: a camera at z 100 looking down -z.
        block(0x5DA000, 0x1000);
        block(0x5C6000, 0x1000);
        memory.put32(0x79F574, 0x7F9800);
        matrix(0x7F9800 + 320, 0.0f, 0.0f, -100.0f);
        memory.putf(0x7F9800 + 180, 100.0f);
        memory.putf(0x7F9800 + 188, 1.0f);
        memory.putf(0x7F9800 + 192, 1000.0f);
        const struct {
            u32 at;
            float v;
        } constants[] = {{0x5DA2D4, -320.0f}, {0x6281C8, 320.0f}, {0x5C6FC8, -240.0f}, {0x6281CC, 240.0f},
                         {0x5B4350, 1e6f},    {0x628138, 100.0f}, {0x5B4354, 1000.0f}, {0x5B4358, 2000.0f},
                         {0x5B435C, 3000.0f}, {0x5B4360, 4000.0f}};
        for (const auto& k : constants) memory.putf(k.at, k.v);
        for (u32 level = 0; level < 5; ++level)
            memory.put16(0x650530 + 4 * level, static_cast<std::uint16_t>(500 - 100 * level));
        answer(0x44C520, static_cast<u32>(-14000));
        answers[0x43E6C0] = [this](const platform::PcRaceCall& call) {
            memory.putf(call.args[0] + 84, 20.0f);
            return 1u;
        };
        for (u32 k = 0; k < 24; ++k) {
            const u32 w = k == 0 ? kPlayer : car(k - 1);
            memory.put32(w + 0xDA0, 410);
            for (u32 at : {3540u, 2792u, 3168u}) memory.put32(w + at, 410);
            memory.put8(w + 0x335, 1);
            memory.putf(w + 0x338, 1.0f);
            memory.putf(w + 0x340, 2.0f);
            memory.putf(w + 0x344, -1.0f);
            memory.putf(w + 0x34C, -2.0f);
            memory.putf(w + 0x300, 1.0f);
        }
        memory.put32(0x780258, 1);
        memory.put32(0x78026C, 16);
        memory.put8(0x79FCCE, 2);
        memory.put32(0x680AD4, 1);
        memory.put32(0x64E08C, 0);
        for (u32 x86 : {0x4962A0u, 0x456D60u, 0x45C440u, 0x496390u, 0x4B00E0u, 0x44FF10u, 0x55A930u})
            answer(x86, 0);
        answer(0x4957F0, 1);
        // Closing a car's event stops its slot.
        answers[0x4401D0] = [this](const platform::PcRaceCall& c) {
            memory.put8(0x79FB48 + c.args[0], 0);
            return 0u;
        };
    }
    // One tick: the manager's control, then every car's control callback.
    void tick() {
        platform::traffic_control_47ec00(race);
        for (u32 i = 0; i < 23; ++i)
            if ((memory.u8(0x79FB48 + 9 + i) & 3u) == 2) platform::traffic_car_control_47e780(race, car(i));
    }
};

// The race with the player driving on (one course position every 20 ticks)
// and traffic let in: the density record allows ten random cars three
// positions apart, every course's script table (the game's 66) is empty
// unless a test writes one, and opening a car's event runs its set-up in the
// slot's own work, as the event control does.
struct TrafficSpawning : TrafficRace {
    TrafficSpawning() {
        answer(0x4957F0, 0);
        memory.put32(0x64E08C, 1);  // traffic on
        memory.put8(kSection + 4, 10);
        memory.put8(kSection + 5, 3);
        block(0x6A6000, 0x2000);
        for (u32 stage = 0; stage < 66; ++stage) memory.put32(0x6A6CE0 + 4 * stage, 0x6A7800);
        memory.put32(0x6A7800, 66);  // no scripted record: the end mark
        memory.put32(0x650900, 0x650C00);  // model 0's shape: flat, for the settling
        block(0x84B000, 0x1000);
        // The ground under a point, with the section and result words
        // optional as the query takes them.
        answers[0x43EB60] = [this](const platform::PcRaceCall& k) {
            if (k.args[0] == 0x100) {
                const float z = memory.f32(k.args[1] + 8);
                if (k.args[2] != 0) memory.put32(k.args[2], z < 0.0f ? 0u : z > 679.0f ? 679u : static_cast<u32>(z));
                if (k.args[4] != 0) memory.put32(k.args[4], 0);
            }
            return 0u;
        };
        answers[0x440110] = [this](const platform::PcRaceCall& c) {
            const u32 slot = c.args[0];
            memory.put8(0x79FB48 + slot, 2);
            memory.put32(0x799B38 + 60 * slot, car(slot - 9));
            platform::traffic_car_init(race, 0x4704A0, car(slot - 9));
            return 0u;
        };
        for (u32 x86 : {0x4874F0u, 0x455C10u, 0x455670u, 0x440BB0u, 0x4F6E40u, 0x4A5830u, 0x5051D0u, 0x487570u})
            if (answers.find(x86) == answers.end()) answer(x86, 0);
    }
    void drive(int t) {
        if (t % 20 != 19) return;
        memory.put16(kPlayer + 100, static_cast<std::uint16_t>(memory.u16(kPlayer + 100) + 1));
        memory.putf(kPlayer + 28, memory.f32(kPlayer + 28) + 1.0f);
    }
};

}  // namespace velora::test_support
