// The kit translated game routines are written with. A routine reads like its
// description: it opens a `Ctx` (which notes the return address at entry),
// reads its stack arguments, reads and writes guest memory through the
// processor's hooks, calls other routines and returns with the bytes it
// removes. Every call the kit makes within a set is a plain function call:
// nothing here allocates or goes through a type-erased callable.
//
// A routine body is a template over its translation set `S` (a type with a
// static `table()` returning the set's function table), so one body serves
// every set that holds the routine. A call to a routine of the same set is
// resolved in that set's table the first time it is made; when the set does
// not hold it (yet), the call leaves through `call_external`, so callers need
// no edit when the callee lands.
//
// Return addresses: a hand-written routine has no instruction addresses, so a
// call pushes the caller's own entry address. It lies in the game's code, so a
// fault's stack dump still names the chain of callers.
//
// A routine, written once for every set:
//
//   // 0x523640: appends n bytes to a byte array; returns the new count.
//   template <class S>
//   u32 F_523640(Ctx<S>& k, u32 self, u32 source, u32 n) {
//       const u32 count = k.r32(self + 8);
//       if (k.r32(self + 4) < count + n) k.template method<0x5232a0>(self, count + n - k.r32(self + 4));
//       k.copy(k.r32(self) + count, source, n);
//       k.w32(self + 8, count + n);
//       return count + n;
//   }
//
// and its entry in one set (a method removing 8 bytes):
//
//   void F_523640(Cpu& c) { kit::method<Set, 0x523640, 8>(c, body::F_523640<Set>); }
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "bridge/translated_bridge.h"
#include "bridge/vlrx86_cpu.h"
#include "bridge/x87.h"

namespace vlrx86::kit {

// The routine of set S at x86 address A, or null; found once per program.
template <class S, u32 A>
Routine same_set() {
    static const Routine r = velora::platform::translated_find(S::table(), A);
    return r;
}

// A truth value returned in AL; the rest of EAX keeps what it held.
struct Al {
    u8 value;
};

template <class T>
inline T from_word(u32 w) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(w);
    else if constexpr (std::is_same_v<T, bool>)
        return (w & 0xFF) != 0;  // a truth value travels as a byte argument: the rest of its word is junk
    else
        return static_cast<T>(w);
}
template <class T>
inline u32 to_word(T v) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<u32>(v);
    else if constexpr (std::is_same_v<T, bool>)
        return v ? 1u : 0u;
    else
        return static_cast<u32>(v);
}

// Guest-stack locals: lowers esp on creation, raises it again when the scope
// ends, so the routine's RET finds its return address where it left it.
struct Locals {
    Cpu& c;
    u32 bytes;
    u32 base;  // guest address of the first byte
    Locals(Cpu& cpu, u32 n) : c(cpu), bytes((n + 3) & ~3u), base(cpu.esp - ((n + 3) & ~3u)) { c.esp = base; }
    ~Locals() { c.esp += bytes; }
    Locals(const Locals&) = delete;
    Locals& operator=(const Locals&) = delete;
    u32 at(u32 offset) const { return base + offset; }
};

template <class S>
struct Ctx {
    Cpu& c;
    u32 x86;  // this routine's address: the address of its faults
    u32 entry_esp;
    u32 entry_ret;

    Ctx(Cpu& cpu, u32 address) : c(cpu), x86(address), entry_esp(cpu.esp), entry_ret(rd32(cpu, cpu.esp)) {}

    // Stack argument i ([esp + 4 + 4i] as esp was at entry, whatever locals
    // the routine has made since).
    u32 arg(u32 i) const { return rd32(c, entry_esp + 4 + 4 * i); }

    // Guest memory.
    u8 r8(u32 a) const { return rd8(c, a); }
    u16 r16(u32 a) const { return rd16(c, a); }
    u32 r32(u32 a) const { return rd32(c, a); }
    float rf(u32 a) const { return rdf(c, a); }
    void w8(u32 a, u32 v) const { wr8(c, a, v); }
    void w16(u32 a, u32 v) const { wr16(c, a, v); }
    void w32(u32 a, u32 v) const { wr32(c, a, v); }
    void wf(u32 a, float v) const { wrf(c, a, v); }

    // Byte-wise guest copies and fills, each byte its own access, low to high.
    void copy(u32 dst, u32 src, u32 n) const {
        for (u32 i = 0; i < n; ++i) wr8(c, dst + i, rd8(c, src + i));
    }
    void fill(u32 dst, u32 value, u32 n) const {
        for (u32 i = 0; i < n; ++i) wr8(c, dst + i, value);
    }

    [[noreturn]] void fail(const char* text) const { fault(c, x86, text); }

