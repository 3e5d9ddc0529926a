// What race event kinds 1 to 15 share: the gate every step passes before it
// acts, the destructor pair, the traffic entry list walks, the shared event
// table's entry reset, and the small steps several kinds repeat (the end
// score, the progress added per course distance, the speed record override).
#pragma once

#include "bridge/checked_convert.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/events/race_event_objects.h"

namespace vlrx86::body {

namespace evk {
// The manager's words the kinds read and write.
inline constexpr u32 kActive = 0x80, kAnnounced = 0x194, kOverride = 0x19C, kBadMove = 0x758C, kGoodMove = 0x7590,
                     kSubPartShown = 0x75F4, kStarted = 0x7644, kTrafficHeld = 0x7658, kMovedThisFrame = 0x7664,
                     kPlayer = 0x7660, kProgress = 0x7690, kProgressBefore = 0x7694;
// The active event record.
inline constexpr u32 kStart = 0x00, kEnd = 0x02, kPhase = 0x08, kResult = 0x24, kMeasure = 0x28, kPenalty = 0x2C,
                     kScore = 0x34, kEndWordA = 0x40, kEndWordB = 0x4C, kEndWordC = 0x50, kEndWordD = 0x54,
                     kData = 0x58, kEndFirst = 0x5C, kEndSecond = 0x60;
inline constexpr u32 kResultScored = 6;
// The player car work.
inline constexpr u32 kCarStop = 0x5C, kCarPosition = 0x64, kCarSpeed = 0x1C4, kCarSpeedometer = 0x1F8,
                     kCarPasses = 0x32A;
// Event data: the speed record copy and its settings.
inline constexpr u32 kDataRecord = 0x10, kDataRunA = 0x1E, kDataRunB = 0x2C, kDataTail = 0x54, kDataEntries = 0x5C,
                     kDataSpeed = 0x64, kDataBound = 0x66;
inline constexpr u32 kSpeedRuns = 7, kSpeedRecordBytes = 70;
// The shared event table.
inline constexpr u32 kTableCount = 0x85B350, kTable = 0x85B358, kEntrySize = 44;
inline constexpr u32 kEntryType = 0x10, kEntrySlot = 0x14;
inline constexpr u32 kSlotDone = 0xFFFFFFFE;
// Event works and their open bytes.
inline constexpr u32 kWorks = 0x799B38, kWorkSize = 60, kOpen = 0x79FB48, kPlayerWork = 8, kFirstOther = 9,
                     kLastWork = 31;
// The traffic entry list.
inline constexpr u32 kListEntrySize = 20, kListLimit = 100, kListStop = 0x08, kListFlags = 0x0A, kListMark = 0x0B;
// Game image words.
inline constexpr u32 kFullProgress = 0x6ADDC4, kRampMax = 0x62806C, kHalf = 0x628064, kEndFactor = 0x5B4354,
                     kDeduction = 0x628284, kSpeedUnits = 0x5B0170, kLengthUnit = 0x6280F0, kLengthUnitB = 0x5B43B8;
// Callees outside the set.
inline constexpr u32 kVoice = 0x45BD30, kFace = 0x487D90, kFaceRelease = 0x487DD0, kSpeedRecord = 0x4F0030,
                     kInstallRecord = 0x4EF870, kSound = 0x424940, kClose = 0x4401D0, kBaseMethod = 0x49A650,
                     kRand = 0x580F40, kSprite = 0x4295D0, kSceneTiming = 0x429780;
// The navigation voice pick's tables, its last accepted index and the
// timer it draws from.
inline constexpr u32 kVoicesA = 0x5EA254, kVoicesB = 0x5EA268, kLastVoiceIndex = 0x85B32C, kTimerValue = 0x4AF500;
// Phases.
inline constexpr u32 kStartFrame = 1, kApproach = 2, kEntered = 3, kInside = 4, kLeft = 5;
}  // namespace evk

// The object's manager, its active event, the event's data record and the
// player car work, once the gate holds.
struct EventScene {
    u32 manager, event, data, car;
};

// The gate every kind's step and display pass: the manager, its active event
// with a data record of this object's kind, and a player car.
template <class S>
bool event_gate(Ctx<S>& k, u32 self, EventScene& s) {
    using namespace evk;
    s.manager = k.r32(self + revt::kOwner);
    if (s.manager == 0) return false;
    s.event = k.r32(s.manager + kActive);
    if (s.event == 0) return false;
    s.data = k.r32(s.event + evk::kData);
    if (s.data == 0) return false;
    s.car = k.r32(s.manager + kPlayer);
    if (s.car == 0) return false;
    return k.r32(s.data) == k.r32(self + revt::kKind);
}

template <class S>
u32 event_phase(Ctx<S>& k, const EventScene& s) {
    return k.r32(s.event + evk::kPhase);
}

// The course distance the player car made this frame.
template <class S>
float progress_step(Ctx<S>& k, u32 manager) {
    return k.rf(manager + evk::kProgress) - k.rf(manager + evk::kProgressBefore);
}

// The event progress for a distance, in proportion to the event's length in
// course positions (a zero length divides by zero, as the game does).
template <class S>
void add_distance_progress(Ctx<S>& k, u32 event, float unit, float step) {
    using namespace evk;
    const i32 length = static_cast<i32>(static_cast<std::int16_t>(k.r16(event + kEnd))) -
                       static_cast<i32>(static_cast<std::int16_t>(k.r16(event + kStart)));
    const float add = k.rf(kFullProgress) / (static_cast<float>(length) * unit) * step;
    k.wf(event + kMeasure, k.rf(event + kMeasure) + add);
}

// A method of the request manager's road tests and placements (they remove
// their arguments) called through the call service, as the progress
// dispatcher calls its steps: the set's routine answers unless a native
// answer, or a test that watches the call, takes it.
template <class S, class... W>
u32 serviced_method(Ctx<S>& k, u32 target, u32 object, W... args) {
    k.c.ecx = object;
    return k.external_pops(target, args...);
}

// The runtime's float-to-integer conversion of v, through the set's routine.
template <class S>
u32 ftol(Ctx<S>& k, float v) {
    k.fld(v);
    return k.template call_fpu<0x582194>();
}

// The float helper's end score of the event, times `factor`, converted by
// the runtime's conversion.
template <class S>
u32 end_score(Ctx<S>& k, const EventScene& s, float factor) {
    using namespace evk;
    k.c.ecx = s.manager;
    const float ramp = static_cast<float>(
        k.template call_st0<0x4FF610, true>(k.rf(s.event + kEndFirst), k.rf(s.event + kEndSecond)));
    return ftol(k, ramp * factor);
}

// The deduction of kinds 1, 2 and 5: how far progress less penalty went past
// the full progress, capped from above only.
template <class S>
u32 end_deduction(Ctx<S>& k, u32 event, float scale) {
    using namespace evk;
    const float full = k.rf(kFullProgress);
    float q = ((k.rf(event + kMeasure) - k.rf(event + kPenalty)) - full) / (full * scale - full);
    if (k.rf(kRampMax) < q) q = k.rf(kRampMax);
    return static_cast<u32>(velora::driving::truncate_or(q * k.rf(kDeduction)));
}

template <class S>
void add_score(Ctx<S>& k, u32 event, u32 points) {
    k.w32(event + evk::kScore, k.r32(event + evk::kScore) + points);
}

// 0x521350: a navigation voice of the caller's kind's table (one for kinds
// 1 and 2, one for every other), at `index`, or at one drawn from the
// timer when it is negative; never the index last accepted twice running
// (the next one instead). Answers the voice request's result.
template <class S>
u32 F_521350(Ctx<S>& k, u32 mode, u32 index) {
    using namespace evk;
    if (static_cast<i32>(index) < 0) {
        k.fld(k.external_st0(kTimerValue));
        index = k.template call_fpu<0x582194>() % 5;
    }
    if (index == k.r32(kLastVoiceIndex)) index = static_cast<i32>(index) < 4 ? index + 1 : 0;
    const u32 table = mode == 1 || mode == 2 ? kVoicesA : kVoicesB;
    const u32 accepted = k.external(kVoice, k.r32(table + 4 * index), 60u, 5u);
    if (accepted != 0) k.w32(kLastVoiceIndex, index);
    return accepted;
}

// The navigation voice pick of the manager.
template <class S>
void voice_pick(Ctx<S>& k, const EventScene& s, u32 index) {
    k.template method<0x521350>(s.manager, k.r32(s.data), index);
}

// The robot face of a result code (read unsigned).
inline u32 face_of(u32 result) {
    if (result <= 1) return 0;
    if (result <= 3) return 5;
    if (result == 4) return 3;
    return 4;
}

// The speed voice rule of kinds 2, 5 and 6: faster cars hear more often.
inline bool speed_voice_due(u32 v, u32 n, u32 fast, u32 middle, u32 slow, u32 at_fast, u32 at_middle, u32 at_slow) {
    return (v >= at_fast && n % fast == 0) || (v >= at_middle && n % middle == 0) || (v >= at_slow && n % slow == 0);
}

// The player car's speed in the units the voice rules compare.
template <class S>
u32 speed_units(Ctx<S>& k, u32 car) {
    return ftol(k, k.rf(car + evk::kCarSpeed) * k.rf(evk::kSpeedUnits));
}

// The player car's traffic speed record copied into the event data: 17
// words, then the last halfword.
template <class S>
void copy_speed_record(Ctx<S>& k, const EventScene& s) {
    using namespace evk;
    const u32 r = k.external(kSpeedRecord, s.car + kCarStop, 0u);
    for (u32 i = 0; i + 4 <= kSpeedRecordBytes; i += 4) k.w32(s.data + kDataRecord + i, k.r32(r + i));
    k.w16(s.data + kDataRecord + kSpeedRecordBytes - 2, k.r16(r + kSpeedRecordBytes - 2));
}
// The event's speed in both runs of the copied record, in address order.
template <class S>
void set_speed_runs(Ctx<S>& k, u32 data, u32 speed) {
    using namespace evk;
    for (u32 i = 0; i < kSpeedRuns; ++i) {
        k.w16(data + kDataRunA + 2 * i, speed);
        k.w16(data + kDataRunB + 2 * i, k.r16(data + kDataRunA + 2 * i));
    }
}
// The manager's random table refilled with the event's bound (`fallback`
// for -1).
template <class S>
void refill_random_table(Ctx<S>& k, const EventScene& s, u32 fallback) {
    using namespace evk;
    const i32 bound = static_cast<std::int16_t>(k.r16(s.data + kDataBound));
    k.template method<0x4FC460>(s.manager, bound == -1 ? fallback : static_cast<u32>(bound));
}

inline u32 table_entry(u32 i) {
    return evk::kTable + evk::kEntrySize * i;
}
template <class S>
i32 table_count(Ctx<S>& k) {
    return static_cast<i32>(k.r32(evk::kTableCount));
}
template <class S>
u32 work_of(Ctx<S>& k, u32 slot) {
    return k.r32(evk::kWorks + evk::kWorkSize * slot);
}
template <class S>
bool work_live(Ctx<S>& k, u32 slot) {
    return (k.r8(evk::kOpen + slot) & 3) == 2;
}
template <class S>
i32 course_position(Ctx<S>& k, u32 car) {
    return static_cast<std::int16_t>(k.r16(car + evk::kCarPosition));
}

// ---- The destructor pair ------------------------------------------------------------

// A kind's destructor: its own vtable, then on into the base destructor.
template <class S, u32 Vtable>
Tail kind_destructor(Ctx<S>& k, u32 self) {
    k.w32(self + revt::kVtable, Vtable);
    return k.template jump<0x521920>();
}

// A kind's destroy slot: its own vtable, the base destructor, the free when
// bit 0 of the flags is set; the object back in eax.
template <class S, u32 Vtable>
u32 kind_deleting(Ctx<S>& k, u32 self, u32 flags) {
    k.w32(self + revt::kVtable, Vtable);
    k.template method_c<0x521920>(self);
    if (flags & 1) k.template call<kGuestDelete>(self);
    return self;
}

// ---- The traffic entry list and the shared event table ------------------------------

// Whether entry i ends the list.
template <class S>
bool list_ends(Ctx<S>& k, u32 list, u32 i) {
    const u32 e = list + evk::kListEntrySize * i;
    return static_cast<std::int16_t>(k.r16(e + evk::kListStop)) < 0 || static_cast<std::int8_t>(k.r8(e + evk::kListFlags)) < 0;
}

// 0x5212A0: the mark byte of every entry of the list.
template <class S>
void F_5212a0(Ctx<S>& k, u32 list, u32 mark) {
    for (u32 i = 0; i < evk::kListLimit && !list_ends(k, list, i); ++i)
        k.w8(list + evk::kListEntrySize * i + evk::kListMark, mark);
}

// 0x5212D0: the entries before the one that ends the list, at most 100.
template <class S>
u32 F_5212d0(Ctx<S>& k, u32 list) {
    u32 i = 0;
    while (i < evk::kListLimit && !list_ends(k, list, i)) ++i;
    return i;
}

// 0x522240: an event table entry as a new one; ecx comes back 0.
template <class S>
u32 F_522240(Ctx<S>& k, u32 self) {
    k.wf(self + 0x18, k.rf(evk::kRampMax));
    for (const u32 o : {0x0Cu, 0x10u, 0x1Cu, 0x20u, 0x28u}) k.w32(self + o, 0);
    k.wf(self + 0x24, 0.0f);
    k.w32(self + evk::kEntrySlot, 0xFFFFFFFF);
    k.c.ecx = 0;
    return self;
}

}  // namespace vlrx86::body
