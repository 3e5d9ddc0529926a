// Where the LAN racers stand: the race entry table's route agreement, the
// oldest state clock, the recent-states and all-done questions, the shared
// version, the ranks by finish, course position and route progress, the
// race message queue, and the once-a-frame upkeep of the own entry with the
// handling of players who went silent. The versus flag decides whether
// silence drops a player.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "translated/routines/lan_race/lan_race_entries.h"
#include "translated/routines/lan_race/lan_race_results.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_standing {
using lan_entries::race_entry;
inline constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kOwnIndex = 0x7DD138, kVersusFlag = 0x850B04,
                     kSession = 0x7D68AC;
inline constexpr u32 kRouteWord = 868, kRouteLength = 872, kSharedValue = 880, kSharedCounter = 884;
inline constexpr u32 kPlayerRecord = 0, kPlayerId = 4, kJoined = 8, kName = 11, kStateClock = 36, kEchoClock = 40,
                     kRouteClock = 44, kPlayerRoute = 48, kPlayerRouteLength = 52, kFinishClock = 56,
                     kFinishTime = 60, kCourse = 64, kVersion = 68, kVersionValue = 72, kVersionClock = 76,
                     kRaceWord = 80, kHeardClock = 84, kDone = 88, kCourseCopy = 90, kDistance = 96,
                     kProgress = 100, kReportedProgress = 104;
// Ranks: outside a LAN race the table's byte answers.
inline constexpr u32 kRaceState = 0x78026C, kGameMode = 0x780258, kRankTable = 0x7DF118, kNoProgress = 0x619A34,
                     kRankedState = 16, kUnsettled = 0xFFFFFFFF;
// Race message queue.
inline constexpr u32 kQueue = 0x7EE070, kSlotSize = 24, kSlots = 16, kHead = 384, kTail = 388, kShowTimer = 392,
                     kNameWidth = 396, kTextWidth = 400, kQueued = 404, kShowTicks = 240, kSlotName = 4,
                     kSlotEnd = 20;
inline constexpr u32 kFont = 0x42CA60, kStyle = 0x42C360, kText = 0x465EB0, kFontNumber = 9, kStyleWord = 256;
// The frame: states, race variant, car works and the callees.
inline constexpr u32 kRacing = 16, kRacingToo = 18, kClockOnly = 32, kVariant = 0x78024C, kCarWorks = 0x799D18,
                     kOwnHistory = 0x7DF350, kStateSize = 36, kBlockBytes = 144;
inline constexpr u32 kCarCourseRecord = 104, kCarCourse = 608, kCarInto = 4140;
inline constexpr u32 kFarScale = 0x6281E8, kNearScale = 0x59DCCC;
inline constexpr u32 kRaceWordOf = 0x495800, kRecordValue = 0x44C940, kSendBlock = 0x4F5340, kPing = 0x4F5B90,
                     kSendProgress = 0x4F5C70, kCloseEvent = 0x4401D0, kFirstEventSlot = 8;
inline constexpr u32 kStateLeaving = 6, kTextLeft = 972, kTextLost = 1153, kSilence = 255, kSessionAsks = 7,
                     kSessionHost = 92, kSessionPlayerState = 8;
inline constexpr u32 kAsker = 0x659930;

template <class S>
bool live(Ctx<S>& k, u32 e) {
    return (k.template method<0x456670>(e) & 0xFF) != 0;
}

// A record's route progress as ranks read it: none unless live, the
// reported one where the own working-out has nothing.
template <class S>
float progress(Ctx<S>& k, u32 e) {
    if (!lan_entries::entry_connected(k, e)) return 0.0f;
    const float a = k.rf(e + kProgress);
    return a == k.rf(kNoProgress) ? k.rf(e + kReportedProgress) : a;
}
}  // namespace lan_standing

// ---- Records and standing queries -------------------------------------------------

// 0x455A90: the car's reset timer restarted at 1800 frames.
template <class S>
u32 F_455a90(Ctx<S>& k, u32 car) {
    k.w8(car + 3505, 0);
    k.w16(car + 3512, 0);
    k.w16(car + 3514, 1800);
    k.c.ecx = 0;
    return car;
}

// 0x456720: the race's route, and each entry's, set to a word; its length
// is the first stage field marked 2.
template <class S>
u32 F_456720(Ctx<S>& k, u32 table, u32 word) {
    using namespace lan_standing;
    const u32 length = lan_results::first_two(word);
    const u32 n = k.r32(table);
    for (u32 i = 0; i < n; ++i) {
        const u32 e = race_entry(table, i);
        k.w32(e + kRouteClock, 0);
        k.w32(e + kPlayerRoute, word);
        k.w32(e + kPlayerRouteLength, length);
    }
    k.w32(table + kRouteWord, word);
    k.w32(table + kRouteLength, length);
    return length;
}

