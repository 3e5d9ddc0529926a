// Whole draws through the Metal device's `flush`: the caches it fills and
// shares, where the scaled draw lands on the presentation texture, the
// textures it binds for stages without one, segments drawn with the
// triangles' states, and the errors a draw raises.
#include "metal_draw_fixture.h"
#include "tests/support/thrown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace velora::mac {
namespace {

using test_draw::Rig;
using test_support::thrown;
namespace sw = test_support::shader_words;

constexpr std::array<float, 4> kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr std::array<std::uint8_t, 4> kRedBytes{255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kBlack{0, 0, 0, 255};

// The presentation pixels of a colour, and the box around them.
struct Coverage {
    std::uint64_t count = 0;
    std::uint32_t left = ~0u, top = ~0u, right = 0, bottom = 0;  // inclusive
};

Coverage coverage(const Rig& rig, std::array<std::uint8_t, 4> colour) {
    Coverage c;
    for (std::uint32_t y = 0; y < rig.device.presentation_height(); ++y)
        for (std::uint32_t x = 0; x < rig.device.presentation_width(); ++x)
            if (rig.pixel(x, y) == colour) {
                ++c.count;
                c.left = std::min(c.left, x);
                c.top = std::min(c.top, y);
                c.right = std::max(c.right, x);
                c.bottom = std::max(c.bottom, y);
            }
    return c;
}

TEST(MetalFlushDraw, ScaledDrawsLandOnTheirPresentationPixels) {
    struct Case {
        const char* what;
        std::uint32_t scale;
        std::array<std::uint32_t, 4> viewport;  // logical
        std::array<float, 4> rectangle;         // logical, within a 64 x 48 viewport's clip space
        std::array<std::uint32_t, 4> box;       // presentation, inclusive
    } cases[] = {
        {"scale 1", 1, {0, 0, 64, 48}, {10, 10, 20, 20}, {10, 10, 19, 19}},
        // The vertices' half-pixel shift is half a logical pixel: 1.5
        // presentation pixels at scale 3.
        {"scale 3", 3, {0, 0, 64, 48}, {10, 10, 20, 20}, {31, 31, 60, 60}},
        // A rectangle past every edge of a smaller viewport: the scissor
        // keeps it to the viewport's presentation pixels.
        {"scale 3, inner viewport", 3, {16, 8, 32, 24}, {-64, -48, 128, 96}, {48, 24, 143, 95}},
        {"scale 2, viewport past the corner", 2, {40, 30, 40, 40}, {-64, -48, 128, 96}, {80, 60, 127, 95}},
    };
    for (const Case& c : cases) {
        Rig rig(c.scale);
        rig.device.set_viewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3], 0.0f, 1.0f);
        rig.draw_rectangle(c.rectangle[0], c.rectangle[1], c.rectangle[2], c.rectangle[3], kRed);
        rig.frame();
        const Coverage got = coverage(rig, kRedBytes);
        EXPECT_EQ(std::vector<std::uint32_t>({got.left, got.top, got.right, got.bottom}),
                  std::vector<std::uint32_t>(c.box.begin(), c.box.end()))
            << c.what;
        EXPECT_EQ(got.count, std::uint64_t{c.box[2] - c.box[0] + 1} * (c.box[3] - c.box[1] + 1)) << c.what;
    }
}

// A widescreen presentation: screen-space draws keep 4:3 in the middle,
// the scene's draws fill the width (each one moved by its half logical
// pixel, cut at the right and bottom by the scissor).
TEST(MetalFlushDraw, WidescreenPillarboxesScreenSpaceDraws) {
    for (const bool screen_space : {true, false}) {
        Rig rig(1);
        rig.device.resize_back_buffer(256, 96);
        rig.device.widescreen = 1;
        rig.device.clear(7, 0xFF000000u, 1.0f, 0);
        rig.rectangle(0, 0, 64, 48, kRed);
        rig.device.pending_pretransformed = screen_space ? 1 : 0;
        rig.device.flush();
        EXPECT_EQ(rig.device.pending_pretransformed, 0);
        rig.frame();
        const Coverage got = coverage(rig, kRedBytes);
        if (screen_space) {
            EXPECT_EQ(std::vector<std::uint32_t>({got.left, got.top, got.right, got.bottom}),
                      std::vector<std::uint32_t>({65, 1, 191, 95}));
        } else {
            EXPECT_EQ(std::vector<std::uint32_t>({got.left, got.top, got.right, got.bottom}),
                      std::vector<std::uint32_t>({2, 1, 255, 95}));
        }
    }
}

