// Ground under a point of a quads-only collision pack, the road contacts of
// a four-wheeled vehicle sampled on it, swept moves, and the pose filter.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "install/course_collision.h"
#include "install/course_world_runtime.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace platform;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A horizontal rectangle [x0, x1] x [z0, z1] at height y, vertices in the
// course's order (front edge at the lower z).
CourseCollisionQuad flat_quad(float x0, float x1, float z0, float z1, float y, std::uint32_t kind_mask = 2) {
    CourseCollisionQuad q;
    // Three floats per corner, so the heights sit at indices 1, 4, 7 and 10, with 7 and 10 on the
    // edge at z1. The steep quad further down relies on this.
    q.vertices = {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1};
    q.kind_mask = kind_mask;
    q.centre_x = (x0 + x1) / 2;
    q.centre_z = (z0 + z1) / 2;
    return q;
}

CourseCollisionPack quads_pack(std::vector<CourseCollisionQuad> quads) {
    CourseCollisionPack p;
    p.quads = std::move(quads);
    // The count is taken from the pack, since the parameter has already been moved from.
    p.polygon_count = static_cast<std::uint32_t>(p.quads.size());
    return p;
}

// Unit normal y of the triangle (0,0,0), (1,0,0), (0,h,1) is 1/sqrt(1+h^2).
float rise_for_normal_y(float y) { return std::sqrt(1.0f / (y * y) - 1.0f); }

struct TriangleCase {
    const char* what;
    float normal_y;  // of the triangle's face
    float x, z;
    bool ground;
};

// Seen from above, the triangle has corners (0,0), (1,0) and (0,1), so its far edge is x + z = 1.
// The point (0.5, 0.5) lies on it, and (0.5, 0.5003) is 0.0003 over, more than the slack.
TEST(CourseGroundTriangle, SteepFacesAndOutsidePoints) {
    const TriangleCase cases[] = {
        {"flat enough", 0.36f, 0.25f, 0.25f, true},
        {"unit normal y 0.34 is not ground", 0.34f, 0.25f, 0.25f, false},
        {"on an edge", 0.9f, 0.5f, 0.0f, true},
        {"within the 1e-4 slack", 0.9f, 0.5f, -0.00009f, true},
        {"beyond the slack", 0.9f, 0.5f, -0.0002f, false},
        {"beyond the slack left of the corner", 0.9f, -0.0002f, 0.5f, false},
        {"on the far edge", 0.9f, 0.5f, 0.5f, true},
        {"beyond the far edge", 0.9f, 0.5f, 0.5003f, false},
    };
    for (const TriangleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A normal y of 0.36 needs a rise of about 2.59 and 0.34 one of about 2.77, so the
        // steepness limit lies between these two.
        const float h = rise_for_normal_y(c.normal_y);
        float height = -1;
        std::array<float, 3> n{};
        EXPECT_EQ(triangle_height({0, 0, 0}, {1, 0, 0}, {0, h, 1}, c.x, c.z, height, n), c.ground);
        if (c.ground) {
            // The triangle contains the x axis and rises by h over one unit of z, so its height at
            // any point is h x z.
            EXPECT_NEAR(height, h * c.z, 1e-5f);
            EXPECT_NEAR(n[1], c.normal_y, 1e-5f);
            // In this corner order the cross product of the edges is (0, -1, h), which points
            // down. The sign therefore shows that the routine turned it.
            EXPECT_GT(n[1], 0.0f);  // turned upward
        }
    }
}

TEST(CourseGroundTriangle, DegenerateTriangleIsNoGround) {
    float height = 0;
    std::array<float, 3> n{};
    // Collinear in plan: the determinant vanishes.
    EXPECT_FALSE(triangle_height({0, 0, 0}, {1, 0, 1}, {2, 0, 2}, 1, 1, height, n));
    // A rise so steep that the face's normal overflows: no ground, and the
    // outputs are left alone.
    height = 7.0f;
    // The square of 1e20 is beyond the float range, so the normal's length becomes infinite. The 7
    // and the zero normal show that a refusal writes neither output.
    EXPECT_FALSE(triangle_height({0, 0, 0}, {1, 0, 0}, {0, 1e20f, 1}, 0.25f, 0.25f, height, n));
    EXPECT_EQ(height, 7.0f);
    EXPECT_EQ(n, (std::array<float, 3>{}));
}

