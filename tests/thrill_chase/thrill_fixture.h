// A Thrill Chase scene over a bare guest map: the mode work and request
// states, the event slots with the player and a few works, the passenger's
// robot work, the level records and the game's data the mode reads (quest
// bank, voice and animation tables, factors) at their addresses. The game
// routines answer from the test's own table; voice requests and sounds are
// logged in order, and the screen's routines (sprites, 2D draws, event
// set-ups and closes) leave one line each in the screen log.
#pragma once

#include <bit>
#include <cstdint>
#include <map>
#include <sstream>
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
    static constexpr u32 kView = 0x21100000;
    std::ostringstream screen;
    u32 next_handle = 100;
    std::map<u32, u32> status;   // sprite handle -> what 0x428880 answers
    u32 scene_frames = 4;        // what 0x429780 answers
    u32 frame_step = 1, route = 2, split = 0;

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
        // The screen's tables and records.
        f.block(0x5A9240, 0x20);
        f.block(0x5A91B0, 0x10);
        f.block(0x5A9380, 0x158);    // banner scenes, animations, reactions, flight kinds
        f.block(0x5AFB00, 0x140);    // width profiles
        f.block(0x5A4600, 0x10);
        f.block(0x5C21E0, 0x40);     // grade pictures
        f.block(0x5E0AC0, 0x100);    // head offsets
        f.block(0x655B58, 4);
        f.block(0x64AAD8, 120 * 8);  // escort tables
        f.block(0x79F574, 4);
        f.block(kView, 0x400);
        f.block(0x804360, 0x40);
        f.block(0x84CEA0, 52 * 40);  // the gate objects' set-up records
        f.block(0x84D8F0, 4);
        f.memory.put32(0x79F574, kView);
        screen_answers();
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
    void line(const char* what, const platform::PcRaceCall& c) {
        screen << what << std::hex;
        for (u32 i = 0; i < c.count; ++i) screen << " " << c.args[i];
        screen << std::dec;
    }
    // A sprite placing's matrix as the guest holds it: scale x, y and the
    // translation.
    void matrix_line(u32 at) {
        screen << " [" << f.memory.f32(at) << " " << f.memory.f32(at + 20) << " @ " << f.memory.f32(at + 48) << ","
               << f.memory.f32(at + 52) << "]";
    }
    void screen_answers() {
        for (u32 x86 : {0x428460u, 0x428320u})
            f.answers[x86] = [this](const platform::PcRaceCall& c) {
                screen << "create " << std::hex << c.address;
                line("", c);
                screen << " -> " << next_handle << "\n";
                return next_handle++;
            };
        const std::pair<u32, const char*> plain[] = {
            {0x4285A0, "release"}, {0x428800, "speed"},  {0x428940, "colour"}, {0x428770, "first word"},
            {0x440110, "open"},    {0x4401D0, "close"},  {0x429530, "sprite"}, {0x4295D0, "icon"},
            {0x4BC990, "text"},    {0x450380, "stage key"}};
        for (const auto& [x86, what] : plain)
            f.answers[x86] = [this, what = what](const platform::PcRaceCall& c) {
                line(what, c);
                if (c.address == 0x4BC990) screen << " '" << text(c.args[3]) << "'";
                screen << "\n";
                return 0u;
            };
        f.answers[0x4287B0] = [this](const platform::PcRaceCall& c) {
            screen << "place " << c.args[0];
            matrix_line(c.args[1]);
            screen << "\n";
            return 0u;
        };
        f.answers[0x4289E0] = [this](const platform::PcRaceCall& c) {
            line("sprite3d", c);
            matrix_line(c.args[2]);
            screen << "\n";
            return 0u;
        };
        f.answers[0x428880] = [this](const platform::PcRaceCall& c) { return status[c.args[0]]; };
        f.answers[0x4294C0] = [this](const platform::PcRaceCall& c) {
            f.memory.putf(c.args[1], 8.0f);
            f.memory.putf(c.args[2], 4.0f);
            return 0u;
        };
        f.answers[0x429780] = [this](const platform::PcRaceCall& c) {
            f.memory.put32(c.args[2], scene_frames);
            return 0u;
        };
        f.answers[0x43FA00] = [this](const platform::PcRaceCall&) { return frame_step; };
        f.answers[0x451350] = [this](const platform::PcRaceCall&) { return route; };
        f.answers[0x450250] = [](const platform::PcRaceCall& c) { return c.args[0] + 1; };
        f.answers[0x44F0F0] = [this](const platform::PcRaceCall&) { return split; };
        f.answers[0x45C440] = [this](const platform::PcRaceCall&) { return f.memory.u32(0x7F2428); };
    }
    std::string text(u32 at) const {
        std::string s;
        for (u32 k = 0; k < 64 && f.memory.u8(at + k) != 0; ++k) s += static_cast<char>(f.memory.u8(at + k));
        return s;
    }
    std::string take_screen() {
        std::string s = screen.str();
        screen.str("");
        return s;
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
