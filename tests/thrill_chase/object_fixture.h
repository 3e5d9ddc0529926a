// Course object works over a bare guest map: the event table, the two
// placement lists and their base matrices, the type and size tables, the
// movables' parameter blocks and point tables and the game's constants; the
// event, allocation and ground routines answer from the test's own table.
#pragma once

#include <cstdint>
#include <cstring>

#include "thrill_chase/object_work.h"
#include "traffic/frame_fixture.h"

namespace velora::test_support {

struct ObjectScene {
    using u32 = std::uint32_t;
    static constexpr u32 kWorks = 0x20000000, kWorkBytes = 0x500;
    static constexpr u32 kFirstRecords = 0x21000000, kSecondRecords = 0x21100000;
    static constexpr u32 kAnimTable = 0x21200000;
    static constexpr u32 kListWords = 0x21300000, kViewRecord = 0x21400000;
    FrameFixture f;
    u32 event = 0, next_work = kWorks;
    std::vector<std::pair<u32, u32>> allocations;  // size, mode
    float ground = 7.5f;

    ObjectScene() {
        f.block(0x799B30, 410 * 60);
        f.block(0x79FB48, 512);
        f.block(0x599400, 0x100);
        f.block(0x5B4300, 0x100);
        f.block(kWorks, kWorkBytes * 64);
        f.block(kFirstRecords, 0x4000);
        f.block(kSecondRecords, 0x4000);
        f.block(kAnimTable, 0x100);
        f.block(0x84CEA0, 0xA60);  // set-up records .. the frame counter
        f.block(kListWords, 0x10);
        f.block(kViewRecord, 0x200);
        f.block(0x5C6F00, 0x100);
        f.block(0x5DA000, 0x400);  // first indexes, type and size tables
        f.block(0x7D2DA0, 64);
        f.block(0x7D3190, 64);
        f.block(0x681200, 0x600);  // 0x6812D0 and the ball shape at 0x681548
        f.block(0x5C3700, 0xA00);  // point tables, parameter blocks, constants
        f.block(0x628000, 0x400);
        f.block(0x619A00, 0x100);
        f.block(0x5A2900, 0x100);
        f.block(0x780228, 16);
        identity(0x7D2DA0, 100, 0, 0);
        identity(0x7D3190, 0, 0, 200);
        f.memory.putf(0x62806C, 1.0f);
        f.memory.putf(0x6280E4, 0.5f);
        f.memory.putf(0x5C3FE0, 1.25f);
        f.memory.putf(0x5C4044, 0.75f);
        f.memory.put32(0x5C4024, 0x3E800000);  // 0.25
        f.memory.putf(0x619A34, -999.0f);
        f.memory.putf(0x5A29EC, -998.0f);
        f.memory.putf(0x628260, 1.5707964f);
        f.memory.putf(0x5C4020, 0.0f);
        f.memory.put32(0x84D6CC, kListWords);  // list words point at the record bases
        f.memory.put32(0x84D6D0, kListWords + 4);
        f.memory.put32(kListWords, kFirstRecords);
        f.memory.put32(kListWords + 4, kSecondRecords);
        f.memory.put32(0x5DA050, 100);  // first list's first event
        f.memory.put32(0x5DA058, 282);
        f.answers[0x440B80] = [this](const platform::PcRaceCall&) { return event; };
        f.answers[0x440A60] = [this](const platform::PcRaceCall& c) {
            allocations.emplace_back(c.args[0], c.args[1]);
            const u32 w = next_work;
            next_work += kWorkBytes;
            return w;
        };
        f.answer(0x44BEC0, 0x7D3190);
        f.answers[0x43EB60] = [this](const platform::PcRaceCall& c) {
            f.memory.putf(c.args[1] + 4, ground);
            return 0u;
        };
    }
    void identity(u32 at, float x, float y, float z) {
        for (u32 i = 0; i < 16; ++i) f.memory.putf(at + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        f.putv(at + 48, x, y, z);
    }
    // Record n of a list: position, angles, type, work class, animation.
    u32 record(bool second, u32 n, float x, float y, float z, float ay, u32 type, u32 cls = 0, u32 anim = 0) {
        const u32 r = (second ? kSecondRecords : kFirstRecords) + 40 * n;
        f.putv(r, x, y, z);
        f.putv(r + 12, 0, ay, 0);
        f.memory.put32(r + 0x18, type);
        f.memory.put32(r + 0x20, cls);
        f.memory.put32(r + 0x24, anim);
        return r;
    }
    // A work for event slot `slot`, filled with a pattern.
    u32 work_of(u32 slot) {
        const u32 w = kWorks + kWorkBytes * (32 + slot % 32);
        for (u32 i = 0; i < kWorkBytes; ++i) f.memory.put8(w + i, 0xAA);
        f.memory.put32(0x799B38 + 60 * slot, w);
        return w;
    }
    float x(u32 at) const { return f.memory.f32(at); }
};

}  // namespace velora::test_support
