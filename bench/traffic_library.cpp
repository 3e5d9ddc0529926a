// The traffic module's vector library and sort. BM_TrafficVectorMembers: a
// mix of members (dot, length, add, cross, blend) on guest vectors against
// the same plain float operations on host vectors, as ns_member, ns_plain
// and their ratio. BM_TrafficRouterDot: 0x40EFD0 answered by the router to
// a translated caller through the bridge, ns_per_call (seconds per call as
// the counter prints it). BM_TrafficSort: the
// game's sort of 24 event slots by view depth (0x46E420) and of 9 rank
// entries (0x4772D0), each from the same unsorted order. Both read as the
// time per iteration. BM_TrafficDrawRow: the renderer slot row (0x409DF0)
// through the router, recorded into a display's draw list (argument 1) or,
// with no list, drawn at once on a scene renderer (argument 0), as
// ns_per_call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

#include "bridge/translation_kit.h"
#include "d3d9/pc_soft_device.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "support/synthetic_image.h"
#include "bridge/translation_list.h"
#include "traffic/frame_fixture.h"
#include "traffic/traffic_rig.h"
#include "translated/bulk/bulk_set.h"

namespace bench_dot {

using namespace velora::platform;
using vlrx86::u32;
using vlrx86::kit::Ctx;
namespace kit = vlrx86::kit;

struct Set {
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};

// A translated caller of the dot product: a hundred calls, the sum returned.
u32 hundred_dots(Ctx<Set>& k, u32 a, u32 b) {
    double sum = 0;
    for (int i = 0; i < 100; ++i) sum += k.external_st0(0x40EFD0, a, b);
    return static_cast<u32>(sum);
}

#define BENCH_DOT_LIST(X) X(0x403400, F_403400, plain, 0, hundred_dots)
BENCH_DOT_LIST(VLR_LIST_DECLARE)
BENCH_DOT_LIST(VLR_LIST_KNOW)
BENCH_DOT_LIST(VLR_LIST_ENTRY)
using namespace kit::lines;
const TranslatedFunction kTable[] = {BENCH_DOT_LIST(VLR_LIST_FUNCTION){0, nullptr}};

}  // namespace bench_dot

namespace {

using velora::test_support::FrameFixture;
using u32 = std::uint32_t;

constexpr u32 kA = 0x100000, kB = 0x100010, kC = 0x100020;

void BM_TrafficVectorMembers(benchmark::State& state) {
    FrameFixture f;
    f.block(0x100000, 0x100);
    f.putv(kA, 1.25f, -2.5f, 0.75f);
    f.putv(kB, 0.5f, 3.0f, -1.0f);
    struct V {
        float x, y, z;
    };
    volatile float sink = 0;
    V a{1.25f, -2.5f, 0.75f}, b{0.5f, 3.0f, -1.0f}, c{};
    constexpr int kRounds = 1000;
    double member_ns = 0, plain_ns = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            float s = f.t.dot_40efd0(kA, kB).stored();
            s += f.t.len_40f0e0(kA).stored();
            f.t.add3_40ef40(kC, kA, kB);
            f.t.cross_40eff0(kC, kA, kC);
            f.t.blend_40f180(kC, kA, kB, 0.5f, s);
            sink = s;
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            float s = (a.z * b.z + a.y * b.y) + a.x * b.x;
            s += std::sqrt((a.x * a.x + a.y * a.y) + a.z * a.z);
            c = {a.x + b.x, a.y + b.y, a.z + b.z};
            c = {a.y * c.z - a.z * c.y, a.z * c.x - a.x * c.z, a.x * c.y - a.y * c.x};
            c = {0.5f * a.x + s * b.x, 0.5f * a.y + s * b.y, 0.5f * a.z + s * b.z};
            sink = s + c.x;
            benchmark::DoNotOptimize(c);
        }
        auto t2 = std::chrono::steady_clock::now();
        member_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plain_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations()) * kRounds * 5;
    state.counters["ns_member"] = member_ns / n;
    state.counters["ns_plain"] = plain_ns / n;
    state.counters["ratio"] = plain_ns > 0 ? member_ns / plain_ns : 0;
    (void)sink;
}
BENCHMARK(BM_TrafficVectorMembers);

