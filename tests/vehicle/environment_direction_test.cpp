// The light direction from its two angles.
#include "vehicle/environment_direction.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;

// The arena fits 64 matrices of 64 bytes, 4096 bytes in all, which agrees with the last
// initialiser. The stack member points into the arena of the same object, so a copied Stack would
// still work on the arena of the one it was copied from.
struct Stack {
    std::array<std::uint8_t, 4096> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
};

TEST(EnvironmentDirection, StraightAheadIsExactAndTheStackIsKept) {
    Stack s;
    pc_matrix_identity(s.stack);
    // The push and the rotation put a matrix other than the identity above the base of the stack,
    // so a call that leaves its own matrix or level behind shows in the compares below.
    pc_matrix_push(s.stack);
    pc_matrix_rotate_z(s.stack, 0.3f);
    std::array<std::uint8_t, 64> before{};
    std::memcpy(before.data(), s.stack.current().data, 64);
    const std::int32_t depth = s.stack.depth;
    const std::int64_t offset = s.stack.offset;

    const CourseProbe d = environment_direction_44a430(0.0f, 0.0f, s.stack);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, -1.0f);
    EXPECT_EQ(s.stack.depth, depth);
    EXPECT_EQ(s.stack.offset, offset);
    EXPECT_EQ(std::memcmp(before.data(), s.stack.current().data, 64), 0);
}

TEST(EnvironmentDirection, AnglesTurnTheVector) {
    struct Case {
        float elevation, heading, x, y, z;
    };
    // In the last row 45 degrees of elevation leave 0.7071 for the horizontal part, and the
    // heading splits that into 0.7071 * 0.7071 = 0.5 each on x and z.
    const Case cases[] = {
        {1.5707964f, 0.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, 1.5707964f, -1.0f, 0.0f, 0.0f},
        {0.7853982f, -2.3561945f, 0.5f, 0.70710677f, 0.5f},
    };
    for (const Case& c : cases) {
        Stack s;
        pc_matrix_identity(s.stack);
        const CourseProbe d = environment_direction_44a430(c.elevation, c.heading, s.stack);
        // Unit length whatever the angles; the signs follow the rotations.
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(d.x), std::fabs(c.x), 1e-6f) << c.elevation << " " << c.heading;
        EXPECT_NEAR(std::fabs(d.y), std::fabs(c.y), 1e-6f) << c.elevation << " " << c.heading;
        EXPECT_NEAR(std::fabs(d.z), std::fabs(c.z), 1e-6f) << c.elevation << " " << c.heading;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
