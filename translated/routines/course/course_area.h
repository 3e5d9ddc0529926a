// The race area's small routines around its task: the course environment
// lanes and table, the fog records and the two work buffers, the course
// record table, the race-area state words and sound cues, the seeded
// shuffle, and the race kind word with its flag bytes and the three-slot
// pool.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

namespace course_area {
// Environment lanes and table.
inline constexpr u32 kEnvLists = 0x7D26A8, kLaneData = 0x7D26B8, kLaneDataAt = 0x7D26B4, kLaneSize = 0x7D26C4;
inline constexpr u32 kLaneState = 0x7D28CC, kLaneSlot = 0x7D2D68;
inline constexpr u32 kEnvTable = 0x7D2938, kEnvTableBytes = 1056, kEnvWorking = 0x7D2B18, kEnvWorkingWords = 60;
inline constexpr u32 kEnvTableName = 0x5A29F8, kEnvTableMode = 0x62563C;
inline constexpr u32 kLaneIdle = 0, kLaneLoading = 1, kLaneReady = 2;
inline constexpr u32 kLoadPriority = 7;
inline constexpr u32 kSubmit = 0x44FD80, kFinished = 0x44F880, kTake = 0x44FC60;
inline constexpr u32 kOpen = 0x4239C0, kRead = 0x423CB0, kClose = 0x423BD0;
// Fog records and work buffers.
inline constexpr u32 kFog = 0x7D3A10, kFogSize = 28, kFogWords = 0x7D3A00;
inline constexpr u32 kFogColour = 0x14, kFogRed = 0x18, kFogGreen = 0x19, kFogBlue = 0x1A;
inline constexpr u32 kBufferIndex = 0x7D3A68, kBuffers = 0x7D3A6C, kBufferBytes = 512000, kBufferTag = 0x6255D5;
inline constexpr u32 kPushAllocState = 0x440D50, kPopAllocState = 0x440D70, kTrackedAlloc = 0x411940;
// The handler word of the buffers' exception frame: this build does not
// know the game's, and no translated exception ever unwinds through it.
inline constexpr u32 kBufferFrameHandler = 0;
// Course record table.
inline constexpr u32 kTable = 0x7D33BC, kTableWord = 0x7D33C0, kCount = 0x7D33C4, kCurrent = 0x7D3188;
inline constexpr u32 kRecordSize = 120, kNoKind = 66;
inline constexpr u32 kKind = 0x00, kDescriptor = 0x14, kDescriptorIndex = 0x1C, kNextFirst = 0x24, kNextSecond = 0x28;
inline constexpr u32 kDescriptors = 0x6A54E0, kDescriptorValue = 124;
inline constexpr u32 kAreaDescriptor = 0x7D30BC, kAreaDescriptorIndex = 0x7D30C4;
inline constexpr u32 kKey0Descriptor = 0x7D2DF4, kKey0DescriptorIndex = 0x7D2DFC;
inline constexpr u32 kRecordOfKey = 0x44C8D0, kModeFlag = 0x48B310, kKindBelow60 = 0x48B350;
// Race-area state.
inline constexpr u32 kHeldBlock = 0x7D2D88, kReleased = 0x7D2D8C, kStageChange = 0x7D3064, kSkyBlock = 0x7D3130;
inline constexpr u32 kFade = 0x7D3184, kFinalLatch = 0x7D33D0, kPopAfterLoad = 0x7F95A8, kRequests = 0x7F9460;
inline constexpr u32 kCarLane = 0x5C, kCarSection = 0x64;
inline constexpr u32 kAllocStatePop = 0x440D30, kModeWord = 0x55A930, kCourseEnd = 0x43D470, kSound = 0x4249F0;
inline constexpr u32 kDelete = 0x580C38;
inline constexpr u32 kZeroSound = 133, kMarkSound = 136, kLapSound = 135, kMarkLimit = 340;
// Seeded shuffle.
inline constexpr u32 kShuffleSeed = 0x6A4E34, kSeedRand = 0x580F33;
// Race kind word, flag bytes and pool.
inline constexpr u32 kRaceKind = 0x656234, kFlagByte = 0x830395, kPoolUsed = 0x8303D0, kPoolWords = 0x8303D4;
inline constexpr u32 kEntrySize = 36;
}  // namespace course_area

// ---- Environment lanes and table ----------------------------------------------

