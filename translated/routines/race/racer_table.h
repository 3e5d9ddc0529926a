// The racer table: one 160-byte record per rival racer from the address at
// 0x80FB00, the per-race blocks that order them (order entries, slot
// entries and 8-byte entries, from the guest heap), the queries by index,
// race position and the marked current racer, and the marking of car models
// in a caller's byte array; the racers' start and release, the result
// snapshot and the rival value table.
#pragma once

#include <cstdint>

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace racers {
inline constexpr u32 kRecords = 0x80FB00, kCount = 0x80FB04, kValueRecord = 0x80FB0C, kOrderMode = 0x80FB18;
inline constexpr u32 kOrder = 0x80FB1C, kSlots = 0x80FB20, kSlotsMark = 0x80FB24, kPositions = 0x80FB2C;
inline constexpr u32 kPairs = 0x80FB30, kLeader = 0x64E190, kCurrent = 0x64E194, kOrderWord = 0x8037B8;
inline constexpr u32 kModelLists = 0x64E090, kListEntry = 8;
inline constexpr u32 kRecordSize = 160, kOrderSize = 20, kSlotSize = 28, kPairSize = 8;
inline constexpr u32 kOrderRacer = 16, kSlotByte = 16, kValueWord = 24, kListNumber = 36;
inline constexpr u32 kTakesPart = 84, kUnmarked = 92, kModelByte = 114;
inline constexpr u32 kMalloc = 0x580253, kFree = 0x580BC2;
inline constexpr u32 kStarted = 0x80FB14, kReleaseWord = 0x80FB28;
inline constexpr u32 kCarSlot = 76, kKeepsValue = 96, kValue = 32, kColourByte = 115, kRivalByte = 118;

// Start and release.
inline constexpr u32 kSetup = 0x47CF40, kRanks = 0x477510, kOrderPass = 0x477C90, kFirstAppearance = 0x47C8A0;
inline constexpr u32 kAttackOn = 0x4B00D0, kMissionOn = 0x4957F0, kReleaseCar = 0x4763D0;
inline constexpr u32 kSnapshotRoutine = 0x496320, kStoreValue = 0x505370, kCountRoutine = 0x477320,
                     kRecordRoutine = 0x477330, kToInteger = 0x582194;
inline constexpr u32 kTrafficCount = 0x680AD4, kCarWorks = 0x799D18, kFirstRacingSlot = 9;
inline constexpr u32 kSpeed = 452, kIntSpeed = 500, kWordA = 472, kWordB = 520;
inline constexpr u32 kRivalValues = 0x8514A4, kRivals = 6;
inline constexpr u32 kSnapshot = 0x8361C0, kSnapshotCount = 0x83639C, kSnapshotMost = 100, kSnapshotScale = 0x628168;

inline u32 record(u32 base, u32 i) { return base + kRecordSize * i; }
}  // namespace racers

// 0x477320: the racer count.
template <class S>
u32 F_477320(Ctx<S>& k) {
    return k.r32(racers::kCount);
}

// 0x477330: the record of racer i, unchecked; ECX the records' address.
template <class S>
u32 F_477330(Ctx<S>& k, u32 i) {
    const u32 base = k.r32(racers::kRecords);
    k.c.ecx = base;
    return racers::record(base, i);
}

// 0x4774A0: the number of race positions.
template <class S>
u32 F_4774a0(Ctx<S>& k) {
    return k.r32(racers::kPositions);
}

// 0x477350: the current racer's record, 0 while none is marked.
template <class S>
u32 F_477350(Ctx<S>& k) {
    const i32 current = static_cast<i32>(k.r32(racers::kCurrent));
    return current < 0 ? 0 : racers::record(k.r32(racers::kRecords), static_cast<u32>(current));
}