// The reference is the height from which the nearest floor is chosen. Polygon and height mean
// nothing when no hit is expected.
struct PackCase {
    const char* what;
    float x, z, reference;
    bool hit;
    std::uint32_t polygon;
    float height;
};

TEST(CourseGroundPack, NearestOfOverlappingQuads) {
    // Quads 0 and 1 meet at x = 0 at height 0; quad 2 lies above quad 1 at
    // height 5, quad 3 repeats quad 2.
    const CourseCollisionPack pack =
        quads_pack({flat_quad(-4, 0, -4, 4, 0, 1u << 1), flat_quad(0, 4, -4, 4, 0, 1u << 8),
                    flat_quad(0, 4, -4, 4, 5, 1u << 20), flat_quad(0, 4, -4, 4, 5, 1u << 21)});
    // At (2, 1) the floors are 0 and 5. Reference 1 is 1 away from the lower and 4 from the upper,
    // and reference 4 is the other way round. At equal distance the earlier quad is kept, so quad
    // 2 wins over quad 3.
    const PackCase cases[] = {
        {"shared edge at equal distance: the first quad", 0.0f, 1.0f, 0.0f, true, 0, 0.0f},
        {"reference near the lower floor", 2.0f, 1.0f, 1.0f, true, 1, 0.0f},
        {"reference near the upper floor: first of the equal pair", 2.0f, 1.0f, 4.0f, true, 2, 5.0f},
        {"outside every quad", 9.0f, 1.0f, 0.0f, false, 0, 0.0f},
        {"NaN reference", 2.0f, 1.0f, kNaN, false, 0, 0.0f},
        {"NaN z", 2.0f, kNaN, 0.0f, false, 0, 0.0f},
        {"infinite x", std::numeric_limits<float>::infinity(), 1.0f, 0.0f, false, 0, 0.0f},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.what);
        CourseGroundSample s;
        // The ASSERT ends the test on a mismatch, so the sample is not read after an unexpected
        // miss.
        ASSERT_EQ(course_collision_ground_at(pack, c.x, c.z, c.reference, s), c.hit);
        if (!c.hit) continue;
        EXPECT_EQ(s.polygon, c.polygon);
        EXPECT_EQ(s.height, c.height);
        // Each quad has its own mask bit, so this confirms the surface word came from the chosen
        // quad, even where two quads coincide.
        EXPECT_EQ(s.last_word, pack.quads[c.polygon].kind_mask);
        EXPECT_EQ(s.normal_y, 1.0f);
    }
}

TEST(CourseGroundPack, ASteepQuadInTheBoxIsPassedOver) {
    // Quad 0 rises 40 over its 8 units of z (normal y about 0.2) above the
    // flat quad 1; a reference height next to the steep face still finds
    // the floor.
    CourseCollisionQuad steep = flat_quad(0, 4, -4, 4, 0, 1u << 3);
    // These are the heights of the two corners at z = 4. At z = 1 the face is 5/8 of the way up,
    // 25 high, which is exactly the reference used below.
    steep.vertices[7] = steep.vertices[10] = 40.0f;
    const CourseCollisionPack pack = quads_pack({steep, flat_quad(0, 4, -4, 4, 0, 1u << 9)});
    CourseGroundSample s;
    ASSERT_TRUE(course_collision_ground_at(pack, 2.0f, 1.0f, 25.0f, s));
    EXPECT_EQ(s.polygon, 1u);
    EXPECT_EQ(s.height, 0.0f);
    EXPECT_EQ(s.last_word, 1u << 9);
    // Alone in the pack, the steep quad gives no ground at all, so it is passed over for its slope
    // and not because another quad was nearer.
    EXPECT_FALSE(course_collision_ground_at(quads_pack({steep}), 2.0f, 1.0f, 25.0f, s));
}

// Wheel points at yaw 0: (-0.677, -1.267), (0.677, -1.267), (-0.715, 1.158),
// (0.715, 1.158).
struct ContactCase {
    // Bit i of the flags stands for wheel i, in the order of the wheel points above.
    const char* what;
    std::vector<CourseCollisionQuad> quads;
    bool valid;
    std::uint32_t flags;
    float plane;
};

