// The kit's checks, each fed the mistake it exists for: stack balance at RET,
// bytes removed and x87 values left by each call, tail jumps, preserved
// registers, call sites in return addresses; its marshalling of register,
// two-word and float values; and its x87 instructions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"
#include "bridge/translation_list.h"

namespace checks {

using namespace velora::platform;
using vlrx86::Cpu;
using vlrx86::u32;
using vlrx86::u64;
using vlrx86::kit::Ctx;
using vlrx86::kit::Tail;
namespace kit = vlrx86::kit;

// A set made from a list, as the game's sets are.
struct Set {
    static const TranslatedFunction* table();
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};

// ---- Bodies ----------------------------------------------------------------

u32 two_words(Ctx<Set>&, u32 a, u32 b) { return a + b; }  // removes both words

// Planted mistakes, one per routine.
u32 leaves_a_word(Ctx<Set>& k) {
    vlrx86::push32(k.c, 0xBAD);
    return 0;
}
u32 calls_a_popping_routine_with_call(Ctx<Set>& k) { return k.external(0x480000, 1u); }
u32 pops_declared_wrong(Ctx<Set>& k) { return k.external_pops(0x480004, 1u); }
float float_result(Ctx<Set>&, float a) { return a * 2; }
u32 reads_float_from_eax(Ctx<Set>& k) { return k.call<0x403040>(1.5f); }
Tail jumps_with_locals(Ctx<Set>& k) {
    kit::Locals frame(k.c, 4);
    return k.jump<0x403000>();
}
u32 clobbers_ebx(Ctx<Set>& k) {
    k.c.ebx = 0x1234;
    return 0;
}
u32 clobbers_esi(Ctx<Set>& k) {
    k.c.esi = 0x2345;
    return 0;
}
u32 clobbers_edi(Ctx<Set>& k) {
    k.c.edi = 0x3456;
    return 0;
}
u32 clobbers_ebp(Ctx<Set>& k) {
    k.c.ebp = 0x4567;
    return 0;
}

// 0x403080: a tree walk, two call sites into itself; the leaf numbered `bad`
// leaves a word on the stack.
u32 tree(Ctx<Set>& k, u32 depth, u32 id, u32 bad) {
    if (depth == 0) {
        if (id == bad) vlrx86::push32(k.c, 0xBAD);
        return 1;
    }
    const u32 left = k.call<0x403080>(depth - 1, 2 * id, bad);
    const u32 right = k.call<0x403080>(depth - 1, 2 * id + 1, bad);
    return left + right;
}

// Marshalling.
u32 registers(Ctx<Set>&, kit::Eax a, u32 s, kit::Esi b, kit::Edx d) { return a * 1000000 + s * 10000 + b * 100 + d; }
u64 wide(Ctx<Set>&, u64 v, double d, u32 tail) {
    return v + static_cast<u64>(d) + tail;
}
kit::Xmm0 to_xmm(Ctx<Set>&, kit::Xmm0In x, float y) { return {x + y}; }
kit::Al truth(Ctx<Set>&, u32 v) { return {static_cast<vlrx86::u8>(v & 1)}; }
// 0x4030F0: the last node of a chain linked through its first word, the
// walk bounded by `bound` nodes.
u32 chain_last(Ctx<Set>& k, u32 first, u32 bound) {
    u32 steps = 0, last = 0;
    for (u32 p = first; p != 0; p = k.r32(p)) {
        kit::walk_step(k, steps, bound);
        last = p;
    }
    return last;
}
// Calls with register, two-word and float arguments and results.
double caller_of_wide(Ctx<Set>& k) {
    const u32 lo = k.call_pops<0x4030B0>(u64{0x100000002}, 3.0, 4u);
    const u32 hi = k.c.edx;
    const double f = k.call_st0<0x403040>(2.25f);
    const u32 r = k.call<0x4030A0>(kit::Eax{1}, 2u, kit::Esi{3}, kit::Edx{4});
    return lo + hi * 10.0 + f * 100 + r * 1000.0;
}

#define CHECKS_LIST(X)                                                     \
    X(0x403000, F_403000, plain, 8, two_words)                             \
    X(0x403010, F_403010, plain, 0, leaves_a_word)                         \
    X(0x403020, F_403020, plain, 0, calls_a_popping_routine_with_call)     \
    X(0x403030, F_403030, plain, 0, pops_declared_wrong)                   \
    X(0x403040, F_403040, plain, 0, float_result)                          \
    X(0x403050, F_403050, plain, 0, reads_float_from_eax)                  \
    X(0x403060, F_403060, plain, 0, jumps_with_locals)                     \
    X(0x403070, F_403070, plain, 0, clobbers_ebx)                          \
    X(0x403080, F_403080, plain, 0, tree)                                  \
    X(0x4030A0, F_4030a0, plain, 0, registers)                             \
    X(0x4030B0, F_4030b0, plain, 20, wide)                                 \
    X(0x4030C0, F_4030c0, plain, 0, to_xmm)                                \
    X(0x4030D0, F_4030d0, plain, 0, truth)                                 \
    X(0x4030E0, F_4030e0, plain, 0, caller_of_wide)                       \
    X(0x4030F0, F_4030f0, plain, 0, chain_last)                            \
    X(0x403100, F_403100, plain, 0, clobbers_esi)                          \
    X(0x403110, F_403110, plain, 0, clobbers_edi)                          \
    X(0x403120, F_403120, plain, 0, clobbers_ebp)

CHECKS_LIST(VLR_LIST_DECLARE)
CHECKS_LIST(VLR_LIST_KNOW)
CHECKS_LIST(VLR_LIST_ENTRY)
const TranslatedFunction kTable[] = {CHECKS_LIST(VLR_LIST_FUNCTION){0, nullptr}};
const TranslatedFunction* Set::table() { return kTable; }

// ---- What the compiler refuses ---------------------------------------------

// Bytes removed against the parameters: 0 or all the stack words.
static_assert(kit::pops_fit<0, u32, u32>);
static_assert(kit::pops_fit<8, u32, u32>);
static_assert(!kit::pops_fit<4, u32, u32>);        // a wrong Pops
static_assert(!kit::pops_fit<12, u32, u32>);
static_assert(kit::pops_fit<12, u64, kit::Eax, u32>);  // two words, a register, a word
// Verbs against a listed callee: 0x403000 removes its 8 bytes.
static_assert(Ctx<Set>::verb_fits<0x403000, kit::Removes::arguments>(8));
static_assert(!Ctx<Set>::verb_fits<0x403000, kit::Removes::nothing>(8));  // `call` where the callee pops
static_assert(Ctx<Set>::verb_fits<0x403080, kit::Removes::nothing>(12));
static_assert(!Ctx<Set>::verb_fits<0x403080, kit::Removes::arguments>(12));
static_assert(Ctx<Set>::verb_fits<0x4F0000, kit::Removes::nothing>(4));  // not listed: checked when it runs
// Stack words of each shape.
static_assert(kit::stack_words<u32, float, bool> == 3);
static_assert(kit::stack_words<u64, double> == 4);
static_assert(kit::stack_words<kit::Eax, kit::Xmm0In> == 0);
// A body that returns a value cannot return a jump, so it cannot jump and
// then return through the binder's RET as well.
static_assert(!std::is_convertible_v<Tail, u32>);
static_assert(!std::is_convertible_v<Tail, void*>);
// A list line whose name and address disagree.
static_assert(kit::name_matches("F_403000", 0x403000));
static_assert(!kit::name_matches("F_403001", 0x403000));
static_assert(!kit::name_matches("G_403000", 0x403000));

// ---- Running --------------------------------------------------------------

struct KitChecks : ::testing::Test {
    PcRaceMemory memory;
    TranslatedModule module;
    TranslatedPops pops[2] = {{0x480000, 4}, {0, 0}};
    PcCallService service = [](const PcRaceCall& c) -> u32 { return c.args[0]; };
    void SetUp() override {
        module.functions = kTable;
        module.pops = pops;
    }
    std::string fault_of(u32 x86, std::initializer_list<u32> args = {}) {
        try {
            translated_call(memory, service, module, x86, 0, args);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no fault";
    }
};

// Every mistake is caught where it is made, with the routine and the call
// site in the message.
TEST_F(KitChecks, PlantedMistakesAreCaughtAtTheirRoutineAndCallSite) {
    const struct {
        u32 x86;
        const char* message;
    } cases[] = {
        // A routine that leaves one word on the stack (entered from the bridge:
        // no call site of its own).
        {0x403010, "translated code at 403010: ret with 4 bytes left on the stack"},
        // `call` of a routine that removes its argument.
        {0x403020, "translated code at 403020: call 0 of 403020 to 480000 removed 4 argument bytes, the verb expects 0 "
                   "(difference 4)"},
        // A callee taken to remove its argument that leaves it.
        {0x403030, "translated code at 403030: call 0 of 403030 to 480004 removed 0 argument bytes, the verb expects 4 "
                   "(difference -4)"},
        // A float result read from EAX.
        {0x403050, "translated code at 403050: call 0 of 403050 to 403040 left 1 values on the x87 stack, the verb "
                   "expects 0 (its result is in ST(0), not EAX: call it with call_st0)"},
        // A jump while guest-stack locals are alive.
        {0x403060, "translated code at 403060: jump to 403000 with 4 bytes of guest-stack locals alive"},
        // A register the caller relies on, changed.
        {0x403070, "translated code at 403070: ebx not preserved (0 at entry, 1234 at ret)"},
        {0x403100, "translated code at 403100: esi not preserved (0 at entry, 2345 at ret)"},
        {0x403110, "translated code at 403110: edi not preserved (0 at entry, 3456 at ret)"},
        {0x403120, "translated code at 403120: ebp not preserved (0 at entry, 4567 at ret)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fault_of(c.x86), c.message);
        EXPECT_EQ(memory.count(), 0u);
    }
}

// A call site's x87 count mistake: the hint to call with call_st0 only
// for one value left where the verb expects none.
TEST_F(KitChecks, TheCallSt0HintOnlyForOneValueWhereNoneIsExpected) {
    const struct {
        std::int64_t got, expected;
        const char* message;
    } cases[] = {
        {1, 0, "translated code at 403050: call 2 of 403050 to 403040 left 1 values on the x87 stack, the verb "
               "expects 0 (its result is in ST(0), not EAX: call it with call_st0)"},
        {2, 0, "translated code at 403050: call 2 of 403050 to 403040 left 2 values on the x87 stack, the verb "
               "expects 0"},
        {1, 2, "translated code at 403050: call 2 of 403050 to 403040 left 1 values on the x87 stack, the verb "
               "expects 2"},
    };
    for (const auto& c : cases) {
        Cpu cpu;
        cpu.fault = translated_fault;
        try {
            kit::fault_call(cpu, 0x403050, 0x403052, 0x403040, true, c.got, c.expected);
            ADD_FAILURE() << "no fault";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.got << " " << c.expected;
        }
    }
}

// The frames of a recursive routine differ by call site: the leaf's fault
// names the site that called it (the entry address plus the call's ordinal).
TEST_F(KitChecks, RecursiveFramesAreToldApartByCallSite) {
    EXPECT_EQ(translated_call(memory, service, module, 0x403080, 0, {2, 0, 99}), 4u);
    const struct {
        u32 bad;
        const char* message;
    } cases[] = {
        {0, "translated code at 403080: ret with 4 bytes left on the stack (called from 403080)"},
        {1, "translated code at 403080: ret with 4 bytes left on the stack (called from 403081)"},
        {2, "translated code at 403080: ret with 4 bytes left on the stack (called from 403080)"},
        {3, "translated code at 403080: ret with 4 bytes left on the stack (called from 403081)"},
    };
    for (const auto& c : cases) EXPECT_EQ(fault_of(0x403080, {2, 0, c.bad}), c.message) << c.bad;
}

// A walk of a guest chain: whole within its bound; one node more, or a
// chain whose last node points back to an earlier one, refused with the one
// text every bounded walk gives, at the fixed ceiling when it has no other.
TEST_F(KitChecks, AWalkPastItsBoundIsRefused) {
    std::array<std::uint8_t, 64> nodes{};
    memory.map(0x20000, nodes.data(), nodes.size());
    memory.put32(0x20000, 0x20010);
    memory.put32(0x20010, 0x20020);
    memory.put32(0x20020, 0);
    EXPECT_EQ(translated_call(memory, service, module, 0x4030F0, 0, {0x20000, 3}), 0x20020u);
    EXPECT_EQ(translated_call(memory, service, module, 0x4030F0, 0, {0, 0}), 0u);
    const std::string refused = "translated code at 4030F0: chain holds more nodes than its count";
    EXPECT_EQ(fault_of(0x4030F0, {0x20000, 2}), refused);
    memory.put32(0x20020, 0x20010);
    EXPECT_EQ(fault_of(0x4030F0, {0x20000, kit::kMostLinks}), refused);
    EXPECT_EQ(std::string(kit::kWalkRefused), "chain holds more nodes than its count");
}

TEST_F(KitChecks, AnOverwrittenReturnAddressNamesTheCallSite) {
    // Two frames of one routine: the inner one finds the outer one's return
    // address where its own should be.
    Cpu c;
    std::array<std::uint8_t, 64> stack{};
    memory.map(0x10000, stack.data(), stack.size());
    c.memory_user = &memory;
    c.memory_access = [](void* u, u32 a, u32 n, bool w) { return static_cast<PcRaceMemory*>(u)->at(a, n, w); };
    c.esp = 0x10020;
    memory.put32(0x10020, 0x403081);
    Ctx<Set> k(c, 0x403080);
    memory.put32(0x10020, 0x403080);
    try {
        k.ret(0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "translated code at 403080: ret to an unknown address (called from 403081)");
    }
}

TEST_F(KitChecks, RegisterTwoWordAndFloatValuesTravelAsTheGameHasThem) {
    TranslatedRegisters r{7, 0, 9, 0, 8, 0};
    EXPECT_EQ(translated_call_registers(memory, service, module, 0x4030A0, r, {6}), 7060809u);
    // An 8-byte integer and a double each as two words, low word first.
    const double d = 5.0;
    const u64 bits = std::bit_cast<u64>(d);
    EXPECT_EQ(translated_call(memory, service, module, 0x4030B0, 0,
                              {0x00000001, 0x00000002, static_cast<u32>(bits), static_cast<u32>(bits >> 32), 3}),
              9u);
    // A float result on the x87 stack, a float in and out of xmm0, a truth
    // value in AL, and the calling side of each.
    Cpu c;
    std::array<std::uint8_t, 256> stack{};
    memory.map(0x10000, stack.data(), stack.size());
    c.memory_user = &memory;
    c.memory_access = [](void* u, u32 a, u32 n, bool w) { return static_cast<PcRaceMemory*>(u)->at(a, n, w); };
    c.esp = 0x10080;
    c.eax = 0xAABBCC00;
    vlrx86::push32(c, 0x400000);
    F_4030e0(c);
    // lo 0x100000002 + 3 + 4 = 0x100000009: EAX 9, EDX 1; the float 2.25 * 2;
    // the register routine 1, 2, 3, 4.
    EXPECT_EQ(vlrx86::fpu_pop(c), 9 + 1 * 10.0 + 4.5 * 100 + 1020304 * 1000.0);
    EXPECT_EQ(c.fpu_top, 0u);
    EXPECT_EQ(c.esp, 0x10080u);
    EXPECT_EQ(c.esi, 0u);  // the register argument's caller kept its own ESI
    c.eax = 0xAABBCC00;
    float x = 1.5f;
    std::memcpy(c.xmm[0], &x, 4);
    c.esp = 0x10078;
    memory.put32(0x1007C, std::bit_cast<u32>(2.0f));
    memory.put32(0x10078, 0x400000);
    F_4030c0(c);
    std::memcpy(&x, c.xmm[0], 4);
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(c.eax, 0xAABBCC00u);  // a float result never goes to EAX
    c.esp = 0x10078;
    memory.put32(0x1007C, 3);
    memory.put32(0x10078, 0x400000);
    F_4030d0(c);
    EXPECT_EQ(c.eax, 0xAABBCC01u);
}

TEST(KitAnswers, RegisterAndTwoWordParametersFromACallServiceCall) {
    PcRaceCall call;
    call.eax = 5;
    call.ecx = 6;
    call.args[0] = 2;
    call.args[1] = 1;
    call.args[2] = 7;
    int context = 0;
    EXPECT_EQ(kit::answer(context, call,
                          +[](int&, kit::Eax a, u64 w, u32 t, kit::Ecx c) -> u32 {
                              return static_cast<u32>(a * 1000 + (w >> 32) * 100 + (w & 0xFF) * 10 + t + c);
                          }),
              5000u + 100 + 20 + 7 + 6);
}

// A result beside EAX (EDX, ST(0), ECX) goes to the call's answer record; a
// native caller without one cannot take it, and the answer says so instead
// of dropping the value.
TEST(KitAnswers, ResultsBesideEaxNeedTheCallersAnswerRecord) {
    PcRaceCall call;
    call.address = 0x4A0000;
    call.eax = 0x11223344;
    int context = 0;
    auto wide = +[](int&) -> u64 { return 0x0000000500000006ull; };
    auto real = +[](int&) -> double { return 2.5; };
    auto both = +[](int&) -> kit::AndEcx<u32> { return {7, 8}; };
    PcCallAnswer answer;
    call.answer = &answer;
    EXPECT_EQ(kit::answer(context, call, wide), 6u);
    EXPECT_EQ(kit::answer(context, call, real), 0x11223344u);
    EXPECT_EQ(kit::answer(context, call, both), 7u);
    EXPECT_EQ(answer.edx, 5u);
    EXPECT_EQ(answer.st0, 2.5);
    EXPECT_EQ(answer.ecx, 8u);
    EXPECT_EQ(answer.gave, PcCallAnswer::kEdx | PcCallAnswer::kSt0 | PcCallAnswer::kEcx);

    call.answer = nullptr;
    EXPECT_FALSE(pc_answer_ecx(call, 1));
    EXPECT_FALSE(pc_answer_edx(call, 1));
    EXPECT_FALSE(pc_answer_st0(call, 1.0));
    auto refusal = [&](auto body) -> std::string {
        try {
            kit::answer(context, call, body);
        } catch (const std::logic_error& e) {
            return e.what();
        }
        return "no refusal";
    };
    EXPECT_NE(refusal(wide).find("an EDX result"), std::string::npos);
    EXPECT_NE(refusal(real).find("an x87 result"), std::string::npos);
    EXPECT_NE(refusal(both).find("an ECX result"), std::string::npos);
    EXPECT_NE(refusal(real).find("4A0000"), std::string::npos);
}

// ---- x87 ------------------------------------------------------------------

struct KitX87Stack : ::testing::Test {
    std::uint8_t none[4] = {};
    Cpu c;
    std::unique_ptr<Ctx<Set>> k;
    void SetUp() override {
        c.memory_base = none;
        k = std::make_unique<Ctx<Set>>(c, 0x403000);
    }
    double st(u32 i) { return vlrx86::st(c, i); }
};

TEST_F(KitX87Stack, RegisterStackInstructions) {
    k->fld(1.0);
    k->fld(2.0);
    k->fld(3.0);  // ST: 3 2 1
    k->fxch(2);   // 1 2 3
    EXPECT_EQ((std::array{st(0), st(1), st(2)}), (std::array{1.0, 2.0, 3.0}));
    k->fld_st(2);  // 3 1 2 3
    EXPECT_EQ(st(0), 3.0);
    k->fstp_st(2);  // 1 3 3
    EXPECT_EQ((std::array{st(0), st(1), st(2)}), (std::array{1.0, 3.0, 3.0}));
    const struct {
        void (Ctx<Set>::*op)(u32);
        double st0, st1;
    } ops[] = {
        {&Ctx<Set>::fadd_st, 4.0, 3.0},  {&Ctx<Set>::fsub_st, -2.0, 3.0}, {&Ctx<Set>::fsubr_st, 2.0, 3.0},
        {&Ctx<Set>::fmul_st, 3.0, 3.0},  {&Ctx<Set>::fdiv_st, 1.0f / 3.0f, 3.0},
        {&Ctx<Set>::fdivr_st, 3.0, 3.0}, {&Ctx<Set>::fadd_to, 1.0, 4.0},  {&Ctx<Set>::fsub_to, 1.0, 2.0},
        {&Ctx<Set>::fsubr_to, 1.0, -2.0}, {&Ctx<Set>::fdiv_to, 1.0, 3.0}, {&Ctx<Set>::fdivr_to, 1.0, 1.0f / 3.0f},
    };
    for (const auto& o : ops) {
        vlrx86::st(c, 0) = 1.0;
        vlrx86::st(c, 1) = 3.0;
        (k.get()->*o.op)(1);
        EXPECT_EQ(st(0), o.st0);
        EXPECT_EQ(st(1), o.st1);
    }
    vlrx86::st(c, 0) = 1.0;
    vlrx86::st(c, 1) = 3.0;
    k->fsubrp(1);  // ST(1) = ST(0) - ST(1), popped
    EXPECT_EQ(st(0), -2.0);
    k->fld(std::ldexp(1.0, -24));
    k->faddp(1);  // 1 + 2^-24 - 3 rounds at single precision
    EXPECT_EQ(st(0), static_cast<double>(-2.0f + static_cast<float>(std::ldexp(1.0, -24))));
}

TEST_F(KitX87Stack, UnorderedComparesThroughTheStatusWordAndSahf) {
    const double nan = std::nan("");
    const struct {
        double st0, st1;
        vlrx86::u8 cf, pf, zf;
    } cases[] = {{1, 2, 1, 0, 0}, {2, 1, 0, 0, 0}, {2, 2, 0, 0, 1}, {nan, 1, 1, 1, 1}};
    for (const auto& t : cases) {
        k->fld(t.st1);
        k->fld(t.st0);
        const u32 top = c.fpu_top;
        k->fucompp();
        EXPECT_EQ(c.fpu_top, (top + 2) & 7);
        c.eax = 0x12340000;
        k->fnstsw_ax();
        EXPECT_EQ(c.eax >> 16, 0x1234u);
        const vlrx86::Fl f = k->sahf();
        EXPECT_EQ((std::array{f.cf, f.pf, f.zf}), (std::array{t.cf, t.pf, t.zf})) << t.st0 << " " << t.st1;
    }
    k->fld(1.0);
    k->fld(2.0);
    k->fucomp(1);
    EXPECT_EQ(k->sahf().cf, 1);  // SAHF reads AH as the last FNSTSW (of the unordered case) left it
    k->fnstsw_ax();
    EXPECT_EQ(k->sahf().cf, 0);
    EXPECT_EQ(c.fpu_top, 7u);  // FUCOMP popped one of the two
}

TEST_F(KitX87Stack, TranscendentalsGoThroughTheExactHelpers) {
    using velora::driving::X87;
    k->fld(0.5);
    k->fsin();
    EXPECT_EQ(st(0), velora::driving::x87_sin(X87(0.5)));
    vlrx86::st(c, 0) = 0.5;
    k->fcos();
    EXPECT_EQ(st(0), velora::driving::x87_cos(X87(0.5)));
    vlrx86::st(c, 0) = 0.5;
    k->fptan();
    EXPECT_EQ(st(0), 1.0);
    EXPECT_EQ(st(1), velora::driving::x87_tan(X87(0.5)));
    k->fpatan();  // atan2(tan 0.5, 1)
    EXPECT_EQ(st(0), velora::driving::x87_atan2(X87(velora::driving::x87_tan(X87(0.5))), X87(1.0)));
    vlrx86::st(c, 0) = std::ldexp(1.0, 64);
    k->fsin();
    EXPECT_EQ(c.fpu_c2, 1);  // beyond 2^63 the argument stays
    EXPECT_EQ(st(0), std::ldexp(1.0, 64));
    // FPTAN beyond 2^63 leaves the argument and pushes no 1.0.
    const u32 top = c.fpu_top;
    k->fptan();
    EXPECT_EQ(c.fpu_c2, 1);
    EXPECT_EQ(c.fpu_top, top);
    EXPECT_EQ(st(0), std::ldexp(1.0, 64));
    // An infinite argument is no argument out of range: C2 is clear.
    vlrx86::st(c, 0) = INFINITY;
    k->fcos();
    EXPECT_EQ(c.fpu_c2, 0);
}

// DIV faults (#DE) on a zero divisor and on a quotient past 32 bits, and
// gives quotient and remainder up to the largest quotient.
TEST_F(KitX87Stack, DivideFaultsOnZeroAndOnAQuotientPastThirtyTwoBits) {
    const struct {
        u64 dividend;
        u32 divisor;
        bool faults;
        u32 quotient, remainder;
    } cases[] = {
        {10, 3, false, 3, 1},
        {0x1FFFFFFFFull, 2, false, 0xFFFFFFFFu, 1},
        {0x200000000ull, 2, true, 0, 0},
        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu, true, 0, 0},
        {0xFFFFFFFEFFFFFFFFull, 0xFFFFFFFFu, false, 0xFFFFFFFFu, 0xFFFFFFFEu},
        {5, 0, true, 0, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.dividend);
        try {
            const auto [q, r] = k->div(t.dividend, t.divisor);
            EXPECT_FALSE(t.faults);
            EXPECT_EQ(q, t.quotient);
            EXPECT_EQ(r, t.remainder);
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(t.faults);
            EXPECT_STREQ(e.what(), "translated code at 403000: #DE");
        }
    }
}

// Outside the bridge a Cpu may have no routine lookup: calls through code
// pointers then leave through the external-call hook, and with no hook
// either a call outside the set is refused, not made.
struct KitBareCpu : ::testing::Test {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x10000);
    Cpu c;
    std::unique_ptr<Ctx<Set>> k;
    static inline std::vector<u32> targets;
    void SetUp() override {
        targets.clear();
        c.memory_base = memory.data();
        c.esp = 0x8000;
        k = std::make_unique<Ctx<Set>>(c, 0x403000);
    }
};

TEST_F(KitBareCpu, CallsThroughPointersLeaveThroughTheHookWithoutALookup) {
    // The hook plays the callee: its return address and one argument removed
    // for a callee that pops, ST(0) pushed for a float result.
    c.call_external = +[](Cpu& cpu, u32 target) {
        targets.push_back(target);
        const bool pops = target != 0x480008;
        cpu.esp += pops ? 8 : 4;
        if (target == 0x480004 || target == 0x480008) vlrx86::fpu_push(cpu, 2.5);
        cpu.eax = target & 0xFF;
    };
    const u32 object = 0x100, vtable = 0x200;
    std::memcpy(&memory[object], &vtable, 4);
    const u32 slot1 = 0x480000;
    std::memcpy(&memory[vtable + 4], &slot1, 4);
    EXPECT_EQ(k->virtual_call(object, 1, 7u), 0u);
    EXPECT_EQ(c.ecx, object);
    EXPECT_EQ(k->indirect_st0(0x480004, true, 7u), 2.5);
    EXPECT_EQ(k->indirect_st0(0x480008, false, 7u), 2.5);
    EXPECT_EQ(targets, (std::vector<u32>{0x480000, 0x480004, 0x480008}));
    EXPECT_EQ(c.esp, 0x8000u);
    const Tail t = k->jump_to(0x480000);
    EXPECT_EQ(t.routine, nullptr);
    EXPECT_TRUE(t.jumps);
    EXPECT_EQ(t.target, 0x480000u);
}

TEST_F(KitBareCpu, ACallOutsideTheSetWithoutAHookIsRefused) {
    try {
        k->external(0x480000, 1u);
        ADD_FAILURE() << "no refusal";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("without an external-call hook"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("480000"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(targets.empty());
}

}  // namespace checks
