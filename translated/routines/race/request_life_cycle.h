// The request manager's life: construction, the reset of its timers and
// run-time words, the restart for a stage with the race event object
// builder, the release with the category record tables, and destruction.
#pragma once

#include "translated/routines/race/request_manager.h"

namespace vlrx86::body {

namespace reqm {
// Game image floats.
inline constexpr u32 kTimerScale = 0x62812C, kUnit = 0x62806C;
inline constexpr u32 kRestartByte = 0x64F0CE;
inline constexpr u32 kRaceEventKinds = 24;

// Exception frames: {next, handler, state}, then the record address.
inline constexpr u32 kFrameBytes = 16, kFrameState = 8, kFrameRecord = 12;
inline constexpr u32 kBuilderHandler = 0x58FDE8, kManagerHandler = 0x58FE44;
inline constexpr u32 kNoState = 0xFFFFFFFF;

// Callees outside the set.
inline constexpr u32 kTimer = 0x4AF500, kUiResourceMake = 0x465160, kUiResourceReset = 0x465250,
                     kArrayMake = 0x5816BD, kArrayUnmake = 0x58165D, kGameStateWord = 0x43F940,
                     kClearCourseService = 0x44BF10, kResourceBackdrop = 494;
// The course record and lamp resets of the set.
inline constexpr u32 kResetCourseRequest = 0x4FF030, kRaceEventsRestart = 0x4FD490;

// The race event object of each kind 1..24: size and constructor.
struct RaceEventKind {
    u32 size;
    u32 constructor;
};
inline constexpr RaceEventKind kRaceEventKindTable[kRaceEventKinds] = {
    {12, 0x512F50},  {12, 0x512C90},   {16, 0x512950},  {12, 0x512730}, {16, 0x5124C0},   {20, 0x512190},
    {36, 0x511EA0},  {28, 0x511AC0},   {5020, 0x511370}, {20, 0x510F40}, {28, 0x5109E0},  {16, 0x510600},
    {68, 0x50FAB0},  {16, 0x50F170},   {20, 0x50ED70},  {6240, 0x50DAB0}, {32, 0x50B730},  {16, 0x50B4A0},
    {20, 0x50AD70},  {1140, 0x509CD0}, {28, 0x509670},  {56, 0x508A90},  {8024, 0x508490}, {132, 0x5070B0},
};
inline constexpr u32 kObjectOwner = 0x04;

// The category record tables: 16-byte headers {count, storage, .., ..}.
inline constexpr u32 kTableA = 0x84D90C, kTableB = 0x84D91C, kTableC = 0x84D92C, kTableD = 0x84D93C,
                     kTableE = 0x84D94C, kTableF = 0x84D95C;
inline constexpr u32 kTableCount = 0x0, kTableStorage = 0x4, kTableHeaderBytes = 16;
inline constexpr u32 kReleaseTable = 0x71ED6C, kReleaseEntry = 16;
inline constexpr u32 kEntryAt = 0x4F14C0, kRecordAt = 0x4F1730, kChainAB = 0x4F1460, kChainD = 0x4F1490,
                     kChainC = 0x4F1570, kEntriesF = 0x4F1650, kEntriesE = 0x4F16C0;
}  // namespace reqm

// 0x482340: builds the 24 race event objects, in kind order, into the
// object list; each gets the record as its owner. The exception frame's
// state names the kind under construction. Answers 25, or 0 without a list.
template <class S>
u32 F_482340(Ctx<S>& k, u32 self) {
    using namespace reqm;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kBuilderHandler);
    k.w32(record + kFrameState, kNoState);
    k.w32(record + kFrameRecord, self);
    if (k.r32(self + kObjectList) == 0) {
        k.seh_unlink(record);
        return 0;
    }
    u32 pass = 0;
    for (; pass <= kRaceEventKinds; ++pass) {
        if (pass == 0) continue;  // the game's pass 0 builds nothing
        const RaceEventKind& kind = kRaceEventKindTable[pass - 1];
        u32 object = k.external(kNew, kind.size);
        k.w32(record + kFrameState, pass - 1);
        if (object != 0) {
            k.c.ecx = object;
            object = k.external(kind.constructor);
        }
        k.w32(record + kFrameState, kNoState);
        if (pass == kRaceEventKinds) k.w32(self + kKind24Object, object);
        if (object != 0) {
            k.w32(object + kObjectOwner, self);
            k.template method<0x4820B0>(k.r32(self + kObjectList), object);
        }
    }
    k.seh_unlink(record);
    return pass;
}

