// The network set's ground query 0x43EB60 under the race camera's eye, by
// plane heights (256) and by the spline (1024), against the native query
// get_y_position_prog over the same lane tables of a small flat course;
// and the race camera's smoothed view 0x482F20 with its matrix stack,
// vector and angle routines and the renderer's view slot, the device's
// transform answered by the call service. Compare ns per call of the two
// ground queries (the ratio is translated over native); the view in us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "translated_rig.h"
#include "vehicle/course_surface.h"

namespace {

using namespace velora::platform;
namespace drv = velora::driving;
using u32 = std::uint32_t;

// Lays out a small flat course in guest memory at the addresses the translated ground query reads,
// then fills the native query's tables from the same addresses, so both sides answer for one
// course. translated() and native() put the same probe to their own side; the camera benchmark
// calls the view routine on the rig's memory directly. The mappings and module.pops are given raw
// pointers into the member vectors, so those vectors must not be resized once the constructor has
// run.
struct NetGroundRig : velora::bench::TranslatedRig {
    static constexpr u32 kLane = 0x0E000000, kGrid = 0x0E010000, kData = 0x0C000000, kCam = 0x0B700000;
    static constexpr u32 kDevice = 0x0B400000, kSetTransform = 0x400F00;
    // The lane block is cut at fixed offsets: 64-byte polygons from 0, 48-byte normal groups from
    // 0x400, the smaller tables from 0x800. Six polygons end at 0x180; more than 16 would run into
    // the normals. The run loop below is written for three rows of two and has to change with this
    // count.
    static constexpr u32 kPolygons = 6;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x300, 0);
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> pis = std::vector<std::uint8_t>(8, 0);
    std::vector<std::uint8_t> small = std::vector<std::uint8_t>(0x10, 0);
    std::vector<std::uint8_t> follow_ups = {0, 3, 3, 3, 3, 3, 1, 2, 2, 2};
    std::vector<TranslatedPops> pops;
    drv::CourseWorldTables world;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64);
    drv::PcMatrixStack stack{arena.data(), arena.size(), 64, 1, 64};
    drv::EasyLctPredictionState prediction;

    // Stores the float's bits low byte first, as x86 reads them: 0.5f is 0x3F000000 and becomes 00
    // 00 00 3F. The caller keeps at + 3 inside the vector.
    static void putf(std::vector<std::uint8_t>& b, u32 at, float v) {
        const u32 w = std::bit_cast<u32>(v);
        for (u32 i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
    }

    NetGroundRig() {
        block(0x780100, 0x160);
        block(0x89A560, 0x1010);
        block(0x89BD60, 0x10);
        block(0x95BF40, 0x2000);
        block(kData, 0x1000);
        block(kCam, 0x400);
        block(kDevice, 0x400);
        block(kLane, 0x10000);
        block(kGrid, 0x20000);
        block(0x7D2D00, 0x600);
        block(0x79F570, 0x10);
        block(0x82E7D0, 0x10);
        block(0x79FB40, 0x20);
        block(0x634B30, 0x10);
        block(0x67D94C, 8);
        block(0x5C1D40, 4);
        block(kGuestStackBase, kGuestStackSize);
        putf(image, 0x64, 0.5f);
        putf(image, 0x6C, 1.0f);
        putf(image, 0xB0, 2.0f);
        putf(image, 0xC8, 3.14159274f);
        putf(image, 0x244, 10.0f);
        putf(image, 0x2A4, 3.0f);
        // This constant is an eight-byte double, unlike the floats around it, so it is written
        // byte by byte and fills 0x2A8 to 0x2AF.
        const double floor = 0.0001;
        for (u32 i = 0; i < 8; ++i) image[0x2A8 + i] = static_cast<std::uint8_t>(std::bit_cast<std::uint64_t>(floor) >> (8 * i));
        memory.map_const(0x628000, image.data(), image.size());
        putf(course, 0x00, 3072.0f);
        putf(course, 0x04, 1.01f);
        putf(course, 0x08, -0.01f);
        putf(course, 0x0C, 1.001f);
        putf(course, 0x10, -0.001f);
        putf(course, 0x14, 1e-5f);
        putf(course, 0x1C, 3.4028235e38f);
        putf(course, 0x20, -0.1f);
        memory.map_const(0x599420, course.data(), course.size());
        putf(pis, 0, -3.14159274f);
        putf(pis, 4, 6.28318548f);
        memory.map_const(0x5A29D8, pis.data(), pis.size());
        memory.map_const(0x619A30, small.data(), small.size());
        memory.map_const(0x410FE0, follow_ups.data(), follow_ups.size());
        memory.putf(0x5C1D40, -3.0f);
        memory.putf(0x67D94C, 0.5f), memory.putf(0x67D950, 0.25f);
        // The guest matrix stack's base, top, count and limit. The top lies 0x40 bytes, one
        // matrix, above the base, which agrees with the count of 1. Room for 64 matrices is 0x1000
        // bytes and ends at 0x89B560, just where these four words begin.
        memory.put32(0x89B560, 0x89A560);
        memory.put32(0x89B564, 0x89A5A0);
        memory.put32(0x89B568, 1);
        memory.put32(0x89B56C, 64);
        // An identity with 100 in its last row, a lift of 100 in y for row vectors. The native
        // side takes both of its transforms from this one matrix.
        const float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 100, 0, 1};
        for (u32 i = 0; i < 16; ++i) memory.putf(0x7D2DA0 + 4 * i, lift[i]);
        // Two columns by three rows of 10 by 10 squares, at height 1 with normals straight up.
        // Polygon 3 has x0 = 10 and z0 = -10, so it spans x 10 to 20 and z -10 to 0, and the probe
        // at (15, -5) falls in its middle.
        for (u32 p = 0; p < kPolygons; ++p) {
            const float x0 = 10.0f * static_cast<float>(p % 2), z0 = -10.0f * static_cast<float>(p / 2);
            const float v[4][3] = {{x0, 1, z0}, {x0 + 10, 1, z0}, {x0 + 10, 1, z0 + 10}, {x0, 1, z0 + 10}};
            for (u32 i = 0; i < 4; ++i) {
                for (u32 j = 0; j < 3; ++j) memory.putf(kLane + 64 * p + 12 * i + 4 * j, v[i][j]);
                memory.putf(kLane + 0x400 + 48 * p + 12 * i + 4, 1.0f);
            }
            memory.put8(kLane + 0x800 + p, 1);
            // Each polygon's row, 0, 0, 1, 1, 2, 2, which is also the index of its run in the
            // table filled next.
            memory.put16(kLane + 0x900 + 2 * p, static_cast<std::uint16_t>(p / 2));
        }
        // A run is a pair of 16-bit polygon numbers: (0, 1), (2, 3), (4, 5).
        for (u32 r = 0; r < 3; ++r) {
            memory.put16(kLane + 0xA00 + 4 * r, static_cast<std::uint16_t>(2 * r));
            memory.put16(kLane + 0xA00 + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
        }
        memory.put32(kLane + 0xB00 + 8, kPolygons);
        memory.put32(kLane + 0xB00 + 12, kPolygons);
        memory.put16(kLane + 0xC00 + 16, kPolygons);
        for (u32 p = 0; p < kPolygons; ++p) memory.put16(kLane + 0xC00 + 18 + 2 * p, static_cast<std::uint16_t>(p));
        // Every cell names the same list, so any position finds all six polygons. Counted in
        // 16-bit words, 8 is byte 16 of the area lists, where the count was stored just above.
        for (u32 cell = 0; cell < 65536; ++cell) memory.put16(kGrid + 2 * cell, 8);
        memory.put32(0x780100, kLane + 0x800);
        memory.put32(0x780110, kLane);
        memory.put32(0x780120, kLane + 0x400);
        memory.put32(0x780140, kLane + 0xB00);
        memory.put32(0x7801E8, kGrid);
        memory.put32(0x7801F8, kLane + 0xC00);
        memory.put32(0x780218, kLane + 0xA00);
        memory.put32(0x780228, kLane + 0x900);
        memory.put32(0x780238, 3);

        // The camera record and the device the view reaches.
        memory.put32(0x79F574, kCam);
        memory.putf(0x634B34, 0.5f);
        memory.put32(0x89BD60, kDevice);
        // The device's first word leads to its method table, and byte 176 is slot 44 of four-byte
        // entries. The view's call through that slot arrives at kSetTransform, which the service
        // answers.
        memory.put32(kDevice, kDevice + 0x100);
        memory.put32(kDevice + 0x100 + 176, kSetTransform);
        memory.putf(kCam + 248, 3), memory.putf(kCam + 252, 8), memory.putf(kCam + 256, -6);
        memory.putf(kCam + 912, 3), memory.putf(kCam + 916, 8), memory.putf(kCam + 920, -7);
        memory.putf(kCam + 296, 0.1f), memory.putf(kCam + 300, 1.0f);

        // The set's own table is copied without its zero end mark, so that one more routine can be
        // added: kSetTransform, which takes 12 bytes, three words, off the stack.
        for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p) pops.push_back(*p);
        pops.push_back({kSetTransform, 12});
        std::sort(pops.begin(), pops.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        // The end mark goes in after the sort; sorted along with the rest, address 0 would come
        // first and end the table at once.
        pops.push_back({0, 0});
        module.functions = network_functions;
        module.pops = pops.data();
        service = [](const PcRaceCall&) -> u32 { return 0; };

        drv::CourseCollisionTables& lane = world.lanes[0];
        lane.header = memory.bytes(kLane + 0xB00, 64);
        lane.length_table = memory.bytes(kLane + 0x900, 2 * kPolygons);
        lane.run_table = memory.bytes(kLane + 0xA00, 12);
        lane.run_count = 3;
        lane.run_flag_b = 1;
        lane.kind_table = memory.bytes(kLane + 0x800, kPolygons);
        lane.polygon_table = memory.bytes(kLane, 64 * kPolygons);
        lane.normal_table = memory.bytes(kLane + 0x400, 48 * kPolygons);
        lane.area_lists = memory.bytes(kLane + 0xC00, 0x100);
        lane.valid = 1;
        world.grids[0] = memory.bytes(kGrid, 0x20000);
        world.valid[0] = 1;
        world.transform0 = memory.bytes(0x7D2DA0, 64);
        world.transform1 = memory.bytes(0x7D2DA0, 64);
        // Must equal the two floats stored at 0x67D94C and 0x67D950, or the two queries work from
        // different scales.
        world.scale = {0.5f, 0.25f};
    }
    // The probe is written afresh for each call because the query leaves its height in the middle
    // word, kData + 4. The return value is the routine's own result, not that height, so a caller
    // wanting the height reads it from memory.
    u32 translated(u32 method) {
        memory.putf(kData, 15.0f), memory.putf(kData + 4, 150.0f), memory.putf(kData + 8, -5.0f);
        const u32 args[5] = {method, kData, kData + 0x10, kData + 0x14, kData + 0x18};
        return translated_call_list(memory, service, module, 0x43EB60, {}, args);
    }
    // The probe is a local, so each call starts from y = 150 and guest kData is left alone; the
    // return value is the height found.
    float native(u32 method) {
        drv::CourseWorldQuery query{world, stack, prediction};
        drv::CourseProbe probe{15.0f, 150.0f, -5.0f};
        u32 polygon = 0, run = 0, mask = 0;
        drv::get_y_position_prog(query, method, probe, &polygon, &run, &mask);
        return probe.y;
    }
};

