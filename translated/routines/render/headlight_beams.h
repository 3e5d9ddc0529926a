// The headlight beams as the game codes them: a vertex buffer of 20
// triangle strips filled once, drawn additively under the current matrix
// with one state table, the render states it changes put back after.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/render/render_device_state.h"

namespace vlrx86::body {

using kit::Ctx;

namespace beams {
inline constexpr u32 kBuffer = 0x8A8C84;        // the beams' vertex buffer
inline constexpr u32 kState = 0x956E0C;         // drawn only while 2
inline constexpr u32 kTextureRecord = 0x956E14;  // record whose +0x24 is the texture
inline constexpr u32 kTextureField = 0x24;
inline constexpr u32 kCurrentMatrix = 0x89B564;
inline constexpr u32 kWorld = 0x95D9E0;
inline constexpr u32 kWorldSetup = 0x411060;  // eax: the matrix
inline constexpr u32 kFillVertices = 0x4171F0;  // eax: where the 160 vertices go
inline constexpr u32 kBytes = 3840, kFvf = 0x142, kManaged = 1, kStride = 24;
inline constexpr u32 kStrips = 20, kStripVertices = 8, kStripTriangles = 6;

inline constexpr u32 kCreateVertexBuffer = 0x68, kSetTransform = 0xB0, kDrawPrimitive = 0x144;
inline constexpr u32 kSetFvf = 0x164, kLock = 0x2C, kUnlock = 0x30;
inline constexpr u32 kWorldTransform = 256;

// Render states kept across the draw, in the order they are kept and put back.
inline constexpr u32 kKept[9] = {7, 14, 24, 25, 27, 20, 19, 171, 22};
inline constexpr u32 kRenderStates[9][2] = {{7, 0},  {14, 0}, {24, 1}, {25, 7}, {27, 1},
                                            {20, 2}, {19, 5}, {171, 1}, {22, 1}};
inline constexpr u32 kSamplerStates[4][2] = {{1, 2}, {6, 2}, {5, 2}, {7, 2}};
inline constexpr u32 kStageStates[6][2] = {{2, 2}, {3, 0}, {1, 4}, {5, 2}, {6, 0}, {4, 4}};
}  // namespace beams

// 0x416A40: the beams' vertex buffer, created and filled once. Nothing is
// written through a pointer the device did not hand out: a failed creation
// or lock leaves the buffer unfilled and unlocked.
template <class S>
u32 F_416a40(Ctx<S>& k) {
    using namespace beams;
    const u32 made = render::device(k, kCreateVertexBuffer, kBytes, 0u, kFvf, kManaged, kBuffer, 0u);
    const u32 buffer = k.r32(kBuffer);
    if (made != 0 || buffer == 0) return made;
    kit::Locals local(k.c, 4);
    k.w32(local.at(0), 0);
    const u32 locked = render::com(k, buffer, kLock, 0u, 0u, local.at(0), 0u);
    const u32 vertices = k.r32(local.at(0));
    if (locked != 0 || vertices == 0) return locked;
    k.external(kFillVertices, kit::Eax{vertices});
    return render::com(k, k.r32(kBuffer), kUnlock);
}

// 0x416AA0: the beams under the current matrix. No device call at all
// without the state, a texture or the buffer.
template <class S>
void F_416aa0(Ctx<S>& k) {
    using namespace beams;
    if (k.r32(kState) != 2) return;
    const u32 texture = k.r32(k.r32(kTextureRecord) + kTextureField);
    if (texture == 0 || k.r32(kBuffer) == 0) return;
    k.copy(kWorld, k.r32(kCurrentMatrix), 64);
    k.external(kWorldSetup, kit::Eax{k.r32(kCurrentMatrix)});
    render::device(k, kSetTransform, kWorldTransform, k.r32(kCurrentMatrix));
    render::device(k, render::kSetTexture, 0u, texture);
    for (u32 stage = 1; stage < 4; ++stage) render::device(k, render::kSetTexture, stage, 0u);

    kit::Locals local(k.c, 4 * 10);
    const u32 scratch = local.at(0);
    const auto kept = [&](u32 i) { return local.at(4 + 4 * i); };
    for (u32 i = 0; i < 9; ++i) render::device(k, render::kGetRenderState, kKept[i], kept(i));
    for (const auto& t : kRenderStates) {
        render::device(k, render::kGetRenderState, t[0], scratch);
        if (k.r32(scratch) != t[1]) render::device(k, render::kSetRenderState, t[0], t[1]);
    }
    for (const auto& t : kSamplerStates) {
        render::device(k, render::kGetSamplerState, 0u, t[0], scratch);
        if (k.r32(scratch) != t[1]) render::device(k, render::kSetSamplerState, 0u, t[0], t[1]);
    }
    for (const auto& t : kStageStates) {
        render::device(k, render::kGetStageState, 0u, t[0], scratch);
        if (k.r32(scratch) != t[1]) render::device(k, render::kSetStageState, 0u, t[0], t[1]);
    }
    render::device(k, kSetFvf, kFvf);
    render::device(k, render::kSetVertexShader, 0u);
    render::device(k, render::kSetStreamSource, 0u, k.r32(kBuffer), 0u, kStride);
    for (u32 strip = 0; strip < kStrips; ++strip)
        render::device(k, kDrawPrimitive, 5u, strip * kStripVertices, kStripTriangles);
    for (u32 i = 0; i < 9; ++i) {
        render::device(k, render::kGetRenderState, kKept[i], scratch);
        const u32 was = k.r32(kept(i));
        if (k.r32(scratch) != was) render::device(k, render::kSetRenderState, kKept[i], was);
    }
    render::device(k, render::kSetTexture, 0u, 0u);
}

}  // namespace vlrx86::body