// 0x44A0F0: one step of an environment lane's load: an idle lane with a
// file submits it (or is ready at once without one), a loading lane takes
// the file once the loader has it. 1 while loading, 0 once ready.
template <class S>
u32 F_44a0f0(Ctx<S>& k, kit::Edi lane, kit::Ecx name) {
    using namespace course_area;
    const u32 state = kLaneState + 4 * lane.value, slot = kLaneSlot + 4 * lane.value;
    switch (k.r32(state)) {
        case kLaneIdle:
            if (name.value == 0) {
                k.w32(state, kLaneReady);
                return 0;
            }
            k.w32(slot, k.external(kSubmit, name.value, kLoadPriority));
            k.w32(state, kLaneLoading);
            return 1;
        case kLaneLoading: {
            if (k.external(kFinished, k.r32(slot)) == 0) return 1;
            Locals third(k.c, 4);
            k.external(kTake, k.r32(slot), kLaneSize + 4 * lane.value, third.at(0), kLaneData + 4 * lane.value);
            k.w32(slot, 0);
            k.w32(state, kLaneReady);
            return 0;
        }
        default: return 0;
    }
}

// 0x44A630: the environment table from its file at start-up, then its first
// 60 words copied to the working words further in; a missing file leaves
// zeros in both.
template <class S>
u32 F_44a630(Ctx<S>& k) {
    using namespace course_area;
    for (u32 i = 0; i < kEnvTableBytes; i += 4) k.w32(kEnvTable + i, 0);
    u32 result = 0;
    const u32 file = k.external(kOpen, kEnvTableName, kEnvTableMode);
    if (file != 0) {
        k.external(kRead, kEnvTable, kEnvTableBytes, 1u, file);
        result = k.external(kClose, file);
    }
    for (u32 i = 0; i < kEnvWorkingWords; ++i) k.w32(kEnvWorking + 4 * i, k.r32(kEnvTable + 4 * i));
    return result;
}

// 0x449F80: clears the three environment list words.
template <class S>
u32 F_449f80(Ctx<S>& k) {
    for (u32 i = 0; i < 3; ++i) k.w32(course_area::kEnvLists + 4 * i, 0);
    return 0;
}

// 0x449FB0: where the lane data begins.
template <class S>
u32 F_449fb0(Ctx<S>&) {
    return course_area::kLaneDataAt;
}

// ---- Fog records and work buffers ---------------------------------------------

// 0x451840: a fog record's colour, as its bytes and as 0x00RRGGBB.
template <class S>
u32 F_451840(Ctx<S>& k, u32 i, u8 red, u8 green, u8 blue) {
    using namespace course_area;
    const u32 r = kFog + kFogSize * i;
    k.w8(r + kFogBlue, blue);
    k.w8(r + kFogRed, red);
    k.w8(r + kFogGreen, green);
    k.w32(r + kFogColour, u32{red} * 65536 + u32{green} * 256 + blue);
    return r;
}

// 0x451880: the address of fog record i.
template <class S>
u32 F_451880(Ctx<S>&, u32 i) {
    return course_area::kFog + course_area::kFogSize * i;
}

// 0x451890: the address of word i of the fog area's word table.
template <class S>
u32 F_451890(Ctx<S>&, u32 i) {
    return course_area::kFogWords + 4 * i;
}

// 0x451970: the two work buffers from the tracked allocator, inside the
// routine's exception frame and allocation state 0; the index starts at 1.
template <class S>
u32 F_451970(Ctx<S>& k) {
    using namespace course_area;
    Locals frame(k.c, 8);
    k.seh_link(frame.at(0), kBufferFrameHandler);
    k.external(kPushAllocState, 0u);
    k.w32(kBufferIndex, 1);
    for (u32 i = 0; i < 2; ++i) k.template call<kTrackedAlloc>(kBufferBytes, kBuffers + 4 * i, kBufferTag, 0u, kBufferTag);
    const u32 result = k.external(kPopAllocState);
    k.seh_unlink(frame.at(0));
    return result;
}

// 0x451950: switches the work buffer; answers the one current before.
template <class S>
u32 F_451950(Ctx<S>& k) {
    using namespace course_area;
    const u32 was = k.r32(kBufferIndex);
    k.w32(kBufferIndex, was ^ 1);
    return k.r32(kBuffers + 4 * was);
}

// ---- Course record table ------------------------------------------------------

// 0x44C910: course record `index` (ecx the table), 0 outside the count.
template <class S>
u32 F_44c910(Ctx<S>& k, i32 index) {
    using namespace course_area;
    const i32 count = static_cast<i32>(k.r32(kCount));
    if (index < 0 || index >= count) return 0;
    const u32 table = k.r32(kTable);
    k.c.ecx = table;
    return table + kRecordSize * static_cast<u32>(index);
}

// 0x44C930: the number of course records.
template <class S>
u32 F_44c930(Ctx<S>& k) {
    return k.r32(course_area::kCount);
}

