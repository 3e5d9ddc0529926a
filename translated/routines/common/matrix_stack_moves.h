// The game's matrix stack as the LAN cars' routines move it: the pushes, the
// pop, the identity, copying the current matrix out and in, composing a
// matrix, a translation or a rotation into it, inverting it, and taking
// points and directions through it or into its frame.
//
// The record at 0x89B564 holds the current matrix's address, the depth and
// the depth limit. A push past the limit and a pop below 0 move only the
// depth, as the game's code does: after unbalanced use the depth and the
// current matrix no longer agree, and nothing here mends that. The products,
// the inverse and the transforms are the game's D3DX imports, reached through
// their thunks: a set that holds the thunks runs them, which hand the call to
// the bridge's own answer; elsewhere the call reaches that answer at once.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/common/matrix_stack.h"

namespace vlrx86::body {

using kit::Ctx;

namespace stack_moves {
inline constexpr u32 kCurrent = 0x89B564;
inline constexpr u32 kDepth = 0x89B568;
inline constexpr u32 kLimit = 0x89B56C;
inline constexpr u32 kOneBits = 0x3F800000;  // immediate in the code, not the image's constant
inline constexpr u32 kSlotBytes = 64;
// D3DX import thunks beyond those of matrix_stack.h (each removes its
// arguments and answers its output).
inline constexpr u32 kInverse = 0x43938E;    // (out, determinant or 0, m)
inline constexpr u32 kPoint = 0x43939A;      // (out, v, m): divided by w
inline constexpr u32 kTranslate = 0x4393A6;  // (out, x, y, z)
inline constexpr u32 kDirection = 0x4393E2;  // (out, v, m): rows 0 to 2 only

// Step 1 of every push: the depth counts on whatever follows; answers
// whether the push may move to the next slot.
template <class S>
bool push_depth(Ctx<S>& k, i32& depth, i32& limit) {
    depth = static_cast<i32>(k.r32(kDepth)) + 1;
    k.w32(kDepth, static_cast<u32>(depth));
    limit = static_cast<i32>(k.r32(kLimit));
    return depth < limit;
}

template <class S>
void put_identity(Ctx<S>& k, u32 m) {
    for (u32 i = 0; i < 16; ++i) k.w32(m + 4 * i, i % 5 == 0 ? kOneBits : 0u);
}

template <class S>
void copy_matrix(Ctx<S>& k, u32 to, u32 from) {
    for (u32 i = 0; i < 16; ++i) k.w32(to + 4 * i, k.r32(from + 4 * i));
}

// current := T(x, y, z) x current, the three words passed as they are.
template <class S>
u32 translate_words(Ctx<S>& k, u32 x, u32 y, u32 z) {
    matrices::AlignedMatrix local(k.c);
    const u32 m = k.r32(kCurrent);
    k.template call_pops<kTranslate>(local.at, x, y, z);
    return k.template call_pops<matrices::kMultiply>(m, local.at, m);
}

// current := R(angle) x current, R made by the given thunk.
template <u32 Thunk, class S>
u32 rotate_by(Ctx<S>& k, float angle) {
    matrices::AlignedMatrix local(k.c);
    const u32 m = k.r32(kCurrent);
    k.template call_pops<Thunk>(local.at, angle);
    return k.template call_pops<matrices::kMultiply>(m, local.at, m);
}
}  // namespace stack_moves

// 0x409EF0: push, the current matrix duplicated into the next slot. EAX the
// new current, ECX 0; past the limit EAX the depth, ECX the limit.
template <class S>
u32 F_409ef0(Ctx<S>& k) {
    i32 depth, limit;
    if (!stack_moves::push_depth(k, depth, limit)) {
        k.c.ecx = static_cast<u32>(limit);
        return static_cast<u32>(depth);
    }
    const u32 m = k.r32(stack_moves::kCurrent);
    const u32 next = m + stack_moves::kSlotBytes;
    stack_moves::copy_matrix(k, next, m);
    k.w32(stack_moves::kCurrent, next);
    k.c.ecx = 0;
    return next;
}

// 0x409F30: push, the identity in the next slot. ECX the bits of 1.0 when
// the slot moved.
template <class S>
u32 F_409f30(Ctx<S>& k) {
    i32 depth, limit;
    if (!stack_moves::push_depth(k, depth, limit)) {
        k.c.ecx = static_cast<u32>(limit);
        return static_cast<u32>(depth);
    }
    const u32 next = k.r32(stack_moves::kCurrent) + stack_moves::kSlotBytes;
    stack_moves::put_identity(k, next);
    k.w32(stack_moves::kCurrent, next);
    k.c.ecx = stack_moves::kOneBits;
    return next;
}

// 0x409F90: push, the source copied into the next slot. EAX the new depth
// either way; ECX 0 when the slot moved, else the limit.
template <class S>
u32 F_409f90(Ctx<S>& k, u32 source) {
    i32 depth, limit;
    if (!stack_moves::push_depth(k, depth, limit)) {
        k.c.ecx = static_cast<u32>(limit);
        return static_cast<u32>(depth);
    }
    const u32 next = k.r32(stack_moves::kCurrent) + stack_moves::kSlotBytes;
    stack_moves::copy_matrix(k, next, source);
    k.w32(stack_moves::kCurrent, next);
    k.c.ecx = 0;
    return static_cast<u32>(depth);
}

// 0x40A010: pop. The current matrix moves down only while the depth stays
// at 0 or above; no register changes.
template <class S>
void F_40a010(Ctx<S>& k) {
    const i32 depth = static_cast<i32>(k.r32(stack_moves::kDepth)) - 1;
    k.w32(stack_moves::kDepth, static_cast<u32>(depth));
    if (depth >= 0) k.w32(stack_moves::kCurrent, k.r32(stack_moves::kCurrent) - stack_moves::kSlotBytes);
}

// 0x40A020: current := identity.
template <class S>
u32 F_40a020(Ctx<S>& k) {
    const u32 m = k.r32(stack_moves::kCurrent);
    stack_moves::put_identity(k, m);
    k.c.ecx = stack_moves::kOneBits;
    return m;
}

// 0x40A0D0: the current matrix copied out; a null destination copies
// nothing and answers the current matrix.
template <class S>
u32 F_40a0d0(Ctx<S>& k, u32 destination) {
    const u32 m = k.r32(stack_moves::kCurrent);
    if (destination == 0) return m;
    stack_moves::copy_matrix(k, destination, m);
    k.c.ecx = 0;
    return destination;
}

// 0x40A170: current := source, sixteen words. EAX as it was, ECX 0.
template <class S>
void F_40a170(Ctx<S>& k, u32 source) {
    stack_moves::copy_matrix(k, k.r32(stack_moves::kCurrent), source);
    k.c.ecx = 0;
}

// 0x40A220: current := M x current (M may be the current matrix: the
// product reads both before it writes).
template <class S>
u32 F_40a220(Ctx<S>& k, u32 m) {
    const u32 current = k.r32(stack_moves::kCurrent);
    return k.template call_pops<matrices::kMultiply>(current, m, current);
}

// 0x40A240: current := its inverse; 0 and the matrix untouched when it has
// none.
template <class S>
u32 F_40a240(Ctx<S>& k) {
    const u32 current = k.r32(stack_moves::kCurrent);
    return k.template call_pops<stack_moves::kInverse>(current, 0u, current);
}

// 0x40A2D0: current := T(v) x current.
template <class S>
u32 F_40a2d0(Ctx<S>& k, u32 v) {
    return stack_moves::translate_words(k, k.r32(v), k.r32(v + 4), k.r32(v + 8));
}

// 0x40A310: current := T(-v) x current, each component's sign bit flipped
// (a zero becomes -0.0).
template <class S>
u32 F_40a310(Ctx<S>& k, u32 v) {
    return stack_moves::translate_words(k, k.r32(v) ^ matrices::kSignBit, k.r32(v + 4) ^ matrices::kSignBit,
                                        k.r32(v + 8) ^ matrices::kSignBit);
}

// 0x40A3E0, 0x40A410, 0x40A440: current := R(angle) x current about X, Y
// and Z.
template <class S>
u32 F_40a3e0(Ctx<S>& k, float angle) {
    return stack_moves::rotate_by<matrices::kRotationX>(k, angle);
}
template <class S>
u32 F_40a410(Ctx<S>& k, float angle) {
    return stack_moves::rotate_by<matrices::kRotationY>(k, angle);
}
template <class S>
u32 F_40a440(Ctx<S>& k, float angle) {
    return stack_moves::rotate_by<matrices::kRotationZ>(k, angle);
}

// 0x40A7D0: output := the point through the current matrix, divided by w.
template <class S>
u32 F_40a7d0(Ctx<S>& k, u32 out, u32 point) {
    return k.template call_pops<stack_moves::kPoint>(out, point, k.r32(stack_moves::kCurrent));
}

// 0x40A820: output := the direction through rows 0 to 2 of the current
// matrix.
template <class S>
u32 F_40a820(Ctx<S>& k, u32 out, u32 direction) {
    return k.template call_pops<stack_moves::kDirection>(out, direction, k.r32(stack_moves::kCurrent));
}

// 0x40A840: the point in the frame of the current matrix: less the
// translation row, then times the transpose of the rotation rows. This is
// the inverse only for a rigid matrix. The point is read whole first, so the
// output may be the input. EAX the current matrix, ECX the output.
template <class S>
u32 F_40a840(Ctx<S>& k, u32 out, u32 point) {
    using X87 = velora::driving::X87;
    const u32 m = k.r32(stack_moves::kCurrent);
    const X87 dx = X87(k.rf(point)) - X87(k.rf(m + 48));
    const X87 dy = X87(k.rf(point + 4)) - X87(k.rf(m + 52));
    const X87 dz = X87(k.rf(point + 8)) - X87(k.rf(m + 56));
    const auto row = [&](u32 r) {
        return (dy * X87(k.rf(m + r + 4)) + dz * X87(k.rf(m + r + 8))) + dx * X87(k.rf(m + r));
    };
    const X87 x = row(0), y = row(16), z = row(32);
    k.wf(out, x.stored());
    k.wf(out + 4, y.stored());
    k.wf(out + 8, z.stored());
    k.c.ecx = out;
    return m;
}

}  // namespace vlrx86::body
