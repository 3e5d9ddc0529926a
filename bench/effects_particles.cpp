// A busy race frame of the particle systems: the player car slides on
// gravel, grass and water while it scrapes and backfires, course-side puffs
// rise ahead, and the texture-cell effects A and B get births of their own
// every frame, so that every family emits and runs. One frame is the race
// effects' map build, the particle control (car parameters, every request,
// every particle of the eleven emitters) and the display of every emitter
// on a device that keeps its states and discards its draws. Reported as
// us_per_frame with its share of a 16.67 ms frame, and the map build alone
// as us_per_build.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/native_race_effects.h"
#include "effects/particle_device.h"
#include "effects/particles.h"
#include "race/race_area_manager.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "../tests/effects/race_tuning.h"

namespace {

using namespace velora::platform;
using namespace velora::platform::particles;
using namespace velora::test_support;

class DiscardingDevice : public PcParticleDevice {
public:
    std::array<std::uint32_t, 256> render{};
    std::array<std::uint32_t, 8> textures{};
    std::uint64_t primitives = 0;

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
        primitives += count;
    }
    void set_fvf(std::uint32_t) override {}
    void set_vertex_shader(std::uint32_t) override {}
    void set_pixel_shader(std::uint32_t) override {}
    void release(std::uint32_t) override {}
};

struct BusyRace {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 32> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 32};
    std::array<std::uint8_t, 576> view{};
    std::array<std::uint8_t, 8> screen{};
    std::vector<std::uint8_t> lights = std::vector<std::uint8_t>(2400);
    std::vector<std::uint8_t> car_data = std::vector<std::uint8_t>(6144);
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(64);
    SyntheticBank bank{42};
    DiscardingDevice device;
    int frame = 0;

    BusyRace() {
        const bool installed = ensure_default_synthetic_image();
        if (!installed) throw std::runtime_error("no synthetic image");
        const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(arena.data(), unit, 64);
        std::memcpy(view.data(), unit, 64);
        std::memcpy(view.data() + 64, unit, 64);
        const float pair[2] = {640.0f, 480.0f};
        std::memcpy(screen.data(), pair, 8);
        NativeRuntimeContext& c = *context;
        c.mode.current = 16;
        c.events.slots[8].flags = 2;
        c.effects.renderer_lights = lights.data();
        c.model_bank = [this](std::uint32_t n) -> PcPmtResources* { return n == 87 ? &bank.r : nullptr; };
        native_race_area_memory(c).map(kCarData, car_data.data(), car_data.size());
        native_race_area_memory(c).map(0x7FF80000, course.data(), course.size());
        race_effects_map_memory(c, true);
        PcRaceMemory& m = c.effects.memory;
        tune_particle_race(m);
        place_particle_car(m, lights.data());
        m.put8(kCamera + 0x34A, 0);  // no scrape sound: it needs the frontend's sprite banks
        m.put32(0x7D2DF4, 7);        // an area of course-side puffs
        // A course of three sections up to index 1000.
        m.put32(0x7FF80000 + 12, 3);
        m.put16(0x7FF80010 + 4, 1000);
        run([](PcParticleContext& pc) { particles_init_41bbf0(pc); }, false);
        for (std::uint32_t e : {emitter_address(8), emitter_address(9)}) m.put32(e + em::kThreshold, 0x7FFF);
        // Warm up until the pools are busy.
        for (int i = 0; i < 240; ++i) control();
    }

    // A run over a fresh map with a service that answers the course's road
    // points and the texture level description.
    template <typename F>
    void run(F&& body, bool display) {
        NativeRuntimeContext& c = *context;
        race_effects_map_memory(c, true);
        PcRaceMemory& m = c.effects.memory;
        m.put32(0x780140, 0x7FF80000);
        m.put32(0x780228, 0x7FF80010);
        if (display) {
            m.map(0x95D860, view.data(), view.size());
            m.map_const(0x740C8C, screen.data(), screen.size());
        }
        PcRaceContext race{m, stack, {}};
        race.service = [&m](const PcRaceCall& call) -> std::uint32_t {
            if (call.address == 0x43E3B0) {
                // The course runs along -z; index i lies i/10 ahead of the car.
                const float ahead = 0.1f * static_cast<float>(m.u16(call.args[1] + 8) % 64);
                m.putf(call.args[0] + 8, 0.0f);
                m.putf(call.args[0] + 12, 0.0f);
                m.putf(call.args[0] + 16, m.f32(kWork + 28) - ahead);
            } else if (call.address == 0x10000044) {
                m.put32(call.args[2] + 24, 16);
                m.put32(call.args[2] + 28, 16);
            }
            return 0;
        };
        PcParticleContext pc{race, &c.frontend.random_seed, display ? &device : nullptr};
        body(pc);
    }

    // The car slides through every surface at once, scrapes and backfires.
    void script() {
        PcRaceMemory& m = context->effects.memory;
        const float z = -0.2f * static_cast<float>(frame);
        race_tuning::matrix(m, kWork + 176, 0.0f, 0.0f, z);
        race_tuning::vec(m, kWork + 20, 0.0f, 0.0f, z);
        race_tuning::vec(m, kWork + 32, 0.0f, 0.0f, -0.2f);
        m.putf(kWork + 452, 1.0f);
        for (std::uint32_t k = 0; k < 4; ++k) {
            m.put32(kWork + 588 + 4 * k, 0x2 | 0x200000 | 0x4 | 0x80);
            m.putf(0x82EB00 + 240 * k + 224, -0.25f);
            m.putf(0x82EB00 + 240 * k + 228, 0.5f);
        }
        m.put32(0x82EE60, 0xF0000000u);
        m.put32(kWork + 0x2A8, 0x20);
        m.put8(kWork + 662, 1);
        m.put32(kWork + 72, 6500);
        m.put32(kWork + 52, 255);
        m.put16(kWork + 100, static_cast<std::uint16_t>(10 * (frame % 90)));
        race_tuning::vec(m, kCamera + 212, 0.0f, 0.0f, z);
        race_tuning::vec(m, kCamera + 248, 0.0f, 3.0f, z + 10.0f);
        race_tuning::vec(m, kCamera + 260, 0.0f, 0.0f, z);
        context->frame.presented = static_cast<std::uint32_t>(frame);
    }

    void control() {
        script();
        ++frame;
        run(
            [](PcParticleContext& pc) {
                particles_control_41bc60(pc);
                // What emits into effects A and B lies outside the race
                // effects: four births each a frame stand for it.
                for (std::uint32_t k : {8u, 9u})
                    for (int i = 0; i < 4; ++i) particles_born_418350(pc, particles_get_work_418420(pc, k));
            },
            false);
    }
    void display() {
        run([](PcParticleContext& pc) { particles_display_41bd10(pc); }, true);
    }
    std::uint32_t live() {
        std::uint32_t n = 0;
        for (std::uint32_t k = 0; k < kEmitterCount; ++k)
            n += context->effects.memory.u32(emitter_address(k) + em::kLive);
        return n;
    }
};

