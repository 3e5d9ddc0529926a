// The software device's whole-surface copy with both filters, its back
// buffer as the frame's colour target, the draw from stream 0 against the
// same bytes drawn from the caller's memory, and a buffer's lock round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/pc_soft_device.h"

namespace {

using velora::platform::PcSoftD3D9Device;
using Device = PcSoftD3D9Device;
using u32 = std::uint32_t;

struct CopyDevice : Device {
    using Device::Device;
    std::vector<std::uint8_t>& level(u32 texture) { return objects_[texture - 1].rgba[0][0]; }
    std::vector<std::vector<std::vector<std::uint8_t>>>& faces(u32 texture) { return objects_[texture - 1].rgba; }
};

std::array<std::uint8_t, 4> copied_pixel(const std::vector<std::uint8_t>& rgba, u32 width, u32 x, u32 y) {
    const std::size_t at = 4 * (std::size_t{y} * width + x);
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// A 2 x 2 render-target texture: red 0 and 200 across, green 40 and 240 down.
u32 copy_gradient(CopyDevice& d) {
    const u32 t = d.create_texture(2, 2, 1, 1, 21, 0);
    auto& px = d.level(t);
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 2; ++x) {
            const std::size_t at = 4 * (y * 2 + x);
            px[at] = static_cast<std::uint8_t>(200 * x), px[at + 1] = static_cast<std::uint8_t>(40 + 200 * y);
            px[at + 2] = 7, px[at + 3] = 255;
        }
    return t;
}

TEST(SoftCopies, StretchRectNearestAndLinear) {
    // Linear weights of a 2 -> 4 enlargement, centre to centre, clamped:
    // the ends take the edge texel, the middle two 3:1 and 1:3.
    const double weights[4] = {0.0, 0.25, 0.75, 1.0};
    for (const u32 filter : {0u, 2u}) {
        CopyDevice d(8, 8);
        const u32 source = d.get_surface_level(copy_gradient(d), 0);
        const u32 target = d.create_texture(4, 4, 1, 1, 21, 0);
        const u32 surface = d.get_surface_level(target, 0);
        ASSERT_EQ(d.stretch_rect(source, surface, filter), 0u);
        const auto& out = d.level(target);
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x) {
                const double wx = filter == 0 ? (x < 2 ? 0.0 : 1.0) : weights[x];
                const double wy = filter == 0 ? (y < 2 ? 0.0 : 1.0) : weights[y];
                const std::array<std::uint8_t, 4> want = {static_cast<std::uint8_t>(std::lround(200 * wx)),
                                                          static_cast<std::uint8_t>(std::lround(40 + 200 * wy)), 7,
                                                          255};
                EXPECT_EQ(copied_pixel(out, 4, x, y), want) << filter << " " << x << "," << y;
            }
        // Same size copies the pixels as they are.
        const u32 other = d.get_surface_level(copy_gradient(d), 0);
        const u32 same = d.create_texture(2, 2, 1, 1, 21, 0);
        ASSERT_EQ(d.stretch_rect(other, d.get_surface_level(same, 0), filter), 0u);
        EXPECT_EQ(d.level(same), d.object(d.object(other)->parent)->rgba[0][0]);
        EXPECT_TRUE(d.errors().empty());
    }
    CopyDevice d(8, 8);
    const u32 source = d.get_surface_level(copy_gradient(d), 0);
    EXPECT_EQ(d.stretch_rect(source, source, 1), 1u) << "a filter other than none and linear";
    EXPECT_EQ(d.stretch_rect(source, 0, 0), 1u) << "no destination";
    EXPECT_EQ(d.errors().size(), 2u);
}

