// The tile executor gives the same bytes and the same visibility counts on
// any number of threads: many overlapping, blended, depth- and
// stencil-tested triangles across tile borders, four samples a pixel.
#include <gtest/gtest.h>

#include "../tile_fixture.h"

#include <array>
#include <cstring>

namespace {

using namespace velora::test_support::tiles;
using metal::BlendFactor;
using metal::CompareFunction;
using metal::StencilOperation;

struct Frame {
    std::vector<std::uint8_t> colour, resolved, stencil;
    std::vector<float> depth;
    std::array<std::uint64_t, 4> visible{};
    tile::PassResult result;
};

// A fixed pseudo-random sequence.
struct Lcg {
    std::uint32_t state = 12345;
    float next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

Frame draw_scene(unsigned threads) {
    constexpr std::uint32_t W = 150, H = 100;  // tiles of 32: a ragged last row and column
    TargetSet target(W, H, 4);
    TargetSet resolved(W, H, 1);
    std::vector<std::vector<PlainVertex>> groups(4);
    Lcg rng;
    for (int i = 0; i < 240; ++i) {
        const float cx = rng.next(-10, W + 10), cy = rng.next(-10, H + 10);
        const float4 colour{rng.next(0, 1), rng.next(0, 1), rng.next(0, 1), rng.next(0.2f, 0.9f)};
        auto& g = groups[i % 4];
        for (int k = 0; k < 3; ++k)
            g.push_back(at_pixel(cx + rng.next(-40, 40), cy + rng.next(-40, 40), W, H, rng.next(-0.1f, 1.0f),
                                 rng.next(0.5f, 3.0f), colour));
    }
    std::array<Bound, 4> bounds;
    tile::Pass pass = pass_over(target);
    pass.colour_load = metal::LoadAction::Clear;
    pass.clear_colour = {0.1f, 0.2f, 0.3f, 1.0f};
    pass.depth_load = metal::LoadAction::Clear;
    pass.stencil_load = metal::LoadAction::Clear;
    pass.colour_store = metal::StoreAction::MultisampleResolve;
    pass.resolve = {resolved.colour.data(), W, H, 1};
    std::array<std::uint64_t, 4> visible{};
    pass.visibility = reinterpret_cast<std::uint8_t*>(visible.data());
    pass.visibility_size = sizeof visible;
    for (int g = 0; g < 4; ++g) {
        tile::Draw d = plain_draw(groups[g], target, bounds[g]);
        d.colour.blending_enabled = true;
        d.colour.source_rgb_blend_factor = BlendFactor::SourceAlpha;
        d.colour.destination_rgb_blend_factor = BlendFactor::OneMinusSourceAlpha;
        d.colour.source_alpha_blend_factor = BlendFactor::One;
        d.colour.destination_alpha_blend_factor = BlendFactor::DestinationAlpha;
        d.depth_stencil.depth_compare_function = g == 3 ? CompareFunction::Greater : CompareFunction::LessEqual;
        d.depth_stencil.depth_write_enabled = g != 1;
        d.depth_stencil.stencil_enabled = true;
        d.depth_stencil.stencil.stencil_compare_function = g == 2 ? CompareFunction::GreaterEqual : CompareFunction::Always;
        d.depth_stencil.stencil.depth_stencil_pass_operation = StencilOperation::IncrementWrap;
        d.depth_stencil.stencil.depth_failure_operation = StencilOperation::Invert;
        d.stencil_reference = 2;
        d.cull = g == 0 ? metal::CullMode::Back : metal::CullMode::None;
        d.count_visibility = true;
        d.visibility_offset = 8u * g;
        pass.draws.push_back(d);
    }
    metal::WorkerPool pool(threads);
    tile::Executor executor(pool);
    Frame f;
    f.result = executor.execute(pass);
    f.colour = target.colour;
    f.depth = target.depth;
    f.stencil = target.stencil;
    f.resolved = resolved.colour;
    f.visible = visible;
    return f;
}

TEST(TileThreads, SameBytesAndCountsOnAnyThreadCount) {
    const Frame one = draw_scene(1);
    // The scene draws something worth comparing.
    ASSERT_GT(one.result.fragments, 5000u);
    for (const std::uint64_t v : one.visible) EXPECT_GT(v, 0u);
    for (const unsigned threads : {2u, 3u, 4u, 7u}) {
        const Frame f = draw_scene(threads);
        EXPECT_TRUE(f.colour == one.colour) << threads << " threads";
        EXPECT_TRUE(f.resolved == one.resolved) << threads << " threads";
        EXPECT_TRUE(f.stencil == one.stencil) << threads << " threads";
        EXPECT_EQ(std::memcmp(f.depth.data(), one.depth.data(), f.depth.size() * sizeof(float)), 0)
            << threads << " threads";
        EXPECT_EQ(f.visible, one.visible) << threads << " threads";
        EXPECT_EQ(f.result.fragments, one.result.fragments) << threads << " threads";
        EXPECT_EQ(f.result.triangles, one.result.triangles) << threads << " threads";
    }
}

TEST(TileThreads, PoolRunsEveryIndexOnceAndPassesOnAnError) {
    for (const unsigned threads : {1u, 3u, 7u}) {
        metal::WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        std::vector<std::uint8_t> hits(1000, 0);
        for (int round = 0; round < 3; ++round)
            pool.run(
                hits.size(), [](void* c, std::size_t i) { ++(*static_cast<std::vector<std::uint8_t>*>(c))[i]; },
                &hits);
        for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i], 3) << i;
        EXPECT_THROW(pool.run(
                         50,
                         [](void*, std::size_t i) {
                             if (i == 17) throw std::runtime_error("job 17");
                         },
                         nullptr),
                     std::runtime_error);
        // The pool still works after a failed run.
        std::vector<std::uint8_t> again(10, 0);
        pool.run(again.size(), [](void* c, std::size_t i) { (*static_cast<std::vector<std::uint8_t>*>(c))[i] = 1; },
                 &again);
        for (const std::uint8_t v : again) EXPECT_EQ(v, 1);
    }
}

}  // namespace