// 0x477DC0: the record of the racer at race position k (its low byte), 0
// past the positions or for an empty position.
template <class S>
u32 F_477dc0(Ctx<S>& k, u32 position) {
    using namespace racers;
    const u32 p = position & 0xFF;
    if (!(static_cast<i32>(p) < static_cast<i32>(k.r32(kPositions)))) return 0;
    const i32 m = static_cast<i32>(k.r32(k.r32(kOrder) + kOrderSize * p + kOrderRacer));
    return m < 0 ? 0 : record(k.r32(kRecords), static_cast<u32>(m));
}

// 0x46C810: the word +24 of the value record, -1 while none is set.
template <class S>
u32 F_46c810(Ctx<S>& k) {
    const u32 r = k.r32(racers::kValueRecord);
    return r == 0 ? 0xFFFFFFFFu : k.r32(r + racers::kValueWord);
}

// 0x476550: the slot entries, n + 1 of them, each byte +16 0xFF. A heap
// that cannot supply the block leaves the word 0 and writes no entry.
template <class S>
void F_476550(Ctx<S>& k) {
    using namespace racers;
    const i32 n = static_cast<i32>(k.r32(kCount));
    const u32 block = k.external(kMalloc, kSlotSize * static_cast<u32>(n) + kSlotSize);
    k.w32(kSlots, block);
    if (block != 0 && n >= 0)
        for (u32 e = 0; e <= static_cast<u32>(n); ++e) k.w8(block + kSlotByte + kSlotSize * e, 0xFF);
    k.w8(kSlotsMark, 0);
}

// 0x4774B0: no racer marked, no positions; the order entries and the
// 8-byte entries, n + 1 of each, uninitialised.
template <class S>
void F_4774b0(Ctx<S>& k) {
    using namespace racers;
    k.w32(kLeader, 0xFFFFFFFFu);
    k.w32(kCurrent, 0xFFFFFFFFu);
    k.w32(kPositions, 0);
    k.w32(kOrderWord, 0);
    k.w32(kOrder, k.external(kMalloc, kOrderSize * k.r32(kCount) + kOrderSize));
    k.w32(kPairs, k.external(kMalloc, kPairSize * k.r32(kCount) + kPairSize));
    k.w8(kOrderMode, 0);
}

// 0x477250: marks, in the byte array at p, the model of every racer that
// takes part and is not excluded.
template <class S>
void F_477250(Ctx<S>& k, u32 p) {
    using namespace racers;
    if (static_cast<i32>(k.r32(kCount)) <= 0) return;
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(kCount)); ++i) {
        const u32 r = record(k.r32(kRecords), i);
        if (k.r32(r + kTakesPart) != 0 && k.r32(r + kUnmarked) == 0) k.w8(p + k.r8(r + kModelByte), 1);
    }
}

// 0x477290: marks, in the byte array at p, the models of the model list
// that record q names; the number marked. A list that names a model below
// 0, which would mark a byte before the array, is refused before any is
// marked.
template <class S>
u32 F_477290(Ctx<S>& k, u32 p, u32 q) {
    using namespace racers;
    if (q == 0) return 0;
    const u32 g = k.r32(q + kListNumber);
    const u32 entry = kModelLists + kListEntry * g;
    if (static_cast<i32>(k.r32(entry + 4)) <= 0) return 0;
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(entry + 4)); ++i)
        if (static_cast<std::int8_t>(k.r8(k.r32(entry) + i)) < 0) k.fail("a model list names a model below 0");
    u32 marked = 0;
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(entry + 4)); ++i) {
        const i32 model = static_cast<std::int8_t>(k.r8(k.r32(entry) + i));
        k.w8(p + static_cast<u32>(model), 1);
        ++marked;
    }
    return marked;
}

// 0x505370: rival k's value, its bits as they are; EAX k.
template <class S>
u32 F_505370(Ctx<S>& k, u32 rival, u32 value) {
    k.w32(racers::kRivalValues + 4 * rival, value);
    return rival;
}