TEST(VehicleRoadContacts, HitsAndPlane) {
    const ContactCase cases[] = {
        {"flat ground at 1", {flat_quad(-5, 5, -5, 5, 1)}, true, 0xF, 1.0f},
        {"rear right wheel over nothing: 3 of 4 hits",
         {flat_quad(-5, 5, -5, 1, 1), flat_quad(-5, 0, 1, 5, 1)},
         true,
         0x7,
         1.0f},
        {"two hits are too few", {flat_quad(-5, 5, -5, 0, 1)}, false, 0x3, 0.0f},
    };
    // In the second case the front quad ends at z = 1 and carries both front wheels; the other
    // covers x from -5 to 0 and so only the rear wheel at -0.715. That makes 0x7, and three hits
    // are enough. Ground ending at z = 0 leaves the front pair, 0x3, and the frame is not valid.
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CourseCollisionPack pack = quads_pack(c.quads);
        VehicleRoadContactFrame f;
        EXPECT_EQ(sample_vehicle_road_contacts(pack, {0.0f, 1.5f, 0.0f}, 0.0f, f), c.valid);
        EXPECT_EQ(f.valid, c.valid ? 1 : 0);
        EXPECT_EQ(f.hit_flags, c.flags);
        EXPECT_EQ(f.plane_height, c.plane);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const bool hit = (c.flags >> i) & 1;
            EXPECT_EQ(f.wheels[i].hit, hit ? 1 : 0);
            EXPECT_EQ(f.wheels[i].normal_y, 1.0f);  // a miss keeps the default (0, 1, 0)
            // Offsets are checked only in a valid frame. There a wheel without ground hangs at the
            // lower limit, -0.15, and one on the plane has 0.
            if (c.valid) {
                EXPECT_EQ(f.wheels[i].suspension_offset, hit ? 0.0f : -0.15f);
            }
        }
    }
}

TEST(VehicleRoadContacts, TiltedPlaneAndClampedOffsets) {
    // Ground rising 1 in 10 toward +z, with the rear-left wheel's patch
    // raised by 0.5: its offset is clamped to +0.15. The reference height
    // (the vehicle's) lies nearer the raised patch than the slope under it.
    CourseCollisionQuad slope;
    // The height here is z / 10. At the rear-left wheel, z = 1.158, that is 0.1158, and the patch
    // at 0.6158 is 0.5 above it. From the reference 1.0 the patch is 0.384 away and the slope
    // 0.884, so the patch is chosen.
    slope.vertices = {-5, -0.5f, -5, 5, -0.5f, -5, 5, 0.5f, 5, -5, 0.5f, 5};
    const CourseCollisionPack pack = quads_pack({flat_quad(-1, -0.4f, 0.9f, 1.4f, 0.6158f), slope});
    VehicleRoadContactFrame f;
    ASSERT_TRUE(sample_vehicle_road_contacts(pack, {0.0f, 1.0f, 0.0f}, 0.0f, f));
    EXPECT_EQ(f.wheels[2].polygon, 0u);
    EXPECT_FLOAT_EQ(f.wheels[2].suspension_offset, 0.15f);
    EXPECT_NEAR(f.wheels[1].height, -0.1267f, 1e-5f);
    // The slope's own normal has z = -0.1 / sqrt(1.01), about -0.0995. The lower bound keeps the
    // raised patch from tilting the plane further than that.
    EXPECT_GT(f.normal_z, -0.1f);
    EXPECT_LT(f.normal_z, 0.0f);
    // The first polygon goes by wheel order, not pack order: wheel 0 stands on the slope, which is
    // quad 1, although the patch comes first in the pack.
    EXPECT_EQ(f.first_polygon, 1u);
    EXPECT_EQ(f.first_lane, 0u);
}

TEST(VehicleRoadContacts, NonFiniteInputLeavesDefaults) {
    const CourseCollisionPack pack = quads_pack({flat_quad(-5, 5, -5, 5, 1)});
    for (float bad : {kNaN, std::numeric_limits<float>::infinity()}) {
        VehicleRoadContactFrame f;
        // A stale count goes in so that the check below shows a refused call resetting the frame
        // to its defaults. The pose filter differs: it leaves its state alone when it refuses.
        f.hit_count = 9;
        EXPECT_FALSE(sample_vehicle_road_contacts(pack, {0.0f, 0.0f, 0.0f}, bad, f));
        EXPECT_FALSE(sample_vehicle_road_contacts(pack, {bad, 0.0f, 0.0f}, 0.0f, f));
        EXPECT_FALSE(sample_vehicle_road_contacts(pack, {0.0f, bad, 0.0f}, 0.0f, f));
        EXPECT_FALSE(sample_vehicle_road_contacts(pack, {0.0f, 0.0f, bad}, 0.0f, f));
        EXPECT_EQ(f.hit_count, 0u);
        EXPECT_EQ(f.normal_y, 1.0f);
    }
}