    // Pushes the arguments (last first) and the return address, runs the
    // target and returns EAX. `r` null: the target leaves through call_external.
    template <class... W>
    u32 raw_call(u32 target, Routine r, W... args) {
        const u32 words[] = {to_word(args)..., 0u};
        for (std::size_t i = sizeof...(W); i-- > 0;) push32(c, words[i]);
        push32(c, x86);
        if (r)
            r(c);
        else
            leave(target);
        return c.eax;
    }

    // Leaves the set; outside the bridge there is nobody to answer.
    void leave(u32 target) {
        if (c.call_external == nullptr)
            throw std::logic_error("translated call to " + hex(target) + " without an external-call hook");
        c.call_external(c, target);
    }

    // A routine of the same set whose caller removes the arguments.
    template <u32 A, class... W>
    u32 call(W... args) {
        const u32 v = raw_call(A, same_set<S, A>(), args...);
        c.esp += 4 * sizeof...(W);
        return v;
    }
    // A routine of the same set that removes its own arguments.
    template <u32 A, class... W>
    u32 call_pops(W... args) {
        return raw_call(A, same_set<S, A>(), args...);
    }
    // A method of the same set (object in ecx) that removes its arguments.
    template <u32 A, class... W>
    u32 method(u32 object, W... args) {
        c.ecx = object;
        return raw_call(A, same_set<S, A>(), args...);
    }
    // A method of the same set whose caller removes the arguments.
    template <u32 A, class... W>
    u32 method_c(u32 object, W... args) {
        c.ecx = object;
        const u32 v = raw_call(A, same_set<S, A>(), args...);
        c.esp += 4 * sizeof...(W);
        return v;
    }
    // A routine outside the set, caller removes the arguments.
    template <class... W>
    u32 external(u32 target, W... args) {
        const u32 v = raw_call(target, nullptr, args...);
        c.esp += 4 * sizeof...(W);
        return v;
    }
    // An indirect call through a guest code pointer: the running set's routine
    // when find_routine knows the target, else call_external. `callee_pops`
    // says whether the target removes its own arguments.
    template <class... W>
    u32 indirect(u32 target, bool callee_pops, W... args) {
        const Routine r = c.find_routine ? c.find_routine(target) : nullptr;
        const u32 v = raw_call(target, r, args...);
        if (!callee_pops) c.esp += 4 * sizeof...(W);
        return v;
    }
    // A virtual method: slot `slot` of the object's vtable, object in ecx; the
    // method removes its arguments.
    template <class... W>
    u32 virtual_call(u32 object, u32 slot, W... args) {
        const u32 target = r32(r32(object) + 4 * slot);
        c.ecx = object;
        return indirect(target, true, args...);
    }

    // A tail jump to a routine of the same set: it runs on this routine's
    // stack and its RET returns to this routine's caller. The caller of
    // `jump` returns at once, without a RET of its own.
    template <u32 A>
    void jump() {
        if (Routine r = same_set<S, A>())
            r(c);
        else
            leave(A);
    }
    // A tail jump through a guest code pointer.
    void jump_to(u32 target) {
        const Routine r = c.find_routine ? c.find_routine(target) : nullptr;
        if (r)
            r(c);
        else
            leave(target);
    }

    // RET n: the return address must still be the one found at entry.
    void ret(u32 pops) {
        if (rd32(c, c.esp) != entry_ret) fault(c, x86, kFaultRet);
        c.esp += 4 + pops;
    }
    void ret(u32 pops, u32 eax) {
        c.eax = eax;
        ret(pops);
    }

    // Exception-registration records in the chain at fs:[0].
    void seh_link(u32 record, u32 handler) {
        w32(record, r32(c.fs_base));
        w32(record + 4, handler);
        w32(c.fs_base, record);
    }
    void seh_unlink(u32 record) { w32(c.fs_base, r32(record)); }

    // The stack guard: the word copied into the frame at entry, checked by the
    // runtime routine before the return.
    static constexpr u32 kGuardWord = 0x735A00;
    static constexpr u32 kGuardCheck = 0x582BB3;
    u32 guard_load() { return r32(kGuardWord); }
    void guard_check(u32 copy) {
        c.ecx = copy;
        external(kGuardCheck);
    }

    // DIV of edx:eax by a 32-bit divisor.
    std::pair<u32, u32> div(u64 dividend, u32 divisor) {
        if (divisor == 0 || dividend / divisor > 0xFFFFFFFFull) fault(c, x86, kFaultDivide);
        return {static_cast<u32>(dividend / divisor), static_cast<u32>(dividend % divisor)};
    }
    [[noreturn]] void jump_table_fault() { fault(c, x86, kFaultJumpTable); }

