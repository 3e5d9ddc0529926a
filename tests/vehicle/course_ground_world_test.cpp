// Ground answers through the course's spline query: the course world over
// its lanes and one COLI0200 pack alone, and road contacts sampled on them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "install/course_collision.h"
#include "install/course_world_runtime.h"
#include "tests/support/course_builder.h"
#include "vehicle/course_surface.h"

namespace velora::test_vehicle {
namespace {

using namespace platform;
using test_support::CourseWorldFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Lane 0 the standard course; lane 1 the same course placed 50 units along
// +x by transform group 1.
struct TwoLanes {
    CourseWorldFixture f;
    TwoLanes() {
        f.admit(0, test_support::flat_and_sloped_lane());
        std::array<float, 16> moved = course_world_identity_transform();
        moved[12] = 50.0f;
        f.transforms[1] = moved;
        f.admit(1, test_support::flat_and_sloped_lane());
    }
};

struct WorldCase {
    const char* what;
    float x, z, reference;
    bool hit;
    std::uint32_t lane, polygon;
};

TEST(CourseWorldGround, LanesThroughTheirTransforms) {
    const WorldCase cases[] = {
        {"lane 0 under the middle of run 0", 0.0f, -2.0f, 1.0f, true, 0, 1},
        {"lane 1 through group 1", 46.0f, -2.0f, 1.0f, true, 1, 0},
        {"beyond both lanes", 25.0f, -2.0f, 1.0f, false, 0, 0},
        {"NaN reference height", 0.0f, -2.0f, kNaN, false, 0, 0},
        {"NaN x", kNaN, -2.0f, 1.0f, false, 0, 0},
        {"NaN z", 0.0f, kNaN, 1.0f, false, 0, 0},
    };
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.what);
        TwoLanes t;
        CourseWorldGroundSample s;
        s.lane = 77;
        ASSERT_EQ(t.f.world.ground_at(c.x, c.z, c.reference, s), c.hit);
        if (!c.hit) {
            EXPECT_EQ(s.lane, 77u);  // the sample is left alone
            continue;
        }
        EXPECT_EQ(s.lane, c.lane);
        EXPECT_EQ(s.polygon, c.polygon);
        EXPECT_EQ(s.height, 0.0f);
        EXPECT_EQ(s.normal_y, 1.0f);
        EXPECT_EQ(s.kind_mask, 2u);  // kind 1
        EXPECT_EQ(s.status, 2u);
    }
}

TEST(CourseWorldGround, CacheKeepsThePredictorAndIgnoresBadInput) {
    TwoLanes t;
    CourseWorldGroundSample s;
    // A NaN reference height answers before the cache is looked at.
    std::memset(t.f.world.cache.data(), 0x5A, t.f.world.cache.size());
    const auto pattern = t.f.world.cache;
    EXPECT_FALSE(t.f.world.ground_at(0.0f, -2.0f, kNaN, s));
    EXPECT_EQ(t.f.world.cache, pattern);

    // Hits in lane 1 are recorded: after eight of them lane 1 is predicted.
    t.f.world.cache.fill(0);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(t.f.world.ground_at(46.0f, -6.0f, 1.0f, s));
    driving::EasyLctPredictionState p;
    std::memcpy(&p, t.f.world.cache.data(), sizeof p);
    EXPECT_EQ(p.predicted, 1u);
    EXPECT_EQ(p.index, 8u);

    // A predicted type the query refuses: its error is caught, the answer is
    // false and the cache is as it was.
    p.predicted = 7;
    std::memcpy(t.f.world.cache.data(), &p, sizeof p);
    const auto refused = t.f.world.cache;
    EXPECT_FALSE(t.f.world.ground_at(0.0f, -2.0f, 1.0f, s));
    EXPECT_EQ(t.f.world.cache, refused);
}

TEST(CourseWorldGround, NotReadyAnswersFalse) {
    CourseWorldRuntime empty;
    CourseWorldGroundSample s;
    EXPECT_FALSE(empty.ground_at(0.0f, 0.0f, 0.0f, s));

    // Admitting lane 0 again clears its transform: not ready until it is set.
    TwoLanes t;
    const test_support::BuiltCourseLane built = test_support::build_course_lane(test_support::flat_and_sloped_lane());
    ASSERT_TRUE(t.f.world.admit_lane(0, built.block.data(), built.block.size(), {}, nullptr));
    EXPECT_FALSE(t.f.world.ground_at(0.0f, -2.0f, 1.0f, s));
}

