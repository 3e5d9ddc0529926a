// The race request manager (guest 0x7F9460): its record's layout, the
// pointer list it keeps its race event objects and request records in, and
// its small accessors.
//
// A pointer list is a 28-byte record {.., .., owns, first, last, cursor, ..}
// whose 12-byte nodes {item, next, owns} come from the game's operator new;
// an owning list destroys its items when it is cleared.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;
using kit::Tail;

namespace reqm {
inline constexpr u32 kManager = 0x7F9460;

// The record's words.
inline constexpr u32 kModeWord = 0x60, kCourseIndex = 0x64, kCategoryEnabled = 0x68, kCourseOption = 0x6C,
                     kCategoryIndex = 0x70, kCourseExtra = 0x74, kObjectList = 0x78, kRequestList = 0x7C,
                     kCurrentRequest = 0x80, kRequestCount = 0x84, kKind24Object = 0x88, kWord8C = 0x8C,
                     kCourseFile = 0x90, kScriptFile = 0xA0, kResourceWanted = 0xB0, kResourceState = 0xE8,
                     kBankState = 0xEC, kBankCount = 0xF0, kAmbientBank = 0xF4, kBanks = 0xF8,
                     kScriptHistory = 0x100, kStageToken = 0x13C, kCourseId = 0x140, kWord144 = 0x144,
                     kPopAfterLoad = 0x148, kRequestedToken = 0x168, kStageLevel = 0x16C, kLoadDepth = 0x170,
                     kObjectCopyCount = 0x174, kObjectCopyCapacity = 0x178, kTimePrevious = 0x17C,
                     kTimeNow = 0x180, kTimeDelta = 0x184, kVoiceHold = 0x188, kWavePhase = 0x18C,
                     kWaveValue = 0x190, kCourseRequests = 0x3A14, kWord5808 = 0x5808, kActiveCategory = 0x5810,
                     kUiResources15 = 0x5828, kUiResources31 = 0x6188, kUiResource1 = 0x74E8, kPlayerWork = 0x7660,
                     kVoiceResult = 0x7664;
inline constexpr u32 kResourceCount = 14, kHistoryCount = 15, kCourseCount = 66, kBankPlaces = 3;
inline constexpr u32 kUiResourceSize = 160;
inline constexpr u32 kNoToken = 0xFFFFFFFF;

// Course request record, one per course id.
inline constexpr u32 kCourseRequestSize = 116;
inline constexpr u32 kCrStageToken = 0x00, kCrRequestCount = 0x04, kCrCurrent = 0x08;

// Request record (inside the loaded script): the run-time area and the
// kind record.
inline constexpr u32 kRequestSize = 116, kRequestRunArea = 0x20, kRequestKindRecord = 0x58;

// Loaded file record. The fourth word, which the manager's own routines
// leave alone, holds the loaded file's byte count as the file loader leaves
// it: the extent of the block the file's records lie in.
inline constexpr u32 kFileData = 0x0, kFileBlock = 0x4, kFileState = 0x8, kFileBytes = 0xC, kFileSize = 16;
inline constexpr u32 kFileEmpty = 1, kFileLoaded = 3;

// Pointer list and node.
inline constexpr u32 kListSize = 28, kListOwns = 0x08, kListFirst = 0x0C, kListLast = 0x10, kListCursor = 0x14,
                     kListSpare = 0x18;
inline constexpr u32 kNodeSize = 12, kNodeItem = 0x0, kNodeNext = 0x4, kNodeOwns = 0x8;

// The global word the frontend's screens keep through 0x482E70.
inline constexpr u32 kScreenWord = 0x819634;

// The game's two allocation-state stacks: push a word, pop it.
inline constexpr u32 kPushAllocA = 0x440D10, kPopAllocA = 0x440D30, kPushAllocB = 0x440D50, kPopAllocB = 0x440D70;
// Releases a frontend resource by id.
inline constexpr u32 kReleaseResource = 0x448990;

// The game's C runtime.
inline constexpr u32 kNew = 0x5802CF, kDelete = 0x580C38, kMalloc = 0x580253, kFree = 0x5801A7, kRand = 0x580F40,
                     kSprintf = 0x5802DD;
}  // namespace reqm

// 0x481640: the mode word; answers it.
template <class S>
u32 F_481640(Ctx<S>& k, u32 self, u32 word) {
    k.w32(self + reqm::kModeWord, word);
    return word;
}

// 0x481760: the word at +0x5808.
template <class S>
u32 F_481760(Ctx<S>& k, u32 self) {
    return k.r32(self + reqm::kWord5808);
}

// 0x482E70: stores the screens' word; EAX the value it replaces, ECX the new
// one.
template <class S>
u32 F_482e70(Ctx<S>& k, u32 word) {
    const u32 previous = k.r32(reqm::kScreenWord);
    k.w32(reqm::kScreenWord, word);
    k.c.ecx = word;
    return previous;
}

// 0x4820B0: appends an item; the node takes the list's owns flag. Answers
// the node.
template <class S>
u32 F_4820b0(Ctx<S>& k, u32 self, u32 item) {
    using namespace reqm;
    const u32 node = k.external(kNew, kNodeSize);
    k.w32(node + kNodeItem, item);
    k.w32(node + kNodeNext, 0);
    if (k.r32(self + kListFirst) == 0) {
        k.w32(self + kListFirst, node);
        k.w32(node + kNodeOwns, k.r32(self + kListOwns));
        k.w32(self + kListLast, k.r32(self + kListFirst));
        k.w32(self + kListCursor, k.r32(self + kListFirst));
    } else {
        k.w32(k.r32(self + kListLast) + kNodeNext, node);
        k.w32(node + kNodeOwns, k.r32(self + kListOwns));
        k.w32(self + kListLast, node);
    }
    return node;
}

// The clear of both kinds: each node is freed; an owned item is destroyed
// by `destroy` first. The cursor keeps what it pointed at.
template <class S, class Destroy>
u32 clear_list(Ctx<S>& k, u32 self, Destroy destroy) {
    using namespace reqm;
    if (k.r32(self + kListFirst) != 0) {
        for (u32 n = k.r32(self + kListFirst), seen = 0; n != 0; n = k.r32(n + kNodeNext)) kit::walk_step(k, seen, kit::kMostLinks);
        for (u32 n = k.r32(self + kListFirst); n != 0; n = k.r32(self + kListFirst)) {
            const u32 next = k.r32(n + kNodeNext);
            const u32 item = k.r32(n + kNodeItem);
            if (item != 0 && k.r32(n + kNodeOwns) != 0) destroy(item);
            k.w32(n + kNodeItem, 0);
            k.external(kFree, n);
            k.w32(self + kListFirst, next);
        }
    }
    k.w32(self + kListLast, 0);
    return 0;
}

// 0x482920: clears the list, freeing owned items with `free`.
template <class S>
u32 F_482920(Ctx<S>& k, u32 self) {
    return clear_list(k, self, [&](u32 item) { k.external(reqm::kFree, item); });
}

// 0x482980: clears the list, deleting owned items through their destroy
// slot.
template <class S>
u32 F_482980(Ctx<S>& k, u32 self) {
    return clear_list(k, self, [&](u32 item) { k.virtual_call(item, 0, 1u); });
}

}  // namespace vlrx86::body
