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
