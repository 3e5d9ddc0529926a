// A full particle pool through one frame: the race effects' map build, the
// particle control (the car parameters and every particle of the eleven
// emitters) and the display of every emitter on a device that keeps its
// states and discards its draws. Reported as us_per_frame with its share of
// a 16.67 ms frame, and the map build alone as us_per_build.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "effects/native_race_effects.h"
#include "effects/particle_device.h"
#include "effects/particles.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using namespace velora::platform::particles;

class DiscardingDevice : public PcParticleDevice {
public:
    std::array<std::uint32_t, 256> render{};
    std::array<std::uint32_t, 8> textures{};
    std::uint64_t vertices = 0;

    std::uint32_t get_render_state(std::uint32_t s) override { return render[s & 255]; }
    void set_render_state(std::uint32_t s, std::uint32_t v) override { render[s & 255] = v; }
    std::uint32_t get_texture(std::uint32_t s) override { return textures[s & 7]; }
    void set_texture(std::uint32_t s, std::uint32_t t) override { textures[s & 7] = t; }
    std::uint32_t get_texture_stage_state(std::uint32_t, std::uint32_t) override { return 0; }
    void set_texture_stage_state(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    std::uint32_t get_sampler_state(std::uint32_t, std::uint32_t) override { return 0; }
    void set_sampler_state(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void set_transform(std::uint32_t, const float*) override {}
    void draw_primitive_up(std::uint32_t, std::uint32_t count, const std::uint8_t*, std::uint32_t) override {
        vertices += count;
    }
    void set_fvf(std::uint32_t) override {}
    void set_vertex_shader(std::uint32_t) override {}
    void set_pixel_shader(std::uint32_t) override {}
    void release(std::uint32_t) override {}
};

struct Pool {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 32> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 32};
    std::array<std::uint8_t, 576> view{};
    std::array<std::uint8_t, 8> screen{};
    DiscardingDevice device;

    Pool() {
        static const bool installed = velora::test_support::install_default_synthetic_image();
        if (!installed) throw std::runtime_error("no synthetic image");
        const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(arena.data(), unit, 64);
        std::memcpy(view.data(), unit, 64);
        std::memcpy(view.data() + 64, unit, 64);
        const float pair[2] = {640.0f, 480.0f};
        std::memcpy(screen.data(), pair, 8);
        context->mode.current = 16;
        context->events.slots[8].flags = 2;
        race_effects_map_memory(*context, true);
        PcRaceMemory& m = context->effects.memory;
        // The player car's wheels.
        for (std::uint32_t k = 0; k < 4; ++k) m.put32(0x82EA38 + 4 * k, 0x82EB00 + 240 * k);
        std::memcpy(context->frontend.g_7804b0.data() + 176, unit, 64);
        // The draw routines by family: debris quads, camera billboards,
        // spark lines and texture-cell points.
        m.put32(kDrawTable + 8, 0x418910);
        m.put32(kDrawTable + 12, 0x419210);
        m.put32(kDrawTable + 20, 0x41A520);
        m.put32(kDrawTable + 24, 0x41AE40);
        m.put32(0x74F7C4, 2);
        m.put32(kDisplaySwitch, 1);
        m.putf(0x74F7BC, 100.0f);
        struct Row {
            std::uint32_t count, array, stride, slot;
        };
        const Row rows[11] = {{0, 0, 0, 0},          {256, 0x8FA340, 80, 2}, {256, 0x90EB10, 80, 2},
                              {500, 0x9183D8, 80, 5}, {512, 0x922018, 92, 3}, {256, 0x92E848, 92, 3},
                              {64, 0x913B10, 92, 3},  {8, 0x954750, 92, 3},   {1024, 0x904B10, 40, 6},
                              {2048, 0x940750, 40, 6}, {1024, 0x9366D8, 40, 6}};
        for (std::uint32_t k = 1; k < 11; ++k) {
            const std::uint32_t e = emitter_address(k);
            m.put32(e + em::kFlags, 0x80000000u | rows[k].slot);
            m.put32(e + em::kCount, rows[k].count);
            m.put32(e + em::kArray, rows[k].array);
            m.put32(e + em::kStride, rows[k].stride);
            m.putf(e + em::kSize, 0.5f);
            m.put32(e + em::kTextureCount, 1);
            m.put32(e + em::kTextureTable, kGlobals);
            for (std::uint32_t i = 0; i < rows[k].count; ++i) {
                const std::uint32_t p = rows[k].array + rows[k].stride * i;
                m.put32(p, 0x80000000u);
                m.putf(p + 4, static_cast<float>(i % 32) - 16.0f);
                m.putf(p + 8, 1.0f);
                m.putf(p + 12, 5.0f + static_cast<float>(i % 7));
                m.put32(p + 28, 0x41D330);  // a family's control routine: answered by the service
                if (rows[k].stride >= 64) m.putf(p + 60, 0.25f);
                if (rows[k].stride >= 92) m.putf(p + 32, 0.25f);
            }
        }
    }

    void control() {
        race_effects_map_memory(*context, true);
        PcRaceContext run{context->effects.memory, stack, [](const PcRaceCall&) { return 0u; }};
        PcParticleContext pc{run, &context->frontend.random_seed, nullptr};
        particles_control_41bc60(pc);
    }
    void display() {
        race_effects_map_memory(*context, true);
        PcRaceMemory& m = context->effects.memory;
        m.map(0x95D860, view.data(), view.size());
        m.map_const(0x740C8C, screen.data(), screen.size());
        PcRaceContext run{m, stack, [](const PcRaceCall&) { return 0u; }};
        PcParticleContext pc{run, &context->frontend.random_seed, &device};
        particles_display_41bd10(pc);
    }
};

void BM_ParticleFrame(benchmark::State& state) {
    Pool pool;
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pool.control();
        pool.display();
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["share_of_16_67ms"] = per / 16670.0;
    state.counters["vertices_per_frame"] = frames != 0 ? static_cast<double>(pool.device.vertices) / frames : 0.0;
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_EffectsMapBuild(benchmark::State& state) {
    Pool pool;
    std::uint64_t builds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        race_effects_map_memory(*pool.context, true);
        benchmark::DoNotOptimize(pool.context->effects.memory.count());
        ++builds;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_build"] = builds != 0 ? us / static_cast<double>(builds) : 0.0;
}
BENCHMARK(BM_EffectsMapBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
