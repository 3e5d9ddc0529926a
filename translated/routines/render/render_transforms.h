// The renderer's side of the matrix stack as the network set holds it: the
// game's jumps to its D3DX imports, the camera's off-centre projection with
// its four side planes, the renderer's table of transform slots and what a
// view, a world or a texture matrix brings with it (the derived products,
// the inverses, the environment matrix and the vertex-shader constants),
// and two routines that only answer a constant.
//
// The device is the object whose address the game keeps at 0x89BD60; its
// methods are reached through its method table, each removing the device
// and its arguments. The D3DX functions are the bridge's own answers.
#pragma once

#include <bit>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace xforms {
// The D3DX import thunks the renderer's routines reach (each removes its
// arguments and answers its output).
inline constexpr u32 kOffCenter = 0x43937C;   // (out, l, r, b, t, n, f)
inline constexpr u32 kPlane = 0x439388;       // (out, p1, p2, p3)
inline constexpr u32 kInverse = 0x43938E;     // (out, determinant or 0, m)
inline constexpr u32 kMultiply = 0x439394;    // (out, a, b): a first
inline constexpr u32 kCoord = 0x43939A;       // (out, point, m): divided by w
inline constexpr u32 kTranspose = 0x4393D0;   // (out, m)
inline constexpr u32 kNormal = 0x4393E2;      // (out, vector, m): rows 0 to 2
inline constexpr u32 kNormalize = 0x4393E8;   // (out, vector)
inline constexpr u32 kTangent = 0x449320;

inline constexpr u32 kCurrent = 0x89B564;
inline constexpr u32 kDevice = 0x89BD60;
inline constexpr u32 kSetTransform = 176, kSetConstants = 376;  // method table offsets

// The renderer's transform block: sixteen 64-byte slots, then the lights
// and the texture stages' words.
inline constexpr u32 kSlots = 0x95D860, kSlotBytes = 64;
inline constexpr u32 slot(u32 n) { return kSlots + kSlotBytes * n; }
inline constexpr u32 kView = slot(0), kProjection = slot(1), kViewProjection = slot(10), kWorldView = slot(11),
                     kWorldViewProjection = slot(12), kInverseView = slot(13), kInverseWorld = slot(14);
inline constexpr u32 kEye = 0x95DC50;  // slot 15's translation row
inline constexpr u32 kLightOn = 0x95DC68, kLights = 0x95DC7C, kLightBytes = 104, kLightCount = 5;
inline constexpr u32 kLightPosition = 52, kLightDirection = 64;
inline constexpr u32 kPoint = 1, kDirectional = 3;
inline constexpr u32 kStageIndex = 0x95DED4, kStageFlags = 0x95DEE4, kStageFollows = 0x95DEF4, kStages = 4;
inline constexpr u32 kNormalMode = 0x10000, kPositionMode = 0x20000, kReflectionMode = 0x30000;

// The camera record: extents, distances, side planes and the environment
// matrices.
inline constexpr u32 kCamera = 0x95BF40;
inline constexpr u32 kLeftPlane = 0x95BF58, kRightPlane = 0x95BF68, kBottomPlane = 0x95BF78, kTopPlane = 0x95BF88;
inline constexpr u32 kEnvironment = 0x95BF98, kViewCopy = 0x95BFD8, kEnvironmentBasis = 0x95C018;

inline constexpr u32 kHalf = 0x628064, kMinusOne = 0x6280C4;
inline constexpr u32 kOneBits = 0x3F800000;  // immediate in the code

// The follow-up byte of each settable slot, read from the code area.
inline constexpr u32 kFollowUps = 0x410FE0, kLastSlot = 9;
inline constexpr u32 kViewFollowUp = 0x410FF0, kWorldFollowUp = 0x411060, kExtraWorld = 0x4111C0,
                     kEnvironmentRoutine = 0x408A80, kTextureStage = 0x411230, kProjectionRoutine = 0x404310;