TEST(MetalFlushDraw, CachesAreSharedByDrawsOfTheSameWords) {
    Rig rig(1);
    auto& m = rig.device.metal();
    struct Step {
        const char* what;
        std::uint32_t state, value;
        std::size_t pipelines, depth_states, samplers;
    } steps[] = {
        {"first draw", 0, 0, 1, 1, 1},
        {"stencil reference only", 57, 0x12, 1, 1, 1},
        {"source blend with blending off", 19, 5, 2, 1, 1},
        {"blending on", 27, 1, 3, 1, 1},
        {"depth function", 23, 2, 3, 2, 1},
        {"back to less-equal", 23, 4, 3, 1 + 1, 1},
    };
    for (const Step& s : steps) {
        if (s.state != 0) rig.device.set_render_state(s.state, s.value);
        rig.draw_rectangle(0, 0, 8, 8, kRed);
        EXPECT_EQ(m.pipelines.size(), s.pipelines) << s.what;
        EXPECT_EQ(m.depth_states.size(), s.depth_states) << s.what;
        EXPECT_EQ(m.samplers.size(), s.samplers) << s.what;
    }
    // Samplers: six stages of the same words share one; another address
    // mode on one stage, or a texture of three levels, makes another.
    rig.device.set_sampler_state(3, 1, 3);
    rig.draw_rectangle(0, 0, 8, 8, kRed);
    EXPECT_EQ(m.samplers.size(), 2u);
    const std::uint32_t texture = rig.device.create_texture(4, 4, 3, 0, 21, 0);
    rig.device.set_texture(0, texture);
    rig.draw_rectangle(0, 0, 8, 8, kRed);
    EXPECT_EQ(m.samplers.size(), 3u);
    EXPECT_EQ(m.pipelines.size(), 3u);
    // Another sample count makes another pipeline.
    rig.frame();
    rig.device.msaa_samples = 4;
    rig.device.begin_frame();
    rig.draw_rectangle(0, 0, 8, 8, kRed);
    EXPECT_EQ(m.pipelines.size(), 4u);
}

// Refusals raise the draw's error and leave the pending triangles as they
// were; a state combination refused once is refused again.
TEST(MetalFlushDraw, RefusedStatesRaiseAndKeepThePendingTriangles) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> render_states;
        std::vector<std::array<std::uint32_t, 3>> sampler_states;
        const char* error;
    } cases[] = {
        {"custom border colour", {}, {{4, 1, 4}, {4, 4, 0x80000000u}},
         "Custom D3D border colour requires shader emulation"},
        {"address mode 7", {}, {{0, 2, 7}}, "Unknown D3D9 sampler address mode"},
        {"point fill", {{8, 1}}, {}, "Metal point fill mode is not implemented"},
        {"stencil without a surface", {{52, 1}}, {}, "Stencil enabled without a depth/stencil attachment"},
        {"blend factor 0", {{27, 1}, {20, 0}}, {}, "Unsupported D3D9 blend factor"},
    };
    for (const Case& c : cases) {
        Rig rig(1);
        if (std::string(c.what) == "stencil without a surface") rig.device.set_depth_stencil_surface(0);
        for (auto [s, v] : c.render_states) rig.device.set_render_state(s, v);
        for (auto [sampler, s, v] : c.sampler_states) rig.device.set_sampler_state(sampler, s, v);
        rig.rectangle(0, 0, 8, 8, kRed);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(thrown<std::runtime_error>([&] { rig.device.flush(); }), c.error) << c.what;
            EXPECT_EQ(rig.device.pending.size(), 6u) << c.what;
        }
    }
    // Opaque white is one of the borders the sampler has.
    Rig rig(1);
    rig.device.set_sampler_state(4, 1, 4);
    rig.device.set_sampler_state(4, 4, 0xFFFFFFFFu);
    rig.draw_rectangle(0, 0, 8, 8, kRed);
    EXPECT_TRUE(rig.device.pending.empty());
}

