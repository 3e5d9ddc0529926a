// The shared spawn table of the race events: the single-record append, the
// run filler that spreads a run of objects evenly along the road, the list
// walkers each event kind starts its request with, and the driver that opens
// each entry's race object as a course event near the player and closes it
// once the player has gone past.
#pragma once

#include "bridge/checked_convert.h"
#include "translated/routines/events/event_kinds.h"

namespace vlrx86::body {

namespace spawn {
inline constexpr u32 kCount = 0x85B350, kTable = 0x85B358, kEntryBytes = 44, kRoom = 250;
// An entry and the single record it is made from share these offsets.
inline constexpr u32 kParam = 0x00, kPosition = 0x04, kRelative = 0x08, kExtra = 0x0C, kKind = 0x10, kSlot = 0x14,
                     kValue = 0x18, kStarted = 0x20;
inline constexpr u32 kRecordBytes = 44, kEnd = 0xFFFFFFFF;
// A run record.
inline constexpr u32 kRunBytes = 32, kRunCount = 0x00, kRunKind = 0x04, kRunValue = 0x08, kRunRelative = 0x0C,
                     kRunFirst = 0x10, kRunLast = 0x14, kRunFirstParam = 0x18, kRunLastParam = 0x1C;
// The request entry and its definition's lists.
inline constexpr u32 kBase = 0x00, kDefinition = 0x58;
inline constexpr u32 kShuttleRuns = 0x70, kObstacleRuns = 0x78, kObstacleRecords = 0x7C, kEventRuns = 0x74,
                     kEventRecords = 0x78;
// The driver's reads: the player car's road index, the event slots, the
// opened object's position in its work.
inline constexpr u32 kManagerCar = 0x7660, kCarIndex = 0x64, kOwner = 0x04;
inline constexpr u32 kWorks = 0x799B38, kWorkStride = 60, kStates = 0x79FB48, kFirstSlot = 32, kWorkPlace = 0x40;
inline constexpr i32 kNotOpened = -1, kFinished = -2;
inline constexpr u32 kWideKindA = 8, kWideKindB = 10, kNearKind = 9;
inline constexpr i32 kCloseMargin = 4, kWideMargin = 30, kOpenAhead = 50, kNearOpenAhead = 40;
inline constexpr u32 kRoadIndexOf = 0x43F370, kCloseSlot = 0x4401D0;
}  // namespace spawn

inline u32 spawn_entry_at(u32 i) {
    return spawn::kTable + spawn::kEntryBytes * i;
}
// A request's base road index, widened with its sign.
template <class S>
u32 spawn_base_of(Ctx<S>& k, u32 request) {
    return static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(request + spawn::kBase))));
}

// 0x5219B0: one entry appended from a single record; a full table refuses it.
template <class S>
void F_5219b0(Ctx<S>& k, u32 record, u32 base) {
    using namespace spawn;
    const u32 n = k.r32(kCount);
    if (static_cast<i32>(n) >= static_cast<i32>(kRoom)) return;
    const u32 e = spawn_entry_at(n);
    k.w32(e + kParam, k.r32(record + kParam));
    u32 position = k.r32(record + kPosition);
    if (k.r32(record + kRelative) != 0) position += base;
    k.w32(e + kPosition, position);
    k.w32(e + kExtra, 0);
    k.w32(e + kKind, k.r32(record + kKind));
    k.w32(e + kSlot, static_cast<u32>(kNotOpened));
    k.w32(e + kValue, k.r32(record + kValue));
    k.w32(kCount, n + 1);
}

// 0x521A20: one run spread into `count` entries, evenly from its first
// position and parameter towards its last ones. The steps are divided by
// the count before it is tested, as the game does.
template <class S>
void F_521a20(Ctx<S>& k, u32 run, u32 request) {
    using namespace spawn;
    using velora::driving::X87;
    const i32 n = static_cast<i32>(k.r32(run + kRunCount));
    const X87 param_step = (X87(k.rf(run + kRunLastParam)) - X87(k.rf(run + kRunFirstParam))) / X87(n);
    const i32 span = static_cast<i32>(k.r32(run + kRunLast) - k.r32(run + kRunFirst));
    const X87 position_step = X87(span) / X87(n);
    X87 p = X87(static_cast<i32>(k.r32(run + kRunFirst)));
    if (k.r32(run + kRunRelative) != 0) p = X87(static_cast<i32>(spawn_base_of(k, request))) + p;
    X87 q = X87(k.rf(run + kRunFirstParam));
    if (n <= 0) return;
    for (i32 i = 0; i < n; ++i) {
        const u32 count = k.r32(kCount);
        if (static_cast<i32>(count) >= static_cast<i32>(kRoom)) return;
        const u32 e = spawn_entry_at(count);
        k.w32(e + kKind, k.r32(run + kRunKind));
        k.w32(e + kValue, k.r32(run + kRunValue));
        k.w32(e + kSlot, static_cast<u32>(kNotOpened));
        k.w32(e + kPosition, static_cast<u32>(velora::driving::truncate_or(p.value)));
        k.wf(e + kParam, q.stored());
        k.w32(e + kExtra, 0);
        q = q + param_step;
        p = p + position_step;
        k.w32(kCount, count + 1);
    }
}

