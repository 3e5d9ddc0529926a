// The executor device's draw paths: which vertex path an indexed draw
// takes, the order of strip triangles, refusals, the split of polygons and
// the collection of segments, and point lists widened into quads.
#include "mac/metal_d3d9_device.h"
#include "mac/metal_d3d9_impl.h"
#include "metal_scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velora::mac::MetalD3D9Device;
using velora::platform::PcVertexElement;
using velora::platform::kPcDeclEnd;
using Vertex = MetalD3D9Device::Vertex;
namespace scene = velora::test_support::metal_scene;
namespace words = velora::test_support::shader_words;

constexpr std::uint32_t kClear = 0xFF000000;

// The device with the polygons and segments it was handed kept aside, as
// the software path gives them (before they are moved onto the executor).
class Recording : public MetalD3D9Device {
public:
    Recording() : MetalD3D9Device(scene::kWidth, scene::kHeight, 1, 1) {}
    void raster(const Vertex* vertices, std::size_t count) override {
        polygons.emplace_back(vertices, vertices + count);
        MetalD3D9Device::raster(vertices, count);
    }
    void raster_segment(const Vertex& a, const Vertex& b) override {
        segments.push_back({a, b});
        MetalD3D9Device::raster_segment(a, b);
    }
    std::vector<std::vector<Vertex>> polygons;
    std::vector<std::vector<Vertex>> segments;
};

// Vertex k at pixel-ish position k along x, carrying k in its coordinate u,
// so a triangle handed on names its indices.
std::vector<scene::ModelVertex> numbered_vertices(std::uint32_t count) {
    std::vector<scene::ModelVertex> v;
    for (std::uint32_t k = 0; k < count; ++k) {
        const float x = -0.9f + 0.1f * static_cast<float>(k % 18);
        const float y = (k % 2 == 0) ? 0.5f : -0.5f;
        v.push_back({x, y, 0.5f, 0xFFFFFFFF, static_cast<float>(k), 0.0f});
    }
    return v;
}

// Binds the scene's vertex program (with `extra` more blobs of vs_10 in
// its chain), an identity transform, a declaration of position, colour
// and coordinate whose colour element has `colour_type`, and the buffers.
struct Bound {
    std::uint32_t vertex_buffer = 0, index_buffer = 0;
};

Bound bind_geometry(MetalD3D9Device& d, const std::vector<scene::ModelVertex>& vertices,
           const std::vector<std::uint16_t>& indices, std::uint32_t extra = 0, std::uint8_t colour_type = 4) {
    using namespace words;
    const PcVertexElement elements[] = {
        {0, 0, 2, 0, 0, 0}, {0, 12, colour_type, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, kPcDeclEnd};
    d.set_vertex_declaration(d.create_vertex_declaration(elements));
    std::vector<std::uint32_t> tokens{velora::platform::kPcVs11};
    auto append = [&](const std::vector<std::uint32_t>& body) { tokens.insert(tokens.end(), body.begin(), body.end()); };
    append(scene::inputs_body());
    for (std::uint32_t k = 0; k < extra; ++k) append(scene::short_body(velora::platform::kPcVs11, 10));
    append(scene::short_body(velora::platform::kPcVs11, 0));
    tokens.push_back(velora::platform::kPcShaderEnd);
    const std::uint32_t shader = d.create_vertex_shader(tokens.data());
    EXPECT_NE(shader, 0u);
    d.set_vertex_shader(shader);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d.set_vertex_shader_constant_f(64, identity, 4);
    Bound b;
    const auto vertex_bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(scene::ModelVertex));
    b.vertex_buffer = d.create_vertex_buffer(vertex_bytes, 0, 0, 0);
    std::memcpy(d.lock(b.vertex_buffer, 0, vertex_bytes, 0), vertices.data(), vertex_bytes);
    const auto index_bytes = static_cast<std::uint32_t>(indices.size() * 2);
    b.index_buffer = d.create_index_buffer(index_bytes, 0, velora::platform::kPcIndex16, 0);
    std::memcpy(d.lock(b.index_buffer, 0, index_bytes, 0), indices.data(), index_bytes);
    d.set_stream_source(0, b.vertex_buffer, 0, sizeof(scene::ModelVertex));
    d.set_indices(b.index_buffer);
    d.set_render_state(22, 1);
    return b;
}

// The coordinate u of each vertex of each polygon: the indices drawn.
std::vector<std::vector<int>> drawn_indices(const Recording& d) {
    std::vector<std::vector<int>> out;
    for (const auto& polygon : d.polygons) {
        std::vector<int> indices;
        for (const Vertex& v : polygon) indices.push_back(static_cast<int>(std::lround(v.tex[0][0])));
        out.push_back(indices);
    }
    return out;
}

