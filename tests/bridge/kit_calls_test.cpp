// Calls the kit makes: within the set (built and not yet built), through
// vtables and code pointers, tail jumps, guest-stack locals, exception
// records, the stack guard and typed results.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"

namespace {

using namespace velora::platform;
using vlrx86::Cpu;
using vlrx86::u32;
using vlrx86::u64;
using vlrx86::kit::Al;
using vlrx86::kit::Ctx;

struct KitSet {
    static const TranslatedFunction* table();
};

u32 g_seen_ecx = 0;

// 0x402000: method, one argument, removes it: ecx + arg.
u32 add_to_self(Ctx<KitSet>&, u32 self, u32 v) {
    g_seen_ecx = self;
    return self + v;
}
void K_402000(Cpu& c) { vlrx86::kit::method<KitSet, 0x402000, 4>(c, add_to_self); }

// 0x402010: calls 0x402000 (built) and 0x402F00 (not in the table) and sums.
u32 caller(Ctx<KitSet>& k, u32 a) {
    const u32 x = k.method<0x402000>(100u, a);
    const u32 y = k.call<0x402F00>(a, 7u);
    return x + y;
}
void K_402010(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402010, 0>(c, caller); }

// 0x402020: virtual call of slot 1 of the object at arg 0, then slot 2.
u32 virtuals(Ctx<KitSet>& k, u32 object) {
    const u32 a = k.virtual_call(object, 1, 5u);
    const u32 b = k.virtual_call(object, 2, 6u);
    return a * 1000 + b;
}
void K_402020(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402020, 0>(c, virtuals); }

// 0x402030: tail jump to 0x402000 with the stack unchanged.
vlrx86::kit::Tail tail_jump(Ctx<KitSet>& k) {
    k.c.ecx = 1;
    return k.jump<0x402000>();
}
void K_402030(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402030, 0>(c, tail_jump); }

// 0x402040: a local on the guest stack, an exception record and the guard.
u32 framed(Ctx<KitSet>& k, u32 v) {
    const u32 guard = k.guard_load();
    vlrx86::kit::Locals frame(k.c, 12);
    k.seh_link(frame.at(0), 0x402099);
    const u32 linked = k.r32(k.c.fs_base);
    k.w32(frame.at(8), v * 2);
    const u32 twice = k.r32(frame.at(8));
    k.seh_unlink(frame.at(0));
    k.guard_check(guard);
    return (linked == frame.at(0) ? 1 : 0) + twice;
}
void K_402040(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402040, 4>(c, framed); }

// 0x402050: AL result on a preset EAX, and a u64 result.
Al truth(Ctx<KitSet>&, u32 v) { return {static_cast<vlrx86::u8>(v != 0)}; }
void K_402050(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402050, 0>(c, truth); }
u64 wide(Ctx<KitSet>&, u32 v) { return (u64{v} << 32) | 0x55; }
void K_402060(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402060, 0>(c, wide); }
// 0x402070: x87 push and FISTP.
u32 fist(Ctx<KitSet>& k, float v) {
    k.fld(v);
    return static_cast<u32>(k.fistp32());
}
void K_402070(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402070, 0>(c, fist); }
// 0x402080: a truth-value argument, as a byte in its stack word.
u32 flag_word(Ctx<KitSet>&, bool on) { return on ? 1 : 0; }
void K_402080(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402080, 0>(c, flag_word); }
// 0x402090: one call out of the set, to 0x402F10.
u32 calls_out(Ctx<KitSet>& k) { return k.call<0x402F10>(); }
void K_402090(Cpu& c) { vlrx86::kit::plain<KitSet, 0x402090, 0>(c, calls_out); }
// 0x4020A0 and 0x4020B0: tail jumps naming each other, one by the set's
// address, one through a code pointer at 0x10020; each counts its runs.
u32 g_jump_runs = 0;
vlrx86::kit::Tail jump_ahead(Ctx<KitSet>& k) {
    ++g_jump_runs;
    return k.jump<0x4020B0>();
}
void K_4020A0(Cpu& c) { vlrx86::kit::plain<KitSet, 0x4020A0, 0>(c, jump_ahead); }
vlrx86::kit::Tail jump_through(Ctx<KitSet>& k) {
    ++g_jump_runs;
    return k.jump_to(k.r32(0x10020));
}
void K_4020B0(Cpu& c) { vlrx86::kit::plain<KitSet, 0x4020B0, 0>(c, jump_through); }

const TranslatedFunction kKitTable[] = {
    {0x402000, K_402000}, {0x402010, K_402010}, {0x402020, K_402020}, {0x402030, K_402030},
    {0x402040, K_402040}, {0x402050, K_402050}, {0x402060, K_402060}, {0x402070, K_402070},
    {0x402080, K_402080}, {0x402090, K_402090}, {0x4020A0, K_4020A0}, {0x4020B0, K_4020B0}, {0, nullptr},
};
const TranslatedFunction* KitSet::table() { return kKitTable; }

struct KitTest : ::testing::Test {
    PcRaceMemory memory;
    TranslatedModule module;
    std::vector<PcRaceCall> calls;
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        return c.address == 0x402F00 ? c.args[0] * c.args[1] : c.args[0] + 1;
    };
    std::array<std::uint8_t, 64> block{};
    std::array<std::uint8_t, 64> tib{};
    void SetUp() override {
        module.functions = kKitTable;
        memory.map(0x10000, block.data(), block.size());
        memory.map(0x20000, tib.data(), tib.size());
        module.tib = 0x20000;
    }
};

