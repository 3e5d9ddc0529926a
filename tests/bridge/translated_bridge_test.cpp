// The bridge with toy routines written with the kit: stack layout, balance,
// nesting, exhaustion, clean-up after faults, the matrix record.
#include "support/process.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/fresh_blocks.h"
#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"

namespace {

using namespace velora::platform;
using vlrx86::Cpu;
using vlrx86::u32;
using vlrx86::kit::Ctx;

struct Toy {
    static const TranslatedFunction* table();
};
static_assert(sizeof(Toy) == 1);

// What the toy routines saw.
u32 g_entry_esp = 0, g_entry_word = 0, g_inner_esp = 0, g_outer_esp_at_call = 0;
int g_depth = 0;

void T_noargs(Cpu& c) {
    Ctx<Toy> k(c, 0x401000);
    g_entry_esp = c.esp;
    g_entry_word = k.r32(c.esp);
    k.ret(0, 0x1234);
}
u32 sum3(Ctx<Toy>&, u32 a, u32 b, u32 d) { return a + 2 * b + 3 * d; }
void T_ret12(Cpu& c) { vlrx86::kit::plain<Toy, 0x401010, 12>(c, sum3); }
void T_ret0(Cpu& c) { vlrx86::kit::plain<Toy, 0x401020, 0>(c, sum3); }
// Removes 8 of its 12 bytes on purpose, so only the opt-out binder takes it.
void T_ret8(Cpu& c) { vlrx86::kit::plain_any_pops<Toy, 0x401030, 8>(c, sum3); }
void T_outer(Cpu& c) {
    Ctx<Toy> k(c, 0x401040);
    g_outer_esp_at_call = c.esp - 4;  // the external call pushes its return address first
    k.ret(0, k.external(0x500000));
}
void T_inner(Cpu& c) {
    Ctx<Toy> k(c, 0x401050);
    g_inner_esp = c.esp;
    k.ret(0, 99);
}
// Each level keeps a 1 KiB frame, so the guest stack runs out after some
// fifty levels of native and translated calls.
void T_recurse(Cpu& c) {
    Ctx<Toy> k(c, 0x401060);
    ++g_depth;
    u32 v;
    {
        vlrx86::kit::Locals frame(c, 1024);
        v = k.external(0x500001);
    }
    k.ret(0, v);
}
void T_badret(Cpu& c) {
    Ctx<Toy> k(c, 0x401070);
    k.w32(c.esp, 0x400123);
    k.ret(0);
}
void T_unmapped(Cpu& c) {
    Ctx<Toy> k(c, 0x401080);
    k.ret(0, k.r32(0x12345678));
}
void T_matrix(Cpu& c) {
    Ctx<Toy> k(c, 0x401090);
    const u32 current = k.r32(0x89B564);
    g_entry_word = k.r32(0x89B568);  // depth
    g_inner_esp = k.r32(0x89B56C);   // limit
    // Push as the game does: copy the current matrix into the next slot.
    for (u32 i = 0; i < 64; i += 4) k.w32(current + 64 + i, k.r32(current + i));
    k.w32(current + 64, 0x40000000);
    k.w32(0x89B564, current + 64);
    k.w32(0x89B568, g_entry_word + 1);
    k.w32(0x89B56C, 77);
    k.ret(0, current);
}
void T_divide(Cpu& c) {
    Ctx<Toy> k(c, 0x4010A0);
    const auto [q, r] = k.div(10, k.arg(0));
    k.ret(0, q * 100 + r);
}

// 0x4010B0 calls 0x4010C0 of the same set, which divides by zero.
void T_fault_inner(Cpu& c) {
    Ctx<Toy> k(c, 0x4010C0);
    k.div(1, 0);
}
void T_fault_outer(Cpu& c) {
    Ctx<Toy> k(c, 0x4010B0);
    k.ret(0, k.call<0x4010C0>(5u));
}

// 0x4010D0 notes the bridge's record of the running call.
Session g_session;
const std::uint8_t* g_record_seen = nullptr;
Cpu g_entry_cpu;  // the processor as the routine found it
void T_session(Cpu& c) {
    g_entry_cpu = c;
    Ctx<Toy> k(c, 0x4010D0);
    g_session = *translated_session(c);
    g_record_seen = g_session.matrix_record ? g_session.memory->at(0x89B564, 12, false) : nullptr;
    k.ret(0, 0);
}

// 0x4010E0 leaves its argument in a local; 0x4010F0 reads the same local
// before writing it, the stack's lowest word and its own first argument,
// then calls out (0x500002) and reads its local again after the call: what
// each level of such calls saw.
struct Look {
    u32 local_before = 0, local_after = 0, floor_word = 0, first_arg = 0;
};
std::array<Look, 2> g_looks{};
void T_leave(Cpu& c) {
    Ctx<Toy> k(c, 0x4010E0);
    const u32 v = k.arg(0);
    {
        vlrx86::kit::Locals frame(c, 16);
        k.w32(frame.at(8), v);
    }
    k.ret(0, 0);
}
void T_look(Cpu& c) {
    Ctx<Toy> k(c, 0x4010F0);
    Look& look = g_looks.at(static_cast<std::size_t>(g_depth++));
    look.first_arg = k.arg(0);
    look.floor_word = k.r32(kGuestStackBase);
    {
        vlrx86::kit::Locals frame(c, 16);
        look.local_before = k.r32(frame.at(8));
        k.w32(frame.at(8), 0x5EED0000 + look.first_arg);
        k.external(0x500002);
        look.local_after = k.r32(frame.at(8));
    }
    --g_depth;
    k.ret(0, 0);
}

// 0x401100 answers the word at its argument; 0x401110 calls out (0x500003)
// first.
void T_read(Cpu& c) {
    Ctx<Toy> k(c, 0x401100);
    k.ret(0, k.r32(k.arg(0)));
}
void T_call_read(Cpu& c) {
    Ctx<Toy> k(c, 0x401110);
    k.external(0x500003);
    k.ret(0, k.r32(k.arg(0)));
}

const TranslatedFunction kToyTable[] = {
    {0x401000, T_noargs}, {0x401010, T_ret12},   {0x401020, T_ret0},    {0x401030, T_ret8},
    {0x401040, T_outer},  {0x401050, T_inner},   {0x401060, T_recurse}, {0x401070, T_badret},
    {0x401080, T_unmapped}, {0x401090, T_matrix}, {0x4010A0, T_divide}, {0x4010B0, T_fault_outer}, {0x4010C0, T_fault_inner},
    {0x4010D0, T_session}, {0x4010E0, T_leave}, {0x4010F0, T_look}, {0x401100, T_read}, {0x401110, T_call_read},
    {0, nullptr},
};
const TranslatedFunction* Toy::table() { return kToyTable; }

TEST(Toy, SetTableIsTheToyTable) { EXPECT_EQ(Toy::table(), kToyTable); }

struct BridgeTest : ::testing::Test {
    PcRaceMemory memory;
    TranslatedModule module;
    PcCallService service;
    void SetUp() override {
        module.functions = kToyTable;
        g_depth = 0;
    }
    u32 call(u32 x86, std::initializer_list<u32> args = {}) {
        return translated_call(memory, service, module, x86, 0, args);
    }
};

TEST_F(BridgeTest, RoutineWithoutArgumentsSeesSentinelAtTheStackTop) {
    EXPECT_EQ(call(0x401000), 0x1234u);
    EXPECT_EQ(g_entry_esp, 0xFF0FFDCu);
    EXPECT_EQ(g_entry_word, kReturnSentinel);
    EXPECT_EQ(memory.count(), 0u);
}

TEST_F(BridgeTest, BothCallingConventionsBalanceAndAPartialRemovalDoesNot) {
    EXPECT_EQ(call(0x401010, {1, 2, 3}), 14u);
    EXPECT_EQ(call(0x401020, {1, 2, 3}), 14u);
    try {
        call(0x401030, {1, 2, 3});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "translated call 401030: stack not balanced");
    }
}