class MetalDrawPaths : public ::testing::Test {
protected:
    scene::SceneBlobs blobs;
};

// On the processor path, which indices each triangle handed on names: a
// strip's every second triangle has its winding restored, and a list adds
// the base vertex to each index.
TEST_F(MetalDrawPaths, ProcessorPathHandsOnTheIndexedTriangles) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> indices;
        std::uint32_t type;
        std::int32_t base_vertex;
        std::uint32_t start_index, primitives;
        std::vector<std::vector<int>> expected;
    } cases[] = {
        {"strip from index 3", {0, 0, 0, 3, 7, 5, 9, 4}, 5, 0, 3, 3, {{3, 7, 5}, {5, 7, 9}, {5, 9, 4}}},
        {"list at base vertex 5", {1, 2, 3, 3, 2, 4}, 4, 5, 0, 2, {{6, 7, 8}, {8, 7, 9}}},
    };
    for (const Case& c : cases) {
        const scene::VertexPathSwitch path("1");
        Recording d;
        d.begin_frame();
        bind_geometry(d, numbered_vertices(12), c.indices);
        EXPECT_EQ(d.draw_indexed_primitive(c.type, c.base_vertex, 0, 12, c.start_index, c.primitives), 0u) << c.what;
        EXPECT_EQ(drawn_indices(d), c.expected) << c.what;
        EXPECT_EQ(d.triangles(), c.expected.size()) << c.what;
        d.end_frame();
        EXPECT_TRUE(d.errors().empty()) << c.what;
    }
}

// The stamps start again from 1 after the last generation: every entry is
// shaded afresh rather than taken from a draw 2^32 draws before.
TEST_F(MetalDrawPaths, ProcessorPathCacheForgetsEveryEntryWhenTheGenerationWraps) {
    const scene::VertexPathSwitch path("1");
    Recording d;
    d.begin_frame();
    std::vector<scene::ModelVertex> vertices = numbered_vertices(3);
    const Bound bound = bind_geometry(d, vertices, {0, 1, 2});
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
    EXPECT_EQ(d.cache_generation, 1u);
    for (scene::ModelVertex& v : vertices) v.u += 10.0f;
    const auto bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(scene::ModelVertex));
    std::memcpy(d.lock(bound.vertex_buffer, 0, bytes, 0), vertices.data(), bytes);
    d.cache_generation = 0xFFFFFFFFu;
    d.polygons.clear();
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
    EXPECT_EQ(d.cache_generation, 1u);
    const std::vector<std::vector<int>> expected = {{10, 11, 12}};
    EXPECT_EQ(drawn_indices(d), expected);
    d.end_frame();
}

// Which vertex path an indexed draw takes: the processor path allocates
// its cache and starts a generation, the executor's path does neither.
struct PathCase {
    const char* name;
    const char* switch_value;  // null: not set
    std::uint32_t extra_blobs;
    std::uint8_t colour_type;
    bool processor;
};

class MetalVertexPath : public ::testing::TestWithParam<PathCase> {
protected:
    scene::SceneBlobs blobs;
};

