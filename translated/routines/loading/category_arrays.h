// The category registry's segmented arrays: a 16-byte header (count, first
// chunk, cursor chunk, cursor number) over a chain of chunks of 32 entries
// and a link, allocated on first access and never moved; their entry
// accessors, the category entry's nested array, and the chunk and chain
// destructors. Then the robots' stepwise motion group loader and the motion
// work's set-up.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace seg_array {
inline constexpr u32 kCount = 0, kFirstChunk = 4, kCursor = 8, kCursorNumber = 12;
inline constexpr u32 kEntries = 32;
// The category entry's nested array header, and the 20-byte entry's.
inline constexpr u32 kNested = 0x10, kNestedFirst = 0x14, kEntry20First = 0x8;
inline constexpr u32 kNew = 0x5802CF, kFree = 0x5801A7, kVectorBuild = 0x5816BD, kVectorEnd = 0x58165D;
// The category entry's own constructor and destructor, which the vector
// routines run over a new chunk.
inline constexpr u32 kCategoryEntryBuild = 0x4F15D0, kCategoryEntryEnd = 0x4F15F0;

// A new chunk of 32 entries of `size` bytes; a category chunk's entries
// constructed. The link is cleared; a 4-byte chunk's entries are left as
// the heap gives them.
template <class S>
u32 new_chunk(Ctx<S>& k, u32 size, bool category) {
    const u32 chunk = k.external(kNew, kEntries * size + 4);
    if (chunk != 0) {
        if (category)
            k.external_pops(kVectorBuild, chunk, size, kEntries, kCategoryEntryBuild, kCategoryEntryEnd);
        k.w32(chunk + kEntries * size, 0);
    }
    return chunk;
}

// Entry `index` of the array at `header`: the walk starts at the first
// chunk when the chunk wanted lies before the cursor, else at the cursor,
// and links in new chunks where the chain ends.
template <class S>
u32 entry(Ctx<S>& k, u32 header, u32 index, u32 size, bool category) {
    const u32 n = index >> 5;
    if (k.r32(header + kFirstChunk) == 0) {
        const u32 chunk = new_chunk(k, size, category);
        k.w32(header + kFirstChunk, chunk);
        k.w32(header + kCursor, chunk);
    }
    const u32 cursor_number = k.r32(header + kCursorNumber);
    u32 chunk, steps;
    if (static_cast<i32>(n) < static_cast<i32>(cursor_number)) {
        chunk = k.r32(header + kFirstChunk);
        steps = n;
    } else {
        chunk = k.r32(header + kCursor);
        steps = n - cursor_number;
    }
    for (; steps != 0; --steps) {
        const u32 link = chunk + kEntries * size;
        if (k.r32(link) == 0) k.w32(link, new_chunk(k, size, category));
        chunk = k.r32(link);
    }
    if (!(static_cast<i32>(index) < static_cast<i32>(k.r32(header + kCount)))) k.w32(header + kCount, index + 1);
    k.w32(header + kCursor, chunk);
    k.w32(header + kCursorNumber, n);
    return chunk + (index & 31) * size;
}

// A chunk deleting destructor: the rest of the chain first, then the chunk
// itself when the flags ask for it.
template <class S, u32 Self, u32 Link>
u32 chunk_deleting(Ctx<S>& k, u32 chunk, u32 flags) {
    const u32 next = k.r32(chunk + Link);
    if (next != 0) k.template method<Self>(next, 1u);
    if ((flags & 1) != 0) k.external(kFree, chunk);
    return chunk;
}

// A nested array's chunks freed: the rest of its chain through the chunk
// deleting destructor, then its first chunk. The header keeps its words.
template <class S, u32 Deleting, u32 Link>
void nested_release(Ctx<S>& k, u32 first_word) {
    const u32 first = k.r32(first_word);
    if (first == 0) return;
    const u32 next = k.r32(first + Link);
    if (next != 0) k.template method<Deleting>(next, 1u);
    k.external(kFree, first);
}

// A chain destructor: the rest of the chain destroyed and freed, then this
// chunk's entries destroyed; the chunk itself stays for the caller.
template <class S, u32 Self, u32 Size, u32 EntryEnd>
void chain_end(Ctx<S>& k, u32 chunk) {
    const u32 next = k.r32(chunk + kEntries * Size);
    if (next != 0) {
        k.template method_c<Self>(next);
        k.external(kFree, next);
    }
    k.external_pops(kVectorEnd, chunk, Size, kEntries, EntryEnd);
}
}  // namespace seg_array

// 0x4F1460: chunk deleting destructor of the 4-byte arrays of blocks and names.
template <class S>
u32 F_4f1460(Ctx<S>& k, u32 self, u32 flags) {
    return seg_array::chunk_deleting<S, 0x4F1460, 0x80>(k, self, flags);
}

// 0x4F1490: chunk deleting destructor of the 8-byte array.
template <class S>
u32 F_4f1490(Ctx<S>& k, u32 self, u32 flags) {
    return seg_array::chunk_deleting<S, 0x4F1490, 0x100>(k, self, flags);
}

// 0x4F14C0: entry i of a 4-byte array.
template <class S>
u32 F_4f14c0(Ctx<S>& k, u32 self, u32 index) {
    return seg_array::entry(k, self, index, 4, false);
}

