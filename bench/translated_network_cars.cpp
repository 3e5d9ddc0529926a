// The course placement of a LAN car (0x43F730), twice per car and frame:
// the network-car set's body with its road height, surface query, plane
// heights and matrix routines all within the set, against the same
// placement run natively: the native course query's road height
// (get_y_position_43ed20) over the same lane tables of a small flat course,
// its place record filled as the placement fills it. Both sets now hold the
// road height, so no translated instance of the placement reaches the
// native one; the native side is the rig's own. Compare ns per call; the
// ratio is translated over native.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "install/course_world.h"
#include "translated/network_cars/network_cars_set.h"
#include "translated_rig.h"
#include "vehicle/course_surface.h"

namespace {

using namespace velora::platform;
namespace driving = velora::driving;
using u32 = std::uint32_t;

struct Placement : velora::bench::TranslatedRig {
    static constexpr u32 kLane = 0x0E000000, kGrid = 0x0E010000, kData = 0x0C000000, kSlots = 0x0D000000;
    static constexpr u32 kPolygons = 6;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x300, 0);
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(0x40, 0);
    driving::CourseWorldTables world;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    driving::EasyLctPredictionState prediction;
    // What the rig answers for every routine the placement calls outside.
    static constexpr u32 kAnswer = 0x51;

    static void putf(std::vector<std::uint8_t>& b, u32 at, float v) {
        const u32 w = std::bit_cast<u32>(v);
        for (u32 i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
    }

    Placement() {
        block(0x780100, 0x160);
        block(0x89B560, 0x20);
        block(kSlots, 64 * 64);
        block(kData, 0x1000);
        block(kLane, 0x10000);
        block(kGrid, 0x20000);
        block(0x7D2D00, 0x600);
        block(kGuestStackBase, kGuestStackSize);
        putf(image, 0x64, 0.5f);
        putf(image, 0x6C, 1.0f);
        putf(image, 0xB0, 2.0f);
        memory.map_const(0x628000, image.data(), image.size());
        putf(course, 0x00, 3072.0f);
        putf(course, 0x1C, 3.4028235e38f);
        putf(course, 0x20, -123.5f);
        memory.map_const(0x599420, course.data(), course.size());
        memory.put32(0x89B564, kSlots);
        memory.put32(0x89B56C, 64);
        const float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 100, 0, 1};
        for (u32 i = 0; i < 16; ++i) memory.putf(0x7D2DA0 + 4 * i, lift[i]);
        for (u32 p = 0; p < kPolygons; ++p) {
            const float x0 = 10.0f * static_cast<float>(p % 2), z0 = -10.0f * static_cast<float>(p / 2);
            const float v[4][3] = {{x0, 1, z0}, {x0 + 10, 1, z0}, {x0 + 10, 1, z0 + 10}, {x0, 1, z0 + 10}};
            for (u32 i = 0; i < 4; ++i)
                for (u32 j = 0; j < 3; ++j) memory.putf(kLane + 64 * p + 12 * i + 4 * j, v[i][j]);
            memory.put8(kLane + 0x800 + p, 1);
            memory.put16(kLane + 0x900 + 2 * p, static_cast<std::uint16_t>(p / 2));
        }
        memory.put32(kLane + 0xB00 + 8, kPolygons);
        memory.put32(kLane + 0xB00 + 12, kPolygons);
        memory.put16(kLane + 0xC00 + 16, kPolygons);
        for (u32 p = 0; p < kPolygons; ++p) memory.put16(kLane + 0xC00 + 18 + 2 * p, static_cast<std::uint16_t>(p));
        for (u32 cell = 0; cell < 65536; ++cell) memory.put16(kGrid + 2 * cell, 8);
        memory.put32(0x780100, kLane + 0x800);
        memory.put32(0x780110, kLane);
        memory.put32(0x780140, kLane + 0xB00);
        memory.put32(0x7801E8, kGrid);
        memory.put32(0x7801F8, kLane + 0xC00);
        memory.put32(0x780228, kLane + 0x900);
        memory.putf(kData, 15.0f), memory.putf(kData + 4, 150.0f), memory.putf(kData + 8, -5.0f);

        module = network_cars_module(nullptr, nullptr);
        module.code_data = nullptr;  // no executable image here; the placement reads none
        service = [](const PcRaceCall& c) -> u32 { return c.address == 0x44BEA0 ? 0x7D2DA0u : kAnswer; };

        driving::CourseCollisionTables& lane = world.lanes[0];
        lane.header = memory.bytes(kLane + 0xB00, 64);
        lane.length_table = memory.bytes(kLane + 0x900, 2 * kPolygons);
        lane.kind_table = memory.bytes(kLane + 0x800, kPolygons);
        lane.polygon_table = memory.bytes(kLane, 64 * kPolygons);
        lane.area_lists = memory.bytes(kLane + 0xC00, 0x100);
        lane.run_flag_b = 1;
        lane.valid = 1;
        world.grids[0] = memory.bytes(kGrid, 0x20000);
        world.valid[0] = 1;
        world.transform0 = memory.bytes(0x7D2DA0, 64);
    }

