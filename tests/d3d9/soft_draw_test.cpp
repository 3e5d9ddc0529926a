// The processor device's indexed and user-pointer draws, seen at the
// rasteriser's door: which triangles reach it, in what order, with what
// vertices, and what a refused or filtered draw leaves behind.
#include "soft_draw_fixture.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

namespace velora::test_soft_draw {
namespace {

using Tri = std::array<int, 3>;
using Tris = std::vector<Tri>;

// Result 0 means the draw was accepted and 1 that it was refused. Each row gets its own device, so
// no binding or recorded triangle carries over from one row to the next.
TEST_F(SoftDrawTest, IndexedDrawOrderAndRefusals) {
    enum Setup { kNormal, kNoShader, kBufferShader, kNoDeclaration, kNoIndices, kShortIndices };
    const struct {
        const char* what;
        Setup setup;
        std::uint32_t type;
        // The base is added to each index after it is read, and it is signed: base 2 turns 0, 1, 2
        // into vertices 2, 3, 4, and base -1 turns 3, 2, 1 into 2, 1, 0.
        std::int32_t base;
        // start counts indices and count counts primitives. A strip of three from index 1 reads
        // five indices, entries 1 to 5.
        std::uint32_t start, count;
        // The 9s before the start are valid vertices out of the ten bound, so a draw that began
        // too early would record a wrong triangle instead of being refused.
        std::vector<std::uint16_t> index_list;
        std::uint32_t result;
        // Every second strip triangle has its first two corners exchanged to keep the winding: 1,
        // 2, 3 is expected as 2, 1, 3.
        Tris drawn;
    } cases[] = {
        {"strip keeps the first winding", kNormal, 5, 0, 0, 2, {0, 1, 2, 3}, 0, {{0, 1, 2}, {2, 1, 3}}},
        {"strip of three from index 1", kNormal, 5, 0, 1, 3, {9, 0, 1, 2, 3, 4}, 0, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {"list from index 2", kNormal, 4, 0, 2, 2, {9, 9, 3, 4, 5, 0, 1, 2}, 0, {{3, 4, 5}, {0, 1, 2}}},
        {"base vertex moves every index", kNormal, 4, 2, 0, 1, {0, 1, 2}, 0, {{2, 3, 4}}},
        {"negative base vertex", kNormal, 4, -1, 0, 1, {3, 2, 1}, 0, {{2, 1, 0}}},
        {"list whose buffer is exact", kNormal, 4, 0, 1, 1, {9, 4, 5, 6}, 0, {{4, 5, 6}}},
        {"one index byte short", kShortIndices, 4, 0, 1, 1, {9, 4, 5, 6}, 1, {}},
        {"fan is not an indexed type here", kNormal, 6, 0, 0, 1, {0, 1, 2}, 1, {}},
        {"line list refused", kNormal, 2, 0, 0, 1, {0, 1}, 1, {}},
        {"no vertex shader", kNoShader, 4, 0, 0, 1, {0, 1, 2}, 1, {}},
        {"a buffer bound as the vertex shader", kBufferShader, 4, 0, 0, 1, {0, 1, 2}, 1, {}},
        {"no declaration", kNoDeclaration, 4, 0, 0, 1, {0, 1, 2}, 1, {}},
        {"no index buffer", kNoIndices, 4, 0, 0, 1, {0, 1, 2}, 1, {}},
        {"vertex past the buffer stops the draw, earlier triangles stay", kNormal, 4, 0, 0, 3,
         {0, 1, 2, 3, 4, 40, 5, 6, 7}, 1, {{0, 1, 2}}},
        {"negative address stops the draw", kNormal, 4, -5, 0, 1, {0, 1, 2}, 1, {}},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        bind_positions(d, numbered(10));
        // Binding 0 takes the vertex shader away; the next line instead binds a live handle of the
        // wrong kind. Both have to end in the same refusal.
        if (c.setup == kNoShader) d.set_vertex_shader(0);
        if (c.setup == kBufferShader) d.set_vertex_shader(d.create_vertex_buffer(16, 0, 0, 0));
        if (c.setup == kNoDeclaration) d.set_vertex_declaration(0);
        // The short setup cuts one byte off the index buffer. Four 16-bit indices take 8 bytes,
        // and one triangle from index 1 needs bytes 2 to 7, so with 7 bytes its last index is
        // incomplete.
        if (c.setup != kNoIndices) d.set_indices(indices(d, c.index_list, c.setup == kShortIndices ? 1 : 0));
        EXPECT_EQ(d.draw_indexed_primitive(c.type, c.base, 0, 10, c.start, c.count), c.result) << c.what;
        // Compared after refusals too, because a draw can fail midway: with index 40 in the second
        // triangle, 0, 1, 2 stays recorded and 5, 6, 7 is not reached.
        EXPECT_EQ(triangles(d), c.drawn) << c.what;
        // These refusals show in the result alone and leave no message, unlike the depth size
        // mismatch in SuppressionAndDepthSize.
        EXPECT_TRUE(d.errors().empty()) << c.what;
    }
}

TEST_F(SoftDrawTest, StreamAboveThreeIsOutOfRange) {
    RecordingDevice d(8, 8);
    bind_positions(d, numbered(3));
    // The first field is the stream number, here 4. The draw must throw for it, not return 1 as
    // for the refusals above.
    const PcVertexElement elements[] = {{4, 0, 3, 0, 0, 0}, platform::kPcDeclEnd};
    d.set_vertex_declaration(d.create_vertex_declaration(elements));
    d.set_indices(indices(d, {0, 1, 2}));
    EXPECT_THROW(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), std::out_of_range);
}

// Element types as read into texture coordinate 0 (v5, no clamping on the
// way out), from a 16-byte vertex on stream 1 at offset 4 in the vertex.
TEST_F(SoftDrawTest, ElementTypes) {
    // The bytes are little-endian, so 0, 0, 0x40, 0x40 is 3.0f. Types 0 to 3 hold one to four
    // floats, and absent components come from (0, 0, 0, 1). Type 4 is stored blue, green, red,
    // alpha and scaled by 255, type 5 is four unscaled bytes, and types 6 and 17 yield just the
    // defaults while the draw still succeeds.
    const struct {
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        std::array<float, 4> value;
    } cases[] = {
        {0, {0, 0, 0x40, 0x40}, {3, 0, 0, 1}},
        {1, {0, 0, 0x40, 0x40, 0, 0, 0x80, 0xBF}, {3, -1, 0, 1}},
        {2, {0, 0, 0x40, 0x40, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x3F}, {3, -1, 0.5f, 1}},
        {3, {0, 0, 0x40, 0x40, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x3F, 0, 0, 0, 0}, {3, -1, 0.5f, 0}},
        {4, {0x10, 0x20, 0x30, 0x40}, {0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0x40 / 255.0f}},
        {5, {2, 0, 7, 255}, {2, 0, 7, 255}},
        {6, {1, 2, 3, 4}, {0, 0, 0, 1}},
        {17, {1, 2, 3, 4}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        bind_positions(d, numbered(3));
        // The fields are stream, offset, type, method, usage and usage index: usage 0 is the
        // position, usage 5 the texture coordinate under test.
        const PcVertexElement elements[] = {{0, 0, 3, 0, 0, 0}, {1, 4, c.type, 0, 5, 0}, platform::kPcDeclEnd};
        d.set_vertex_declaration(d.create_vertex_declaration(elements));
        // Each vertex takes 20 bytes, with the element at 20 * v + 4, that is at 4, 24 and 44. The
        // 0xEE filler makes a read from a wrong offset show up as an unexpected value.
        std::vector<std::uint8_t> second(3 * 20, 0xEE);
        for (int v = 0; v < 3; ++v) std::copy(c.bytes.begin(), c.bytes.end(), second.begin() + 20 * v + 4);
        d.set_stream_source(1, buffer(d, second.data(), static_cast<std::uint32_t>(second.size())), 0, 20);
        d.set_indices(indices(d, {0, 1, 2}));
        ASSERT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u) << int(c.type);
        // Has to stop the test on failure, since drawn[0] is read next.
        ASSERT_EQ(d.drawn.size(), 1u);
        for (const Vertex& v : d.drawn[0].vertices)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(v.tex[0][k], c.value[k]) << int(c.type) << " " << k;
    }
}

// An element must lie wholly inside its buffer: the last vertex of a
// buffer trimmed by one byte is refused, whatever the element's size.
TEST_F(SoftDrawTest, ElementInsideTheBuffer) {
    for (std::uint8_t type : {0, 1, 2, 3, 4, 5, 9}) {
        // Float types take 4 bytes per component, so type 2 needs 12. The other types listed are
        // held to 4 bytes, type 9 included.
        const std::uint32_t need = type <= 3 ? 4u * (type + 1u) : 4u;
        // trim is also the expected result: 0 bytes missing gives 0, 1 byte missing gives 1.
        for (std::uint32_t trim : {0u, 1u}) {
            RecordingDevice d(8, 8);
            bind_positions(d, numbered(3));
            const PcVertexElement elements[] = {{0, 0, 3, 0, 0, 0}, {1, 0, type, 0, 5, 0}, platform::kPcDeclEnd};
            d.set_vertex_declaration(d.create_vertex_declaration(elements));
            // With a stride of 16 the third vertex starts at byte 32 and needs its element, not a
            // full stride. For type 0 a buffer of 36 bytes is enough and 35 is refused.
            const std::vector<std::uint8_t> second(2 * 16 + need - trim, 0);
            d.set_stream_source(1, buffer(d, second.data(), static_cast<std::uint32_t>(second.size())), 0, 16);
            d.set_indices(indices(d, {0, 1, 2}));
            EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), trim) << int(type) << " trim " << trim;
        }
    }
}

