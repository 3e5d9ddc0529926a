// The race effects' display entry on the software device through a scene
// renderer: screen billboards, screen quads, lines, camera billboards and a
// tyre-mark ring drawn at 640 x 480 and kept as 64 x 48 averages of 10 x 10
// blocks.
#include "d3d9/golden_compare.h"
#include "d3d9/pc_soft_device.h"
#include "effects/native_race_effects.h"
#include "effects/particles.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace velora::test_support {
namespace {

using namespace platform::particles;
using platform::PcRaceMemory;

void world_vertex(PcRaceMemory& m, std::uint32_t at, float x, float y, float z, std::uint32_t colour) {
    m.putf(at, x);
    m.putf(at + 4, y);
    m.putf(at + 8, z);
    m.put32(at + 12, colour);
    m.putf(at + 16, 0.0f);
    m.putf(at + 20, 0.0f);
}

TEST(EffectsDisplayGolden, AllKindsOnTheSoftwareDevice) {
    SyntheticImage image;
    place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;

    platform::PcSoftD3D9Device device(640, 480);
    const std::uint32_t viewport[6] = {0, 0, 640, 480, 0, 0x3F800000u};
    device.set_viewport(viewport);
    platform::PcSceneRenderer renderer(device);
    auto c = std::make_unique<platform::NativeRuntimeContext>();
    c->effects.renderer_lights = renderer.environment.bytes.data();
    c->effects.renderer_globals_8a8c18 = reinterpret_cast<std::uint8_t*>(&renderer.globals.w(0x8A8C18));
    const std::array<float, 16> unit{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    renderer.globals.put_matrix(0x95D860, unit);
    renderer.globals.put_matrix(0x95D8A0, unit);

    platform::race_effects_map_memory(*c, true);
    PcRaceMemory& m = c->effects.memory;
    m.put32(kDisplaySwitch, 1);
    m.putf(0x74F7BC, 1000.0f);
    m.putf(0x74F7C8, 4.0f);
    m.put32(0x74F7C4, 2);
    // The screen-quad template's rhw and texture coordinates come from the
    // particle data.
    for (std::uint32_t v = 0; v < 4; ++v) m.putf(kQuadTemplate + 28 * v + 12, 1.0f);
    m.put32(kDrawTable + 0, 0x418CF0);
    m.put32(kDrawTable + 4, 0x418590);
    m.put32(kDrawTable + 8, 0x41A520);
    m.put32(kDrawTable + 12, 0x419210);

    auto emitter = [&](std::uint32_t k, std::uint32_t slot, std::uint32_t array, std::uint32_t count) {
        const std::uint32_t e = emitter_address(k);
        m.put32(e + em::kFlags, 0x80000000u | slot);
        m.put32(e + em::kArray, array);
        m.put32(e + em::kCount, count);
        m.put32(e + em::kSrcBlend, 5);
        m.put32(e + em::kDestBlend, 6);
        return e;
    };
    // Screen billboards: three sized squares down the left.
    std::uint32_t e = emitter(1, 0, 0x8FA340, 3);
    m.putf(e + em::kSize, 1.0f);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint32_t p = 0x8FA340 + 80 * i;
        m.put32(p, 0x80000000u);
        m.putf(p + 4, -0.85f);
        m.putf(p + 8, 0.8f - 0.3f * static_cast<float>(i));
        m.putf(p + 12, 0.5f);
        m.put32(p + 56, 0xFF000000u | (0xE0u << (8 * i)));
        m.putf(p + 60, 0.04f + 0.02f * static_cast<float>(i));
    }
    // Screen quads: the emitter's colour, a row along the top.
    e = emitter(2, 1, 0x90EB10, 4);
    m.putf(e + em::kSize, 0.03f);
    m.put32(e + em::kColour, 0xC0FFFF00u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t p = 0x90EB10 + 32 * i;
        m.put32(p, 0x80000000u);
        m.putf(p + 4, -0.6f + 0.12f * static_cast<float>(i));
        m.putf(p + 8, 0.85f);
        m.putf(p + 12, 0.5f);
    }
    // Lines: five sparks with their velocity, coloured by the first.
    emitter(3, 2, 0x9183D8, 5);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::uint32_t p = 0x9183D8 + 80 * i;
        m.put32(p, 0x80000000u);
        m.putf(p + 4, 0.1f + 0.1f * static_cast<float>(i));
        m.putf(p + 8, -0.1f);
        m.putf(p + 12, 0.5f);
        m.putf(p + 16, 0.02f);
        m.putf(p + 20, 0.08f);
        m.put32(p + 56, 0xFFFFFFFFu);
    }
    // Camera billboards: two quads with four corner colours each.
    e = emitter(4, 3, 0x922018, 2);
    m.putf(e + em::kSize, 1.0f);
    m.putf(0x61000000 + 320, 1.0f);
    m.putf(0x61000000 + 340, 1.0f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t p = 0x922018 + 92 * i;
        m.put32(p, 0x80000000u);
        m.putf(p + 4, 0.35f + 0.35f * static_cast<float>(i));
        m.putf(p + 8, 0.45f);
        m.putf(p + 12, 0.5f);
        m.putf(p + 32, 0.12f);
        const std::uint32_t corners[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
        for (std::uint32_t k = 0; k < 4; ++k) m.put32(p + 36 + 4 * k, corners[k]);
    }
    // A tyre-mark ring of two quads along the bottom.
    const std::uint32_t ring = 0x819638;
    m.put32(kTireMarks + 8, 2);
    m.put32(kTireMarks + 12, ring);
    for (std::uint32_t q = 0; q < 2; ++q) {
        const float x0 = -0.7f + 0.7f * static_cast<float>(q), x1 = x0 + 0.6f;
        const std::uint32_t colour = q == 0 ? 0xA0404040u : 0xA0808080u;
        const std::uint32_t base = ring + 144 * q;
        world_vertex(m, base, x0, -0.9f, 0.5f, colour);
        world_vertex(m, base + 24, x0, -0.6f, 0.5f, colour);
        world_vertex(m, base + 48, x1, -0.9f, 0.5f, colour);
        world_vertex(m, base + 72, x1, -0.9f, 0.5f, colour);
        world_vertex(m, base + 96, x0, -0.6f, 0.5f, colour);
        world_vertex(m, base + 120, x1, -0.6f, 0.5f, colour);
    }

    // The two renderer words each restore resets through the display's service.
    renderer.globals.w(0x89EDE0) = 5;
    renderer.globals.w(0x89EDE8) = 6;
    // The camera position the view slot keeps: the display sets only the
    // world slot, so the position stays.
    const float camera[3] = {1.5f, -2.0f, 3.25f};
    for (std::uint32_t i = 0; i < 3; ++i) renderer.globals.w(0x95DC50 + 4 * i) = std::bit_cast<std::uint32_t>(camera[i]);
    device.clear(1 | 2, 0xFF203040u, 1.0f, 0);
    const std::size_t errors = device.errors().size();
    ASSERT_TRUE(platform::native_race_effects_display(*c, 0x41BD10, renderer));
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(renderer.globals.w(0x95DC50 + 4 * i), std::bit_cast<std::uint32_t>(camera[i])) << i;
    EXPECT_TRUE(c->effects.particle_message.empty()) << c->effects.particle_message;
    EXPECT_EQ(c->effects.displays, 1u);
    EXPECT_EQ(device.errors().size(), errors) << device.errors().back();
    // The display build's own rows: the renderer globals copied from
    // 0x95D860 and the screen half-size pair, read-only, after the map.
    const auto& regions = m.regions();
    ASSERT_GE(regions.size(), 2u);
    const auto& copy = regions[regions.size() - 2];
    const auto& pair = regions.back();
    EXPECT_EQ(copy.base, 0x95D860u);
    EXPECT_EQ(copy.length, 576u);
    EXPECT_TRUE(copy.writable);
    EXPECT_EQ(pair.base, 0x740C8Cu);
    EXPECT_EQ(pair.length, 8u);
    EXPECT_FALSE(pair.writable);
    EXPECT_EQ(m.f32(0x740C90), 480.0f);
    EXPECT_EQ(m.u32(0x95D860 + 4 * 5), renderer.globals.w(0x95D860 + 4 * 5));
    EXPECT_EQ(m.u32(kPixelShader), renderer.pixel_shader_95af9c());
    EXPECT_EQ(renderer.globals.w(0x89EDE0), 0u);
    EXPECT_EQ(renderer.globals.w(0x89EDE8), 0u);
    EXPECT_EQ(m.u32(kDrawnCounts + 4), 3u);
    EXPECT_EQ(m.u32(kDrawnCounts + 8), 4u);
    EXPECT_EQ(m.u32(kDrawnCounts + 12), 5u);
    EXPECT_EQ(m.u32(kDrawnCounts + 16), 2u);

    const std::vector<std::uint8_t>& colour = device.colour_buffer();
    ASSERT_EQ(colour.size(), 640u * 480u * 4u);
    std::vector<std::uint8_t> small(64 * 48 * 4);
    for (std::uint32_t by = 0; by < 48; ++by)
        for (std::uint32_t bx = 0; bx < 64; ++bx)
            for (std::uint32_t ch = 0; ch < 4; ++ch) {
                std::uint32_t sum = 0;
                for (std::uint32_t y = 0; y < 10; ++y)
                    for (std::uint32_t x = 0; x < 10; ++x)
                        sum += colour[4 * ((by * 10 + y) * 640 + bx * 10 + x) + ch];
                small[4 * (by * 64 + bx) + ch] = static_cast<std::uint8_t>((sum + 50) / 100);
            }
    compare_with_golden_image("effects", "particle_display", small, 64, 48);
}

// A draw routine no part answers: the display's own service refuses it,
// the fault is latched under the display's address with its prefix, the
// device gets back every reference the save took, and later displays are
// claimed without running.
TEST(EffectsDisplayEntry, AFaultLatchesTheDisplayAndRestoresTheDevice) {
    SyntheticImage image;
    place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    auto c = std::make_unique<platform::NativeRuntimeContext>();
    EXPECT_FALSE(platform::native_race_effects_display(*c, 0x41BC60, renderer));
    EXPECT_EQ(c->effects.memory.count(), 0u);

    platform::race_effects_map_memory(*c, true);
    PcRaceMemory& m = c->effects.memory;
    m.put32(kDisplaySwitch, 1);
    m.put32(kDrawTable + 4, 0x41ABCD);
    m.put32(emitter_address(2) + em::kFlags, 0x80000001u);
    renderer.pixel_shader_95af9c();  // made once, by the first display
    const std::uint32_t live = device.live_objects();
    const std::int64_t offset = renderer.matrix_stack.offset;
    const std::int32_t depth = renderer.matrix_stack.depth;

    EXPECT_TRUE(platform::native_race_effects_display(*c, 0x41BD10, renderer));
    EXPECT_EQ(c->effects.particle_fault, 0x41BD10u);
    EXPECT_EQ(c->effects.particle_message, "display: PC callee 0041abcd is not ported natively");
    EXPECT_EQ(c->effects.unported[0x41ABCD], 1u);
    EXPECT_EQ(c->effects.displays, 0u);
    EXPECT_EQ(device.live_objects(), live);
    EXPECT_EQ(renderer.matrix_stack.offset, offset);
    EXPECT_EQ(renderer.matrix_stack.depth, depth);

    EXPECT_TRUE(platform::native_race_effects_display(*c, 0x41BD10, renderer));
    EXPECT_EQ(c->effects.unported[0x41ABCD], 1u);
}

}  // namespace
}  // namespace velora::test_support