TEST_F(KitTest, CallsWithinTheSetAndToRoutinesNotBuiltYet) {
    EXPECT_EQ(translated_call(memory, service, module, 0x402010, 0, {3}), 103u + 21u);
    EXPECT_EQ(g_seen_ecx, 100u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x402F00u);
    EXPECT_EQ(calls[0].args[0], 3u);
    EXPECT_EQ(calls[0].args[1], 7u);
}

TEST_F(KitTest, VirtualCallsFindTheSetOrLeaveThroughTheService) {
    // Object at 0x10000 with its vtable at 0x10010: slot 1 is a routine of
    // the set, slot 2 an address only the service answers.
    memory.put32(0x10000, 0x10010);
    memory.put32(0x10014, 0x402000);
    memory.put32(0x10018, 0x4A0000);
    // The service's answer removes what the pops table gives for the method.
    const TranslatedPops pops[] = {{0x4A0000, 4}, {0, 0}};
    module.pops = pops;
    EXPECT_EQ(translated_call(memory, service, module, 0x402020, 0, {0x10000}), (0x10000u + 5) * 1000 + 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x4A0000u);
    EXPECT_EQ(calls[0].ecx, 0x10000u);
}

TEST_F(KitTest, TailJumpReturnsToTheCallersCaller) {
    // 0x402000 removes its 4 bytes and returns to the bridge directly.
    EXPECT_EQ(translated_call(memory, service, module, 0x402030, 0, {41}), 42u);
}

// The text a refused chain fails with, or a note that it ran to its end.
template <class Run>
std::string refusal(Run&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "the chain ran to its end";
}

// A native callee that calls back into the set (a native row reached
// through a guest class table that names a translation): the chain's calls
// are counted as one, across every native row it passes through, and
// refused at the bound before either stack runs out.
TEST_F(KitTest, AChainBackIntoTheSetThroughANativeRowIsBoundedAsAWhole) {
    u32 entered = 0;
    PcCallService back_in;
    back_in = [&](const PcRaceCall& c) -> u32 {
        if (c.address != 0x402F10) return 0;
        ++entered;
        return translated_call(memory, back_in, module, 0x402090, 0, {});
    };
    const std::string why = refusal([&] { translated_call(memory, back_in, module, 0x402090, 0, {}); });
    EXPECT_NE(why.find("translated calls nested too deep"), std::string::npos) << why;
    EXPECT_EQ(entered, vlrx86::kit::kCallNestingBound);
}

// Two routines whose tail jumps name each other (only a corrupted guest
// class table makes one): each jump runs its target inside the jumping
// routine's host frame, so the cycle is bounded as calls are.
TEST_F(KitTest, TailJumpsThatNameEachOtherAreRefused) {
    memory.put32(0x10020, 0x4020A0);
    g_jump_runs = 0;
    const std::string why = refusal([&] { translated_call(memory, service, module, 0x4020A0, 0, {}); });
    EXPECT_NE(why.find("translated calls nested too deep"), std::string::npos) << why;
    EXPECT_EQ(g_jump_runs, vlrx86::kit::kCallNestingBound + 1) << "the first run and one per jump taken";
    EXPECT_TRUE(calls.empty());
}

TEST_F(KitTest, LocalsExceptionRecordsAndGuard) {
    memory.put32(0x20000, 0xFFFFFFFF);
    std::array<std::uint8_t, 4> guard{};
    memory.map(0x735A00, guard.data(), 4);
    EXPECT_EQ(translated_call(memory, service, module, 0x402040, 0, {21}), 43u);
    EXPECT_EQ(memory.u32(0x20000), 0xFFFFFFFFu);  // chain head restored
    EXPECT_TRUE(calls.empty());                    // the guard check is answered by the bridge
}

TEST_F(KitTest, TypedResults) {
    TranslatedRegisters r;
    r.eax = 0xAABBCC00;
    EXPECT_EQ(translated_call_registers(memory, service, module, 0x402050, r, {5}), 0xAABBCC01u);
    EXPECT_EQ(translated_call(memory, service, module, 0x402060, 0, {9}), 0x55u);
    EXPECT_EQ(translated_call(memory, service, module, 0x402070, 0, {0x40200000}), 2u);  // 2.5 to even
    // A value outside the 32-bit range stores the integer indefinite, however
    // far beyond the bound it lies.
    const struct {
        u32 bits;
        u32 stored;
    } fists[] = {{0x4EFFFFFF, 0x7FFFFF80}, {0x4F000000, 0x80000000}, {0x4F32D05E, 0x80000000},
                 {0xCF000000, 0x80000000}, {0xCF32D05E, 0x80000000}};
    for (const auto& f : fists)
        EXPECT_EQ(translated_call(memory, service, module, 0x402070, 0, {f.bits}), f.stored) << std::hex << f.bits;
}

