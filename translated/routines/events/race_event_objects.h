// The race event objects: the base class every kind derives from (its
// constructor, destructor and the step each kind's update runs first), the
// 24 factories that give a fresh allocation its kind, and the 24 kind-record
// constructors that give a course event's settings their defaults.
//
// An object is {vtable, manager, kind, the kind's own fields}; the builder
// writes `manager` after the factory has run, so no factory touches it.
#pragma once

#include "translated/routines/race/request_records.h"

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

// ---- Factories: each runs on a fresh allocation and answers it ----------------

namespace revt {
// Kind 16: ten UI resources at +0x1208, built under an exception frame
// {next, handler, state, this}; then the kind's own set-up (not built yet).
inline constexpr u32 kKind16Resources = 0x1208, kKind16ResourceCount = 10, kKind16Handler = 0x591E53,
                     kKind16SetUp = 0x50BF30;
inline constexpr u32 kUiResourceMake = 0x465160, kUiResourceReset = 0x465250, kArrayMake = 0x5816BD;
inline constexpr u32 kFrameBytes = 16, kFrameState = 8, kFrameThis = 12;
}  // namespace revt

// The base constructor, then the kind's vtable and number.
template <class S>
u32 race_event_object(Ctx<S>& k, u32 self, u32 vtable, u32 kind) {
    k.template method<0x521910>(self);
    k.w32(self + revt::kVtable, vtable);
    k.w32(self + revt::kKind, kind);
    return self;
}

// 0x5070B0: kind 24; its render target (+124, +128) and course point state.
template <class S>
u32 F_5070b0(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E5858, 24);
    for (const u32 o : {124u, 128u, 12u, 24u, 32u, 36u, 108u}) k.w32(self + o, 0);
    k.w32(self + 16, 0xFFFFFFFF);
    k.wf(self + 104, 0.0f);
    return self;
}

// 0x508490: kind 23.
template <class S>
u32 F_508490(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E589C, 23);
    k.wf(self + 12, 0.0f);
    return self;
}

// 0x508A90: kind 22.
template <class S>
u32 F_508a90(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E58DC, 22);
}

// 0x509670: kind 21.
template <class S>
u32 F_509670(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E5A34, 21);
}

// 0x509CD0: kind 20.
template <class S>
u32 F_509cd0(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E5A6C, 20);
}

// 0x50AD70: kind 19.
template <class S>
u32 F_50ad70(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E5AA8, 19);
    k.w32(self + 12, 0);
    return self;
}

// 0x50B4A0: kind 18.
template <class S>
u32 F_50b4a0(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E5B04, 18);
}

// 0x50B730: kind 17.
template <class S>
u32 F_50b730(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E5B34, 17);
}

// 0x50DAB0: kind 16. The frame's state is 0 while the resources are built
// and 1 once they stand.
template <class S>
u32 F_50dab0(Ctx<S>& k, u32 self) {
    using namespace revt;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kKind16Handler);
    k.w32(record + kFrameState, 0);
    k.w32(record + kFrameThis, self);
    k.template method<0x521910>(self);
    k.w32(self + kVtable, 0x5E5D64);
    k.external_pops(kArrayMake, self + kKind16Resources, reqm::kUiResourceSize, kKind16ResourceCount, kUiResourceMake,
                    kUiResourceReset);
    k.w32(record + kFrameState, 1);
    k.w32(self + kKind, 16);
    k.template method<kKind16SetUp>(self);
    k.seh_unlink(record);
    return self;
}

// 0x50ED70: kind 15.
template <class S>
u32 F_50ed70(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E5DC4, 15);
    k.wf(self + 12, 0.0f);
    return self;
}

// 0x50F170: kind 14.
template <class S>
u32 F_50f170(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E5E68, 14);
    k.w32(self + 12, 0);
    return self;
}