// Colours leave the vertex in [0, 1] with NaN as 0; a triangle with a NaN
// or infinite position never reaches the rasteriser, a huge finite one does
// (the rasteriser's bounds hold it).
TEST_F(SoftDrawTest, ColoursClampAndBadPositionsDrop) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        std::array<float, 4> position, colour;
        bool drawn;
        std::array<float, 4> diffuse;
    } cases[] = {
        {{0, 0, 0.5f, 1}, {1.5f, -0.5f, nan, 0.25f}, true, {1, 0, 0, 0.25f}},
        {{1e30f, -1e30f, 0.5f, 1}, {0, 1, 0.5f, 1}, true, {0, 1, 0.5f, 1}},
        {{nan, 0, 0.5f, 1}, {0, 0, 0, 0}, false, {}},
        {{0, 0, 0.5f, nan}, {0, 0, 0, 0}, false, {}},
        {{inf, 0, 0.5f, 1}, {0, 0, 0, 0}, false, {}},
        {{0, -inf, 0.5f, 1}, {0, 0, 0, 0}, false, {}},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        // No positions are needed here, because the declaration and stream 0 are both replaced
        // below.
        bind_positions(d, {});
        // Position at offset 0 and colour (usage 10) at offset 16, interleaved in one 32-byte
        // vertex on stream 0.
        const PcVertexElement elements[] = {{0, 0, 3, 0, 0, 0}, {0, 16, 3, 0, 10, 0}, platform::kPcDeclEnd};
        d.set_vertex_declaration(d.create_vertex_declaration(elements));
        std::vector<float> vertices;
        for (int v = 0; v < 3; ++v) {
            // Only the middle vertex takes the position under test, so one bad corner must be
            // enough to drop the whole triangle.
            const std::array<float, 4> p = v == 1 ? c.position : std::array<float, 4>{0.1f * v, 0.2f, 0.5f, 1};
            vertices.insert(vertices.end(), p.begin(), p.end());
            vertices.insert(vertices.end(), c.colour.begin(), c.colour.end());
        }
        d.set_stream_source(0, buffer(d, vertices.data(), static_cast<std::uint32_t>(vertices.size() * 4)), 0, 32);
        d.set_indices(indices(d, {0, 1, 2}));
        // Dropping a triangle is not a refusal: the draw returns 0 in every row.
        EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
        ASSERT_EQ(d.drawn.size(), c.drawn ? 1u : 0u) << c.position[0];
        if (!c.drawn) continue;
        for (const Vertex& v : d.drawn[0].vertices)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(v.diffuse[k], c.diffuse[k]) << k;
    }
}