TEST_P(MetalVertexPath, TakesTheExpectedPath) {
    const PathCase& c = GetParam();
    const scene::VertexPathSwitch path(c.switch_value);
    Recording d;
    d.begin_frame();
    bind_geometry(d, numbered_vertices(6), {0, 1, 2, 3, 4, 5}, c.extra_blobs, c.colour_type);
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 6, 0, 2), 0u);
    EXPECT_EQ(d.cache_generation, c.processor ? 1u : 0u);
    EXPECT_EQ(d.vertex_cache.size(), c.processor ? 65536u : 0u);
    EXPECT_EQ(d.polygons.size(), c.processor ? 2u : 0u);
    EXPECT_EQ(d.triangles(), 2u);
    EXPECT_EQ(d.native_draw, 0u);
    d.end_frame();
    EXPECT_TRUE(d.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MetalVertexPath,
    ::testing::Values(PathCase{"executor", nullptr, 0, 4, false}, PathCase{"switch_empty", "", 0, 4, true},
                      PathCase{"switch_set", "0", 0, 4, true}, PathCase{"blobs_32", nullptr, 30, 4, false},
                      PathCase{"blobs_33", nullptr, 31, 4, true}, PathCase{"declaration_type_6", nullptr, 0, 6, true}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// Draws refused before anything is drawn: result 1, and no statistics
// where the refusal comes before they are taken.
struct RefusalCase {
    const char* name;
    std::uint32_t type;
    std::int32_t base_vertex;
    std::uint32_t start_index;
    std::uint32_t count;
    bool counted;
};

class MetalRefusals : public ::testing::TestWithParam<RefusalCase> {
protected:
    scene::SceneBlobs blobs;
};

TEST_P(MetalRefusals, ReturnsOneAndDrawsNothing) {
    const RefusalCase& c = GetParam();
    const scene::VertexPathSwitch path(nullptr);
    Recording d;
    d.begin_frame();
    bind_geometry(d, numbered_vertices(8), {2, 3, 4, 4, 3, 5});
    EXPECT_EQ(d.draw_indexed_primitive(c.type, c.base_vertex, 0, 8, c.start_index, c.count), 1u);
    EXPECT_EQ(d.triangles(), 0u);
    EXPECT_EQ(d.census().empty(), !c.counted);
    d.end_frame();
    std::size_t lit = 0;
    for (std::size_t p = 0; p + 3 < d.colour_buffer().size(); p += 4) lit += d.colour_buffer()[p] != 0 ? 1 : 0;
    EXPECT_EQ(lit, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MetalRefusals,
    ::testing::Values(RefusalCase{"fan", 6, 0, 0, 1, false}, RefusalCase{"point_list", 1, 0, 0, 2, false},
                      RefusalCase{"indices_beyond_buffer", 4, 0, 3, 2, false},
                      RefusalCase{"negative_least_index", 4, -3, 0, 2, true},
                      RefusalCase{"vertices_beyond_buffer", 4, 3, 0, 2, true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(MetalDrawPaths, SuppressedIndexedDrawsKeepTheirStatisticsAndDrawNothing) {
    const scene::VertexPathSwitch path("1");
    Recording d;
    d.suppress_draws = 1;
    d.begin_frame();
    bind_geometry(d, numbered_vertices(6), {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 6, 0, 2), 0u);
    EXPECT_FALSE(d.census().empty());
    EXPECT_TRUE(d.polygons.empty());
    EXPECT_EQ(d.triangles(), 0u);
    EXPECT_EQ(d.cache_generation, 0u);
    d.end_frame();
}

// A vertex program's pipeline reads its declaration's layout: a native draw
// whose declaration places an element elsewhere, at the same stride, takes
// a pipeline of its own; the first declaration again finds the first.
TEST_F(MetalDrawPaths, NativeDrawsOfAnotherDeclarationTakeTheirOwnPipeline) {
    const scene::VertexPathSwitch path(nullptr);
    Recording d;
    d.begin_frame();
    bind_geometry(d, numbered_vertices(6), {0, 1, 2, 3, 4, 5});
    const std::uint32_t first = d.create_vertex_declaration(
        std::vector<PcVertexElement>{{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}, kPcDeclEnd}.data());
    const std::uint32_t moved = d.create_vertex_declaration(
        std::vector<PcVertexElement>{{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 12, 1, 0, 5, 0}, kPcDeclEnd}.data());
    const auto& pipelines = d.metal().pipelines;
    d.set_vertex_declaration(first);
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 6, 0, 2), 0u);
    ASSERT_EQ(d.cache_generation, 0u) << "not the executor's vertex path";
    const std::size_t after_first = pipelines.size();
    d.set_vertex_declaration(moved);
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 6, 0, 2), 0u);
    EXPECT_EQ(pipelines.size(), after_first + 1);
    d.set_vertex_declaration(first);
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 6, 0, 2), 0u);
    EXPECT_EQ(pipelines.size(), after_first + 1);
    d.end_frame();
    EXPECT_TRUE(d.errors().empty());
}

// A target larger than the depth surface refuses the draw with an error
// the host sees.
TEST_F(MetalDrawPaths, DrawIntoATargetLargerThanTheDepthSurfaceIsAnError) {
    Recording d;
    d.begin_frame();
    bind_geometry(d, numbered_vertices(6), {0, 1, 2, 3, 4, 5});
    const std::uint32_t texture = d.create_texture(128, 128, 1, 1, 21, 0);
    const std::uint32_t surface = d.get_surface_level(texture, 0);
    d.set_render_target(0, surface);
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 6, 0, 2), 1u);
    ASSERT_EQ(d.errors().size(), 1u);
    EXPECT_EQ(d.errors().front(), "draw with the depth surface smaller than the render target");
    EXPECT_EQ(d.triangles(), 0u);
}

