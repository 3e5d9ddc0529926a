// The flag cloth's step as the game codes it: row 0 placed by the current
// matrix, every other vertex integrated (drift along its turned direction,
// its velocity, the wind) and pulled back towards its neighbours by the
// cloth's distance constraint, which the robots answer natively.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"

namespace vlrx86::body {

using kit::Ctx;

namespace cloth {
inline constexpr u32 kCurrentMatrix = 0x89B564;  // the matrix stack's current-matrix word
inline constexpr u32 kDrift = 0x95AEB8;          // 3 x f32 added to every free vertex
inline constexpr u32 kSlack = 0x95AEAC;          // f32 added to the side rest lengths
inline constexpr u32 kVelocityFactor = 0x737724;
inline constexpr u32 kFallA = 0x737720;  // the fall per step is their product
inline constexpr u32 kFallB = 0x73771C;
inline constexpr u32 kTransformCoord = 0x43939A;   // (out, vector, matrix), pops 12
inline constexpr u32 kTransformNormal = 0x4393E2;  // (out, vector, matrix), pops 12
inline constexpr u32 kSpring = 0x401720;           // eax working, ecx neighbour, edx before; [esp+4] rest
inline constexpr u32 kVertexBytes = 92;

// Vertex fields.
inline constexpr u32 kBits = 0, kPosition = 4, kVelocity = 28, kRest = 40, kBefore = 52, kDirection = 64;
inline constexpr u32 kUp = 76, kDown = 80, kLeft = 84, kRight = 88;
// Object fields.
inline constexpr u32 kColumns = 4, kRows = 8, kVertices = 12, kWeight = 3244;
}  // namespace cloth

// 0x4015E0: integrates one vertex into the working position at esi (from
// its position at ebx) and applies its constraints: the next row, left,
// right, and always the previous row.
template <class S>
void F_4015e0(Ctx<S>& k, kit::Eax drift, kit::Ebx position, kit::Esi work, kit::Edi vertex, u32 columns,
              float weight) {
    using velora::driving::X87;
    using namespace cloth;
    kit::Locals local(k.c, 24);
    const u32 before = local.at(0), turned = local.at(12);
    k.copy(work, position, 12);
    k.copy(before, position, 12);
    k.external_pops(kTransformNormal, turned, vertex + kDirection, k.r32(kCurrentMatrix));
    for (u32 i = 0; i < 12; i += 4) {
        const X87 moved = X87(k.rf(work + i)) + X87(k.rf(turned + i)) * X87(weight);
        k.wf(work + i, ((moved + X87(k.rf(vertex + kVelocity + i))) + X87(k.rf(drift + i))).stored());
    }
    const u8 bits = k.r8(vertex + kBits);
    const u32 row = kVertexBytes * columns;
    if (bits & 2)
        k.external(kSpring, kit::Eax{work}, kit::Ecx{vertex + row + kPosition}, kit::Edx{before},
                   k.rf(vertex + kDown));
    if (bits & 4)
        k.external(kSpring, kit::Eax{work}, kit::Ecx{vertex - kVertexBytes + kPosition}, kit::Edx{before},
                   (X87(k.rf(kSlack)) + X87(k.rf(vertex + kLeft))).stored());
    if (bits & 8)
        k.external(kSpring, kit::Eax{work}, kit::Ecx{vertex + kVertexBytes + kPosition}, kit::Edx{before},
                   (X87(k.rf(kSlack)) + X87(k.rf(vertex + kRight))).stored());
    k.external(kSpring, kit::Eax{work}, kit::Ecx{vertex - row + kPosition}, kit::Edx{before}, k.rf(vertex + kUp));
}

// 0x401530: one free vertex: integrate and constrain, then the velocity from
// the move (less the fall) and the new position.
template <class S>
void F_401530(Ctx<S>& k, kit::Eax object, kit::Ecx vertex) {
    using velora::driving::X87;
    using namespace cloth;
    kit::Locals local(k.c, 24);
    const u32 old = local.at(0), work = local.at(12);
    const u32 position = vertex + kPosition;
    k.copy(old, position, 12);
    k.copy(work, position, 12);
    k.template call<0x4015E0>(kit::Eax{kDrift}, kit::Ebx{position}, kit::Esi{work}, kit::Edi{vertex},
                              k.r32(object + kColumns), k.rf(object + kWeight));
    const X87 factor(k.rf(kVelocityFactor));
    const X87 fall = X87(k.rf(kFallA)) * X87(k.rf(kFallB));
    const float vx = ((X87(k.rf(work)) - X87(k.rf(old))) * factor).stored();
    const float vy = ((X87(k.rf(work + 4)) - X87(k.rf(old + 4))) * factor - fall).stored();
    const float vz = ((X87(k.rf(work + 8)) - X87(k.rf(old + 8))) * factor).stored();
    k.wf(vertex + kVelocity, vx);
    k.wf(vertex + kVelocity + 4, vy);
    k.wf(vertex + kVelocity + 8, vz);
    k.copy(position, work, 12);
}

// 0x401490: one step of the cloth object in ebx. Row 0 follows the current
// matrix from its rest positions; rows 1 to R - 1 step vertex by vertex,
// each keeping its position before the step.
template <class S>
void F_401490(Ctx<S>& k, kit::Ebx object) {
    using namespace cloth;
    const u32 first = object + kVertices;
    u32 v = first;
    for (i32 c = 0; c < static_cast<i32>(k.r32(object + kColumns)); ++c, v += kVertexBytes)
        k.external_pops(kTransformCoord, v + kPosition, v + kRest, k.r32(kCurrentMatrix));
    for (i32 row = 1; row < static_cast<i32>(k.r32(object + kRows)); ++row) {
        for (i32 c = 0; c < static_cast<i32>(k.r32(object + kColumns)); ++c, v += kVertexBytes) {
            k.copy(v + kBefore, v + kPosition, 12);
            k.template call<0x401530>(kit::Eax{object}, kit::Ecx{v});
        }
    }
}

}  // namespace vlrx86::body
