// An indexed scene drawn through a vertex program and a ps_1_1 chain on a
// 64 x 48 target, kept as a golden image, plus the pixel-level answers of
// the vertex-side mends.
#include "d3d9/pc_soft_device.h"
#include "golden_compare.h"
#include "shader_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support::shader_words;

constexpr std::uint32_t kWidth = 64, kHeight = 48;

class ProgramScene : public ::testing::Test {
protected:
    void SetUp() override {
        PcShaderBlobTokens.fill(0);
        for (const Body& b : short_bodies()) inject(b.version, b.id, b.words);
        inject(kPcVs11, 2, inputs_body());
        ASSERT_EQ(pc_shader_decode_blobs(false), 0u);
    }
    void TearDown() override {
        PcShaderBlobTokens.fill(0);
        pc_shader_decode_blobs(false);
    }

    struct SceneVertex {
        float x, y, z;
        std::uint32_t colour;  // B, G, R, A in memory
        float u, v;
    };

    // Binds the programs, the declaration and a perspective projection
    // (near 1, far 10) in c64..c67.
    static void bind_programs(PcSoftD3D9Device& d) {
        const PcVertexElement elements[] = {
            {0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, kPcDeclEnd};
        d.set_vertex_declaration(d.create_vertex_declaration(elements));
        const auto vs = stream(kPcVs11, {inputs_body(), short_body(kPcVs11, 0)});
        const std::uint32_t vertex_shader = d.create_vertex_shader(vs.data());
        ASSERT_NE(vertex_shader, 0u);
        d.set_vertex_shader(vertex_shader);
        const auto ps = stream(kPcPs11, {short_body(kPcPs11, 1), short_body(kPcPs11, 42)});
        const std::uint32_t pixel_shader = d.create_pixel_shader(ps.data());
        ASSERT_NE(pixel_shader, 0u);
        d.set_pixel_shader(pixel_shader);
        const float a = 10.0f / 9.0f;
        const float rows[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, a, -a, 0, 0, 1, 0};
        d.set_vertex_shader_constant_f(64, rows, 4);
    }

    // A 4 x 4 checker of two colours (format 21: B, G, R, A in memory).
    static std::uint32_t checker(PcSoftD3D9Device& d) {
        const std::uint32_t texture = d.create_texture(4, 4, 1, 0, 21, 0);
        const std::uint32_t level = d.get_surface_level(texture, 0);
        std::uint32_t pitch = 0;
        auto* p = static_cast<std::uint8_t*>(d.lock_rect(level, pitch));
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                const bool odd = ((x + y) & 1) != 0;
                const std::uint32_t c = odd ? 0xFFFFFFFFu : 0xFF4080C0u;
                std::memcpy(p + y * pitch + x * 4, &c, 4);
            }
        d.unlock_rect(level);
        d.release(level);
        return texture;
    }

    static std::uint32_t vertex_buffer(PcSoftD3D9Device& d, const std::vector<SceneVertex>& v) {
        const std::uint32_t size = static_cast<std::uint32_t>(v.size() * sizeof(SceneVertex));
        const std::uint32_t b = d.create_vertex_buffer(size, 0, 0, 0);
        std::memcpy(d.lock(b, 0, size, 0), v.data(), size);
        return b;
    }

    static std::uint32_t index_buffer(PcSoftD3D9Device& d, const std::vector<std::uint16_t>& list) {
        const std::uint32_t size = static_cast<std::uint32_t>(list.size() * 2);
        const std::uint32_t b = d.create_index_buffer(size, 0, 101, 0);
        std::memcpy(d.lock(b, 0, size, 0), list.data(), size);
        return b;
    }
};
static_assert(sizeof(float) * 6 == 24);