    // The placement over the native road height: the position copied to a
    // probe, the road height of the hint type (4 stands for 1) in plane mode,
    // and the place record the translated body fills from its find; the
    // stage key and route callees answer as the rig's service does.
    u32 native_place(u32 position, u32 place, u32 hint) {
        driving::CourseWorldQuery query{world, stack, prediction};
        driving::CourseProbe probe{memory.f32(position), memory.f32(position + 4), memory.f32(position + 8)};
        for (u32 o = 0; o < 16; o += 4) memory.put32(place + o, 0);
        u32 polygon = 0, road = 0, mask = 0;
        const u32 type = hint == 4 ? 1 : hint;
        const u32 found = driving::get_y_position_43ed20(query, type, 256, probe, &polygon, &road, &mask,
                                                         memory.f32(0x599440));
        if (mask == 1) return 0;
        memory.put32(place, found);
        const u32 section = polygon == 0xFFFFFFFF ? 0 : memory.u16(memory.u32(0x780228 + 4 * found) + 2 * polygon);
        memory.put16(place + 8, static_cast<std::uint16_t>(section));
        memory.put32(place + 12, kAnswer);
        // The route of type 0 is 0; elsewhere the rig's answer is branch
        // neither 0 (100) nor 1 (101).
        memory.put32(place + 4, found == 0 ? 0 : 0xFFFFFFFF);
        return 1;
    }
};

// Both placements fill the same record; a benchmark whose two sides
// disagree measures nothing.
bool same_record(Placement& p) {
    const u32 args[3] = {Placement::kData, Placement::kData + 0x20, 0};
    translated_call_list(p.memory, p.service, p.module, 0x43F730, {}, args);
    std::array<u32, 4> in_set;
    for (u32 i = 0; i < 4; ++i) in_set[i] = p.memory.u32(Placement::kData + 0x20 + 4 * i);
    for (u32 i = 0; i < 4; ++i) p.memory.put32(Placement::kData + 0x20 + 4 * i, 0xAAAAAAAA);
    if (p.native_place(args[0], args[1], args[2]) != 1) return false;
    for (u32 i = 0; i < 4; ++i)
        if (p.memory.u32(Placement::kData + 0x20 + 4 * i) != in_set[i]) return false;
    return p.memory.u32(Placement::kData + 0x28) == 1;  // length index 1 found
}

void count(benchmark::State& state) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NetworkCarsPlacementInSet(benchmark::State& state) {
    Placement p;
    if (!same_record(p)) state.SkipWithError("the two placements differ");
    const u32 args[3] = {Placement::kData, Placement::kData + 0x20, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(translated_call_list(p.memory, p.service, p.module, 0x43F730, {}, args));
    count(state);
}
BENCHMARK(BM_NetworkCarsPlacementInSet);

void BM_NetworkCarsPlacementNativeRoadHeight(benchmark::State& state) {
    Placement p;
    if (!same_record(p)) state.SkipWithError("the two placements differ");
    for (auto _ : state) benchmark::DoNotOptimize(p.native_place(Placement::kData, Placement::kData + 0x20, 0));
    count(state);
}
BENCHMARK(BM_NetworkCarsPlacementNativeRoadHeight);

}  // namespace
