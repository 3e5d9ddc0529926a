// A race-score scene over a bare guest map: the score block and its tables,
// the event slots, the player's car work and a few cars, and the game's
// constants at their addresses; the race manager's routines answer from a
// table of the test's own.
#pragma once

#include <cstdint>

#include "traffic/frame_fixture.h"
#include "traffic/traffic_wrappers.h"

namespace velora::test_support {

struct ScoreScene {
    using u32 = std::uint32_t;
    static constexpr u32 kWorks = 0x20000000;
    static constexpr u32 kWorkBytes = 0x1100;
    FrameFixture f;

    ScoreScene() {
        f.block(0x799B30, 410 * 60);
        f.block(0x79FB48, 512);
        f.block(0x680AD4, 8);
        f.block(0x780240, 0x40);
        f.block(0x7D39F0, 4);
        f.block(0x842000, 0xC000);  // stage scores .. the score block
        f.block(0x686250, 0x20);
        f.block(0x7F2548, 5 * 68);
        f.block(0x628000, 0x400);
        f.block(0x5C68E0, 4);
        f.block(kWorks, kWorkBytes * 40);
        f.memory.putf(0x62812C, 1.0f / 60.0f);
        f.memory.putf(0x628064, 0.5f);
        f.memory.putf(0x6280C0, 2.0f);
        f.memory.putf(0x6282A4, 3.0f);
        f.memory.putf(0x6280B0, 4.0f);
        f.memory.putf(0x628244, 10.0f);
        f.memory.putf(0x5C68E0, 30.0f);
        f.memory.putf(0x628304, 100.0f);
        for (u32 a : {0x4957F0u, 0x4B00D0u, 0x4B00E0u, 0x44FE40u, 0x44FF10u, 0x55A930u, 0x450570u, 0x44C940u})
            f.answer(a, 0);
        f.answer(0x49B2D0, 100);
        f.answer(0x45A2B0, 0);
        // The player: slot 8, index 8, running, racing.
        car(8, 8);
        f.memory.put32(0x78026C, 16);
    }
    // A car work in slot `slot`, running, with index `index`.
    u32 car(u32 slot, u32 index) {
        const u32 w = work(slot);
        f.memory.put32(0x799B38 + 60 * slot, w);
        f.memory.put8(0x79FB48 + slot, 2);
        f.memory.put32(w, index);
        return w;
    }
    static u32 work(u32 slot) { return kWorks + kWorkBytes * slot; }
    u32 player() const { return work(8); }
    std::int32_t total(u32 index) const { return f.memory.i32(0x8447DC + 4 * index); }
    u32 line(u32 k, u32 offset) const { return f.memory.u32(0x8444C8 + 36 * k + offset); }
    u32 counter(u32 n) const { return f.memory.u32(0x84DF1C + 4 * (n - 1)); }
};

}  // namespace velora::test_support