// The codes are 0 for a finished sweep, 1 for unusable input, 2 for too many steps and 3 for a
// step without enough ground.
struct SweepCase {
    const char* what;
    std::array<float, 3> from;
    float from_yaw;
    std::array<float, 3> to;
    float to_yaw;
    float max_step;
    bool ok;
    std::uint32_t code;
    std::uint32_t samples;
};

TEST(VehicleRoadSweep, StepsAndCodes) {
    const CourseCollisionPack pack = quads_pack({flat_quad(-60, 60, -60, 60, 0)});
    // Turning 3.1 -> -3.1 passes through pi: 0.0832 rad, times the reach
    // 1.4365 is 0.1195, so 12 steps of 0.01.
    const SweepCase cases[] = {
        {"yaw 3.1 to -3.1 turns the short way", {0, 0, 0}, 3.1f, {0, 0, 0}, -3.1f, 0.01f, true, 0, 13},
        {"exactly 256 steps", {-16, 0, 0}, 0.0f, {16, 0, 0}, 0.0f, 0.125f, true, 0, 257},
        {"257 steps are too many", {-16, 0, 0}, 0.0f, {16.125f, 0, 0}, 0.0f, 0.125f, false, 2, 0},
        {"no move still samples both ends", {1, 0, 1}, 0.5f, {1, 0, 1}, 0.5f, 1.0f, true, 0, 2},
        {"zero step length", {0, 0, 0}, 0.0f, {1, 0, 0}, 0.0f, 0.0f, false, 1, 0},
        {"NaN step length", {0, 0, 0}, 0.0f, {1, 0, 0}, 0.0f, kNaN, false, 1, 0},
        {"NaN yaw", {0, 0, 0}, kNaN, {1, 0, 0}, 0.0f, 0.5f, false, 1, 0},
        {"NaN target yaw", {0, 0, 0}, 0.0f, {1, 0, 0}, kNaN, 0.5f, false, 1, 0},
        {"infinite step length", {0, 0, 0}, 0.0f, {1, 0, 0}, 0.0f, std::numeric_limits<float>::infinity(), false, 1, 0},
        {"NaN start", {0, 0, kNaN}, 0.0f, {1, 0, 0}, 0.0f, 0.5f, false, 1, 0},
        {"infinite target", {0, 0, 0}, 0.0f, {std::numeric_limits<float>::infinity(), 0, 0}, 0.0f, 0.5f, false, 1, 0},
        {"leaving the ground fails the step", {50, 0, 0}, 0.0f, {70, 0, 0}, 0.0f, 1.0f, false, 3, 11},
    };
    // Both ends are sampled, so n steps make n + 1 samples: 32 / 0.125 = 256 steps give 257. A
    // sweep refused with code 1 or 2 samples nothing. In the last case the right wheels pass the
    // edge at x = 60 when the centre reaches 60, ten steps from 50, and the failing sample is
    // counted, which makes 11.
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleRoadContactFrame f;
        VehicleRoadSweepStats st;
        // The 99 shows that the statistics are reset even when the sweep is refused before its
        // first sample.
        st.samples = 99;
        EXPECT_EQ(sample_vehicle_road_contacts_swept(pack, c.from, c.from_yaw, c.to, c.to_yaw, f, st, c.max_step),
                  c.ok);
        EXPECT_EQ(st.result, c.code);
        EXPECT_EQ(st.samples, c.samples);
        EXPECT_EQ(st.wheel_queries, 4 * c.samples);
        if (c.ok) {
            EXPECT_EQ(st.total_hits, 4 * c.samples);
            EXPECT_EQ(f.valid, 1);
        }
    }
}

// A unit vector leaning from straight up toward +x by the angle in radians.
std::array<float, 3> tilted(float angle) { return {std::sin(angle), std::cos(angle), 0.0f}; }

float angle_between(const VehiclePoseFilterState& s, std::array<float, 3> n) {
    // Rounding can take the dot product of two unit vectors slightly above 1, where acos returns
    // NaN; fmin holds it at 1.
    return std::acos(std::fmin(1.0f, s.up_x * n[0] + s.up_y * n[1] + s.up_z * n[2]));
}

