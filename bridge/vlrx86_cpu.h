// The emulated processor record that every translated game routine works on,
// and the few primitives all of them share: guest memory through the record's
// hooks, the two stand-alone flag functions, the x87 register stack and the
// fault path. The hooks are plain function pointers: a translated routine makes
// millions of guest accesses and calls per frame, and none of them may allocate
// or go through a type-erased callable.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vlrx86 {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

struct Cpu;

// A translated routine: everything it reads and changes is in the record or in
// guest memory.
using Routine = void (*)(Cpu&);
using ExternalHook = void (*)(Cpu&, u32 target);
using FindHook = Routine (*)(u32 x86);
// Reports a fault; must throw.
using FaultHook = void (*)(Cpu&, u32 x86, const char* text);
using MemoryHook = u8* (*)(void* user, u32 address, u32 size, bool write);

struct Cpu {
    u32 eax = 0, ecx = 0, edx = 0, ebx = 0, esp = 0, ebp = 0, esi = 0, edi = 0;
    double fpu_stack[8] = {};  // by physical slot; ST(i) is slot (fpu_top + i) mod 8
    u32 fpu_top = 0;
    u16 fpu_control = 0x037F;
    u8 fpu_c0 = 0, fpu_c1 = 0, fpu_c2 = 0, fpu_c3 = 0;
    alignas(16) u8 xmm[8][16] = {};
    u32 fs_base = 0;
    u32 mxcsr = 0x1F80;
    u8* memory_base = nullptr;  // host address of guest 0, only while memory_access is null
    void* runner_frame = nullptr;
    ExternalHook call_external = nullptr;
    FindHook find_routine = nullptr;
    FaultHook fault = nullptr;
    void* memory_user = nullptr;
    MemoryHook memory_access = nullptr;
    u32 call_depth = 0;  // translated calls running inside each other
};

// The flags of one operation: CF, ZF, SF, OF, PF, each 0 or 1.
struct Fl {
    u8 cf = 0, zf = 0, sf = 0, of = 0, pf = 0;
};

inline u8 parity8(u32 r) {
    r &= 0xFF;
    r ^= r >> 4;
    r ^= r >> 2;
    r ^= r >> 1;
    return static_cast<u8>((~r) & 1);
}

template <int Bits>
u32 add(Fl& f, u32 a, u32 b, u32 carry);
template <int Bits>
u32 sub(Fl& f, u32 a, u32 b, u32 borrow);

// ADD and ADC of the low bytes.
template <>
inline u32 add<8>(Fl& f, u32 a, u32 b, u32 carry) {
    a &= 0xFF;
    b &= 0xFF;
    const u32 wide = a + b + (carry & 1);
    const u32 r = wide & 0xFF;
    f.cf = static_cast<u8>(wide >> 8);
    f.of = static_cast<u8>((((a ^ r) & (b ^ r)) >> 7) & 1);
    f.zf = r == 0;
    f.sf = static_cast<u8>(r >> 7);
    f.pf = parity8(r);
    return r;
}

// SUB, SBB and CMP of the low bytes.
template <>
inline u32 sub<8>(Fl& f, u32 a, u32 b, u32 borrow) {
    a &= 0xFF;
    b &= 0xFF;
    const u32 r = (a - b - (borrow & 1)) & 0xFF;
    f.cf = a < b + (borrow & 1);
    f.of = static_cast<u8>((((a ^ r) & (a ^ b)) >> 7) & 1);
    f.zf = r == 0;
    f.sf = static_cast<u8>(r >> 7);
    f.pf = parity8(r);
    return r;
}

// The fault texts of translated code.
inline constexpr const char* kFaultRet = "ret to an unknown address";
inline constexpr const char* kFaultJumpTable = "jump table index";
inline constexpr const char* kFaultDivide = "#DE";

// Upper-case hexadecimal without prefix or leading zeros.
std::string hex(u32 value);

// The one format of every error raised in translated code:
// "translated code at <x86>: <text>".
std::string fault_message(u32 x86, const std::string& text);

// Raises a fault through the record's hook; without one, or when the hook
// returns (which it must not), throws std::runtime_error with fault_message.
[[noreturn]] void fault(Cpu& c, u32 x86, const char* text);

// Host pointer of an access of `size` bytes at guest `address`. Through the
// hook when there is one, else from memory_base; with neither, the access is
// refused instead of forming a pointer from a bare guest address.
inline u8* host(Cpu& c, u32 address, u32 size, bool write) {
    if (c.memory_access) [[likely]]
        return c.memory_access(c.memory_user, address, size, write);
    if (c.memory_base) return c.memory_base + address;
    throw std::logic_error("translated code: guest access at " + hex(address) + " without memory");
}