TEST(CourseCollisionGround, OnePackThroughTheSplineQuery) {
    CourseWorldFixture f;
    f.admit(0, test_support::flat_and_sloped_lane());
    const CourseCollisionPack& pack = f.world.lane(0);
    CourseGroundSample s;
    ASSERT_TRUE(course_collision_ground_at(pack, 0.0f, -22.0f, 5.0f, s));
    EXPECT_EQ(s.polygon, 16u);  // run 5, middle quad
    // The top of the slope: 1.2, bent a little by the spline where the
    // slope's vertex normals meet the flat run.
    EXPECT_NEAR(s.height, 1.2f, 0.05f);
    EXPECT_EQ(s.last_word, 2u);
    EXPECT_FALSE(course_collision_ground_at(pack, 40.0f, -22.0f, 5.0f, s));
    EXPECT_FALSE(course_collision_ground_at(pack, 0.0f, -22.0f, kNaN, s));

    // A pack whose tables are not admitted answers false instead of
    // throwing.
    CourseCollisionPack broken;
    broken.quads = pack.quads;
    broken.source = pack.source;
    broken.polygon_count = pack.polygon_count;
    broken.source_size = pack.source_size;
    broken.run_count = pack.run_count + 1;
    broken.runs = pack.runs;
    EXPECT_FALSE(course_collision_ground_at(broken, 0.0f, -22.0f, 5.0f, s));
}

// The same course with every vertex normal leaning to +x until its y is
// `normal_y`.
CourseWorldFixture leaning_course(float normal_y) {
    CourseWorldFixture f;
    test_support::BuiltCourseLane built = test_support::build_course_lane(test_support::flat_and_sloped_lane());
    const float side = std::sqrt(1.0f - normal_y * normal_y);
    for (auto& p : built.plan.polygons)
        for (int v = 0; v < 4; ++v) {
            p.normal[3 * v] = side;
            p.normal[3 * v + 1] = normal_y;
            p.normal[3 * v + 2] = 0.0f;
        }
    f.admit_block(0, test_support::write_coli0200(built.plan));
    return f;
}

struct LeanCase {
    const char* what;
    float normal_y;
    bool valid;
};

// A pack of quads alone: a point is a quad's candidate within its box
// widened by the edge slack on each of the four sides, up to the slack
// itself and not one step of a float past it.
TEST(CourseCollisionGround, AQuadsBoxTakesTheEdgeSlackOnEachSide) {
    CourseCollisionPack pack;
    CourseCollisionQuad q;
    q.vertices = {0, 3, 0, 2, 3, 0, 2, 3, 2, 0, 3, 2};
    q.kind_mask = 1u << 9;
    pack.quads = {q, q};
    pack.quads[0].vertices = {40, 1, 40, 41, 1, 40, 41, 1, 41, 40, 1, 41};  // far off: never a candidate
    const float slack = 1e-4f;
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, z;
    } edges[] = {{0.0f - slack, 1.0f}, {2.0f + slack, 1.0f}, {1.0f, 0.0f - slack}, {1.0f, 2.0f + slack}};
    for (const auto& e : edges) {
        CourseGroundSample s{};
        ASSERT_TRUE(course_collision_ground_at(pack, e.x, e.z, 2.0f, s)) << e.x << " " << e.z;
        EXPECT_EQ(s.height, 3.0f);
        EXPECT_EQ(s.polygon, 1u);
        EXPECT_EQ(s.last_word, 1u << 9);
        const float out_x = e.x == 1.0f ? e.x : std::nextafter(e.x, e.x < 1.0f ? -inf : inf);
        const float out_z = e.z == 1.0f ? e.z : std::nextafter(e.z, e.z < 1.0f ? -inf : inf);
        EXPECT_FALSE(course_collision_ground_at(pack, out_x, out_z, 2.0f, s)) << out_x << " " << out_z;
    }
}