// Suppression returns before drawing but after the statistics and the hash;
// a depth buffer that does not match the target refuses the draw.
TEST_F(SoftDrawTest, SuppressionAndDepthSize) {
    // In the last row suppression returns before the depth size is looked at, so the mismatch
    // gives neither a failure nor a message.
    const struct {
        const char* what;
        bool suppressed, hashed, small_depth;
        std::uint32_t result;
        std::size_t drawn;
        bool error;
    } cases[] = {
        {"plain", false, false, false, 0, 1, false},
        {"suppressed", true, false, false, 0, 0, false},
        {"suppressed and hashed", true, true, false, 0, 0, false},
        {"hashed", false, true, false, 0, 1, false},
        {"small depth surface", false, false, true, 1, 0, true},
        {"small depth surface while suppressed", true, false, true, 0, 0, false},
    };
    for (const auto& c : cases) {
        RecordingDevice d(8, 8);
        bind_positions(d, numbered(3));
        d.set_indices(indices(d, {0, 1, 2}));
        if (c.small_depth) d.set_depth_stencil_surface(d.create_depth_stencil_surface(4, 4, 75, 0, 0, 0));
        d.suppress_draws = c.suppressed ? 1 : 0;
        d.draw_hash_enabled = c.hashed ? 1 : 0;
        EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), c.result) << c.what;
        EXPECT_EQ(d.drawn.size(), c.drawn) << c.what;
        // The census adds up to one draw in every row, so a draw that is suppressed or refused for
        // its depth surface is still counted.
        std::uint64_t counted = 0;
        for (const auto& [key, n] : d.census()) counted += n;
        EXPECT_EQ(counted, 1u) << c.what;
        EXPECT_EQ(d.draw_hash_count(), c.hashed ? 1u : 0u) << c.what;
        // With hashing off the hash must still hold its start value; with it on, one draw must
        // have moved it, even if suppressed.
        EXPECT_EQ(d.draw_hash() != PcSoftD3D9Device::kHashStart, c.hashed) << c.what;
        const std::vector<std::string> errors =
            c.error ? std::vector<std::string>{"draw with the depth surface smaller than the render target"}
                    : std::vector<std::string>{};
        EXPECT_EQ(d.errors(), errors) << c.what;
    }
}