// 0x481250: resets the timers and the run-time words; a non-zero flag also
// forgets the lists and files (nothing freed) and the stage. With flag 0 the
// timers start at the scaled timer value. Answers the flag.
template <class S>
u32 F_481250(Ctx<S>& k, u32 self, u32 full) {
    using namespace reqm;
    using X87 = velora::driving::X87;
    const auto word = [&](u32 o, u32 v) { k.w32(self + o, v); };
    const auto real = [&](u32 o, float v) { k.wf(self + o, v); };
    if (full != 0) {
        word(kObjectList, 0);
        word(kRequestList, 0);
        word(kKind24Object, 0);
        for (const u32 file : {kCourseFile, kScriptFile}) {
            word(file + kFileData, 0);
            word(file + kFileBlock, 0);
            word(file + kFileState, kFileEmpty);
        }
        word(kStageToken, 0);
        word(kCourseId, 0);
        word(kWord144, 0);
        word(kRequestedToken, kNoToken);
        real(kTimePrevious, 0.0f);
        real(kTimeNow, 0.0f);
        real(kTimeDelta, 0.0f);
        word(kActiveCategory, 0);
    } else {
        const double timer = k.external_st0(kTimer);
        const float scale = k.rf(kTimerScale);
        const float t = (X87(timer) * X87(scale)).stored();
        real(kTimeDelta, scale);
        real(kTimeNow, t);
        real(kTimePrevious, t);
    }
    for (const u32 o : {kCurrentRequest, kWord8C, kBankState, kPopAfterLoad, 0x14Cu, 0x150u, 0x154u, 0x158u, 0x15Cu,
                        0x160u, 0x164u, kVoiceHold, 0x194u, 0x198u, 0x19Cu, 0x1A0u, 0x39FCu, 0x3A00u, 0x3A04u,
                        kWord5808, 0x580Cu})
        word(o, 0);
    k.w8(self + 0x7588, 0);
    for (const u32 o : {0x758Cu, 0x7590u, 0x759Cu, 0x75ECu, 0x75F8u, 0x75FCu, 0x7600u, 0x7604u, 0x7618u, 0x761Cu,
                        0x7628u, 0x7644u, 0x7650u, 0x7654u, 0x7658u, 0x765Cu, kPlayerWork, kVoiceResult, 0x7668u,
                        0x766Cu, 0x7678u})
        word(o, 0);
    for (const u32 o : {kWavePhase, kWaveValue, 0x3A0Cu, 0x3A10u, 0x760Cu, 0x7620u, 0x7624u, 0x7670u, 0x7674u,
                        0x767Cu, 0x7680u})
        real(o, 0.0f);
    word(0x3A08, 1);
    word(0x7648, 410);
    k.w32(self + 0x7614, k.r32(kUnit));
    k.w32(self + 0x764C, k.r32(kUnit));
    return full;
}

// A new empty pointer list (operator new; the game's allocator never
// answers 0 here).
template <class S>
u32 new_pointer_list(Ctx<S>& k, u32 owns) {
    using namespace reqm;
    const u32 list = k.external(kNew, kListSize);
    for (const u32 o : {kListFirst, kListLast, kListCursor, kListSpare}) k.w32(list + o, 0);
    k.w32(list + kListOwns, owns);
    return list;
}

