// A runtime context with the synthetic image installed and the race
// effects' map built over it, a matrix stack, and a call service that
// records what it is asked and answers from a table.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "effects/native_race_effects.h"
#include "effects/particles.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace velora::test_support {

using platform::PcRaceCall;
using platform::PcRaceContext;
using platform::PcRaceMemory;

inline std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

struct EffectsFixture : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> c = std::make_unique<platform::NativeRuntimeContext>();
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 32);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 32};
    std::vector<PcRaceCall> calls;
    std::map<std::uint32_t, std::uint32_t> answers;
    std::unique_ptr<PcRaceContext> run;
    std::unique_ptr<platform::PcParticleContext> pc;

    // The image a test runs over; a fixture may install another.
    virtual bool install_image(std::string* error) { return install_default_synthetic_image(error); }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(install_image(&error)) << error;
        driving::service_hole_reset_for_tests();
        std::array<float, 16> unit{};
        for (int i = 0; i < 4; ++i) unit[5 * i] = 1.0f;
        std::memcpy(arena.data(), unit.data(), 64);
    }

    // The scene renderer's light tables, which the families read the scene
    // light colour from; attached by tests that run family requests.
    std::vector<std::uint8_t> lights = std::vector<std::uint8_t>(2400);
    void attach_lights() { c->effects.renderer_lights = lights.data(); }

    // Builds the map and a particle context over it whose service records.
    PcRaceMemory& build(bool particles = true) {
        platform::race_effects_map_memory(*c, particles);
        run.reset(new PcRaceContext{c->effects.memory, stack, {}});
        run->service = [this](const PcRaceCall& call) {
            calls.push_back(call);
            const auto it = answers.find(call.address);
            return it == answers.end() ? 0u : it->second;
        };
        pc.reset(new platform::PcParticleContext{*run, &c->frontend.random_seed, nullptr});
        return c->effects.memory;
    }
    PcRaceMemory& m() { return c->effects.memory; }

    // Extra blocks a test maps after the build (later mappings win).
    std::vector<std::vector<std::uint8_t>> extra;
    std::uint32_t map_block(std::uint32_t guest, std::size_t length) {
        extra.emplace_back(length);
        m().map(guest, extra.back().data(), length);
        return guest;
    }

    void put_matrix(std::uint32_t guest, const std::array<float, 16>& matrix) {
        for (std::uint32_t i = 0; i < 16; ++i) m().putf(guest + 4 * i, matrix[i]);
    }
    static std::array<float, 16> identity() {
        std::array<float, 16> u{};
        for (int i = 0; i < 4; ++i) u[5 * i] = 1.0f;
        return u;
    }
};

}  // namespace velora::test_support
