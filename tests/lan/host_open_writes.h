// What hosting a LAN game writes (host_open_431b10, reached from the LAN
// menu's host service), for rows whose call ends in it: the host settings
// record and the host listener's word +32 start in a pattern so that every
// word the hosting writes shows.
#pragma once

#include "bridge/pc_race_memory.h"
#include "lan/lan_state.h"
#include "support/guest_ranges.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velora::test_support {

inline constexpr std::uint32_t kHostSettings = 0x77FF90, kHostListener = 0x988ED4;

inline void pattern_host_open(platform::PcRaceMemory& m) {
    std::memset(m.at(kHostSettings, 88, true), 0xA5, 88);
    m.put32(kHostListener + 32, 0xA5A5A5A5);
}

// The LAN session made current; the settings record from the race setup
// record's signed bytes (total seats at least 2, the reserved ones at most
// one fewer, nothing taken) and its room text; the listener's word +32
// cleared and its kind 1 posted.
inline void host_open_writes(StatedWrites& w, const platform::PcRaceMemory& m) {
    const auto signed_byte = [&](std::uint32_t at) {
        return static_cast<std::uint32_t>(static_cast<std::int8_t>(m.u8(at)));
    };
    const std::int32_t total = std::max<std::int32_t>(static_cast<std::int32_t>(signed_byte(0x65A7B1)), 2);
    const std::int32_t reserved = std::min<std::int32_t>(static_cast<std::int32_t>(signed_byte(0x65A7B2)), total - 1);
    w.u32(platform::lan::kSessionWord, 0x98A650u);
    w.u32(kHostSettings + 0, static_cast<std::uint32_t>(total));
    w.u32(kHostSettings + 4, static_cast<std::uint32_t>(reserved));
    w.u32(kHostSettings + 8, 0);
    w.u32(kHostSettings + 12, 0);
    for (std::uint32_t i = 0; i < 13; ++i) w.u32(kHostSettings + 20 + 4 * i, signed_byte(0x65A7A4 + i));
    std::vector<std::uint8_t> room(16, 0);
    for (std::uint32_t i = 0; i < 16 && m.u8(0x65A7B8 + i) != 0; ++i) room[i] = m.u8(0x65A7B8 + i);
    w.writes().u8(kHostSettings + 16, 0).bytes(kHostSettings + 72, room);
    w.u32(kHostListener + 32, 0);
    w.u32(kHostListener + 4, 1);
}

}  // namespace velora::test_support
