// What the tile executor draws where: the fill rule, clipping, culling,
// primitive assembly, vertex fetch, viewport and scissor, segments, and
// positions that are not numbers or are huge.
#include <gtest/gtest.h>

#include "tile_fixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::test_support::tiles;

using Covers = std::function<bool(int x, int y)>;

std::vector<PlainVertex> triangles_of(const std::vector<std::array<float, 2>>& points, std::uint32_t w,
                                      std::uint32_t h) {
    std::vector<PlainVertex> out;
    for (const auto& p : points) out.push_back(at_pixel(p[0], p[1], w, h));
    return out;
}

// Stencil counts of drawing `points` (three a triangle) once each.
TargetSet coverage(const std::vector<std::array<float, 2>>& points, std::uint32_t w = 16, std::uint32_t h = 16,
                   metal::PrimitiveType primitive = metal::PrimitiveType::Triangle) {
    TargetSet target(w, h);
    const auto vertices = triangles_of(points, w, h);
    tile::Pass pass = pass_over(target);
    Bound bound;
    tile::Draw d = plain_draw(vertices, target, bound, primitive);
    count_in_stencil(d);
    pass.draws.push_back(d);
    run(pass);
    return target;
}

void expect_counts(const TargetSet& t, const Covers& covers, const std::string& name) {
    for (std::uint32_t y = 0; y < t.height; ++y)
        for (std::uint32_t x = 0; x < t.width; ++x)
            EXPECT_EQ(t.stencil_at(x, y), covers(static_cast<int>(x), static_cast<int>(y)) ? 1 : 0)
                << name << " at " << x << ", " << y;
}

struct FillCase {
    std::string name;
    std::vector<std::array<float, 2>> points;
    Covers covers;
};

TEST(TileFillRule, SharedEdgesAndVerticesOnCentresCoverEachPixelOnce) {
    const std::vector<FillCase> cases = {
        // Vertices on pixel centres: the top and left edges' pixels belong to
        // the triangle, the hypotenuse's (a right edge) do not.
        {"right triangle on centres", {{1.5f, 1.5f}, {5.5f, 1.5f}, {1.5f, 5.5f}},
         [](int x, int y) { return x >= 1 && y >= 1 && x + y <= 5; }},
        // A square in two halves along the diagonal: each pixel once.
        {"square, diagonal shared",
         {{1.5f, 1.5f}, {9.5f, 1.5f}, {9.5f, 9.5f}, {1.5f, 1.5f}, {9.5f, 9.5f}, {1.5f, 9.5f}},
         [](int x, int y) { return x >= 1 && x <= 8 && y >= 1 && y <= 8; }},
        // Four triangles meeting at a pixel centre, horizontal and vertical
        // shared edges through it.
        {"square in four around a centre",
         {{1.5f, 1.5f}, {9.5f, 1.5f}, {5.5f, 5.5f}, {9.5f, 1.5f}, {9.5f, 9.5f}, {5.5f, 5.5f},
          {9.5f, 9.5f}, {1.5f, 9.5f}, {5.5f, 5.5f}, {1.5f, 9.5f}, {1.5f, 1.5f}, {5.5f, 5.5f}},
         [](int x, int y) { return x >= 1 && x <= 8 && y >= 1 && y <= 8; }},
        // Two triangles sharing a horizontal edge along row 4's centres.
        {"horizontal shared edge",
         {{2.0f, 1.0f}, {12.0f, 4.5f}, {2.0f, 4.5f}, {2.0f, 4.5f}, {12.0f, 4.5f}, {2.0f, 9.0f}},
         nullptr},
        // Off-centre vertices; the edge between them shared.
        {"slanted shared edge",
         {{0.3f, 0.7f}, {13.2f, 2.1f}, {3.9f, 14.6f}, {13.2f, 2.1f}, {15.4f, 12.8f}, {3.9f, 14.6f}},
         nullptr},
    };
    for (const FillCase& c : cases) {
        const TargetSet t = coverage(c.points);
        if (c.covers) {
            expect_counts(t, c.covers, c.name);
            continue;
        }
        // No pixel twice, and every pixel either triangle covers alone is
        // covered by the pair.
        int covered = 0;
        for (std::uint32_t y = 0; y < t.height; ++y)
            for (std::uint32_t x = 0; x < t.width; ++x) {
                EXPECT_LE(t.stencil_at(x, y), 1) << c.name << " at " << x << ", " << y;
                covered += t.stencil_at(x, y);
            }
        const std::vector<std::array<float, 2>> first(c.points.begin(), c.points.begin() + 3);
        const std::vector<std::array<float, 2>> second(c.points.begin() + 3, c.points.end());
        const TargetSet a = coverage(first), b = coverage(second);
        int alone = 0;
        for (std::size_t i = 0; i < a.stencil.size(); ++i) alone += a.stencil[i] + b.stencil[i];
        EXPECT_EQ(covered, alone) << c.name;
        EXPECT_GT(covered, 20) << c.name;
    }
}