TEST_F(SoftDrawTest, EachIndexShadedOncePerDraw) {
    // A vertex program whose input changes between two draws: a cache kept
    // across draws would draw the old vertex.
    RecordingDevice d(8, 8);
    auto positions = numbered(3);
    bind_positions(d, positions);
    // The second triangle uses the first one's vertices again in reverse. The later draw asks for
    // one primitive and reads just the first three indices.
    d.set_indices(indices(d, {0, 1, 2, 2, 1, 0}));
    ASSERT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 2), 0u);
    // triangles() reports a vertex at x = 0.09 as 9, which is how the new position shows in the
    // expected list.
    positions[0][0] = 0.09f;
    // 48 bytes are three vertices of four floats, the whole position buffer.
    std::memcpy(d.lock(d.streams()[0].buffer, 0, 48, 0), positions.data(), 48);
    ASSERT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
    // The recording runs on over both draws: two triangles from the first, then 9, 1, 2 from the
    // second.
    EXPECT_EQ(triangles(d), (Tris{{0, 1, 2}, {2, 1, 0}, {9, 1, 2}}));
}

// --- the draw filter and the statistics line, in child processes --------

TEST_F(SoftDrawTest, DrawFilterChild) {
    // The test is for presence, not content: DrawFilter also passes an empty value, and that run
    // must execute the body.
    if (std::getenv("VLR_DBG_ONLY") == nullptr) GTEST_SKIP() << "child of SoftDrawTest.DrawFilter";
    RecordingDevice d(8, 8);
    bind_positions(d, numbered(3));
    d.set_indices(indices(d, {0, 1, 2}));
    d.suppress_draws = 1;  // a suppressed draw takes no serial number
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
    d.suppress_draws = 0;
    std::string line = "drawn:";
    for (int i = 1; i <= 9; ++i) {
        // A filtered draw returns 0 like any other, so growth of the recording is the only sign
        // that it got through.
        const std::size_t before = d.drawn.size();
        EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
        if (d.drawn.size() != before) line += " " + std::to_string(PcSoftD3D9Device::draw_serial());
    }
    // The closing bar lets the parent match the complete list: "drawn: 1|" is not found in "drawn:
    // 1 2|".
    std::printf("%s|\n", line.c_str());
    std::fflush(stdout);
}

