// One live step of the PC vehicle control: a configured car on four road
// contacts with its pose set, so every stage runs (contacts, suspension,
// tyre load, the physics tick and the chassis). The state is put back to
// the same mid-drive snapshot every 64 steps, outside the timing, so the
// car never leaves the ground it stands on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "install/driving_data.h"
#include "install/pc_vehicle_control.h"
#include "tests/support/pack_writers_exe.h"

namespace {

using namespace velora::platform;

void put_row(DrivingDataPack& pack, std::uint32_t row, float value) {
    std::memcpy(pack.arena.data() + 4 * (19 * row + velora::test_support::kWellFormedCarColumn), &value, 4);
}

DrivingDataPack bench_pack() {
    const velora::test_support::DrivingPlan plan = velora::test_support::default_driving_plan();
    DrivingDataPack pack;
    pack.arena = plan.arena;
    pack.selectors = plan.selectors;
    for (std::vector<std::uint8_t>* t : {&pack.drivetrain_a, &pack.drivetrain_b}) {
        t->assign(648, 0);
        velora::driving::Bytes v(t->data(), t->size());
        v.putf(0, 0.1f);
        v.putf(4, 1.0f);
        for (std::size_t i = 8; i + 4 <= v.size; i += 4) v.putf(i, 320.0f - static_cast<float>(i) * 0.1f);
    }
    pack.drivetrain_c.assign(1024, 0);
    velora::driving::Bytes brake(pack.drivetrain_c.data(), pack.drivetrain_c.size());
    for (std::size_t i = 0; i < 256; ++i) brake.putf(4 * i, static_cast<float>(i) / 255.0f);
    put_row(pack, 0, 1200.0f);
    for (std::uint32_t axle = 0; axle < 2; ++axle) {
        put_row(pack, 14 + axle, 0.15f);
        put_row(pack, 16 + axle, 0.05f);
        put_row(pack, 18 + axle, 0.3f);
        put_row(pack, 22 + axle, 40.0f);
        put_row(pack, 24 + axle, 5.0f);
    }
    return pack;
}

void BM_PcVehicleControlLiveStep(benchmark::State& state) {
    const DrivingDataPack pack = bench_pack();
    auto snapshot = std::make_unique<PcVehicleControlState>();
    if (!configure_pc_vehicle_control(*snapshot, pack, 5, 0)) {
        state.SkipWithError("configuration refused");
        return;
    }
    VehicleRoadContactFrame frame;
    for (std::uint32_t i = 0; i < 4; ++i) frame.wheels[i].hit = 1;
    frame.hit_flags = 15;
    frame.hit_count = 4;
    frame.valid = 1;
    set_pc_vehicle_road_contacts(*snapshot, frame);
    set_pc_vehicle_world_pose(*snapshot, {0.0f, 0.0f, 0.0f}, 0.0f, true);
    const PcVehicleControlInput input{10, 150, 0, 0, 0};
    for (int i = 0; i < 30; ++i) {
        step_pc_vehicle_control(*snapshot, input);
        set_pc_vehicle_world_position(*snapshot, {0.0f, 0.0f, 0.0f});
    }
    auto live = std::make_unique<PcVehicleControlState>(*snapshot);
    std::uint32_t n = 0;
    for (auto _ : state) {
        if (++n % 64 == 0) {
            state.PauseTiming();
            *live = *snapshot;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(step_pc_vehicle_control(*live, input));
    }
    state.counters["chassis_steps"] = live->counters.chassis_steps;
}
BENCHMARK(BM_PcVehicleControlLiveStep);

}  // namespace