struct ClipCase {
    std::string name;
    std::vector<PlainVertex> vertices;
    Covers covers;
};

TEST(TileClipping, NearFarAndWPlanes) {
    constexpr std::uint32_t W = 8, H = 8;
    auto v = [](float x, float y, float z, float w) { return at_pixel(x, y, W, H, z, w); };
    const std::vector<ClipCase> cases = {
        {"inside", {v(0, 0, 0.5f, 1), v(8, 0, 0.5f, 1), v(0, 8, 0.5f, 1)}, [](int x, int y) { return x + y <= 6; }},
        {"wholly behind the near plane",
         {v(0, 0, -0.5f, 1), v(8, 0, -0.1f, 1), v(0, 8, -0.2f, 1)}, [](int, int) { return false; }},
        {"wholly beyond the far plane", {v(0, 0, 1.5f, 1), v(8, 0, 1.1f, 1), v(0, 8, 2.0f, 1)},
         [](int, int) { return false; }},
        // z runs from -1 at x = 0 to 1 at x = 8: the near plane cuts at x = 4.
        {"cut by the near plane", {v(0, 0, -1, 1), v(8, 0, 1, 1), v(8, 8, 1, 1), v(0, 0, -1, 1), v(8, 8, 1, 1),
                                   v(0, 8, -1, 1)},
         [](int x, int) { return x >= 4; }},
        // z runs from 0 at x = 0 to 2 at x = 8: the far plane cuts at x = 4.
        {"cut by the far plane", {v(0, 0, 0, 1), v(8, 0, 2, 1), v(8, 8, 2, 1), v(0, 0, 0, 1), v(8, 8, 2, 1),
                                  v(0, 8, 0, 1)},
         [](int x, int) { return x < 4; }},
        {"w at the limit", {v(0, 0, 0, 1e-6f), v(8, 0, 0, 1e-6f), v(0, 8, 0, 1e-6f)}, [](int, int) { return false; }},
        // No clipping against x and y: a triangle reaching far outside the
        // target still covers the target.
        {"far outside in x and y", {v(-400, -400, 0.5f, 1), v(800, -400, 0.5f, 1), v(-400, 800, 0.5f, 1)},
         [](int, int) { return true; }},
    };
    for (const ClipCase& c : cases) {
        TargetSet target(W, H);
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(c.vertices, target, bound);
        count_in_stencil(d);
        pass.draws.push_back(d);
        run(pass);
        expect_counts(target, c.covers, c.name);
    }
}

TEST(TileClipping, CutVerticesSitOnTheNearPlane) {
    // Depth 0 at the cut: the pixels next to x = 4 have depth close to 0,
    // and depth grows to the right.
    constexpr std::uint32_t W = 8, H = 2;
    const std::vector<PlainVertex> vs = {at_pixel(0, 0, W, H, -1, 1), at_pixel(8, 0, W, H, 1, 1),
                                         at_pixel(8, 2, W, H, 1, 1), at_pixel(0, 0, W, H, -1, 1),
                                         at_pixel(8, 2, W, H, 1, 1), at_pixel(0, 2, W, H, -1, 1)};
    TargetSet target(W, H);
    tile::Pass pass = pass_over(target);
    Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
    d.depth_stencil.depth_compare_function = metal::CompareFunction::Always;
    d.depth_stencil.depth_write_enabled = true;
    pass.draws.push_back(d);
    run(pass);
    // Depth is linear in x from 0 at x = 4 to 1 at x = 8: the centre of
    // column 4 is at 4.5.
    for (std::uint32_t x = 4; x < W; ++x) EXPECT_NEAR(target.depth[target.index(x, 0)], (x + 0.5f - 4.0f) / 4.0f, 1e-5f);
    EXPECT_EQ(target.depth[target.index(3, 0)], 1.0f);
}

struct CullCase {
    metal::CullMode cull;
    metal::Winding winding;
    bool clockwise_drawn, anticlockwise_drawn;
};

TEST(TileCulling, ModesAgainstWinding) {
    const std::vector<CullCase> cases = {
        {metal::CullMode::None, metal::Winding::Clockwise, true, true},
        {metal::CullMode::None, metal::Winding::CounterClockwise, true, true},
        {metal::CullMode::Front, metal::Winding::Clockwise, false, true},
        {metal::CullMode::Back, metal::Winding::Clockwise, true, false},
        {metal::CullMode::Front, metal::Winding::CounterClockwise, true, false},
        {metal::CullMode::Back, metal::Winding::CounterClockwise, false, true},
    };
    // On screen with y down: (1, 1) -> (7, 1) -> (1, 7) turns clockwise.
    const std::vector<std::array<float, 2>> clockwise = {{1, 1}, {7, 1}, {1, 7}};
    const std::vector<std::array<float, 2>> anticlockwise = {{1, 1}, {1, 7}, {7, 1}};
    for (const CullCase& c : cases) {
        for (int k = 0; k < 2; ++k) {
            TargetSet target(8, 8);
            const auto vs = triangles_of(k == 0 ? clockwise : anticlockwise, 8, 8);
            tile::Pass pass = pass_over(target);
            Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
            count_in_stencil(d);
            d.cull = c.cull;
            d.winding = c.winding;
            pass.draws.push_back(d);
            const tile::PassResult r = run(pass);
            const bool expected = k == 0 ? c.clockwise_drawn : c.anticlockwise_drawn;
            EXPECT_EQ(target.stencil_at(2, 2), expected ? 1 : 0) << int(c.cull) << " " << int(c.winding) << " " << k;
            EXPECT_EQ(r.triangles, expected ? 1u : 0u);
        }
    }
}

