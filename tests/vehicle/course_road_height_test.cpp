// The road height at a course type (x86 0x43ED20), as the translated course
// placement relies on it: a cell without an area list, the fall back to the
// alternate type and the answer when neither has road, and the road-polygon
// output kept for the run kinds alone. Lane 0 is the standard lane around the
// origin; lane 1 two flat runs moved by (8, 5, 0), so that in world space it
// covers x 2..14, z -8..0 at height 5 and overlaps lane 0 for x 2..6.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "tests/support/course_builder.h"
#include "vehicle/course_surface.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;
using namespace velora::test_support;

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kUntouched = 0xABCDu;
constexpr float kNoRoad = -123.5f;

struct Outputs {
    std::uint32_t polygon = kUntouched, run = kUntouched, mask = kUntouched;
};

struct Course {
    CourseWorldFixture f;
    CourseWorldTables tables;
    EasyLctPredictionState prediction;
    explicit Course(std::uint8_t lane0_kind = 1) {
        CourseLanePlan lane0 = flat_and_sloped_lane();
        for (auto& run : lane0.runs) run.kind = lane0_kind;
        f.admit(0, lane0);
        std::array<float, 16> moved = velora::platform::course_world_identity_transform();
        moved[12] = 8;
        moved[13] = 5;
        f.transforms[1] = moved;
        CourseLanePlan lane1;
        lane1.runs.resize(2);
        f.admit(1, lane1);
        tables = f.tables();
    }
    std::uint32_t query(std::uint32_t type, CourseProbe& p, Outputs& o) {
        CourseWorldQuery q{tables, f.stack, prediction};
        return get_y_position_43ed20(q, type, kRoadModePlane, p, &o.polygon, &o.run, &o.mask, kNoRoad);
    }
};

const CourseProbe kLane0Only{-4, 9, -6};
const CourseProbe kLane1Only{10, 9, -2};
const CourseProbe kBoth{4, 9, -2};
const CourseProbe kNowhere{100, 9, 100};

TEST(CourseRoadHeight, TypesTriedAndTheAnswerWithoutRoad) {
    const struct {
        const char* what;
        std::uint32_t type;
        CourseProbe probe;
        std::uint32_t answer;
        float height;
        bool found;
    } cases[] = {
        {"type 1 where both lie", 1, kBoth, 1, 5.0f, true},
        {"type 0 where both lie", 0, kBoth, 0, 0.0f, true},
        {"type 0 falls back to 1", 0, kLane1Only, 1, 5.0f, true},
        {"type 2, not loaded, falls back to 0", 2, kLane0Only, 0, 0.0f, true},
        {"type 1 falls back to 0", 1, kLane0Only, 0, 0.0f, true},
        {"type 2 without road answers 0", 2, kNowhere, 0, kNoRoad, false},
        {"type 0 without road answers 1", 0, kNowhere, 1, kNoRoad, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Course c;
        CourseProbe p = k.probe;
        Outputs o;
        EXPECT_EQ(c.query(k.type, p, o), k.answer);
        EXPECT_EQ(p.y, k.height);
        EXPECT_EQ(p.x, k.probe.x);  // only y is replaced
        EXPECT_EQ(p.z, k.probe.z);
        if (k.found) {
            EXPECT_NE(o.polygon, kNone);
            EXPECT_EQ(o.mask, 2u);
            EXPECT_EQ(o.run, o.polygon);
        } else {
            EXPECT_EQ(o.polygon, kNone);
            EXPECT_EQ(o.mask, 1u);
            EXPECT_EQ(o.run, kUntouched);
        }
    }
}

// A cell whose area-list offset is 0 has no road on that type, although a
// polygon of the type covers it: the query moves on to the alternate type.
TEST(CourseRoadHeight, CellWithoutAreaListIsNoRoad) {
    Course c;
    const std::uint32_t cell = course_grid_cell(kBoth.x - 8, kBoth.z);  // lane 1's own space
    ASSERT_NE(c.tables.grids[1].u16(2 * cell), 0);
    c.tables.grids[1].data[2 * cell] = 0;
    c.tables.grids[1].data[2 * cell + 1] = 0;
    CourseProbe p = kBoth;
    Outputs o;
    EXPECT_EQ(c.query(1, p, o), 0u);
    EXPECT_EQ(p.y, 0.0f);
    // With the other type's cell empty too, nothing is found.
    const std::uint32_t cell0 = course_grid_cell(kBoth.x, kBoth.z);
    c.tables.grids[0].data[2 * cell0] = 0;
    c.tables.grids[0].data[2 * cell0 + 1] = 0;
    p = kBoth;
    Outputs none;
    EXPECT_EQ(c.query(1, p, none), 0u);
    EXPECT_EQ(p.y, kNoRoad);
    EXPECT_EQ(none.polygon, kNone);
    EXPECT_EQ(none.mask, 1u);
}

// Every kind is reported as its mask; the road-polygon output is written only
// for kinds 1 and 20 to 23. A polygon of kind 0 is found (its index given)
// with the mask of no road.
TEST(CourseRoadHeight, RoadPolygonOutputOnlyForRunKinds) {
    for (const std::uint8_t kind : {0, 1, 2, 19, 20, 21, 22, 23, 24, 31, 33}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Course c(kind);
        CourseProbe p = kLane0Only;
        Outputs o;
        EXPECT_EQ(c.query(0, p, o), 0u);
        EXPECT_NE(o.polygon, kNone);
        EXPECT_EQ(o.mask, 1u << (kind & 31));
        const int low = kind & 31;  // kind 33 reports as kind 1
        const bool run = low == 1 || (low >= 20 && low <= 23);
        EXPECT_EQ(o.run, run ? o.polygon : kUntouched);
        EXPECT_EQ(p.y, 0.0f);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