TEST_F(BridgeTest, RegistersReachTheRoutine) {
    TranslatedRegisters r{5, 6, 7, 8, 9, 10};
    // sum3 reads only stack words; a register is visible through the record.
    module.functions = kToyTable;
    EXPECT_EQ(translated_call_registers(memory, service, module, 0x401020, r, {0, 0, 0}), 0u);
    // What the routine finds in the record at entry.
    module.tib = 0x7FF0000;
    translated_call_registers(memory, service, module, 0x4010D0, r, {});
    const Cpu& c = g_entry_cpu;
    EXPECT_EQ((std::array<u32, 7>{c.eax, c.ecx, c.edx, c.ebx, c.esi, c.edi, c.ebp}),
              (std::array<u32, 7>{r.eax, r.ecx, r.edx, r.ebx, r.esi, r.edi, 0}));
    EXPECT_EQ(c.fs_base, module.tib);
    EXPECT_EQ(c.fpu_control, 0x037F);
    EXPECT_EQ(c.mxcsr, 0x1F80u);
    EXPECT_EQ(c.fpu_top, 0u);
    EXPECT_EQ(c.memory_base, nullptr);
}

TEST_F(BridgeTest, NestedCallStartsSixtyFourBytesBelowTheCaller) {
    service = [&](const PcRaceCall& call) -> u32 {
        EXPECT_EQ(call.address, 0x500000u);
        EXPECT_EQ(call.count, 12u);
        return translated_call(memory, service, module, 0x401050, 0, {});
    };
    EXPECT_EQ(call(0x401040), 99u);
    // The inner routine's stack top is 64 below the outer esp at the call; its
    // entry esp is one word lower (the sentinel).
    EXPECT_EQ(g_inner_esp + 4, g_outer_esp_at_call - 64);
}