// 0x459BB0: the oldest state clock among the live entries, the clock when
// none is live.
template <class S>
u32 F_459bb0(Ctx<S>& k, u32 table) {
    using namespace lan_standing;
    u32 oldest = k.r32(kClock);
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 e = race_entry(table, i);
        if (live(k, e) && k.r32(e + kStateClock) < oldest) oldest = k.r32(e + kStateClock);
    }
    return oldest;
}

// 0x459C30: the race takes a live entry's longer route once every live
// state has caught up with the clock it was taken at.
template <class S>
u32 F_459c30(Ctx<S>& k, u32 table) {
    using namespace lan_standing;
    u32 word = k.r32(table + kRouteWord), length = k.r32(table + kRouteLength);
    const u32 oldest = k.template method<0x459BB0>(table);
    u32 taken = oldest;
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 e = race_entry(table, i);
        if (!live(k, e)) continue;
        const u32 at = k.r32(e + kRouteClock);
        if (at <= oldest && length < k.r32(e + kPlayerRouteLength) && at <= taken) {
            word = k.r32(e + kPlayerRoute);
            length = k.r32(e + kPlayerRouteLength);
            taken = at;
        }
    }
    k.w32(table + kRouteLength, length);
    k.w32(table + kRouteWord, word);
    return table;
}

// 0x4569D0: whether every live entry's state is within h frames of the
// clock; only windows of 0 and below are asked. The limit wraps early in
// a race, as the game's does.
template <class S>
kit::Al F_4569d0(Ctx<S>& k, u32 table, u32 h) {
    using namespace lan_standing;
    if (static_cast<i32>(h) >= 1) return {0};
    const u32 limit = k.r32(kClock) + h;
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 e = race_entry(table, i);
        if (live(k, e) && k.r32(e + kStateClock) < limit) return {0};
    }
    return {1};
}

// 0x456870: whether every live entry is done.
template <class S>
kit::Al F_456870(Ctx<S>& k, u32 table) {
    using namespace lan_standing;
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 e = race_entry(table, i);
        if (live(k, e) && k.r8(e + kDone) != 1) return {0};
    }
    return {1};
}

// 0x4568E0: the highest shared version a live entry knows, its value into
// *p, taken into the own entry when it is newer; a raise counts the local
// version up and lifts v by one.
template <class S>
kit::Al F_4568e0(Ctx<S>& k, u32 table, u32 v, u32 p, u32 raise) {
    using namespace lan_standing;
    if (raise != 0) {
        const u32 c = k.r32(table + kSharedCounter) + 1;
        k.w32(table + kSharedCounter, c);
        k.w32(table + kSharedValue, k.r32(p));
        if (v < c) v = v + 1;
    }
    u32 when = k.r32(kClock);
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 e = race_entry(table, i);
        if (!live(k, e) || !(v < k.r32(e + kVersion))) continue;
        k.w32(p, k.r32(e + kVersionValue));
        v = k.r32(e + kVersion);
        when = k.r32(e + kVersionClock);
    }
    const u32 own = race_entry(table, k.r8(kOwnIndex));
    if (k.r32(own + kVersion) >= v) return {0};
    k.w32(own + kVersion, v);
    k.w32(own + kVersionValue, k.r32(p));
    k.w32(own + kVersionClock, when);
    return {1};
}

// 0x4F53B0: the versus flag, in AL.
template <class S>
kit::Al F_4f53b0(Ctx<S>& k) {
    return {k.r8(lan_standing::kVersusFlag)};
}

// ---- Ranks ----------------------------------------------------------------------------