void BM_ParticleFrame(benchmark::State& state) {
    BusyRace race;
    std::uint64_t frames = 0;
    const std::uint64_t primitives = race.device.primitives;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        race.control();
        race.display();
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["us_per_frame"] = per;
    state.counters["share_of_16_67ms"] = per / 16670.0;
    state.counters["live_particles"] = race.live();
    for (std::uint32_t k = 1; k < kEmitterCount; ++k)
        state.counters["live_" + std::to_string(k)] = race.context->effects.memory.u32(emitter_address(k) + em::kLive);
    state.counters["primitives_per_frame"] =
        frames != 0 ? static_cast<double>(race.device.primitives - primitives) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

// The two halves of the frame alone: the control (requests and every
// particle's step) and the display (every emitter's vertices).
void BM_ParticleControl(benchmark::State& state) {
    BusyRace race;
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        race.control();
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_control"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_ParticleControl)->Unit(benchmark::kMicrosecond);

void BM_ParticleDisplay(benchmark::State& state) {
    BusyRace race;
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        race.display();
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_display"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_ParticleDisplay)->Unit(benchmark::kMicrosecond);

void BM_EffectsMapBuild(benchmark::State& state) {
    BusyRace race;
    std::uint64_t builds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        race_effects_map_memory(*race.context, true);
        benchmark::DoNotOptimize(race.context->effects.memory.count());
        ++builds;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_build"] = builds != 0 ? us / static_cast<double>(builds) : 0.0;
}
BENCHMARK(BM_EffectsMapBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