// A rig's frame pattern: every call, outermost or nested, finds the stack
// below its esp holding that byte, its own arguments and its caller's frame
// untouched; without one the stack keeps what the last call left.
TEST_F(BridgeTest, AFramePatternFillsTheDeadStackBelowEachCall) {
    struct Case {
        const char* name;
        std::uint8_t fill;
        u32 local, floor;  // what the outer 0x4010F0 reads before it writes
    };
    const Case cases[] = {
        {"no pattern: the last call's local", 0, 0xA1B2C3D4, 0x3C3C3C3C},
        {"a pattern", 0xCC, 0xCCCCCCCC, 0xCCCCCCCC},
        {"another pattern", 0x5A, 0x5A5A5A5A, 0x5A5A5A5A},
    };
    // A stack of the test's own, holding what earlier calls left.
    std::vector<std::uint8_t> stack(kGuestStackSize);
    memory.map(kGuestStackBase, stack.data(), stack.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(stack.begin(), stack.end(), std::uint8_t{0x3C});
        set_fresh_frame_fill(c.fill);
        g_looks = {};
        // The outer routine's call out runs it once more, nested.
        int nested = 0;
        service = [&](const PcRaceCall& call) -> u32 {
            EXPECT_EQ(call.address, 0x500002u);
            if (nested++ == 0) translated_call(memory, service, module, 0x4010F0, 0, {0x77});
            return 0;
        };
        call(0x4010E0, {0xA1B2C3D4});
        call(0x4010F0, {0x1234});
        const Look& outer = g_looks[0];
        const Look& inner = g_looks[1];
        EXPECT_EQ(outer.local_before, c.local);
        EXPECT_EQ(outer.floor_word, c.floor);
        EXPECT_EQ(outer.first_arg, 0x1234u);
        // The nested call's fill stops at its own frame: the outer's local
        // stands after it.
        EXPECT_EQ(outer.local_after, 0x5EED1234u);
        EXPECT_EQ(inner.first_arg, 0x77u);
        EXPECT_EQ(inner.local_after, 0x5EED0077u);
        if (c.fill != 0) {
            EXPECT_EQ(inner.local_before, c.local);
            EXPECT_EQ(inner.floor_word, c.floor);
        }
    }
    set_fresh_frame_fill(0);
}

