// Seven LAN cars' control 0x4A60D0 a tick on the LAN contact course: the
// network-car set's control, its route step, progress and vector routines
// within the set (the motion channels in the bulk set until the set holds
// them), against the traffic's own rewrite that
// traffic_network_call answers, over the same cars. Reported: microseconds
// per tick and the tick's share of 16.67 ms; the ratio is the set's time
// over the rewrite's.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <string>

#include "support/synthetic_image.h"
#include "support/traffic_lan.h"
#include "traffic/traffic_wrappers.h"
#include "vehicle/course_surface.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network_cars/network_cars_set.h"

namespace {
namespace netcar_lan_control {

using velora::test_support::LanCars;
using namespace velora::platform;
using u32 = std::uint32_t;

struct Control {
    LanCars lan{8};
    u32 seed = 0;
    TranslatedModule module = network_cars_module(&lan.stack, &seed);
    // The motion channel routines the set does not hold yet run in the bulk
    // set, as the traffic's router runs them.
    PcCallService service = [this](const PcRaceCall& c) -> u32 {
        if (lan.answers.find(c.address) == lan.answers.end() && !network_cars_translated(c.address) &&
            bulk_translated(c.address))
            return bulk_call(lan.memory, service, c, &lan.stack, &seed, nullptr);
        // The rest as the product's network-car filter hands them to the
        // traffic: its control parts natively, everything else to the rig.
        return traffic_network_filter(lan.race, c);
    };
    u32 faults = 0;
    std::string first;

    Control() {
        std::string error;
        velora::test_support::ensure_default_synthetic_image(&error);
        lan.block(kGuestStackBase, kGuestStackSize);
        lan.block(0x89B560, 0x20);
        module.code_data = nullptr;
        // The world normal the set's run lookups ask, as the traffic's
        // router answers it from the same course world.
        lan.answers[0x43D390] = [this](const PcRaceCall& call) {
            const driving::CourseWorldTables tables = lan.course.tables();
            const u32 type = call.args[1] & 3;
            const driving::CourseVec3 n = driving::course_collision_world_normal(
                tables.lanes[type], static_cast<int>(call.args[0]), lan.stack,
                type == 0 ? tables.transform0 : tables.transform1);
            lan.putv(call.args[2], n.x, n.y, n.z);
            return 0u;
        };
    }
};

// A run that met a fault has failed with it, so a reported run met none.
void report(benchmark::State& state) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["us_per_tick"] =
        benchmark::Counter(runs * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["tick_share_60hz"] =
        benchmark::Counter(runs / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A fault ends the run as a failed benchmark: a figure of a control that
// stops part-way is not the control's.
void BM_NetworkCarsLanControlInSet(benchmark::State& state) {
    Control c;
    for (auto _ : state) {
        for (u32 k = 1; k < 8; ++k) {
            const u32 args[1] = {LanCars::work(k)};
            try {
                benchmark::DoNotOptimize(translated_call_list(c.lan.memory, c.service, c.module, 0x4A60D0, {}, args));
            } catch (const std::exception& e) {
                ++c.faults;
                c.first = e.what();
                break;
            }
        }
        c.lan.calls.clear();  // the rig's call log, which would grow each tick
        if (c.faults != 0) {
            state.SkipWithError(c.first.c_str());
            break;
        }
    }
    report(state);
}
BENCHMARK(BM_NetworkCarsLanControlInSet);

void BM_NetworkCarsLanControlNative(benchmark::State& state) {
    Control c;
    for (auto _ : state) {
        for (u32 k = 1; k < 8; ++k) {
            const u32 args[1] = {LanCars::work(k)};
            u32 result = 0;
            if (!traffic_network_call(c.lan.race, 0x4A60D0, 0, args, 1, result)) ++c.faults;
            benchmark::DoNotOptimize(result);
        }
        c.lan.calls.clear();
        if (c.faults != 0) {
            state.SkipWithError("the traffic's control refused a car");
            break;
        }
    }
    report(state);
}
BENCHMARK(BM_NetworkCarsLanControlNative);

}  // namespace netcar_lan_control
}  // namespace