// 0x44C980: the table word beside the record pointer.
template <class S>
u32 F_44c980(Ctx<S>& k) {
    return k.r32(course_area::kTableWord);
}

namespace course_area {
// The kind of the record the current record names at `link`, 66 for none
// (the stored index trusted).
template <class S>
u32 following_kind(Ctx<S>& k, u32 link) {
    const i32 n = static_cast<i32>(k.r32(k.r32(kCurrent) + link));
    if (n == -1) return kNoKind;
    return k.r32(k.r32(kTable) + kRecordSize * static_cast<u32>(n) + kKind);
}
}  // namespace course_area

// 0x44C9A0: the kind of the first stage after the current one.
template <class S>
u32 F_44c9a0(Ctx<S>& k) {
    return course_area::following_kind(k, course_area::kNextFirst);
}

// 0x44C9C0: the kind of the second stage after the current one; none while
// the race-mode flag is up in a race kind below 60.
template <class S>
u32 F_44c9c0(Ctx<S>& k) {
    using namespace course_area;
    if ((k.external(kModeFlag) & 0xFF) != 0 && (k.external(kKindBelow60) & 0xFF) != 0) return kNoKind;
    return following_kind(k, kNextSecond);
}

// 0x44D6C0: attaches descriptor `index` to the record of `key`; key 0 also
// sets the race area's own copies, from the index read back from that
// record. Without a record of key 0 the index itself is taken, where the
// game would read near guest 0.
template <class S>
u32 F_44d6c0(Ctx<S>& k, u32 key, u32 index) {
    using namespace course_area;
    const u32 r = k.external(kRecordOfKey, key);
    if (r != 0) {
        k.w32(r + kDescriptorIndex, index);
        k.w32(r + kDescriptor, k.r32(kDescriptors + 4 * index));
    }
    if (key != 0) return r;
    k.w32(kAreaDescriptorIndex, index);
    const u32 i = r != 0 ? k.r32(r + kDescriptorIndex) : index;
    const u32 d = k.r32(kDescriptors + 4 * i);
    k.w32(kKey0DescriptorIndex, index);
    k.w32(kAreaDescriptor, d);
    k.w32(kKey0Descriptor, d);
    k.c.ecx = d;
    k.c.edx = d;
    return i;
}

// 0x44B780: the signed word at +124 of the current stage's descriptor, 0
// without a current record.
template <class S>
u32 F_44b780(Ctx<S>& k) {
    using namespace course_area;
    const u32 p = k.r32(kCurrent);
    if (p == 0) return 0;
    return static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(k.r16(k.r32(p + kDescriptor) + kDescriptorValue))));
}

// ---- Race-area state words and sound cues -------------------------------------

// 0x44B720: a jump to the first allocation-state pop.
template <class S>
kit::Tail F_44b720(Ctx<S>& k) {
    return k.template jump<course_area::kAllocStatePop>();
}

// 0x44B730: 1 when the request manager has a mode word and pops after its
// load.
template <class S>
u32 F_44b730(Ctx<S>& k) {
    using namespace course_area;
    if (k.template method_c<kModeWord>(kRequests) == 0) return 0;
    return k.r32(kPopAfterLoad) != 0 ? 1 : 0;
}

// 0x44B7A0: clears the final-stage latch.
template <class S>
void F_44b7a0(Ctx<S>& k) {
    k.w8(course_area::kFinalLatch, 0);
}

// 0x44B8D0: a car's section on the main course; on a branch, the main
// course's last course-end position until the stage changes, then 0. The
// section comes in ax over the upper half of the argument, as the game's
// 16-bit load leaves it.
template <class S>
kit::Tail F_44b8d0(Ctx<S>& k, u32 car) {
    using namespace course_area;
    if (k.r32(car + kCarLane) == 0) return k.done((car & 0xFFFF0000u) | k.r16(car + kCarSection));
    if (k.r32(kStageChange) != 0) return k.done(0);
    k.w32(k.entry_esp + 4, 0);
    return k.template jump<kCourseEnd>();
}

// 0x44BC40: the value itself, or sound 133 for zero (its request's result).
template <class S>
kit::Tail F_44bc40(Ctx<S>& k, u32 value) {
    using namespace course_area;
    if (value != 0) return k.done(value);
    k.w32(k.entry_esp + 4, kZeroSound);
    return k.template jump<kSound>();
}

// 0x44BC60: the time-mark cues below 340: 136 on hundreds, 135 on multiples
// of 160 (signed remainders; 0 gives both, 136 first).
template <class S>
kit::Tail F_44bc60(Ctx<S>& k, i32 n) {
    using namespace course_area;
    if (n >= static_cast<i32>(kMarkLimit)) return k.done(k.c.eax);
    if (n % 100 == 0) k.template call<kSound>(kMarkSound);
    if (n % 160 != 0) return k.done(k.c.eax);
    k.w32(k.entry_esp + 4, kLapSound);
    return k.template jump<kSound>();
}