TEST_F(ProgramScene, IndexedDrawWithPrograms) {
    PcSoftD3D9Device d(kWidth, kHeight);
    d.clear(1 | 2, 0xFF102030u, 1.0f, 0);
    bind_programs(d);
    d.set_texture(0, checker(d));
    d.set_sampler_state(0, 5, 2);  // linear magnification
    d.set_sampler_state(0, 6, 2);

    // A floor of 5 x 4 vertices running from eye depth 2 to 8, tinted per
    // corner, texture repeated twice across.
    std::vector<SceneVertex> grid;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            const float z = 2.0f + 2.0f * static_cast<float>(row);
            const std::uint32_t tint = 0xFF000000u | (static_cast<std::uint32_t>(60 * row) << 16) |
                                       (static_cast<std::uint32_t>(255 - 50 * col) << 8) |
                                       static_cast<std::uint32_t>(40 * col + 40);
            grid.push_back({-2.0f + static_cast<float>(col), -1.0f, z, tint, 0.5f * static_cast<float>(col),
                            0.5f * static_cast<float>(row)});
        }
    // A half-transparent strip standing across the floor.
    for (int i = 0; i < 6; ++i)
        grid.push_back({-1.5f + 0.6f * static_cast<float>(i), i % 2 == 0 ? -0.8f : 0.6f, 3.5f + 0.3f * static_cast<float>(i),
                        0x80FFFFFFu, static_cast<float>(i) * 0.25f, i % 2 == 0 ? 1.0f : 0.0f});
    d.set_stream_source(0, vertex_buffer(d, grid), 0, sizeof(SceneVertex));

    std::vector<std::uint16_t> indices;
    for (std::uint16_t row = 0; row < 3; ++row)
        for (std::uint16_t col = 0; col < 4; ++col) {
            const std::uint16_t a = static_cast<std::uint16_t>(row * 5 + col);
            indices.insert(indices.end(), {a, static_cast<std::uint16_t>(a + 5), static_cast<std::uint16_t>(a + 1),
                                           static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 5),
                                           static_cast<std::uint16_t>(a + 6)});
        }
    const std::size_t strip_start = indices.size();
    for (std::uint16_t i = 0; i < 6; ++i) indices.push_back(i);
    d.set_indices(index_buffer(d, indices));
    d.set_render_state(22, 1);  // no culling: the strip shows both faces

    ASSERT_EQ(d.draw_indexed_primitive(4, 0, 0, 20, 0, 24), 0u);
    d.set_render_state(27, 1);
    d.set_render_state(19, 5);
    d.set_render_state(20, 6);
    ASSERT_EQ(d.draw_indexed_primitive(5, 20, 0, 6, static_cast<std::uint32_t>(strip_start), 4), 0u);
    EXPECT_TRUE(d.errors().empty());
    EXPECT_EQ(d.triangles(), 28u);
    velora::test_support::compare_with_golden_image("program_scene", d.colour_buffer(), kWidth, kHeight);
}

// Vertex programs that hand out NaN or huge positions: nothing is drawn
// for NaN, a huge triangle is held by the target's bounds, and nothing
// outside the target changes.
TEST_F(ProgramScene, NonFinitePositionsFromTheProgram) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x;
        bool covers;
    } cases[] = {{nan, false}, {1e30f, true}, {-1e30f, false}, {0.5f, true}};
    for (const auto& c : cases) {
        PcSoftD3D9Device d(8, 6);
        d.clear(1 | 2, 0xFF000000u, 1.0f, 0);
        bind_programs(d);
        d.set_vertex_shader_constant_f(64, std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}.data(),
                                       4);
        d.set_pixel_shader(0);
        d.set_texture_stage_state(0, 1, 2);
        d.set_texture_stage_state(0, 2, 0);
        d.set_render_state(22, 1);
        const std::vector<SceneVertex> v = {
            {-1, 1, 0.5f, 0xFFFFFFFFu, 0, 0}, {c.x, 1, 0.5f, 0xFFFFFFFFu, 0, 0}, {-1, -1, 0.5f, 0xFFFFFFFFu, 0, 0}};
        d.set_stream_source(0, vertex_buffer(d, v), 0, sizeof(SceneVertex));
        d.set_indices(index_buffer(d, {0, 1, 2}));
        ASSERT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u) << c.x;
        EXPECT_EQ(d.colour_buffer()[0] == 255, c.covers) << c.x;  // the top-left pixel
        EXPECT_EQ(d.colour_buffer().size(), 8u * 6u * 4u);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