TEST(TileAssembly, StripTrianglesAllWindAsTheFirst) {
    // A strip zig-zagging along a band: with culling of the back faces,
    // every triangle must survive (odd triangles take (i + 1, i, i + 2)),
    // and the band is covered once.
    std::vector<std::array<float, 2>> points;
    for (int i = 0; i <= 8; ++i) points.push_back({2.0f * i, (i & 1) == 0 ? 1.0f : 7.0f});
    // Even i at the top, odd at the bottom: (0, 1, 2) turns anticlockwise.
    TargetSet target(16, 8);
    const auto vs = triangles_of(points, 16, 8);
    tile::Pass pass = pass_over(target);
    Bound bound;
        tile::Draw d = plain_draw(vs, target, bound, metal::PrimitiveType::TriangleStrip);
    count_in_stencil(d);
    d.cull = metal::CullMode::Back;
    d.winding = metal::Winding::CounterClockwise;
    pass.draws.push_back(d);
    const tile::PassResult r = run(pass);
    EXPECT_EQ(r.triangles, 7u);
    for (std::uint32_t x = 1; x < 15; ++x) EXPECT_EQ(target.stencil_at(x, 4), 1) << x;
}

TEST(TileAssembly, IndexedWithBaseVertex) {
    constexpr std::uint32_t W = 8, H = 8;
    // Vertices 0 to 2 are a decoy far from 3 to 5.
    const std::vector<PlainVertex> vs = {
        at_pixel(0, 0, W, H, 0.5f, 1, {1, 0, 0, 1}), at_pixel(1, 0, W, H, 0.5f, 1, {1, 0, 0, 1}),
        at_pixel(0, 1, W, H, 0.5f, 1, {1, 0, 0, 1}), at_pixel(0, 0, W, H, 0.5f, 1, {0, 1, 0, 1}),
        at_pixel(8, 0, W, H, 0.5f, 1, {0, 1, 0, 1}), at_pixel(0, 8, W, H, 0.5f, 1, {0, 1, 0, 1})};
    struct Case {
        std::vector<std::uint16_t> indices;
        metal::PrimitiveType primitive;
        std::int32_t base;
        bool green;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2}, metal::PrimitiveType::Triangle, 3, true},
        {{0, 1, 2}, metal::PrimitiveType::TriangleStrip, 3, true},
        {{3, 4, 5}, metal::PrimitiveType::Triangle, -3, false},  // reads the decoy, which misses (2, 2)
        {{3, 4, 5}, metal::PrimitiveType::Triangle, -4, false},  // a negative vertex id: nothing
        // Indices far above any the executor has seen, brought back by the
        // base: the per-index cache grows to hold them.
        {{5000, 5001, 5002}, metal::PrimitiveType::Triangle, -4997, true},
        {{65533, 65534, 65535}, metal::PrimitiveType::TriangleStrip, -65530, true},
    };
    for (const Case& c : cases) {
        TargetSet target(W, H);
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound, c.primitive);
        d.indexed = true;
        d.indices = reinterpret_cast<const std::uint8_t*>(c.indices.data());
        d.index_bytes = c.indices.size() * 2;
        d.index_count = static_cast<std::uint32_t>(c.indices.size());
        d.base_vertex = c.base;
        pass.draws.push_back(d);
        run(pass);
        EXPECT_EQ(target.pixel(2, 2)[1], c.green ? 255 : 0) << c.base;
    }
}

TEST(TileAssembly, IndicesBeyondTheBufferAreNotRead) {
    constexpr std::uint32_t W = 8, H = 8;
    const std::vector<PlainVertex> vs = {at_pixel(0, 0, W, H), at_pixel(8, 0, W, H), at_pixel(0, 8, W, H)};
    const std::vector<std::uint16_t> indices = {0, 1, 2};
    TargetSet target(W, H);
    tile::Pass pass = pass_over(target);
    Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
    count_in_stencil(d);
    d.indexed = true;
    d.indices = reinterpret_cast<const std::uint8_t*>(indices.data());
    d.index_bytes = 4;  // two indices only
    d.index_count = 3;
    pass.draws.push_back(d);
    EXPECT_EQ(run(pass).triangles, 0u);
}

