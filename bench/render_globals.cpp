// Reaching a renderer global by guest address: the word index against the
// search through the ranges, over the globals a queue flush reads and
// writes. The ratio of the two times per lookup is the index's gain.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/embedded_shader_data.h"
#include "render/pc_render_globals.h"

namespace {

using velora::platform::PcRenderGlobals;

std::vector<std::uint32_t> flush_addresses() {
    std::vector<std::uint32_t> out;
    for (std::uint32_t a = 0x897D30; a < 0x897D60; a += 4) out.push_back(a);  // pass records
    for (std::uint32_t a = 0x89A4F8; a < 0x89A558; a += 4) out.push_back(a);  // material block
    for (std::uint32_t a = 0x89B5B4; a < 0x89B6B4; a += 4) out.push_back(a);  // combiner records
    for (std::uint32_t a : {0x89BC00u, 0x89EDC8u, 0x89EDCCu, 0x89EDD0u, 0x89EDB8u, 0x8A8C1Cu, 0x95AEE8u, 0x95AEF4u})
        out.push_back(a);
    for (std::uint32_t a = 0x95D8E0; a < 0x95D9E0; a += 4) out.push_back(a);  // texture transforms
    for (std::uint32_t a = 0x95DC20; a < 0x95DCA0; a += 4) out.push_back(a);  // lights
    for (std::uint32_t a = 0x95BF98; a < 0x95BFD8; a += 4) out.push_back(a);  // reflection matrix
    return out;
}

// The constructor reads one word of the executable; a local copy stands in
// for the image.
PcRenderGlobals& globals() {
    static std::uint8_t words[8] = {};
    for (auto& r : velora::platform::EmbeddedRenderRanges::table)
        if (r.address == 0x740C98) r.bytes = words;
    static PcRenderGlobals g;
    return g;
}

void BM_GlobalIndexed(benchmark::State& state) {
    PcRenderGlobals& g = globals();
    const std::vector<std::uint32_t> addresses = flush_addresses();
    for (auto _ : state)
        for (std::uint32_t a : addresses) benchmark::DoNotOptimize(&g.w(a));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_GlobalIndexed);

void BM_GlobalSearched(benchmark::State& state) {
    PcRenderGlobals& g = globals();
    const std::vector<std::uint32_t> addresses = flush_addresses();
    for (auto _ : state)
        for (std::uint32_t a : addresses) benchmark::DoNotOptimize(&g.w_search(a));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_GlobalSearched);

}  // namespace
