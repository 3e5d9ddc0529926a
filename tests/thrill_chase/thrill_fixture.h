// A Thrill Chase scene over a bare guest map: the mode work and request
// states, the event slots with the player and a few works, the passenger's
// robot work, the level records and the game's data the mode reads (quest
// bank, voice and animation tables, factors) at their addresses. The game
// routines answer from the test's own table; voice requests and sounds are
// logged in order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/service_hole.h"
#include "traffic/frame_fixture.h"
#include "traffic/traffic_wrappers.h"

namespace velora::test_support {

struct ThrillScene {
    using u32 = std::uint32_t;
    static constexpr u32 kWorks = 0x20000000;
    static constexpr u32 kWorkBytes = 0x1100;
    static constexpr u32 kRobotWork = 0x21000000;
    static constexpr u32 kDummyEntry = 0x5A94D8 + 41 * 320 * 2 + 0x100;
    FrameFixture f;
    // {sound, length, priority} of each voice asked for; sounds requested.
    std::vector<std::vector<u32>> voices;
    std::vector<u32> sounds;
    u32 level = 0;      // what 0x44C940 answers
    u32 race_over = 0;  // what 0x44FF10 answers

    // map_bank false leaves the quest banks to the installed image.
    explicit ThrillScene(bool map_bank = true) {
        driving::service_hole_reset_for_tests();
        f.block(0x799B30, 410 * 60);
        f.block(0x79FB48, 512);
        f.block(0x79F04C, 4);
        f.block(0x680AD4, 8);
        f.block(0x780220, 0x60);
        f.block(0x7D2690, 0x10);
        f.block(0x7D2DA0, 0x40);
        f.block(0x7D39F0, 4);
        f.block(0x7D3838, 0x20);
        f.block(0x7F1900, 0xE00);   // voice queue .. mode work .. level records
        f.block(0x7F2980, 0x10);
        f.block(0x7F89A0, 0x600);   // request states .. road frames, free room from 0x7F8E00
        f.block(0x800AF8, 56 * 10);  // pair records
        f.block(0x8037B0, 0xBB0);
        f.block(0x842100, 0x20);
        f.block(0x84CC18, 4);
        f.block(0x84DF00, 0x10);
        f.block(0x599440, 4);
        f.block(0x5A29D8, 8);
        if (map_bank) f.block(0x5A94D8, 41 * 320 * 2 + 0x100);  // both quest banks
        f.block(kDummyEntry, 16);
        f.block(0x5AFC40, 0x700);                 // grading tables and factors
        f.block(0x5C403C, 4);
        f.block(0x628000, 0x400);
        f.block(0x5E0AB8, 8);
        f.block(0x619A34, 4);
        f.block(0x63EE68, 0x20);
        f.block(0x644C28, 0x20);
        f.block(0x64A9E0, 0x40);
        f.block(0x64E08C, 4);
        f.block(kWorks, kWorkBytes * 310);
        f.block(kRobotWork, 0x100);
        f.memory.put32(0x79F04C, kRobotWork);
        f.answers[0x44C940] = [this](const platform::PcRaceCall&) { return level; };
        f.answers[0x44FF10] = [this](const platform::PcRaceCall&) { return race_over; };
        f.answers[0x44DC50] = [](const platform::PcRaceCall& c) { return c.args[0]; };
        f.answer(0x55A930, 0);
        f.answers[0x45BD30] = [this](const platform::PcRaceCall& c) {
            voices.push_back({c.args[0], c.args[1], c.args[2]});
            return 1u;
        };
        f.answers[0x424940] = [this](const platform::PcRaceCall& c) {
            sounds.push_back(c.args[0]);
            return 0u;
        };
        // The player: slot 8, running, racing, no contact partner.
        car(8);
        f.memory.put32(0x78026C, 16);
        f.memory.put32(player() + 0xDD4, 410);
        f.memory.put32(0x7F2428, 3);
        // A running request's entry, ending far ahead.
        f.memory.put32(0x7F2430, kDummyEntry);
        f.memory.put16(kDummyEntry + 2, 0x7FFF);
        for (u32 l = 0; l < 5; ++l) f.memory.put8(0x7F2548 + 68 * l, 0xFF);
        f.memory.putf(0x5A29D8, -3.5f);  // lower wrap limit
        f.memory.putf(0x5A29DC, 7.0f);   // wrap period
        f.memory.putf(0x6280C8, 3.5f);   // upper wrap limit
        f.memory.putf(0x5B0320, 0.25f);  // phase step
    }
    u32 car(u32 slot) {
        const u32 w = work(slot);
        f.memory.put32(0x799B38 + 60 * slot, w);
        f.memory.put8(0x79FB48 + slot, 2);
        return w;
    }
    static u32 work(u32 slot) { return kWorks + kWorkBytes * slot; }
    u32 player() const { return work(8); }
    std::int32_t total() const { return f.memory.i32(0x7F23C4); }
    void run(u32 x86, u32 a0 = 0) { platform::traffic_control_part(f.race, x86, a0, 0, 0); }
    static std::uint64_t holes(const char* name) { return driving::service_hole_count(name, "native rewrite"); }
    // A quest entry of bank 0.
    void entry(u32 quest, u32 n, std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d = 0,
               std::int16_t e = 0) {
        const u32 at = 0x5A94D8 + 320 * quest + 10 * n;
        const std::int16_t w[5] = {a, b, c, d, e};
        for (u32 k = 0; k < 5; ++k) f.memory.put16(at + 2 * k, static_cast<std::uint16_t>(w[k]));
    }
};

}  // namespace velora::test_support