// 0x482B90: restarts the manager for a stage token (-1: the current
// stage): reset (full once, as the restart byte says), files emptied, new
// lists with the 24 race event objects, every course request record reset.
// The first restart drops both lists unfreed, as the full reset forgets them.
template <class S>
void F_482b90(Ctx<S>& k, u32 self, u32 token) {
    using namespace reqm;
    k.template method<0x481250>(self, static_cast<u32>(k.r8(kRestartByte)));
    k.w8(kRestartByte, 0);
    for (const u32 file : {kCourseFile, kScriptFile}) {
        k.w32(self + file + kFileData, 0);
        k.w32(self + file + kFileBlock, 0);
        k.w32(self + file + kFileState, kFileEmpty);
    }
    k.w32(self + kPopAfterLoad, 0);
    k.w32(self + kRequestedToken, token);
    if (const u32 objects = k.r32(self + kObjectList); objects != 0) {
        k.template method<0x482980>(objects);
        k.external(kFree, objects);
        k.w32(self + kObjectList, 0);
        k.w32(self + kKind24Object, 0);
    }
    k.w32(self + kObjectList, new_pointer_list(k, 1));
    k.w32(self + kKind24Object, 0);
    k.template method<0x482340>(self);
    if (const u32 requests = k.r32(self + kRequestList); requests != 0) {
        k.template method<0x482920>(requests);
        k.external(kFree, requests);
    }
    const u32 requests = new_pointer_list(k, 1);
    k.w32(self + kRequestList, requests);
    k.w32(requests + kListOwns, 0);  // the records live in the script
    for (const u32 o : {0x57FCu, 0x5800u, 0x5804u}) k.w32(self + o, 0);
    for (u32 i = 0; i < kCourseCount; ++i) k.template method<kResetCourseRequest>(self, i, 1u);
    k.template method<kRaceEventsRestart>(self);
    k.w32(self + kStageLevel, 0);
    k.w32(self + kLoadDepth, kNoToken);
    for (u32 i = 0; i < kHistoryCount; ++i) k.w32(self + kScriptHistory + 4 * i, 0);
}

// Resets the UI resources of a run, in address order.
template <class S>
void reset_ui_resources(Ctx<S>& k, u32 first, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        k.c.ecx = first + reqm::kUiResourceSize * i;
        k.external(reqm::kUiResourceReset);
    }
}

// 0x482CF0: releases what the manager holds: the category record tables,
// the course service state, both files' blocks, both lists (the race event
// objects deleted), the UI resources and the backdrop resource; continues
// into the bank unload, whose result it answers. Every release tests for
// 0 first, so releasing twice frees nothing twice.
template <class S>
Tail F_482cf0(Ctx<S>& k, u32 self) {
    using namespace reqm;
    k.w32(self + kActiveCategory, 0);
    k.template call<0x4F1860>();
    k.external(kClearCourseService);
    for (const u32 file : {kCourseFile, kScriptFile}) {
        k.w32(self + file + kFileData, 0);
        if (const u32 block = k.r32(self + file + kFileBlock); block != 0) {
            k.external(kDelete, block);
            k.w32(self + file + kFileBlock, 0);
        }
        k.w32(self + file + kFileState, kFileEmpty);
    }
    if (const u32 objects = k.r32(self + kObjectList); objects != 0) {
        k.template method<0x482980>(objects);
        k.external(kFree, objects);
        k.w32(self + kObjectList, 0);
        k.w32(self + kKind24Object, 0);
    }
    if (const u32 requests = k.r32(self + kRequestList); requests != 0) {
        k.template method<0x482920>(requests);
        k.external(kFree, requests);
        k.w32(self + kRequestList, 0);
    }
    reset_ui_resources(k, self + kUiResources15, 15);
    reset_ui_resources(k, self + kUiResources31, 31);
    reset_ui_resources(k, self + kUiResource1, 1);
    k.w32(self + kModeWord, 0);
    k.w32(self + 0x164, 0);
    k.external(kReleaseResource, kResourceBackdrop);
    k.c.ecx = self;
    return k.template jump<0x481490>();
}