// Every run of the list at `list_at` of the request's definition through the
// run filler; the list word is read again before each run.
template <class S>
void spawn_runs_from(Ctx<S>& k, u32 request, u32 list_at) {
    using namespace spawn;
    const u32 definition = k.r32(request + kDefinition);
    for (u32 i = 0;; ++i) {
        const u32 list = k.r32(definition + list_at);
        if (list == 0) return;
        const u32 run = list + kRunBytes * i;
        if (k.r32(run + kRunCount) == kEnd) return;
        k.template call_pops<0x521A20>(run, request);
    }
}

// Every single record of the list at `list_at` appended; the list word is
// read again before each record.
template <class S>
void spawn_records_from(Ctx<S>& k, u32 request, u32 list_at) {
    using namespace spawn;
    const u32 definition = k.r32(request + kDefinition);
    for (u32 i = 0;; ++i) {
        const u32 list = k.r32(definition + list_at);
        if (list == 0) return;
        const u32 record = list + kRecordBytes * i;
        if (k.r32(record + kPosition) == kEnd) return;
        k.template call_pops<0x5219B0>(record, spawn_base_of(k, request));
    }
}

// 0x50EE20: the shuttle targets' runs.
template <class S>
void F_50ee20(Ctx<S>& k, u32 request) {
    spawn_runs_from(k, request, spawn::kShuttleRuns);
}

// 0x50AFB0: the obstacles' runs.
template <class S>
void F_50afb0(Ctx<S>& k, u32 request) {
    spawn_runs_from(k, request, spawn::kObstacleRuns);
}

// 0x5114F0: the obstacles' single records.
template <class S>
void F_5114f0(Ctx<S>& k, u32 request) {
    spawn_records_from(k, request, spawn::kObstacleRecords);
}

// 0x510F70: an event's single records.
template <class S>
void F_510f70(Ctx<S>& k, u32 request) {
    spawn_records_from(k, request, spawn::kEventRecords);
}

// 0x510FC0: an event's runs.
template <class S>
void F_510fc0(Ctx<S>& k, u32 request) {
    spawn_runs_from(k, request, spawn::kEventRuns);
}

// The player car's road index, read afresh at every test.
template <class S>
i32 spawn_player_index(Ctx<S>& k, u32 manager) {
    return static_cast<std::int16_t>(k.r16(k.r32(manager + spawn::kManagerCar) + spawn::kCarIndex));
}

// 0x521AE0: once a frame, each entry's object opened as a course event once
// the player is near it and closed once the player has gone past both the
// entry and the object; an entry passed before it was ever opened is still
// opened, and a finished one never again.
template <class S>
void F_521ae0(Ctx<S>& k, u32 self, u32) {
    using namespace spawn;
    if (static_cast<i32>(k.r32(kCount)) <= 0) return;
    const u32 manager = k.r32(self + kOwner);
    for (u32 i = 0; static_cast<i32>(i) < static_cast<i32>(k.r32(kCount)); ++i) {
        const u32 e = spawn_entry_at(i);
        const u32 kind = k.r32(e + kKind);
        const i32 position = static_cast<i32>(k.r32(e + kPosition));
        const i32 slot = static_cast<i32>(k.r32(e + kSlot));
        if (spawn_player_index(k, manager) > static_cast<i32>(static_cast<u32>(position) + kCloseMargin) && slot >= 0) {
            const u32 work = k.r32(kWorks + kWorkStride * static_cast<u32>(slot));
            const i32 object = static_cast<i32>(k.external(kRoadIndexOf, work + kWorkPlace) & 0xFFFF);
            const i32 limit = object + (kind == kWideKindA || kind == kWideKindB ? kWideMargin : kCloseMargin);
            if (spawn_player_index(k, manager) > limit) {
                k.external(kCloseSlot, static_cast<u32>(slot));
                k.w32(e + kSlot, static_cast<u32>(kFinished));
            }
        }
        const i32 ahead = kind == kNearKind ? kNearOpenAhead : kOpenAhead;
        if (spawn_player_index(k, manager) <= static_cast<i32>(static_cast<u32>(position) - static_cast<u32>(ahead)) ||
            static_cast<i32>(k.r32(e + kSlot)) != kNotOpened)
            continue;
        for (u32 j = 0; j < kRoom; ++j) {
            if ((k.r8(kStates + kFirstSlot + j) & 3) != 0) continue;
            const u32 records = k.template call<0x4F03E0>(0u);
            if (records == 0) continue;
            k.template method<0x520E60>(e, records + 40 * j);
            k.template call<0x4F0D70>(j, 0u);
            k.w32(e + kSlot, kFirstSlot + j);
            k.w32(e + kStarted, 0);
            break;
        }
    }
}

}  // namespace vlrx86::body