// Solid fill covers the rectangle, wireframe fill draws its triangles'
// outlines only (away from them the inside stays black); a draw of the
// game's vertex program without one is refused; one whose pixel shader
// slot holds no pixel shader draws as fixed function; a draw while draws
// are suppressed waits, its triangles pending, and is drawn once they are
// not.
TEST(MetalFlushDraw, FillModesShaderSlotsAndSuppressedDraws) {
    for (const std::uint32_t fill : {3u, 2u}) {
        Rig rig(1);
        rig.device.set_render_state(8, fill);
        rig.draw_rectangle(4, 4, 20, 20, kRed);
        EXPECT_TRUE(rig.device.pending.empty()) << fill;
        rig.frame();
        const Coverage red = coverage(rig, kRedBytes);
        EXPECT_GT(red.count, 0u) << fill;
        EXPECT_EQ(rig.pixel(8, 8), fill == 3 ? kRedBytes : kBlack) << fill;
        EXPECT_EQ(red.count == 16u * 16u, fill == 3) << fill << ": " << red.count;
    }
    // A draw of the game's own vertex program with no vertex shader set is
    // refused, its triangles kept.
    {
        Rig native(1);
        native.rectangle(4, 4, 20, 20, kRed);
        native.device.set_vertex_shader(0);
        native.device.native_draw = 1;
        EXPECT_EQ(thrown<std::runtime_error>([&] { native.device.flush(); }), "Unsupported Metal vertex declaration");
        EXPECT_EQ(native.device.pending.size(), 6u);
        native.device.native_draw = 0;
    }
    // A pixel shader slot holding a handle of no pixel shader draws with
    // the fixed-function stages.
    {
        Rig buffer_as_shader(1);
        buffer_as_shader.device.set_pixel_shader(buffer_as_shader.device.create_vertex_buffer(64, 0, 0, 0));
        buffer_as_shader.draw_rectangle(4, 4, 20, 20, kRed);
        buffer_as_shader.frame();
        EXPECT_EQ(buffer_as_shader.pixel(8, 8), kRedBytes);
    }
    Rig rig(1);
    rig.rectangle(4, 4, 20, 20, kRed);
    rig.device.suppress_draws = 1;
    rig.device.flush();
    EXPECT_EQ(rig.device.pending.size(), 6u);
    rig.device.suppress_draws = 0;
    rig.device.flush();
    EXPECT_TRUE(rig.device.pending.empty());
    rig.frame();
    EXPECT_EQ(rig.pixel(12, 12), kRedBytes);
}

// The 65,536 visibility slots of a command buffer: the last one is drawn,
// the draw after it raises; the next command buffer starts again at 0.
TEST(MetalFlushDraw, TheDrawPastTheLastVisibilitySlotRaises) {
    Rig rig(1);
    auto& m = rig.device.metal();
    rig.draw_rectangle(0, 0, 8, 8, kRed);
    m.visibility_count = 0xFFFF;
    rig.draw_rectangle(8, 0, 16, 8, kRed);
    EXPECT_EQ(m.visibility_count, 0x10000u);
    rig.rectangle(16, 0, 24, 8, kRed);
    EXPECT_EQ(thrown<std::runtime_error>([&] { rig.device.flush(); }), "Metal visibility query capacity exceeded");
    EXPECT_EQ(rig.device.pending.size(), 6u);
    rig.frame();
    EXPECT_EQ(rig.pixel(12, 4), kRedBytes);
    EXPECT_EQ(rig.pixel(20, 4), kBlack);
    rig.device.begin_frame();
    rig.draw_rectangle(16, 0, 24, 8, kRed);
    EXPECT_EQ(m.visibility_count, 1u);
}

