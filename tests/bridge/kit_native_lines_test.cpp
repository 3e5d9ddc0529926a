// Calls that leave a set for a native answer, checked against the callee's
// second-list line: the registers it passes, the result shape it reads and
// the answer the service gives; image-bound aliases; code-data lines and
// their mapping; the fault texts of call sites; and the returns of a body
// that may jump.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"
#include "bridge/translation_list.h"
#include "support/translated_fixture.h"

namespace native_lines {

using namespace velora::platform;
using velora::test::TranslatedFixture;
using vlrx86::Cpu;
using vlrx86::u32;
using vlrx86::u64;
using vlrx86::u8;
using vlrx86::kit::Ctx;
using vlrx86::kit::Tail;
namespace kit = vlrx86::kit;

struct Set {
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};

// Native callees, each with the shape of the routines the drafts reach.
constexpr u32 kNoLine = 0x4A0000;     // no line: EAX, caller removes
constexpr u32 kSine = 0x449360;       // ST(0), EAX set
constexpr u32 kPops8 = 0x4493A0;      // removes 8, EAX
constexpr u32 kPair = 0x4A1140;       // EAX and EDX
constexpr u32 kWithEcx = 0x4A1680;    // EAX and ECX
constexpr u32 kRegisters = 0x4A63C0;  // reads EBX and EDX; ST(0) and ECX
constexpr u32 kTimer = 0x4AF500;      // ST(0), EAX kept
constexpr u32 kOut = 0x30000;

// The service's answer beside EAX, chosen by the call's first argument.
constexpr u32 kGiveEcx = 1, kGiveEdx = 2, kGiveSt0 = 4;

// ---- Bodies ----------------------------------------------------------------

u32 reads_st0_of_eax_line(Ctx<Set>& k) { return static_cast<u32>(k.external_st0(kNoLine, kGiveSt0)); }
u32 passes_ebx_to_pair(Ctx<Set>& k) { return k.external(kPair, kit::Ebx{9}, kGiveEdx); }
u32 answered_ecx_unmarked(Ctx<Set>& k) { return k.external(kNoLine, kGiveEcx); }
u32 answered_without_st0(Ctx<Set>& k) { return static_cast<u32>(k.external_st0(kSine, 0u)); }
// Forty calls of one callee, then one of another whose bytes removed the
// verb gets wrong: its fault must say which call.
u32 forty_first_wrong(Ctx<Set>& k) {
    u32 sum = 0;
    for (u32 i = 0; i <= 40; ++i) sum += k.external(i == 40 ? kPops8 : kNoLine, 0u, i);
    return sum;
}
// Calls `target` the way its line says and stores EAX, ECX, EDX and the ST(0)
// value read (as float bits) at kOut.
void shape_probe(Ctx<Set>& k, u32 target, u32 gives, bool st0) {
    k.c.eax = 0x5EED;
    k.c.ecx = 0xEC;
    k.c.edx = 0xED;
    float v = 0;
    if (st0)
        v = static_cast<float>(k.indirect_st0(target, false, gives));
    else
        k.indirect(target, false, gives);
    const u32 eax = k.c.eax, ecx = k.c.ecx, edx = k.c.edx;
    k.w32(kOut, eax);
    k.w32(kOut + 4, ecx);
    k.w32(kOut + 8, edx);
    k.wf(kOut + 12, v);
}
// Reads the stand-in's ECX and ST(0) answer; the routine's own result is
// the ST(0) value doubled, and the ECX goes to the object.
float registers_and_st0(Ctx<Set>& k, u32 object) {
    const double v = k.external_st0(kRegisters, kit::Ebx{object}, kit::Edx{3}, 5u);
    k.w32(object, k.c.ecx);
    return static_cast<float>(v * 2);
}
// The returns of a body that may jump.
Tail returns(Ctx<Set>& k, u32 which) {
    switch (which) {
        case 0: return k.done_al({0x7F});
        case 1: return k.done_u64(0x1122334455667788ull);
        case 2: return k.done_st0(1.5);
        default: return k.done(which);
    }
}
// Reads the word that straddles two code-data ranges, and calls out so the
// service can look at the map.
u32 reads_code_data(Ctx<Set>& k, u32 nested) {
    const u32 w = k.r32(0x4020FE);
    k.external(kNoLine, nested);
    return w;
}

#define LINES_LIST(X)                                                 \
    X(0x403100, F_403100, plain, 0, reads_st0_of_eax_line)            \
    X(0x403110, F_403110, plain, 0, passes_ebx_to_pair)               \
    X(0x403120, F_403120, plain, 0, answered_ecx_unmarked)            \
    X(0x403130, F_403130, plain, 0, answered_without_st0)             \
    X(0x403140, F_403140, plain, 0, forty_first_wrong)                \
    X(0x403150, F_403150, plain, 0, shape_probe)                      \
    X(0x403160, F_403160, plain, 4, registers_and_st0)                \
    X(0x403170, F_403170, plain, 0, returns)                          \
    X(0x403180, F_403180, plain, 0, reads_code_data)

#define LINES_NATIVE(P)                              \
    P(0x449360, 0, none, st0_set)                    \
    P(0x4493A0, 8)                                   \
    P(0x4A1140, 0, none, eax_edx)                    \
    P(0x4A1680, 0, none, eax_ecx)                    \
    P(0x4A63C0, 0, ebx | edx, st0_set | eax_ecx)     \
    P(0x4AF500, 0, none, st0_kept)

LINES_LIST(VLR_LIST_DECLARE)
LINES_LIST(VLR_LIST_KNOW)
LINES_LIST(VLR_LIST_ENTRY)

using namespace kit::lines;
const TranslatedFunction kTable[] = {LINES_LIST(VLR_LIST_FUNCTION){0, nullptr}};
constexpr auto kLines = std::to_array<kit::ListLine>({LINES_LIST(VLR_LIST_LINE)});
constexpr auto kNative = std::to_array<TranslatedPops>({LINES_NATIVE(VLR_LIST_POPS)});
constexpr auto kPops = kit::merged_pops<kit::pops_count(kLines, kNative)>(kLines, kNative);

// A line's fields as the list states them.
static_assert(kNative[0].reads == 0 && kNative[0].shape == pops_line::kGivesSt0);
static_assert(kNative[1].bytes == 8 && kNative[1].reads == 0 && kNative[1].shape == 0);
static_assert(kNative[4].reads == (pops_line::kReadsEbx | pops_line::kReadsEdx) &&
              kNative[4].shape == (pops_line::kGivesSt0 | pops_line::kGivesEcx));
static_assert(kNative[5].shape == (pops_line::kGivesSt0 | pops_line::kKeepsEax));

// ---- Running ------------------------------------------------------------------

struct NativeLines : ::testing::Test {
    PcRaceMemory memory;
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(16);
    TranslatedModule module;
    std::vector<PcRaceCall> calls;
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        calls.push_back(c);
        if (c.args[0] & kGiveEcx) pc_answer_ecx(c, 0xC1);
        if (c.args[0] & kGiveEdx) pc_answer_edx(c, 0xD1);
        if (c.args[0] & kGiveSt0) pc_answer_st0(c, c.address == kTimer ? 2.5 : 0.25);
        return 0xA0;
    };
    void SetUp() override {
        memory.map(kOut, out.data(), out.size());
        module.functions = kTable;
        module.pops = kPops.data();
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

// Each mistake is caught at the call that makes it, naming the routine, the
// call's ordinal and the callee.
TEST_F(NativeLines, PlantedMistakesAreCaughtAtTheirCallSite) {
    const struct {
        u32 x86;
        const char* message;
    } cases[] = {
        {0x403100, "translated code at 403100: call 0 of 403100 to 4A0000 reads an ST(0) result, which the callee's "
                   "second-list line does not mark"},
        {0x403110, "translated code at 403110: call 0 of 403110 to 4A1140 passes ebx, which the callee's second-list "
                   "line does not read"},
        {0x403120, "translated code at 403120: call 0 of 403120 to 4A0000 was answered with ecx, which the callee's "
                   "second-list line does not mark"},
        {0x403130, "translated code at 403130: call 0 of 403130 to 449360 was answered without ST(0), which the "
                   "callee's second-list line marks"},
        {0x403140, "translated code at 403140: call 40 of 403140 to 4493A0 removed 8 argument bytes, the verb expects "
                   "0 (difference 8)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fault_of(c.x86), c.message);
        EXPECT_EQ(memory.count(), 1u);  // only the test's own block is left
    }
}

// The answer reaches exactly the registers the line marks.
TEST_F(NativeLines, EachShapeSetsWhatItMarksAndNothingElse) {
    const struct {
        u32 target, gives;
        bool st0;
        u32 eax, ecx, edx;
        float value;
    } cases[] = {
        {kNoLine, 0, false, 0xA0, 0xEC, 0xED, 0},
        {kWithEcx, kGiveEcx, false, 0xA0, 0xC1, 0xED, 0},
        {kPair, kGiveEdx, false, 0xA0, 0xEC, 0xD1, 0},
        {kSine, kGiveSt0, true, 0xA0, 0xEC, 0xED, 0.25f},
        {kTimer, kGiveSt0, true, 0x5EED, 0xEC, 0xED, 2.5f},
    };
    for (const auto& c : cases) {
        translated_call(memory, service, module, 0x403150, 0, {c.target, c.gives, c.st0});
        EXPECT_EQ(memory.u32(kOut), c.eax) << std::hex << c.target;
        EXPECT_EQ(memory.u32(kOut + 4), c.ecx) << std::hex << c.target;
        EXPECT_EQ(memory.u32(kOut + 8), c.edx) << std::hex << c.target;
        EXPECT_EQ(memory.f32(kOut + 12), c.value) << std::hex << c.target;
    }
}

// The call carries EDX, EBX, ESI and EDI as they are at the call.
TEST_F(NativeLines, TheCallCarriesTheRegisters) {
    TranslatedRegisters r;
    r.esi = 0x51;
    r.edi = 0xD1;
    translated_call_list(memory, service, module, 0x403160, r, {{kOut}});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, kRegisters);
    EXPECT_EQ(calls[0].ebx, kOut);  // the Ebx and Edx arguments
    EXPECT_EQ(calls[0].edx, 3u);
    EXPECT_EQ(calls[0].esi, 0x51u);
    EXPECT_EQ(calls[0].edi, 0xD1u);
    EXPECT_EQ(memory.u32(kOut), 0xC1u);  // the answer's ECX
}

// A routine that reads EBX and EDX and answers ECX and ST(0), standing in
// through the fixture, answered with its typed signature.
struct Native {
    std::vector<u32> seen;
};
kit::AndEcx<float> sine_like(Native& n, kit::Ebx object, kit::Edx scale, u32 arg) {
    n.seen = {object, scale, arg};
    return {static_cast<float>(scale * arg) + 0.5f, object + 0x40};
}

TEST(NativeLinesFixture, AStandInReadingRegistersAnswersEcxAndSt0) {
    TranslatedFixture f(kTable, kPops.data());
    f.block(kOut, 0x100);
    Native native;
    f.stand_in(kRegisters, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return kit::answer(native, c, sine_like); });
    const auto r = f.run(0x403160, 0, {kOut + 0x10});
    EXPECT_EQ(native.seen, (std::vector<u32>{kOut + 0x10, 3, 5}));
    EXPECT_EQ(f.u32(kOut + 0x10), kOut + 0x50);  // the answer's ECX
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.fpu_top, 7u);  // the routine's own float result
    EXPECT_EQ(r.st0, 31.0);    // (3 x 5 + 0.5) doubled
    // A stand-in that disagrees with the line's bytes is refused.
    EXPECT_THROW(f.stand_in(kRegisters, 4), std::logic_error);
}

