// The kit translated game routines are written with. A routine reads like its
// description: the binder (`plain` or `method`) opens a `Ctx`, which notes
// the return address and esp at entry, hands the body its typed parameters,
// and stores the body's result where the routine's convention puts it; the
// body reads and writes guest memory through the processor's hooks and calls
// other routines. Nothing here allocates or goes through a type-erased
// callable on the way of a call.
//
// A routine body is a template over its translation set `S`, so one body
// serves every set that holds the routine. A call to a routine of the same
// set is resolved in that set's list at compile time (a set made from a
// routine list, see translated/README.md) or in its registered table the
// first time it is made; when the set does not hold the callee (yet), the
// call leaves through `call_external`, so callers need no edit when the
// callee lands.
//
// What the kit checks, each where it goes wrong, naming the routine:
// - at RET, that esp is back at its value on entry (a routine that pushed
//   more than it popped) and that the return address is the one found at
//   entry ("ret to an unknown address");
// - after every call, that the callee removed the bytes the verb expects
//   (`call` where the callee pops, a wrong `Pops`) and left the x87 stack as
//   the verb expects (a float result left in ST(0) while EAX is read);
// - on every call and tail jump, that no more than `kCallNestingBound` of
//   them run inside each other (a routine reaching itself through a guest
//   class table), counted across the native rows a chain passes through;
// - at compile time, that a binder's `Pops` is 0 or 4 x its stack words
//   (`plain_any_pops` and `method_any_pops` opt out, for variadic routines
//   and routines that read their own stack words);
// - in test runs (`kit::check_preserved`), that EBX, ESI, EDI and EBP come
//   back as they went in.
//
// Call sites: every call pushes the caller's entry address plus the call's
// ordinal within the running routine (0 for its first call) as the return
// address, so the frames of a recursive routine differ and a fault's stack
// dump still points into the caller; a fault names the ordinal and the
// routine ("call 40 of 523D60"), since a loop's later calls reach past the
// routine's own address. A call that leaves the set notes its site in the
// bridge's session, where the callee's second-list line is checked against
// the registers it passes and the result it reads.
//
// Parameter shapes: u32, i32, u16, i16, u8, i8, bool (the low byte of its
// word), float (the word's bit pattern) take one stack word; u64, i64 and
// double take the two words the game pushes, low word first. `In<R>`
// parameters come from registers (`Eax`, `Ecx`, `Edx`, `Ebx`, `Esi`, `Edi`),
// `Xmm0In` from xmm0 lane 0. Results: integers to EAX, `Al` to AL (the rest
// of EAX kept), u64 and i64 to EDX:EAX, float and double pushed on the x87
// stack as ST(0), `Xmm0` to xmm0 lane 0, void leaves the registers alone,
// `Tail` ends the routine in a jump (see `jump`) or a return made by `done`,
// `done_al`, `done_u64` or `done_st0`. Translated sources build with
// -Werror=unused-result, so a discarded jump token does not compile.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "bridge/translated_bridge.h"
#include "bridge/vlrx86_cpu.h"
#include "bridge/x87.h"

