// One whole frame of the scene renderer, nine passes, on a device that
// records its calls: course passes active with every layer flag, the
// environment applied each time it changes, forty running event slots
// drawn in passes 3 and 5 to 8, an end routine per pass, and every hook
// answering false (so each display and leaf lands in the missing maps).
// The counter frame_share is the CPU time of one frame as a fraction of a
// 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "render/pc_scene_renderer.h"
#include "runtime/event_control.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;

// Counts what the frame asks of the device, with no allocation.
class RecordingDevice : public velora::test_support::KeepingRenderDevice {
public:
    std::uint64_t clears = 0, viewports = 0, targets = 0, states = 0, releases = 0;
    void clear(std::uint32_t, std::uint32_t, float, std::uint32_t) override { ++clears; }
    void set_viewport(const std::uint32_t words[6]) override {
        ++viewports;
        PcD3D9Device::set_viewport(words);
    }
    void set_render_target(std::uint32_t, std::uint32_t) override { ++targets; }
    void set_depth_stencil_surface(std::uint32_t) override { ++targets; }
    void set_render_state(std::uint32_t state, std::uint32_t value) override {
        ++states;
        KeepingRenderDevice::set_render_state(state, value);
    }
    void release(std::uint32_t handle) override {
        ++releases;
        KeepingRenderDevice::release(handle);
    }
};

struct FrameRig {
    RecordingDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    std::unique_ptr<velora::driving::PcEventControlState> events =
        std::make_unique<velora::driving::PcEventControlState>();

    std::string error;

    FrameRig() {
        velora::test_support::install_renderer_start_words();
        try {
            renderer = std::make_unique<PcSceneRenderer>(device);
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        PcSceneRenderer& r = *renderer;
        r.leaf_call = [](std::uint32_t, std::uint32_t) { return false; };
        r.area_display = [](std::uint32_t, std::uint32_t, std::uint32_t) { return false; };
        r.cars_display = [](std::uint32_t, std::uint32_t) { return false; };
        r.robots_display = [](std::uint32_t, std::uint32_t) { return false; };
        r.effects_display = [](std::uint32_t) { return false; };
        r.race_manager_display = [](std::uint32_t) { return false; };
        r.hud_display = [](std::uint32_t) { return false; };
        r.breadcrumb = [](const char*, std::uint32_t) {};
        r.pass_end_routine = [](std::uint32_t p) { return 0x510000u + p; };
        r.race_end_value = [] { return 0u; };
        r.course_pass_state = [](std::uint32_t& work, std::uint32_t& flags) {
            work = 0x1000;
            flags = 0xF;
        };
        events->slots[386].flags = 2;
        events->slots[387].flags = 2;
        for (std::uint32_t i = 0; i < 40; ++i) {
            auto& s = events->slots[20 + 5 * i];
            s.flags = velora::driving::kEventRunning;
            s.display_scene = 0x1E8;  // passes 3, 5, 6, 7, 8
            s.display = 0x600000 + i;
            s.argument = 0x100000 + 0x100 * i;
        }
    }
};

void BM_FrameNinePassesUnanswered(benchmark::State& state) {
    FrameRig rig;
    if (!rig.renderer) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    try {
        rig.renderer->render_frame(*rig.events, 16);  // warm: the missing maps hold every key
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        rig.renderer->render_frame(*rig.events, 16);
        benchmark::DoNotOptimize(rig.renderer->frames_rendered);
    }
    const std::uint64_t frames = static_cast<std::uint64_t>(state.iterations()) + 1;
    if (rig.renderer->frames_rendered != frames || rig.device.clears != frames ||
        rig.renderer->missing_displays.size() != 40 || rig.renderer->missing_displays.at(0x600000) != 5 * frames)
        state.SkipWithError("the frame did not draw every pass");
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameNinePassesUnanswered);

}  // namespace