TEST_F(BridgeTest, GuestStackExhaustionIsReportedAndEverythingIsRestored) {
    service = [&](const PcRaceCall&) -> u32 { return translated_call(memory, service, module, 0x401060, 0, {}); };
    const std::size_t before = memory.count();
    try {
        call(0x401060);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "translated call 401060: guest stack exhausted");
    }
    // Each level takes its frame, the sentinel, the external call's return
    // address and the 64 bytes of margin: (0xFF0FFE0 - 0xFF01000) / 1096 levels.
    EXPECT_EQ(g_depth, static_cast<int>((0xFF0FFE0 - 0xFF01000) / 1096) + 1);
    EXPECT_EQ(memory.count(), before);
    EXPECT_EQ(translated_active_count(), 0u);
    EXPECT_EQ(translated_lookup_module(), nullptr);
}

TEST_F(BridgeTest, FaultsLeaveTheMapAsItWas) {
    std::array<std::uint8_t, 16> own{};
    memory.map(0x1000, own.data(), own.size());
    struct Case {
        u32 x86;
        const char* text;
    } cases[] = {
        {0x401070, "translated code at 401070: ret to an unknown address"},
        {0x401080, "race area: PC address 0x12345678 (+4) is not mapped"},
    };
    for (const Case& k : cases) {
        try {
            call(k.x86);
            ADD_FAILURE() << k.text;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), k.text);
        }
        EXPECT_EQ(memory.count(), 1u);
        EXPECT_EQ(translated_active_count(), 0u);
    }
    EXPECT_THROW(call(0x401080), PcRaceUnmapped);
}

TEST_F(BridgeTest, DivisionFaults) {
    EXPECT_EQ(call(0x4010A0, {3}), 301u);
    try {
        call(0x4010A0, {0});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "translated code at 4010A0: #DE");
    }
}

TEST_F(BridgeTest, UnknownAddressIsRefusedBeforeAnyMapping) {
    try {
        call(0x4FFFF0);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "translated call: 4FFFF0 is not translated");
    }
    EXPECT_EQ(memory.count(), 0u);
    module.functions = nullptr;
    EXPECT_THROW(call(0x401000), std::logic_error);
}

TEST_F(BridgeTest, MatrixRecordRoundTrip) {
    alignas(16) std::array<std::uint8_t, 256> arena{};
    velora::driving::PcMatrixStack stack;
    stack.arena = arena.data();
    stack.size = arena.size();
    stack.offset = 64;
    stack.depth = 1;
    stack.limit = 4;
    module.matrix_stack = &stack;
    EXPECT_EQ(call(0x401090), 0xFD00040u);
    EXPECT_EQ(g_entry_word, 1u);
    EXPECT_EQ(g_inner_esp, 4u);
    EXPECT_EQ(stack.offset, 128);
    EXPECT_EQ(stack.depth, 2);
    EXPECT_EQ(stack.limit, 4);  // the limit is not taken back
    EXPECT_EQ(arena[128 + 3], 0x40);
    EXPECT_EQ(memory.count(), 0u);
}

TEST_F(BridgeTest, TheRunningCallsSessionIsReachableFromTheProcessor) {
    alignas(16) std::array<std::uint8_t, 128> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 64, 1, 2};
    for (velora::driving::PcMatrixStack* m : {static_cast<velora::driving::PcMatrixStack*>(nullptr), &stack}) {
        module.matrix_stack = m;
        g_session = {};
        call(0x4010D0);
        EXPECT_EQ(g_session.memory, &memory);
        EXPECT_EQ(g_session.service, &service);
        EXPECT_EQ(g_session.module, &module);
        // The matrix record is the one the routine sees at the game's address.
        EXPECT_EQ(g_session.matrix_record, m ? g_record_seen : nullptr);
        EXPECT_EQ(g_session.matrix_record != nullptr, m != nullptr);
    }
}

