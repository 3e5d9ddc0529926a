// A synthetic race block set for the navigation code: the navigation
// blocks, the race globals, the race manager, the object and participant
// tables, six car records and a course table, all mapped at their guest
// addresses over host storage.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "hud/navi_n.h"
#include "hud/navi_pub.h"
#include "race/sprani_draw.h"

namespace navi_test {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kCourse = 0x900000;
constexpr u32 kCars = 0xA00000;  // car k at kCars + 0x2000 k
constexpr u32 kWorks = 0xB00000;  // object work records, 0x80 bytes each
constexpr u32 kNone = 0xFFFFFFFFu;

inline u32 bits(float f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

struct Race {
    std::unique_ptr<NaviPubGlobals> globals = std::make_unique<NaviPubGlobals>();
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> owned;
    std::vector<RaceHudDraw> draws;
    std::vector<u32> sounds;
    SpraniGlobals sprani;
    NaviPubServices s;
    u32 stages = 0;

    void block(u32 guest, u32 length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    }
    static u32 car(u32 k) { return kCars + 0x2000 * k; }

    Race() {
        globals->map(memory);
        block(0x5C6C00, 1216);
        block(0x635F00, 0x100);
        block(0x656200, 0x100);
        block(0x680A00, 0x100);
        block(0x755100, 0x100);
        block(0x780000, 0x400);
        block(0x799B00, 0x4A00);
        block(0x79FB00, 0x200);
        block(0x7C2400, 0x100);
        block(0x7D2D00, 0xD00);
        block(0x7DE700, 0x100);
        block(0x7DF100, 0x100);
        block(0x80FB00, 0x1000);
        block(0x813700, 0x100);
        block(0x830300, 0x100);
        block(0x836100, 0x300);
        block(0x956B00, 0x100);
        block(kCourse, 0x2000);
        block(kCars, 0xC000);
        block(kWorks, 0x10000);
        // The course table with nothing cached, the default slot's value 99.
        memory.put32(0x635F2C, kNone);
        memory.put32(0x7D33BC, kCourse);
        memory.put32(0x7D2DF4, kCourse + 0x1F00);
        memory.put32(kCourse + 0x1F00, 99);
        // A current course record without a race-record stage override.
        memory.put32(0x7D3188, kCourse + 0x1E00);
        // Six participants in object slots 8-13; each car record is its
        // slot's work record and names its own slot.
        for (u32 k = 0; k < 6; ++k) {
            memory.put32(0x799B38 + 60 * (8 + k), car(k));
            memory.put32(car(k), 8 + k);
            memory.put8(car(k) + 0x10, static_cast<std::uint8_t>(k));
            memory.put8(0x7DF118 + k, static_cast<std::uint8_t>(5 - k));
        }
        memory.put32(0x78026C, 16);
        // Digit style 9: animated digits of sprite 0x2C0109, 10 pixels apart.
        memory.put32(0x5C6DF8 + 16 * 9, 0x2C0109);
        memory.put32(0x5C6DF8 + 16 * 9 + 4, 10);
        s.memory = &memory;
        s.draws = &draws;
        s.sounds = &sounds;
        s.sprani_globals = &sprani;
    }
    // A course record: stage id, its level and its course value.
    void stage(u32 id, u32 level, u32 value) {
        const u32 r = kCourse + 120 * stages;
        const u32 cell = kCourse + 0x1000 + 16 * stages;
        memory.put32(r + 4, id);
        memory.put32(r + 8, level);
        memory.put32(r + 20, cell);
        memory.put32(cell, value);
        memory.put32(0x7D33C4, ++stages);
    }
    // Puts the player (and every car) on stage `id`.
    void on_stage(u32 id) {
        for (u32 k = 0; k < 6; ++k) memory.put32(car(k) + 0x68, id);
    }
    void activate(u32 k, std::uint8_t count_byte) {
        memory.put8(0x79FB48 + 8 + k, 2);
        memory.put8(car(k) + 0x12, count_byte);
    }
    N n() { return N(s, memory); }
};

}  // namespace navi_test
