// The LAN race entry rows that only the bulk set holds a translation of, as
// twin cases over the race entry table, the race clock, the state lags and
// the history slot: a peer's race state payload (0x457210) taken into the
// sender's entry and history ring, as the race progress reader hands it
// on. Read by the race progress twin table (tests/lan/) and by the race
// family's differential target and its seeds.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test::lan_race_progress_cases {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;

inline constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kLags = 0x7DF334, kSlot = 0x7F1954, kRings = 0x7EE240,
                     kRingSize = 2304, kStateSize = 36, kPayload = twin(0x400);
inline constexpr u32 kOwnId = 4, kSenderId = 8, kFrame = 300, kNow = 500, kSlotBefore = 8;

inline u32 entry(u32 i) { return kTable + 4 + 108 * i; }
inline void put(std::vector<u8>& b, std::size_t at, u32 v, int n = 4) {
    for (int k = 0; k < n; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<u8>(v >> (8 * k));
}

// A 60-byte payload (no optional block) stamped kFrame: four states whose
// heading rates lie on either side of the 16 bits' top bit, the second's
// top byte with bit 4 set (which the reader clears), the newest position
// and a heading with its top bit set, a lag of -2, a progress of 0x010203
// and state byte 0x21.
inline std::vector<u8> payload() {
    std::vector<u8> m(60, 0);
    put(m, 0, kFrame);
    const std::uint16_t halves[4][2] = {{0x3C00, 0xBC00}, {0x0001, 0}, {0x4A00, 0x3800}, {0, 0x0123}};
    const std::uint16_t rates[4] = {5, 0x8001, 0xFFFF, 0x7FFF};
    const u8 tops[4] = {0x01, 0x10, 0x00, 0x81};
    for (u32 j = 0; j < 4; ++j) {
        const std::size_t g = 4 + 10 * j;
        put(m, g, halves[j][0], 2);
        put(m, g + 2, halves[j][1], 2);
        put(m, g + 4, rates[j], 2);
        m[g + 6] = static_cast<u8>(0x11 * (j + 1));
        m[g + 7] = static_cast<u8>(0x22 + j);
        m[g + 8] = static_cast<u8>(0x33 + j);
        m[g + 9] = tops[j];
    }
    put(m, 44, std::bit_cast<u32>(12.5f));
    put(m, 48, std::bit_cast<u32>(-7.25f));
    put(m, 52, 0x9000, 2);
    m[54] = 0xFE;
    m[55] = 0x03, m[56] = 0x02, m[57] = 0x01;
    m[58] = 0x21;
    m[59] = 0;
    return m;
}

// The own entry (index 0) and the sender's (index 1), the sender's heard
// at `peer_clock`; each names a player record of the scratch block.
inline TwinBytes entries(u32 peer_clock) {
    std::vector<u8> table(888, 0);
    put(table, 0, 2);
    const u32 ids[2] = {kOwnId, kSenderId};
    for (u32 i = 0; i < 2; ++i) {
        const std::size_t e = 4 + 108 * i;
        put(table, e, twin(0x100 + 0x80 * i));
        put(table, e + 4, ids[i]);
        put(table, e + 8, 1);
    }
    put(table, 4 + 108 + 36, peer_clock);
    TwinBytes t = TwinBytes::raw(kTable, table);
    t.resolved = true;
    return t;
}

// The sender's four history records as the payload fills them: stamps
// kFrame - 4 to kFrame - 1, each heading rate its 16 bits unsigned, the
// flag bit and the course word with bit 28 cleared; the newest's position
// and heading as sent.
inline std::vector<TwinBytes> ring_expected() {
    std::vector<TwinBytes> out;
    const float rates[4] = {5.0f, 32769.0f, 65535.0f, 32767.0f};
    const u32 words[4] = {0x01332211, 0x00342322, 0x00352433, 0x81362544};
    for (u32 k = 0; k < 4; ++k) {
        const u32 r = kRings + kRingSize * 1 + kStateSize * ((kSlotBefore + k) & 63);
        out.push_back(TwinBytes::words(r, {kFrame - 4 + k}));
        out.push_back(TwinBytes::words(r + 24, {std::bit_cast<u32>(rates[k]), words[k] >> 24 & 1, words[k]}));
    }
    const u32 newest = kRings + kRingSize * 1 + kStateSize * ((kSlotBefore + 3) & 63);
    out.push_back(TwinBytes::words(newest + 4, {std::bit_cast<u32>(12.5f), std::bit_cast<u32>(-7.25f)}));
    out.push_back(TwinBytes::words(newest + 20, {std::bit_cast<u32>(36864.0f)}));
    out.push_back(TwinBytes::words(kLags, {0, 3}));
    out.push_back(TwinBytes::words(kSlot, {kSlotBefore + 4}));
    return out;
}

inline std::vector<TwinCase> race_entry_cases() {
    std::vector<TwinCase> c;
    const std::vector<TwinBytes> state = [] {
        std::vector<TwinBytes> s;
        s.push_back(TwinBytes::raw(kPayload, payload()));
        s.push_back(TwinBytes::words(twin(0x100), {kOwnId, 0, 3}));
        s.push_back(TwinBytes::words(twin(0x180), {kSenderId, 0, 3}));
        s.push_back(TwinBytes::words(kClock, {kNow}));
        s.push_back(TwinBytes::raw(kLags, std::vector<u8>(24, 0)));
        s.push_back(TwinBytes::words(kSlot, {kSlotBefore}));
        return s;
    }();
    // A newer state: the ring and the entry (its echo clock the frame less
    // the lag, heard now, the state byte, the progress's high 16 bits).
    {
        TwinCase t{"a 60-byte state from the sender's entry", 0x457210, 0, {kPayload, 60, kSenderId}, state, {}, 0, 0, 12,
                   {}};
        t.placed.push_back(entries(200));
        t.expected = ring_expected();
        t.expected.push_back(TwinBytes::words(entry(1) + 36, {kFrame, kFrame + 2}));
        t.expected.push_back(TwinBytes::words(entry(1) + 80, {0, kNow}));
        t.expected.push_back(TwinBytes::raw(entry(1) + 90, {0x02, 0x01, 0, 0, 0, 0, 0x21}));
        t.bulk = true;
        c.push_back(t);
    }
    // A state no newer than the entry's: the ring and the lag only.
    {
        TwinCase t{"a stale 60-byte state from the sender's entry", 0x457210, 0, {kPayload, 60, kSenderId}, state, {},
                   0, 0, 12, {}};
        t.placed.push_back(entries(kFrame));
        t.expected = ring_expected();
        t.expected.push_back(TwinBytes::words(entry(1) + 36, {kFrame, 0}));
        t.expected.push_back(TwinBytes::words(entry(1) + 80, {0, 0}));
        t.bulk = true;
        c.push_back(t);
    }
    return c;
}

}  // namespace velora::test::lan_race_progress_cases