// A native caller has no answer record: a result beyond EAX cannot reach it.
TEST(NativeLinesFixture, AnAnswerBeyondEaxForANativeCallerIsRefused) {
    PcRaceCall call;
    call.ebx = 1;
    call.edx = 2;
    call.args[0] = 3;
    Native native;
    EXPECT_THROW(kit::answer(native, call, sine_like), std::logic_error);
    PcCallAnswer answer;
    call.answer = &answer;
    EXPECT_EQ(kit::answer(native, call, sine_like), 0u);  // EAX kept
    EXPECT_EQ(answer.gave, PcCallAnswer::kEcx | PcCallAnswer::kSt0);
    EXPECT_EQ(answer.st0, 6.5);
    EXPECT_EQ(answer.ecx, 0x41u);
    PcCallAnswer pair;
    call.answer = &pair;
    EXPECT_EQ(kit::answer(native, call, +[](Native&, kit::Esi, kit::Edi) -> u64 { return 0x0000000500000006ull; }), 6u);
    EXPECT_EQ(pair.edx, 5u);
    EXPECT_EQ(pair.gave, PcCallAnswer::kEdx);
}

TEST(NativeLinesFixture, ABodyThatMayJumpReturnsAlEdxEaxOrSt0) {
    TranslatedFixture f(kTable, kPops.data());
    auto r = f.run(0x403170, 0, {0}, 0xAABBCC00);
    EXPECT_EQ(r.eax, 0xAABBCC7Fu);
    EXPECT_EQ(r.fpu_top, 0u);
    r = f.run(0x403170, 0, {1});
    EXPECT_EQ(r.eax, 0x55667788u);
    EXPECT_EQ(r.edx, 0x11223344u);
    r = f.run(0x403170, 0, {2});
    EXPECT_EQ(r.fpu_top, 7u);
    EXPECT_EQ(r.st0, 1.5);
}