// 0x50FAB0: kind 13.
template <class S>
u32 F_50fab0(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E5F28, 13);
    k.w32(self + 12, 0);
    k.w8(self + 28, 0);
    k.w8(self + 29, 0);
    return self;
}

// 0x510600: kind 12.
template <class S>
u32 F_510600(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E5F88, 12);
}

// 0x5109E0: kind 11.
template <class S>
u32 F_5109e0(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E5FB8, 11);
}

// 0x510F40: kind 10.
template <class S>
u32 F_510f40(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E5FE4, 10);
}

// 0x511370: kind 9.
template <class S>
u32 F_511370(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E6010, 9);
    k.w32(self + 12, 0);
    return self;
}

// 0x511AC0: kind 8.
template <class S>
u32 F_511ac0(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E603C, 8);
    k.w32(self + 12, 0);
    k.wf(self + 16, 0.0f);
    k.w32(self + 20, 0);
    k.w32(self + 24, 0);
    return self;
}

// 0x511EA0: kind 7.
template <class S>
u32 F_511ea0(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E6068, 7);
    k.w32(self + 12, 0);
    k.w32(self + 16, 0);
    k.wf(self + 20, 0.0f);
    k.w32(self + 24, 0);
    k.w32(self + 28, 0);
    return self;
}

// 0x512190: kind 6.
template <class S>
u32 F_512190(Ctx<S>& k, u32 self) {
    race_event_object(k, self, 0x5E6094, 6);
    k.w32(self + 12, 0);
    k.wf(self + 16, 0.0f);
    return self;
}

// 0x5124C0: kind 5.
template <class S>
u32 F_5124c0(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E60C0, 5);
}

// 0x512730: kind 4.
template <class S>
u32 F_512730(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E60EC, 4);
}

// 0x512950: kind 3.
template <class S>
u32 F_512950(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E6118, 3);
}

// 0x512C90: kind 2.
template <class S>
u32 F_512c90(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E6144, 2);
}

// 0x512F50: kind 1.
template <class S>
u32 F_512f50(Ctx<S>& k, u32 self) {
    return race_event_object(k, self, 0x5E6174, 1);
}

// ---- Kind-record constructors: each gives a fresh record its defaults and
// answers it ---------------------------------------------------------------------

namespace reqm {
// Kind 12's tail default, a constant of the game image.
inline constexpr u32 kKind12Default = 0x628134;
}  // namespace reqm

// The head every kind shares: no variant, lists or rates, both options not
// given, the traffic cleared at the event's end and, unless the kind says
// otherwise, at its start.
template <class S>
void kind_record_head(Ctx<S>& k, u32 self, u32 kind, u32 clear_at_start = 1) {
    using namespace reqm;
    k.w16(self + kKrOptionA, 0xFFFF);
    k.w16(self + kKrOptionB, 0xFFFF);
    k.w32(self + kKrVariant, 0);
    k.w32(self + kKrSectionEntries, 0);
    k.w32(self + kKrPlacementList, 0);
    k.w32(self + kKrPenaltyRates, 0);
    k.w32(self + kKrKind, kind);
    k.w32(self + kKrClearTrafficAtStart, clear_at_start);
    k.w32(self + kKrClearTrafficAtEnd, 1);
}

// 0x521C20: kind 1's record.
template <class S>
u32 F_521c20(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 1);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    k.w32(self + 0x7C, 0);
    return self;
}

// 0x521C60: kind 2's record.
template <class S>
u32 F_521c60(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 2);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    return self;
}

// 0x521CA0: kind 3's record.
template <class S>
u32 F_521ca0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 3);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    k.wf(self + 0x7C, 0.0f);
    return self;
}

// 0x521CE0: kind 4's record.
template <class S>
u32 F_521ce0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 4);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    return self;
}

// 0x521D20: kind 5's record.
template <class S>
u32 F_521d20(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 5);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    return self;
}

// 0x521D60: kind 6's record.
template <class S>
u32 F_521d60(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 6);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    return self;
}