    // x87.
    void fld(double v) { fpu_push(c, v); }
    double fpop() { return fpu_pop(c); }
    double& st0() { return st(c, 0); }
    i32 fistp32() { return fist32(c, fpu_pop(c)); }
    i64 fistp64() { return fist64(c, fpu_pop(c)); }
    // Arithmetic on ST(0), each result rounded as the game's single-precision
    // x87 rounds it.
    using X87 = velora::driving::X87;
    void fadd(double v) { st0() = (X87(st0()) + X87(v)).value; }
    void fsub(double v) { st0() = (X87(st0()) - X87(v)).value; }
    void fsubr(double v) { st0() = (X87(v) - X87(st0())).value; }
    void fmul(double v) { st0() = (X87(st0()) * X87(v)).value; }
    void fdiv(double v) { st0() = (X87(st0()) / X87(v)).value; }
    void fdivr(double v) { st0() = (X87(v) / X87(st0())).value; }
    void fsqrt() { st0() = velora::driving::x87_sqrt(X87(st0())).value; }
    void fchs() { st0() = -st0(); }
    // FCOMP: compares ST(0) with v, pops, and sets the condition codes.
    void fcomp(double v) { fpu_compare(c, fpu_pop(c), v); }
};

namespace detail {

template <class R>
inline void set_result(Cpu& c, R r) {
    if constexpr (std::is_same_v<R, Al>)
        c.eax = (c.eax & 0xFFFFFF00u) | r.value;
    else if constexpr (std::is_same_v<R, u64>) {
        c.eax = static_cast<u32>(r);
        c.edx = static_cast<u32>(r >> 32);
    } else
        c.eax = to_word(r);
}

template <class S, class R, class... P, std::size_t... I>
inline void run(Ctx<S>& k, u32 first, R (*body)(Ctx<S>&, P...), std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>)
        body(k, from_word<P>(k.arg(first + I))...);
    else
        set_result(k.c, body(k, from_word<P>(k.arg(first + I))...));
}

}  // namespace detail

// A plain routine: its parameters are its stack arguments in order; its
// result goes to EAX (AL for `Al`, EDX:EAX for u64, unchanged for void); it
// removes `Pops` bytes on return.
template <class S, u32 A, u32 Pops, class R, class... P>
inline void plain(Cpu& c, R (*body)(Ctx<S>&, P...)) {
    Ctx<S> k(c, A);
    detail::run(k, 0, body, std::index_sequence_for<P...>{});
    k.ret(Pops);
}

// A method: the first parameter is the object in ecx, the others the stack
// arguments.
template <class S, u32 A, u32 Pops, class R, class... P>
inline void method(Cpu& c, R (*body)(Ctx<S>&, u32, P...)) {
    Ctx<S> k(c, A);
    const u32 self = c.ecx;
    auto bound = [&](auto... args) { return body(k, self, args...); };
    if constexpr (std::is_void_v<R>) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { bound(from_word<P>(k.arg(I))...); }(
            std::index_sequence_for<P...>{});
    } else {
        detail::set_result(c, [&]<std::size_t... I>(std::index_sequence<I...>) {
            return bound(from_word<P>(k.arg(I))...);
        }(std::index_sequence_for<P...>{}));
    }
    k.ret(Pops);
}

// The same typed signatures answering a call that arrives as a PcRaceCall (a
// native rewrite behind a call service): the parameters come from the call's
// argument words (the object from its ecx), the result becomes EAX (an `Al`
// result replaces only the low byte of the call's EAX).
template <class Context, class R, class... P>
u32 answer(Context& context, const velora::platform::PcRaceCall& call, R (*fn)(Context&, P...)) {
    static_assert(sizeof...(P) <= 12, "a call carries at most twelve argument words");
    static_assert(!std::is_same_v<R, u64>, "a call service returns EAX only");
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> u32 {
        if constexpr (std::is_void_v<R>) {
            fn(context, from_word<P>(call.args[I])...);
            return call.eax;
        } else if constexpr (std::is_same_v<R, Al>) {
            return (call.eax & 0xFFFFFF00u) | fn(context, from_word<P>(call.args[I])...).value;
        } else {
            return to_word(fn(context, from_word<P>(call.args[I])...));
        }
    }(std::index_sequence_for<P...>{});
}

template <class Context, class R, class... P>
u32 answer_method(Context& context, const velora::platform::PcRaceCall& call, R (*fn)(Context&, u32, P...)) {
    static_assert(sizeof...(P) <= 12, "a call carries at most twelve argument words");
    static_assert(!std::is_same_v<R, u64>, "a call service returns EAX only");
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> u32 {
        if constexpr (std::is_void_v<R>) {
            fn(context, call.ecx, from_word<P>(call.args[I])...);
            return call.eax;
        } else if constexpr (std::is_same_v<R, Al>) {
            return (call.eax & 0xFFFFFF00u) | fn(context, call.ecx, from_word<P>(call.args[I])...).value;
        } else {
            return to_word(fn(context, call.ecx, from_word<P>(call.args[I])...));
        }
    }(std::index_sequence_for<P...>{});
}

}  // namespace vlrx86::kit
