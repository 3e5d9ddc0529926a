// The renderer's resources: the pixel shader set, the scene lights, the
// material kinds' shaders, the tracked blocks and the whole-file load, and
// a model bank's occlusion draw and release.
#pragma once

#include "translated/routines/render/render_device_state.h"

namespace vlrx86::body {

namespace shaders {
inline constexpr u32 kSet = 0x89B5B4;          // twelve words: an interface, then eleven pixel shaders
inline constexpr u32 kStreamTable = 0x73DBE4;  // six token-stream addresses, shaders 6 to 11
inline constexpr u32 kReleaseList = 0x95AEEC;  // head of the list of objects released at shutdown
inline constexpr u32 kFree = 0x5801A7;
// The five streams of 0x420B00, for the record's +4 to +20.
inline constexpr u32 kStreams[5] = {0x623CF0, 0x623D40, 0x623DA8, 0x623BB0, 0x623C88};
}  // namespace shaders

// 0x420B00: five pixel shaders into +4 to +20 of the record in eax.
template <class S>
u32 F_420b00(Ctx<S>& k, kit::Eax record) {
    u32 r = 0;
    for (u32 i = 0; i < 5; ++i)
        r = render::device(k, render::kCreatePixelShader, shaders::kStreams[i], record.value + 4 + 4 * i);
    return r;
}

// 0x40AF40: the eleven pixel shaders of the set.
template <class S>
u32 F_40af40(Ctx<S>& k) {
    u32 r = k.template call<0x420B00>(kit::Eax{shaders::kSet});
    for (u32 i = 0; i < 24; i += 4)
        r = render::device(k, render::kCreatePixelShader, k.r32(shaders::kStreamTable + i), shaders::kSet + 24 + i);
    return r;
}

// 0x40BD10: unbinds the pixel shader, empties the release list from the
// front (each node unlinked before its object is released) and releases
// the twelve words of the set.
template <class S>
void F_40bd10(Ctx<S>& k) {
    for (u32 n = k.r32(shaders::kReleaseList), seen = 0; n != 0; n = k.r32(n + 8)) kit::walk_step(k, seen, kit::kMostLinks);
    render::device(k, render::kSetPixelShader, 0u);
    while (const u32 node = k.r32(shaders::kReleaseList)) {
        k.w32(shaders::kReleaseList, k.r32(node + 8));
        render::com(k, k.r32(node + 4), render::kRelease);
        k.external(shaders::kFree, node);
    }
    for (u32 i = 0; i < 48; i += 4) {
        const u32 at = shaders::kSet + i;
        if (const u32 object = k.r32(at)) {
            render::com(k, object, render::kRelease);
            k.w32(at, 0);
        }
    }
}

namespace lights {
inline constexpr u32 kReset = 0x410740;
inline constexpr u32 kDirectional = 0x95DC5C, kSpot = 0x95DC60, kPoint = 0x95DC64;  // per-type counters
inline constexpr u32 kAddDirectional = 0x410810, kAddSpot = 0x4109C0, kAddPoint = 0x410B90;
}  // namespace lights

// 0x40DB80: the five lights of environment e (eax) into the device, each
// enabled one handed to its type's routine with its number within the type.
template <class S>
void F_40db80(Ctx<S>& k, kit::Eax environment) {
    const u32 e = environment.value;
    k.external(lights::kReset);
    const u32 records[5] = {0x899B98 + 160 * e, 0x89A138 + 320 * e, 0x89A138 + 320 * e + 160, 0x899D78 + 320 * e,
                            0x899D78 + 320 * e + 160};
    for (u32 n = 0; n < 5; ++n) {
        const u32 r = records[n];
        const u32 enabled = k.r32(r);
        render::device(k, render::kLightEnable, n, enabled);
        if (enabled == 0) continue;
        render::device(k, render::kSetLight, n, r + 4);
        u32 counter = 0, routine = 0;
        switch (k.r32(r + 4)) {
            case 1: counter = lights::kPoint, routine = lights::kAddPoint; break;
            case 2: counter = lights::kSpot, routine = lights::kAddSpot; break;
            case 3: counter = lights::kDirectional, routine = lights::kAddDirectional; break;
            default: continue;
        }
        const u32 number = k.r32(counter);
        k.w32(counter, number + 1);
        k.external(routine, kit::Ebx{r}, number);
    }
}

namespace materials {
inline constexpr u32 kShaderCache = 0x40F4E0;  // ecx kind, ebx cache; removes its four words
inline constexpr u32 kCacheTable = 0x95C058;
inline constexpr u32 kDeclaratorFromFvf = 0x4393EE;
inline constexpr u32 kLinkedShader = 0x40FE30;

template <class S>
u32 fixed_kind(Ctx<S>& k, u32 record, u32 kind, u32 declaration, u32 shader_word) {
    k.w32(record + 8, kind);
    k.w32(record + 12, 0xFFFFFFFFu);
    k.w32(record + 20, 1);
    const u32 entry = k.external_pops(kShaderCache, kit::Ecx{kind}, kit::Ebx{kCacheTable}, declaration,
                                      k.r32(shader_word), 0xFFFFFFFFu, record + 4);
    k.w32(record, entry);
    return entry;
}
}  // namespace materials

// 0x410100: material kind 2 (record in esi): the fixed declaration at
// 0x625C10 and the shader named at 0x7420A4, through the shader cache.
template <class S>
u32 F_410100(Ctx<S>& k, kit::Esi record) {
    return materials::fixed_kind(k, record, 2, 0x625C10, 0x7420A4);
}

// 0x410140: material kind 3: the declaration at 0x625BE0, the shader named
// at 0x7420A8.
template <class S>
u32 F_410140(Ctx<S>& k, kit::Esi record) {
    return materials::fixed_kind(k, record, 3, 0x625BE0, 0x7420A8);
}

// 0x410180: material kind 1 (record in eax): the declaration built from the
// record's vertex format, then the shader linked for the material.
template <class S>
u32 F_410180(Ctx<S>& k, kit::Eax record, u32 description, u32 further) {
    const kit::Locals declaration(k.c, 520);
    k.external_pops(materials::kDeclaratorFromFvf, k.r32(record + 32), declaration.base);
    return k.external(materials::kLinkedShader, kit::Esi{further}, kit::Edi{declaration.base}, record.value, description);
}

namespace blocks {
inline constexpr u32 kTable = 0x8A54D0;  // 1,000 entries of {block, allocation, size}
inline constexpr u32 kEntries = 1000;
inline constexpr u32 kLive = 0x89F6F8, kLiveBytes = 0x89F6FC, kPeak = 0x89F700;
inline constexpr u32 kPrint = 0x4021B0;
inline constexpr u32 kMalloc = 0x580253, kFree = 0x580BC2;
inline constexpr u32 kFopen = 0x580762, kFseek = 0x580ADC, kFtell = 0x580A0C, kRewind = 0x58067D;
inline constexpr u32 kFread = 0x58085E, kFclose = 0x580B71;
inline constexpr u32 kPushA = 0x440D10, kPushB = 0x440D50, kPopA = 0x440D30, kPopB = 0x440D70;
inline constexpr u32 kEmpty = 0x49A650;
inline constexpr u32 kFreeHandle = 0x440CD0;  // the handle word's address on the stack and in eax
}  // namespace blocks

// 0x411940: a block of `size` bytes recorded in the first free entry of the
// table; its address to *out. 1 on success.
template <class S>
u32 F_411940(Ctx<S>& k, u32 size, u32 out) {
    if (out == 0) {
        k.external(blocks::kPrint, 0x625CA0u);
        return 0;
    }
    u32 entry = 0;
    for (u32 i = 0;; ++i) {
        if (i == blocks::kEntries) {
            k.external(blocks::kPrint, 0x625C74u);
            k.w32(out, 0);
            return 0;
        }
        entry = blocks::kTable + 12 * i;
        if (k.r32(entry + 4) == 0) break;
    }
    const u32 p = k.external(blocks::kMalloc, size);
    k.w32(entry + 4, p);
    k.w32(entry + 8, size);
    if (p == 0) {
        k.external(blocks::kPrint, 0x625C40u);
        k.w32(out, 0);
        return 0;
    }
    k.w32(entry, p);
    k.w32(out, p);
    k.w32(blocks::kLive, k.r32(blocks::kLive) + 1);
    const u32 bytes = k.r32(blocks::kLiveBytes) + size;
    k.w32(blocks::kLiveBytes, bytes);
    if (k.r32(blocks::kPeak) < bytes) k.w32(blocks::kPeak, bytes);
    return 1;
}

// 0x411A50: frees the tracked block p and clears its entry. 0 when no entry
// holds it.
template <class S>
u32 F_411a50(Ctx<S>& k, u32 p) {
    for (u32 i = 0; i < blocks::kEntries; ++i) {
        const u32 entry = blocks::kTable + 12 * i;
        if (k.r32(entry) != p) continue;
        k.external(blocks::kFree, k.r32(entry + 4));
        const u32 size = k.r32(entry + 8);
        k.w32(entry + 4, 0);
        k.w32(entry, 0);
        k.w32(entry + 8, 0);
        k.w32(blocks::kLive, k.r32(blocks::kLive) - 1);
        k.w32(blocks::kLiveBytes, k.r32(blocks::kLiveBytes) - size);
        return 1;
    }
    return 0;
}

// 0x40EE20: the whole file named in eax in one new block, its own address
// and 0 in the eight bytes after the data; 0 when the file does not open or
// the block cannot be had (then nothing is written).
template <class S>
u32 F_40ee20(Ctx<S>& k, kit::Eax name) {
    const u32 f = k.external(blocks::kFopen, name.value, 0x62563Cu);
    if (f == 0) return 0;
    k.external(blocks::kFseek, f, 0u, 2u);
    const u32 size = k.external(blocks::kFtell, f);
    k.external(blocks::kRewind, f);
    k.external(blocks::kPushA, 0u);
    k.external(blocks::kPushB, 0u);
    const u32 p = k.external(blocks::kMalloc, size + 8);
    if (p != 0) {
        k.w32(p + size, p);
        k.w32(p + size + 4, 0);
    }
    k.external(blocks::kPopA);
    k.external(blocks::kPopB);
    k.external(blocks::kEmpty, p + size);
    k.external(blocks::kEmpty, p + size);
    const u32 b = p != 0 ? k.r32(p + size) : 0;
    if (b != 0) k.external(blocks::kFread, b, size, 1u, f);
    k.external(blocks::kFclose, f);
    return b;
}

// 0x40F4D0: continues at the pop of allocation state B.
template <class S>
kit::Tail F_40f4d0(Ctx<S>& k) {
    return k.template jump<blocks::kPopB>();
}

namespace banks {
inline constexpr u32 kQuery = 0x89F680;
inline constexpr u32 kLookup = 0x448810;  // bank number -> bank resource record
inline constexpr u32 kObjectDraw = 0x4116F0;
}  // namespace banks

// 0x4114E0: object id (eax) drawn inside a new occlusion measurement; 1 at
// once while the previous one is pending. ECX's value starts the result word.
template <class S>
u32 F_4114e0(Ctx<S>& k, kit::Eax id, kit::Ecx initial) {
    const kit::Locals result(k.c, 4);
    k.w32(result.base, initial.value);
    const u32 query = k.r32(banks::kQuery);
    if (render::com(k, query, render::kGetData, result.base, 4u, 0u) == 1) return 1;
    render::com(k, k.r32(banks::kQuery), render::kIssue, 2u);
    const u32 record = k.external(banks::kLookup, id.value >> 16);
    const u32 index = id.value & 0xFFFF;
    if (index < k.r32(record + 12)) {
        const u32 object = k.r32(k.r32(record + 32)) + 60 * index;
        k.external(banks::kObjectDraw, record, object, k.r32(object + 28));
        render::device(k, render::kSetPixelShader, 0u);
    }
    return render::com(k, k.r32(banks::kQuery), render::kIssue, 1u);
}

namespace banks {
template <class S>
void free_handle(Ctx<S>& k, u32 word) {
    k.external(blocks::kFreeHandle, kit::Eax{word}, word);
}
}  // namespace banks

// 0x40AAF0: releases a bank: the device's bindings undone, the objects' own
// handles, the bank's handles and tracked block freed, the record marked
// released (state 7).
template <class S>
u32 F_40aaf0(Ctx<S>& k, u32 r) {
    for (u32 s = 0; s < 4; ++s) render::device(k, render::kSetTexture, s, 0u);
    render::device(k, render::kSetVertexShader, 0u);
    render::device(k, render::kSetIndices, 0u);
    render::device(k, render::kSetStreamSource, 0u, 0u, 0u, 0u);
    render::device(k, render::kSetStreamSource, 1u, 0u, 0u, 0u);
    if (k.r32(r + 32) != 0) {
        const i32 count = static_cast<i32>(k.r32(r + 12));
        for (i32 i = 0; i < count; ++i) {
            const u32 o = k.r32(k.r32(r + 32)) + 60 * static_cast<u32>(i);
            if (k.r32(o) == 0) continue;
            for (const u32 f : {4u, 8u, 12u, 16u}) k.w32(o + f, 0);
            banks::free_handle(k, o);
        }
        banks::free_handle(k, r + 32);
    }
    if (k.r32(r + 28) != 0) {
        banks::free_handle(k, r + 28);
        k.w32(r, 0);
    }
    for (const u32 f : {40u, 44u, 36u})
        if (k.r32(r + f) != 0) banks::free_handle(k, r + f);
    if (const u32 block = k.r32(r + 8)) {
        k.template call<0x411A50>(block);
        k.w32(r + 8, 0);
    }
    for (const u32 f : {16u, 12u, 24u, 60u, 64u}) k.w32(r + f, 0);
    k.w8(r + 68, 0);
    k.w8(r + 69, 0);
    k.w32(r + 20, 7);
    return 0;
}

}  // namespace vlrx86::body
