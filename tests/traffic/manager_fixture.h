// A bare frame with the traffic manager's guest blocks: event records, the
// traffic globals and racer records, the working copies, the image's course
// tables and 24 car works, with the set-up's calls answered 0.
#pragma once

#include <cstdint>

#include "traffic/frame_fixture.h"

namespace velora::test_support::manager {

using u32 = std::uint32_t;

constexpr u32 kRacers = 0x810000, kRanks = 0x810800, kKeys = 0x810C00;

inline u32 car(u32 k) { return 0x100000 + 0x1100 * k; }

struct Manager : velora::test_support::FrameFixture {
    Manager() {
        block(0x799000, 0x7000);   // event records and flags
        block(0x800000, 0x12000);  // traffic globals, racer block, racer records
        block(0x84B000, 0x2000);   // working copies of the course tables
        block(0x64E000, 0x1000);
        block(0x7F9000, 0x1000);
        block(0x680000, 0x1000);
        block(0x780000, 0x1000);
        block(0x6A5000, 0x3000);   // the image's course tables
        block(0x5B3000, 0x2000);
        block(0x5A2000, 0x1000);
        block(0x628000, 0x1000);
        block(0x100000, 0x1100 * 24);
        for (u32 k = 0; k < 24; ++k) memory.put32(0x799B38 + 60 * (8 + k), car(k));
        memory.put32(0x680AD4, 8);
        // Every course array is one end record.
        memory.put32(0x6A7000, 66);
        for (u32 i = 0; i < 66; ++i) memory.put32(0x6A6CE0 + 4 * i, 0x6A7000);
        for (u32 x86 : {0x44C990u, 0x456D60u, 0x499BA0u, 0x414040u, 0x406630u, 0x4962A0u, 0x4957F0u, 0x495B00u,
                        0x495B20u, 0x495800u, 0x44FF10u, 0x44FDF0u, 0x4B00D0u, 0x4B00E0u, 0x4A6CF0u})
            answer(x86, 0);
    }
};

}  // namespace velora::test_support::manager
