// Ground queries on one course collision pack (declared in
// install/course_collision.h): the height of a triangle's plane and the
// brute-force search of a quads-only pack.
#include "install/course_collision.h"

#include <cmath>
#include <limits>

namespace velora::platform {

namespace {

constexpr float kDegenerate = 1e-6f;
constexpr float kEdgeSlack = 1e-4f;
constexpr float kGroundSlope = 0.35f;

// A quad is a candidate when (x, z) lies within its vertices' box widened
// by the edge slack.
bool within_box(const CourseCollisionQuad& q, float x, float z) {
    float x0 = q.vertices[0], x1 = x0, z0 = q.vertices[2], z1 = z0;
    for (int v = 1; v < 4; ++v) {
        x0 = std::fmin(x0, q.vertices[3 * v]);
        x1 = std::fmax(x1, q.vertices[3 * v]);
        z0 = std::fmin(z0, q.vertices[3 * v + 2]);
        z1 = std::fmax(z1, q.vertices[3 * v + 2]);
    }
    return x >= x0 - kEdgeSlack && x <= x1 + kEdgeSlack && z >= z0 - kEdgeSlack && z <= z1 + kEdgeSlack;
}

std::array<float, 3> vertex(const CourseCollisionQuad& q, int v) {
    return {q.vertices[3 * v], q.vertices[3 * v + 1], q.vertices[3 * v + 2]};
}

bool quads_ground_at(const CourseCollisionPack& pack, float x, float z, float reference, CourseGroundSample& sample) {
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (std::size_t j = 0; j < pack.quads.size(); ++j) {
        const CourseCollisionQuad& q = pack.quads[j];
        if (!within_box(q, x, z)) continue;
        float height;
        std::array<float, 3> normal;
        if (!triangle_height(vertex(q, 0), vertex(q, 1), vertex(q, 2), x, z, height, normal) &&
            !triangle_height(vertex(q, 0), vertex(q, 2), vertex(q, 3), x, z, height, normal))
            continue;
        const float distance = std::fabs(height - reference);
        if (!(distance < best)) continue;
        best = distance;
        found = true;
        sample = {height, normal[0], normal[1], normal[2], static_cast<std::uint32_t>(j), q.kind_mask};
    }
    return found;
}

}  // namespace

bool triangle_height(const std::array<float, 3>& p0, const std::array<float, 3>& p1, const std::array<float, 3>& p2,
                     float x, float z, float& height, std::array<float, 3>& normal) {
    const float x0 = p0[0], y0 = p0[1], z0 = p0[2];
    const float x1 = p1[0], y1 = p1[1], z1 = p1[2];
    const float x2 = p2[0], y2 = p2[1], z2 = p2[2];
    const float d = (z1 - z2) * (x0 - x2) + (x2 - x1) * (z0 - z2);
    if (!(std::fabs(d) >= kDegenerate)) return false;
    const float w0 = ((z1 - z2) * (x - x2) + (z - z2) * (x2 - x1)) / d;
    const float w1 = ((z - z2) * (x0 - x2) + (x - x2) * (z2 - z0)) / d;
    const float w2 = 1.0f - w0 - w1;
    if (w0 < -kEdgeSlack || w1 < -kEdgeSlack || w2 < -kEdgeSlack) return false;
    const float h = w0 * y0 + w1 * y1 + w2 * y2;
    if (!std::isfinite(h)) return false;

    const float ax = x1 - x0, ay = y1 - y0, az = z1 - z0;
    const float bx = x2 - x0, by = y2 - y0, bz = z2 - z0;
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!std::isfinite(length) || !(length > kDegenerate)) return false;
    if (ny < 0.0f) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    const std::array<float, 3> unit{nx / length, ny / length, nz / length};
    if (!(unit[1] >= kGroundSlope)) return false;
    height = h;
    normal = unit;
    return true;
}

bool course_collision_ground_at(const CourseCollisionPack& pack, float x, float z, float reference_y,
                                CourseGroundSample& sample) {
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(reference_y)) return false;
    if (!pack.source.empty()) return false;
    return quads_ground_at(pack, x, z, reference_y, sample);
}

}  // namespace velora::platform