TEST_F(BridgeTest, CodeDataIsMappedReadOnlyForTheCall) {
    static const std::uint8_t code[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const TranslatedCodeData data[] = {{0x5EA000, 8, code}, {0, 0, nullptr}};
    module.code_data = data;
    // The external call's service looks at the map while the call runs.
    service = [&](const PcRaceCall&) -> u32 {
        EXPECT_EQ(memory.u32(0x5EA004), 0x08070605u);
        EXPECT_THROW(memory.put32(0x5EA000, 0), std::logic_error);
        return 5;
    };
    EXPECT_EQ(call(0x401040), 5u);
    EXPECT_EQ(memory.count(), 0u);
}

TEST_F(BridgeTest, CodeDataWithoutHostBytesComesFromTheImageOrRefusesTheCall) {
    // No executable image exists in a test run: the call fails, and the map is
    // left as it was.
    const TranslatedCodeData data[] = {{0x5EA000, 0x100, nullptr}, {0, 0, nullptr}};
    module.code_data = data;
    EXPECT_ANY_THROW(call(0x401000));
    EXPECT_EQ(memory.count(), 0u);
    EXPECT_EQ(translated_active_count(), 0u);
}

// Where a call's stack lies: the caller's mapping when one serves the
// stack's first word whole (and then all of it, or the frame's words fault),
// else the thread's own. Stack accesses take a short way only while one
// writable mapping holds the whole stack and nothing mapped since covers it.
TEST_F(BridgeTest, TheStackIsTheCallersMappingOnlyWhenItServesTheFirstWord) {
    struct Row {
        const char* name;
        u32 base, length;
        const char* fault;  // "" when the call runs on the thread's own stack
    };
    const Row rows[] = {
        {"the first word whole", kGuestStackBase, 4, "race area: PC address 0xff0ffdc (+4) is not mapped"},
        {"from below to the first word's end", kGuestStackBase - 0x100, 0x104,
         "race area: PC address 0xff0ffdc (+4) is not mapped"},
        {"from below to within the first word", kGuestStackBase - 0x100, 0x102, ""},
        {"from within the first word", kGuestStackBase + 2, 0xFE, ""},
        {"below, up to the first word", kGuestStackBase - 0x100, 0x100, ""},
        {"above the first word", kGuestStackBase + 4, 0x10, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PcRaceMemory m;
        std::vector<std::uint8_t> bytes(r.length, 0x6B);
        m.map(r.base, bytes.data(), bytes.size());
        std::string fault;
        try {
            EXPECT_EQ(translated_call(m, service, module, 0x401000, 0, {}), 0x1234u);
        } catch (const PcRaceUnmapped& e) {
            fault = e.what();
        }
        EXPECT_EQ(fault, r.fault);
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x6B), static_cast<std::ptrdiff_t>(r.length));
        EXPECT_EQ(m.count(), 1u);
    }
    // A newer mapping beside the first word leaves the decision to an older
    // one that serves it: the call runs on the caller's whole stack.
    for (const u32 beside : {kGuestStackBase - 0x100, kGuestStackBase + 0x100}) {
        SCOPED_TRACE(beside);
        PcRaceMemory m;
        std::vector<std::uint8_t> whole(kGuestStackSize, 0), small(0x100, 0x6B);
        m.map(kGuestStackBase, whole.data(), whole.size());
        m.map(beside, small.data(), small.size());
        EXPECT_EQ(translated_call(m, service, module, 0x401000, 0, {}), 0x1234u);
        EXPECT_EQ(velora::driving::Bytes::load32(whole.data() + (kGuestStackTop - 4 - kGuestStackBase)),
                  kReturnSentinel);
    }
}

