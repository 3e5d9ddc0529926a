// Occlusion queries on the Metal device: a draw made while a query is
// active counts the samples that passed, divided by the samples one
// logical pixel takes at the render scale and sample count; a result is
// ready only once the command buffer holding its draws has finished.
#include "metal_draw_fixture.h"

#include <gtest/gtest.h>

namespace velora::mac {
namespace {

using test_draw::Rig;

constexpr std::array<float, 4> kWhite{1.0f, 1.0f, 1.0f, 1.0f};

TEST(MetalQuery, TenByTenLogicalQuadReadsOneHundredAtEveryScale) {
    struct Case {
        std::uint32_t scale, msaa;
    } cases[] = {{1, 1}, {2, 1}, {4, 1}, {1, 4}, {3, 2}};
    for (const Case& c : cases) {
        Rig rig(c.scale, c.msaa);
        const std::uint32_t query = rig.device.create_occlusion_query();
        rig.draw_rectangle(30, 30, 40, 40, kWhite);  // before the query: not counted
        rig.device.query_issue(query, 2);
        rig.draw_rectangle(10, 10, 20, 20, kWhite);
        rig.device.query_issue(query, 1);
        rig.draw_rectangle(40, 10, 50, 20, kWhite);  // after it: not counted
        std::uint32_t value = 7;
        EXPECT_EQ(rig.device.query_get_data(query, value), 1u) << "scale " << c.scale << " msaa " << c.msaa;
        rig.frame();
        EXPECT_EQ(rig.device.query_get_data(query, value), 0u) << "scale " << c.scale << " msaa " << c.msaa;
        EXPECT_EQ(value, 100u) << "scale " << c.scale << " msaa " << c.msaa;
    }
}

// Only samples that pass the depth test count: a quad half hidden behind
// another reads half, one wholly hidden reads 0. Two draws in one query add.
TEST(MetalQuery, CountsWhatPassesTheDepthTestAcrossDraws) {
    struct Case {
        const char* what;
        std::array<float, 4> hidden;  // a quad drawn in front first, outside the query
        std::vector<std::array<float, 4>> counted;
        std::uint32_t want;
    } cases[] = {
        {"half hidden", {10, 10, 15, 20}, {{10, 10, 20, 20}}, 50},
        {"wholly hidden", {0, 0, 64, 48}, {{10, 10, 20, 20}}, 0},
        {"two draws add", {0, 0, 1, 1}, {{10, 10, 20, 20}, {30, 30, 34, 34}}, 116},
    };
    for (const Case& c : cases) {
        Rig rig(2);
        rig.draw_rectangle(c.hidden[0], c.hidden[1], c.hidden[2], c.hidden[3], kWhite, 0.1f);
        const std::uint32_t query = rig.device.create_occlusion_query();
        rig.device.query_issue(query, 2);
        for (const auto& r : c.counted) rig.draw_rectangle(r[0], r[1], r[2], r[3], kWhite, 0.5f);
        rig.device.query_issue(query, 1);
        rig.frame();
        std::uint32_t value = 7;
        EXPECT_EQ(rig.device.query_get_data(query, value), 0u) << c.what;
        EXPECT_EQ(value, c.want) << c.what;
    }
}

// A query ended with no draw in it is ready at once; an active one is not.
TEST(MetalQuery, ReadinessFollowsTheQueryAndItsCommandBuffer) {
    Rig rig(1);
    const std::uint32_t query = rig.device.create_occlusion_query();
    std::uint32_t value = 7;
    rig.device.query_issue(query, 2);
    EXPECT_EQ(rig.device.query_get_data(query, value), 1u);
    rig.device.query_issue(query, 1);
    EXPECT_EQ(rig.device.query_get_data(query, value), 0u);
    EXPECT_EQ(value, 0u);
    // Reissued around a draw: not ready until the frame ends, then the new
    // count alone.
    rig.device.query_issue(query, 2);
    rig.draw_rectangle(0, 0, 4, 4, kWhite);
    rig.device.query_issue(query, 1);
    EXPECT_EQ(rig.device.query_get_data(query, value), 1u);
    rig.frame();
    EXPECT_EQ(rig.device.query_get_data(query, value), 0u);
    EXPECT_EQ(value, 16u);
}


// Handles that name no query (below the first, past the last) are ignored
// by query_issue and read as not ready with a value of 0, leaving the real
// query's run untouched.
TEST(MetalQuery, HandlesThatNameNoQueryAreIgnored) {
    Rig rig(1);
    const std::uint32_t query = rig.device.create_occlusion_query();
    rig.device.query_issue(query, 2);
    rig.draw_rectangle(0, 0, 4, 4, kWhite);
    for (const std::uint32_t other : {0u, query + 1}) {
        rig.device.query_issue(other, 1);
        rig.device.query_issue(other, 2);
        std::uint32_t value = 7;
        EXPECT_EQ(rig.device.query_get_data(other, value), 1u) << other;
        EXPECT_EQ(value, 0u) << other;
    }
    rig.device.query_issue(query, 1);
    rig.frame();
    std::uint32_t value = 7;
    EXPECT_EQ(rig.device.query_get_data(query, value), 0u);
    EXPECT_EQ(value, 16u);
}

}  // namespace
}  // namespace velora::mac