// 0x4F1570: chunk deleting destructor of the 4-byte word array (and of the
// 20-byte entries' nested arrays).
template <class S>
u32 F_4f1570(Ctx<S>& k, u32 self, u32 flags) {
    return seg_array::chunk_deleting<S, 0x4F1570, 0x80>(k, self, flags);
}

// 0x4F15A0: chunk deleting destructor of a category entry's nested array.
template <class S>
u32 F_4f15a0(Ctx<S>& k, u32 self, u32 flags) {
    return seg_array::chunk_deleting<S, 0x4F15A0, 0x20>(k, self, flags);
}

// 0x4F15D0: a category entry's nested array header, empty.
template <class S>
u32 F_4f15d0(Ctx<S>& k, u32 self) {
    k.fill(self + seg_array::kNested, 0, 16);
    return self;
}

// 0x4F15F0: a category entry's nested array freed.
template <class S>
void F_4f15f0(Ctx<S>& k, u32 self) {
    seg_array::nested_release<S, 0x4F15A0, 0x20>(k, self + seg_array::kNestedFirst);
}

// 0x4F1620: a 20-byte entry's nested array freed.
template <class S>
void F_4f1620(Ctx<S>& k, u32 self) {
    seg_array::nested_release<S, 0x4F1570, 0x80>(k, self + seg_array::kEntry20First);
}

// 0x4F1650: chain destructor of the category entries.
template <class S>
void F_4f1650(Ctx<S>& k, u32 self) {
    seg_array::chain_end<S, 0x4F1650, 32, seg_array::kCategoryEntryEnd>(k, self);
}

// 0x4F16C0: chain destructor of the 20-byte entries.
template <class S>
void F_4f16c0(Ctx<S>& k, u32 self) {
    seg_array::chain_end<S, 0x4F16C0, 20, 0x4F1620>(k, self);
}

// 0x4F1730: entry i of the category entries.
template <class S>
u32 F_4f1730(Ctx<S>& k, u32 self, u32 index) {
    return seg_array::entry(k, self, index, 32, true);
}

// ---- Robot motion groups and motion works ---------------------------------------

namespace motion_load {
inline constexpr u32 kGroups = 0x84D978, kGroupBytes = 16, kTaken = 0, kState = 4, kSlot = 8, kParameter = 12;
inline constexpr u32 kRequested = 0, kLoading = 1, kIdle = 2;
inline constexpr u32 kTable = 0x84D970, kTableCount = 0x84DE70, kGroupData = 0x84DD68, kPath = 0x84DE78;
// Game image: the path format, the default playback speed.
inline constexpr u32 kPathFormat = 0x5DA2DC, kDefaultSpeed = 0x62806C;
inline constexpr u32 kFormat = 0x5802DD, kSubmit = 0x44FD80, kFinished = 0x44F880, kTake = 0x44FC60;
}  // namespace motion_load

// 0x4F1CA0: a motion work set up to play from the start at the default
// speed, its motion state bits down to the first.
template <class S>
u32 F_4f1ca0(Ctx<S>& k, u32 self) {
    k.w32(self + 8, (k.r32(self + 8) & ~0x3Fu) | 1);
    for (const u32 at : {0xCu, 0x10u, 0x14u, 0x1Cu}) k.wf(self + at, 0.0f);
    k.w32(self + 0x18, k.r32(motion_load::kDefaultSpeed));
    k.w32(self, 0);
    k.w32(self + 0x54, 0);
    return self;
}

// 0x4F1EF0: the motion work's key state.
template <class S>
u32 F_4f1ef0(Ctx<S>&, u32 self) {
    return self + 0x58;
}

// 0x4F2060: one loading step of motion group g: a request submits the
// group's file read, a read under way is polled, a finished one is taken
// over. 1 while the group stays loading. When no file slot is free the
// request stands and is submitted again next step.
template <class S>
u32 F_4f2060(Ctx<S>& k, u32 g) {
    using namespace motion_load;
    const u32 group = kGroups + kGroupBytes * g;
    switch (k.r32(group + kState)) {
    case kRequested: {
        if (!(static_cast<i32>(g) < static_cast<i32>(k.r32(kTableCount))) || k.r32(kGroupData + 4 * g) != 0) {
            k.w32(group + kState, kIdle);
            return 0;
        }
        k.external(kFormat, kPath, kPathFormat, k.r32(k.r32(kTable) + 16 * g));
        const u32 slot = k.external(kSubmit, kPath, k.r32(group + kParameter));
        if (slot == 0) return 1;
        k.w32(group + kSlot, slot);
        k.w32(group + kState, kLoading);
        return 1;
    }
    case kLoading: {
        const u32 slot = k.r32(group + kSlot);
        if (k.external(kFinished, slot) == 0) return 1;
        kit::Locals scratch(k.c, 4);
        k.external(kTake, slot, kGroupData + 4 * g, scratch.at(0), group + kTaken);
        k.w32(group + kSlot, 0);
        k.w32(group + kState, kIdle);
        return 0;
    }
    default: return 0;
    }
}

}  // namespace vlrx86::body