TEST(VehicleRoadContactsWorld, MeanNormalMustStandUp) {
    const LeanCase cases[] = {
        {"mean normal y 0.04: four hits, no frame", 0.04f, false},
        {"mean normal y 0.06 stands", 0.06f, true},
    };
    for (const LeanCase& c : cases) {
        SCOPED_TRACE(c.what);
        CourseWorldFixture f = leaning_course(c.normal_y);
        VehicleRoadContactFrame frame;
        EXPECT_EQ(sample_vehicle_road_contacts(f.world, {0.0f, 0.5f, -6.0f}, 0.0f, frame), c.valid);
        EXPECT_EQ(frame.hit_count, 4u);
        EXPECT_EQ(frame.wheels[0].lane, 0u);
        EXPECT_EQ(frame.wheels[0].kind_mask, 2u);
        EXPECT_NEAR(frame.wheels[0].normal_y, c.normal_y, 1e-6f);
        if (c.valid) {
            EXPECT_NEAR(frame.normal_y, c.normal_y, 1e-6f);
        } else {
            EXPECT_EQ(frame.normal_y, 1.0f);  // the default stays
        }
    }
}

// Input that is not finite is refused before the world is asked anything:
// its probe cache stays as it was.
TEST(VehicleRoadContactsWorld, BadInputAsksTheWorldNothing) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::array<float, 3> from;
        float from_yaw;
        std::array<float, 3> to;
        float to_yaw;
        float max_step;
    };
    const Case cases[] = {
        {"NaN yaw", {0, 0, -2}, kNaN, {0, 0, -4}, 0.0f, 0.5f},
        {"NaN target yaw", {0, 0, -2}, 0.0f, {0, 0, -4}, kNaN, 0.5f},
        {"infinite step length", {0, 0, -2}, 0.0f, {0, 0, -4}, 0.0f, kInf},
        {"zero step length", {0, 0, -2}, 0.0f, {0, 0, -4}, 0.0f, 0.0f},
        {"NaN start height", {0, kNaN, -2}, 0.0f, {0, 0, -4}, 0.0f, 0.5f},
        {"infinite target x", {0, 0, -2}, 0.0f, {kInf, 0, -4}, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoLanes t;
        std::memset(t.f.world.cache.data(), 0x5A, t.f.world.cache.size());
        const auto pattern = t.f.world.cache;
        VehicleRoadContactFrame frame;
        VehicleRoadSweepStats stats;
        EXPECT_FALSE(sample_vehicle_road_contacts_swept(t.f.world, c.from, c.from_yaw, c.to, c.to_yaw, frame, stats,
                                                        c.max_step));
        EXPECT_EQ(stats.result, 1u);
        EXPECT_EQ(stats.samples, 0u);
        // The same start alone, as one contact sample.
        const bool start_bad = !std::isfinite(c.from_yaw) || !std::isfinite(c.from[0]) || !std::isfinite(c.from[1]) ||
                               !std::isfinite(c.from[2]);
        if (start_bad) {
            EXPECT_FALSE(sample_vehicle_road_contacts(t.f.world, c.from, c.from_yaw, frame));
            EXPECT_EQ(frame.hit_count, 0u);
        }
        EXPECT_EQ(t.f.world.cache, pattern);
    }
    // Each coordinate of the position on its own.
    for (int i = 0; i < 3; ++i) {
        TwoLanes t;
        std::array<float, 3> at{0.0f, 0.0f, -2.0f};
        at[i] = kNaN;
        VehicleRoadContactFrame frame;
        EXPECT_FALSE(sample_vehicle_road_contacts(t.f.world, at, 0.0f, frame)) << i;
        EXPECT_EQ(frame.hit_count, 0u) << i;
    }
}

TEST(VehicleRoadContactsWorld, SweepAcrossTheSlopeAndIntoTheSecondLane) {
    TwoLanes t;
    VehicleRoadContactFrame frame;
    VehicleRoadSweepStats stats;
    ASSERT_TRUE(sample_vehicle_road_contacts_swept(t.f.world, {0.0f, 0.0f, -2.0f}, 0.0f, {0.0f, 0.0f, -22.0f}, 0.0f,
                                                   frame, stats, 0.5f));
    EXPECT_EQ(stats.samples, 41u);
    EXPECT_EQ(stats.total_hits, 4u * 41u);
    EXPECT_NEAR(frame.plane_height, 1.2f, 0.05f);

    ASSERT_TRUE(sample_vehicle_road_contacts(t.f.world, {50.0f, 0.0f, -2.0f}, 0.0f, frame));
    EXPECT_EQ(frame.first_lane, 1u);
    EXPECT_EQ(frame.wheels[3].lane, 1u);
}

}  // namespace
}  // namespace velora::test_vehicle