// ---- Pops lines ---------------------------------------------------------------

// A registered table is looked up in its index, an unregistered one walked:
// both give the same answer for every address, listed or not, on both sides
// of every bucket border and beyond the table's ends.
TEST(PopsLines, RegisteredAndWalkedTablesAgree) {
    // Static: the kit keeps the registered table. Emptied first so that a
    // repeated run refills the same storage.
    static std::vector<TranslatedPops> registered, walked;
    registered.clear();
    walked.clear();
    for (u32 i = 0; i < 1290; ++i) registered.push_back({0x401000 + 0x40 * i + (i % 3) * 4, 4 + 4 * (i % 12)});
    registered.push_back({0, 0});
    walked = registered;
    translated_register_pops_table(registered.data(), registered.size() - 1);
    for (u32 a = 0x400F00; a < 0x401000 + 0x40 * 1290 + 0x100; a += 4) {
        ASSERT_EQ(translated_pops(registered.data(), a), translated_pops(walked.data(), a)) << std::hex << a;
    }
    EXPECT_EQ(translated_pops(registered.data(), 0x401000 + 0x40 * 1287), 16u);  // the last line but two
    EXPECT_EQ(translated_pops(registered.data(), 0x401044), 8u);
    EXPECT_EQ(translated_pops(registered.data(), 0x401040), 0u);
    EXPECT_EQ(translated_pops(nullptr, 0x401000), 0u);
    EXPECT_EQ(translated_pops(registered.data(), 0xFFFFFFFC), 0u);
    EXPECT_EQ(translated_pops(registered.data(), 0), 0u);
    // A table out of order is refused at registration.
    static const TranslatedPops unordered[] = {{0x402000, 4}, {0x401000, 4}, {0, 0}};
    EXPECT_THROW(translated_register_pops_table(unordered, 2), std::logic_error);
}