// 0x44BEB0: the race area's 64-byte sky block.
template <class S>
u32 F_44beb0(Ctx<S>&) {
    return course_area::kSkyBlock;
}

// 0x44BFF0: releases the race area's held block and marks the release.
template <class S>
u32 F_44bff0(Ctx<S>& k) {
    using namespace course_area;
    const u32 held = k.r32(kHeldBlock);
    k.w32(kReleased, 1);
    if (held == 0) return held;
    const u32 r = k.external(kDelete, held);
    k.w32(kHeldBlock, 0);
    return r;
}

// 0x44C670: the area fade factor.
template <class S>
float F_44c670(Ctx<S>& k) {
    return k.rf(course_area::kFade);
}

// 0x44F7D0: the area loader words back to their start: four constants of
// the image and five zeros; the load slots after them stay.
template <class S>
u32 F_44f7d0(Ctx<S>& k) {
    k.w32(0x7D34B0, k.r32(0x5A4570));
    k.w32(0x7D34B4, k.r32(0x62814C));
    k.w32(0x7D34B8, k.r32(0x5A456C));
    k.w32(0x7D34C4, 0);
    k.w32(0x7D34C0, 0);
    k.w32(0x7D34A8, 0);
    k.w32(0x7D34BC, k.r32(0x5A4568));
    k.w32(0x7D34C8, 0);
    k.w32(0x7D34AC, 0);
    return 0;
}

// ---- Seeded shuffle -----------------------------------------------------------

// 0x44BF80: shuffles n words with the game's 16-bit generator from the low
// half of the seed word; both generators are seeded, also for n below 2.
template <class S>
void F_44bf80(Ctx<S>& k, u32 words, i32 n, u32 seed_word) {
    using namespace course_area;
    u32 seed = seed_word & 0xFFFF;
    k.w32(kShuffleSeed, seed);
    k.template call<kSeedRand>(seed);
    if (n == 1 || n <= 0) return;
    for (u32 m = static_cast<u32>(n); m >= 2; --m) {
        seed = (seed * 1509 + 41) & 0xFFFF;
        k.w32(kShuffleSeed, seed);
        const u32 j = seed % m;
        const u32 a = words + 4 * (m - 1), b = words + 4 * j;
        const u32 t = k.r32(a);
        k.w32(a, k.r32(b));
        k.w32(b, t);
    }
}

// ---- Race kind word, flag bytes and the pool ------------------------------------

// 0x48B2F0: sets the race kind word.
template <class S>
u32 F_48b2f0(Ctx<S>& k, u32 kind) {
    k.w32(course_area::kRaceKind, kind);
    return kind;
}

// 0x48B300: the flag byte beside the race-mode flag.
template <class S>
kit::Al F_48b300(Ctx<S>& k, u32 flag) {
    k.w8(course_area::kFlagByte, flag & 0xFF);
    return {static_cast<u8>(flag)};
}

// 0x48B360: AL 1 for race kinds 30-59, 70-79, 81 and 83, over the upper
// bytes of the kind word.
template <class S>
u32 F_48b360(Ctx<S>& k) {
    const u32 word = k.r32(course_area::kRaceKind);
    const i32 kind = static_cast<i32>(word);
    const bool in = (kind >= 30 && kind <= 59) || (kind >= 70 && kind <= 79) || (kind | 2) == 83;
    return (word & 0xFFFFFF00u) | (in ? 1u : 0u);
}

// 0x48BD20: the last 36-byte entry of a counted array (ecx its entries), 0
// for no array or no entries (ecx the argument).
template <class S>
u32 F_48bd20(Ctx<S>& k, u32 array) {
    using namespace course_area;
    k.c.ecx = array;
    if (array == 0) return 0;
    const i32 n = static_cast<i32>(k.r32(array));
    if (n < 1) return 0;
    const u32 entries = k.r32(array + 4);
    k.c.ecx = entries;
    return entries + kEntrySize * static_cast<u32>(n) - kEntrySize;
}

// 0x48BEA0: takes the first free slot of the three-slot pool; 0 when all
// are taken.
template <class S>
u32 F_48bea0(Ctx<S>& k) {
    using namespace course_area;
    for (u32 i = 0; i < 3; ++i) {
        if (k.r8(kPoolUsed + i) != 0) continue;
        k.w8(kPoolUsed + i, 1);
        return k.r32(kPoolWords + 4 * i);
    }
    return 0;
}

}  // namespace vlrx86::body