// The device's transform state of each settable slot.
inline constexpr u32 kStates[10] = {2, 3, 16, 17, 18, 19, 256, 257, 258, 259};

template <class S>
void copy_words(Ctx<S>& k, u32 to, u32 from, u32 words) {
    for (u32 i = 0; i < words; ++i) k.w32(to + 4 * i, k.r32(from + 4 * i));
}
template <class S>
u32 device_method(Ctx<S>& k, u32 offset, u32 a, u32 b, u32 c) {
    const u32 device = k.r32(kDevice);
    return k.indirect(k.r32(k.r32(device) + offset), true, device, a, b, c);
}
template <class S>
u32 device_method(Ctx<S>& k, u32 offset, u32 a, u32 b) {
    const u32 device = k.r32(kDevice);
    return k.indirect(k.r32(k.r32(device) + offset), true, device, a, b);
}
// Vertex-shader constants: `count` 4-float registers from `first`.
template <class S>
u32 set_constants(Ctx<S>& k, u32 first, u32 data, u32 count) {
    return device_method(k, kSetConstants, first, data, count);
}
}  // namespace xforms

// The import thunks: each hands the call, its stack as the caller left it,
// to the bridge's answer under the thunk's own address; the import removes
// its arguments.
template <class S, u32 Thunk>
kit::Tail d3dx_thunk(Ctx<S>&) {
    return kit::Tail{nullptr, Thunk, true, 0};
}

// 0x401810 is in lane_lookups.h; 0x4164F0 in numeric_helpers.h.

// 0x403A50: answers 0 and removes its one word.
template <class S>
u32 F_403a50(Ctx<S>&, u32) {
    return 0;
}

// 0x404310: the off-centre perspective projection of a field of view, an
// aspect, the near and far distances and the two shifts into `out`; the
// extents and distances kept in the camera record with the planes through
// the eye and the near rectangle's edges.
template <class S>
void F_404310(Ctx<S>& k, u32 out, float fov, float aspect, u32 near_word, u32 far_word, float shift_x, float shift_y) {
    using X87 = velora::driving::X87;
    using namespace xforms;
    const float near = std::bit_cast<float>(near_word);
    const float half_fov = (X87(fov) * X87(k.rf(kHalf))).stored();
    const X87 h = X87(k.template call_st0<kTangent>(half_fov)) * X87(near);
    const X87 w = h * X87(aspect);
    const float top = (h + h * X87(shift_y)).stored();
    const float bottom = (X87(-h.value) + h * X87(shift_y)).stored();
    const float right = (w + w * X87(shift_x)).stored();
    const float left = (X87(-w.value) + w * X87(shift_x)).stored();
    k.wf(kCamera, left);
    k.wf(kCamera + 4, right);
    k.wf(kCamera + 8, bottom);
    k.wf(kCamera + 12, top);
    k.w32(kCamera + 16, near_word);
    k.w32(kCamera + 20, far_word);
    k.template call_pops<kOffCenter>(out, left, right, bottom, top, near_word, far_word);
    // The eye and the near rectangle's corners, in the camera's own frame.
    kit::Locals pts(k.c, 60);
    const u32 o = pts.at(0), a = pts.at(12), b = pts.at(24), c = pts.at(36), d = pts.at(48);
    const auto put = [&](u32 p, float x, float y, float z) { k.wf(p, x), k.wf(p + 4, y), k.wf(p + 8, z); };
    put(o, 0.0f, 0.0f, 0.0f);
    put(a, -left, -top, near);
    put(b, -right, -top, near);
    put(c, -right, -bottom, near);
    put(d, -left, -bottom, near);
    k.template call_pops<kPlane>(kLeftPlane, o, a, d);
    k.template call_pops<kPlane>(kRightPlane, o, c, b);
    k.template call_pops<kPlane>(kBottomPlane, o, d, c);
    k.template call_pops<kPlane>(kTopPlane, o, b, a);
}

