// The car shadows' two costs: building the shadow model of a large mesh
// (once per car model; the edge matching is linear in the number of edges:
// from 8,192 to 129,032 triangles the items rate falls only as the match
// index outgrows the caches, not with the count) and the
// silhouette of the built model, cast every frame for each car. The mesh is
// an n x n grid of quads over a rippled height field, one triangle list.
// frame_share is the silhouette's CPU time as a fraction of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/pc_vehicle_shadows.h"
#include "support/pack_fields.h"
#include "support/pmt_bank_writer.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;
namespace ts = velora::test_support;

constexpr std::uint32_t kBank = 5;

std::vector<std::uint8_t> grid_bank(std::uint32_t n) {
    ts::PmtObjectPlan o = ts::pmt_cube_object();
    o.nodes[0].meshes = {0, -1, -1, -1};
    const std::uint32_t side = n + 1;
    std::vector<std::uint8_t> vertices(std::size_t{side} * side * 20, 0);
    for (std::uint32_t z = 0; z < side; ++z)
        for (std::uint32_t x = 0; x < side; ++x) {
            const float p[3] = {static_cast<float>(x), std::sin(0.7f * x) * std::cos(0.5f * z), static_cast<float>(z)};
            std::memcpy(vertices.data() + 20 * (z * side + x), p, 12);
        }
    std::vector<std::uint16_t> indices;
    for (std::uint32_t z = 0; z < n; ++z)
        for (std::uint32_t x = 0; x < n; ++x) {
            const auto v = static_cast<std::uint16_t>(z * side + x);
            const auto r = static_cast<std::uint16_t>(v + side);
            indices.insert(indices.end(), {v, static_cast<std::uint16_t>(v + 1), r, r, static_cast<std::uint16_t>(v + 1),
                                           static_cast<std::uint16_t>(r + 1)});
        }
    o.parts.clear();
    o.parts.push_back(ts::pmt_part(1, static_cast<std::uint32_t>(vertices.size()), indices));
    o.parts[0].streams[0] = vertices;
    o.draw_calls = {{0, 0, 0}};
    o.index_ranges = {{4, 0, 2 * n * n}};
    o.batches = {{0, 0, 0, 1, 0}};
    ts::PmtBankPlan plan;
    plan.objects.push_back(o);
    ts::PmtBankLayout layout;
    std::vector<std::uint8_t> file = ts::write_pmt(plan, &layout);
    ts::pack_put32(file, layout.system_at(layout.objects[0].draw_calls + 12), 1);
    return file;
}

// One loaded grid and the shadow services over it: the bank at the shadow
// banks' base, a heap that keeps its blocks.
struct GridShadow {
    ts::KeepingRenderDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks{device, cache, shader_globals};
    PcRaceMemory memory;
    std::map<std::uint32_t, std::vector<std::uint8_t>> heap;
    std::uint64_t next = kShadowHeapBase;
    PcShadowServices services{memory, device, nullptr, nullptr, nullptr, nullptr, nullptr};
    std::string error;
    bool loaded = false;

    explicit GridShadow(std::uint32_t n) {
        ts::install_stand_in_render_words();
        loaded = banks.load_bank(kBank, grid_bank(n), error);
        if (!loaded) return;
        PcPmtResources& resources = *banks.resources(kBank);
        memory.map(kShadowBankBase, resources.system.data(), resources.system.size());
        services.alloc = [this](std::uint32_t size) {
            const auto at = static_cast<std::uint32_t>(next);
            heap[at].assign(size, 0);
            memory.map(at, heap[at].data(), size);
            next += (std::uint64_t{size} + 15) & ~std::uint64_t{15};
            return at;
        };
        services.bank_objects = [&resources](std::uint32_t, std::uint32_t& count, std::uint32_t& table) {
            count = resources.object_count;
            table = kShadowBankBase + 24;
            return true;
        };
        services.block_base = [](std::uint32_t) { return kShadowBankBase; };
        services.lock_buffer = [this](std::uint32_t buffer, std::uint32_t, std::uint32_t& size) -> const std::uint8_t* {
            auto found = device.buffers.find(buffer);
            if (found == device.buffers.end()) return nullptr;
            size = static_cast<std::uint32_t>(found->second.size());
            return found->second.data();
        };
    }
    // A fresh heap, so each build allocates as the first one did.
    void reset_heap() {
        heap.clear();
        next = kShadowHeapBase;
        PcPmtResources& resources = *banks.resources(kBank);
        memory = PcRaceMemory();
        memory.map(kShadowBankBase, resources.system.data(), resources.system.size());
    }
};

void BM_ShadowEdgeBuild(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    GridShadow grid(n);
    if (!grid.loaded) {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        grid.reset_heap();
        const std::uint32_t block = grid.services.alloc(shadow_block::kSize);
        state.ResumeTiming();
        benchmark::DoNotOptimize(shadow_build_420e50(grid.services, kBank << 16, block, 3));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * n * n);
    state.SetLabel("triangles");
}
BENCHMARK(BM_ShadowEdgeBuild)->Arg(64)->Arg(128)->Arg(254)->Unit(benchmark::kMillisecond);

void BM_ShadowSilhouette(benchmark::State& state) {
    GridShadow grid(64);
    if (!grid.loaded) {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    const std::uint32_t block = grid.services.alloc(shadow_block::kSize);
    if (shadow_build_420e50(grid.services, kBank << 16, block, 3) != 0) {
        state.SkipWithError("shadow model not built");
        return;
    }
    // The grid faces down (-y): a light below it sees its ripples.
    const float light[3] = {3.0f, -20.0f, 2.0f};
    for (auto _ : state) shadow_silhouette_421740(grid.services, block, light);
    state.counters["volume_vertices"] = grid.memory.u32(block + shadow_block::kVolumeCount);
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShadowSilhouette)->Unit(benchmark::kMicrosecond);

}  // namespace