// 0x521DA0: kind 7's record.
template <class S>
u32 F_521da0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 7);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    k.w32(self + 0x7C, 0);
    return self;
}

// 0x521DE0: kind 8's record.
template <class S>
u32 F_521de0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 8);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    k.w32(self + 0x7C, 0);
    return self;
}

// 0x521E20: kind 9's record.
template <class S>
u32 F_521e20(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 9);
    k.wf(self + 0x70, 0.0f);
    k.wf(self + 0x74, 0.0f);
    k.w32(self + 0x78, 0);
    k.w32(self + 0x7C, 0);
    return self;
}

// 0x521E60: kind 10's record. The traffic stays at the event's start.
template <class S>
u32 F_521e60(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 10, 0);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    return self;
}

// 0x521EA0: kind 11's record.
template <class S>
u32 F_521ea0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 11);
    k.wf(self + 0x74, 0.0f);
    return self;
}

// 0x521EE0: kind 12's record. Its last tail word is the image's preset.
template <class S>
u32 F_521ee0(Ctx<S>& k, u32 self) {
    const float preset = k.rf(reqm::kKind12Default);
    kind_record_head(k, self, 12);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    k.wf(self + 0x7C, preset);
    return self;
}

// 0x521F30: kind 13's record.
template <class S>
u32 F_521f30(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 13);
    k.wf(self + 0x74, 0.0f);
    k.w8(self + 0x78, 3);
    k.w8(self + 0x79, 0);
    return self;
}

// 0x521F70: kind 14's record.
template <class S>
u32 F_521f70(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 14);
    k.w16(self + 0x70, 0);
    k.w16(self + 0x72, 0);
    return self;
}

// 0x521FB0: kind 15's record.
template <class S>
u32 F_521fb0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 15);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    return self;
}

// 0x521FF0: kind 16's record.
template <class S>
u32 F_521ff0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 16);
    k.w16(self + 0x70, 0);
    k.w16(self + 0x72, 0);
    k.w16(self + 0x74, 0);
    k.w16(self + 0x76, 0);
    k.w16(self + 0x78, 0);
    k.w16(self + 0x7A, 0);
    k.w32(self + 0x7C, 0);
    k.w32(self + 0x80, 0);
    return self;
}

// 0x522040: kind 17's record.
template <class S>
u32 F_522040(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 17);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    k.w32(self + 0x7C, 0);
    return self;
}

// 0x522080: kind 18's record.
template <class S>
u32 F_522080(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 18);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    return self;
}

// 0x5220C0: kind 19's record.
template <class S>
u32 F_5220c0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 19);
    k.wf(self + 0x70, 0.0f);
    k.wf(self + 0x74, 0.0f);
    k.w32(self + 0x78, 0);
    k.w32(self + 0x7C, 0);
    return self;
}

// 0x522100: kind 20's record.
template <class S>
u32 F_522100(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 20);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    return self;
}

// 0x522140: kind 21's record.
template <class S>
u32 F_522140(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 21);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    return self;
}

// 0x522180: kind 22's record.
template <class S>
u32 F_522180(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 22);
    k.wf(self + 0x70, 0.0f);
    k.w32(self + 0x74, 0);
    k.w32(self + 0x78, 0);
    k.w32(self + 0x7C, 0);
    return self;
}

// 0x5221C0: kind 23's record.
template <class S>
u32 F_5221c0(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 23);
    k.w32(self + 0x70, 0);
    k.w32(self + 0x74, 0);
    return self;
}

// 0x522200: kind 24's record. Its course points count from the event's start point.
template <class S>
u32 F_522200(Ctx<S>& k, u32 self) {
    kind_record_head(k, self, 24);
    k.w32(self + reqm::kKrPoints, 0);
    k.w32(self + reqm::kKrPointsRelative, 1);
    return self;
}

}  // namespace vlrx86::body