namespace vlrx86::kit {

// Preserved registers are checked on every return while set; test runs set
// it, release runs leave it off (one test per return).
inline bool check_preserved = false;

// ---- Parameter and result shapes --------------------------------------------

enum class Reg { eax, ecx, edx, ebx, esi, edi };

// A register parameter, or a register argument of a call.
template <Reg R>
struct In {
    u32 value = 0;
    constexpr operator u32() const { return value; }
};
using Eax = In<Reg::eax>;
using Ecx = In<Reg::ecx>;
using Edx = In<Reg::edx>;
using Ebx = In<Reg::ebx>;
using Esi = In<Reg::esi>;
using Edi = In<Reg::edi>;
// A float parameter in xmm0 lane 0.
struct Xmm0In {
    float value = 0;
    constexpr operator float() const { return value; }
};

// A truth value returned in AL; the rest of EAX keeps what it held.
struct Al {
    u8 value;
};
// A float result in xmm0 lane 0 (the other lanes kept).
struct Xmm0 {
    float value;
};

// How a routine body ends when it jumps: either a jump to a routine (which
// then returns to this routine's caller with its own RET) or a plain return
// with EAX. Only the binder acts on it, after the body has returned, so a
// body can neither jump and return nor jump twice.
class [[nodiscard]] Tail {
public:
    // How a plain return sets its result.
    enum class Result : u8 { eax, al, edx_eax, st0 };
    Routine routine = nullptr;  // null with `jumps`: leaves through call_external
    u32 target = 0;
    bool jumps = false;
    u32 eax = 0;
    Result result = Result::eax;
    u32 edx = 0;
    double st0 = 0;
};

// Results of a call service's answer (`answer`, `answer_method`) beside EAX:
// the value R as usual and ECX too.
template <class R>
struct AndEcx {
    R value;
    u32 ecx;
};

template <class T>
struct is_register : std::false_type {};
template <Reg R>
struct is_register<In<R>> : std::true_type {};
template <>
struct is_register<Xmm0In> : std::true_type {};

template <class T>
inline constexpr bool is_wide = std::is_same_v<T, u64> || std::is_same_v<T, i64> || std::is_same_v<T, double>;

template <class T>
inline constexpr bool is_word = std::is_same_v<T, u32> || std::is_same_v<T, i32> || std::is_same_v<T, u16> ||
                                std::is_same_v<T, std::int16_t> || std::is_same_v<T, u8> || std::is_same_v<T, std::int8_t> ||
                                std::is_same_v<T, bool> || std::is_same_v<T, float>;

// Stack words a parameter or argument takes.
template <class T>
constexpr u32 words_of() {
    if constexpr (is_register<T>::value)
        return 0;
    else if constexpr (is_wide<T>)
        return 2;
    else {
        static_assert(is_word<T>, "a stack parameter is a 32-bit word, a float, a truth value or an 8-byte value");
        return 1;
    }
}
template <class... P>
inline constexpr u32 stack_words = (0u + ... + words_of<P>());

// A binder's bytes removed fit its parameters: 0 (the caller removes them)
// or all its stack words.
template <u32 Pops, class... P>
inline constexpr bool pops_fit = Pops == 0 || Pops == 4 * stack_words<P...>;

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
inline T from_words(u32 lo, u32 hi) {
    const u64 v = (u64{hi} << 32) | lo;
    if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(v);
    else
        return static_cast<T>(v);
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

// ---- Same-set resolution ------------------------------------------------------

// A set made from a routine list declares `routine<A>` (the entry of each
// listed address, null for the rest) and `removes<A>` (the bytes each removes,
// -1 for the rest); an ad-hoc set only gives its table.
template <class S, u32 A>
concept ListedSet = requires { S::template routine<A>; };

// The routine of set S at x86 address A, or null.
template <class S, u32 A>
inline Routine same_set() {
    if constexpr (ListedSet<S, A>) {
        return S::template routine<A>;
    } else {
        static const Routine r = velora::platform::translated_find(S::table(), A);
        return r;
    }
}
// The bytes a listed callee removes, -1 when unknown at compile time.
template <class S, u32 A>
consteval int listed_pops() {
    if constexpr (ListedSet<S, A>)
        return S::template removes<A>;
    else
        return -1;
}

// ---- Faults -------------------------------------------------------------------

// The texts of the kit's own faults (the fault hook adds the routine).
std::string site_text(u32 return_address);
[[noreturn]] void fault_text(Cpu& c, u32 x86, const std::string& text);
// A call that removed other bytes than its verb expects (`x87` false), or
// left another number of values on the x87 stack (`x87` true).
[[noreturn]] void fault_call(Cpu& c, u32 x86, u32 site, u32 target, bool x87, i64 got, i64 expected);
[[noreturn]] void fault_unbalanced(Cpu& c, u32 x86, u32 entry_ret, i64 difference);
[[noreturn]] void fault_ret(Cpu& c, u32 x86, u32 entry_ret);
[[noreturn]] void fault_preserved(Cpu& c, u32 x86, const char* reg, u32 was, u32 now);

// The error a body raises for a condition of its own (same format as every
// fault of translated code).
inline std::runtime_error error(u32 x86, const std::string& text) {
    return std::runtime_error(velora::platform::translated_fault_message(x86, text));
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

// Translated calls nested inside each other before the chain is refused.
inline constexpr u32 kCallNestingBound = 512;

// What a call verb expects of the callee.
enum class Removes { nothing, arguments };

template <class S>
struct Ctx {
    Cpu& c;
    u32 x86;  // this routine's address: the address of its faults
    u32 entry_esp;
    u32 entry_ret;
    u32 site = 0;  // ordinal of the next call this routine makes

    Ctx(Cpu& cpu, u32 address) : c(cpu), x86(address), entry_esp(cpu.esp), entry_ret(rd32(cpu, cpu.esp)) {}
    // Entry with the return address and the `words` stack words the binder
    // hands the body read in one request, as the routine's prologue finds
    // them together on the stack.
    Ctx(Cpu& cpu, u32 address, u32 words)
        : c(cpu), x86(address), entry_esp(cpu.esp), frame(host(cpu, cpu.esp, 4 + 4 * words, false)) {
        entry_ret = load32(frame);
    }
    // The entry frame's host bytes: only for the binder's parameter reads,
    // before the body makes any request of its own.
    const u8* frame = nullptr;
    static u32 load32(const u8* p) { return u32{p[0]} | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }
    u32 entry_word(u32 i) const { return load32(frame + 4 + 4 * i); }

    // Stack word i ([esp + 4 + 4i] as esp was at entry, whatever locals the
    // routine has made since).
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

    // ---- Calls ----------------------------------------------------------------

    // Register arguments go to their registers; the stack arguments (an
    // 8-byte one as its two words, low word lower) and the return address go
    // below esp in one write request, as the pushes leave them. Returns the
    // bytes of arguments.
    template <class... W>
    u32 push_frame(u32 return_address, W... args) {
        constexpr u32 n = stack_words<W...>;
        u32 words[n + 1];
        words[0] = return_address;
        [[maybe_unused]] u32 i = 1;
        (place(words, i, args), ...);
        c.esp -= 4 * (n + 1);
        u8* p = host(c, c.esp, 4 * (n + 1), true);
        for (u32 k = 0; k <= n; ++k) {
            p[4 * k] = static_cast<u8>(words[k]);
            p[4 * k + 1] = static_cast<u8>(words[k] >> 8);
            p[4 * k + 2] = static_cast<u8>(words[k] >> 16);
            p[4 * k + 3] = static_cast<u8>(words[k] >> 24);
        }
        return 4 * n;
    }
    template <class T>
    void place(u32* words, u32& i, T v) {
        if constexpr (std::is_same_v<T, Xmm0In>) {
            std::memcpy(c.xmm[0], &v.value, 4);
        } else if constexpr (is_register<T>::value) {
            set_register(v);
        } else if constexpr (is_wide<T>) {
            const u64 bits = std::is_same_v<T, double> ? std::bit_cast<u64>(v) : static_cast<u64>(v);
            words[i++] = static_cast<u32>(bits);
            words[i++] = static_cast<u32>(bits >> 32);
        } else {
            static_assert(is_word<T>, "an argument is a 32-bit word, a float, a truth value or an 8-byte value");
            words[i++] = to_word(v);
        }
    }
    template <Reg R>
    void set_register(In<R> v) {
        if constexpr (R == Reg::eax) c.eax = v.value;
        if constexpr (R == Reg::ecx) c.ecx = v.value;
        if constexpr (R == Reg::edx) c.edx = v.value;
        if constexpr (R == Reg::ebx) c.ebx = v.value;
        if constexpr (R == Reg::esi) c.esi = v.value;
        if constexpr (R == Reg::edi) c.edi = v.value;
    }

    // One call: pushes the arguments and this call site's return address,
    // runs the target (`r` null: through call_external), checks what the
    // callee removed and did to the x87 stack, and removes the arguments when
    // the verb says the caller does. `fpu` is the x87 depth change the verb
    // expects (-1: one result pushed), or 99 for a call that works on the x87
    // stack in its own way.
    template <Removes E, int Fpu = 0, class... W>
    u32 raw_call(u32 target, Routine r, W... args) {
        const u32 before = c.esp;
        const u32 top = c.fpu_top;
        // A register argument in EBX, ESI or EDI is loaded by a caller that
        // keeps its own value across the call, as the game's callers save
        // and restore them around it.
        constexpr bool saves = ((std::is_same_v<W, Ebx> || std::is_same_v<W, Esi> || std::is_same_v<W, Edi>) || ...);
        [[maybe_unused]] const u32 kept[3] = {c.ebx, c.esi, c.edi};
        const u32 ordinal = site++;
        const u32 at = x86 + ordinal;
        const u32 bytes = push_frame(at, args...);
        {
            Nesting inside(*this);
            if (r)
                r(c);
            else
                leave_from(target, ordinal, reads_of<W...>(), Fpu == -1);
        }
        if constexpr (saves) c.ebx = kept[0], c.esi = kept[1], c.edi = kept[2];
        const u32 removed = c.esp - (before - bytes);
        const u32 expected = E == Removes::arguments ? bytes : 0;
        if (removed != expected) [[unlikely]]
            fault_call(c, x86, at, target, false, static_cast<i32>(removed), expected);
        if constexpr (Fpu != 99) {
            const i32 moved = static_cast<i32>(top - c.fpu_top) & 7;  // values pushed, modulo the stack's 8 slots
            if (moved != ((-Fpu) & 7)) [[unlikely]]
                fault_call(c, x86, at, target, true, moved, -Fpu);
        }
        if constexpr (E == Removes::nothing) c.esp += bytes;
        return c.eax;
    }

    // A routine that reaches itself through a guest class table recurses on
    // the host stack as well as the guest's: the chain is refused at a depth
    // no call chain of the game comes near, before the host stack runs out
    // (its frames are larger than the guest's, much larger under a sanitizer).
    struct Nesting {
        Cpu& c;
        explicit Nesting(Ctx& k) : c(k.c) {
            if (++c.call_depth > kCallNestingBound) [[unlikely]] {
                --c.call_depth;
                k.fail("translated calls nested too deep");
            }
        }
        ~Nesting() { --c.call_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    // Registers a call passes that a callee's second-list line must read.
    template <class... W>
    static constexpr u8 reads_of() {
        namespace pl = velora::platform::pops_line;
        return static_cast<u8>((0 | ... |
                                (std::is_same_v<W, Edx>   ? pl::kReadsEdx
                                 : std::is_same_v<W, Ebx> ? pl::kReadsEbx
                                 : std::is_same_v<W, Esi> ? pl::kReadsEsi
                                 : std::is_same_v<W, Edi> ? pl::kReadsEdi
                                                          : 0)));
    }
    // Leaves the set, telling the external-call resolution who calls, so the
    // callee's line is checked against the call and its faults name the call
    // site. Out of line: a call within the set stays as short as it was.
    [[gnu::noinline]] void leave_from(u32 target, u32 ordinal, u8 reads, bool st0) {
        if (velora::platform::Session* s = velora::platform::translated_session(c))
            s->site = {x86, ordinal, reads, st0, true};
        leave(target);
    }

    // Leaves the set; outside the bridge there is nobody to answer.
    void leave(u32 target) {
        if (c.call_external == nullptr)
            throw std::logic_error("translated call to " + hex(target) + " without an external-call hook");
        c.call_external(c, target);
    }

    template <u32 A, Removes E>
    static consteval bool verb_fits(u32 pushed) {
        constexpr int p = listed_pops<S, A>();
        return p < 0 || static_cast<u32>(p) == (E == Removes::arguments ? pushed : 0);
    }

    // A routine of the same set whose caller removes the arguments.
    template <u32 A, class... W>
    u32 call(W... args) {
        static_assert(verb_fits<A, Removes::nothing>(4 * stack_words<W...>),
                      "the callee removes its own arguments: call it with call_pops or method");
        return raw_call<Removes::nothing>(A, same_set<S, A>(), args...);
    }
    // A routine of the same set that removes its own arguments.
    template <u32 A, class... W>
    u32 call_pops(W... args) {
        static_assert(verb_fits<A, Removes::arguments>(4 * stack_words<W...>),
                      "the callee's bytes removed differ from the arguments pushed: call it with call");
        return raw_call<Removes::arguments>(A, same_set<S, A>(), args...);
    }
    // A routine of the same set whose float result comes back in ST(0): pops
    // it. `Pops` says whether the callee removes its arguments.
    template <u32 A, bool Pops = false, class... W>
    double call_st0(W... args) {
        raw_call<(Pops ? Removes::arguments : Removes::nothing), -1>(A, same_set<S, A>(), args...);
        return fpu_pop(c);
    }
    // A routine that takes or leaves values on the x87 stack in its own way
    // (the runtime's conversion and remainder helpers); caller removes.
    template <u32 A, class... W>
    u32 call_fpu(W... args) {
        return raw_call<Removes::nothing, 99>(A, same_set<S, A>(), args...);
    }
    // A method of the same set (object in ecx) that removes its arguments.
    template <u32 A, class... W>
    u32 method(u32 object, W... args) {
        static_assert(verb_fits<A, Removes::arguments>(4 * stack_words<W...>),
                      "the method leaves its arguments to the caller: call it with method_c");
        c.ecx = object;
        return raw_call<Removes::arguments>(A, same_set<S, A>(), args...);
    }
    // A method of the same set whose caller removes the arguments.
    template <u32 A, class... W>
    u32 method_c(u32 object, W... args) {
        static_assert(verb_fits<A, Removes::nothing>(4 * stack_words<W...>),
                      "the method removes its own arguments: call it with method");
        c.ecx = object;
        return raw_call<Removes::nothing>(A, same_set<S, A>(), args...);
    }
    // A routine outside the set, caller removes the arguments.
    template <class... W>
    u32 external(u32 target, W... args) {
        return raw_call<Removes::nothing>(target, nullptr, args...);
    }
    // A routine outside the set that removes its own arguments.
    template <class... W>
    u32 external_pops(u32 target, W... args) {
        return raw_call<Removes::arguments>(target, nullptr, args...);
    }
    // A routine outside the set whose float result comes back in ST(0): pops
    // it. Answered natively, its second-list line must mark ST(0). `Pops`
    // says whether the callee removes its arguments.
    template <bool Pops = false, class... W>
    double external_st0(u32 target, W... args) {
        raw_call<(Pops ? Removes::arguments : Removes::nothing), -1>(target, nullptr, args...);
        return fpu_pop(c);
    }
    // An indirect call through a guest code pointer: the running set's routine
    // when find_routine knows the target, else call_external. `callee_pops`
    // says whether the target removes its own arguments.
    template <class... W>
    u32 indirect(u32 target, bool callee_pops, W... args) {
        const Routine r = c.find_routine ? c.find_routine(target) : nullptr;
        if (callee_pops) return raw_call<Removes::arguments>(target, r, args...);
        return raw_call<Removes::nothing>(target, r, args...);
    }
    // The same, for a target whose float result comes back in ST(0).
    template <class... W>
    double indirect_st0(u32 target, bool callee_pops, W... args) {
        const Routine r = c.find_routine ? c.find_routine(target) : nullptr;
        if (callee_pops)
            raw_call<Removes::arguments, -1>(target, r, args...);
        else
            raw_call<Removes::nothing, -1>(target, r, args...);
        return fpu_pop(c);
    }
    // A virtual method: slot `slot` of the object's vtable, object in ecx; the
    // method removes its arguments.
    template <class... W>
    u32 virtual_call(u32 object, u32 slot, W... args) {
        const u32 target = r32(r32(object) + 4 * slot);
        c.ecx = object;
        return indirect(target, true, args...);
    }

    // ---- Tail jumps -------------------------------------------------------------

    // A tail jump to a routine of the same set: the body returns the token,
    // and the binder runs the target on this routine's stack after the body
    // has ended; the target's RET returns to this routine's caller. Refused
    // while guest-stack locals are alive.
    template <u32 A>
    Tail jump() {
        jump_check(A);
        return Tail{same_set<S, A>(), A, true, 0};
    }
    // A tail jump through a guest code pointer.
    Tail jump_to(u32 target) {
        jump_check(target);
        return Tail{c.find_routine ? c.find_routine(target) : nullptr, target, true, 0};
    }
    // The other ways out of a body that may jump: a plain return with EAX,
    // with AL (the rest of EAX kept), with EDX:EAX, or with a float in ST(0).
    Tail done(u32 eax) const { return Tail{nullptr, 0, false, eax}; }
    Tail done_al(Al al) const { return Tail{nullptr, 0, false, al.value, Tail::Result::al}; }
    Tail done_u64(u64 v) const {
        return Tail{nullptr, 0, false, static_cast<u32>(v), Tail::Result::edx_eax, static_cast<u32>(v >> 32)};
    }
    Tail done_st0(double v) const { return Tail{nullptr, 0, false, 0, Tail::Result::st0, 0, v}; }
    void jump_check(u32 target) const {
        if (c.esp != entry_esp) [[unlikely]]
            fault_text(c, x86, "jump to " + hex(target) + " with " + std::to_string(entry_esp - c.esp) +
                                   " bytes of guest-stack locals alive");
    }

    // RET n: esp must be back at its value on entry, and the return address
    // still the one found there.
    void ret(u32 pops) {
        if (c.esp != entry_esp) [[unlikely]]
            fault_unbalanced(c, x86, entry_ret, static_cast<i64>(entry_esp) - static_cast<i64>(c.esp));
        if (rd32(c, c.esp) != entry_ret) [[unlikely]]
            fault_ret(c, x86, entry_ret);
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

    // ---- x87 ------------------------------------------------------------------
    // One call per instruction. Arithmetic results are rounded as the game's
    // single-precision x87 rounds them.
    using X87 = velora::driving::X87;

    void fld(double v) { fpu_push(c, v); }
    double fpop() { return fpu_pop(c); }
    double& st0() { return st(c, 0); }
    double& sti(u32 i) { return st(c, i); }
    i32 fistp32() { return fist32(c, fpu_pop(c)); }
    i64 fistp64() { return fist64(c, fpu_pop(c)); }
    // FLD ST(i), FST ST(i), FSTP ST(i), FXCH ST(i).
    void fld_st(u32 i) { fpu_push(c, st(c, i)); }
    void fst_st(u32 i) { st(c, i) = st(c, 0); }
    void fstp_st(u32 i) {
        st(c, i) = st(c, 0);
        fpu_pop(c);
    }
    void fxch(u32 i = 1) { std::swap(st(c, 0), st(c, i)); }

    // ST(0) op v (a memory operand or ST(i) read by the caller).
    void fadd(double v) { st0() = (X87(st0()) + X87(v)).value; }
    void fsub(double v) { st0() = (X87(st0()) - X87(v)).value; }
    void fsubr(double v) { st0() = (X87(v) - X87(st0())).value; }
    void fmul(double v) { st0() = (X87(st0()) * X87(v)).value; }
    void fdiv(double v) { st0() = (X87(st0()) / X87(v)).value; }
    void fdivr(double v) { st0() = (X87(v) / X87(st0())).value; }
    // FOP ST(0), ST(i).
    void fadd_st(u32 i) { fadd(st(c, i)); }
    void fsub_st(u32 i) { fsub(st(c, i)); }
    void fsubr_st(u32 i) { fsubr(st(c, i)); }
    void fmul_st(u32 i) { fmul(st(c, i)); }
    void fdiv_st(u32 i) { fdiv(st(c, i)); }
    void fdivr_st(u32 i) { fdivr(st(c, i)); }
    // FOP ST(i), ST(0): the result goes to ST(i).
    void fadd_to(u32 i) { st(c, i) = (X87(st(c, i)) + X87(st0())).value; }
    void fsub_to(u32 i) { st(c, i) = (X87(st(c, i)) - X87(st0())).value; }
    void fsubr_to(u32 i) { st(c, i) = (X87(st0()) - X87(st(c, i))).value; }
    void fmul_to(u32 i) { st(c, i) = (X87(st(c, i)) * X87(st0())).value; }
    void fdiv_to(u32 i) { st(c, i) = (X87(st(c, i)) / X87(st0())).value; }
    void fdivr_to(u32 i) { st(c, i) = (X87(st0()) / X87(st(c, i))).value; }
    // FOPP ST(i), ST(0): as above, then ST(0) popped.
    void faddp(u32 i = 1) { fadd_to(i), fpu_pop(c); }
    void fsubp(u32 i = 1) { fsub_to(i), fpu_pop(c); }
    void fsubrp(u32 i = 1) { fsubr_to(i), fpu_pop(c); }
    void fmulp(u32 i = 1) { fmul_to(i), fpu_pop(c); }
    void fdivp(u32 i = 1) { fdiv_to(i), fpu_pop(c); }
    void fdivrp(u32 i = 1) { fdivr_to(i), fpu_pop(c); }

    void fsqrt() { st0() = velora::driving::x87_sqrt(X87(st0())).value; }
    void fchs() { st0() = -st0(); }
    void fabs() { st0() = std::fabs(st0()); }
    // FSIN, FCOS, FPTAN (pushes 1.0 after the tangent), FPATAN (ST(1) =
    // atan2(ST(1), ST(0)), popped); C2 set for an argument beyond 2^63, which
    // the unit leaves in place.
    void fsin() { st0() = trig(velora::driving::x87_sin); }
    void fcos() { st0() = trig(velora::driving::x87_cos); }
    void fptan() {
        const double t = trig(velora::driving::x87_tan);
        if (c.fpu_c2 != 0) return;  // beyond 2^63 the operand stays and nothing is pushed
        st0() = t;
        fpu_push(c, 1.0);
    }
    void fpatan() {
        st(c, 1) = velora::driving::x87_atan2(X87(st(c, 1)), X87(st0()));
        fpu_pop(c);
    }
    double trig(double (*f)(X87)) {
        const double x = st0();
        c.fpu_c2 = std::isfinite(x) && std::fabs(x) >= 9223372036854775808.0;
        return f(X87(x));
    }

    // Compares. FCOMP: ST(0) with v, popped. FUCOM/FUCOMP/FUCOMPP: ST(0) with
    // ST(i) (FUCOMPP with ST(1), popped twice); the condition codes as FCOM
    // sets them.
    void fcomp(double v) { fpu_compare(c, fpu_pop(c), v); }
    void fcom(double v) { fpu_compare(c, st0(), v); }
    void fucom(u32 i = 1) { fpu_compare(c, st0(), st(c, i)); }
    void fucomp(u32 i = 1) {
        fucom(i);
        fpu_pop(c);
    }
    void fucompp() {
        fucom(1);
        fpu_pop(c);
        fpu_pop(c);
    }
    // FNSTSW AX: the status word into the low half of EAX.
    void fnstsw_ax() { c.eax = (c.eax & 0xFFFF0000u) | fpu_status(c); }
    // SAHF after FNSTSW AX: CF from C0, PF from C2, ZF from C3, SF from the
    // status word's top bit.
    Fl sahf() const {
        const u32 ah = (c.eax >> 8) & 0xFF;
        Fl f;
        f.cf = ah & 1;
        f.pf = (ah >> 2) & 1;
        f.zf = (ah >> 6) & 1;
        f.sf = (ah >> 7) & 1;
        return f;
    }
};

// ---- Walks along guest links ------------------------------------------------
// A walk that follows a link read from guest memory (a next or previous word)
// counts the nodes it meets against a bound: its native twin's where it has
// one, else a count the structure keeps, else kMostLinks. A node past the
// bound is a chain that meets itself or runs on past what it holds: every
// such walk refuses it with this one text, and a walk that writes refuses
// before its first write.
inline constexpr u32 kMostLinks = 0x100000;
inline constexpr const char* kWalkRefused = "chain holds more nodes than its count";
template <class S>
void walk_step(const Ctx<S>& k, u32& steps, u32 bound) {
    if (++steps > bound) throw error(k.x86, kWalkRefused);
}

namespace detail {

template <class R>
inline void set_result(Cpu& c, R r) {
    if constexpr (std::is_same_v<R, Al>)
        c.eax = (c.eax & 0xFFFFFF00u) | r.value;
    else if constexpr (std::is_same_v<R, u64> || std::is_same_v<R, i64>) {
        c.eax = static_cast<u32>(static_cast<u64>(r));
        c.edx = static_cast<u32>(static_cast<u64>(r) >> 32);
    } else if constexpr (std::is_same_v<R, float> || std::is_same_v<R, double>)
        fpu_push(c, static_cast<double>(r));  // the x87 result register, never EAX
    else if constexpr (std::is_same_v<R, Xmm0>)
        std::memcpy(c.xmm[0], &r.value, 4);
    else {
        static_assert(std::is_integral_v<R>, "a result is an integer, Al, a float or double (ST(0)), Xmm0 or Tail");
        c.eax = to_word(r);
    }
}

// Word offsets of each parameter within the stack words.
template <class... P>
struct Offsets {
    static constexpr auto value = [] {
        std::array<u32, sizeof...(P) + 1> o{};
        [[maybe_unused]] u32 at = 0, i = 0;
        ((o[i++] = at, at += words_of<P>()), ...);
        return o;
    }();
};

template <Reg R>
inline In<R> read_register(const Cpu& c, In<R>) {
    if constexpr (R == Reg::eax) return {c.eax};
    if constexpr (R == Reg::ecx) return {c.ecx};
    if constexpr (R == Reg::edx) return {c.edx};
    if constexpr (R == Reg::ebx) return {c.ebx};
    if constexpr (R == Reg::esi) return {c.esi};
    if constexpr (R == Reg::edi) return {c.edi};
}

template <class T, class S>
inline T read_param(Ctx<S>& k, u32 offset) {
    if constexpr (std::is_same_v<T, Xmm0In>) {
        float f;
        std::memcpy(&f, k.c.xmm[0], 4);
        return {f};
    } else if constexpr (is_register<T>::value) {
        return read_register(k.c, T{});
    } else if constexpr (is_wide<T>) {
        return from_words<T>(k.entry_word(offset), k.entry_word(offset + 1));
    } else {
        return from_word<T>(k.entry_word(offset));
    }
}

template <Reg R, class... P>
inline constexpr bool uses_register = (std::is_same_v<P, In<R>> || ...);

// The registers a caller relies on, noted at entry and compared at return
// (only while check_preserved is set). A register the routine takes as a
// parameter is its own convention and is not checked.
template <class... P>
struct Preserved {
    u32 ebx = 0, esi = 0, edi = 0, ebp = 0;
    bool on;
    explicit Preserved(const Cpu& c) : on(check_preserved) {
        if (on) ebx = c.ebx, esi = c.esi, edi = c.edi, ebp = c.ebp;
    }
    void check(Cpu& c, u32 x86) const {
        if (!on) return;
        if (!uses_register<Reg::ebx, P...> && c.ebx != ebx) fault_preserved(c, x86, "ebx", ebx, c.ebx);
        if (!uses_register<Reg::esi, P...> && c.esi != esi) fault_preserved(c, x86, "esi", esi, c.esi);
        if (!uses_register<Reg::edi, P...> && c.edi != edi) fault_preserved(c, x86, "edi", edi, c.edi);
        if (c.ebp != ebp) fault_preserved(c, x86, "ebp", ebp, c.ebp);
    }
};

// A tail jump's target runs inside this routine's host frame, so a cycle
// of jumps (a corrupted class table's) nests host frames as a cycle of
// calls does, and is bounded with the calls. Out of line, where the bound's
// guard cannot share a frame with the body's result.
template <class S>
[[gnu::noinline]] void run_jump(Ctx<S>& k, const Tail& t) {
    typename Ctx<S>::Nesting inside(k);
    if (t.routine)
        t.routine(k.c);
    else
        k.leave(t.target);
}

// Runs a body and ends the routine: RET with `Pops`, or the tail jump the
// body returned.
template <u32 Pops, class S, class R, class... P, class Call>
inline void finish(Ctx<S>& k, const Preserved<P...>& saved, Call&& invoke) {
    if constexpr (std::is_same_v<R, Tail>) {
        const Tail t = invoke();
        if (t.jumps) {
            k.jump_check(t.target);
            saved.check(k.c, k.x86);
            run_jump(k, t);
            return;
        }
        switch (t.result) {
            case Tail::Result::eax: k.c.eax = t.eax; break;
            case Tail::Result::al: set_result(k.c, Al{static_cast<u8>(t.eax)}); break;
            case Tail::Result::edx_eax: k.c.eax = t.eax, k.c.edx = t.edx; break;
            case Tail::Result::st0: fpu_push(k.c, t.st0); break;
        }
    } else if constexpr (std::is_void_v<R>) {
        invoke();
    } else {
        set_result(k.c, invoke());
    }
    saved.check(k.c, k.x86);
    k.ret(Pops);
}

}  // namespace detail

// The binders without the bytes-removed check, and the opt-outs for
// routines whose bytes removed do not follow from their typed
// parameters (variadic routines, routines that read their own stack words).
template <class S, u32 A, u32 Pops, class R, class... P>
inline void plain_any_pops(Cpu& c, R (*body)(Ctx<S>&, P...)) {
    Ctx<S> k(c, A, stack_words<P...>);
    const detail::Preserved<P...> saved(c);
    constexpr auto& o = detail::Offsets<P...>::value;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        detail::finish<Pops, S, R>(k, saved, [&] { return body(k, detail::read_param<P>(k, o[I])...); });
    }(std::index_sequence_for<P...>{});
}
template <class S, u32 A, u32 Pops, class R, class... P>
inline void method_any_pops(Cpu& c, R (*body)(Ctx<S>&, u32, P...)) {
    Ctx<S> k(c, A, stack_words<P...>);
    const detail::Preserved<P...> saved(c);
    const u32 self = c.ecx;
    constexpr auto& o = detail::Offsets<P...>::value;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        detail::finish<Pops, S, R>(k, saved, [&] { return body(k, self, detail::read_param<P>(k, o[I])...); });
    }(std::index_sequence_for<P...>{});
}

// A plain routine: its parameters are its stack words in order (and the
// registers its `In` parameters name); it removes `Pops` bytes on return,
// which must be 0 (the caller removes the arguments) or all its stack words.
template <class S, u32 A, u32 Pops, class R, class... P>
inline void plain(Cpu& c, R (*body)(Ctx<S>&, P...)) {
    static_assert(pops_fit<Pops, P...>, "Pops is 0 or 4 x the stack parameters (plain_any_pops opts out)");
    plain_any_pops<S, A, Pops>(c, body);
}

// A method: the first parameter is the object in ecx, the others as for
// `plain`.
template <class S, u32 A, u32 Pops, class R, class... P>
inline void method(Cpu& c, R (*body)(Ctx<S>&, u32, P...)) {
    static_assert(pops_fit<Pops, P...>, "Pops is 0 or 4 x the stack parameters (method_any_pops opts out)");
    method_any_pops<S, A, Pops>(c, body);
}

// The same typed signatures answering a call that arrives as a PcRaceCall (a
// native rewrite behind a call service): the parameters come from the call's
// argument words and registers (the object from its ecx), the result becomes
// EAX (an `Al` result replaces only the low byte of the call's EAX). A
// float or double result goes back as the answer's ST(0) value with EAX
// kept, a u64 as EDX:EAX, an `AndEcx` result gives ECX too: the callee's
// second-list line must mark that shape, or the caller faults. An xmm0 or
// Tail result cannot answer a call.
namespace detail {
template <class T>
inline T call_param(const velora::platform::PcRaceCall& call, u32 offset) {
    if constexpr (std::is_same_v<T, Eax>)
        return {call.eax};
    else if constexpr (std::is_same_v<T, Ecx>)
        return {call.ecx};
    else if constexpr (std::is_same_v<T, Edx>)
        return {call.edx};
    else if constexpr (std::is_same_v<T, Ebx>)
        return {call.ebx};
    else if constexpr (std::is_same_v<T, Esi>)
        return {call.esi};
    else if constexpr (std::is_same_v<T, Edi>)
        return {call.edi};
    else if constexpr (is_register<T>::value)
        static_assert(!is_register<T>::value, "a call service call carries no xmm0");
    else if constexpr (is_wide<T>)
        return from_words<T>(call.args[offset], call.args[offset + 1]);
    else
        return from_word<T>(call.args[offset]);
}
[[noreturn]] void answer_unreachable(const velora::platform::PcRaceCall& call, const char* what);

template <class R>
inline u32 call_result(const velora::platform::PcRaceCall& call, R r) {
    static_assert(!std::is_same_v<R, Xmm0> && !std::is_same_v<R, Tail>, "a call service cannot answer in xmm0 or by a jump");
    if constexpr (std::is_same_v<R, Al>) {
        return (call.eax & 0xFFFFFF00u) | r.value;
    } else if constexpr (std::is_same_v<R, float> || std::is_same_v<R, double>) {
        if (!velora::platform::pc_answer_st0(call, static_cast<double>(r))) answer_unreachable(call, "an x87 result");
        return call.eax;
    } else if constexpr (std::is_same_v<R, u64> || std::is_same_v<R, i64>) {
        if (!velora::platform::pc_answer_edx(call, static_cast<u32>(static_cast<u64>(r) >> 32)))
            answer_unreachable(call, "an EDX result");
        return static_cast<u32>(static_cast<u64>(r));
    } else if constexpr (requires { r.ecx; r.value; }) {
        if (!velora::platform::pc_answer_ecx(call, r.ecx)) answer_unreachable(call, "an ECX result");
        return call_result(call, r.value);
    } else {
        return to_word(r);
    }
}
}  // namespace detail

template <class Context, class R, class... P>
u32 answer(Context& context, const velora::platform::PcRaceCall& call, R (*fn)(Context&, P...)) {
    static_assert(stack_words<P...> <= 12, "a call carries at most twelve argument words");
    constexpr auto& o = detail::Offsets<P...>::value;
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> u32 {
        if constexpr (std::is_void_v<R>) {
            fn(context, detail::call_param<P>(call, o[I])...);
            return call.eax;
        } else {
            return detail::call_result(call, fn(context, detail::call_param<P>(call, o[I])...));
        }
    }(std::index_sequence_for<P...>{});
}

template <class Context, class R, class... P>
u32 answer_method(Context& context, const velora::platform::PcRaceCall& call, R (*fn)(Context&, u32, P...)) {
    static_assert(stack_words<P...> <= 12, "a call carries at most twelve argument words");
    constexpr auto& o = detail::Offsets<P...>::value;
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> u32 {
        if constexpr (std::is_void_v<R>) {
            fn(context, call.ecx, detail::call_param<P>(call, o[I])...);
            return call.eax;
        } else {
            return detail::call_result(call, fn(context, call.ecx, detail::call_param<P>(call, o[I])...));
        }
    }(std::index_sequence_for<P...>{});
}

}  // namespace vlrx86::kit
