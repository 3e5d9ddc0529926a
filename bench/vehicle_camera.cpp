// One race camera frame (car frames, view timers, eye placement with a
// blend running, shake, projection) over synthetic tables. The counter
// "share_60hz" is the fraction of a 60 Hz frame one camera frame takes.
#include <benchmark/benchmark.h>

#include "vehicle/race_camera.h"

#include <array>
#include <vector>

namespace {

using namespace velora::driving;

// Writes only the probe's y, so each query gets height 0 and the other fields stay as the caller
// left them.
void flat_ground(void*, CourseProbe& p) { p.y = 0.0f; }

void BM_RaceCameraFrame(benchmark::State& state) {
    std::array<std::uint8_t, 8192> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    std::vector<std::uint8_t> camera(kCameraWorkBytes), car(kCarWorkBytes);
    std::vector<std::uint8_t> es(kCameraEntriesBytes), e(kCameraEntriesBytes), ds(kDriverTableBytes),
        d(kDriverTableBytes), vs(kViewTableBytes), v(kViewTableBytes);
    Bytes entries(es.data(), es.size());
    // Only es is filled, through a view of its bytes; the other five tables go into
    // camera_init_484ee0 zeroed.
    for (std::size_t i = 0; i < 31; ++i) {
        entries.putf(i * kCameraEntryBytes + 8, 5.0f);
        entries.putf(i * kCameraEntryBytes + 20, -4.0f);
        entries.putf(i * kCameraEntryBytes + 36, 0.87266463f);
    }
    PcCameraTables tables{Bytes(es.data(), es.size()), Bytes(ds.data(), ds.size()), Bytes(vs.data(), vs.size()),
                          Bytes(e.data(), e.size()),   Bytes(d.data(), d.size()),   Bytes(v.data(), v.size())};
    PcCameraDevice device;
    // Room is reserved before timing, since clearing a vector keeps its capacity and up to eight
    // entries then need no allocation in the loop.
    device.stores.reserve(8);
    device.slots.reserve(8);
    const PcCameraScreen screen{640.0f, 480.0f};
    const PcCameraBlend blend{};
    Bytes cam(camera.data(), camera.size());
    camera_init_484ee0(cam, stack, device, screen, blend, 0, tables);
    std::uint32_t seed = 1;
    PcRaceCameraInputs in;
    in.car = Bytes(car.data(), car.size());
    in.entries = tables.entries;
    in.drivers = tables.drivers;
    in.views = tables.views;
    in.course_query = &flat_ground;
    in.random_state = &seed;
    in.race_flag = 1;
    in.pull_back = 0.3f;
    PcCameraControl control;
    control.mode = 16;
    control.car = in.car;
    control.drivers = tables.drivers_source;
    control.race = &in;
    cam.sub(0x34A, 1).data[0] = 3;
    int frame = 0;
    for (auto _ : state) {
        // The post-increment makes frames 0, 30, 60 and so on take this branch, so the first
        // measured frame already has the save and both fields set. The cost is part of the timing,
        // spread over 30 frames.
        if (frame++ % 30 == 0) {
            race_camera_save_4833e0(cam, 30);
            cam.put32(0x378, 1);
            cam.puti(0x37C, 20);
        }
        device.stores.clear();
        device.slots.clear();
        benchmark::DoNotOptimize(camera_control_485fe0(cam, stack, device, screen, blend, control));
    }
    // The rate divides iterations / 60 by the elapsed seconds and kInvert takes the reciprocal,
    // leaving 60 times the seconds per frame. For example, 1000 frames in 0.01 s give 0.0006, or
    // 10 microseconds of a 16.67 ms frame.
    state.counters["share_60hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceCameraFrame);

}  // namespace
