// Robot bone sets: a bone set of bone.bin attached to a motion work as an
// array of bone records and child lists on the robot heap.
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "robots/robot_files.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Stride of the bone array. The child lists follow the last record in the same block, so they
// share its lifetime.
constexpr u32 kBoneBytes = 848;
// Rest values of the nine tracks, in definition order.
constexpr u32 kRestOffsets[9] = {136, 208, 280, 352, 424, 496, 568, 640, 712};

// Covers 17 words, the same 68 bytes that the release clears as its body.
void clear_body(PcRaceMemory& m, u32 work) {
    for (u32 o = 88; o <= 152; o += 4) m.put32(work + o, 0);
}

// Makes a heap block reachable by its guest address. The live test passes over a freed block still
// listed at that address.
void remap(PcRaceMemory& m, RobotHeap& heap, u32 address) {
    for (RobotHeap::Block& b : heap.blocks)
        if (b.address == address && b.live) m.map(b.address, b.bytes.data(), b.bytes.size());
}

// x86 0x5206E0 over the body at work + 88.
void release_5206e0(PcRaceMemory& m, RobotHeap& heap, driving::PcAllocatorStateStacks& stacks, u32 body) {
    // Body offsets 16 and 28 are the work's 104 and 116: the bone count and the bone array.
    const u32 bones = m.u32(body + 28);
    if (bones != 0) {  // 1
        const std::int16_t n = m.i16(body + 16);
        for (std::int32_t i = 0; i < n; ++i) {
            // The lists lie inside the bone block, so their pointers are only cleared and the one
            // free below releases everything.
            const u32 list = bones + kBoneBytes * static_cast<u32>(i) + 816;
            if (m.u32(list) != 0) m.put32(list, 0);
        }
        driving::push_alloc_state_a_440d10(stacks, 0);  // 2
        heap.free(bones);
        driving::pop_alloc_state_a_440d30(stacks);
        m.put32(body + 28, 0);
    }
    // Runs even when there was no array, so the count and definitions are zero after each release.
    for (u32 o = 0; o < 68; o += 4) m.put32(body + o, 0);  // 3
}

}  // namespace

void rob_unset_bone_4f2260(PcRaceMemory& m, RobotHeap& heap, driving::PcAllocatorStateStacks& stacks, u32 work) {
    release_5206e0(m, heap, stacks, work + 88);
    m.put32(work + 84, 0);
}

void rob_set_bone_4f1cf0(PcRaceMemory& m, RobotHeap& heap, driving::PcAllocatorStateStacks& stacks, u32 w, u32 s,
                         u32 b) {
    // Comes first so that attaching over an earlier set frees its array before the pointer is
    // overwritten.
    release_5206e0(m, heap, stacks, w + 88);  // 1
    if (s == 0) return;  // 2
    m.put32(w + 84, s);  // 3
    clear_body(m, w);
    m.put16(w + 108, m.u16(s));
    m.put16(w + 104, m.u16(s + 2));
    // Offsets in the set are relative to b; here and below they are turned into absolute
    // addresses.
    const u32 defs = b + m.u32(s + 8);
    m.put32(w + 112, defs);
    m.put32(w + 96, m.u32(w));
    const u32 n = m.u16(w + 104);  // 4
    u64 children = 0;
    for (u32 i = 0; i < n; ++i) children += m.u32(defs + 56 * i + 48);
    // 64 bits: a child count from the file must not wrap to a small block.
    const u64 size = u64{kBoneBytes} * n + 4 * children;
    driving::push_alloc_state_a_440d10(stacks, 0);  // 5
    driving::push_alloc_state_b_440d50(stacks, 0);
    const u32 array = size > 0xFFFFFFFFull ? 0 : heap.malloc(static_cast<u32>(size));
    if (array == 0) {
        // The count and definitions stay filled in here, so readers of the bones must test the
        // array pointer, not the count.
        m.put32(w + 116, 0);
        driving::pop_alloc_state_a_440d30(stacks);
        driving::pop_alloc_state_b_440d70(stacks);
        return;
    }
    // The block has to be mapped before the first write through its guest address.
    remap(m, heap, array);
    m.put32(w + 116, array);
    driving::pop_alloc_state_a_440d30(stacks);
    driving::pop_alloc_state_b_440d70(stacks);
    if (n != 0) std::memset(m.at(array, std::size_t{kBoneBytes} * n, true), 0, std::size_t{kBoneBytes} * n);  // 6
    u32 cursor = array + kBoneBytes * n;  // 7
    for (u32 i = 0; i < n; ++i) {
        const u32 d = defs + 56 * i;
        const u32 r = array + kBoneBytes * i;
        m.put32(r + 64, b + m.u32(d));
        m.put8(r + 68, m.u8(d + 4));
        m.put8(r + 69, m.u8(d + 6));
        m.put8(r + 70, m.u8(d + 7));
        const u32 count = m.u32(d + 48);
        // Only the low 8 bits are kept. The cursor and the fill loop both go by this byte, so they
        // agree with each other and stay within the space reserved from the full counts.
        m.put8(r + 71, static_cast<std::uint8_t>(count));
        for (u32 k = 0; k < 9; ++k) m.put32(r + kRestOffsets[k], m.u32(d + 12 + 4 * k));
        m.put32(r + 824, i);
        if (count != 0) {
            m.put32(r + 816, cursor);
            cursor += 4 * m.u8(r + 71);
        } else {
            m.put32(r + 816, 0);
        }
        const u32 list = m.u32(r + 816);
        const u32 table = b + m.u32(d + 52);
        // Child indices become record addresses: index 5 is stored as array + 4240.
        for (u32 j = 0; j < m.u8(r + 71); ++j) m.put32(list + 4 * j, array + kBoneBytes * m.u16(table + 2 * j));
    }
}

}  // namespace velora::platform
