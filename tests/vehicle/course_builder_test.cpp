// The synthetic course the surface tests stand on: what the world reads back
// from its blocks must be the layout the builder promises.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/course_builder.h"

namespace {

using namespace velora::test_support;
using velora::driving::Bytes;

TEST(CourseBuilder, RangeTableOfTheAdmittedLaneMatchesTheRuns) {
    CourseWorldFixture f;
    const BuiltCourseLane& lane = f.admit(0, flat_and_sloped_lane());
    const auto t = f.tables();
    // The fatal check guards the loop below, which would otherwise read the range table by an
    // index it may not hold.
    ASSERT_EQ(t.lanes[0].run_count, lane.runs.size());
    EXPECT_EQ(t.lanes[0].header.i32(12), 18);
    for (std::size_t r = 0; r < lane.runs.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(lane.runs[r].key, r);
        EXPECT_EQ(t.lanes[0].run_table.u16(4 * r), lane.runs[r].first);
        EXPECT_EQ(t.lanes[0].run_table.u16(4 * r + 2), lane.runs[r].last);
        // A run's polygon range includes both ends, and the length table is its inverse: one
        // 16-bit run number per polygon. With three quads to a run, polygons 3 to 5 must all read
        // 1.
        for (std::uint32_t p = lane.runs[r].first; p <= lane.runs[r].last; ++p)
            EXPECT_EQ(t.lanes[0].length_table.u16(2 * p), r);
    }
}

TEST(CourseBuilder, EveryQuadIsListedInTheCellsOfItsCorners) {
    CourseWorldFixture f;
    f.admit(0, flat_and_sloped_lane());
    const auto t = f.tables();
    const Bytes geometry = t.lanes[0].polygon_table;
    for (std::uint32_t p = 0; p < 18; ++p) {
        for (int v = 0; v < 4; ++v) {
            // A point just inside the corner.
            const float cx = geometry.f32(64 * p + 48), cz = geometry.f32(64 * p + 56);
            // A corner can sit right on a border between cells, where rounding picks the cell.
            // Moving one percent toward the point at offsets 48 and 56 keeps the lookup on the
            // quad's own side.
            const float x = geometry.f32(64 * p + 12 * v) + (cx - geometry.f32(64 * p + 12 * v)) * 0.01f;
            const float z = geometry.f32(64 * p + 12 * v + 8) + (cz - geometry.f32(64 * p + 12 * v + 8)) * 0.01f;
            // The grid holds a position counted in 16-bit units, hence the doubling. An offset of
            // 5 puts the list's length at byte 10 and its first polygon number at byte 12.
            const std::uint16_t offset = t.grids[0].u16(2 * course_grid_cell(x, z));
            ASSERT_NE(offset, 0);
            const std::uint16_t count = t.lanes[0].area_lists.u16(2 * offset);
            bool listed = false;
            for (std::uint16_t e = 0; e < count; ++e) listed |= t.lanes[0].area_lists.u16(2 * offset + 2 + 2 * e) == p;
            EXPECT_TRUE(listed) << "polygon " << p << " corner " << v;
        }
    }
}

TEST(CourseBuilder, VertexNormalsFollowTheSlope) {
    const BuiltCourseLane lane = build_course_lane(flat_and_sloped_lane());
    const float k = static_cast<float>(1.0 / std::sqrt(1.01));
    struct Case {
        std::uint32_t polygon;
        int vertex;
        float x, y, z;
    };
    // Inside the slope (0, 1, 0.1) normalised; on the flat (0, 1, 0); where
    // flat meets slope the normalised mean of the two.
    const float m = static_cast<float>(1.0 / std::sqrt((1 + 1 / std::sqrt(1.01)) * (1 + 1 / std::sqrt(1.01)) +
                                                       0.01 / 1.01));
    // Three quads to a run put polygon 0 in run 0, 6 in run 2 and 9 in run 3. Run 2 is the first
    // sloped one, so its vertex 3 lies on the shared edge and takes the mean.
    const Case cases[] = {
        {9, 0, 0, k, 0.1f * k},
        {0, 0, 0, 1, 0},
        {6, 3, 0, (1 + k) * m, 0.1f * k * m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polygon);
        const auto& n = lane.plan.polygons[c.polygon].normal;
        EXPECT_NEAR(n[3 * c.vertex], c.x, 1e-6f);
        EXPECT_NEAR(n[3 * c.vertex + 1], c.y, 1e-6f);
        EXPECT_NEAR(n[3 * c.vertex + 2], c.z, 1e-6f);
    }
    // The climb: 0.4 per sloped run, along -z.
    EXPECT_FLOAT_EQ(lane.runs[4].front_y, 1.2f);
    // Five runs of 4 units end at z -20. Two of them are flat, so three climbs of 0.4 give the 1.2
    // above.
    EXPECT_FLOAT_EQ(lane.runs[4].front_z, -20.0f);
}

TEST(CourseBuilder, OneBlockPerLane) {
    CourseWorldFixture f;
    f.admit(0, flat_and_sloped_lane());
    CourseLanePlan side = flat_and_sloped_lane();
    side.left_x = 6.0f;
    // Cutting the second lane to two runs gives it 6 quads against 18, so a header filled from the
    // wrong lane shows up in the checks below.
    side.runs.resize(2);
    f.admit(1, side);
    const auto t = f.tables();
    EXPECT_EQ(t.valid[0], 1);
    EXPECT_EQ(t.valid[1], 1);
    EXPECT_EQ(t.lanes[1].lane, 1u);
    EXPECT_EQ(t.lanes[1].header.i32(8), 6);
    EXPECT_EQ(t.lanes[0].header.i32(8), 18);
}

}  // namespace