// A primitive with a vertex the draw cannot name (here index 0, which the
// base of -1 takes below vertex 0) is dropped whole, whichever of its
// vertices that is, for lists, strips and segments alike. A list's case
// follows a whole primitive of its kind in the corner, which alone is drawn
// when the case is dropped (so the case's missing vertex cannot borrow the
// corner's).
TEST(TileAssembly, APrimitiveWithAVertexOfNoIdIsDropped) {
    constexpr std::uint32_t W = 8, H = 8;
    // Index k names vertex k - 1: 1 to 3 a triangle over the target, 4 and 5
    // a segment across row 4.
    const std::vector<PlainVertex> vs = {at_pixel(0, 0, W, H),    at_pixel(8, 0, W, H),    at_pixel(0, 8, W, H),
                                         at_pixel(0, 4.5f, W, H), at_pixel(8, 4.5f, W, H), at_pixel(6, 6, W, H),
                                         at_pixel(8, 6, W, H),    at_pixel(6, 8, W, H),    at_pixel(6, 7.5f, W, H),
                                         at_pixel(8, 7.5f, W, H)};
    // Index k names vertex k - 1: 6 to 8 the corner's triangle, 9 and 10
    // its segment.
    const std::vector<std::uint16_t> corner_triangle = {6, 7, 8}, corner_segment = {9, 10};
    using P = metal::PrimitiveType;
    struct Case {
        const char* name;
        P primitive;
        std::vector<std::uint16_t> indices;
        bool drawn;
    };
    const Case cases[] = {
        {"a whole triangle", P::Triangle, {1, 2, 3}, true},
        {"a triangle without its first", P::Triangle, {0, 2, 3}, false},
        {"a triangle without its second", P::Triangle, {1, 0, 3}, false},
        {"a triangle without its third", P::Triangle, {1, 2, 0}, false},
        {"a whole strip", P::TriangleStrip, {1, 2, 3}, true},
        {"a strip without its first", P::TriangleStrip, {0, 2, 3}, false},
        {"a strip without its second", P::TriangleStrip, {1, 0, 3}, false},
        {"a strip without its third", P::TriangleStrip, {1, 2, 0}, false},
        {"a whole segment", P::Line, {4, 5}, true},
        {"a segment without its first end", P::Line, {0, 5}, false},
        {"a segment without its second end", P::Line, {4, 0}, false},
    };
    const auto drawn_by = [&](P primitive, const std::vector<std::uint16_t>& indices) {
        TargetSet target(W, H);
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound, primitive);
        count_in_stencil(d);
        d.indexed = true;
        d.indices = reinterpret_cast<const std::uint8_t*>(indices.data());
        d.index_bytes = indices.size() * 2;
        d.index_count = static_cast<std::uint32_t>(indices.size());
        d.base_vertex = -1;
        pass.draws.push_back(d);
        run(pass);
        int drawn = 0;
        for (const std::uint8_t v : target.stencil) drawn += v;
        return drawn;
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> indices;
        if (c.primitive != P::TriangleStrip)
            indices = c.primitive == P::Line ? corner_segment : corner_triangle;
        const int corner = indices.empty() ? 0 : drawn_by(c.primitive, indices);
        ASSERT_EQ(corner > 0, !indices.empty()) << c.name;
        indices.insert(indices.end(), c.indices.begin(), c.indices.end());
        const int drawn = drawn_by(c.primitive, indices);
        if (c.drawn) {
            EXPECT_GT(drawn, corner) << c.name;
        } else {
            EXPECT_EQ(drawn, corner) << c.name;
        }
    }
}

// A draw without a fragment function writes depth and stencil where it
// covers, and no colour: triangles and segments alike, on one sample or
// four.
TEST(TileAssembly, ADrawWithoutAFragmentFunctionLeavesTheColour) {
    constexpr std::uint32_t W = 8, H = 8;
    using P = metal::PrimitiveType;
    struct Case {
        const char* name;
        P primitive;
        std::vector<PlainVertex> vertices;
    };
    const Case cases[] = {
        {"a triangle", P::Triangle, {at_pixel(0, 0, W, H, 0.25f), at_pixel(8, 0, W, H, 0.25f), at_pixel(0, 8, W, H, 0.25f)}},
        {"a segment", P::Line, {at_pixel(0, 4.5f, W, H, 0.25f), at_pixel(8, 4.5f, W, H, 0.25f)}},
    };
    for (const Case& c : cases) {
        for (const bool shaded : {true, false}) {
            for (const std::uint32_t samples : {1u, 4u}) {
                TargetSet target(W, H, samples);
                std::fill(target.colour.begin(), target.colour.end(), 77);
                tile::Pass pass = pass_over(target);
                Bound bound;
                tile::Draw d = plain_draw(c.vertices, target, bound, c.primitive);
                if (!shaded) d.fragment = nullptr;
                count_in_stencil(d);
                d.depth_stencil.depth_write_enabled = true;
                pass.draws.push_back(d);
                run(pass);
                std::size_t counted = 0, deep = 0, coloured = 0;
                for (const std::uint8_t v : target.stencil) counted += v;
                for (const float z : target.depth) deep += z == 0.25f;
                for (const std::uint8_t v : target.colour) coloured += v != 77;
                EXPECT_GT(counted, 0u) << c.name << " " << shaded << " " << samples;
                EXPECT_EQ(deep, counted) << c.name << " " << shaded << " " << samples;
                EXPECT_EQ(coloured > 0, shaded) << c.name << " " << shaded << " " << samples;
            }
        }
    }
}