TEST_F(MetalDrawPaths, RasterSplitsAPolygonIntoAFanOfTriangles) {
    Recording d;
    Vertex five[5]{};
    for (int k = 0; k < 5; ++k) {
        five[k].position[3] = 1.0f;
        five[k].tex[0][0] = static_cast<float>(k);
    }
    d.raster(five, 5);
    ASSERT_EQ(d.pending.size(), 9u);
    const int expected[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(d.pending[static_cast<std::size_t>(k)].tex[0][0], expected[k]) << k;
    EXPECT_EQ(d.triangles(), 3u);
    d.raster(five, 2);
    EXPECT_EQ(d.pending.size(), 9u);
}

// Clip-space vertices move by half a pixel; screen-space ones become clip
// space with their 1/w.
TEST_F(MetalDrawPaths, RasterMovesPixelCentresOntoTheExecutors) {
    Recording d;
    Vertex clip{};
    clip.position[0] = 0.25f, clip.position[1] = -0.5f, clip.position[2] = 0.75f, clip.position[3] = 2.0f;
    d.raster(std::vector<Vertex>(3, clip).data(), 3);
    ASSERT_EQ(d.pending.size(), 3u);
    EXPECT_FLOAT_EQ(d.pending[0].position[0], 0.25f + 2.0f / 64.0f);
    EXPECT_FLOAT_EQ(d.pending[0].position[1], -0.5f - 2.0f / 48.0f);
    EXPECT_FLOAT_EQ(d.pending[0].position[2], 0.75f);
    EXPECT_FLOAT_EQ(d.pending[0].position[3], 2.0f);
    EXPECT_EQ(d.pending_pretransformed, 0u);
}

TEST_F(MetalDrawPaths, LineListsAreCollectedClippedForTheDraw) {
    Recording d;
    d.begin_frame();
    float rows[16];
    scene::projection_rows(rows);
    d.set_transform(velora::platform::kPcTransformProjection, rows);
    // The second line starts behind the near plane (eye depth 1).
    const scene::LineVertex lines[4] = {{-1, 0, 2, 0xFFFFFFFF}, {1, 0, 2, 0xFFFFFFFF}, {0, 0, 0.5f, 0xFFFF0000},
                                        {0, 1, 3, 0xFF00FF00}};
    d.set_fvf(0x42);
    d.draw_primitive_up(2, 2, lines, sizeof(scene::LineVertex));
    ASSERT_EQ(d.segments.size(), 2u);
    // Clipped at the near plane: depth 0 where it enters.
    EXPECT_NEAR(d.segments[1][0].position[2], 0.0f, 1e-6f);
    EXPECT_GT(d.segments[1][0].position[3], 0.99f);
    EXPECT_TRUE(d.pending_lines.empty());  // handed to the draw
    d.end_frame();
    EXPECT_TRUE(d.errors().empty());
}

// With the draw-hash switch on, an indexed draw extends the device's state
// hash as the software device's does (kind 1 and the draw's six words over
// the recorded state), on either vertex path and also when draws are
// suppressed; a draw refused before it is counted leaves the hash alone.
TEST_F(MetalDrawPaths, IndexedDrawsExtendTheDrawHashAsTheSoftwareDeviceDoes) {
    struct Case {
        const char* what;
        const char* processor;  // the vertex path switch
        std::uint8_t suppress;
        std::uint32_t type, primitives;
        bool hashed;
    } cases[] = {
        {"executor path", nullptr, 0, 4, 1, true},
        {"processor path", "1", 0, 4, 1, true},
        {"suppressed", nullptr, 1, 4, 1, true},
        {"point list refused", nullptr, 0, 1, 1, false},
        {"beyond the indices", nullptr, 0, 4, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const scene::VertexPathSwitch path(c.processor);
        Recording drawn, twin;
        for (Recording* d : {&drawn, &twin}) {
            d->begin_frame();
            bind_geometry(*d, numbered_vertices(3), {0, 1, 2});
            d->draw_hash_enabled = 1;
        }
        drawn.suppress_draws = c.suppress;
        drawn.draw_indexed_primitive(c.type, 0, 0, 3, 0, c.primitives);
        if (c.hashed) {
            const std::uint32_t words[6] = {c.type, 0, 0, 3, 0, c.primitives};
            twin.hash_draw(1, words, 6);
        }
        EXPECT_EQ(drawn.draw_hash_count(), c.hashed ? 1u : 0u);
        EXPECT_EQ(drawn.draw_hash(), twin.draw_hash());
        for (Recording* d : {&drawn, &twin}) d->end_frame();
    }
}

}  // namespace