// 0x496320: the result snapshot, at most 100 racers: model, colour and the
// value scaled to 16 bits (the truncation's low half). EAX the entries.
template <class S>
u32 F_496320(Ctx<S>& k) {
    using namespace racers;
    using velora::driving::X87;
    const u32 n = k.template call<kCountRoutine>();
    k.w32(kSnapshotCount, n > kSnapshotMost ? kSnapshotMost : n);
    for (u32 i = 0; i < k.r32(kSnapshotCount); ++i) {
        const u32 r = k.template call<kRecordRoutine>(i);
        k.w8(kSnapshot + 4 * i, k.r8(r + kModelByte));
        k.w8(kSnapshot + 4 * i + 1, k.r8(r + kColourByte));
        k.fld((X87(k.rf(r + kValue)) * X87(k.rf(kSnapshotScale))).stored());
        k.w16(kSnapshot + 4 * i + 2, k.template call_fpu<kToInteger>());
    }
    return k.r32(kSnapshotCount);
}

namespace racers {
// The release of 0x47D970: the blocks freed, the snapshot taken in a
// mission, each kept rival value stored; a rival index past the six-entry
// table is skipped rather than written beyond it.
template <class S>
void release(Ctx<S>& k) {
    k.w32(kReleaseWord, 0);
    for (const u32 word : {kSlots, kOrder, kPairs}) {
        const u32 block = k.r32(word);
        if (block == 0) continue;
        k.external(kFree, block);
        k.w32(word, 0);
    }
    if ((k.external(kMissionOn) & 0xFF) != 0) (void)k.template call<kSnapshotRoutine>();
    if (k.r32(kRecords) != 0) {
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(kCount)); ++i) {
            const u32 r = record(k.r32(kRecords), i);
            if (k.r32(r + kKeepsValue) == 0) continue;
            const u32 rival = k.r8(r + kRivalByte);
            if (rival >= kRivals) continue;
            (void)k.template call<kStoreValue>(rival, k.r32(r + kValue));
        }
        k.external(kFree, k.r32(kRecords));
        k.w32(kRecords, 0);
        k.w32(kCount, 0);
    }
    k.w32(kStarted, 0);
    k.w32(kValueRecord, 0);
}
}  // namespace racers

// 0x47D950: the racer set-up, then the start: ranks, order and first
// appearance, the racing cars' speeds cleared (and two words set while the
// attack race is off), the table marked started.
template <class S>
void F_47d950(Ctx<S>& k, u32 a) {
    using namespace racers;
    k.external(kSetup, a, 1u);
    for (const u32 step : {kRanks, kOrderPass, kFirstAppearance, kRanks, kOrderPass, kRanks, kOrderPass}) k.external(step);
    if (static_cast<i32>(k.r32(kTrafficCount)) >= 2) {
        for (u32 s = kFirstRacingSlot; static_cast<i32>(s) < static_cast<i32>(k.r32(kTrafficCount) + car::kPlayerNumber);
             ++s) {
            if ((k.r8(car::kSlotFlags + s) & 3) == 0) continue;
            const u32 w = k.r32(kCarWorks + car::kSlotSize * (s - car::kPlayerNumber));
            k.wf(w + kSpeed, 0.0f);
            k.w32(w + kIntSpeed, 0);
            if ((k.external(kAttackOn) & 0xFF) == 0) {
                k.w32(w + kWordB, 1);
                k.w32(w + kWordA, 1);
            }
        }
    }
    k.w32(kStarted, 1);
}

// 0x47D970: the racer table released.
template <class S>
void F_47d970(Ctx<S>& k) {
    racers::release(k);
}

// 0x47DA40: every racer's car released first, then the table.
template <class S>
void F_47da40(Ctx<S>& k) {
    using namespace racers;
    if (static_cast<i32>(k.r32(kCount)) > 0)
        for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(kCount)); ++i) {
            const u32 slot = k.r32(record(k.r32(kRecords), i) + kCarSlot);
            if (slot != 0xFFFFFFFFu) k.external(kReleaseCar, slot);
        }
    release(k);
}

}  // namespace vlrx86::body