void BM_TrafficRouterDot(benchmark::State& state) {
    velora::test_support::TrafficRig rig;
    rig.block(0x900000, 32);
    rig.memory().putf(0x900000, 1.5f);
    rig.memory().putf(0x900010, 2.0f);
    velora::platform::TranslatedModule set;
    set.functions = bench_dot::kTable;
    set.pops = velora::platform::bulk_pops_table();
    set.matrix_stack = &rig.stack;
    const velora::platform::PcCallService service = std::ref(rig.run);
    const std::uint32_t args[2] = {0x900000, 0x900010};
    for (auto _ : state)
        benchmark::DoNotOptimize(velora::platform::translated_call_list(rig.memory(), service, set, 0x403400, {},
                                                                      std::span<const std::uint32_t>(args, 2)));
    // One iteration is a hundred answered calls.
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrafficRouterDot);

void BM_TrafficSort(benchmark::State& state) {
    const bool slots = state.range(0) == 24;
    FrameFixture f;
    f.block(0x300000, 0x400);
    f.block(0x400000, 4336 * 24);
    f.block(0x799B30, 410 * 60);
    std::mt19937 r(3);
    const u32 n = slots ? 24 : 9;
    const u32 width = slots ? 4 : 20;
    std::vector<std::uint8_t> unsorted(width * n);
    for (u32 i = 0; i < n; ++i) {
        if (slots) {
            const u32 car = 0x400000 + 4336 * i;
            f.memory.put32(0x799B38 + 60 * (8 + i), car);
            f.memory.putf(car + 768, static_cast<float>(r() % 100) - 50.0f);
            f.memory.put32(0x300000 + 4 * i, 8 + i);
        } else {
            f.memory.put32(0x300000 + 20 * i, r() % 5);
            f.memory.putf(0x300000 + 20 * i + 4, static_cast<float>(r() % 4) * 0.25f);
        }
    }
    std::memcpy(unsorted.data(), f.memory.at(0x300000, unsorted.size(), false), unsorted.size());
    const u32 comparator = slots ? 0x46E420 : 0x4772D0;
    for (auto _ : state) {
        std::memcpy(f.memory.at(0x300000, unsorted.size(), true), unsorted.data(), unsorted.size());
        f.t.qsort_580cb0(0x300000, n, width, comparator);
    }
}
BENCHMARK(BM_TrafficSort)->Arg(24)->Arg(9);

void BM_TrafficDrawRow(benchmark::State& state) {
    if (!velora::test_support::ensure_default_synthetic_image()) {
        state.SkipWithError("no synthetic image");
        return;
    }
    velora::test_support::TrafficRig rig;
    velora::platform::PcSoftD3D9Device device(64, 48);
    velora::platform::PcSceneRenderer renderer(device);
    rig.context.renderer_links.renderer = &renderer;
    const float m[16] = {0.5f, 0.25f, 0, 0, -0.25f, 0.5f, 0, 0, 0, 0, 2.0f, 0, 11.0f, -13.0f, 17.0f, 1};
    std::memcpy(rig.arena.data(), m, 64);
    std::vector<velora::platform::PcVehicleDrawCall> list;
    list.reserve(1024);
    const bool recorded = state.range(0) != 0;
    rig.race->draws = recorded ? &list : nullptr;
    velora::platform::PcRaceCall c;
    c.address = 0x409DF0;
    c.count = 1;
    c.args[0] = 1;
    for (auto _ : state) {
        if (list.size() == 1024) list.clear();
        benchmark::DoNotOptimize(rig.run(c));
    }
    rig.race->draws = nullptr;
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrafficDrawRow)->Arg(0)->Arg(1);

}  // namespace
