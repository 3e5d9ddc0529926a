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
#include "tests/vehicle/pc_drive_pack.h"

namespace {

using namespace velora::platform;

void BM_PcVehicleControlLiveStep(benchmark::State& state) {
    const DrivingDataPack pack = velora::test_vehicle::pc_drive_pack();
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