TEST_F(KitTest, TruthValueArgumentsTakeOnlyTheLowByte) {
    const struct {
        u32 word;
        bool on;
    } cases[] = {{0, false}, {1, true}, {0x80, true}, {0x100, false}, {0xFFFFFF00, false}, {0xFFFFFF01, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(translated_call(memory, service, module, 0x402080, 0, {c.word}), c.on ? 1u : 0u) << std::hex << c.word;
        PcRaceCall call;
        call.args[0] = c.word;
        EXPECT_EQ(vlrx86::kit::answer(memory, call, +[](PcRaceMemory&, bool on) -> u32 { return on ? 1 : 0; }),
                  c.on ? 1u : 0u)
            << std::hex << c.word;
    }
}

// A native rewrite with the guest signature of 0x402000, answering through a
// call service: the translated caller cannot tell it from the translation.
u32 native_add_to_self(PcRaceContext& ctx, u32 self, u32 v) { return self + v + ctx.memory.u32(0x10000); }
Al native_truth(PcRaceContext&, u32 v) { return {static_cast<vlrx86::u8>(v > 3)}; }

TEST_F(KitTest, TheSameSignatureAnswersACallServiceCall) {
    velora::driving::PcMatrixStack stack;
    PcRaceContext ctx{memory, stack, service, nullptr};
    memory.put32(0x10000, 1000);
    PcRaceCall call;
    call.address = 0x402000;
    call.ecx = 100;
    call.eax = 0xABCDEF00;
    call.count = 12;
    call.args[0] = 5;
    EXPECT_EQ(vlrx86::kit::answer_method(ctx, call, native_add_to_self), 1105u);
    EXPECT_EQ(vlrx86::kit::answer(ctx, call, native_truth), 0xABCDEF01u);
    // Routed from translated code: 0x402010 calls 0x402F00 through the service.
    service = [&](const PcRaceCall& c) -> u32 {
        return c.address == 0x402F00 ? vlrx86::kit::answer_method(ctx, c, native_add_to_self) : 0;
    };
    EXPECT_EQ(translated_call(memory, service, module, 0x402010, 0, {3}), 103u + (100u + 3 + 1000));
}

TEST_F(KitTest, ArgumentsAreReadFromTheEntryFrameAfterLocals) {
    Cpu c;
    c.memory_user = &memory;
    c.memory_access = [](void* u, u32 a, u32 n, bool w) { return static_cast<PcRaceMemory*>(u)->at(a, n, w); };
    c.esp = 0x10020;
    memory.put32(0x10020, 0x402222);
    memory.put32(0x10024, 7);
    memory.put32(0x10028, 8);
    Ctx<KitSet> k(c, 0x402000);
    {
        vlrx86::kit::Locals frame(c, 16);
        EXPECT_EQ(c.esp, 0x10010u);
        EXPECT_EQ(k.arg(0) + k.arg(1), 15u);
    }
    EXPECT_EQ(c.esp, 0x10020u);
    k.ret(8, 1);
    EXPECT_EQ(c.esp, 0x1002Cu);
}

TEST(KitX87, ArithmeticRoundsToSinglePrecision) {
    std::uint8_t none[4] = {};
    Cpu c;
    c.memory_base = none;
    Ctx<KitSet> k(c, 0x402000);
    k.fld(1.0);
    k.fadd(std::ldexp(1.0, -24));  // halfway: to even
    EXPECT_EQ(k.st0(), 1.0);
    k.fadd(std::ldexp(1.0, -23));
    EXPECT_EQ(k.st0(), 1.0 + std::ldexp(1.0, -23));
    k.fld(16777216.0);
    k.fadd(1.0);
    EXPECT_EQ(k.st0(), 16777216.0);
    k.fld(1.0);
    k.fdiv(3.0);
    EXPECT_EQ(k.st0(), static_cast<double>(1.0f / 3.0f));
    k.fdivr(1.0);  // 1 / (1/3 rounded)
    EXPECT_EQ(static_cast<float>(k.st0()), static_cast<float>(1.0 / static_cast<double>(1.0f / 3.0f)));
    k.fld(2.0);
    k.fsqrt();
    EXPECT_EQ(k.st0(), static_cast<double>(std::sqrt(2.0f)));
    k.fcomp(1.0);
    EXPECT_EQ(vlrx86::fpu_status(c) & 0x4500, 0);  // greater: C0, C2, C3 clear
    k.fld(0.5);
    k.fcomp(1.0);
    EXPECT_EQ(vlrx86::fpu_status(c) & 0x4500, 0x100);  // less: C0
}

}  // namespace
