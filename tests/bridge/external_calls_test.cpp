// Resolution of calls that leave a translated routine: the running set, the
// chain, the emulated runtime routines, the D3DX imports, the import hook and
// the call service, with what each leaves in the processor.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "bridge/d3dx_math.h"
#include "bridge/pc_com_bridge.h"
#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"
#include "bridge/x87.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
namespace drv = velora::driving;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using vlrx86::Cpu;
using vlrx86::u32;

// What the probe routine does and what it saw.
struct Plan {
    // The address `probe` hands to `call_external`. It need not be in a table, because the tests
    // use it to reach each stage of the resolution.
    u32 target = 0;
    std::vector<u32> args;
    // Loaded just before the call, after the pushes, so a service sees them as the call's `eax`
    // and `ecx`. A routine that leaves EAX alone gives the value back.
    u32 eax = 0, ecx = 0;
    std::vector<double> fpu;  // pushed in order (the last is ST(0))
} g_plan;
// The processor on both sides of the external call. Nothing resets it between runs, so after a run
// that throws before the call returns it still holds older values.
struct Seen {
    u32 eax = 0, removed = 0, word_at_esp = 0;
    u32 esp_before = 0, esp_after = 0;
    Cpu cpu;
} g_seen;

// 0x403000: pushes the plan's arguments and a return address, calls the
// target through call_external, notes the processor, and puts esp back.
void probe(Cpu& c) {
    // Kept so that ESP can be put back whatever the callee removed. Runtime routines and services
    // differ in how much of the argument list they take off.
    const u32 entry = c.esp;
    // Pushed last to first, so that `args[0]` ends up directly above the return address, where a
    // callee looks for its first argument.
    for (auto it = g_plan.args.rbegin(); it != g_plan.args.rend(); ++it) vlrx86::push32(c, *it);
    vlrx86::push32(c, 0x403005);
    for (double v : g_plan.fpu) vlrx86::fpu_push(c, v);
    c.eax = g_plan.eax;
    c.ecx = g_plan.ecx;
    // Taken after the return address is on the stack, so a callee that removes nothing else gives
    // `removed` = 4, and one that also drops two arguments gives 12.
    g_seen.esp_before = c.esp;
    g_seen.word_at_esp = vlrx86::rd32(c, c.esp);
    c.call_external(c, g_plan.target);
    g_seen.esp_after = c.esp;
    // Unsigned, so a callee that leaves ESP lower than it found it makes this wrap around. The
    // stack probe test compares `esp_after` for that reason.
    g_seen.removed = c.esp - g_seen.esp_before;
    g_seen.eax = c.eax;
    // A whole copy taken before ESP is restored, which lets a test read the floating-point stack,
    // condition bits and EDX once the run is over.
    g_seen.cpu = c;
    // Discards leftover arguments and the probe's own return address in one step, as a plain
    // return from 0x403000 would.
    c.esp = entry + 4;
}
// The second argument becomes EAX and the third is the number of bytes removed beyond the return
// address; zero leaves the arguments to the caller.
void returns_1(Cpu& c) { translated_return(c, 1, 0); }
void returns_2(Cpu& c) { translated_return(c, 2, 0); }
// 0x403030 in the chain: its own external call comes back and finds 0x403010 of the running set.
void chained_caller(Cpu& c) {
    // The callee's return takes one word off the stack. Without this push it would consume the
    // return address that this routine's own `translated_return` needs.
    vlrx86::push32(c, 0x403035);
    // Both tables hold 0x403010. The running set's entry answers 1, so this routine ends with 1 +
    // 10 = 11; a lookup that stayed in the chain would give 2 + 10 = 12.
    c.call_external(c, 0x403010);
    translated_return(c, c.eax + 10, 0);
}

// A row with address 0 ends each table, so a new routine goes before that row.
const TranslatedFunction kRunning[] = {{0x403000, probe}, {0x403010, returns_1}, {0, nullptr}};
// 0x403010 repeats an address of the running set with a different answer, which makes the search
// order visible in EAX.
const TranslatedFunction kChain[] = {{0x403010, returns_2}, {0x403020, returns_2}, {0x403030, chained_caller}, {0, nullptr}};

