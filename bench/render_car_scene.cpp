// One frame of the synthetic car on a device that records its calls and
// rasterises nothing: the race car display (its draw list built, played
// back, the body and four wheels walked, queued and flushed, the shadow
// volume cast and the darkening) and the headlight display, then the alpha
// flush. Car model 0's layout names a box of bank 1 for its body and wheels
// and its first shadow mesh. frame_share is the CPU time of one such frame
// as a fraction of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "runtime/event_control.h"
#include "support/pmt_bank_writer.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;
namespace ts = velora::test_support;
using velora::driving::Bytes;

class RecordingCarDevice : public ts::KeepingRenderDevice {
public:
    std::uint64_t unindexed = 0;
    std::uint32_t buffer_size(std::uint32_t buffer) override {
        const auto found = buffers.find(buffer);
        return found == buffers.end() ? 0u : static_cast<std::uint32_t>(found->second.size());
    }
    void draw_primitive_up(std::uint32_t, std::uint32_t, const void*, std::uint32_t) override { ++unindexed; }
};

std::vector<std::uint8_t> box_bank() {
    ts::PmtBankPlan plan;
    plan.objects.push_back(ts::pmt_cube_object());
    return ts::write_pmt(plan);
}

struct CarRig {
    RecordingCarDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    std::unique_ptr<velora::driving::PcEventControlState> events =
        std::make_unique<velora::driving::PcEventControlState>();
    std::vector<std::uint8_t> layouts = std::vector<std::uint8_t>(kVehicleLayoutBytes * kVehicleLayoutCount, 0xFF);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> physical = std::vector<std::uint8_t>(2304, 0);
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(1024, 0);
    std::string error;

    CarRig() {
        ts::install_renderer_start_words();
        ts::put_stand_in_render_word(0x623E38, 0xFFFE0101);  // the shadow volume's vertex shader
        ts::put_stand_in_render_word(0x623E3C, 0x0000FFFF);

        // Model 0: a box for the body, each wheel and the first shadow.
        Bytes layout(layouts.data(), kVehicleLayoutBytes);
        for (std::size_t o : {0u, 8u}) layout.put32(o, 0x10000);
        for (std::size_t w = 0; w < 4; ++w) {
            layout.put32(136 + 32 * w, 0x10000);
            layout.putf(136 + 32 * w + 16, w % 2 ? 0.8f : -0.8f);
        }
        EmbeddedVehicleLayouts = layouts.data();

        try {
            renderer = std::make_unique<PcSceneRenderer>(device);
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        PcSceneRenderer& r = *renderer;
        for (std::uint32_t bank : {1u, 187u})
            if (!r.load_bank(bank, box_bank(), error)) return;
        r.car_camera_views = [this](Bytes& c, Bytes& k) {
            c = Bytes(car.data(), car.size());
            k = Bytes(camera.data(), camera.size());
            return true;
        };
        r.physical_work_view = [this](Bytes& p) {
            p = Bytes(physical.data(), physical.size());
            return true;
        };
        r.headlight_input = [] { return 0x77u; };
        r.event_state = events.get();
        events->slots[8].flags = 2;
        r.car_shadows = 1;
        r.render_view.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        r.render_view.projection[3] = 1.0f;
        r.render_view.near_distance = 0.5f;
        r.render_view.far_distance = 1000.0f;
        r.environment.view().putf(160 + 68, 0.3f);
        r.environment.view().putf(160 + 72, -1.0f);

        Bytes c(car.data(), car.size());
        c.put32(4, (1u << 14) | 0x900u);
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, -10, 1};
        const float body[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (std::size_t i = 0; i < 16; ++i) {
            c.putf(176 + 4 * i, world[i]);
            c.putf(240 + 4 * i, body[i]);
        }
        for (std::size_t w = 0; w < 4; ++w) c.putf(304 + 12 * w, w % 2 ? 0.8f : -0.8f);
        c.putf(88, 1.0f);
        c.puti(3740, 1);
        if (!r.shadow_alloc(c)) error = "shadow model: " + r.last_shadow_fault;
    }
    ~CarRig() { EmbeddedVehicleLayouts = nullptr; }

    void frame() {
        renderer->display_race_car();
        renderer->display_headlight_49f400();
        renderer->flush_alpha();
    }
};

void BM_CarSceneFrame(benchmark::State& state) {
    CarRig rig;
    if (!rig.renderer || !rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    try {
        rig.frame();  // warm: the list, the queues and the shadow shader exist
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const std::uint64_t draws_before = rig.device.draws;
    for (auto _ : state) {
        rig.frame();
        benchmark::DoNotOptimize(rig.renderer->race_car_displays);
    }
    const std::uint64_t frames = static_cast<std::uint64_t>(state.iterations()) + 1;
    PcSceneRenderer& r = *rig.renderer;
    if (r.race_car_displays != frames || r.headlight_draws != frames || r.shadow_volumes != frames ||
        rig.device.draws == draws_before || r.shadow_faults != 0)
        state.SkipWithError("the frame did not draw the whole car");
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CarSceneFrame);

}  // namespace
