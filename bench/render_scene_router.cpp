// The scene renderer's per-frame camera event: 0x485FE0 offered to the
// router, the shared views asked for, the race camera run (mode 10) and its
// device replayed on a device that keeps states and draws nothing; then the
// environment control of a race mode (0x44A890, the owner update over empty
// lists). The counter "share_60hz" is the fraction of a 60 Hz frame that
// the two events take.
#include <benchmark/benchmark.h>

#include "render/pc_scene_renderer.h"
#include "runtime/event_control.h"
#include "support/render_fixture.h"
#include "vehicle/car_initialisers.h"
#include "vehicle/pc_scene_router.h"

#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

void BM_SceneCameraAndEnvironmentEvents(benchmark::State& state) {
    velora::test_support::install_renderer_start_words();
    static std::vector<std::uint8_t> entries(1612), drivers(1080), views(21600);
    EmbeddedCameraTable5b4a30 = entries.data();
    EmbeddedCameraTable5ba4e0 = drivers.data();
    EmbeddedCameraTable5b5080 = views.data();

    velora::test_support::KeepingRenderDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    try {
        renderer = std::make_unique<PcSceneRenderer>(device);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<std::uint8_t> car(4336), camera(1024);
    renderer->car_camera_views = [&](Bytes& c, Bytes& v) {
        c = Bytes(car.data(), car.size());
        v = Bytes(camera.data(), camera.size());
        return true;
    };
    velora::driving::PcEventControlState events;
    renderer->event_state = &events;
    pc_scene_invoke(*renderer, 0x484EE0, 0, 0, 10, 0);

    for (auto _ : state) {
        benchmark::DoNotOptimize(pc_scene_invoke(*renderer, 0x485FE0, 0, 0, 10, 0));
        benchmark::DoNotOptimize(pc_scene_invoke(*renderer, 0x44A890, 0, 0, 16, 0));
    }
    if (renderer->camera_faults != 0 || renderer->environment_faults != 0)
        state.SkipWithError(renderer->last_fault.c_str());
    state.counters["share_60hz"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneCameraAndEnvironmentEvents);

}  // namespace