// Each test gets its own memory, modules and service. `run` goes through `translated_call` into
// `probe`, which makes the one call under test, and the results come back through `g_seen` and
// `calls`.
struct ExternalTest : ::testing::Test {
    PcRaceMemory memory;
    TranslatedModule module, chain;
    std::vector<PcRaceCall> calls;
    u32 answer = 0x77;
    // Records the call before answering, so `calls` shows both whether the service was reached and
    // what it was given. Tests that need other answers assign a new function to this member.
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        return answer;
    };
    // Backs guest addresses 0x10000 to 0x10FFF. The mapping is made from this vector's data
    // pointer, so the vector should keep its size after `SetUp`.
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(0x1000);
    void SetUp() override {
        module.functions = kRunning;
        chain.functions = kChain;
        memory.map(0x10000, data.data(), data.size());
        // The plan is a global and would otherwise carry registers and floating-point values over
        // from the test before.
        g_plan = {};
    }
    // Replaces only the target and the arguments. `eax`, `ecx` and `fpu` stay as the test set
    // them, so they must be set before the call and they hold for later runs too.
    void run(u32 target, std::vector<u32> args = {}) {
        g_plan.target = target;
        g_plan.args = std::move(args);
        translated_call(memory, service, module, 0x403000, 0, {});
    }
};

TEST_F(ExternalTest, RunningSetThenChainThenService) {
    module.next = &chain;
    const struct {
        u32 target, eax;
        std::size_t service_calls;
    } cases[] = {{0x403010, 1, 0}, {0x403020, 2, 0}, {0x403030, 11, 0}, {0x403040, 0x77, 1}};
    for (const auto& c : cases) {
        // `calls` grows over the whole test, so it is emptied to make the count belong to this row
        // alone.
        calls.clear();
        run(c.target);
        EXPECT_EQ(g_seen.eax, c.eax) << std::hex << c.target;
        EXPECT_EQ(g_seen.removed, 4u);
        EXPECT_EQ(calls.size(), c.service_calls);
    }
}

TEST_F(ExternalTest, RandomNumbersFromTheModulesSeed) {
    u32 seed = 0;
    module.rand_seed = &seed;
    // From seed 0 the first step gives 0 * 214013 + 2531011 = 2531011, and 2531011 >> 16 is 38.
    // The later values depend on the seed being written back after each draw.
    for (u32 expected : {38u, 7719u, 21238u, 2437u}) {
        run(0x580F40);
        EXPECT_EQ(g_seen.eax, expected);
        EXPECT_EQ(g_seen.removed, 4u);
    }
    EXPECT_TRUE(calls.empty());
    // Without a seed the same address is no longer answered by the bridge and reaches the service
    // like an ordinary call.
    module.rand_seed = nullptr;
    run(0x580F40);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x580F40u);
}

// The seeding routine sets the module's seed, which the next draw starts
// from; a module without a seed sends it to the service, argument and all.
TEST_F(ExternalTest, SeedingSetsTheModulesSeed) {
    u32 seed = 0x0BADF00D;
    module.rand_seed = &seed;
    run(0x580F33, {0x12345678});
    EXPECT_EQ(seed, 0x12345678u);
    // Only the return address goes; the seed argument is left for the caller to remove.
    EXPECT_EQ(g_seen.removed, 4u);
    EXPECT_TRUE(calls.empty());
    run(0x580F40);
    // The product and sum wrap at 32 bits, and the draw is bits 16 to 30 of the new seed, so it
    // lies between 0 and 32767.
    EXPECT_EQ(g_seen.eax, ((0x12345678u * 214013u + 2531011u) >> 16) & 0x7FFF);
    // Holds the state after the draw, to show below that a seeding call sent to the service leaves
    // the detached seed alone.
    const u32 drawn = seed;
    module.rand_seed = nullptr;
    run(0x580F33, {0x9ABCDEF0});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x580F33u);
    EXPECT_EQ(calls[0].args[0], 0x9ABCDEF0u);
    EXPECT_EQ(seed, drawn);
}

// A call the sets do not hold needs a service; a call from outside any
// translated run is refused before anything runs.
TEST_F(ExternalTest, AServiceIsNeededAndABridgeRun) {
    run(0x403040);
    EXPECT_EQ(g_seen.eax, 0x77u);
    service = PcCallService{};
    // Calling an empty `std::function` throws this exception, which shows that the lookup got past
    // both the tables and the runtime routines to the service.
    EXPECT_THROW(run(0x403040), std::bad_function_call);
    // A processor that no `translated_call` set up, so there is no run from which tables or a
    // service could be found.
    Cpu outside;
    try {
        external_call(outside, 0x403040);
        ADD_FAILURE() << "ran outside the bridge";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "translated call to 403040 outside the bridge");
    }
}

