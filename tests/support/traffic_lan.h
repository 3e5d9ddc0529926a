// Network cars on the contact course: the player and n - 1 LAN cars, each
// with its LAN slot, one newest state in its history and the road answered
// flat; a tick runs every LAN car's control 0x4A60D0 and the network
// contact pass 0x4F9EA0 through the LAN-car entry.
#pragma once

#include <cstdint>

#include "support/traffic_contact.h"
#include "traffic/traffic_wrappers.h"

namespace velora::test_support {

struct LanCars : ContactCourse {
    u32 kCars;
    static u32 work(u32 k) { return k == 0 ? kPlayer : car(k - 1); }
    explicit LanCars(u32 cars) : kCars(cars) {
        block(0x7D8000, 0x1000);
        block(0x7DD000, 0x16000);
        block(0x850000, 0x1000);
        memory.put32(0x780258, 4);
        memory.put32(0x78026C, 16);
        memory.put32(0x680AD4, kCars);
        memory.put32(0x7F1938, 100);
        memory.putf(0x628064, 0.5f);
        memory.putf(0x62806C, 1.0f);
        memory.putf(0x6282C0, 10430.378f);
        memory.putf(0x6280E8, 0.5f);  // the LAN car correction's across blend
        memory.putf(0x628254, 9.58738e-5f);
        // Model 0's shape: a flat geometry for the settling.
        memory.put32(0x650500, 0x650800);
        memory.put32(0x650800, 0x650900);
        memory.put32(0x650900, 0x650C00);
        for (u32 s = 0; s < 32; ++s) memory.put8(0x79FB48 + s, s >= 8 + kCars ? 0 : 2);
        for (u32 k = 0; k < kCars; ++k) {
            const u32 w = work(k);
            memory.put32(w + 0x1054, k);
            for (u32 at : {3540u, 2792u, 3168u}) memory.put32(w + at, 410);
            memory.put8(w + 16, static_cast<std::uint8_t>(k));
            putv(w + 20, 4.0f + 3.0f * static_cast<float>(k), 0.0f, 10.0f * static_cast<float>(k));
            const u32 history = 0x7EE240 + 2304 * k;
            for (u32 r = 0; r < 64; ++r) memory.put32(history + 36 * r, 0x7FFF);
            memory.put32(history + 36 * 3, 99);
            memory.putf(history + 36 * 3 + 4, 4.0f + 3.0f * static_cast<float>(k));
            memory.putf(history + 36 * 3 + 8, 10.0f * static_cast<float>(k) + 1.0f);
            memory.putf(history + 36 * 3 + 16, 1.0f);
            memory.put32(history + 36 * 3 + 32, static_cast<u32>(10 * k) << 8);
        }
        answers[0x43ED20] = [this](const platform::PcRaceCall& c) {
            memory.put32(c.args[3], 0xFFFFFFFFu);
            memory.put32(c.args[5], 0);
            return 0u;
        };
        answers[0x43E3B0] = [this](const platform::PcRaceCall& c) {
            memory.putf(c.args[0] + 20, 0.0f);
            putv(c.args[0] + 24, 0.0f, 1.0f, 0.0f);
            putv(c.args[0] + 36, -4.0f, 0.0f, 0.0f);
            putv(c.args[0] + 48, 4.0f, 0.0f, 0.0f);
            putv(c.args[0] + 60, -4.0f, 0.0f, 1.0f);
            putv(c.args[0] + 72, 4.0f, 0.0f, 1.0f);
            return 1u;
        };
        for (u32 x86 : {0x4A4010u, 0x504E70u, 0x4A2400u, 0x4A2910u, 0x4A2EE0u, 0x44BDD0u})
            if (answers.find(x86) == answers.end()) answer(x86, 0);
    }
    void tick() {
        for (u32 k = 1; k < kCars; ++k) {
            u32 result = 0;
            const u32 args[1] = {work(k)};
            platform::traffic_network_call(race, 0x4A60D0, 0, args, 1, result);
        }
        u32 result = 0;
        platform::traffic_network_call(race, 0x4F9EA0, 0, nullptr, 0, result);
    }
};

}  // namespace velora::test_support