// Draws the executor cannot assemble draw nothing and fail nothing: no
// vertex function, a sample count it has no positions for, a scissor of no
// width or height, an indexed draw without its indices, no vertex buffers
// bound. A colour attribute in a slot past the last reads (0, 0, 0, 1); a
// stencil test on a pass without stencil is no test and writes nothing.
TEST(TileAssembly, DrawsThatCannotBeAssembledDrawNothing) {
    constexpr std::uint32_t W = 8, H = 8;
    const std::vector<PlainVertex> vs = {at_pixel(0, 0, W, H, 0.5f, 1, {0.2f, 0.6f, 1.0f, 1.0f}),
                                         at_pixel(8, 0, W, H, 0.5f, 1, {0.2f, 0.6f, 1.0f, 1.0f}),
                                         at_pixel(0, 8, W, H, 0.5f, 1, {0.2f, 0.6f, 1.0f, 1.0f})};
    enum class Change { None, NoVertexFunction, ThreeSamples, NoScissorWidth, NoScissorHeight, NoIndices,
                        NoVertexBuffers, ColourPastTheSlots, NoStencilPlane };
    struct Case {
        const char* name;
        Change change;
        bool drawn;
        std::array<std::uint8_t, 4> colour;  // at (2, 2) when drawn
    };
    const std::array<std::uint8_t, 4> drawn_colour{51, 153, 255, 255};
    const Case cases[] = {
        {"a whole draw", Change::None, true, drawn_colour},
        {"no vertex function", Change::NoVertexFunction, false, {}},
        {"three samples", Change::ThreeSamples, false, {}},
        {"a scissor of no width", Change::NoScissorWidth, false, {}},
        {"a scissor of no height", Change::NoScissorHeight, false, {}},
        {"an indexed draw without its indices", Change::NoIndices, false, {}},
        {"no vertex buffers", Change::NoVertexBuffers, false, {}},
        {"the colour in a slot past the last", Change::ColourPastTheSlots, true, {0, 0, 0, 255}},
        {"a stencil test without a stencil plane", Change::NoStencilPlane, true, drawn_colour},
    };
    for (const Case& c : cases) {
        TargetSet target(W, H, c.change == Change::ThreeSamples ? 3 : 1);
        tile::Pass pass = pass_over(target, c.change != Change::NoStencilPlane);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
        if (c.change == Change::NoStencilPlane) count_in_stencil(d);
        switch (c.change) {
            case Change::NoVertexFunction: d.vertex = nullptr; break;
            case Change::NoScissorWidth: d.scissor.width = 0; break;
            case Change::NoScissorHeight: d.scissor.height = 0; break;
            case Change::NoIndices:
                d.indexed = true;
                d.index_count = 3;
                d.index_bytes = 6;
                break;
            case Change::NoVertexBuffers: d.vertex_resources = nullptr; break;
            case Change::ColourPastTheSlots: d.vertex_descriptor.attributes[1].buffer_index = metal::kVertexBufferSlots; break;
            default: break;
        }
        pass.draws.push_back(d);
        EXPECT_NO_THROW(run(pass)) << c.name;
        std::size_t lit = 0;
        for (const std::uint8_t v : target.colour) lit += v != 0;
        EXPECT_EQ(lit > 0, c.drawn) << c.name;
        if (c.drawn) {
            const std::uint8_t* p = target.pixel(2, 2);
            EXPECT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.colour) << c.name;
        }
        for (const std::uint8_t v : target.stencil) EXPECT_EQ(v, 0) << c.name;
    }
}

// Vertex fetch: the attribute a vertex function sees for each format.
struct Seen {
    float4 attribute[3];
};

void record_attribute(const metal::VertexIn& in, metal::VertexOut& out) {
    auto* seen = const_cast<Seen*>(static_cast<const Seen*>(in.specialised));
    if (in.vertex_id < 3) seen->attribute[in.vertex_id] = in.attributes[1];
    out.position = {0, 0, 0, 1};
}

