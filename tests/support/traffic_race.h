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

}  // namespace velora::test_support