// The device methods' trap addresses, first to last, need the device
// bridge; the addresses just outside them go to the service.
TEST_F(ExternalTest, DeviceMethodTrapsNeedTheDeviceBridge) {
    const struct {
        u32 target;
        bool trap;
    } cases[] = {{kComTrapFirst - 1, false}, {kComTrapFirst, true}, {kComTrapEnd - 1, true}, {kComTrapEnd, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.target);
        calls.clear();
        // Stays empty when the run does not throw, so the ordinary rows can check for the absence
        // of a fault with the same variable.
        std::string fault;
        try {
            run(c.target);
        } catch (const std::runtime_error& e) {
            fault = e.what();
        }
        if (c.trap) {
            EXPECT_NE(fault.find("reaches a device method without the device bridge"), std::string::npos) << fault;
            // The fault has to come before the service is asked; otherwise a device call would be
            // answered with an unrelated value.
            EXPECT_TRUE(calls.empty());
        } else {
            EXPECT_EQ(fault, "");
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].address, c.target);
        }
    }
}

// The texture creation import is the device bridge's while a bridge is
// there, and the service's otherwise; other addresses stay the service's.
struct ImportTarget : PcComTarget {
    std::vector<std::pair<PcComKind, u32>> calls;
    u32 invoke(const PcComCall& call) override {
        // The answer differs from the fixture's 0x77, so EAX alone tells which side took the call.
        calls.push_back({call.kind, call.offset});
        return 0x8876ABCDu;
    }
};

TEST_F(ExternalTest, TheTextureImportIsTheDeviceBridgesOnlyWithABridge) {
    ImportTarget target;
    PcComBridge bridge(target);
    // Eight argument words. The bridged call removes all of them, which is checked below as 4 + 4
    // * 8 = 36 bytes.
    const std::vector<u32> frame = {kComDeviceProxy, 64, 32, 1, 0, 21, 1, 0x10010};
    struct Row {
        const char* name;
        u32 address;
        bool with_bridge, bridged;
    };
    const Row rows[] = {
        {"the import, no bridge", kComCreateTextureImport, false, false},
        {"the import, a bridge", kComCreateTextureImport, true, true},
        {"another address, a bridge", kComCreateTextureImport + 4, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        calls.clear();
        target.calls.clear();
        // Set for every row, since the pointer from the row before would otherwise decide where
        // this one goes.
        module.com = r.with_bridge ? &bridge : nullptr;
        run(r.address, frame);
        EXPECT_EQ(calls.size(), r.bridged ? 0u : 1u);
        if (!r.bridged) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].address, r.address);
            EXPECT_EQ(g_seen.eax, 0x77u);
            continue;
        }
        ASSERT_EQ(target.calls.size(), 1u);
        EXPECT_EQ(target.calls[0].first, PcComKind::device);
        EXPECT_EQ(target.calls[0].second, kComImportOffset);
        EXPECT_EQ(g_seen.eax, 0x8876ABCDu);
        EXPECT_EQ(g_seen.removed, 4u + 4u * 8);  // the return address and the eight words
    }
    // `bridge` is local to this test while `module` belongs to the fixture and outlives it, so the
    // pointer is cleared before the bridge is destroyed.
    module.com = nullptr;
}

TEST_F(ExternalTest, StackGuardReturnsAtOnceAndOtherRuntimeAddressesGoOn) {
    // A recognisable value that must survive the call, as the guard check gives no answer of its
    // own.
    g_plan.eax = 0x1234;
    run(0x582BB3, {1, 2});
    EXPECT_EQ(g_seen.removed, 4u);
    EXPECT_EQ(g_seen.eax, 0x1234u);
    EXPECT_TRUE(calls.empty());
    // One byte past the random number routine. Runtime routines are matched by exact address, so
    // this goes to the service.
    run(0x580F41);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ExternalTest, StackProbeAllocatesBelowTheReturnAddress) {
    // The stack probe takes its allocation size in EAX rather than on the stack.
    g_plan.eax = 0x1000;
    run(0x582920);
    // The return address comes off (+4) and the block is taken below it (-0x1000), so ESP ends
    // 0xFFC bytes lower than before the call.
    EXPECT_EQ(g_seen.esp_after, g_seen.esp_before + 4 - 0x1000);
    // The return address is no longer at the top of the stack after the allocation; it is expected
    // in EAX instead.
    EXPECT_EQ(g_seen.eax, g_seen.word_at_esp);
    EXPECT_EQ(g_seen.eax, 0x403005u);
}

