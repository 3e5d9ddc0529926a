// The game's matrix stack in guest memory as its routines change the current
// matrix: the unit and loaded rotation, scale, three-angle rotation,
// perspective and the sine-cosine rotations about Y and Z, and the removal of
// a vector's component along a unit normal.
//
// The matrix products are the game's D3DX imports, reached through their
// thunks, which the bridge answers with x87-exact arithmetic; the routines
// only read the current pointer of the stack record and never move it.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace matrices {
inline constexpr u32 kCurrent = 0x89B564;  // guest address of the current matrix
inline constexpr u32 kOne = 0x62806C;      // the game's 1.0
// D3DX import thunks (stdcall: each removes its arguments and answers pOut).
inline constexpr u32 kMultiply = 0x439394;     // (out, a, b): out = a x b
inline constexpr u32 kPerspective = 0x4393A0;  // (out, fovy, aspect, zn, zf), right-handed
inline constexpr u32 kRotationZ = 0x4393B8;    // (out, angle)
inline constexpr u32 kRotationX = 0x4393BE;
inline constexpr u32 kScaling = 0x4393CA;      // (out, sx, sy, sz)
inline constexpr u32 kRotationY = 0x4393DC;

inline constexpr u32 kSignBit = 0x80000000u;

// The frame of a routine that builds a matrix on its stack: EBP pushed and
// made the frame, esp rounded down to 16 and the 64-byte matrix placed
// there, so the matrix is 16-byte aligned whatever the caller's esp. The old
// EBP is kept on the host as well, so unwinding after a fault reads no
// guest memory.
struct AlignedMatrix {
    Cpu& c;
    u32 frame;
    u32 saved_ebp;
    u32 at;
    explicit AlignedMatrix(Cpu& cpu) : c(cpu), saved_ebp(cpu.ebp) {
        push32(c, c.ebp);
        frame = c.esp;
        c.ebp = frame;
        c.esp = (frame & ~15u) - 64;
        at = c.esp;
    }
    ~AlignedMatrix() {
        c.esp = frame + 4;
        c.ebp = saved_ebp;
    }
    AlignedMatrix(const AlignedMatrix&) = delete;
    AlignedMatrix& operator=(const AlignedMatrix&) = delete;
};

// Writes a matrix of raw words row by row.
template <class S>
void put_rows(Ctx<S>& k, u32 at, const u32 (&words)[16]) {
    for (u32 i = 0; i < 16; ++i) k.w32(at + 4 * i, words[i]);
}
}  // namespace matrices

// 0x40A0A0: the upper-left 3 x 3 of the current matrix becomes the identity;
// the projective column and the translation row stay. ECX ends 0.
template <class S>
u32 F_40a0a0(Ctx<S>& k) {
    const u32 m = k.r32(matrices::kCurrent);
    const u32 one = k.r32(matrices::kOne);
    k.w32(m + 0, one);
    k.w32(m + 20, one);
    k.w32(m + 40, one);
    for (const u32 o : {4u, 8u, 16u, 24u, 32u, 36u}) k.w32(m + o, 0);
    k.c.ecx = 0;
    return m;
}

// 0x40A190: the upper-left 3 x 3 from the source's first 44 bytes, the
// projective column cleared, the translation row kept. Answers current + 40.
template <class S>
u32 F_40a190(Ctx<S>& k, u32 source) {
    const u32 m = k.r32(matrices::kCurrent);
    for (const u32 o : {0u, 4u, 8u, 16u, 20u, 24u, 32u, 36u, 40u}) k.w32(m + o, k.r32(source + o));
    for (const u32 o : {12u, 28u, 44u}) k.w32(m + o, 0);
    return m + 40;
}

// 0x40A3A0: current = scaling(v) x current.
template <class S>
u32 F_40a3a0(Ctx<S>& k, u32 v) {
    matrices::AlignedMatrix local(k.c);
    const u32 m = k.r32(matrices::kCurrent);
    k.external_pops(matrices::kScaling, local.at, k.r32(v), k.r32(v + 4), k.r32(v + 8));
    return k.external_pops(matrices::kMultiply, m, local.at, m);
}

// 0x40A470: current = Rx(x) x Ry(y) x Rz(z) x current, one factor at a time
// from Z.
template <class S>
u32 F_40a470(Ctx<S>& k, float x, float y, float z) {
    matrices::AlignedMatrix local(k.c);
    const u32 m = k.r32(matrices::kCurrent);
    k.external_pops(matrices::kRotationZ, local.at, z);
    k.external_pops(matrices::kMultiply, m, local.at, m);
    k.external_pops(matrices::kRotationY, local.at, y);
    k.external_pops(matrices::kMultiply, m, local.at, m);
    k.external_pops(matrices::kRotationX, local.at, x);
    return k.external_pops(matrices::kMultiply, m, local.at, m);
}

// 0x40A950: the current matrix becomes the right-handed field-of-view
// projection of the four values, passed on as they came.
template <class S>
u32 F_40a950(Ctx<S>& k, float fovy, float aspect, float zn, float zf) {
    const u32 m = k.r32(matrices::kCurrent);
    return k.external_pops(matrices::kPerspective, m, fovy, aspect, zn, zf);
}

// 0x40A9B0: current = Ry x current, Ry written from its sine and cosine.
template <class S>
u32 F_40a9b0(Ctx<S>& k, u32 s, u32 c) {
    matrices::AlignedMatrix local(k.c);
    const u32 m = k.r32(matrices::kCurrent);
    const u32 one = k.r32(matrices::kOne);
    const u32 ns = s ^ matrices::kSignBit;
    matrices::put_rows(k, local.at, {c, 0, ns, 0, 0, one, 0, 0, s, 0, c, 0, 0, 0, 0, one});
    return k.external_pops(matrices::kMultiply, m, local.at, m);
}

// 0x40AA50: current = Rz x current, Rz written from its sine and cosine.
template <class S>
u32 F_40aa50(Ctx<S>& k, u32 s, u32 c) {
    matrices::AlignedMatrix local(k.c);
    const u32 m = k.r32(matrices::kCurrent);
    const u32 one = k.r32(matrices::kOne);
    const u32 ns = s ^ matrices::kSignBit;
    matrices::put_rows(k, local.at, {c, s, 0, 0, ns, c, 0, 0, 0, 0, one, 0, 0, 0, 0, one});
    return k.external_pops(matrices::kMultiply, m, local.at, m);
}

// 0x40F280: out = v - (v . n) n, in single precision. Each component of v
// and n is read just before the matching component of out is written, so
// out may be v. EAX = v, ECX = n, EDX = out.
template <class S>
u32 F_40f280(Ctx<S>& k, u32 out, u32 v, u32 n) {
    using X87 = velora::driving::X87;
    const X87 d = (X87(k.rf(v + 4)) * X87(k.rf(n + 4)) + X87(k.rf(v)) * X87(k.rf(n))) + X87(k.rf(v + 8)) * X87(k.rf(n + 8));
    for (const u32 o : {0u, 4u, 8u}) k.wf(out + o, (X87(k.rf(v + o)) - d * X87(k.rf(n + o))).stored());
    k.c.ecx = n;
    k.c.edx = out;
    return v;
}

}  // namespace vlrx86::body
