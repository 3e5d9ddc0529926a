// Render targets and depth-stencil surfaces bound by exchanging arrays,
// both clears and the viewport of the software device.
#include "d3d9/pc_soft_device.h"

#include <gtest/gtest.h>

#include <cstring>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::platform::PcSoftD3D9Device;
using Device = PcSoftD3D9Device;

std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::array<std::uint32_t, 6> viewport(Device& d) {
    std::array<std::uint32_t, 6> v{};
    d.get_viewport(v.data());
    return v;
}

// Reaches the table the way a subclass can, to take a level's pixel array
// away from its texture.
struct OpenDevice : Device {
    using Device::Device;
    Object& entry(std::uint32_t handle) { return objects_[handle - 1]; }
};

TEST(SoftTargets, OwnTargetOnAFreshDeviceOnlyResetsTheViewport) {
    Device d(64, 32);
    d.set_viewport(1, 2, 3, 4, 0.5f, 0.6f);
    const auto* colour = d.colour_buffer().data();
    d.set_render_target(0, Device::kOwnColour);
    EXPECT_EQ(viewport(d), (std::array<std::uint32_t, 6>{0, 0, 64, 32, bits(0.0f), bits(1.0f)}));
    EXPECT_EQ(d.colour_buffer().data(), colour);
    EXPECT_EQ(d.colour_target(), Device::kOwnColour);
    EXPECT_TRUE(d.errors().empty());
}

TEST(SoftTargets, ALevelDrawnAsTargetKeepsItsPixelsAfterUnbinding) {
    Device d(16, 16);
    d.clear(1, 0xFF0A0B0Cu, 1.0f, 0);
    const std::vector<std::uint8_t> own_before = d.colour_buffer();
    const std::uint32_t t = d.create_texture(256, 256, 1, 0, 21, 0);
    const std::uint32_t s = d.get_surface_level(t, 0);
    const std::uint8_t* level_array = d.object(t)->rgba[0][0].data();
    d.set_render_target(0, s);
    EXPECT_EQ(d.colour_buffer().data(), level_array);  // exchanged, not copied
    EXPECT_EQ(d.target_width(), 256u);
    EXPECT_EQ(viewport(d)[2], 256u);
    EXPECT_EQ(d.object(s)->refs, 2u);
    const std::uint32_t got = d.get_render_target(0);
    EXPECT_EQ(got, s);
    EXPECT_EQ(d.object(s)->refs, 3u);
    d.release(got);
    EXPECT_EQ(d.get_render_target(1), 0u);

    d.clear(1, 0x80FF0000u, 1.0f, 0);
    d.set_render_target(0, Device::kOwnColour);
    EXPECT_EQ(d.object(s)->refs, 1u);
    const auto& level = d.object(t)->rgba[0][0];
    EXPECT_EQ(level.data(), level_array);
    ASSERT_EQ(level.size(), 256u * 256 * 4);
    for (std::size_t i = 0; i < level.size(); i += 4) {
        ASSERT_EQ((std::array<std::uint8_t, 4>{level[i], level[i + 1], level[i + 2], level[i + 3]}),
                  (std::array<std::uint8_t, 4>{255, 0, 0, 128}))
            << i;
    }
    EXPECT_EQ(d.colour_buffer(), own_before);
    EXPECT_EQ(d.target_width(), 16u);

    // From one level straight to another: the first gets its pixels back.
    const std::uint32_t s1 = d.get_surface_level(d.create_texture(8, 8, 1, 0, 22, 0), 0);
    d.set_render_target(0, s);
    d.set_render_target(0, s1);
    EXPECT_EQ(d.object(t)->rgba[0][0].data(), level_array);
    EXPECT_EQ(d.target_width(), 8u);
}