TEST_F(ExternalTest, FloatingRemainderAndItsConditionBits) {
    // The quotient's low three bits go to C0, C3 and C1, from high to low. For 12 / 3 the quotient
    // 4 is 100 in binary, giving C0 = 1, C3 = 0, C1 = 0; for 7.5 / 2 it is 3, giving 0, 1, 1. Its
    // magnitude counts, so the negative rows also use 3.
    const struct {
        double x, y;
        std::uint64_t q;  // the integer quotient, exact for these operands
    } cases[] = {{7.5, 2, 3}, {-7.5, 2, 3}, {7.5, -2, 3}, {100, 3, 33}, {1e10, 3, 3333333333ull},
                 {1.0, 3, 0}, {12, 3, 4}, {8, 0.5, 16}};
    for (const auto& c : cases) {
        // The 42 lies under the operands, with x in ST(1) and y in ST(0). It shows that the
        // routine replaces exactly two values with one.
        g_plan.fpu = {42.0, c.x, c.y};
        run(0x58F7BA);
        const Cpu& cpu = g_seen.cpu;
        EXPECT_EQ(g_seen.removed, 4u);
        // The remainder takes the sign of x, as `fmod` does: -7.5 and 2 give -1.5, while 7.5 and
        // -2 give 1.5.
        EXPECT_EQ(vlrx86::st(const_cast<Cpu&>(cpu), 0), std::fmod(c.x, c.y)) << c.x << " / " << c.y;
        EXPECT_EQ(vlrx86::st(const_cast<Cpu&>(cpu), 1), 42.0);
        // The register stack grows downwards modulo 8, so a top of 6 means that two values are
        // left: the remainder and the 42.
        EXPECT_EQ(cpu.fpu_top, 6u);
        // C2 clear means that the reduction is complete. The 1e10 row shows that a large quotient
        // is also finished within one call.
        EXPECT_EQ(cpu.fpu_c2, 0);
        EXPECT_EQ(cpu.fpu_c0, (c.q >> 2) & 1) << c.x << " / " << c.y;
        EXPECT_EQ(cpu.fpu_c3, (c.q >> 1) & 1) << c.x << " / " << c.y;
        EXPECT_EQ(cpu.fpu_c1, c.q & 1) << c.x << " / " << c.y;
    }
    const double inf = INFINITY;
    // A zero divisor, an infinite dividend and a NaN on either side have no remainder, and all of
    // them give the same NaN.
    for (auto [x, y] : {std::pair{7.5, 0.0}, {inf, 2.0}, {NAN, 2.0}, {2.0, NAN}}) {
        g_plan.fpu = {x, y};
        run(0x58F7BA);
        Cpu cpu = g_seen.cpu;
        // Compared as bits because a NaN is unequal to itself, and because the sign and payload
        // have to match too.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(vlrx86::st(cpu, 0)), 0x7FF8000000000000ull);
        EXPECT_EQ(cpu.fpu_c2, 0);
    }
}

// A service's second answers (EDX, ST0) reach the caller when the callee's
// line marks them.
TEST_F(ExternalTest, TheServicesMarkedAnswersReachTheCaller) {
    namespace pl = velora::platform::pops_line;
    const TranslatedPops pops[] = {{0x450000, 0, 0, pl::kGivesEdx | pl::kGivesSt0}, {0, 0}};
    module.pops = pops;
    service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        // The answers return true here because the row for 0x450000 carries both marks.
        EXPECT_TRUE(pc_answer_edx(c, 0xD1));
        EXPECT_TRUE(pc_answer_st0(c, 2.5));
        return answer;
    };
    run(0x450000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(g_seen.eax, 0x77u);
    EXPECT_EQ(g_seen.cpu.edx, 0xD1u);
    EXPECT_EQ(vlrx86::st(g_seen.cpu, 0), 2.5);
}