TEST(TileVertexFetch, FormatsAndConstantStep) {
    const float f[4] = {1.5f, -2.0f, 3.25f, 0.5f};
    std::vector<std::uint8_t> bytes(64, 0);
    std::memcpy(bytes.data(), f, 16);
    const std::uint8_t b4[4] = {0x10, 0x80, 0xFF, 0x40};
    std::memcpy(bytes.data() + 16, b4, 4);
    struct Case {
        metal::VertexFormat format;
        std::uint32_t offset;
        float4 expected;
    };
    const std::vector<Case> cases = {
        {metal::VertexFormat::Float, 0, {1.5f, 0, 0, 1}},
        {metal::VertexFormat::Float2, 0, {1.5f, -2.0f, 0, 1}},
        {metal::VertexFormat::Float3, 0, {1.5f, -2.0f, 3.25f, 1}},
        {metal::VertexFormat::Float4, 0, {1.5f, -2.0f, 3.25f, 0.5f}},
        {metal::VertexFormat::UChar4Normalized_BGRA, 16, {0xFF / 255.0f, 0x80 / 255.0f, 0x10 / 255.0f, 0x40 / 255.0f}},
        {metal::VertexFormat::UChar4, 16, {16, 128, 255, 64}},
        {metal::VertexFormat::Invalid, 0, {0, 0, 0, 1}},
        {metal::VertexFormat::Float4, 56, {0, 0, 0, 1}},  // past the buffer's end
    };
    for (const Case& c : cases) {
        for (const metal::VertexStepFunction step : {metal::VertexStepFunction::Constant, metal::VertexStepFunction::PerVertex}) {
            Seen seen{};
            TargetSet target(4, 4);
            tile::Pass pass = pass_over(target);
            Bound bound;
        tile::Draw d = plain_draw({}, target, bound);
            d.vertex = record_attribute;
            d.vertex_specialised = &seen;
            d.vertex_descriptor.attributes[1] = {c.format, c.offset, 1};
            // A stride of 64: only vertex 0's element lies in the buffer.
            d.vertex_descriptor.layouts[1] = {64, step, step == metal::VertexStepFunction::Constant ? 0u : 1u};
            bound.vertex.buffers[1] = {bytes.data(), bytes.size()};
            d.vertex_count = 3;
            pass.draws.push_back(d);
            run(pass);
            const float4 e = c.expected;
            const float4 outside{0, 0, 0, 1};
            for (int v = 0; v < 3; ++v) {
                const float4 want = (step == metal::VertexStepFunction::Constant || v == 0) ? e : outside;
                const float4 got = seen.attribute[v];
                EXPECT_EQ(got.x, want.x) << int(c.format) << " vertex " << v;
                EXPECT_EQ(got.y, want.y) << int(c.format) << " vertex " << v;
                EXPECT_EQ(got.z, want.z) << int(c.format) << " vertex " << v;
                EXPECT_EQ(got.w, want.w) << int(c.format) << " vertex " << v;
            }
        }
    }
}

TEST(TileViewport, ViewportAndScissorBoundWhatIsDrawn) {
    constexpr std::uint32_t W = 16, H = 16;
    // A triangle pair over the whole clip square.
    const std::vector<PlainVertex> full = {at_pixel(0, 0, W, H), at_pixel(16, 0, W, H), at_pixel(16, 16, W, H),
                                           at_pixel(0, 0, W, H), at_pixel(16, 16, W, H), at_pixel(0, 16, W, H)};
    struct Case {
        std::string name;
        metal::rules::Viewport viewport;
        metal::ScissorRect scissor;
        Covers covers;
    };
    const std::vector<Case> cases = {
        {"viewport", {4, 2, 8, 4, 0, 1}, {0, 0, W, H}, [](int x, int y) { return x >= 4 && x < 12 && y >= 2 && y < 6; }},
        {"scissor", {0, 0, 16, 16, 0, 1}, {3, 5, 2, 7}, [](int x, int y) { return x >= 3 && x < 5 && y >= 5 && y < 12; }},
        {"both", {4, 2, 8, 4, 0, 1}, {0, 3, 6, 100}, [](int x, int y) { return x >= 4 && x < 6 && y >= 3 && y < 6; }},
        {"scissor past the target", {0, 0, 16, 16, 0, 1}, {14, 14, 100, 100},
         [](int x, int y) { return x >= 14 && y >= 14; }},
        {"empty scissor", {0, 0, 16, 16, 0, 1}, {3, 3, 0, 5}, [](int, int) { return false; }},
    };
    for (const Case& c : cases) {
        TargetSet target(W, H);
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(full, target, bound);
        count_in_stencil(d);
        d.viewport = c.viewport;
        d.scissor = c.scissor;
        pass.draws.push_back(d);
        run(pass);
        expect_counts(target, c.covers, c.name);
    }
}

TEST(TileViewport, DepthRangeMapsClipDepth) {
    TargetSet target(4, 4);
    const std::vector<PlainVertex> vs = {at_pixel(0, 0, 4, 4, 0.5f), at_pixel(8, 0, 4, 4, 0.5f),
                                         at_pixel(0, 8, 4, 4, 0.5f)};
    tile::Pass pass = pass_over(target);
    Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
    d.viewport = {0, 0, 4, 4, 0.25f, 0.75f};
    d.depth_stencil.depth_write_enabled = true;
    pass.draws.push_back(d);
    run(pass);
    EXPECT_EQ(target.depth[target.index(1, 1)], 0.5f);
    d.viewport = {0, 0, 4, 4, 0.5f, 1.0f};
    pass.draws = {d};
    run(pass);
    EXPECT_EQ(target.depth[target.index(1, 1)], 0.75f);
}

