// The cost of entering translated code from native code, and of one call the
// kit makes within a set.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"
#include "bridge/translation_list.h"

namespace {

using namespace velora::platform;
using vlrx86::Cpu;
using vlrx86::u32;
using vlrx86::kit::Ctx;

struct BenchSet {
    static const TranslatedFunction* table();
};

u32 add_field(Ctx<BenchSet>& k, u32 self, u32 v) { return k.r32(self) + v; }
void B_405000(Cpu& c) { vlrx86::kit::method<BenchSet, 0x405000, 4>(c, add_field); }
u32 plain_sum(Ctx<BenchSet>&, u32 a, u32 b) { return a + b; }
void B_405010(Cpu& c) { vlrx86::kit::plain<BenchSet, 0x405010, 0>(c, plain_sum); }

// A table of realistic length, so the bridge's lookup walks as far as it would.
std::vector<TranslatedFunction> make_table() {
    std::vector<TranslatedFunction> t;
    for (u32 i = 0; i < 2000; ++i) t.push_back({0x401000 + 16 * i, B_405010});
    t.push_back({0x405000 + 0x10000, B_405000});
    t.push_back({0, nullptr});
    return t;
}
const std::vector<TranslatedFunction>& table() {
    static const std::vector<TranslatedFunction> t = make_table();
    return t;
}
const TranslatedFunction kSmall[] = {{0x405000, B_405000}, {0x405010, B_405010}, {0, nullptr}};
const TranslatedFunction* BenchSet::table() { return kSmall; }

void BM_TranslatedCallThroughTheBridge(benchmark::State& state) {
    PcRaceMemory memory;
    std::vector<std::uint8_t> globals(0x1000);
    memory.map(0x30000, globals.data(), globals.size());
    TranslatedModule module;
    module.functions = state.range(0) ? table().data() : kSmall;
    PcCallService service = [](const PcRaceCall&) { return 0u; };
    const u32 x86 = state.range(0) ? 0x401000 + 16 * 1000 : 0x405010;  // a table entry halfway along
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(memory, service, module, x86, 0, {1, 2}));
}
BENCHMARK(BM_TranslatedCallThroughTheBridge)->Arg(0)->Arg(1)->ArgName("table2000");

// The same with the large table registered as a set's static table.
void BM_TranslatedCallRegisteredTable(benchmark::State& state) {
    translated_register_static_table(table().data(), table().size() - 1);
    BM_TranslatedCallThroughTheBridge(state);
}
BENCHMARK(BM_TranslatedCallRegisteredTable)->Arg(1)->ArgName("table2000");

// A registered table of a set's full size (4,000 entries), called at its
// first, middle and last entry: dispatch must not depend on the position.
std::vector<TranslatedFunction> make_large_table() {
    std::vector<TranslatedFunction> t;
    for (u32 i = 0; i < 4000; ++i) t.push_back({0x401000 + 16 * i, B_405010});
    t.push_back({0, nullptr});
    return t;
}
const std::vector<TranslatedFunction>& large_table() {
    static const std::vector<TranslatedFunction> t = make_large_table();
    return t;
}

void BM_TranslatedCallRegistered4000(benchmark::State& state) {
    translated_register_static_table(large_table().data(), large_table().size() - 1);
    PcRaceMemory memory;
    std::vector<std::uint8_t> globals(0x1000);
    memory.map(0x30000, globals.data(), globals.size());
    TranslatedModule module;
    module.functions = large_table().data();
    PcCallService service = [](const PcRaceCall&) { return 0u; };
    const u32 index = state.range(0) == 0 ? 0 : state.range(0) == 1 ? 2000 : 3999;
    const u32 x86 = large_table()[index].x86;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(memory, service, module, x86, 0, {1, 2}));
}
BENCHMARK(BM_TranslatedCallRegistered4000)->Arg(0)->Arg(1)->Arg(2)->ArgName("start_middle_end");

void BM_KitCallWithinSet(benchmark::State& state) {
    PcRaceMemory memory;
    std::vector<std::uint8_t> stack(0x1000), object(16);
    memory.map(0xFF0F000, stack.data(), stack.size());
    memory.map(0x30000, object.data(), object.size());
    memory.put32(0x30000, 40);
    Cpu c;
    c.memory_user = &memory;
    c.memory_access = [](void* u, u32 a, u32 n, bool w) { return static_cast<PcRaceMemory*>(u)->at(a, n, w); };
    c.esp = 0xFF0FFE0;
    vlrx86::push32(c, kReturnSentinel);
    Ctx<BenchSet> k(c, 0x405100);
    for (auto _ : state) benchmark::DoNotOptimize(k.method<0x405000>(0x30000u, 2u));
}
BENCHMARK(BM_KitCallWithinSet);

// The same call within a set made from a routine list, as the game's sets
// are: the callee is known at compile time and called directly.
namespace listed {

struct Set {
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};
u32 add_field(Ctx<Set>& k, u32 self, u32 v) { return k.r32(self) + v; }
// Makes `n` calls of the routine above.
u32 many_calls(Ctx<Set>& k, u32 n) {
    u32 sum = 0;
    for (u32 i = 0; i < n; ++i) sum += k.method<0x405000>(0x30000u, i);
    return sum;
}
#define BENCH_LIST(X)                                 \
    X(0x405000, F_405000, method, 4, add_field)       \
    X(0x405020, F_405020, plain, 0, many_calls)
BENCH_LIST(VLR_LIST_DECLARE)
BENCH_LIST(VLR_LIST_KNOW)
BENCH_LIST(VLR_LIST_ENTRY)

}  // namespace listed