// An upload into a level whose arrays are gone, or from a surface whose
// format has no pixel size or whose bytes fall a pixel short, converts
// nothing and reads and writes nothing; a level size of a texture without
// faces is none.
TEST(SoftTargets, AnUploadThatCannotHoldItsPixelsConvertsNothing) {
    enum class Break { nothing, faces, levels, format, bytes };
    const struct {
        const char* what;
        Break broken;
    } cases[] = {
        {"whole", Break::nothing},
        {"the texture's arrays gone", Break::faces},
        {"the face's level arrays gone", Break::levels},
        {"a surface format without a pixel size", Break::format},
        {"the surface's bytes a pixel short", Break::bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDevice d(8, 8);
        const std::uint32_t t = d.create_texture(2, 1, 1, 0, 21, 0);
        const std::uint32_t s = d.get_surface_level(t, 0);
        std::uint32_t pitch = 0;
        auto* bytes = static_cast<std::uint8_t*>(d.lock_rect(s, pitch));
        ASSERT_NE(bytes, nullptr);
        const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(bytes, pixels, sizeof pixels);
        if (c.broken == Break::faces) d.entry(t).rgba.clear();
        if (c.broken == Break::levels) d.entry(t).rgba[0].clear();
        if (c.broken == Break::format) d.entry(s).format = 0;
        if (c.broken == Break::bytes) d.entry(s).bytes.resize(4);
        d.unlock_rect(s);
        const auto& rgba = d.object(t)->rgba;
        if (c.broken == Break::faces || c.broken == Break::levels) {
            EXPECT_TRUE(c.broken == Break::faces ? rgba.empty() : rgba[0].empty());
            continue;
        }
        const std::vector<std::uint8_t> converted = {3, 2, 1, 4, 7, 6, 5, 8};
        EXPECT_EQ(rgba[0][0], c.broken == Break::nothing ? converted : std::vector<std::uint8_t>(8, 0));
    }
    OpenDevice d(8, 8);
    const std::uint32_t t = d.create_texture(4, 2, 2, 0, 21, 0);
    std::uint32_t width = 9, height = 9;
    ASSERT_TRUE(d.texture_level_size(t, 1, width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    d.entry(t).texture.faces.clear();
    EXPECT_FALSE(d.texture_level_size(t, 0, width, height));
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
}

// A caller releasing the bound target's surface, or its texture, once too
// often frees it while bound: going back to the own target then swaps
// nothing into the freed object and takes the own pixels back unharmed.
TEST(SoftTargets, ATargetFreedWhileBoundIsNotSwappedBackInto) {
    for (const bool texture_freed : {false, true}) {
        SCOPED_TRACE(texture_freed ? "the texture released once too often" : "the surface released once too often");
        OpenDevice d(4, 2);
        d.clear(1, 0xFF102030u, 1.0f, 0);
        const std::uint32_t t = d.create_texture(2, 2, 1, 1, 21, 0);
        const std::uint32_t s = d.get_surface_level(t, 0);
        d.set_render_target(0, s);
        ASSERT_EQ(d.colour_target(), s);
        // Each is held twice: by its maker and by the surface or the binding.
        d.release(texture_freed ? t : s);
        d.release(texture_freed ? t : s);
        ASSERT_EQ(d.object(texture_freed ? t : s)->refs, 0u);
        d.set_render_target(0, Device::kOwnColour);
        EXPECT_EQ(d.colour_target(), Device::kOwnColour);
        EXPECT_TRUE(d.errors().empty());
        std::vector<std::uint8_t> own;
        for (int i = 0; i < 8; ++i) own.insert(own.end(), {0x10, 0x20, 0x30, 0xFF});
        EXPECT_EQ(d.colour_buffer(), own);
        EXPECT_EQ(viewport(d)[2], 4u);
    }
}

TEST(SoftTargets, RenderTargetRefusals) {
    OpenDevice d(8, 8);
    const std::uint32_t depth = d.create_depth_stencil_surface(8, 8, 75, 0, 0, 0);
    const std::uint32_t t = d.create_texture(8, 8, 2, 0, 21, 0);
    const std::uint32_t lost = d.get_surface_level(t, 1);
    d.entry(t).rgba[0].pop_back();  // the level's pixel list no longer reaches level 1
    const std::uint32_t faceless_texture = d.create_texture(8, 8, 1, 0, 21, 0);
    const std::uint32_t faceless = d.get_surface_level(faceless_texture, 0);
    d.entry(faceless_texture).rgba.clear();  // nor the texture's list its face
    const std::uint32_t vb = d.create_vertex_buffer(16, 0, 0, 0);
    struct Case {
        const char* what;
        std::uint32_t index, surface;
        const char* error;
    };
    const Case cases[] = {
        {"second target", 1, Device::kOwnColour, "SetRenderTarget: only target 0"},
        {"no surface", 0, 0, "SetRenderTarget(0, NULL)"},
        {"depth surface", 0, depth, "SetRenderTarget: not a texture surface"},
        {"a buffer", 0, vb, "SetRenderTarget: not a texture surface"},
        {"beyond the table", 0, 99, "SetRenderTarget: not a texture surface"},
        {"level without texels", 0, lost, "SetRenderTarget: surface without texels"},
        {"face without texels", 0, faceless, "SetRenderTarget: surface without texels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t errors = d.errors().size();
        const std::uint32_t depth_refs = d.object(depth)->refs, lost_refs = d.object(lost)->refs;
        d.set_viewport(1, 1, 2, 2, 0.0f, 1.0f);
        d.set_render_target(c.index, c.surface);
        ASSERT_EQ(d.errors().size(), errors + 1);
        EXPECT_EQ(d.errors().back(), c.error);
        EXPECT_EQ(d.colour_target(), Device::kOwnColour);
        EXPECT_EQ(viewport(d)[2], 2u);  // nothing else changed
        EXPECT_EQ(d.object(depth)->refs, depth_refs);
        EXPECT_EQ(d.object(lost)->refs, lost_refs);
    }
    d.set_depth_stencil_surface(vb);
    EXPECT_EQ(d.errors().back(), "SetDepthStencilSurface: not a depth surface");
    const std::size_t errors = d.errors().size();
    d.set_depth_stencil_surface(99);  // beyond the table
    ASSERT_EQ(d.errors().size(), errors + 1);
    EXPECT_EQ(d.errors().back(), "SetDepthStencilSurface: not a depth surface");
    const std::uint32_t colour_surface = d.get_surface_level(t, 0);
    d.set_depth_stencil_surface(colour_surface);
    EXPECT_EQ(d.errors().back(), "SetDepthStencilSurface: not a depth surface");
    EXPECT_EQ(d.depth_stencil(), Device::kOwnDepth);
}

TEST(SoftTargets, DepthSurfaceBindingAndClears) {
    OpenDevice d(4, 4);
    const std::uint32_t ds = d.create_depth_stencil_surface(4, 4, 75, 0, 0, 0);
    // Whatever the surface's arrays held, the first binding starts over.
    d.entry(ds).depth.assign(3, 0.25f);
    d.entry(ds).stencil.assign(3, 9);
    d.clear(6, 0, 0.5f, 0x1FF);  // the own buffers
    for (std::uint8_t v : d.stencil_buffer()) ASSERT_EQ(v, 0xFF);
    d.set_depth_stencil_surface(ds);
    EXPECT_EQ(d.depth_stencil(), ds);
    EXPECT_EQ(d.object(ds)->refs, 2u);
    EXPECT_EQ(d.depth_buffer(), std::vector<float>(16, 1.0f));
    EXPECT_EQ(d.stencil_buffer(), std::vector<std::uint8_t>(16, 0));
    EXPECT_TRUE(d.object(ds)->depth.empty());
    d.clear(6, 0, 0.75f, 3);
    const float* arrays = d.depth_buffer().data();
    // Back to the own buffers: the surface keeps what was cleared into it.
    d.set_depth_stencil_surface(Device::kOwnDepth);
    EXPECT_EQ(d.object(ds)->refs, 1u);
    EXPECT_EQ(d.object(ds)->depth.data(), arrays);
    EXPECT_EQ(d.depth_buffer(), std::vector<float>(16, 0.5f));
    d.set_depth_stencil_surface(ds);  // not the first binding any more
    EXPECT_EQ(d.depth_buffer(), std::vector<float>(16, 0.75f));
    EXPECT_EQ(d.stencil_buffer(), std::vector<std::uint8_t>(16, 3));
    const std::uint32_t got = d.get_depth_stencil_surface();
    EXPECT_EQ(got, ds);
    EXPECT_EQ(d.object(ds)->refs, 3u);
    d.release(got);

    // Binding none leaves the emptied arrays current.
    d.set_depth_stencil_surface(0);
    EXPECT_TRUE(d.depth_buffer().empty());
    EXPECT_EQ(d.object(ds)->depth.size(), 16u);
    EXPECT_EQ(d.get_depth_stencil_surface(), 0u);
    d.set_depth_stencil_surface(Device::kOwnDepth);
    EXPECT_EQ(d.depth_buffer(), std::vector<float>(16, 0.5f));
}

TEST(SoftTargets, ClearsOverTheWholeBuffers) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint8_t suppressed;
        std::array<std::uint8_t, 4> pixel;
        float depth;
        std::uint8_t stencil;
    };
    const Case cases[] = {
        {"colour", 1, 0, {0x22, 0x33, 0x44, 0x11}, 1.0f, 0},
        {"depth, unclamped", 2, 0, {0, 0, 0, 0}, -2.5f, 0},
        {"stencil takes the low byte", 4, 0, {0, 0, 0, 0}, 1.0f, 0xFF},
        {"all three", 7, 0, {0x22, 0x33, 0x44, 0x11}, -2.5f, 0xFF},
        {"suppressed", 7, 1, {0, 0, 0, 0}, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d(3, 2);
        d.set_viewport(0, 0, 1, 1, 0.0f, 1.0f);  // the viewport does not limit a clear
        d.suppress_draws = c.suppressed;
        d.clear(c.flags, 0x11223344u, -2.5f, 0x1FF);
        for (std::size_t i = 0; i < 6; ++i) {
            const auto& px = d.colour_buffer();
            EXPECT_EQ((std::array<std::uint8_t, 4>{px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]}), c.pixel);
            EXPECT_EQ(d.depth_buffer()[i], c.depth);
            EXPECT_EQ(d.stencil_buffer()[i], c.stencil);
        }
    }
}

TEST(SoftTargets, SecondClearStopsAtTheShorterBuffer) {
    Device d(2, 2);
    const std::uint32_t ds = d.create_depth_stencil_surface(4, 4, 75, 0, 0, 0);
    d.set_depth_stencil_surface(ds);
    d.suppress_draws = 1;  // this form does not look at the suppression
    d.clear(0xFF102030u, 0.25f);
    ASSERT_EQ(d.colour_buffer().size(), 16u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(d.colour_buffer()[4 * i], 0x10);
    ASSERT_EQ(d.depth_buffer().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(d.depth_buffer()[i], i < 4 ? 0.25f : 1.0f) << i;
}

TEST(SoftTargets, ViewportRoundTripAndSaturation) {
    struct Case {
        const char* what;
        std::array<std::uint32_t, 6> in, out;
    };
    const Case cases[] = {
        {"round trip", {10, 20, 300, 200, bits(0.25f), bits(0.75f)}, {10, 20, 300, 200, bits(0.25f), bits(0.75f)}},
        // 0xFFFFFFFF becomes the float 2^32, which saturates coming back.
        {"largest words", {0xFFFFFFFFu, 0, 0xFFFFFF00u, 16777217u, 0, 0},
         {0xFFFFFFFFu, 0, 0xFFFFFF00u, 16777216u, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d(8, 8);
        d.set_viewport(c.in.data());
        EXPECT_EQ(viewport(d), c.out);
    }
    Device d(8, 8);
    d.set_viewport(1, 2, 3, 4, 0.125f, 0.5f);
    EXPECT_EQ(viewport(d), (std::array<std::uint32_t, 6>{1, 2, 3, 4, bits(0.125f), bits(0.5f)}));
    EXPECT_EQ(d.viewport()[4], 0.125f);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