TEST_F(SoftDrawTest, DrawFilter) {
    using test_support::run_process;
    // Text that holds no range lets nothing through, not everything. Reading stops at the first
    // bad item, so "1-1,x,4-4" loses draw 4, and "9-20" shows just 9 because the child makes nine
    // draws.
    const struct {
        const char* text;
        const char* drawn;
    } cases[] = {
        {"5-7", "drawn: 5 6 7|"},
        {"", "drawn:|"},
        {"x", "drawn:|"},
        {"2-3,8-8", "drawn: 2 3 8|"},
        {"1-1,x,4-4", "drawn: 1|"},
        {"9-20", "drawn: 9|"},
    };
    for (const auto& c : cases) {
        const auto r = run_process({test_support::self_exe(), "--gtest_filter=SoftDrawTest.DrawFilterChild"},
                                   {std::string("VLR_DBG_ONLY=") + c.text});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_NE(r.output.find(c.drawn), std::string::npos) << c.text << "\n" << r.output;
    }
}

TEST_F(SoftDrawTest, DrawStatsChild) {
    if (std::getenv("VLR_DBG_DRAWSTATS") == nullptr) GTEST_SKIP() << "child of SoftDrawTest.DrawStats";
    RecordingDevice d(8, 8);
    // Divided by w, the first two vertices become (-0.5, 0.25, 0.5) and (0.5, 0.25, 0.125). The
    // third has w = -1 and belongs in the w<=0 count, not in the ranges.
    bind_positions(d, {{-0.5f, 0.25f, 0.5f, 1}, {1.0f, 0.5f, 0.25f, 2}, {0, 0, 0, -1}});
    // Cull mode and colour write mask, which the parent looks for as cull=3 and cm=7.
    d.set_render_state(22, 3);
    d.set_render_state(168, 7);
    d.set_indices(indices(d, {0, 1, 2}));
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 1), 0u);
    const float constant[4] = {1, 0, -2.5f, 0};
    // Set between the draws, so the second statistics entry has a changed constant to list.
    d.set_vertex_shader_constant_f(5, constant, 1);
    // 2100 indices that all name vertex 1: the primitive count is large while each triangle has no
    // area.
    d.set_indices(indices(d, std::vector<std::uint16_t>(700 * 3, 1)));
    EXPECT_EQ(d.draw_indexed_primitive(4, 0, 0, 3, 0, 700), 0u);
    std::fflush(stderr);
}

TEST_F(SoftDrawTest, DrawStats) {
    const auto r = test_support::run_process(
        {test_support::self_exe(), "--gtest_filter=SoftDrawTest.DrawStatsChild"}, {"VLR_DBG_DRAWSTATS=1"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Shader handle, triangle, pixel and rejection counts may vary; states and ranges are fixed.
    // The z range 0.125 to 0.500 is 0.25 / 2 and 0.5 / 1.
    const std::regex first(
        "DRAW#1 vs=[0-9]+ ps=0 type=4 count=1 tri=[0-9]+ px=[0-9]+ zrej=[0-9]+ zen=1 cull=3 zf=4 zw=1 ab=0 at=0 "
        "cm=7 ndc=\\[-0\\.50,0\\.50\\]x\\[0\\.25,0\\.25\\]z\\[0\\.125,0\\.500\\] w<=0:1\n");
    EXPECT_TRUE(std::regex_search(r.output, first)) << r.output;
    // [^\n]* cannot cross a line end, so the c5 line must come directly after the line of draw 2.
    const std::regex second("DRAW#2 [^\n]*count=700 [^\n]*\n  c5=\\(1\\.000 0\\.000 -2\\.500 0\\.000\\)\n");
    EXPECT_TRUE(std::regex_search(r.output, second)) << r.output;
}

}  // namespace
}  // namespace velora::test_soft_draw