// 0x408A80: the environment matrix: the inverse view times the basis, its
// third column negated and its translation cleared.
template <class S>
void F_408a80(Ctx<S>& k) {
    using X87 = velora::driving::X87;
    using namespace xforms;
    k.template call_pops<kMultiply>(kEnvironment, kViewCopy, kEnvironmentBasis);
    for (const u32 e : {2u, 6u, 10u})
        k.wf(kEnvironment + 4 * e, (X87(k.rf(kEnvironment + 4 * e)) * X87(k.rf(kMinusOne))).stored());
    for (const u32 e : {12u, 13u, 14u}) k.w32(kEnvironment + 4 * e, 0);
}

// 0x409DF0: the current matrix into a renderer slot (0x410F90).
template <class S>
kit::Tail F_409df0(Ctx<S>& k, u32 n) {
    k.c.eax = k.r32(xforms::kCurrent);
    k.c.edx = n;
    return k.template jump<0x410F90>();
}

// 0x409E00: the current matrix to the device under the slot's transform
// state; a slot above 9 is taken as the view.
template <class S>
u32 F_409e00(Ctx<S>& k, u32 n) {
    using namespace xforms;
    const u32 state = n <= kLastSlot ? kStates[n] : kStates[0];
    return device_method(k, kSetTransform, state, k.r32(kCurrent));
}

// 0x40A980: the projection of the six words into the current matrix.
template <class S>
void F_40a980(Ctx<S>& k, u32 fov, u32 aspect, u32 near, u32 far, u32 shift_x, u32 shift_y) {
    k.template call<xforms::kProjectionRoutine>(k.r32(xforms::kCurrent), fov, aspect, near, far, shift_x, shift_y);
}

// 0x410F90: a renderer slot set from the matrix at EAX, stored before the
// slot is looked at; the view, the world and the further world slots bring
// their follow-ups, the others none. ECX as the follow-up leaves it.
template <class S>
kit::Tail F_410f90(Ctx<S>& k, kit::Eax matrix, kit::Edx n) {
    using namespace xforms;
    copy_words(k, slot(n), matrix, 16);
    if (n > kLastSlot) {
        k.c.ecx = 0;
        return k.done(matrix);
    }
    const u32 follow = k.r8(kFollowUps + n);
    k.c.ecx = follow;
    switch (follow) {
        case 0: return k.template jump<kViewFollowUp>();
        case 1: return k.template jump<kWorldFollowUp>();
        case 2: {
            const u32 eax = k.template call<kExtraWorld>(kit::Eax{matrix}, static_cast<u32>(n));
            k.c.ecx = n;
            return k.done(eax);
        }
        case 3: return k.done(matrix);
        default: k.fail(kFaultJumpTable);
    }
}

// 0x410FF0: what a new view brings: the view-projection product, the
// inverse view (kept when the view has none), the eye position and the
// inverse view's copy, then the environment matrix.
template <class S>
kit::Tail F_410ff0(Ctx<S>& k, kit::Eax view) {
    using namespace xforms;
    k.template call_pops<kMultiply>(kViewProjection, static_cast<u32>(view), kProjection);
    k.template call_pops<kInverse>(kInverseView, 0u, static_cast<u32>(view));
    for (u32 i = 0; i < 3; ++i) k.w32(kEye + 4 * i, k.r32(kInverseView + 48 + 4 * i));
    copy_words(k, kViewCopy, kInverseView, 16);
    return k.template jump<kEnvironmentRoutine>();
}

