// The goal: one frame of the camera override walking a 30-record script and
// sampling 20 motion channels of four keys (us_per_frame), and one frame of
// the car at the goal (0x475720) in the goal pose, its save answered
// (us_per_frame).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "race_core/pas_save.h"
#include "race_core/player_car_control.h"
#include "race_end/goal_camera.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

// Backs a sparse address space with zeroed buffers. The map is given raw pointers into the
// vectors, so a block must not be resized once mapped, and owned has to live as long as memory is
// used.
struct Blocks {
    std::vector<std::vector<std::uint8_t>> owned;
    PcRaceMemory memory;
    void block(u32 address, std::size_t length) {
        owned.emplace_back(length, 0);
        memory.map(address, owned.back().data(), length);
    }
};

void BM_GoalOverrideFrame(benchmark::State& state) {
    Blocks b;
    // Room for the twelve blocks below, so the outer vector does not reallocate while they are
    // added.
    b.owned.reserve(16);
    b.block(kOverride, 48);
    b.block(kScriptTable, 144);
    b.block(0x651758, 8240);
    b.block(0x5E61A0, 336);
    b.block(0x6BB3C8, 0x1000);
    b.block(0x799D18, 4);
    b.block(0x7804B0, 4336);
    b.block(0x79F574, 4);
    b.block(0x79FE10, 1024);
    b.block(0x780258, 4);
    b.block(0x78026C, 4);
    b.block(0x82E7F0, 2304);
    PcRaceMemory& m = b.memory;
    // These cells hold addresses, not data: each one points at another mapped block, and a routine
    // that follows it needs both the cell and its target mapped.
    m.put32(0x799D18, 0x7804B0);
    m.put32(0x79F574, 0x79FE10);
    m.put32(kScriptTable, 0x651758);
    for (u32 i = 0; i < 30; ++i) {
        const u32 at = 0x651758 + kScriptRecordBytes * i;
        m.put32(at, 8);
        // The frame value written in the loop stays between 0 and 179, far below 30000.
        m.put16(at + 36, 30000);  // pending, never due
    }
    // Record 30 sits right behind the thirty pending ones and differs in both fields, 31 and
    // 0x8000 in place of 8 and 30000.
    m.put32(0x651758 + kScriptRecordBytes * 30, 31);
    m.put16(0x651758 + kScriptRecordBytes * 30 + 36, 0x8000);
    m.put32(kMotionTable, 0x6BB3C8);
    m.putf(kMotionTable + 4, 1e9f);
    // Each channel has an 8-byte header with its key count and the address of its keys. Twenty
    // headers take 160 bytes, so keys starting at 0x100 do not overlap them; at 64 bytes a channel
    // they end at 0x600, inside the 0x1000 block.
    for (u32 i = 0; i < 20; ++i) {
        m.put16(0x6BB3C8 + 8 * i, 4);
        m.put32(0x6BB3C8 + 8 * i + 4, 0x6BB3C8 + 0x100 + 64 * i);
        for (u32 k = 0; k < 4; ++k) {
            const u32 key = 0x6BB3C8 + 0x100 + 64 * i + 16 * k;
            m.putf(key, static_cast<float>(k));
            // Varies by channel and key, so neighbouring keys differ by 0.5: channel 2, key 3
            // gives 5 * 0.5 + 10 = 12.5.
            m.putf(key + 4, static_cast<float>(i + k) * 0.5f + 10.0f);
            m.putf(key + 8, 0.25f);
            m.putf(key + 12, -0.25f);
        }
    }
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext race{m, stack, [](const PcRaceCall&) { return 0u; }};
    // Called once the script and motion tables are in place and before the clock starts, so only
    // the per-frame control is timed.
    goal_camera_4871a0(race, 0);
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Sweeps 0 to 179 and starts over, written before the control so that each step sees its
        // own frame value.
        m.putf(kOverride + 32, static_cast<float>(frames % 180));
        camera_override_control_4874a0(race);
        benchmark::DoNotOptimize(m.u32(kOverride + 44));
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_frame"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_GoalOverrideFrame);

void BM_GoalCarFrame(benchmark::State& state) {
    struct Service {
        PcRaceMemory memory;
        // A plain function pointer cannot capture, so the Service's address travels as the integer
        // user and is cast back here. Only 0x4755C0 does any work; calls to other addresses return
        // at once.
        static void call(std::uint64_t user, u32 address, u32) {
            auto& s = *reinterpret_cast<Service*>(static_cast<std::uintptr_t>(user));
            if (address == 0x4755C0) pas_save_4755c0(s.memory, 0x7804B0);
        }
    } service;
    std::vector<std::uint8_t> car(4336), physical(2304), inputs(196);
    // The same bytes are also passed directly to the control below, so the save, which goes
    // through the mapped address, and the control work on one car record.
    service.memory.map(0x7804B0, car.data(), car.size());
    inputs[0] = 15;  // the goal pose
    using velora::driving::Bytes;
    // Four adjacent 244-byte windows, at 600, 844, 1088 and 1332; the last ends at 1576, inside
    // the 2304-byte buffer.
    const Bytes wheels[4] = {Bytes(physical.data() + 600, 244), Bytes(physical.data() + 844, 244),
                             Bytes(physical.data() + 1088, 244), Bytes(physical.data() + 1332, 244)};
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        velora::driving::pas_pl_car_ctrl_475720(Bytes(car.data(), car.size()), wheels,
                                                Bytes(inputs.data(), inputs.size()),
                                                {reinterpret_cast<std::uintptr_t>(&service), &Service::call});
        benchmark::DoNotOptimize(car.data());
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // The guard keeps a run without iterations from dividing by zero.
    state.counters["us_per_frame"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_GoalCarFrame);

}  // namespace