void BM_KitCallWithinListedSet(benchmark::State& state) {
    PcRaceMemory memory;
    std::vector<std::uint8_t> stack(0x1000), object(16);
    memory.map(0xFF0F000, stack.data(), stack.size());
    memory.map(0x30000, object.data(), object.size());
    memory.put32(0x30000, 40);
    Cpu c;
    c.memory_user = &memory;
    c.memory_access = [](void* u, u32 a, u32 n, bool w) { return static_cast<PcRaceMemory*>(u)->at(a, n, w); };
    c.esp = 0xFF0FFE0;
    vlrx86::push32(c, kReturnSentinel);
    Ctx<listed::Set> k(c, 0x405100);
    for (auto _ : state) benchmark::DoNotOptimize(k.method<0x405000>(0x30000u, 2u));
}
BENCHMARK(BM_KitCallWithinListedSet);

// The same calls as they run in the game: inside a translated call, on the
// bridge's guest stack. The time is per call within the set.
void BM_KitCallWithinSetUnderTheBridge(benchmark::State& state) {
    PcRaceMemory memory;
    std::vector<std::uint8_t> object(16);
    memory.map(0x30000, object.data(), object.size());
    memory.put32(0x30000, 40);
    const TranslatedFunction table[] = {{0x405020, listed::F_405020}, {0, nullptr}};
    TranslatedModule module;
    module.functions = table;
    PcCallService service = [](const PcRaceCall&) { return 0u; };
    constexpr u32 kCalls = 1000;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(memory, service, module, 0x405020, 0, {kCalls}));
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * kCalls),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KitCallWithinSetUnderTheBridge);

}  // namespace

namespace {

// A call that leaves the set through the call service: the bytes the callee
// removes come from the set's pops table, looked up on every such call.
namespace service {

struct Set {
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};
constexpr u32 kNativeCallee = 0x4A0004;  // between two lines of the table, without one of its own
u32 many_external(Ctx<Set>& k, u32 n) {
    u32 sum = 0;
    for (u32 i = 0; i < n; ++i) sum += k.external(kNativeCallee, i);
    return sum;
}
void F_405040(Cpu& c) { vlrx86::kit::plain<Set, 0x405040, 0>(c, many_external); }

// A pops table of the bulk set's full length (1,290 lines), ascending.
std::vector<TranslatedPops> make_pops() {
    std::vector<TranslatedPops> t;
    for (u32 i = 0; i < 1290; ++i) t.push_back({0x401000 + 0x100 * i, 4 + 4 * (i % 12)});
    t.push_back({0, 0});
    return t;
}

}  // namespace service

void BM_ServiceCallPopsTable(benchmark::State& state) {
    static const std::vector<TranslatedPops> pops = service::make_pops();
    PcRaceMemory memory;
    const TranslatedFunction table[] = {{0x405040, service::F_405040}, {0, nullptr}};
    TranslatedModule module;
    module.functions = table;
    module.pops = state.range(0) ? pops.data() : nullptr;
    // Registered at start-up, as a set registers its own.
    translated_register_pops_table(pops.data(), pops.size() - 1);
    PcCallService service = [](const PcRaceCall& c) { return c.args[0]; };
    constexpr u32 kCalls = 1000;
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(memory, service, module, 0x405040, 0, {kCalls}));
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * kCalls),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServiceCallPopsTable)->Arg(0)->Arg(1)->ArgName("pops1290");

// An outermost call of a set whose routines read 14 ranges of the image's
// code area as data (the bulk set's count), against one without any.
const std::uint8_t* bench_image(u32 address, u32 length) {
    static std::vector<std::uint8_t> image(0x190000);
    const u32 base = 0x400000;
    if (address < base || length > image.size() || address - base > image.size() - length) return nullptr;
    return image.data() + (address - base);
}

void BM_OutermostCallCodeData(benchmark::State& state) {
    translated_set_image_source(bench_image);
    PcRaceMemory memory;
    std::vector<std::uint8_t> globals(0x1000);
    memory.map(0x30000, globals.data(), globals.size());
    // Ranges of 0x100 with two runs of neighbours, as the game's case tables lie.
    std::vector<TranslatedCodeData> ranges;
    const u32 starts[14] = {0x402000, 0x402100, 0x402200, 0x40A000, 0x411000, 0x420000, 0x420100,
                            0x433000, 0x44C000, 0x460000, 0x4A0000, 0x4C0000, 0x4E7920, 0x520000};
    for (u32 s : starts) ranges.push_back({s, s == 0x4E7920 ? 0x130u : 0x100u, nullptr});
    ranges.push_back({0, 0, nullptr});
    const TranslatedFunction table[] = {{0x405010, B_405010}, {0, nullptr}};
    TranslatedModule module;
    module.functions = table;
    module.code_data = state.range(0) ? ranges.data() : nullptr;
    PcCallService service = [](const PcRaceCall&) { return 0u; };
    for (auto _ : state) benchmark::DoNotOptimize(translated_call(memory, service, module, 0x405010, 0, {1, 2}));
}
BENCHMARK(BM_OutermostCallCodeData)->Arg(0)->Arg(1)->ArgName("ranges14");

}  // namespace