// ---- Code data ------------------------------------------------------------------

TEST(CodeDataLines, PlantedMistakesAreNamedByTheirStart) {
    const struct {
        std::vector<TranslatedCodeData> ranges;
        const char* message;
    } cases[] = {
        {{{0x402000, 0x100, nullptr}, {0x402100, 0x100, nullptr}, {0x4E7920, 0x130, nullptr}}, ""},
        {{{0x402000, 0x100, nullptr}, {0x4020F0, 0x100, nullptr}}, "code data 4020F0 overlaps code data 402000; "},
        {{{0x402100, 0x100, nullptr}, {0x402000, 0x100, nullptr}},
         "code data 402000 out of ascending order (after 402100); "},
        {{{0x3FF000, 0x100, nullptr}}, "code data 3FF000 lies outside the code area; "},
        {{{0x58FF80, 0x100, nullptr}}, "code data 58FF80 lies outside the code area; "},
        {{{0x402000, 0x80, nullptr}}, "code data 402000 holds 0x80 bytes, not 0x100; "},
        {{{0x4E7920, 0x140, nullptr}}, "code data 4E7920 holds 0x140 bytes, not 0x100; "},
    };
    const TranslatedCodeData other[] = {{0x4E7920, 0x130, nullptr}};
    for (const auto& c : cases) {
        std::vector<TranslatedCodeData> r = c.ranges;
        r.push_back({0, 0, nullptr});
        EXPECT_EQ(kit::code_data_mistakes(r, other), c.message);
        EXPECT_EQ(kit::code_data_fine(r, other), std::string(c.message).empty()) << c.message;
    }
}