TEST(TileSegments, LinesTakeThePixelsOfTheSharedSegmentRule) {
    constexpr std::uint32_t W = 16, H = 16;
    struct Case {
        std::array<float, 2> a, b;
    };
    const std::vector<Case> cases = {
        {{1.5f, 2.5f}, {13.5f, 6.5f}},   // x-major
        {{3.5f, 14.5f}, {6.5f, 0.5f}},   // y-major, upwards
        {{0.0f, 0.0f}, {16.0f, 16.0f}},  // diagonal corner to corner
        {{-20.f, 4.2f}, {40.f, 9.7f}},   // beyond the target at both ends
    };
    for (const Case& c : cases) {
        const TargetSet t = coverage({c.a, c.b}, W, H, metal::PrimitiveType::Line);
        // The rule on the same ends, moved onto integer centres.
        std::vector<int> expected(W * H, 0);
        metal::rules::scan_segment({c.a[0] - 0.5f, c.a[1] - 0.5f, 0.5f, 1.0f}, {c.b[0] - 0.5f, c.b[1] - 0.5f, 0.5f, 1.0f},
                                   metal::rules::target_bounds(W, H),
                                   [&](std::int32_t x, std::int32_t y, float) { ++expected[y * W + x]; });
        int drawn = 0;
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x) {
                EXPECT_EQ(t.stencil_at(x, y), expected[y * W + x]) << c.a[0] << " at " << x << ", " << y;
                drawn += t.stencil_at(x, y);
            }
        EXPECT_GT(drawn, 4);
    }
}

TEST(TileSegments, WireframeFillDrawsTheEdgesOnly) {
    TargetSet target(16, 16);
    const auto vs = triangles_of({{1.5f, 1.5f}, {14.5f, 1.5f}, {1.5f, 14.5f}}, 16, 16);
    tile::Pass pass = pass_over(target);
    Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
    count_in_stencil(d);
    d.fill = metal::TriangleFillMode::Lines;
    pass.draws.push_back(d);
    run(pass);
    EXPECT_EQ(target.stencil_at(5, 1), 1);   // top edge
    EXPECT_EQ(target.stencil_at(1, 7), 1);   // left edge
    EXPECT_EQ(target.stencil_at(4, 4), 0);   // inside
}

TEST(TileHostileInput, NanInfiniteAndHugePositions) {
    constexpr std::uint32_t W = 8, H = 8;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto raw = [](float x, float y, float z, float w) { return PlainVertex{{x, y, z, w}, {1, 1, 1, 1}}; };
    enum Drawn { nothing, something };
    struct Case {
        std::string name;
        std::vector<PlainVertex> vertices;
        Drawn drawn;
    };
    const std::vector<Case> cases = {
        {"NaN x", {raw(nan, 0, 0.5f, 1), raw(1, 1, 0.5f, 1), raw(-1, 1, 0.5f, 1)}, nothing},
        {"NaN w", {raw(-1, -1, 0.5f, nan), raw(1, 1, 0.5f, 1), raw(-1, 1, 0.5f, 1)}, nothing},
        {"NaN x of the second", {raw(-1, -1, 0.5f, 1), raw(nan, 1, 0.5f, 1), raw(-1, 1, 0.5f, 1)}, nothing},
        {"NaN y of the third", {raw(-1, -1, 0.5f, 1), raw(1, 1, 0.5f, 1), raw(-1, nan, 0.5f, 1)}, nothing},
        {"infinite x", {raw(inf, 0, 0.5f, 1), raw(1, 1, 0.5f, 1), raw(-1, 1, 0.5f, 1)}, nothing},
        // The other corners on either side of the infinite one's row: the
        // area is infinite, not NaN, and the triangle is still dropped.
        {"infinite x, an infinite area", {raw(inf, 0, 0.5f, 1), raw(-1, 1, 0.5f, 1), raw(-0.5f, -1, 0.5f, 1)}, nothing},
        {"infinite y, an infinite area", {raw(0, -inf, 0.5f, 1), raw(1, 0.5f, 0.5f, 1), raw(-1, 0.8f, 0.5f, 1)},
         nothing},
        // One far vertex: the edge values stay finite and the wedge is drawn.
        {"1e30 x", {raw(1e30f, -1, 0.5f, 1), raw(-1, 1, 0.5f, 1), raw(-1, -1, 0.5f, 1)}, something},
        // Edge values beyond the float range: the triangle is dropped, not
        // drawn from overflowed numbers.
        {"1e30 everywhere", {raw(1e30f, 1e30f, 0.5f, 1), raw(-1e30f, 1e30f, 0.5f, 1), raw(0, -1e30f, 0.5f, 1)},
         nothing},
        // A vertex at infinity lands on the viewport's centre with 1/w = 0.
        {"infinite w", {raw(-1, -1, 0.5f, inf), raw(1, 1, 0.5f, 1), raw(-1, 1, 0.5f, 1)}, something},
    };
    for (const Case& c : cases) {
        for (std::uint32_t samples : {1u, 4u}) {
            TargetSet target(W, H, samples);
            tile::Pass pass = pass_over(target);
            Bound bound;
        tile::Draw d = plain_draw(c.vertices, target, bound);
            count_in_stencil(d);
            d.depth_stencil.depth_write_enabled = true;
            pass.draws.push_back(d);
            EXPECT_NO_THROW(run(pass)) << c.name;
            // Whatever is drawn stays a sane count with depth in [0, 1].
            int drawn = 0;
            for (std::size_t i = 0; i < target.stencil.size(); ++i) {
                EXPECT_LE(target.stencil[i], 1) << c.name;
                EXPECT_TRUE(target.depth[i] >= 0.0f && target.depth[i] <= 1.0f) << c.name;
                drawn += target.stencil[i];
            }
            if (c.drawn == something) { EXPECT_GT(drawn, 0) << c.name; }
            else EXPECT_EQ(drawn, 0) << c.name;
        }
    }
}