TEST_F(BridgeTest, StackAccessesMeetTheMappingThatServesThem) {
    // A word across the stack's end is no stack word.
    try {
        call(0x401100, {kGuestStackBase + kGuestStackSize - 2});
        ADD_FAILURE() << "a word across the stack's end was read";
    } catch (const PcRaceUnmapped& e) {
        EXPECT_STREQ(e.what(), "race area: PC address 0xff0fffe (+4) is not mapped");
    }
    // A mapping the call's service makes over the stack holds the words it
    // covers for the rest of the call.
    std::array<std::uint8_t, 16> over{};
    memory.map(0x600000, over.data(), over.size());  // kept below the stack until the call out
    service = [&](const PcRaceCall& c) -> u32 {
        EXPECT_EQ(c.address, 0x500003u);
        memory.map(kGuestStackBase + 0x20, over.data(), over.size());
        return 0;
    };
    velora::driving::Bytes::store32(over.data() + 4, 0x600DF00D);
    EXPECT_EQ(call(0x401110, {kGuestStackBase + 0x24}), 0x600DF00Du);
    // Code data over the stack is read where it lies, not through the stack.
    static const std::uint8_t code[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    const TranslatedCodeData data[] = {{kGuestStackBase + 0x10, 8, code}, {0, 0, nullptr}};
    module.code_data = data;
    EXPECT_EQ(call(0x401100, {kGuestStackBase + 0x14}), 0x88776655u);
    // ... and above the stack it leaves the stack as it was.
    const TranslatedCodeData above[] = {{kGuestStackBase + kGuestStackSize, 8, code}, {0, 0, nullptr}};
    module.code_data = above;
    EXPECT_EQ(call(0x401100, {kGuestStackBase + kGuestStackSize}), 0x44332211u);
    EXPECT_EQ(memory.count(), 1u);
}

// Code data ranges that follow each other in the guest and in their host
// bytes are one mapping, so a word across them reads whole; ranges whose
// host bytes lie apart are two, and such a word is no mapping's.
TEST_F(BridgeTest, CodeDataRangesJoinOnlyWhenTheirBytesFollowOn) {
    static const std::uint8_t code[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    static const std::uint8_t apart[4] = {0x99, 0xAA, 0xBB, 0xCC};
    const TranslatedCodeData joined[] = {{0x5EA000, 4, code}, {0x5EA004, 4, code + 4}, {0, 0, nullptr}};
    module.code_data = joined;
    EXPECT_EQ(call(0x401100, {0x5EA002}), 0x66554433u);
    const TranslatedCodeData split[] = {{0x5EA000, 4, code}, {0x5EA004, 4, apart}, {0, 0, nullptr}};
    module.code_data = split;
    EXPECT_EQ(call(0x401100, {0x5EA004}), 0xCCBBAA99u);
    EXPECT_THROW(call(0x401100, {0x5EA002}), PcRaceUnmapped);
    EXPECT_EQ(memory.count(), 0u);
}

// A call into another map from inside a call maps the module's code data
// there too, though the outer call mapped it already.
TEST_F(BridgeTest, ANestedCallOnAnotherMapMapsTheCodeDataThere) {
    static const std::uint8_t code[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    const TranslatedCodeData data[] = {{0x5EA000, 8, code}, {0, 0, nullptr}};
    module.code_data = data;
    PcRaceMemory other;
    u32 inner = 0;
    service = [&](const PcRaceCall& c) -> u32 {
        EXPECT_EQ(c.address, 0x500003u);
        inner = translated_call(other, service, module, 0x401100, 0, {0x5EA004});
        return 0;
    };
    EXPECT_EQ(call(0x401110, {0x5EA000}), 0x44332211u);
    EXPECT_EQ(inner, 0x88776655u);
    EXPECT_EQ(other.count(), 0u);
}

// A stack of the caller's in two mappings, or read-only, gives no short way:
// the frame is pushed word by word, and a read-only stack refuses it.
TEST_F(BridgeTest, AStackOfTwoMappingsOrReadOnlyIsReachedWordByWord) {
    std::vector<std::uint8_t> low(kGuestStackSize / 2, 0), high(kGuestStackSize / 2, 0);
    memory.map(kGuestStackBase, low.data(), low.size());
    memory.map(kGuestStackBase + kGuestStackSize / 2, high.data(), high.size());
    set_fresh_frame_fill(0xCC);
    EXPECT_EQ(call(0x401010, {1, 2, 3}), 14u);
    set_fresh_frame_fill(0);
    // The sentinel and the three arguments stand at the top of the high half.
    const std::size_t at = kGuestStackTop - 16 - (kGuestStackBase + kGuestStackSize / 2);
    EXPECT_EQ(velora::driving::Bytes::load32(high.data() + at), kReturnSentinel);
    EXPECT_EQ(velora::driving::Bytes::load32(high.data() + at + 4), 1u);
    EXPECT_EQ(velora::driving::Bytes::load32(high.data() + at + 12), 3u);
    // No pattern is laid without the short way.
    EXPECT_EQ(std::count(low.begin(), low.end(), 0), static_cast<std::ptrdiff_t>(low.size()));

    PcRaceMemory m;
    std::vector<std::uint8_t> fixed(kGuestStackSize, 0);
    m.map_const(kGuestStackBase, fixed.data(), fixed.size());
    try {
        translated_call(m, service, module, 0x401000, 0, {});
        ADD_FAILURE() << "a read-only stack took the frame";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::count(fixed.begin(), fixed.end(), 0), static_cast<std::ptrdiff_t>(fixed.size()));
}

TEST(TranslatedFind, WalkAndBisectionAgree) {
    // Every address of the toy table and the gaps around them, before and
    // after the table is registered as static.
    std::vector<std::pair<u32, vlrx86::Routine>> walked;
    for (u32 a = 0x400FF0; a <= 0x4010D0; ++a) walked.push_back({a, translated_find(kToyTable, a)});
    std::size_t n = 0;
    while (kToyTable[n].routine) ++n;
    translated_register_static_table(kToyTable, n);
    for (const auto& [a, r] : walked) EXPECT_EQ(translated_find(kToyTable, a), r) << std::hex << a;
    EXPECT_EQ(translated_find(kToyTable, 0x401010), T_ret12);
    EXPECT_EQ(translated_find(kToyTable, 0x401011), nullptr);
    EXPECT_EQ(translated_find(nullptr, 0x401010), nullptr);
}

TEST_F(BridgeTest, ArgumentAboveTheStackReadsZero) {
    Cpu cpu;
    std::array<std::uint8_t, 16> top{};
    memory.map(0xFF0FFF0, top.data(), 16);
    cpu.memory_user = &memory;
    cpu.memory_access = [](void* u, u32 a, u32 n, bool w) { return static_cast<PcRaceMemory*>(u)->at(a, n, w); };
    cpu.esp = 0xFF0FFF4;
    memory.put32(0xFF0FFFC, 0xCAFE);
    EXPECT_EQ(translated_arg(cpu, 1), 0xCAFEu);  // 0xFF0FFF4 + 8
    EXPECT_EQ(translated_arg(cpu, 2), 0u);       // would be 0xFF10000
    translated_return(cpu, 9, 8);
    EXPECT_EQ(cpu.eax, 9u);
    EXPECT_EQ(cpu.esp, 0xFF10000u);
}

TEST_F(BridgeTest, FaultStackDumpWithVlrTrStack) {
    setenv("VLR_TR_STACK", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_THROW(call(0x4010B0), std::runtime_error);
    // The words above the faulting routine's esp that look like game code:
    // the return address the outer routine pushed (its own address) and the
    // argument 5 is not one.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tr] fault in 4010B0, eip-ish stack: 4010B0\n");
}

TEST_F(BridgeTest, FaultStackSwitchIsSeenAtEachFault) {
    // The switch may change while the process runs: each fault looks at it.
    const struct {
        bool set;
        const char* printed;
    } steps[] = {{false, ""}, {true, "[tr] fault in 4010B0, eip-ish stack: 4010B0\n"}, {false, ""}};
    for (const auto& s : steps) {
        if (s.set)
            setenv("VLR_TR_STACK", "1", 1);
        else
            unsetenv("VLR_TR_STACK");
        testing::internal::CaptureStderr();
        EXPECT_THROW(call(0x4010B0), std::runtime_error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), s.printed);
    }
}

TEST_F(BridgeTest, CallCountsWithVlrTrCount) {
    // The switch is read once per process: the case runs in a child that
    // starts with it set, whatever this process has read already.
    if (std::getenv("VLR_TR_COUNT") == nullptr) {
        const velora::test_support::RunResult r = velora::test_support::run_process(
            {velora::test_support::self_exe(), "--gtest_filter=BridgeTest.CallCountsWithVlrTrCount"},
            {"VLR_TR_COUNT=1"}, {}, 60000);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return;
    }
    call(0x401000);
    call(0x401000);
    call(0x401010, {0, 0, 0});
    testing::internal::CaptureStderr();
    trcount_dump();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[trcount] 401000=2 401010=1\n");
}

TEST_F(BridgeTest, WithoutTheSwitchesNothingIsPrinted) {
    unsetenv("VLR_TR_STACK");
    unsetenv("VLR_TR_COUNT");
    testing::internal::CaptureStderr();
    EXPECT_THROW(call(0x4010B0), std::runtime_error);
    call(0x401000);
    trcount_dump();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

namespace first_match {

void answers_one(Cpu& c) { Ctx<Toy>(c, 0x402000).ret(0, 1); }
void answers_two(Cpu& c) { Ctx<Toy>(c, 0x402000).ret(0, 2); }
// Calls 0x402000 as a call leaving the set would (through the external-call
// hook, which searches the running set, then the chain).
void calls_out(Cpu& c) {
    Ctx<Toy> k(c, 0x402010);
    k.ret(0, k.external(0x402000));
}
const TranslatedFunction kOne[] = {{0x402000, answers_one}, {0x402010, calls_out}, {0, nullptr}};
const TranslatedFunction kTwo[] = {{0x402000, answers_two}, {0x402010, calls_out}, {0, nullptr}};
// One table holding an address twice: its first entry answers.
const TranslatedFunction kTwice[] = {{0x402000, answers_two}, {0x402000, answers_one}, {0, nullptr}};

}  // namespace first_match

TEST_F(BridgeTest, FirstMatchOrderAcrossTwoRegisteredTablesHoldingTheSameAddress) {
    using namespace first_match;
    translated_register_static_table(kOne, 2);
    translated_register_static_table(kTwo, 2);
    translated_register_static_table(kTwice, 2);
    EXPECT_EQ(translated_find(kOne, 0x402000), answers_one);
    EXPECT_EQ(translated_find(kTwo, 0x402000), answers_two);
    EXPECT_EQ(translated_find(kTwice, 0x402000), answers_two);
    TranslatedModule one, two;
    one.functions = kOne;
    two.functions = kTwo;
    const struct {
        TranslatedModule* running;
        TranslatedModule* chained;
        u32 eax;
    } cases[] = {{&one, &two, 1}, {&two, &one, 2}, {&one, nullptr, 1}, {&two, nullptr, 2}};
    for (const auto& c : cases) {
        c.running->next = c.chained;
        EXPECT_EQ(translated_call(memory, service, *c.running, 0x402000, 0, {}), c.eax);
        EXPECT_EQ(translated_call(memory, service, *c.running, 0x402010, 0, {}), c.eax);
        c.running->next = nullptr;
    }
    // A chained set answers what the running one lacks.
    const TranslatedFunction caller_only[] = {{0x402010, calls_out}, {0, nullptr}};
    TranslatedModule lacking;
    lacking.functions = caller_only;
    lacking.next = &two;
    EXPECT_EQ(translated_call(memory, service, lacking, 0x402010, 0, {}), 2u);
}

// Routines that start a few bytes apart share a line of the index: every
// address around them answers as the walk of the unregistered table does.
TEST(TranslatedFind, IndexedTableAgreesWithTheWalkForCloseAndFarEntries) {
    static const TranslatedFunction close[] = {{0x401000, T_noargs}, {0x401004, T_ret0},  {0x40100C, T_ret12},
                                               {0x401010, T_ret8},   {0x401FFF, T_inner}, {0, nullptr}};
    std::vector<vlrx86::Routine> walked;
    for (u32 a = 0x400FF0; a <= 0x402010; ++a) walked.push_back(translated_find(close, a));
    translated_register_static_table(close, 5);
    for (u32 a = 0x400FF0; a <= 0x402010; ++a) EXPECT_EQ(translated_find(close, a), walked[a - 0x400FF0]) << std::hex << a;
    EXPECT_EQ(translated_find(close, 0x40100C), T_ret12);
    EXPECT_EQ(translated_find(close, 0x401FFF), T_inner);
    EXPECT_EQ(translated_find(close, 0xFFFFFFFF), nullptr);
    const TranslatedFunction unsorted[] = {{0x401010, T_ret0}, {0x401000, T_noargs}, {0, nullptr}};
    EXPECT_THROW(translated_register_static_table(unsorted, 2), std::logic_error);
}

}  // namespace