inline u8 rd8(Cpu& c, u32 a) { return *host(c, a, 1, false); }
inline u16 rd16(Cpu& c, u32 a) {
    const u8* p = host(c, a, 2, false);
    return static_cast<u16>(p[0] | (p[1] << 8));
}
inline u32 rd32(Cpu& c, u32 a) {
    const u8* p = host(c, a, 4, false);
    return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24);
}
inline u64 rd64(Cpu& c, u32 a) {
    const u8* p = host(c, a, 8, false);
    u64 v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline float rdf(Cpu& c, u32 a) {
    const u32 bits = rd32(c, a);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline void wr8(Cpu& c, u32 a, u32 v) { *host(c, a, 1, true) = static_cast<u8>(v); }
inline void wr16(Cpu& c, u32 a, u32 v) {
    u8* p = host(c, a, 2, true);
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
inline void wr32(Cpu& c, u32 a, u32 v) {
    u8* p = host(c, a, 4, true);
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}
inline void wr64(Cpu& c, u32 a, u64 v) {
    u8* p = host(c, a, 8, true);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
inline void wrf(Cpu& c, u32 a, float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    wr32(c, a, bits);
}

inline void push32(Cpu& c, u32 v) {
    c.esp -= 4;
    wr32(c, c.esp, v);
}
inline u32 pop32(Cpu& c) {
    const u32 v = rd32(c, c.esp);
    c.esp += 4;
    return v;
}

// x87 register stack.
inline double& st(Cpu& c, u32 i) { return c.fpu_stack[(c.fpu_top + i) & 7]; }
inline void fpu_push(Cpu& c, double v) {
    c.fpu_top = (c.fpu_top - 1) & 7;
    c.fpu_stack[c.fpu_top] = v;
}
inline double fpu_pop(Cpu& c) {
    const double v = c.fpu_stack[c.fpu_top & 7];
    c.fpu_top = (c.fpu_top + 1) & 7;
    return v;
}
// FNSTSW.
inline u16 fpu_status(const Cpu& c) {
    return static_cast<u16>((c.fpu_c0 << 8) | (c.fpu_c1 << 9) | (c.fpu_c2 << 10) | ((c.fpu_top & 7) << 11) |
                            (c.fpu_c3 << 14));
}
// FCOM and kin: C1 0; C3 on equal or unordered, C2 on unordered, C0 on less or
// unordered.
inline void fpu_compare(Cpu& c, double a, double b) {
    const bool unordered = a != a || b != b;
    c.fpu_c1 = 0;
    c.fpu_c3 = unordered || a == b;
    c.fpu_c2 = unordered;
    c.fpu_c0 = unordered || a < b;
}

// Scalar single-precision SSE with the processor's NaN rules: a NaN first
// operand is the result (made quiet), else a NaN second operand; an invalid
// operation on ordinary values gives the default NaN 0xFFC00000. Written out
// so that the compiler's freedom to swap the operands of a commutative
// operation cannot change which NaN comes out.
inline float sse_nan_result(float a, float b, float r) {
    const u32 ab = std::bit_cast<u32>(a), bb = std::bit_cast<u32>(b);
    if ((ab & 0x7FFFFFFF) > 0x7F800000) return std::bit_cast<float>(ab | 0x400000);
    if ((bb & 0x7FFFFFFF) > 0x7F800000) return std::bit_cast<float>(bb | 0x400000);
    if (r != r) return std::bit_cast<float>(u32{0xFFC00000});
    return r;
}
inline float addss(float a, float b) { return sse_nan_result(a, b, a + b); }
inline float subss(float a, float b) { return sse_nan_result(a, b, a - b); }
inline float mulss(float a, float b) { return sse_nan_result(a, b, a * b); }
inline float divss(float a, float b) { return sse_nan_result(a, b, a / b); }
inline float sqrtss(float a) { return sse_nan_result(a, 0.0f, __builtin_sqrtf(a)); }

// xmm registers: lane 0 as a float; MOVSS from memory clears the upper lanes.
inline float xmm_f32(const Cpu& c, int reg) {
    float f;
    std::memcpy(&f, c.xmm[reg], 4);
    return f;
}
inline void set_xmm_f32(Cpu& c, int reg, float f) { std::memcpy(c.xmm[reg], &f, 4); }
inline void movss_load(Cpu& c, int reg, u32 address) {
    const u32 bits = rd32(c, address);
    std::memset(c.xmm[reg], 0, 16);
    std::memcpy(c.xmm[reg], &bits, 4);
}

// FIST/FISTP rounding of a value to an integer of `Bits` bits under the
// rounding-control bits 10-11 of the control word; NaN and out-of-range values
// give the integer indefinite, and the C++ conversion never sees them.
i64 fpu_round(const Cpu& c, double v, int bits);
// The same under an explicit rounding control (0 nearest even, 1 down, 2 up,
// 3 toward zero).
i64 fpu_round_mode(u32 rounding, double v, int bits);
inline i32 fist32(const Cpu& c, double v) { return static_cast<i32>(fpu_round(c, v, 32)); }
inline i64 fist64(const Cpu& c, double v) { return fpu_round(c, v, 64); }

}  // namespace vlrx86