// What StretchRect refuses, each with one error and the destination left
// as it was, and the copies that change nothing: onto itself, and while
// the frame's draws are suppressed.
TEST(SoftCopies, StretchRectRefusalsAndCopiesThatChangeNothing) {
    struct Case {
        const char* what;
        int source;  // 0 the gradient's surface, 1 its texture, 2 no object
        bool onto_itself, suppressed;
        u32 answer;
        std::size_t errors;
    };
    const Case cases[] = {
        {"a texture for a surface", 1, false, false, 1, 1},
        {"a handle of no object", 2, false, false, 1, 1},
        {"a surface onto itself", 0, true, false, 0, 0},
        {"draws suppressed", 0, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopyDevice d(8, 8);
        const u32 texture = copy_gradient(d);
        const u32 surface = d.get_surface_level(texture, 0);
        const u32 target = d.create_texture(2, 2, 1, 1, 21, 0);
        d.level(target).assign(16, 0x5A);
        const u32 source = c.source == 0 ? surface : c.source == 1 ? texture : 0x7777u;
        const u32 destination = c.onto_itself ? surface : d.get_surface_level(target, 0);
        const std::vector<std::uint8_t> gradient = d.level(texture);
        d.suppress_draws = c.suppressed ? 1 : 0;
        EXPECT_EQ(d.stretch_rect(source, destination, 0), c.answer);
        EXPECT_EQ(d.errors().size(), c.errors);
        EXPECT_EQ(d.level(target), std::vector<std::uint8_t>(16, 0x5A));
        EXPECT_EQ(d.level(texture), gradient);
    }
}

// A surface whose texture holds no pixels for it, or fewer than its size,
// or a depth surface, is refused, and the destination keeps its pixels.
TEST(SoftCopies, StretchRectRefusesSurfacesWithoutTheirPixels) {
    struct Row {
        const char* what;
        int damage;
        const char* error;
    };
    const char* const kNotColour = "StretchRect: not two colour surfaces, or a filter other than none and linear";
    const char* const kNoPixels = "StretchRect: a surface without its pixels";
    const Row rows[] = {
        {"a depth surface", 0, kNotColour},
        {"the texture's face holds no levels", 1, kNotColour},
        {"the texture holds no faces", 2, kNotColour},
        {"the source one byte short", 3, kNoPixels},
        {"the destination one byte short", 4, kNoPixels},
        {"the texture released once too often", 5, kNotColour},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CopyDevice d(8, 8);
        const u32 texture = copy_gradient(d);
        u32 source = d.get_surface_level(texture, 0);
        const u32 target = d.create_texture(2, 2, 1, 1, 21, 0);
        d.level(target).assign(16, 0x5A);
        const u32 destination = d.get_surface_level(target, 0);
        switch (r.damage) {
            case 0: source = d.create_depth_stencil_surface(2, 2, 75, 0, 0, 0); break;
            case 1: d.faces(texture)[0].clear(); break;
            case 2: d.faces(texture).clear(); break;
            case 3: d.level(texture).resize(15); break;
            case 4: d.level(target).resize(15); break;
            default:  // held by its maker and its surface: freed under the live surface
                d.release(texture);
                d.release(texture);
                break;
        }
        EXPECT_EQ(d.stretch_rect(source, destination, 0), 1u);
        EXPECT_EQ(d.errors(), std::vector<std::string>{r.error});
        std::vector<std::uint8_t> kept(r.damage == 4 ? 15 : 16, 0x5A);
        EXPECT_EQ(d.level(target), kept);
    }
}

// A back buffer of no width or no height holds no pixels to copy from or
// into: the copy is refused, whichever side it is on.
TEST(SoftCopies, StretchRectRefusesABackBufferOfNoWidthOrHeight) {
    const struct {
        const char* what;
        u32 width, height;
        bool back_is_source;
        u32 answer;
    } rows[] = {
        {"from a back buffer of 2 x 2", 2, 2, true, 0},
        {"from one of no width", 0, 2, true, 1},
        {"from one of no height", 2, 0, true, 1},
        {"into a back buffer of 2 x 2", 2, 2, false, 0},
        {"into one of no width", 0, 2, false, 1},
        {"into one of no height", 2, 0, false, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CopyDevice d(r.width, r.height);
        d.clear(1, 0xFF112233u, 1.0f, 0);
        const u32 texture = copy_gradient(d);
        const u32 surface = d.get_surface_level(texture, 0);
        const u32 back = d.get_back_buffer();
        const std::vector<std::uint8_t> before = d.level(texture);
        EXPECT_EQ(r.back_is_source ? d.stretch_rect(back, surface, 0) : d.stretch_rect(surface, back, 0), r.answer);
        const std::vector<std::string> errors =
            r.answer == 0 ? std::vector<std::string>{}
                          : std::vector<std::string>{"StretchRect: a surface without its pixels"};
        EXPECT_EQ(d.errors(), errors);
        if (r.answer == 0 && r.back_is_source) {
            EXPECT_EQ(copied_pixel(d.level(texture), 2, 1, 1), (std::array<std::uint8_t, 4>{0x11, 0x22, 0x33, 0xFF}));
        } else {
            EXPECT_EQ(d.level(texture), before);
        }
        if (r.answer == 0 && !r.back_is_source) {
            EXPECT_EQ(copied_pixel(d.colour_buffer(), 2, 1, 1), (std::array<std::uint8_t, 4>{200, 240, 7, 255}));
        }
        d.release(back);
    }
}

// Stretched down one side only: the same width, twice the height, each
// source row taken twice under the nearest filter.
TEST(SoftCopies, StretchRectOfOneSideOnly) {
    CopyDevice d(8, 8);
    const u32 texture = copy_gradient(d);
    const u32 target = d.create_texture(2, 4, 1, 1, 21, 0);
    ASSERT_EQ(d.stretch_rect(d.get_surface_level(texture, 0), d.get_surface_level(target, 0), 0), 0u);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 2; ++x)
            EXPECT_EQ(copied_pixel(d.level(target), 2, x, y), copied_pixel(d.level(texture), 2, x, y / 2))
                << x << "," << y;
    EXPECT_TRUE(d.errors().empty());
}

TEST(SoftCopies, TheBackBufferIsTheFramesColourTarget) {
    CopyDevice d(4, 4);
    d.clear(1, 0xFF112233u, 1.0f, 0);
    const u32 back = d.get_back_buffer();
    EXPECT_EQ(back, Device::kOwnColour);
    EXPECT_EQ(back, d.colour_target());
    // Drawing into a texture meanwhile: the back buffer still holds the frame.
    const u32 target = d.create_texture(4, 4, 1, 1, 21, 0);
    const u32 surface = d.get_surface_level(target, 0);
    d.set_render_target(0, surface);
    d.clear(1, 0xFF445566u, 1.0f, 0);
    const u32 copy = d.create_texture(2, 2, 1, 1, 21, 0);
    ASSERT_EQ(d.stretch_rect(back, d.get_surface_level(copy, 0), 2), 0u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(copied_pixel(d.level(copy), 2, i % 2, i / 2), (std::array<std::uint8_t, 4>{0x11, 0x22, 0x33, 0xFF}));
    // And the bound texture surface is read where its pixels now lie.
    ASSERT_EQ(d.stretch_rect(surface, d.get_surface_level(copy, 0), 0), 0u);
    EXPECT_EQ(copied_pixel(d.level(copy), 2, 1, 1), (std::array<std::uint8_t, 4>{0x44, 0x55, 0x66, 0xFF}));
    d.set_render_target(0, Device::kOwnColour);
    d.release(back);
    EXPECT_TRUE(d.errors().empty());
}

// 20 strips of 8 vertices (x, y, z, diffuse, u, v), each strip a band
// across clip space in its own colour.
std::vector<std::uint8_t> copy_strips() {
    std::vector<std::uint8_t> bytes(160 * 24);
    for (u32 s = 0; s < 20; ++s)
        for (u32 i = 0; i < 8; ++i) {
            const float x = -0.9f + 0.25f * static_cast<float>(i / 2), y = -0.95f + 0.09f * s + 0.06f * (i % 2);
            const float words[3] = {x, y, 0.5f};
            std::uint8_t* v = bytes.data() + 24 * (8 * s + i);
            std::memcpy(v, words, 12);
            const u32 colour = 0xFF000000u | (s * 12) << 16 | (255 - s * 12) << 8 | i * 30;
            std::memcpy(v + 12, &colour, 4);
        }
    return bytes;
}

void copy_states(Device& d) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const u32 kind : {2u, 3u, 256u}) d.set_transform(kind, identity);
    d.set_render_state(137, 0);  // lighting
    d.set_render_state(22, 1);   // no culling
    d.set_render_state(7, 0);
    d.set_texture_stage_state(0, 1, 2);  // select argument 1: the diffuse colour
    d.set_texture_stage_state(0, 2, 0);
    d.set_fvf(0x142);
    d.set_vertex_shader(0);
    d.clear(1 | 2, 0xFF000000u, 1.0f, 0);
}