// 0x481770: constructs the record's 47 UI resources, resets it fully and
// clears the mode, bank state and kind-24 object. Answers the record.
template <class S>
u32 F_481770(Ctx<S>& k, u32 self) {
    using namespace reqm;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kManagerHandler);
    k.w32(record + kFrameState, kNoState);
    k.w32(record + kFrameRecord, self);
    k.external_pops(kArrayMake, self + kUiResources15, kUiResourceSize, 15u, kUiResourceMake, kUiResourceReset);
    k.external_pops(kArrayMake, self + kUiResources31, kUiResourceSize, 31u, kUiResourceMake, kUiResourceReset);
    k.c.ecx = self + kUiResource1;
    k.external(kUiResourceMake);
    k.template method<0x481250>(self, 1u);
    k.w32(self + kModeWord, 0);
    k.w32(self + kBankState, 0);
    k.w32(self + kKind24Object, 0);
    k.seh_unlink(record);
    return self;
}

// 0x482DE0: releases the record, then destroys its UI resources, the last
// run first.
template <class S>
void F_482de0(Ctx<S>& k, u32 self) {
    using namespace reqm;
    Locals frame(k.c, kFrameBytes);
    const u32 record = frame.at(0);
    k.seh_link(record, kManagerHandler);
    k.w32(record + kFrameState, kNoState);
    k.w32(record + kFrameRecord, self);
    k.template method<0x482CF0>(self);
    k.c.ecx = self + kUiResource1;
    k.external(kUiResourceReset);
    k.external_pops(kArrayUnmake, self + kUiResources31, kUiResourceSize, 31u, kUiResourceReset);
    k.external_pops(kArrayUnmake, self + kUiResources15, kUiResourceSize, 15u, kUiResourceReset);
    k.seh_unlink(record);
}

// 0x4F1860: releases the six category record tables: the blocks of B and
// A, the values of F through the release routine of the first C entry with
// the same key, then the storage of A, B, C, E, D and F.
template <class S>
void F_4f1860(Ctx<S>& k) {
    using namespace reqm;
    const auto entry = [&](u32 table, u32 i) {
        k.c.ecx = table;
        return k.external_pops(kEntryAt, i);
    };
    const auto count = [&](u32 table) { return static_cast<i32>(k.r32(table + kTableCount)); };
    for (const u32 table : {kTableB, kTableA})
        for (u32 i = 0; static_cast<i32>(i) < count(table); ++i) k.external(kDelete, k.r32(entry(table, i)));
    for (u32 i = 0; static_cast<i32>(i) < count(kTableF); ++i) {
        for (u32 j = 0; static_cast<i32>(j) < count(kTableC); ++j) {
            const u32 c = entry(kTableC, j);
            k.c.ecx = kTableF;
            const u32 f = k.external_pops(kRecordAt, i);
            if (k.r32(c) != k.r32(f)) continue;
            k.indirect(k.r32(kReleaseTable + kReleaseEntry * j), false, k.r32(f + 4));
            break;
        }
    }
    const auto release = [&](u32 table, u32 chain_at, u32 chain, u32 entries) {
        if (const u32 storage = k.r32(table + kTableStorage); storage != 0) {
            if (chain != 0) {
                if (const u32 next = k.r32(storage + chain_at); next != 0) {
                    k.c.ecx = next;
                    k.external_pops(chain, 1u);
                }
            } else {
                k.c.ecx = storage;
                k.external(entries);
            }
            k.external(kFree, storage);
        }
        for (u32 o = 0; o < kTableHeaderBytes; o += 4) k.w32(table + o, 0);
    };
    release(kTableA, 0x80, kChainAB, 0);
    release(kTableB, 0x80, kChainAB, 0);
    release(kTableC, 0x80, kChainC, 0);
    release(kTableE, 0, 0, kEntriesE);
    release(kTableD, 0x100, kChainD, 0);
    release(kTableF, 0, 0, kEntriesF);
}

}  // namespace vlrx86::body