// Segments with a NaN or infinite end draw nothing, nor does one wholly
// outside the depth range.
TEST(TileHostileInput, SegmentsWithBadOrClippedEnds) {
    constexpr std::uint32_t W = 8, H = 8;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto raw = [](float x, float y, float z, float w) { return PlainVertex{{x, y, z, w}, {1, 1, 1, 1}}; };
    struct Case {
        const char* name;
        std::vector<PlainVertex> vertices;
        bool drawn;
    };
    const Case cases[] = {
        {"a sound segment", {raw(-0.9f, 0.1f, 0.5f, 1), raw(0.9f, 0.3f, 0.5f, 1)}, true},
        {"a NaN end", {raw(-0.9f, 0.1f, 0.5f, 1), raw(nan, 0.3f, 0.5f, 1)}, false},
        {"a NaN first end", {raw(-0.9f, nan, 0.5f, 1), raw(0.9f, 0.3f, 0.5f, 1)}, false},
        // An infinite end is no place on the screen: dropped as a triangle
        // with one is, not drawn along the other end's row.
        {"an infinite end", {raw(-0.9f, 0.1f, 0.5f, 1), raw(inf, 0.3f, 0.5f, 1)}, false},
        {"an infinite first end", {raw(-0.9f, -inf, 0.5f, 1), raw(0.9f, 0.3f, 0.5f, 1)}, false},
        {"an end at infinite depth", {raw(-0.9f, 0.1f, 0.5f, 1), raw(0.9f, 0.3f, inf, 1)}, false},
        {"both ends in front of the near plane", {raw(-0.9f, 0.1f, -0.5f, 1), raw(0.9f, 0.3f, -0.25f, 1)}, false},
        {"both ends beyond the far plane", {raw(-0.9f, 0.1f, 1.5f, 1), raw(0.9f, 0.3f, 2.0f, 1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetSet target(W, H);
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(c.vertices, target, bound, metal::PrimitiveType::Line);
        count_in_stencil(d);
        pass.draws.push_back(d);
        EXPECT_NO_THROW(run(pass));
        int drawn = 0;
        for (const std::uint8_t v : target.stencil) drawn += v;
        EXPECT_EQ(drawn > 0, c.drawn) << drawn;
    }
}

}  // namespace

namespace {

struct CallCount {
    int calls = 0;
};

void counting_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    ++const_cast<CallCount*>(static_cast<const CallCount*>(in.specialised))->calls;
    pass_through_vertex(in, out);
}

TEST(TileAssembly, EachVertexShadedOnceAndEachTriangleSetUpOnceAcrossTiles) {
    constexpr std::uint32_t W = 96, H = 96;  // nine tiles
    // Six vertices around the target, reused by index.
    const std::vector<PlainVertex> vs = {at_pixel(1, 1, W, H),   at_pixel(95, 1, W, H),  at_pixel(95, 95, W, H),
                                         at_pixel(1, 95, W, H),  at_pixel(48, 48, W, H), at_pixel(48, 2, W, H)};
    const std::vector<std::uint16_t> indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 5, 1};
    CallCount count;
    TargetSet target(W, H);
    tile::Pass pass = pass_over(target);
    Bound bound;
    tile::Draw d = plain_draw(vs, target, bound);
    d.vertex = counting_vertex;
    d.vertex_specialised = &count;
    d.indexed = true;
    d.indices = reinterpret_cast<const std::uint8_t*>(indices.data());
    d.index_bytes = indices.size() * 2;
    d.index_count = static_cast<std::uint32_t>(indices.size());
    count_in_stencil(d);
    pass.draws.push_back(d);
    const tile::PassResult r = run(pass, 3);
    EXPECT_EQ(count.calls, 6);
    EXPECT_EQ(r.triangles, 5u);
    // The four triangles around the centre cover the square once; the
    // fifth adds a sliver along the top.
    EXPECT_EQ(target.stencil_at(48, 47), 1);
    EXPECT_EQ(target.stencil_at(47, 48), 1);
    EXPECT_EQ(target.stencil_at(50, 1), 2);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