TEST(SoftCopies, DrawPrimitiveFromStreamZeroDrawsWhatTheCallersBytesDraw) {
    const std::vector<std::uint8_t> bytes = copy_strips();
    Device streamed(64, 48), pointer(64, 48);
    copy_states(streamed);
    copy_states(pointer);
    const u32 vb = streamed.create_vertex_buffer(3840, 0, 0x142, 1);
    void* locked = streamed.lock(vb, 0, 0, 0);
    ASSERT_NE(locked, nullptr);
    std::memcpy(locked, bytes.data(), bytes.size());
    streamed.unlock(vb);
    streamed.set_stream_source(0, vb, 0, 24);
    for (u32 start = 0; start < 160; start += 8) {
        ASSERT_EQ(streamed.draw_primitive(5, start, 6), 0u) << start;
        pointer.draw_primitive_up(5, 6, bytes.data() + 24 * start, 24);
    }
    EXPECT_EQ(streamed.colour_buffer(), pointer.colour_buffer());
    EXPECT_GT(streamed.triangles(), 100u);
    EXPECT_GT(streamed.debug_colour_sum(), 0u);
    EXPECT_TRUE(streamed.errors().empty());

    // Refused: past the buffer's end, and with no buffer on stream 0.
    EXPECT_EQ(streamed.draw_primitive(5, 154, 6), 1u);
    streamed.set_stream_source(0, 0, 0, 24);
    EXPECT_EQ(streamed.draw_primitive(5, 0, 6), 1u);
    EXPECT_EQ(streamed.errors().size(), 2u);
}