TEST_F(ExternalTest, ServiceCallCarriesTwelveWordsAndRemovesThePops) {
    const TranslatedPops pops[] = {{0x450000, 8}, {0, 0}};
    module.pops = pops;
    g_plan.eax = 5;
    g_plan.ecx = 6;
    run(0x450000, {1, 2, 3});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, 0x450000u);
    EXPECT_EQ(calls[0].eax, 5u);
    EXPECT_EQ(calls[0].ecx, 6u);
    // The service is handed twelve words although the plan pushed three; the rest are whatever lay
    // above them on the stack.
    EXPECT_EQ(calls[0].count, 12u);
    EXPECT_EQ(calls[0].args[0], 1u);
    EXPECT_EQ(calls[0].args[2], 3u);
    // The row's 8 bytes plus the return address. The third argument stays for the caller.
    EXPECT_EQ(g_seen.removed, 12u);
    EXPECT_EQ(g_seen.eax, 0x77u);
    // This address has no row in `pops`, so only the return address is removed.
    run(0x450004, {1, 2, 3});
    EXPECT_EQ(g_seen.removed, 4u);
    // Between the D3DX thunks but none of them.
    run(0x4393D6, {0x10000});
    EXPECT_EQ(calls.back().address, 0x4393D6u);
}

TEST_F(ExternalTest, ImportHookAnswersBeforeTheService) {
    module.import_hook = [](Cpu& c, u32 target) {
        // Returning false passes the call on, and the hook must not have touched the processor by
        // then.
        if (target != 0xFA20004) return false;
        // The hook does the callee's whole return itself: 21 * 2 = 42 in EAX, and 4 bytes of
        // argument removed besides the return address, 8 in all.
        translated_return(c, translated_arg(c, 0) * 2, 4);
        return true;
    };
    run(0xFA20004, {21});
    EXPECT_EQ(g_seen.eax, 42u);
    EXPECT_EQ(g_seen.removed, 8u);
    EXPECT_TRUE(calls.empty());
    run(0xFA20008, {21});
    EXPECT_EQ(calls.size(), 1u);
}

// The hook carries its set's own state (the network set's session) beside
// the function pointer, and the processor's fault hook is the bridge's.
TEST_F(ExternalTest, ImportHookReadsItsSetsStateAndFaultsGoThroughTheBridgesHook) {
    u32 state = 40;
    module.import_user = &state;
    module.import_hook = [](Cpu& c, u32 target) {
        // A reference into the test's variable, so the increment lasts from one call to the next:
        // 40 + 2 = 42 first, then 41 + 2 = 43, leaving the state at 42.
        u32& own = *static_cast<u32*>(translated_import_user(c));
        translated_return(c, own + target - 0xFA20000, 0);
        ++own;
        return true;
    };
    run(0xFA20002, {});
    EXPECT_EQ(g_seen.eax, 42u);
    run(0xFA20002, {});
    EXPECT_EQ(g_seen.eax, 43u);
    EXPECT_EQ(state, 42u);
    EXPECT_EQ(g_seen.cpu.fault, &translated_fault);
    try {
        translated_fault(g_seen.cpu, 0x4010C0, "#DE");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "translated code at 4010C0: #DE");
    }
}

TEST_F(ExternalTest, NativeCodeSeesTheMatrixStackAsTranslatedCodeLeftIt) {
    std::array<std::uint8_t, 256> arena{};
    // Guest code sees this record as two words: 0x89B564 holds 0xFD00000 plus the offset, and
    // 0x89B568 holds the depth. The guest pointer 0xFD00080 therefore corresponds to offset 128.
    drv::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    module.matrix_stack = &stack;
    // The probe's caller moved the record before the call; the service pops.
    service = [&](const PcRaceCall&) -> u32 {
        EXPECT_EQ(stack.offset, 128);
        EXPECT_EQ(stack.depth, 2);
        stack.offset = 64;
        stack.depth = 1;
        return 0;
    };
    // Stands in for `probe` at the address where `run` starts. It moves the guest's view of the
    // stack first and then makes the usual call.
    const TranslatedFunction table[] = {{0x403000, [](Cpu& c) {
                                             vlrx86::wr32(c, 0x89B564, 0xFD00080);
                                             vlrx86::wr32(c, 0x89B568, 2);
                                             probe(c);
                                             // Read after the call returns, so it shows the
                                             // service's pop carried back to guest memory:
                                             // 0xFD00000 + 64 = 0xFD00040. It replaces the EAX
                                             // that `probe` noted.
                                             g_seen.eax = vlrx86::rd32(c, 0x89B564);
                                         }},
                                        {0, nullptr}};
    module.functions = table;
    run(0x450000);
    EXPECT_EQ(g_seen.eax, 0xFD00040u);
    EXPECT_EQ(stack.offset, 64);
}

