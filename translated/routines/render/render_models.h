// Model walks over the PMT records: the object root walk, the texture slot
// store, and the depth-sorted material groups of one object draw.
#pragma once

#include "translated/routines/common/matrix_stack.h"
#include "translated/routines/render/render_resources.h"

namespace vlrx86::body {

namespace models {
inline constexpr u32 kNodeWalk = 0x404D10;
inline constexpr u32 kBankLookup = 0x448810;
inline constexpr u32 kLastBank = 0x222;
inline constexpr u32 kDepthList = render_records::depth_list::kAt;
inline constexpr u32 kDepthCount = render_records::depth_list::kCount;
inline constexpr u32 kDepthTaken = render_records::depth_list::kTakenWhileAtMost;
inline constexpr u32 kSumStart = 0x619A34;   // start of the x sum
inline constexpr u32 kScale = 0x62806C;      // numerator of the centroid scale
inline constexpr u32 kTransformCoord = 0x43939A;
inline constexpr u32 kSort = 0x4499E0;
}  // namespace models

// 0x4050F0: the descriptor's nodes to the node walk: the whole tree from
// node 0, or each listed root alone (its sibling link cut for the walk and
// put back). The argument word ends holding the PMT object's address.
template <class S>
void F_4050f0(Ctx<S>& k, u32 descriptor) {
    const u32 object = k.r32(descriptor + render_records::descriptor::kObject);
    const u32 list = k.r32(descriptor + render_records::descriptor::kRoots);
    k.w32(k.entry_esp + 4, object);
    if (list == 0) {
        k.external(models::kNodeWalk, descriptor, 0u);
        return;
    }
    for (u32 at = list;; at += 2) {
        const u16 entry = k.r16(at);
        if (entry == 0xFFFF) break;
        const u32 root = static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(entry)));
        const u32 node = k.r32(object + render_records::pmt::kNodes) + render_records::pmt::kNodeSize * root;
        const u32 sibling = k.r32(node + render_records::pmt::kNodeSibling);
        k.w32(node + render_records::pmt::kNodeSibling, 0xFFFFFFFFu);
        k.external(models::kNodeWalk, descriptor, root);
        k.w32(node + render_records::pmt::kNodeSibling, sibling);
    }
}

// 0x406680: texture T into the texture table of a loaded bank at the
// object's index; no reference counts. Ids of bank 0 or above 0x222, banks
// not loaded and indices past the bank's objects are ignored.
template <class S>
void F_406680(Ctx<S>& k, u32 id, u32 texture) {
    const u32 index = id & 0xFFFF;
    const u32 bank = id >> 16;
    if (id < 0x10000 || bank > models::kLastBank) return;
    const u32 record = k.external(models::kBankLookup, bank);
    const u32 header = k.r32(record);
    if (header == 0 || k.r32(record + 36) == 0) return;
    if (index >= k.r32(header + 8)) return;
    k.w32(k.r32(k.r32(record + 36)) + 4 * index, texture);
}

namespace models {
using X87 = velora::driving::X87;

struct Centroid {
    X87 x, y, z;
    u32 count = 0;
};

template <class S>
void add_vertex(Ctx<S>& k, Centroid& sum, u32 vertices, u32 base, u32 stride, u32 n) {
    const u32 at = vertices + (base + n) * stride;
    sum.x = sum.x + X87(k.rf(at));
    sum.y = sum.y + X87(k.rf(at + 4));
    sum.z = sum.z + X87(k.rf(at + 8));
}
}  // namespace models

