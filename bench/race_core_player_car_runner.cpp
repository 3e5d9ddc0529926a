// One run of the player car's control entry (0x4A8330) mid-drive: the car
// configured from the drive pack on the test course, 120 ticks behind it.
// "share_60hz" is the fraction of a 60 Hz frame one run takes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "install/pc_vehicle_control.h"
#include "race/race_core.h"
#include "race_core/race_accessors.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/support/course_builder.h"
#include "tests/vehicle/pc_drive_pack.h"

namespace {

using namespace velora::platform;

// Prepares a whole runtime context around one configured car, lets it run until it is under way,
// then times further runs of the same control entry. The image has to be installed first, and the
// vehicle configured before its records are copied into the context. The timed runs carry on from
// the warm-up and from each other, with no reset between them.
void BM_PlayerCarControl(benchmark::State& state) {
    velora::test_support::SyntheticImage image;
    // Eight pointers to blocks 64 bytes apart, 0x603000 to 0x6031C0, written before the bytes are
    // installed below.
    for (std::uint32_t k = 0; k < 8; ++k) image.put32(0x5E0EE0 + 4 * k, 0x603000 + 64 * k);
    std::string error;
    if (!velora::test_support::replace_synthetic_image(image.bytes, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The context keeps a pointer to this pack, so it is declared first and destroyed last.
    const DrivingDataPack pack = velora::test_vehicle::pc_drive_pack();
    auto vehicle = std::make_unique<PcVehicleControlState>();
    if (!configure_pc_vehicle_control(*vehicle, pack, 5, 0)) {
        state.SkipWithError("vehicle not configured");
        return;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& c = *context;
    velora::test_support::CourseWorldFixture course;
    course.admit(0, velora::test_support::flat_and_sloped_lane());
    c.game_mode.world = std::move(course.world);
    c.game_mode.driving_data = &pack;
    c.frontend.g_7804b0 = vehicle->car;
    c.frontend.g_82e7f0 = vehicle->physical;
    c.car_events.vehicle_data = vehicle->parameters;
    // Has to follow the copy of the car record above, which would overwrite it.
    velora::driving::Bytes(c.frontend.g_7804b0.data(), 4336).putf(0x1C, -4.0f);
    c.mode.current = 16;
    c.frontend.event.race_variant = 1;
    race_set_time_44fe30(c.race.manager.state, 60 * 60 * 3);
    c.race.car_world.input.analog.current.accel = 120;
    std::array<std::uint8_t, 64 * 16> arena{};
    const float one = 1.0f;
    // Byte offsets 0, 20, 40 and 60 are the diagonal, so the stack's first matrix is the identity.
    for (int i = 0; i < 4; ++i) std::memcpy(arena.data() + 4 * (5 * i), &one, 4);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    for (int i = 0; i < 120; ++i) race_player_car_control_4a8330(c, stack);
    for (auto _ : state) {
        benchmark::DoNotOptimize(race_player_car_control_4a8330(c, stack));
        benchmark::ClobberMemory();
    }
    // The inverted rate is time over iterations times a frame's length: 100 microseconds a run
    // reads as about 0.006.
    state.counters["share_60hz"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.0166667,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayerCarControl);

}  // namespace