// ---- D3DX thunks against direct calls of the maths --------------------------

constexpr u32 kOut = 0x10000, kA = 0x10100, kB = 0x10200, kC = 0x10300, kDet = 0x10400;

// Arguments travel as 32-bit stack words, so a float is passed by its bit pattern, not by
// conversion to an integer.
u32 fw(float f) { return std::bit_cast<u32>(f); }

// Gives an uneven matrix: `m[1]` and `m[4]` differ, so swapped rows and columns show up. With seed
// 0.25, `m[5]` is 0.25 + 0.37 * 4 - 0.5 * 2 = 0.73.
drv::PcMatrix16 sample_matrix(float seed) {
    drv::PcMatrix16 m;
    for (int i = 0; i < 16; ++i) m[i] = seed + 0.37f * static_cast<float>(i * i % 7) - 0.5f * static_cast<float>(i % 3);
    m[15] = 1.0f;
    return m;
}

struct D3dxTest : ExternalTest {
    void put_floats(u32 a, const float* v, int n) {
        for (int i = 0; i < n; ++i) memory.putf(a + 4 * i, v[i]);
    }
    std::vector<float> out(int n) {
        std::vector<float> v(n);
        for (int i = 0; i < n; ++i) v[i] = memory.f32(kOut + 4 * i);
        return v;
    }
    static std::vector<float> vec(const float* v, int n) { return std::vector<float>(v, v + n); }
};

