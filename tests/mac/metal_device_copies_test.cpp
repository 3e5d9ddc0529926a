// The Metal device's draw from stream 0 against the same bytes drawn from
// the caller's memory, and its refusal of the processor's surface copy.
#include "mac/metal_d3d9_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velora::mac {
namespace {

using u32 = std::uint32_t;

// Eight strips of 8 vertices (x, y, z, diffuse, u, v) across clip space.
std::vector<std::uint8_t> stream_strips() {
    // 24 bytes a vertex: 12 of position, 4 of colour, and 8 of texture coordinates that are never
    // written and stay at the vector's zeros.
    std::vector<std::uint8_t> bytes(64 * 24);
    for (u32 s = 0; s < 8; ++s)
        for (u32 i = 0; i < 8; ++i) {
            // Even i is a strip's lower edge and odd i its upper one, and each pair steps right by
            // 0.25. Vertex 5 of strip 2 lands at x = -0.9 + 0.5 = -0.4, y = -0.9 + 0.44 + 0.15 =
            // -0.31. Strips are 0.15 high and 0.22 apart, so they never overlap.
            const float words[3] = {-0.9f + 0.25f * static_cast<float>(i / 2), -0.9f + 0.22f * s + 0.15f * (i % 2),
                                    0.5f};
            std::uint8_t* v = bytes.data() + 24 * (8 * s + i);
            std::memcpy(v, words, 12);
            // Green falls with s but only to 255 - 210 = 45, so it is non-zero at every vertex;
            // the lit count below relies on that.
            const u32 colour = 0xFF000000u | (s * 30) << 16 | (255 - s * 30) << 8 | i * 30;
            std::memcpy(v + 12, &colour, 4);
        }
    return bytes;
}

// Both devices must get identical state, or the picture comparison would test more than the vertex
// source.
void stream_states(MetalD3D9Device& d) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const u32 kind : {2u, 3u, 256u}) d.set_transform(kind, identity);
    d.set_render_state(137, 0);
    d.set_render_state(22, 1);
    d.set_render_state(7, 0);
    d.set_texture_stage_state(0, 1, 2);
    d.set_texture_stage_state(0, 2, 0);
    d.set_fvf(0x142);
    d.set_vertex_shader(0);
}

TEST(MetalCopies, DrawPrimitiveDrawsWhatTheCallersBytesDraw) {
    const std::vector<std::uint8_t> bytes = stream_strips();
    MetalD3D9Device streamed(64, 48, 1, 1), pointer(64, 48, 1, 1);
    for (MetalD3D9Device* d : {&streamed, &pointer}) {
        d->begin_frame();
        d->clear(1 | 2, 0xFF000000u, 1.0f, 0);
        stream_states(*d);
    }
    const u32 vb = streamed.create_vertex_buffer(static_cast<u32>(bytes.size()), 0, 0x142, 1);
    std::memcpy(streamed.lock(vb, 0, 0, 0), bytes.data(), bytes.size());
    streamed.unlock(vb);
    streamed.set_stream_source(0, vb, 0, 24);
    // Eight vertices make 6 strip triangles. The start is counted in vertices here and in bytes
    // for the pointer, so start 16 matches offset 384.
    for (u32 start = 0; start < 64; start += 8) {
        ASSERT_EQ(streamed.draw_primitive(5, start, 6), 0u);
        pointer.draw_primitive_up(5, 6, bytes.data() + 24 * start, 24);
    }
    streamed.end_frame();
    pointer.end_frame();
    EXPECT_EQ(streamed.presentation_pixels(), pointer.presentation_pixels());
    // Two blank pictures would also be equal, so green bytes over the black clear prove that
    // something was drawn.
    std::size_t lit = 0;
    for (std::size_t i = 0; i < streamed.presentation_pixels().size(); i += 4)
        lit += streamed.presentation_pixels()[i + 1] != 0;
    EXPECT_GT(lit, 500u);
    EXPECT_TRUE(streamed.errors().empty());
}

TEST(MetalCopies, StretchRectIsRefused) {
    MetalD3D9Device d(64, 48, 1, 1);
    const u32 a = d.get_surface_level(d.create_texture(8, 8, 1, 1, 21, 0), 0);
    const u32 b = d.get_surface_level(d.create_texture(8, 8, 1, 1, 21, 0), 0);
    EXPECT_EQ(d.stretch_rect(a, b, 0), 1u);
    ASSERT_EQ(d.errors().size(), 1u);
    EXPECT_EQ(d.errors()[0], "StretchRect: not carried out on the Metal device");
    EXPECT_EQ(d.get_back_buffer(), MetalD3D9Device::kOwnColour);
}

}  // namespace
}  // namespace velora::mac