// Stages without a texture: the fixed-function stages read white there,
// a pixel program reads the opaque black placeholder.
TEST(MetalFlushDraw, StagesWithoutATextureReadThePlaceholders) {
    using namespace sw;
    test_draw::ProgramSlots slots;
    const auto tokens = slots.place(platform::kPcPs11, {op(TEX), d(kTex, 0), op(TEX), d(kTex, 1), op(TEX), d(kTex, 2),
                                                       op(MOV), d(kTemp, 0), s(kTex, 2)});
    struct Case {
        const char* what;
        bool program;
        bool texture;
        std::array<std::uint8_t, 4> want;
        bool cube = false;  // a cube of transparent black at stage 2
    } cases[] = {
        {"stages, no texture: the diffuse colour", false, false, kRedBytes},
        {"program, no texture: opaque black", true, false, kBlack},
        {"program, a green texture", true, true, {0, 255, 0, 255}},
        // A cube stage is sampled as a cube: its transparent black.
        {"program, a cube", true, false, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Rig rig(1);
        if (c.program) {
            const std::uint32_t shader = rig.device.create_pixel_shader(tokens.data());
            ASSERT_EQ(rig.device.object(shader)->program.chain.size(), 1u);
            rig.device.set_pixel_shader(shader);
        }
        if (c.texture) {
            const std::uint32_t texture = rig.device.create_texture(1, 1, 1, 0, 21, 0);
            const std::uint32_t surface = rig.device.get_surface_level(texture, 0);
            std::uint32_t pitch = 0;
            auto* bgra = static_cast<std::uint8_t*>(rig.device.lock_rect(surface, pitch));
            ASSERT_NE(bgra, nullptr);
            const std::uint8_t green[4] = {0, 255, 0, 255};
            std::memcpy(bgra, green, 4);
            rig.device.unlock_rect(surface);
            rig.device.set_texture(2, texture);
            rig.device.clear(7, 0xFF000000u, 1.0f, 0);
        }
        if (c.cube) rig.device.set_texture(2, rig.device.create_cube_texture(4, 1, 0, 21, 0));
        rig.draw_rectangle(0, 0, 8, 8, kRed);
        rig.frame();
        EXPECT_EQ(rig.pixel(4, 4), c.want) << c.what;
    }
}

// Collected segments are drawn as lines after the triangles, with the same
// pipeline and states (here: the depth test against the triangles).
TEST(MetalFlushDraw, SegmentsAreDrawnAsLinesWithTheTrianglesStates) {
    Rig rig(1);
    rig.rectangle(20, 0, 40, 48, {0.0f, 0.0f, 1.0f, 1.0f}, 0.25f);
    auto end = [](float x, float y, float z) {
        test_draw::Vertex v{};
        v.position[0] = (2.0f * x / 64.0f - 1.0f) + 1.0f / 64.0f;
        v.position[1] = (1.0f - 2.0f * y / 48.0f) - 1.0f / 48.0f;
        v.position[2] = z;
        v.position[3] = 1.0f;
        v.diffuse[0] = 1.0f;
        v.diffuse[3] = 1.0f;
        return v;
    };
    // A segment along row 10 behind the rectangle, and one along row 30 in
    // front of it.
    rig.device.pending_lines = {end(4, 10, 0.5f), end(60, 10, 0.5f), end(4, 30, 0.1f), end(60, 30, 0.1f)};
    rig.device.flush();
    EXPECT_TRUE(rig.device.pending_lines.empty());
    rig.frame();
    std::uint32_t red10 = 0, red30 = 0;
    for (std::uint32_t x = 0; x < 64; ++x) {
        red10 += rig.pixel(x, 10) == kRedBytes;
        red30 += rig.pixel(x, 30) == kRedBytes;
    }
    EXPECT_EQ(red30, 56u);
    EXPECT_EQ(red10, 56u - 20u);
    EXPECT_EQ(rig.pixel(30, 10), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

// A constant depth bias moves what is drawn, not the pending vertices the
// draw paths made: a refused draw keeps them as they were.
TEST(MetalFlushDraw, DepthBiasGoesOntoTheUploadedCopy) {
    Rig rig(1);
    rig.draw_rectangle(0, 0, 16, 16, {0.0f, 0.0f, 1.0f, 1.0f}, 0.5f);
    const float bias = 0.25f;
    std::uint32_t word;
    std::memcpy(&word, &bias, sizeof word);
    rig.device.set_render_state(195, word);
    rig.rectangle(0, 0, 16, 16, kRed, 0.3f);  // 0.55 after the bias: behind
    rig.device.set_render_state(8, 1);
    EXPECT_THROW(rig.device.flush(), std::runtime_error);
    EXPECT_EQ(rig.device.pending[0].position[2], 0.3f);
    rig.device.set_render_state(8, 3);
    rig.device.flush();
    rig.frame();
    EXPECT_EQ(rig.pixel(8, 8), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

}  // namespace
}  // namespace velora::mac