// How many vertices each primitive type reads from stream 0, against a
// buffer of exactly twelve: the count that needs all twelve draws, one more
// is refused; a type it does not draw, a zero stride and a texture on the
// stream are refused, and a strip of 0 draws nothing and is no error.
TEST(SoftCopies, DrawPrimitiveVerticesByTypeAgainstTheBuffersEnd) {
    struct Case {
        const char* what;
        u32 type, count, stride;
        bool texture_on_stream;
        u32 answer;
    };
    const Case cases[] = {
        {"a list of 4 triangles", 4, 4, 24, false, 0},  {"a list of 5 triangles", 4, 5, 24, false, 1},
        {"a strip of 10", 5, 10, 24, false, 0},         {"a strip of 11", 5, 11, 24, false, 1},
        {"a fan of 10", 6, 10, 24, false, 0},           {"a fan of 11", 6, 11, 24, false, 1},
        {"6 lines", 2, 6, 24, false, 0},                {"7 lines", 2, 7, 24, false, 1},
        {"points", 1, 1, 24, false, 1},                 {"a strip of no triangles", 5, 0, 24, false, 0},
        {"a zero stride", 4, 1, 0, false, 1},           {"a texture on the stream", 4, 1, 24, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d(16, 16);
        copy_states(d);
        const u32 vb = d.create_vertex_buffer(12 * 24, 0, 0x142, 1);
        const u32 texture = d.create_texture(2, 2, 1, 0, 21, 0);
        d.set_stream_source(0, c.texture_on_stream ? texture : vb, 0, c.stride);
        EXPECT_EQ(d.draw_primitive(c.type, 0, c.count), c.answer);
        EXPECT_EQ(d.errors().size(), c.answer == 0 ? 0u : 1u);
    }
}

TEST(SoftCopies, ALockedBufferKeepsWhatWasWritten) {
    Device d(4, 4);
    const u32 vb = d.create_vertex_buffer(3840, 0, 0x142, 1);
    EXPECT_EQ(d.buffer_size(vb), 3840u);
    auto* p = static_cast<std::uint8_t*>(d.lock(vb, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    for (u32 i = 0; i < 3840; ++i) p[i] = static_cast<std::uint8_t>(i * 7);
    d.unlock(vb);
    const auto* again = static_cast<const std::uint8_t*>(d.lock(vb, 0, 0, 0));
    ASSERT_NE(again, nullptr);
    for (u32 i = 0; i < 3840; ++i) ASSERT_EQ(again[i], static_cast<std::uint8_t>(i * 7)) << i;
    d.unlock(vb);
    EXPECT_EQ(static_cast<const std::uint8_t*>(d.lock(vb, 100, 0, 0)), again + 100);
    d.unlock(vb);
}

// A full-target quad of one colour (x, y, z, rhw, diffuse), triangle strip.
std::vector<std::uint8_t> blend_quad(u32 width, u32 height, u32 colour, float z) {
    std::vector<std::uint8_t> bytes(4 * 20);
    for (u32 v = 0; v < 4; ++v) {
        const float words[4] = {(v & 1) ? width - 0.5f : -0.5f, (v & 2) ? height - 0.5f : -0.5f, z, 1.0f};
        std::memcpy(bytes.data() + 20 * v, words, 16);
        std::memcpy(bytes.data() + 20 * v + 16, &colour, 4);
    }
    return bytes;
}

TEST(SoftCopies, TheBlendFactorWeighsByTheConstantColour) {
    // Destination weighed by the factor's colour (14) or its inverse (15),
    // each channel by its own byte of the constant.
    struct Case {
        u32 code;
        std::array<int, 3> want;
    } cases[] = {{14, {100 + 50, 100 + 100, 100 + 0}}, {15, {100 + 150, 100 + 100, 255}}};
    for (const Case& c : cases) {
        Device d(4, 4);
        copy_states(d);
        d.clear(1, 0xFFC8C8C8u, 1.0f, 0);  // destination 200 in each channel
        d.set_fvf(0x44);
        d.set_render_state(27, 1);
        d.set_render_state(19, 2);             // source: one
        d.set_render_state(20, c.code);
        d.set_render_state(193, 0x00408000u);  // red 0.25, green 0.5, blue 0
        const auto quad = blend_quad(4, 4, 0xFF646464u, 0.5f);  // source 100
        d.draw_primitive_up(5, 2, quad.data(), 20);
        const auto& px = d.colour_buffer();
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(px[4 * 5 + ch], c.want[ch], 1) << c.code << " " << ch;
        EXPECT_TRUE(d.errors().empty());
    }
}

TEST(SoftCopies, ADrawWithoutADepthSurfaceTestsAndWritesNoDepth) {
    Device d(4, 4);
    copy_states(d);
    d.set_fvf(0x44);
    d.set_render_state(7, 1);   // depth test on, less-equal
    d.set_render_state(14, 1);  // and writes
    d.clear(1 | 2, 0xFF000000u, 0.25f, 0);
    const std::vector<float> depth = d.depth_buffer();
    d.set_depth_stencil_surface(0);
    const auto quad = blend_quad(4, 4, 0xFF20A040u, 0.75f);  // behind the cleared depth
    d.draw_primitive_up(5, 2, quad.data(), 20);
    EXPECT_TRUE(d.errors().empty()) << d.errors().front();
    EXPECT_EQ(d.colour_buffer()[4 * 5 + 1], 0xA0) << "drawn: no depth test without a depth surface";
    d.set_depth_stencil_surface(Device::kOwnDepth);
    EXPECT_EQ(d.depth_buffer(), depth) << "the device's own depth is untouched";
}

}  // namespace