// 0x405F00: the depth-sort list of one object draw (descriptor in eax): one
// entry per material group with vertices, its depth the z of the vertex
// centroid under current x view; at most 129 entries.
template <class S>
void F_405f00(Ctx<S>& k, kit::Eax descriptor) {
    using models::X87;
    namespace pmt_at = render_records::pmt;
    const u32 d = descriptor.value;
    k.w32(models::kDepthCount, 0);
    const i32 depth = static_cast<i32>(k.r32(matrices::kDepth)) + 1;
    k.w32(matrices::kDepth, static_cast<u32>(depth));
    if (depth < static_cast<i32>(k.r32(matrices::kLimit))) {
        const u32 from = k.r32(matrices::kCurrent);
        matrices::copy_matrix(k, from + 64, from);
        k.w32(matrices::kCurrent, from + 64);
    }
    const u32 current = k.r32(matrices::kCurrent);
    k.external_pops(matrices::kMultiply, current, current, matrices::kTable);

    const u32 object = k.r32(d + render_records::descriptor::kObject);
    const u32 draw = k.r32(d + render_records::descriptor::kDraw);
    const u32 level = k.r32(d + render_records::descriptor::kLevel);
    const kit::Locals vectors(k.c, 24);  // the centroid, then its transform
    const u32 meshes = static_cast<u32>(k.r32(draw + 4));
    bool full = false;
    for (i32 m = 0; !full && m < static_cast<i32>(meshes); ++m) {
        const u32 mesh = k.r32(object + pmt_at::kMeshes) + pmt_at::kMeshSize * (k.r32(draw) + static_cast<u32>(m));
        const u32 geometry = k.r32(object + pmt_at::kGeometries) + pmt_at::kGeometrySize * k.r32(mesh);
        const u32 first_group = k.r32(mesh + pmt_at::kMeshFirstGroup + 4 * level);
        const i32 groups = static_cast<i32>(k.r32(mesh + pmt_at::kMeshGroupCount + 4 * level));
        for (i32 g = 0; g < groups; ++g) {
            if (k.r32(models::kDepthCount) > models::kDepthTaken) {
                full = true;
                break;
            }
            const u32 group = k.r32(object + pmt_at::kGroups) + pmt_at::kGroupSize * (first_group + static_cast<u32>(g));
            const u32 data = k.r32(object + pmt_at::kGeometryData);
            const u32 vertices = data + k.r32(geometry + pmt_at::kGeometryVertices);
            const u32 indices = data + k.r32(geometry + pmt_at::kGeometryIndices);
            const u32 stride = k.r32(geometry + pmt_at::kGeometryStride);
            const u32 base = k.r32(group);
            models::Centroid sum{X87(k.rf(models::kSumStart)), X87(0.0), X87(0.0)};
            auto add = [&](u32 n) { models::add_vertex(k, sum, vertices, base, stride, n); };
            const u32 first_prim = k.r32(group + pmt_at::kGroupFirstPrimitive);
            const i32 prims = static_cast<i32>(k.r32(group + pmt_at::kGroupPrimitives));
            for (i32 q = 0; q < prims; ++q) {
                const u32 prim = k.r32(object + pmt_at::kPrimitives) + pmt_at::kPrimitiveSize * (first_prim + static_cast<u32>(q));
                const u32 type = k.r32(prim);
                u32 at = indices + 2 * k.r32(prim + 4);
                u32 n = k.r32(prim + 8);
                switch (type) {
                    case 4:
                        sum.count += 3 * n;
                        for (; n != 0; --n, at += 6)
                            for (const u32 o : {0u, 2u, 4u}) add(k.r16(at + o));
                        break;
                    case 5:
                        sum.count += 3 * n;
                        for (; n != 0; --n, at += 2)
                            for (u32 v = k.r16(at), i = 0; i < 3; ++i) add(v + i);
                        break;
                    case 6: {
                        const u32 centre = k.r16(at), rim = k.r16(at + 2);
                        add(centre);
                        sum.count += 1 + 2 * n;
                        for (u32 i = 0; i < n; ++i) add(rim + i), add(rim + i + 1);
                        break;
                    }
                    case 8:
                        sum.count += 4 * n;
                        for (; n != 0; --n, at += 8)
                            for (const u32 o : {0u, 2u, 4u, 6u}) add(k.r16(at + o));
                        break;
                    case 9:
                        sum.count += 4 * n;
                        for (; n != 0; --n, at += 4)
                            for (u32 v = k.r16(at), i = 0; i < 4; ++i) add(v + i);
                        break;
                    default: break;
                }
            }
            if (sum.count == 0) continue;
            const X87 s = X87(k.rf(models::kScale)) / X87(static_cast<double>(sum.count));
            k.wf(vectors.base, (sum.x * s).stored());
            k.wf(vectors.base + 4, (sum.y * s).stored());
            k.wf(vectors.base + 8, (sum.z * s).stored());
            k.external_pops(models::kTransformCoord, vectors.base + 12, vectors.base, current);
            const u32 count = k.r32(models::kDepthCount);
            const u32 entry = models::kDepthList + render_records::depth_list::kEntrySize * count;
            k.w32(entry, k.r32(vectors.base + 20));
            k.w32(entry + 4, mesh);
            k.w32(entry + 8, group);
            k.w32(models::kDepthCount, count + 1);
        }
    }
    const i32 back = static_cast<i32>(k.r32(matrices::kDepth)) - 1;
    k.w32(matrices::kDepth, static_cast<u32>(back));
    if (back >= 0) k.w32(matrices::kCurrent, k.r32(matrices::kCurrent) - 64);
}

namespace models {
// A work block of `bytes` with its two-word trailer (its own address, 4)
// after `payload` bytes; the trailer's address goes to `slot`. A block that
// comes back as 0 is not written through. Answers the block.
template <class S>
u32 work_block(Ctx<S>& k, u32 bytes, u32 payload, u32 slot) {
    k.external(blocks::kPushA, 0u);
    k.external(blocks::kPushB, 1u);
    const u32 p = k.external(blocks::kMalloc, bytes);
    if (p != 0) {
        k.w32(p + payload, p);
        k.w32(p + payload + 4, 4);
    }
    k.w32(slot, p + payload);
    k.external(blocks::kPopA);
    k.external(blocks::kPopB);
    return p;
}
}  // namespace models

// 0x406490: the depth-sort list in ascending depth, sorted as pointers and
// copied back through a second block.
template <class S>
void F_406490(Ctx<S>& k) {
    const u32 n = k.r32(models::kDepthCount);
    if (n < 2) return;
    const kit::Locals trailers(k.c, 8);
    const u32 pointers = models::work_block(k, 4 * n + 8, 4 * n, trailers.base);
    if (pointers == 0) return;
    const u32 copies = models::work_block(k, 12 * n + 8, 12 * n, trailers.base + 4);
    if (copies == 0) {
        banks::free_handle(k, trailers.base);
        return;
    }
    for (u32 i = 0; i < n; ++i) k.w32(pointers + 4 * i, models::kDepthList + 12 * i);
    k.external(models::kSort, pointers, 0u, n - 1);
    for (u32 i = 0; i < n; ++i) {
        const u32 from = k.r32(pointers + 4 * i);
        for (u32 w = 0; w < 12; w += 4) k.w32(copies + 12 * i + w, k.r32(from + w));
    }
    for (u32 w = 0; w < 12 * n; w += 4) k.w32(models::kDepthList + w, k.r32(copies + w));
    banks::free_handle(k, trailers.base);
    banks::free_handle(k, trailers.base + 4);
}

}  // namespace vlrx86::body