std::vector<std::uint8_t>& code_image() {
    static std::vector<std::uint8_t> image(0x10000);
    return image;
}
const std::uint8_t* code_bytes(u32 address, u32 length) {
    if (address < 0x400000 || address + u64{length} > 0x410000) return nullptr;
    return code_image().data() + (address - 0x400000);
}

// Contiguous ranges are one mapping (a word across their border reads), and
// a nested call of the same set maps nothing again.
TEST_F(NativeLines, CodeDataIsMappedOncePerOutermostCallContiguousRangesAsOne) {
    translated_set_image_source(code_bytes);
    for (u32 i = 0; i < 4; ++i) code_image()[0x20FE + i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    const TranslatedCodeData ranges[] = {
        {0x402000, 0x100, nullptr}, {0x402100, 0x100, nullptr}, {0x405000, 0x100, nullptr}, {0, 0, nullptr}};
    module.code_data = ranges;
    std::vector<std::size_t> counts;
    service = [&](const PcRaceCall& c) -> u32 {
        counts.push_back(memory.count());
        if (c.args[0] == 1) translated_call(memory, service, module, 0x403180, 0, {0});
        return 0;
    };
    EXPECT_EQ(translated_call(memory, service, module, 0x403180, 0, {1}), 0x44332211u);
    // The test's block, the stack, one mapping per run of ranges; the nested
    // call adds none.
    EXPECT_EQ(counts, (std::vector<std::size_t>{4, 4}));
    EXPECT_EQ(memory.count(), 1u);
    translated_set_image_source(nullptr);
}

// ---- Image-bound aliases ------------------------------------------------------

u32 alias_body(Ctx<Set>&, u32 self, u32 flags) { return self + flags; }
#define ALIAS_LIST(Y)                                     \
    Y(0x5E0000, 0, V_5e0000_0, method, 4, alias_body)     \
    Y(0x5E0010, 0, V_5e0010_0, method, 4, alias_body)     \
    Y(0x5E0010, 1, V_5e0010_1, method, 4, alias_body)     \
    Y(0x5E0020, 2, V_5e0020_2, method, 4, alias_body)
ALIAS_LIST(VLR_ALIAS_DECLARE)
ALIAS_LIST(VLR_ALIAS_ENTRY)
const TranslatedAlias kAliases[] = {ALIAS_LIST(VLR_ALIAS_LINE)};
const TranslatedFunction kAliasTable[] = {{0x403000, F_403100}, {0x403100, F_403100}, {0, nullptr}};

static_assert(kit::alias_name_matches("V_5e6144_0", 0x5E6144, 0));
static_assert(!kit::alias_name_matches("V_5e6144_1", 0x5E6144, 0));
static_assert(!kit::alias_name_matches("F_5e6144", 0x5E6144, 0));
static_assert(kit::alias_key(0x5E0010, 1) == 0x5E0014);

// The list check reads the same names at run time: both letters of the
// "V_" head, the vtable and the slot must agree.
TEST(KitAliasNames, TheHeadTheVtableAndTheSlotMustAllAgree) {
    const struct {
        const char* name;
        u32 vtable, slot;
        bool matches;
    } rows[] = {
        {"V_5e6144_0", 0x5E6144, 0, true},     {"X_5e6144_0", 0x5E6144, 0, false},
        {"VX5e6144_0", 0x5E6144, 0, false},    {"V_5e6145_0", 0x5E6144, 0, false},
        {"V_5e6144_1", 0x5E6144, 0, false},    {"V_5e6144_12", 0x5E6144, 12, true},
        {"V_5E6144_0", 0x5E6144, 0, false},    {"V_5e6g44_0", 0x5E6144, 0, false},
        {"V_e6144_0", 0xE6144, 0, false},      {"V_0e6144_0", 0xE6144, 0, true},
        {"V_005e6144_0", 0x5E6144, 0, true},   {"V_0005e6144_0", 0x5E6144, 0, false},
        {"V_5e6144", 0x5E6144, 0, false},      {"V_5e6144_", 0x5E6144, 0, false},
        {"V_5e6144_1x", 0x5E6144, 1, false},   {"V_5e6144_/", 0x5E6144, 0, false},
    };
    for (const auto& r : rows) EXPECT_EQ(kit::alias_name_matches(r.name, r.vtable, r.slot), r.matches) << r.name;
}

// A routine line's name at run time: "F_" and the address in six to eight
// lower-case hexadecimal digits.
TEST(KitAliasNames, ARoutineNameCarriesItsAddress) {
    const struct {
        const char* name;
        u32 address;
        bool matches;
    } rows[] = {
        {"F_403000", 0x403000, true},  {"F_40300a", 0x40300A, true},   {"F_40300A", 0x40300A, false},
        {"F_40300g", 0x40300, false},  {"F_40300", 0x40300, false},    {"F_040300", 0x40300, true},
        {"F_00403000", 0x403000, true}, {"F_000403000", 0x403000, false}, {"G_403000", 0x403000, false},
        {"FX403000", 0x403000, false}, {"F_403001", 0x403000, false},
    };
    for (const auto& r : rows) EXPECT_EQ(kit::name_matches(r.name, r.address), r.matches) << r.name;
}

// The alias list's own mistakes: a line twice and a name that does not
// carry its vtable and slot.
TEST(KitAliasNames, AliasListMistakesAreNamed) {
    const TranslatedAlias aliases[] = {
        {0x5E0010, 0, nullptr, 4, "V_5e0010_0"},
        {0x5E0010, 0, nullptr, 4, "V_5e0010_0"},
        {0x5E0020, 1, nullptr, 4, "V_5e0020_2"},
    };
    EXPECT_EQ(kit::alias_mistakes(std::array<kit::ListLine, 0>{}, aliases),
              "V_5e0010_0 (vtable 5E0010 slot 0) is listed twice; "
              "V_5e0020_2 (vtable 5E0020 slot 1): its name does not carry its slot; ");
}

bool image_words(u32 address, u32& word) {
    switch (address) {
        case 0x5E0000: word = 0x403000; return true;  // a routine of the constant table
        case 0x5E0010: word = 0x700000; return true;  // beyond the code area
        case 0x5E0014: word = 0x4C0000; return true;  // free code
        default: return false;                        // the image lacks it
    }
}

TEST(ImageAliases, OnlyFreeCodeAddressesAreEnteredAndTheRefusalsNameTheSlot) {
    translated_register_static_table(kAliasTable, 2);
    translated_register_aliases(kAliasTable, kAliases);
    EXPECT_EQ(translated_find(kAliasTable, 0x4C0000), nullptr);
    EXPECT_EQ(translated_bind_aliases(kAliasTable, image_words),
              "V_5e0000_0 (vtable 5E0000 slot 0): 403000 is a routine of the constant table\n"
              "V_5e0010_0 (vtable 5E0010 slot 0): 700000 lies outside the code area\n"
              "V_5e0020_2 (vtable 5E0020 slot 2): the image has no such slot\n");
    EXPECT_EQ(translated_find(kAliasTable, 0x4C0000), V_5e0010_1);
    EXPECT_EQ(translated_find(kAliasTable, 0x403000), F_403100);  // the constant table's, untouched
    EXPECT_EQ(translated_find(kAliasTable, 0x700000), nullptr);
    ASSERT_NE(translated_alias_at(kAliasTable, 0x4C0000), nullptr);
    EXPECT_STREQ(translated_alias_at(kAliasTable, 0x4C0000)->name, "V_5e0010_1");

    // The same refusals, checked on the list itself with the image's words.
    const std::array<kit::ListLine, 2> lines{{{0x403000, "F_403000", 0}, {0x403100, "F_403100", 0}}};
    const u32 placed[] = {0x403000, 0x700000, 0x4C0000, 0};
    EXPECT_EQ(kit::alias_mistakes(lines, kAliases, placed),
              "V_5e0000_0 (vtable 5E0000 slot 0) placed at 403000, the address of F_403000; "
              "V_5e0010_0 (vtable 5E0010 slot 0) placed at 700000, outside the code area; ");

    // A fault of an alias's routine names its vtable and slot.
    PcRaceMemory memory;
    TranslatedModule module;
    module.functions = kAliasTable;
    PcCallService service = [](const PcRaceCall&) { return 0u; };
    EXPECT_EQ(translated_call(memory, service, module, 0x4C0000, 0x1000, {2}), 0x1002u);
    try {
        Cpu c;
        c.fault = translated_fault;
        vlrx86::fault(c, kit::alias_key(0x5E0010, 1), "jump table index");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "translated code at vtable 5E0010 slot 1 (V_5e0010_1): jump table index");
    }
    EXPECT_STREQ(kit::error(kit::alias_key(0x5E0000, 0), "library allocation returned 0").what(),
                 "translated code at vtable 5E0000 slot 0 (V_5e0000_0): library allocation returned 0");
    EXPECT_STREQ(kit::error(0x403000, "x").what(), "translated code at 403000: x");
    translated_unbind_aliases(kAliasTable);
    EXPECT_EQ(translated_find(kAliasTable, 0x4C0000), nullptr);
}