// 0x411060: what a new world matrix brings: the world-view and
// world-view-projection products, the latter's transpose as registers
// 64-67, the inverse world (kept when the world has none), the eye and the
// enabled lights in object space, and the texture stages that follow the
// world.
template <class S>
void F_411060(Ctx<S>& k, kit::Eax world) {
    using namespace xforms;
    const u32 w = world;
    kit::Locals frame(k.c, 112);
    const u32 local = frame.at(0), eye = frame.at(64), direction = frame.at(80), position = frame.at(96);
    k.w32(eye + 12, 0);
    k.w32(direction + 12, 0);
    k.w32(position + 12, 0);
    k.template call_pops<kMultiply>(kWorldView, w, kView);
    k.template call_pops<kMultiply>(kWorldViewProjection, w, kViewProjection);
    k.template call_pops<kTranspose>(local, kWorldViewProjection);
    set_constants(k, 64, local, 4);
    k.template call_pops<kInverse>(kInverseWorld, 0u, w);
    k.template call_pops<kCoord>(eye, kEye, kInverseWorld);
    set_constants(k, 17, eye, 1);
    for (u32 n = 0; n < kLightCount; ++n) {
        if (k.r32(kLightOn + 4 * n) == 0) continue;
        const u32 light = kLights + kLightBytes * n;
        if (k.r32(light) != kPoint) {
            k.template call_pops<kNormal>(direction, light + kLightDirection, kInverseWorld);
            k.template call_pops<kNormalize>(direction, direction);
            set_constants(k, 37 + n, direction, 1);
        }
        if (k.r32(light) != kDirectional) {
            k.template call_pops<kCoord>(position, light + kLightPosition, kInverseWorld);
            set_constants(k, 39 + n, position, 1);
        }
    }
    for (u32 s = 0; s < kStages; ++s)
        if (k.r32(kStageFollows + 4 * s) != 0)
            k.template call<kTextureStage>(kit::Eax{k.r32(kStageFlags + 4 * s)}, s);
}

// 0x4111C0: a further world matrix (slot 7 to 9) times the inverse world,
// transposed, as registers 4n + 56 to 4n + 59.
template <class S>
u32 F_4111c0(Ctx<S>& k, kit::Eax matrix, u32 n) {
    using namespace xforms;
    kit::Locals frame(k.c, 64);
    const u32 local = frame.at(0);
    k.template call_pops<kMultiply>(local, static_cast<u32>(matrix), kInverseWorld);
    k.template call_pops<kTranspose>(local, local);
    return set_constants(k, 4 * n + 56, local, 4);
}

// 0x411230: a texture stage's matrix constants (registers 68 + 4s): the
// unit matrix without a texture transform; for a camera-space normal or
// reflection index the world-view rotation times the stage's matrix, for a
// camera-space position the whole world-view times it, and these stages
// then follow every later world matrix; any other index the stage's matrix
// alone.
template <class S>
u32 F_411230(Ctx<S>& k, kit::Eax flags, u32 s) {
    using namespace xforms;
    kit::Locals frame(k.c, 128);
    const u32 local = frame.at(0), rotation = frame.at(64);
    k.w32(kStageFlags + 4 * s, flags);
    k.w32(kStageFollows + 4 * s, 0);
    if (flags == 0) {
        for (u32 i = 0; i < 16; ++i) k.w32(local + 4 * i, i % 5 == 0 ? kOneBits : 0u);
    } else {
        const u32 index = k.r32(kStageIndex + 4 * s);
        const u32 texture = slot(2 + s);
        if (index == kNormalMode || index == kReflectionMode) {
            copy_words(k, rotation, kWorldView, 16);
            for (const u32 e : {12u, 13u, 14u}) k.w32(rotation + 4 * e, 0);
            k.template call_pops<kMultiply>(local, rotation, texture);
            k.w32(kStageFollows + 4 * s, 1);
        } else if (index == kPositionMode) {
            k.template call_pops<kMultiply>(local, kWorldView, texture);
            k.w32(kStageFollows + 4 * s, 1);
        } else {
            copy_words(k, local, texture, 16);
        }
        k.template call_pops<kTranspose>(local, local);
    }
    return set_constants(k, 68 + 4 * s, local, 4);
}

}  // namespace vlrx86::body