// 0x459D10: a player's rank by finish time, by course position once done
// without one, behind the others once dropped; unsettled (-1) while a live
// state is older than its finish or while it races on.
template <class S>
u32 F_459d10(Ctx<S>& k, u32 table, u32 i) {
    using namespace lan_standing;
    const u32 r = race_entry(table, i);
    const u32 finish = k.r32(r + kFinishClock);
    if (k.template method<0x459BB0>(table) < finish) return kUnsettled;
    // The game compares the count and the record numbers as signed words:
    // a negative count holds no record, and no record stands before -1.
    const std::int32_t n = static_cast<std::int32_t>(k.r32(table));
    const std::int32_t self = static_cast<std::int32_t>(i);
    u32 ahead = 0;
    if (finish != 0) {
        const u32 time = k.r32(r + kFinishTime);
        for (std::int32_t j = 0; j < n; ++j) {
            const u32 o = race_entry(table, static_cast<u32>(j));
            if (k.r32(o + kFinishClock) == 0) continue;
            const u32 t = k.r32(o + kFinishTime);
            if (t < time || (t == time && j < self)) ++ahead;
        }
        return ahead;
    }
    if (k.r8(r + kDone) != 0) {
        const u32 course = k.r32(r + kCourse);
        for (std::int32_t j = 0; j < n; ++j) {
            const u32 o = race_entry(table, static_cast<u32>(j));
            const u32 c = k.r32(o + kCourse);
            if (k.r32(o + kFinishClock) != 0 || c > course || (c == course && j < self)) ++ahead;
        }
        return ahead;
    }
    if (live(k, r)) return kUnsettled;
    for (std::int32_t j = 0; j < n; ++j)
        if (j < self || (j > self && live(k, race_entry(table, static_cast<u32>(j))))) ++ahead;
    return ahead;
}

// 0x459E10: a racing player's rank by route progress; done players stand
// ahead, and a done player itself is ranked by finish.
template <class S>
u32 F_459e10(Ctx<S>& k, u32 table, u32 i) {
    using namespace lan_standing;
    const u32 r = race_entry(table, i);
    if (k.r8(r + kDone) != 0) return k.template method<0x459D10>(table, i);
    const float u = progress(k, r);
    u32 ahead = 0;
    for (u32 j = 0; j < k.r32(table); ++j) {
        const u32 e = race_entry(table, j);
        const float a = progress(k, e);
        if (u < a || k.r8(e + kDone) != 0 || (a == u && j < i)) ++ahead;
    }
    return ahead;
}

// 0x45A2B0: the rank of a position: the rank table's byte outside a race
// ranked from the entries (the upper bytes of EAX those of the position),
// 0 outside the LAN modes.
template <class S>
u32 F_45a2b0(Ctx<S>& k, u32 i) {
    using namespace lan_standing;
    if (k.r32(kRaceState) != kRankedState) return (i & 0xFFFFFF00u) | k.r8(kRankTable + i);
    const u32 mode = k.r32(kGameMode);
    if (mode != 3 && mode != 4) return 0;
    if ((k.template method<0x456870>(kTable) & 0xFF) != 0) return k.template method<0x459D10>(kTable, i);
    return k.template method<0x459E10>(kTable, i);
}

// ---- Race messages and the race frame --------------------------------------------------

// 0x459AA0: a message (text id and a 16-byte name) queued, the oldest
// dropped when the queue is full; the widths measured in the race's font.
template <class S>
u32 F_459aa0(Ctx<S>& k, u32 q, u32 id, u32 name) {
    using namespace lan_standing;
    if (k.r32(q + kQueued) == kSlots) {
        k.w32(q + kHead, (k.r32(q + kHead) + 1) % kSlots);
        k.w32(q + kShowTimer, kShowTicks);
        k.w32(q + kQueued, kSlots - 1);
    }
    const u32 slot = q + kSlotSize * k.r32(q + kTail);
    k.w32(slot, id);
    for (u32 o = 0; o < 16; o += 4) k.w32(slot + kSlotName + o, k.r32(name + o));
    k.w8(slot + kSlotEnd, 0);
    k.external(kFont, kFontNumber);
    k.external(kStyle, kStyleWord);
    k.w32(q + kNameWidth, k.template call<0x42C370>(slot + kSlotName));
    const u32 text = k.external(kText, k.r32(q + kSlotSize * k.r32(q + kHead)));
    k.w32(q + kTextWidth, k.template call<0x42C370>(text));
    k.w32(q + kTail, (k.r32(q + kTail) + 1) % kSlots);
    const u32 count = k.r32(q + kQueued);
    if (count == 0) {
        k.w32(q + kShowTimer, kShowTicks);
        k.w32(q + kQueued, 1);
    } else {
        k.w32(q + kQueued, count + 1);
    }
    return k.r32(q + kQueued);
}

