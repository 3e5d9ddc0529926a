// The mission manager's small routines: its flag byte, the key chosen from
// the key table, the test of a key's race count, the race table's category
// files (slot B loaded, slot A released), the racers' car-id marks, the
// racer summary list's accessors and a car's place and last-place test.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;
using kit::Tail;

namespace mission {
inline constexpr u32 kSlotA = 0x836350, kSlotB = 0x836360, kSlotBRecords = 0x836370;
inline constexpr u32 kSlotIndex = 0, kSlotData = 4, kSlotState = 8;
inline constexpr u32 kSlotEmpty = 1;
// Texts of the game image: the race table's category, slot B's category and file.
inline constexpr u32 kRaceCategory = 0x5C1D6C, kSlotBCategory = 0x5C1D78, kSlotBFile = 0x5C1D8C;
inline constexpr u32 kRaceRecordSize = 68;
inline constexpr u32 kKeys = 0x67E710, kKey = 0x67E6B8, kCountedKey = 0x67E6A4, kCountLimit = 0x67E6A8;
inline constexpr u32 kFlagByte = 0x8363A4;
inline constexpr u32 kSummary = 0x8361C0, kSummaryCount = 0x83639C;
inline constexpr u32 kPlayMode = 0x780258, kLanRace = 4;
inline constexpr u32 kCarParticipant = 0x10, kCarPlace = 0xC36, kCarLanIndex = 0x1054;

// Callees outside the set.
inline constexpr u32 kCategoryRecords = 0x4F1A90, kCategoryCount = 0x4F1BA0, kCategoryLoad = 0x4F12A0,
                     kDelete = 0x580C38, kLanRank = 0x45A2B0;
// Routines of the set not written yet: their calls leave the set.
inline constexpr u32 kMarkCarIds = 0x477250, kRacerCount = 0x4774A0, kLanRacing = 0x4579D0;
}  // namespace mission

// 0x495810: the mission flag byte.
template <class S>
Al F_495810(Ctx<S>& k, u32 value) {
    k.w8(mission::kFlagByte, value & 0xFF);
    return {static_cast<u8>(value & 0xFF)};
}

// 0x495840: the key of entry i of the key table becomes the selected key
// (the index unchecked, as the game has it); ECX the key.
template <class S>
u32 F_495840(Ctx<S>& k, u32 i) {
    using namespace mission;
    const u32 key = k.r32(kKeys + 4 * i);
    k.w32(kKey, key);
    k.c.ecx = key;
    return i;
}

// 0x495990: 1 when the race table holds more races of the counted key than
// the limit; ECX past the last record, EDX the count.
template <class S>
u32 F_495990(Ctx<S>& k) {
    using namespace mission;
    const u32 records = k.external(kCategoryRecords, kRaceCategory, kSlotA);
    const u32 n = k.external(kCategoryCount, kRaceCategory, kSlotA);
    const u32 key = k.r32(kCountedKey);
    u32 count = 0;
    for (u32 i = 0; i < n; ++i)
        if (k.r32(records + kRaceRecordSize * i) == key) ++count;
    k.c.ecx = records + kRaceRecordSize * n;
    k.c.edx = count;
    return count > k.r32(kCountLimit) ? 1 : 0;
}

// 0x496130: category file slot B loaded, and its category's records.
template <class S>
u32 F_496130(Ctx<S>& k) {
    using namespace mission;
    k.w32(kSlotB + kSlotState, kSlotEmpty);
    k.external(kCategoryLoad, kSlotBFile, kSlotB, 0u, 0u);
    const u32 records = k.external(kCategoryRecords, kSlotBCategory, kSlotB);
    k.w32(kSlotBRecords, records);
    return records;
}

// 0x4961B0: category file slot A released: its data block freed, the slot empty.
template <class S>
u32 F_4961b0(Ctx<S>& k) {
    using namespace mission;
    const u32 data = k.r32(kSlotA + kSlotData);
    k.w32(kSlotA + kSlotIndex, 0);
    const u32 eax = k.external(kDelete, data);
    k.w32(kSlotA + kSlotData, 0);
    k.w32(kSlotA + kSlotState, kSlotEmpty);
    return eax;
}

// 0x4961E0: the racers' car-id marks, which 0x477250 makes over the
// caller's own stack.
template <class S>
Tail F_4961e0(Ctx<S>& k) {
    return k.template jump<mission::kMarkCarIds>();
}

// 0x496300: entry i of the racer summary list, 0 at or past its count.
template <class S>
u32 F_496300(Ctx<S>& k, u32 i) {
    using namespace mission;
    return i < k.r32(kSummaryCount) ? kSummary + 4 * i : 0;
}

// 0x496380: the racer summary list emptied.
template <class S>
void F_496380(Ctx<S>& k) {
    k.w32(mission::kSummaryCount, 0);
}

// 0x496410: a car's place, 0 for first; in a LAN race its participant's rank.
template <class S>
u32 F_496410(Ctx<S>& k, u32 car) {
    using namespace mission;
    if (k.r32(kPlayMode) == kLanRace) return k.external(kLanRank, k.r8(car + kCarParticipant)) & 0xFF;
    return k.r8(car + kCarPlace);
}

// 0x496460: 1 when the car is last: its place against the racers' count,
// or in a LAN race its participant's rank against the racing participants.
template <class S>
Al F_496460(Ctx<S>& k, u32 car) {
    using namespace mission;
    if (k.r32(kPlayMode) == kLanRace) {
        const u32 rank = k.external(kLanRank, k.r32(car + kCarLanIndex)) & 0xFF;
        const u32 m = k.template call<kLanRacing>();
        return {static_cast<u8>(m - 1 == rank ? 1 : 0)};
    }
    const u32 m = k.template call<kRacerCount>();
    return {static_cast<u8>(m - 1 == k.r8(car + kCarPlace) ? 1 : 0)};
}

}  // namespace vlrx86::body