// An inverted rate is elapsed time over iterations: 1,000,000 calls in 0.25 s come to 250 ns each.
void net_ground_count(benchmark::State& state) {
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void net_ground_translated(benchmark::State& state, u32 method) {
    NetGroundRig rig;
    rig.translated(method);
    // Compares bit patterns, so even a last-place rounding difference stops the run. It has to
    // follow a translated call, which leaves the height in kData + 4; once the error is set, the
    // loop below does not iterate.
    if (rig.memory.u32(NetGroundRig::kData + 4) != std::bit_cast<u32>(rig.native(method)))
        state.SkipWithError("the two ground queries differ");
    for (auto _ : state) benchmark::DoNotOptimize(rig.translated(method));
    net_ground_count(state);
}
void net_ground_native(benchmark::State& state, u32 method) {
    NetGroundRig rig;
    for (auto _ : state) benchmark::DoNotOptimize(rig.native(method));
    net_ground_count(state);
}

void BM_NetGroundQueryPlaneTranslated(benchmark::State& s) { net_ground_translated(s, 256); }
void BM_NetGroundQueryPlaneNative(benchmark::State& s) { net_ground_native(s, 256); }
void BM_NetGroundQuerySplineTranslated(benchmark::State& s) { net_ground_translated(s, 1024); }
void BM_NetGroundQuerySplineNative(benchmark::State& s) { net_ground_native(s, 1024); }
BENCHMARK(BM_NetGroundQueryPlaneTranslated);
BENCHMARK(BM_NetGroundQueryPlaneNative);
BENCHMARK(BM_NetGroundQuerySplineTranslated);
BENCHMARK(BM_NetGroundQuerySplineNative);

void BM_NetRaceCameraView(benchmark::State& state) {
    NetGroundRig rig;
    for (auto _ : state) {
        // The view is called without arguments and finds its camera through the pointer at
        // 0x79F574. The two writes after it put the matrix stack back to one matrix, so each pass
        // starts from the constructor's state.
        translated_call_list(rig.memory, rig.service, rig.module, 0x482F20, {}, {});
        rig.memory.put32(0x89B564, 0x89A5A0);
        rig.memory.put32(0x89B568, 1);
    }
    // Dividing the count by a million before inverting gives microseconds: 1,000,000 calls in 2 s
    // give 2.
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NetRaceCameraView);

}  // namespace
