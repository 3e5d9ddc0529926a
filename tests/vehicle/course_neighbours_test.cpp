// Polygon neighbours, world normals and the road condition search of a grid
// cell, over blocks written by the course builder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/course_builder.h"
#include "tests/support/thrown.h"
#include "vehicle/course_surface.h"

namespace {

using namespace velora::driving;
using namespace velora::test_support;

// The four lookups share one signature, so a case can name its direction as plain data and
// neighbour() picks the function to call.
enum Direction { kForward, kBack, kLeft, kRight };

bool neighbour(const CourseCollisionTables& lane, Direction d, int polygon, int& out) {
    switch (d) {
        case kForward: return coli_get_forward_polygon_number(lane, polygon, out);
        case kBack: return coli_get_back_polygon_number(lane, polygon, out);
        case kLeft: return coli_get_left_polygon_number(lane, polygon, out);
        case kRight: return coli_get_right_polygon_number(lane, polygon, out);
    }
    // Reached only for a value that matches none of the four enumerators; it then reads as "no
    // neighbour" and out stays unwritten.
    return false;
}

struct NeighbourCase {
    const char* what;
    Direction direction;
    int polygon;
    int answer;  // -1: none
};

// Runs one lookup and checks both the returned flag and the output. An answer of 0 or more is the
// polygon expected, and a negative one expects the lookup to return false.
void check(const CourseCollisionTables& lane, const NeighbourCase& c) {
    // -77 is neither a polygon number nor the -1 used for "none", so a lookup that writes its
    // output on failure shows up in the second check.
    int out = -77;
    const bool found = neighbour(lane, c.direction, c.polygon, out);
    EXPECT_EQ(found, c.answer >= 0) << c.what;
    EXPECT_EQ(out, found ? c.answer : -77) << c.what;  // written only when found
}

// Each width becomes one run, and polygons are numbered through the runs in order: {3, 2, 2} gives
// 0-2, 3-4 and 5-6. The cases below count on this numbering.
CourseLanePlan runs_of(std::initializer_list<int> widths, std::uint8_t kind = 1) {
    CourseLanePlan layout;
    for (int w : widths) {
        CourseRunPlan r;
        r.quads = w;
        r.kind = kind;
        layout.runs.push_back(r);
    }
    return layout;
}

// The standard lane is six runs of three polygons, so a polygon p lies in run p / 3 and its
// neighbours ahead and behind are p + 3 and p - 3. Polygon 16 is in the last run (15 to 17) and
// has nothing ahead; polygon 1 is in the first and has nothing behind.
TEST(CourseNeighbours, RunsOfTheStandardLane) {
    CourseWorldFixture f;
    f.admit(0, flat_and_sloped_lane());
    const CourseCollisionTables lane = f.tables().lanes[0];
    const NeighbourCase cases[] = {
        {"forward of the first run", kForward, 0, 3},
        {"forward onto the slope", kForward, 4, 7},
        {"forward of the end key", kForward, 16, -1},
        {"back", kBack, 5, 2},
        {"back of key 0", kBack, 1, -1},
        {"back of none", kBack, -1, -1},
        {"left", kLeft, 4, 3},
        {"left of the run's first", kLeft, 3, -1},
        {"right", kRight, 4, 5},
        {"right of the run's last", kRight, 17, -1},
    };
    for (const NeighbourCase& c : cases) check(lane, c);
    // The lookups differ on negative input. Back takes -1 as "no polygon" and returns false, as
    // the table above checks, and throws from -2 down; forward and left already throw at -1.
    int out = 0;
    EXPECT_EQ(thrown<std::out_of_range>([&] { coli_get_forward_polygon_number(lane, -1, out); }),
              "negative course polygon index");
    EXPECT_EQ(thrown<std::out_of_range>([&] { coli_get_left_polygon_number(lane, -1, out); }),
              "negative course polygon index");
    EXPECT_EQ(thrown<std::out_of_range>([&] { coli_get_back_polygon_number(lane, -2, out); }),
              "negative course polygon index");
}

TEST(CourseNeighbours, CountsKindsAndLanes) {
    struct LaneCase {
        const char* what;
        std::uint32_t lane;
        CourseLanePlan layout;
        NeighbourCase query;
    };
    // For kind 1 a neighbour ahead or behind needs a run of the same width: from {3, 2, 2},
    // polygon 0 (width 3) has none ahead, while polygon 3 (width 2) leads to 5. Kinds 8 and 13
    // link polygons by consecutive number and have no sides, and kind 0 has no neighbours. Lanes 2
    // and 3 follow the run rules, but lane 1 answers none even for two equal runs.
    const LaneCase cases[] = {
        {"next run narrower", 0, runs_of({3, 2, 2}), {"", kForward, 0, -1}},
        {"previous run wider", 0, runs_of({3, 2, 2}), {"", kBack, 3, -1}},
        {"same count", 0, runs_of({3, 2, 2}), {"", kForward, 3, 5}},
        {"run of one: no left", 0, runs_of({1, 1}), {"", kLeft, 0, -1}},
        {"run of one: no right", 0, runs_of({1, 1}), {"", kRight, 1, -1}},
        {"strip forward", 0, runs_of({1, 1, 1}, 8), {"", kForward, 1, 2}},
        {"strip back", 0, runs_of({1, 1, 1}, 13), {"", kBack, 2, 1}},
        {"strip has no sides", 0, runs_of({2, 2}, 8), {"", kRight, 0, -1}},
        {"other kinds have none", 0, runs_of({1, 1}, 0), {"", kForward, 0, -1}},
        {"secondary lane runs", 2, runs_of({2, 2}), {"", kForward, 1, 3}},
        {"secondary lane sides", 3, runs_of({2, 2}), {"", kLeft, 3, 2}},
        {"lane 1 has none forward", 1, runs_of({2, 2}), {"", kForward, 1, -1}},
        {"lane 1 has none at the side", 1, runs_of({2, 2}), {"", kLeft, 3, -1}},
    };
    for (const LaneCase& c : cases) {
        CourseWorldFixture f;
        // Lane 0 is filled in each case, with a single quad when another lane is under test. For a
        // lane 0 case the second admit puts the case's own layout in its place.
        f.admit(0, runs_of({1}));
        if (c.lane != 0) f.admit(c.lane, c.layout);
        else f.admit(0, c.layout);
        // The case table is const, so the name goes into a copy of the query; check() reports only
        // the name its NeighbourCase carries.
        NeighbourCase q = c.query;
        q.what = c.what;
        check(f.tables().lanes[c.lane], q);
    }
}

// A strip's forward neighbour is the next polygon only when its key is the
// next key: a gap in the keys, or two polygons of one key, end the strip.
TEST(CourseNeighbours, AStripEndsWhereTheNextKeyIsNotTheNextOne) {
    struct Case {
        const char* what;
        int step;
        int answer;
    };
    const Case cases[] = {{"the next key", 1, 2}, {"a gap of two keys", 2, -1}, {"the same key", 0, -1}};
    for (const Case& c : cases) {
        CourseLanePlan layout = runs_of({1, 1, 1}, 8);
        // The step sits on the third run, so the link from polygon 0 to 1 keeps its normal key and
        // only the one from 1 to 2 changes. Step 0 gives both polygons the same key, and step 2
        // leaves one key unused between them.
        layout.runs[2].key_step = c.step;
        CourseWorldFixture f;
        f.admit(0, layout);
        check(f.tables().lanes[0], {c.what, kForward, 1, c.answer});
    }
}

// The tolerance is inclusive and works in both directions: shifts of 0.5 and -0.5 still join the
// runs, 0.5001 does not. The forward and back lookups have to agree on each shift.
TEST(CourseNeighbours, SharedEdgeWithinHalfAUnit) {
    struct Case {
        float shift;
        bool meets;
    };
    const Case cases[] = {{0.5f, true}, {0.5001f, false}, {-0.5f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        BuiltCourseLane built = build_course_lane(runs_of({2, 2}));
        // Move the second run sideways: its back edge leaves the first run's
        // front edge by the shift.
        for (int p = 2; p < 4; ++p)
            for (int v = 0; v < 4; ++v) built.plan.polygons[p].vertices[3 * v] += c.shift;
        CourseWorldFixture f;
        // The block is written from the plan after the shift; one written before it would still
        // hold the unshifted vertices.
        f.admit_block(0, write_coli0200(built.plan));
        const CourseCollisionTables lane = f.tables().lanes[0];
        check(lane, {"forward", kForward, 0, c.meets ? 2 : -1});
        check(lane, {"back", kBack, 3, c.meets ? 1 : -1});
    }
}

TEST(CourseNeighbours, WorldNormal) {
    CourseWorldFixture f;
    f.admit(0, flat_and_sloped_lane());
    const CourseCollisionTables lane = f.tables().lanes[0];
    // A quarter turn about y: (x, y, z) -> (-z, y, x) in row-vector form.
    std::array<float, 16> turn{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, 6, 7, 1};
    Bytes turn_view(turn.data(), 64);
    // The slope rises 0.1 for each unit towards negative z, so its normal is (0, 1, 0.1) divided
    // by its length, sqrt(1 + 0.01). k is the y part, about 0.995.
    const float k = static_cast<float>(1.0 / std::sqrt(1.01));
    struct Case {
        const char* what;
        int polygon;
        bool turned;
        bool empty_normals;
        CourseVec3 normal;
    };
    // The turn takes the slope's (0, k, 0.1k) to (-0.1k, k, 0). With an empty normal table the
    // answer is straight up, even for a polygon on the slope.
    const Case cases[] = {
        {"flat", 1, false, false, {0, 1, 0}},
        {"inside the slope", 10, false, false, {0, k, 0.1f * k}},
        {"inside the slope, turned", 10, true, false, {-0.1f * k, k, 0}},
        {"no normals, turned", 10, true, true, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // The tables are copied for each case, so emptying the normals here does not carry over to
        // the next one.
        CourseCollisionTables t = lane;
        if (c.empty_normals) t.normal_table = Bytes();
        // The call pushes a matrix on the fixture's stack. Offset and depth have to be back at
        // their old values afterwards, or repeated queries would use the stack up.
        const std::int64_t offset = f.stack.offset;
        const CourseVec3 n =
            course_collision_world_normal(t, c.polygon, f.stack, c.turned ? turn_view : f.tables().transform0);
        EXPECT_NEAR(n.x, c.normal.x, 1e-6f) << c.what;
        EXPECT_NEAR(n.y, c.normal.y, 1e-6f) << c.what;
        EXPECT_NEAR(n.z, c.normal.z, 1e-6f) << c.what;
        EXPECT_EQ(f.stack.offset, offset) << c.what;
        EXPECT_EQ(f.stack.depth, 0) << c.what;
    }
    // A short transform fails after the push: the pop still happens.
    EXPECT_THROW(course_collision_world_normal(lane, 1, f.stack, Bytes(turn.data(), 60)), std::out_of_range);
    EXPECT_EQ(f.stack.depth, 0);
    EXPECT_EQ(f.stack.offset, 0);
    CourseCollisionTables bad = lane;
    // Valid lanes are 0 to 3, the four tables a course has.
    bad.lane = 7;
    EXPECT_EQ(thrown<std::out_of_range>([&] { course_collision_world_normal(bad, 1, f.stack, turn_view); }),
              "course load type outside four selected tables");
}

// Unit squares after one keyed quad, searched at their grid cell.
struct Overlaps {
    // The fixture is kept as a member, so it lives as long as the lane and grid tables taken from
    // it.
    CourseWorldFixture f;
    CourseCollisionTables lane;
    Bytes grid;
    // The keyed quad takes polygon number 0, so the squares are numbered from 1 in the order
    // given. The expected polygons below depend on this.
    explicit Overlaps(const std::vector<ColiPolygon>& squares) {
        CourseLanePlan layout = runs_of({1});
        layout.extra = squares;
        f.admit(0, layout);
        lane = f.tables().lanes[0];
        grid = f.tables().grids[0];
    }
    RoadCondition at(float x, float y, float z, std::uint32_t mode = kRoadModePlane) const {
        // The grid holds one 16-bit area-list offset per cell, so the cell index is doubled to get
        // a byte offset.
        const std::uint16_t area = grid.u16(2 * std::uint64_t{calc_collision_area(x, z)});
        return get_road_cond(lane, area, mode, x, y, z, CourseSplineTuning{});
    }
};

// Among ordinary polygons the one nearest to y wins, and a priority polygon wins at any distance.
// At y = 1.1 the square at height 1 is 0.1 away, yet the priority one at height 9 is chosen.
TEST(CourseRoadCondition, ChoosesTheClosestOrThePriorityPolygon) {
    const ColiPolygon priority = flat_quad(100, 100, 9, 0, kPolygonPriority);
    const ColiPolygon low = flat_quad(100, 100, 1), high = flat_quad(100, 100, 3);
    // The right neighbour of `high` shares its edge x = 100.5.
    const ColiPolygon beside = flat_quad(101, 100, 3.5f);
    struct Case {
        const char* what;
        std::vector<ColiPolygon> squares;
        float x, y, z;
        float height;
        std::int32_t polygon;
        std::uint16_t flags;
    };
    // At y = 2.2 the distances are 1.2 to low and 0.8 to high, so high wins. At y = 2.0 both are
    // 1.0 and the one listed first stays. On the shared edge x = 100.5 both squares contain the
    // point and height decides: y = 3.6 is 0.6 from high but 0.1 from beside.
    const Case cases[] = {
        {"priority last still wins over a closer one", {low, high, priority}, 99.8f, 1.1f, 100.1f, 9, 3,
         kPolygonPriority},
        {"priority first ends the scan", {priority, low, high}, 99.8f, 1.1f, 100.1f, 9, 1, kPolygonPriority},
        {"closest to y", {low, high}, 99.8f, 2.2f, 100.1f, 3, 2, 0},
        {"equal distances keep the earlier", {high, low}, 99.8f, 2.0f, 100.1f, 3, 1, 0},
        {"shared edge: inside the left square", {high, beside}, 100.5f, 3.0f, 100.0f, 3, 1, 0},
        {"shared edge: inside the right square", {high, beside}, 100.5f, 3.6f, 100.0f, 3.5f, 2, 0},
    };
    for (const Case& c : cases) {
        const Overlaps o(c.squares);
        const RoadCondition r = o.at(c.x, c.y, c.z);
        EXPECT_EQ(r.height, c.height) << c.what;
        EXPECT_EQ(r.polygon, c.polygon) << c.what;
        EXPECT_EQ(r.flags, c.flags) << c.what;
    }
}

TEST(CourseRoadCondition, ModesAndMisses) {
    CourseWorldFixture f;
    f.admit(0, flat_and_sloped_lane());
    const auto t = f.tables();
    auto road = [&](std::uint32_t mode, float x, float z) {
        const std::uint16_t area = t.grids[0].u16(2 * std::uint64_t{calc_collision_area(x, z)});
        return get_road_cond(t.lanes[0], area, mode, x, 0, z, CourseSplineTuning{});
    };
    // The first sloped run: 0 at z = -8 rising to 0.4 at z = -12.
    struct Case {
        std::uint32_t mode;
        float x, z;
        float height, tolerance;
        std::int32_t polygon;
    };
    // Polygon 6 starts the first sloped run and z = -10 is halfway along it, which gives 0.2 on
    // the plane; mode 7 returns 0.4, the height at the run's far edge. Polygon 9 starts the next
    // run, where z = -14 gives 0.4 + 0.2.
    const Case cases[] = {
        {kRoadModePlane, -4, -10, 0.2f, 1e-6f, 6},
        {kRoadModeSpline, -4, -14, 0.6f, 1e-5f, 9},  // neighbours on the slope both ways
        {kRoadModeSpline, 1, -2, 0.0f, 0.0f, 1},
        {7, -4, -10, 0.4f, 0.0f, 6},  // any other mode: V0's height
    };
    for (const Case& c : cases) {
        const RoadCondition r = road(c.mode, c.x, c.z);
        EXPECT_EQ(r.polygon, c.polygon) << c.mode;
        EXPECT_NEAR(r.height, c.height, c.tolerance) << c.mode;
    }
    // A cell whose list holds no polygon under the point.
    const std::uint16_t area = t.grids[0].u16(2 * std::uint64_t{calc_collision_area(-4, -10)});
    // The cell and the point are passed separately, and the search trusts the area it is given.
    // Here the list of the cell around (-4, -10) is searched for a point at (20, 20), which none
    // of its polygons cover.
    const RoadCondition none = get_road_cond(t.lanes[0], area, kRoadModePlane, 20, 0, 20, CourseSplineTuning{});
    EXPECT_EQ(none.polygon, -1);
    // On a miss the height is the largest finite float, not a usable value, so a caller has to
    // look at polygon first.
    EXPECT_EQ(none.height, 3.4028235e38f);
    EXPECT_EQ(none.flags, 0);

    // An area offset past the view, a crafted list naming a polygon past the
    // table, and a spline search without normals.
    EXPECT_THROW(get_road_cond(t.lanes[0], 0xFFFF, kRoadModePlane, 0, 0, 0, CourseSplineTuning{}), std::out_of_range);
    std::array<std::uint8_t, 4> crafted{1, 0, 0xFF, 0xFF};
    // Both altered tables are copies, so t stays intact for the checks that follow.
    CourseCollisionTables forged = t.lanes[0];
    forged.area_lists = Bytes(crafted.data(), crafted.size());
    EXPECT_THROW(get_road_cond(forged, 0, kRoadModePlane, 0, 0, 0, CourseSplineTuning{}), std::out_of_range);
    // course_collision_world_normal answers straight up for an empty normal table, but the spline
    // search needs the normals for its tangents and throws.
    CourseCollisionTables no_normals = t.lanes[0];
    no_normals.normal_table = Bytes();
    EXPECT_EQ(thrown<std::invalid_argument>([&] {
                  get_road_cond(no_normals, area, kRoadModeSpline, -4, 0, -10, CourseSplineTuning{});
              }),
              "null byte view");
}

}  // namespace

namespace {

TEST(CourseRoadCondition, SplineMatchesTheRoadWhereItsNeighboursAgree) {
    CourseWorldFixture f;
    f.admit(0, flat_and_sloped_lane());
    const auto t = f.tables();
    // The first flat run (tangents from normals) and the middle sloped run
    // (tangents from sloped neighbours both ways): the patch is the plane.
    struct Area {
        float z0, z1;
    };
    // Both ranges stay 0.1 inside their run, so rounding cannot move a sample over an edge in z:
    // the runs span z = 0 to -4 and z = -12 to -16. Five evenly spaced steps cover each range.
    for (const Area a : {Area{-0.1f, -3.9f}, Area{-12.1f, -15.9f}}) {
        for (float x : {-5.9f, -4.0f, -2.0f, 0.3f, 3.7f, 5.9f}) {
            for (int i = 0; i <= 4; ++i) {
                const float z = a.z0 + (a.z1 - a.z0) * static_cast<float>(i) / 4.0f;
                const std::uint16_t area = t.grids[0].u16(2 * std::uint64_t{calc_collision_area(x, z)});
                const RoadCondition spline =
                    get_road_cond(t.lanes[0], area, kRoadModeSpline, x, 0, z, CourseSplineTuning{});
                const RoadCondition plane =
                    get_road_cond(t.lanes[0], area, kRoadModePlane, x, 0, z, CourseSplineTuning{});
                // Two misses would also agree with each other, with polygon -1 and the same
                // height, so a hit has to be established before the two modes are compared.
                ASSERT_GE(spline.polygon, 0) << x << ", " << z;
                EXPECT_EQ(spline.polygon, plane.polygon);
                EXPECT_NEAR(spline.height, plane.height, 2e-6f) << x << ", " << z;
            }
        }
    }
}

}  // namespace
