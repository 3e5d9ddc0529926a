// One physics tick of a complete car mid-drive (first-step transients
// behind it), and the earlier steps it contains, each timed alone. The counter
// "share_8_cars_60hz" is the fraction of a 60 Hz frame that eight cars'
// ticks take (8 t / 16.67 ms).
#include <benchmark/benchmark.h>

#include "tests/vehicle/sample_car.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;
using velora::test_vehicle::CarBlocks;

DrivingControlInputs inputs() {
    DrivingControlInputs in;
    in.running_resistance = velora::test_vehicle::kGameRunningResistance;
    in.copy_scale = 1.0f;
    return in;
}

void mid_drive(CarBlocks& c) {
    velora::test_vehicle::make_sample_car(c);
    c.cw().put32(car::accelerator, 200);
    c.cw().put32(car::clutch, 255);
    c.cw().put32(car::speed, 40);
    for (int i = 0; i < 120; ++i) driving_control(c.cw(), c.pw(), c.pv(), c.tables(), inputs());
}

void BM_DrivingControl(benchmark::State& state) {
    CarBlocks c;
    mid_drive(c);
    const DrivingControlInputs in = inputs();
    const Bytes cw = c.cw(), pw = c.pw(), pv = c.pv();
    const Tables t = c.tables();
    for (auto _ : state) {
        driving_control(cw, pw, pv, t, in);
        benchmark::ClobberMemory();
    }
    state.counters["share_8_cars_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0166667 / 8.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrivingControl);

// The steering, kinematics, gearbox, engine, suspension and copy steps
// that the tick contains, timed alone on the same car.
void BM_SteeringAndTyreKinematics(benchmark::State& state) {
    CarBlocks c;
    mid_drive(c);
    for (auto _ : state) {
        tire_velocity(c.pw());
        steering_operation(c.cw(), c.pw(), c.pv());
        toe_angle(c.cw(), c.pw(), c.pv(), 0);
        tire_direction(c.cw(), c.pw());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SteeringAndTyreKinematics);

void BM_GearboxAndEngine(benchmark::State& state) {
    CarBlocks c;
    mid_drive(c);
    const Tables t = c.tables();
    for (auto _ : state) {
        auto_transmission(c.cw(), c.pv());
        accel_operation(c.cw(), c.pw(), c.pv());
        auto_clutch_control(c.cw(), c.pw(), c.pv());
        engine_torque(c.cw(), c.pv(), t);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GearboxAndEngine);

void BM_SuspensionAndLoad(benchmark::State& state) {
    CarBlocks c;
    mid_drive(c);
    for (auto _ : state) {
        suspension_force(c.pw(), c.pv(), velora::test_vehicle::kGameSuspension);
        tire_load(c.cw(), c.pw(), c.pv(), velora::test_vehicle::kGameSuspension);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SuspensionAndLoad);

void BM_CopyPhysicalWork(benchmark::State& state) {
    CarBlocks c;
    mid_drive(c);
    for (auto _ : state) {
        copy_physical_work(c.cw(), c.pw(), 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPhysicalWork);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