// 0x459F60: each player gone silent is handled once: a message queued, in
// a versus race a goodbye where the rules allow one, its car's event
// closed (never the local car's), its joined flag cleared.
template <class S>
u32 F_459f60(Ctx<S>& k, u32 table) {
    using namespace lan_standing;
    for (u32 i = 0; i < k.r32(table); ++i) {
        const u32 r = race_entry(table, i);
        if (lan_entries::entry_connected(k, r) || k.r8(r + kJoined) != 1) continue;
        k.c.ecx = kAsker;
        if ((k.template call<0x4164F0>() & 0xFF) == 1) {
            // An entry whose id no session player holds names no record
            // (as the connected test takes it): no state of 6 to read.
            const u32 player = k.r32(r + kPlayerRecord);
            const u32 state = player != 0 ? k.r32(player + kSessionPlayerState) : 0;
            k.template method<0x459AA0>(kQueue, state == kStateLeaving ? kTextLeft : kTextLost, r + kName);
        }
        const u32 session = k.r32(kSession);
        if (session != 0 && (k.template call<0x4F53B0>() & 0xFF) != 0 &&
            static_cast<i32>(k.r32(kClock) - k.r32(r + kHeardClock)) >= static_cast<i32>(kSilence)) {
            if (i == 0) {
                // A session that names no host player has no one to leave.
                const u32 host = k.r32(session + kSessionHost);
                if (host != 0) k.template method<0x4F4CD0>(host, 0u);
            } else if (k.r8(session + kSessionAsks) != 0) {
                const u32 player = k.r32(r + kPlayerRecord);
                if (player != 0 && k.r32(r + kPlayerId) == k.r16(player)) k.template method<0x4F4CD0>(player, 0u);
            }
        }
        for (u32 j = 0; j < k.r32(table); ++j) {
            if (!lan_entries::car_names(k, j, i)) continue;
            if (j != 0) k.external(kCloseEvent, j + kFirstEventSlot);
            break;
        }
        k.w8(r + kJoined, 0);
    }
    return k.r32(table);
}

// 0x45A0C0: the LAN race frame: the silent players handled, the own entry
// stamped with the clock, its course position, race word and distance
// byte, the local states handed over every fourth frame and the progress
// every 32nd, and the clock advanced by one. Outside the racing states
// only the clock and the stamps move (with the ping every fourth frame).
// An own index past the table's eight entries (a start list that did not
// name this copy leaves it at 0xFF) writes no entry, as the native frame
// does: the game would write past the table.
template <class S>
void F_45a0c0(Ctx<S>& k) {
    using namespace lan_standing;
    const u32 s = k.r32(kRaceState);
    if (s == kClockOnly) {
        k.w32(kClock, k.r32(kClock) + 1);
        return;
    }
    const u32 own = k.r8(kOwnIndex);
    const bool listed = own < lan_entries::kEntryRoom;
    const auto stamp = [&](u32 t) {
        if (!listed) return;
        const u32 r = race_entry(kTable, own);
        k.w32(r + kEchoClock, t);
        k.w32(r + kStateClock, t);
        k.w32(r + kHeardClock, t);
    };
    if (s != kRacing && s != kRacingToo) {
        const u32 t = k.r32(kClock);
        stamp(t);
        if (t % 4 == 0) {
            k.external(kPing);
            k.w32(kClock, k.r32(kClock) + 1);
        } else {
            k.w32(kClock, t + 1);
        }
        return;
    }
    k.template method<0x459F60>(kTable);
    u32 t = k.r32(kClock);
    const u32 car = k.r32(kCarWorks);
    const u32 r = race_entry(kTable, own);
    stamp(t);
    if (listed) {
        k.w32(r + kCourse, k.r16(car + kCarCourse));
        k.w32(r + kRaceWord, k.external(kRaceWordOf));
    }
    const float v = static_cast<float>(static_cast<i32>(k.external(kRecordValue, k.r32(car + kCarCourseRecord))));
    const u32 g = k.r32(kVariant);
    // Variants past 4 have no scale: the game stores a byte it never
    // wrote there, 0 here.
    u32 distance = 0;
    if (g < 5) {
        using velora::driving::X87;
        const float scale = k.rf(g == 2 || g == 3 ? kFarScale : kNearScale);
        const X87 d = (X87(v) + X87(k.rf(car + kCarInto))) * X87(scale);
        k.fld(d.value);
        distance = k.template call_fpu<0x582194>() & 0xFF;
    }
    if (listed) {
        k.w8(r + kDistance, distance);
        k.w16(r + kCourseCopy, k.r16(car + kCarCourse));
    }
    t = k.r32(kClock);
    if (t % 4 == 0) {
        k.external(kSendBlock, kOwnHistory + kStateSize * ((t + 60) & 60), kBlockBytes, 0u, 0u);
        t = k.r32(kClock);
    }
    u32 next = t + 1;
    if (t % 32 == 0) {
        const float p =
            k.rf(car + kCarInto) +
            static_cast<float>(static_cast<i32>(k.external(kRecordValue, k.r32(car + kCarCourseRecord))));
        k.external(kSendProgress, p, own);
        next = k.r32(kClock) + 1;
    }
    k.w32(kClock, next);
}

}  // namespace vlrx86::body
