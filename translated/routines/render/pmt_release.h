// The way back of a loaded PMT model set: its objects' buffers and its
// textures released (the car reflection texture excepted), its file memory
// given back where it came from, its record cleared; the shared load
// buffers' give-back, and a shadow volume's data block release.
#pragma once

#include "translated/routines/render/render_resources.h"

namespace vlrx86::body {

namespace pmt {
inline constexpr u32 kReflection = 0x8A89F4;  // the car reflection texture, never released here
inline constexpr u32 kBufferFlags = 0x8303D0;  // three busy bytes
inline constexpr u32 kBuffers = 0x8303D4;      // three buffer addresses
inline constexpr u32 kKindNone = 10, kKindShared = 11;

template <class S>
void release_slot(Ctx<S>& k, u32 slot) {
    if (const u32 object = k.r32(slot)) {
        render::com(k, object, render::kRelease);
        k.w32(slot, 0);
    }
}
}  // namespace pmt

// 0x42E9C0: the vertex and index buffers of the set's n (ecx) objects.
template <class S>
void F_42e9c0(Ctx<S>& k, kit::Ecx count, u32 set) {
    const u32 section = k.r32(set + 0x20);
    if (section != 0) {
        const u32 first = k.r32(section);
        for (i32 o = 0; o < static_cast<i32>(count.value); ++o) {
            const u32 object = first + 60 * static_cast<u32>(o);
            const u32 description = k.r32(object + 0x18);
            if (static_cast<i32>(k.r32(description + 0x24)) < 1) continue;
            for (i32 m = 0; m < static_cast<i32>(k.r32(description + 0x24)); ++m) {
                const u32 mesh = k.r32(object + 0x30) + 44 * static_cast<u32>(m);
                for (i32 i = 0; i < static_cast<i32>(k.r32(mesh)); ++i)
                    pmt::release_slot(k, k.r32(object + 8) + 16 * static_cast<u32>(m) + 4 * static_cast<u32>(i));
                pmt::release_slot(k, k.r32(object + 4) + 4 * static_cast<u32>(m));
            }
        }
    }
    k.w32(set + 0x20, 0);
}

// 0x42EAC0: the set's c (ebx) textures, all but the car reflection texture.
template <class S>
void F_42eac0(Ctx<S>& k, kit::Ebx count, u32 set) {
    const u32 section = k.r32(set + 0x24);
    if (section != 0) {
        const u32 reflection = k.r32(pmt::kReflection);
        const u32 slots = k.r32(section);
        for (i32 t = 0; t < static_cast<i32>(count.value); ++t) {
            const u32 slot = slots + 4 * static_cast<u32>(t);
            const u32 texture = k.r32(slot);
            if (texture == 0 || texture == reflection) continue;
            render::com(k, texture, render::kRelease);
            k.w32(slot, 0);
        }
    }
    k.w32(set + 0x24, 0);
}

// 0x48BED0: every shared load buffer at that address is free again.
// EAX 3, ECX the address, EDX 0.
template <class S>
u32 F_48bed0(Ctx<S>& k, u32 buffer) {
    for (u32 j = 0; j < 3; ++j)
        if (k.r32(pmt::kBuffers + 4 * j) == buffer) k.w8(pmt::kBufferFlags + j, 0);
    k.c.ecx = buffer;
    k.c.edx = 0;
    return 3;
}

// 0x42EB30: unloads a set: buffers, textures, file memory by its kind, the
// event work handle; the record back to empty (load state 7).
template <class S>
u32 F_42eb30(Ctx<S>& k, u32 set) {
    k.template call<0x42E9C0>(kit::Ecx{k.r32(set + 0x0C)}, set);
    if (const u32 header = k.r32(set)) k.template call<0x42EAC0>(kit::Ebx{k.r32(header + 8)}, set);
    if (const u32 data = k.r32(set + 0x08)) {
        const u32 kind = k.r32(set + 0x30);
        if (kind == pmt::kKindShared) {
            k.template call<0x48BED0>(data);
        } else if (kind != pmt::kKindNone) {
            k.c.ecx = kind;
            k.template call<0x411A50>(data);
        }
        k.w32(set + 0x08, 0);
    }
    if (k.r32(set + 0x28) != 0) banks::free_handle(k, set + 0x28);
    for (const u32 f : {0x20u, 0x24u, 0x00u, 0x1Cu, 0x28u, 0x2Cu, 0x04u, 0x08u, 0x10u}) k.w32(set + f, 0);
    k.w32(set + 0x14, 7);
    for (const u32 f : {0x0Cu, 0x18u, 0x3Cu, 0x40u}) k.w32(set + f, 0);
    k.w8(set + 0x44, 0);
    k.w8(set + 0x45, 0);
    return 0;
}

// 0x4211D0: a shadow volume's data block back, through its work handle at
// +0x98.
template <class S>
u32 F_4211d0(Ctx<S>& k, u32 volume) {
    banks::free_handle(k, volume + 0x98);
    return 0;
}

}  // namespace vlrx86::body
