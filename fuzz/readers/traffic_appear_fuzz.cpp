// Traffic appearance and placement on a small course whose section record,
// appear records and lane tables come from the input: a bounded number of
// appearance ticks and placements, after each of which the scratch stack
// and the matrix stack are back where they began. Faults are the routines'
// own refusals (unmapped reads, a missing answer, the endless lane walk);
// nothing else may happen.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

#include "support/traffic_course.h"

namespace {

using velora::test_support::LaneCourse;
using u32 = std::uint32_t;

constexpr u32 kPlayer = LaneCourse::kCarB, kRecords = 0x120000, kSection = 0x106800, kSlotWorks = 0x130000;
constexpr u32 kRecordCount = 16;

void copy_in(LaneCourse& c, u32 at, const std::uint8_t*& data, std::size_t& size, std::size_t n) {
    const std::size_t k = std::min(n, size);
    // One copy where the span lies in one block; byte by byte (the same
    // writes) where it crosses blocks.
    if (const velora::platform::PcRaceMemory::Region* r = k != 0 ? c.memory.find(at, k) : nullptr;
        r != nullptr && r->writable)
        std::memcpy(r->host + (at - r->base), data, k);
    else
        for (std::size_t i = 0; i < k; ++i) c.memory.put8(at + static_cast<u32>(i), data[i]);
    data += k;
    size -= k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LaneCourse c;
    c.block(0x110000, 0x40000);
    c.block(0x650000, 0x1000);
    c.block(0x799000, 0x8000);
    c.block(0x84C000, 0x1000);
    c.block(0x64D000, 0x2000);
    c.block(0x680000, 0x1000);
    c.block(0x780000, 0x1000);
    for (u32 x86 : {0x4874F0u, 0x43EB60u, 0x4F6E40u, 0x440180u, 0x4B00D0u, 0x5051D0u, 0x487570u, 0x4A2120u, 0x4A4010u,
                    0x4A20F0u, 0x49B2D0u, 0x455C10u, 0x44BE10u})
        c.answer(x86, 0);
    c.answer(0x4EFB90, kSection);
    c.answers[0x43E570] = [&c](const velora::platform::PcRaceCall& call) {
        c.memory.putf(call.args[0] + 84, 6.0f);
        return 1u;
    };
    c.memory.putf(0x628088, 1.0f);
    c.memory.put32(0x650500, 0x650F00);
    c.memory.put32(0x650F00, 0x650F10);
    c.memory.put32(0x650F10, 0x650C00);
    c.memory.put32(0x84CC18, 0x106900);
    c.memory.put32(0x64DEEC, 0x64D100);
    c.memory.put32(0x680AD4, 8);
    for (u32 s = 8; s < 32; ++s) c.memory.put32(0x799B38 + 60 * s, kSlotWorks + 0x1000 * (s - 8));
    c.memory.put32(0x799D18, kPlayer);
    c.position(kPlayer + 92, 0, 0, 20, 2, c.piece);
    c.memory.put16(kPlayer + 608, 100);
    c.memory.put32(0x80FB00, kRecords);
    c.memory.put32(0x80FB04, kRecordCount);

    // The input: the section record, the words of the course, the appear
    // records, then the lane tables from main lane 0 on.
    copy_in(c, kSection, data, size, 12);
    copy_in(c, 0x804388, data, size, 2);  // wrap length
    copy_in(c, 0x780258, data, size, 4);  // race variant
    copy_in(c, 0x78026C, data, size, 4);  // race state
    copy_in(c, kRecords, data, size, 160 * kRecordCount);
    copy_in(c, LaneCourse::kMain, data, size, 6 * 4144 + 12 * 1804);

    const u32 top = c.t.scratch;
    const std::int32_t depth = c.stack.depth;
    for (u32 tick = 0; tick < 4; ++tick) {
        for (u32 i = 0; i < kRecordCount; ++i) {
            const u32 r = kRecords + 160 * i;
            try {
                if (c.memory.i32(r + 76) >= 0 && c.memory.u32(r + 76) < 32) {
                    c.t.follow_477090(r);
                } else {
                    c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
                }
            } catch (const std::exception&) {
            }
            if (c.t.scratch != top || c.stack.depth != depth) __builtin_trap();
            if (c.calls.size() > 100000) __builtin_trap();  // bounded work
        }
        for (u32 lane = 0; lane < 12; ++lane) {
            c.position(LaneCourse::kOut, lane & 1, 100, static_cast<std::int16_t>(tick * 40), static_cast<std::uint8_t>(lane), c.piece);
            try {
                c.t.place_pose_470240(LaneCourse::kOut, LaneCourse::kOut + 0x40, LaneCourse::kOut + 0x60, LaneCourse::kOut + 0x80);
            } catch (const std::exception&) {
            }
            if (c.t.scratch != top || c.stack.depth != depth) __builtin_trap();
        }
    }
    return 0;
}
