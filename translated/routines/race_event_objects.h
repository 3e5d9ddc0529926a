// The race event objects: the base class every kind derives from (its
// constructor, destructor and the step each kind's update runs first), the
// 24 factories that give a fresh allocation its kind, and the 24 kind-record
// constructors that give a course event's settings their defaults.
//
// An object is {vtable, manager, kind, the kind's own fields}; the builder
// writes `manager` after the factory has run, so no factory touches it.
#pragma once

#include "translated/routines/request_records.h"

namespace vlrx86::body {

namespace revt {
inline constexpr u32 kBaseVtable = 0x5EA328;
inline constexpr u32 kVtable = 0x00, kOwner = 0x04, kKind = 0x08;

// The base step's callees: the traffic appearance block's save and restore,
// and the install of a kind's section entries (all cdecl).
inline constexpr u32 kSaveBlock = 0x4EFDB0, kRestoreBlock = 0x4EFED0, kInstallSections = 0x4EFD20;
// Course event states on which the base step acts.
inline constexpr u32 kStateStart = 1, kStateEnd = 5;
}  // namespace revt

// 0x521910: the base constructor.
template <class S>
u32 F_521910(Ctx<S>& k, u32 self) {
    k.w32(self + revt::kVtable, revt::kBaseVtable);
    k.w32(self + revt::kKind, 0);
    return self;
}

// 0x521920: the base destructor.
template <class S>
void F_521920(Ctx<S>& k, u32 self) {
    k.w32(self + revt::kVtable, revt::kBaseVtable);
}

// 0x521930: the base step. Only the object of the current event's kind acts:
// on the event's first frame it saves the traffic appearance block, starts
// the kind's first section entry where the player car stands and installs
// the entries; on the frame past its end it restores the block.
template <class S>
void F_521930(Ctx<S>& k, u32 self) {
    using namespace reqm;
    using namespace revt;
    const u32 manager = k.r32(self + kOwner);
    if (manager == 0) return;
    const u32 event = k.r32(manager + kCurrentRequest);
    if (event == 0) return;
    const u32 car = k.r32(manager + kPlayerWork);
    if (car == 0) return;
    const u32 record = k.r32(event + kRequestKindRecord);
    if (record == 0) return;
    if (k.r32(record + kKrKind) != k.r32(self + kKind)) return;
    const u32 entries = k.r32(record + kKrSectionEntries);
    if (entries == 0) return;
    const u32 state = k.r32(event + kCeState);
    if (state == kStateStart) {
        k.external(kSaveBlock, 0u);
        k.w16(entries, k.r16(car + kCarRoadPoint));
        k.external(kInstallSections, entries, 0u);
    } else if (state == kStateEnd) {
        k.external(kRestoreBlock, 0u);
    }
}

}  // namespace vlrx86::body
