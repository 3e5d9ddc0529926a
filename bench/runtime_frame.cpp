// The per-tick work of the native runtime: one event-control pass over the
// 410 slots, one frame step through a host that answers every call, and a
// category lookup.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/bytes.h"
#include "install/category_files.h"
#include "runtime/event_control.h"
#include "runtime/native_runtime.h"

namespace {

using namespace velora::driving;

// Times three separate pieces of runtime work: an event-control pass, a frame step and a category
// lookup. The first two reach their host through callbacks that only add to a counter, so the user
// pointer in each services struct must point to a 64-bit count.
void count_call(void* user, u32, u32, u32) { ++*static_cast<std::uint64_t*>(user); }

void BM_EventControlPass(benchmark::State& state) {
    auto events = std::make_unique<PcEventControlState>();
    auto descriptors = std::make_unique<PcEventDescriptors>();
    auto routines = std::make_unique<PcRoutineDescriptors>();
    for (u32 i = 0; i < kRoutineDescriptorCount; ++i) (*routines)[i] = {0x500001 + i, 0x600001 + i, 0, 0, 0};
    // Fills every eighth slot, 52 of the 410; the fifth field wraps at 128, so slot 136 gets 8.
    for (u32 i = 0; i < kEventSlotCount; i += 8) (*descriptors)[i] = {i, i, 0, 1, i % 128, 0};
    // Runs once, after both tables are filled; later passes carry on from the state the previous
    // one left.
    init_event_control_440bf0(*events, *descriptors, *routines);
    std::uint64_t calls = 0;
    PcEventServices services{&calls, count_call, nullptr};
    for (auto _ : state) {
        event_control_43fab0(*events, services);
        benchmark::DoNotOptimize(calls);
    }
}
BENCHMARK(BM_EventControlPass);

u32 host_call(void* user, u32, const u32*, std::size_t) {
    ++*static_cast<std::uint64_t*>(user);
    return 0;
}

void BM_FrameStepOneTick(benchmark::State& state) {
    std::uint64_t calls = 0;
    PcRuntimeFrameServices417c7b services{&calls, host_call, nullptr, nullptr, nullptr, nullptr};
    // Kept across iterations, so each step continues from the last one's state.
    PcRuntimeFrameState417c7b frame;
    for (auto _ : state) benchmark::DoNotOptimize(runtime_frame_step_417c7b(frame, services));
}
BENCHMARK(BM_FrameStepOneTick);

void BM_CategoryLookup(benchmark::State& state) {
    // 256 categories with ascending hashes, records after the table.
    const std::uint32_t count = 256;
    // The parts are an 8-byte head, 3072 bytes of table, a 12-byte gap and 1024 bytes of records:
    // 4116 in all.
    std::vector<std::uint8_t> file(8 + 12 * count + 12 + 4 * count, 0);
    auto put = [&](std::size_t o, std::uint32_t v) { Bytes::store32(file.data() + o, v); };
    put(0, count);
    const std::uint32_t target = runtime_category_hash_4f1260("csc_data_cvt_course");
    for (std::uint32_t i = 0; i < count; ++i) {
        // The order stays ascending only while the name's hash lies between 199 and 0xF00000C9, so
        // check this when changing the name.
        const std::uint32_t hash = i == 200 ? target : (i < 200 ? i : 0xF0000000u + i);
        put(8 + 12 * i, hash);
        put(8 + 12 * i + 4, 1);
        // Offset from the start of the file: entry 200 points to 3092 + 800 = 3892.
        put(8 + 12 * i + 8, 8 + 12 * count + 12 + 4 * i);
    }
    PcRelocCategoryBlobR077 view;
    course_reloc_blob_open_r077(file.data(), file.size(), view);
    for (auto _ : state) benchmark::DoNotOptimize(runtime_category_records_4f1a90("csc_data_cvt_course", view));
}
BENCHMARK(BM_CategoryLookup);

}  // namespace