TEST_F(D3dxTest, EachThunkAgreesWithTheMathsFunction) {
    const drv::PcMatrix16 m1 = sample_matrix(0.25f), m2 = sample_matrix(-1.5f);
    const drv::PcVec3 v3 = {1.5f, -2.25f, 0.75f}, up = {0, 1, 0}, at = {0.1f, 0.2f, -3};
    const drv::PcVec4 v4 = {1.5f, -2.25f, 0.75f, 2.0f};
    put_floats(kA, m1.data(), 16);
    put_floats(kB, m2.data(), 16);
    put_floats(kC, v3.data(), 3);
    // The output's 64 bytes as the direct call leaves them, and no other
    // guest byte (the inverse's determinant is its row's own).
    auto expect_bytes = [&](u32 target, std::vector<u32> args, u32 raise, auto direct,
                            GuestWrites also = GuestWrites()) {
        // A filler pattern, so that bytes the thunk leaves alone can be told from bytes it writes.
        std::fill(data.begin(), data.begin() + 64, 0xCD);
        // Taken after the inputs and the filler are in place, so only the thunk's own writes count
        // as differences.
        const auto diff = GuestDiff::writable(memory);
        run(target, args);
        // The thunks remove their own arguments: seven words and the return address make 4 + 28 =
        // 0x20.
        EXPECT_EQ(g_seen.removed, raise) << std::hex << target;
        EXPECT_EQ(g_seen.eax, kOut) << std::hex << target;
        std::array<std::uint8_t, 64> want;
        // The same filler as in guest memory. A three-float result covers 12 bytes, and the other
        // 52 must still read 0xCD.
        want.fill(0xCD);
        direct(want);
        GuestWrites w = also;
        w.bytes(kOut, std::vector<std::uint8_t>(want.begin(), want.end()));
        EXPECT_TRUE(diff.wrote(w)) << std::hex << target;
    };
    auto as_bytes = [](std::array<std::uint8_t, 64>& w, const float* v, int n) { std::memcpy(w.data(), v, 4 * n); };
    const float l = -1, r = 2, b = -0.5f, t = 1.5f, zn = 0.1f, zf = 100;
    expect_bytes(0x43937C, {kOut, fw(l), fw(r), fw(b), fw(t), fw(zn), fw(zf)}, 0x20, [&](auto& w) {
        drv::pc_d3dx_perspective_off_center_rh(drv::Bytes(w.data(), 64), l, r, b, t, zn, zf);
    });
    expect_bytes(0x4393AC, {kOut, fw(l), fw(r), fw(b), fw(t), fw(zn), fw(zf)}, 0x20, [&](auto& w) {
        drv::pc_d3dx_ortho_off_center_rh(drv::Bytes(w.data(), 64), l, r, b, t, zn, zf);
    });
    expect_bytes(0x4393A0, {kOut, fw(0.8f), fw(1.333f), fw(zn), fw(zf)}, 0x18, [&](auto& w) {
        drv::pc_d3dx_perspective_fov_rh(drv::Bytes(w.data(), 64), 0.8f, 1.333f, zn, zf);
    });
    expect_bytes(0x4393CA, {kOut, fw(2), fw(-3), fw(0.5f)}, 0x14,
                 [&](auto& w) { drv::pc_d3dx_matrix_scaling(drv::Bytes(w.data(), 64), 2, -3, 0.5f); });
    // The space after the 64 bytes of the matrix at `kB` holds the smaller inputs, so that matrix
    // is still intact for the multiply below.
    put_floats(kB + 64, at.data(), 3);
    put_floats(kB + 80, up.data(), 3);
    expect_bytes(0x4393C4, {kOut, kC, kB + 64, kB + 80}, 0x14,
                 [&](auto& w) { drv::pc_d3dx_look_at_rh(drv::Bytes(w.data(), 64), v3, at, up); });
    expect_bytes(0x439394, {kOut, kA, kB}, 0x10,
                 [&](auto& w) { as_bytes(w, drv::pc_d3dx_matrix_multiply(m1, m2).data(), 16); });
    expect_bytes(0x4393D0, {kOut, kA}, 0xC,
                 [&](auto& w) { as_bytes(w, drv::pc_d3dx_matrix_transpose(m1).data(), 16); });
    expect_bytes(0x43939A, {kOut, kC, kA}, 0x10,
                 [&](auto& w) { as_bytes(w, drv::pc_d3dx_vec3_transform_coord(v3, m1).data(), 3); });
    expect_bytes(0x4393E2, {kOut, kC, kA}, 0x10,
                 [&](auto& w) { as_bytes(w, drv::pc_d3dx_vec3_transform_normal(v3, m1).data(), 3); });
    expect_bytes(0x4393E8, {kOut, kC}, 0xC,
                 [&](auto& w) { as_bytes(w, drv::pc_d3dx_vec3_normalize(v3).data(), 3); });
    put_floats(kB + 96, v4.data(), 4);
    expect_bytes(0x4393B2, {kOut, kB + 96, kA}, 0x10,
                 [&](auto& w) { as_bytes(w, pc_d3dx_vec4_transform(v4, m1).data(), 4); });
    memory.putf(kDet, 0);
    float det = 0;
    std::array<std::uint8_t, 64> scratch{};
    // Run once beforehand because the expected determinant must be known when the `GuestWrites`
    // argument is built, before the thunk is called.
    drv::pc_d3dx_matrix_inverse(drv::Bytes(scratch.data(), 64), &det, drv::Bytes(const_cast<float*>(m1.data()), 64));
    expect_bytes(
        0x43938E, {kOut, kDet, kA}, 0x10,
        [&](auto& w) {
            float unused = 0;
            drv::pc_d3dx_matrix_inverse(drv::Bytes(w.data(), 64), &unused,
                                        drv::Bytes(const_cast<float*>(m1.data()), 64));
        },
        GuestWrites().f32(kDet, det));
}

TEST_F(D3dxTest, InverseOfASingularMatrixAnswersZero) {
    drv::PcMatrix16 z{};
    put_floats(kA, z.data(), 16);
    // A nonzero start value, so the 0 found afterwards proves that the determinant is written even
    // when there is no inverse.
    memory.putf(kDet, 5);
    run(0x43938E, {kOut, kDet, kA});
    EXPECT_EQ(g_seen.eax, 0u);
    EXPECT_EQ(memory.f32(kDet), 0.0f);
    run(0x43938E, {kOut, 0, kA});  // no determinant wanted
    EXPECT_EQ(g_seen.removed, 0x10u);
}