TEST(VehiclePoseFilter, LimitsTurnAndHeightStep) {
    VehiclePoseFilterState s;
    // The first call takes the height as it is, scales the normal to length 1 and does not count
    // as an update.
    ASSERT_TRUE(update_vehicle_pose_filter(s, 2.0f, {0, 3, 0}));  // first update initialises
    EXPECT_EQ(s.initialised, 1);
    EXPECT_EQ(s.updates, 0u);
    EXPECT_EQ(s.up_y, 1.0f);

    // The height is 1.0 away; 0.15 of that is 0.15, cut to the largest step 0.025. The turn of 0.5
    // is cut to 0.018, which leaves 0.482 to go.
    ASSERT_TRUE(update_vehicle_pose_filter(s, 3.0f, tilted(0.5f)));
    EXPECT_NEAR(angle_between(s, {0, 1, 0}), 0.018f, 1e-4f);
    EXPECT_NEAR(angle_between(s, tilted(0.5f)), 0.482f, 1e-4f);
    EXPECT_EQ(s.angle_limited, 1u);
    EXPECT_FLOAT_EQ(s.height, 2.025f);
    EXPECT_EQ(s.height_limited, 1u);
    // The peak angle records the turn asked for, while the peak steps record what was applied.
    EXPECT_NEAR(s.peak_angle, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(s.peak_angle_step, 0.018f);
    EXPECT_FLOAT_EQ(s.peak_height_step, 0.025f);
    EXPECT_EQ(s.updates, 1u);

    // A small change is taken whole: angle 0.01 and 0.15 x 0.1 of height.
    VehiclePoseFilterState t;
    ASSERT_TRUE(initialize_vehicle_pose_filter(t, 0.0f, {0, 1, 0}));
    ASSERT_TRUE(update_vehicle_pose_filter(t, 0.1f, tilted(0.01f)));
    // The tolerance is wider here because acos is coarse near 1: one rounding step in the dot
    // product already moves the angle by about 3e-4.
    EXPECT_NEAR(angle_between(t, tilted(0.01f)), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(t.height, 0.015f);
    EXPECT_EQ(t.angle_limited, 0u);
    EXPECT_EQ(t.height_limited, 0u);
}

struct PoseRefusal {
    const char* what;
    float height;
    std::array<float, 3> normal;
};

// Each case spoils either the height or the normal and keeps the other usable, so it is clear
// which one caused the refusal.
TEST(VehiclePoseFilter, RefusalsLeaveTheState) {
    const PoseRefusal cases[] = {
        {"NaN height", kNaN, {0, 1, 0}},
        {"zero normal", 1.0f, {0, 0, 0}},
        {"downward normal", 1.0f, {0, -1, 0}},
        {"infinite normal", 1.0f, {0, std::numeric_limits<float>::infinity(), 0}},
    };
    for (const PoseRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        VehiclePoseFilterState fresh;
        EXPECT_FALSE(initialize_vehicle_pose_filter(fresh, c.height, c.normal));
        EXPECT_EQ(fresh.initialised, 0);

        VehiclePoseFilterState s;
        ASSERT_TRUE(initialize_vehicle_pose_filter(s, 5.0f, {0, 1, 0}));
        const VehiclePoseFilterState before = s;
        EXPECT_FALSE(update_vehicle_pose_filter(s, c.height, c.normal));
        // Comparing the bytes covers the counters and peaks too, so a refused update must not be
        // counted.
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
}

// A normal lying in the ground plane points nowhere down: it is taken, and
// one just below it is not.
TEST(VehiclePoseFilter, ALevelNormalIsTakenAndOneJustBelowIsNot) {
    VehiclePoseFilterState level;
    // The up vector may have y = 0; only a y below zero is refused.
    EXPECT_TRUE(initialize_vehicle_pose_filter(level, 1.0f, {1, 0, 0}));
    EXPECT_EQ(level.initialised, 1);
    VehiclePoseFilterState below;
    // The length of this normal rounds to 1, so scaling leaves y at -1e-6 and the sign alone
    // decides.
    EXPECT_FALSE(initialize_vehicle_pose_filter(below, 1.0f, {1, -1e-6f, 0}));
    EXPECT_EQ(below.initialised, 0);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