// The code area's bounds for a slot word: its first address is entered, the
// word below it and its end are refused. A table registered without an
// alias list, and one never registered, bind nothing and have no alias.
bool image_words_at_the_bounds(u32 address, u32& word) {
    switch (address) {
        case 0x5E0000: word = 0x400FFF; return true;
        case 0x5E0010: word = 0x401000; return true;
        case 0x5E0014: word = 0x58FFFF; return true;
        case 0x5E0028: word = 0x590000; return true;
        default: return false;
    }
}
const TranslatedFunction kPlainTable[] = {{0x403000, F_403100}, {0, nullptr}};
const TranslatedFunction kUnlistedTable[] = {{0x403000, F_403100}, {0, nullptr}};

TEST(ImageAliases, SlotWordsAtTheCodeAreasBoundsAndTablesWithoutAliases) {
    translated_register_static_table(kAliasTable, 2);
    translated_register_aliases(kAliasTable, kAliases);
    EXPECT_EQ(translated_bind_aliases(kAliasTable, image_words_at_the_bounds),
              "V_5e0000_0 (vtable 5E0000 slot 0): 400FFF lies outside the code area\n"
              "V_5e0020_2 (vtable 5E0020 slot 2): 590000 lies outside the code area\n");
    ASSERT_NE(translated_alias_at(kAliasTable, 0x401000), nullptr);
    EXPECT_STREQ(translated_alias_at(kAliasTable, 0x401000)->name, "V_5e0010_0");
    ASSERT_NE(translated_alias_at(kAliasTable, 0x58FFFF), nullptr);
    EXPECT_STREQ(translated_alias_at(kAliasTable, 0x58FFFF)->name, "V_5e0010_1");
    EXPECT_EQ(translated_alias_at(kAliasTable, 0x400FFF), nullptr);
    EXPECT_EQ(translated_alias_at(kAliasTable, 0x590000), nullptr);
    translated_unbind_aliases(kAliasTable);

    // The list's own check of the placed words, at the same bounds; a
    // shorter list of placed words checks only the aliases it reaches.
    const std::array<kit::ListLine, 2> lines{{{0x403000, "F_403000", 0}, {0x403100, "F_403100", 0}}};
    const u32 at_the_bounds[] = {0x400FFF, 0x401000, 0x58FFFF, 0x590000};
    EXPECT_EQ(kit::alias_mistakes(lines, kAliases, at_the_bounds),
              "V_5e0000_0 (vtable 5E0000 slot 0) placed at 400FFF, outside the code area; "
              "V_5e0020_2 (vtable 5E0020 slot 2) placed at 590000, outside the code area; ");
    const u32 first_only[] = {0x700000};
    EXPECT_EQ(kit::alias_mistakes(lines, kAliases, first_only),
              "V_5e0000_0 (vtable 5E0000 slot 0) placed at 700000, outside the code area; ");

    translated_register_static_table(kPlainTable, 1);
    for (const TranslatedFunction* table : {kPlainTable, kUnlistedTable}) {
        SCOPED_TRACE(table == kPlainTable ? "registered without aliases" : "never registered");
        EXPECT_EQ(translated_bind_aliases(table, image_words_at_the_bounds), "");
        EXPECT_EQ(translated_alias_at(table, 0x401000), nullptr);
        EXPECT_EQ(translated_find(table, 0x401000), nullptr);
    }
}

}  // namespace native_lines