TEST_F(D3dxTest, RotationsAndTranslationBuiltInTheBridge) {
    const float a = 0.7f;
    // Computed in x87 precision and only then rounded to float. The matrices are compared for
    // exact equality, so a sine that differs in the last bit would fail.
    const float s = static_cast<float>(drv::x87_sin(drv::X87(a))), c = static_cast<float>(drv::x87_cos(drv::X87(a)));
    const struct {
        u32 target;
        std::array<float, 16> m;
    } cases[] = {
        {0x4393BE, {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}},
        {0x4393DC, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}},
        {0x4393B8, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const auto& k : cases) {
        run(k.target, {kOut, fw(a)});
        EXPECT_EQ(g_seen.removed, 0xCu);
        EXPECT_EQ(out(16), vec(k.m.data(), 16)) << std::hex << k.target;
    }
    // The first offset is a NaN pattern and the last is negative zero. Both are passed as raw
    // words, since float arithmetic on the way could change them.
    run(0x4393A6, {kOut, 0x7FC00001, 0x40000000, 0x80000000});
    EXPECT_EQ(g_seen.removed, 0x14u);
    EXPECT_EQ(memory.u32(kOut), 0x3F800000u);
    EXPECT_EQ(memory.u32(kOut + 48), 0x7FC00001u);  // words copied unchanged
    EXPECT_EQ(memory.u32(kOut + 56), 0x80000000u);
    EXPECT_EQ(memory.u32(kOut + 60), 0x3F800000u);
}

TEST_F(D3dxTest, PlaneThroughThreePoints) {
    // Three points on the plane z = 2. The edges (1, 0, 0) and (0, 1, 0) have the cross product
    // (0, 0, 1), and the distance is -2.
    const float p[9] = {0, 0, 2, 1, 0, 2, 0, 1, 2};
    put_floats(kA, p, 9);
    run(0x439388, {kOut, kA, kA + 12, kA + 24});
    EXPECT_EQ(g_seen.removed, 0x14u);
    EXPECT_EQ(out(4), (std::vector<float>{0, 0, 1, -2}));
    // A slanted plane, whose distance shows the order of its three products
    // in the last bit.
    const float q[9] = {77.625f, 87.375f, -32.0f, 75.125f, 90.375f, -31.0f, 75.125f, 91.125f, -34.5f};
    put_floats(kA, q, 9);
    run(0x439388, {kOut, kA, kA + 12, kA + 24});
    // About 109.76, compared by its bits because a different order of summing changes only the
    // last one.
    EXPECT_EQ(memory.u32(kOut + 12), 0x42DB8590u);
}

TEST_F(D3dxTest, ProductIntoItsOwnInputMatchesASeparateOutput) {
    const drv::PcMatrix16 m1 = sample_matrix(0.5f), m2 = sample_matrix(2.0f);
    put_floats(kA, m1.data(), 16);
    put_floats(kB, m2.data(), 16);
    // The separate output comes first, because the second run overwrites the matrix at `kA`.
    run(0x439394, {kOut, kA, kB});
    const std::vector<float> separate = out(16);
    // The output is also the first factor. Storing each element as soon as it is computed would
    // feed finished results into later sums, so the product has to be complete before it is
    // stored.
    run(0x439394, {kA, kA, kB});
    std::vector<float> in_place(16);
    for (int i = 0; i < 16; ++i) in_place[i] = memory.f32(kA + 4 * i);
    EXPECT_EQ(in_place, separate);
}

TEST_F(D3dxTest, UnmappedOrReadOnlyOutputsFail) {
    static const std::uint8_t ro[64] = {};
    // A second region that may be read but not written, which tells a refused write apart from an
    // unmapped address.
    memory.map_const(0x20000, ro, 64);
    g_plan.eax = 3;
    EXPECT_THROW(run(0x4393CA, {0x30000, fw(1), fw(1), fw(1)}), PcRaceUnmapped);
    EXPECT_THROW(run(0x4393CA, {0x20000, fw(1), fw(1), fw(1)}), std::logic_error);
    // Here the output is fine and an input is unmapped, so reads are checked as well as writes.
    EXPECT_THROW(run(0x439394, {kOut, 0x30000, kB}), PcRaceUnmapped);
    // Only the fixture's region and the read-only one remain, so a run that ends in an exception
    // leaves no mapping of its own behind.
    EXPECT_EQ(memory.count(), 2u);
}

}  // namespace
