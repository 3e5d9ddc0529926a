// Ground queries on the course collision (declared in install/): one pack
// through the game's spline query or, for a quads-only pack, by brute force
// over its quads; and the course world's ground answer over all its lanes.
#include "install/course_collision.h"
#include "install/course_world.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "vehicle/course_surface.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// Serves two tests in triangle_height: the doubled area seen from above and the length of the
// unscaled normal.
constexpr float kDegenerate = 1e-6f;
// A distance in course units for the box, but a fraction of the triangle for the weights.
constexpr float kEdgeSlack = 1e-4f;
// The smallest upward part of a unit normal that still counts as ground: 0.35 is a slope of about
// 69.5 degrees, and steeper faces are passed over.
constexpr float kGroundSlope = 0.35f;

// A quad is a candidate when (x, z) lies within its vertices' box widened
// by the edge slack.
bool within_box(const CourseCollisionQuad& q, float x, float z) {
    // Vertices are stored flat as x, y, z, so vertex v has x at 3v and z at 3v + 2. Height plays
    // no part in this test.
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

// A matrix stack of two slots, its current matrix the identity, as both
// ground answers lend the course query.
struct QueryStack {
    // The stack points into this object's own arena, so a QueryStack must be used in place: a
    // copy's stack would still refer to the first arena.
    std::array<std::uint8_t, 128> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
    QueryStack() { driving::pc_matrix_identity(stack); }
};

bool finite3(const driving::CourseVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The pack alone as lane 0 of a world with identity transforms and a fresh
// probe cache.
bool source_ground_at(const CourseCollisionPack& pack, float x, float z, float reference, CourseGroundSample& sample) {
    try {
        const std::array<float, 16> identity = course_world_identity_transform();
        std::array<std::uint8_t, 64> transform;
        std::memcpy(transform.data(), identity.data(), transform.size());
        driving::CourseWorldTables tables;
        tables.lanes[0] = course_collision_tables(pack, 0);
        tables.grids[0] = course_collision_grid(pack);
        tables.valid[0] = 1;
        tables.transform0 = driving::Bytes(transform.data(), transform.size());
        tables.transform1 = tables.transform0;

        QueryStack q;
        driving::EasyLctPredictionState cache;
        driving::CourseWorldQuery query{tables, q.stack, cache};
        // The probe goes in with the reference height as y and comes back with the ground height
        // there.
        driving::CourseProbe probe{x, reference, z};
        std::uint32_t polygon = 0xFFFFFFFFu;
        std::uint32_t status = 1;
        driving::get_y_position_spl_chk(query, probe, &polygon, nullptr, &status);
        // The starting values, status 1 and polygon 0xFFFFFFFF, both read as no ground, so a query
        // that writes neither is refused.
        if (status == 1 || polygon >= pack.polygon_count || !std::isfinite(probe.y)) return false;
        const driving::CourseVec3 n = driving::course_collision_world_normal(
            tables.lanes[0], static_cast<int>(polygon), q.stack, tables.transform0);
        if (!finite3(n)) return false;
        sample = {probe.y, n.x, n.y, n.z, polygon, status};
        return true;
    } catch (...) {
        return false;
    }
}

// Keeps the surface nearest the reference height, above or below it. With surfaces at 2 and 10 and
// a reference of 9, the one at 10 wins by 1 against 7. On a tie the earlier quad stays.
bool quads_ground_at(const CourseCollisionPack& pack, float x, float z, float reference, CourseGroundSample& sample) {
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (std::size_t j = 0; j < pack.quads.size(); ++j) {
        const CourseCollisionQuad& q = pack.quads[j];
        if (!within_box(q, x, z)) continue;
        float height;
        std::array<float, 3> normal;
        // The quad is split along V0 V2, and the second half is tried only if the first gives
        // nothing. height and normal start unset, but triangle_height fills both whenever it
        // answers true.
        if (!triangle_height(vertex(q, 0), vertex(q, 1), vertex(q, 2), x, z, height, normal) &&
            !triangle_height(vertex(q, 0), vertex(q, 2), vertex(q, 3), x, z, height, normal))
            continue;
        const float distance = std::fabs(height - reference);
        // Written as a negation so that a NaN distance would be skipped too.
        if (!(distance < best)) continue;
        best = distance;
        found = true;
        sample = {height, normal[0], normal[1], normal[2], static_cast<std::uint32_t>(j), q.kind_mask};
    }
    return found;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Finds the height under (x, z) by weighting the three vertices as seen from above. Both outputs
// are written only on success, so a caller may chain attempts into the same variables.
bool triangle_height(const std::array<float, 3>& p0, const std::array<float, 3>& p1, const std::array<float, 3>& p2,
                     float x, float z, float& height, std::array<float, 3>& normal) {
    using namespace VLR_UNITY_ID;
    const float x0 = p0[0], y0 = p0[1], z0 = p0[2];
    const float x1 = p1[0], y1 = p1[1], z1 = p1[2];
    const float x2 = p2[0], y2 = p2[1], z2 = p2[2];
    // Twice the signed area seen from above, which is zero for a vertical triangle. For (x, z)
    // corners (0, 0), (4, 0) and (0, 4) it is 16; the point (1, 1) then gets weights 0.5, 0.25 and
    // 0.25, and vertex heights 0, 8 and 4 give 3.
    const float d = (z1 - z2) * (x0 - x2) + (x2 - x1) * (z0 - z2);
    if (!(std::fabs(d) >= kDegenerate)) return false;
    const float w0 = ((z1 - z2) * (x - x2) + (z - z2) * (x2 - x1)) / d;
    const float w1 = ((z - z2) * (x0 - x2) + (x - x2) * (z2 - z0)) / d;
    const float w2 = 1.0f - w0 - w1;
    // The slack keeps a point on an edge shared by two triangles from being lost by both through
    // rounding. NaN weights pass this test but are caught by the check on h.
    if (w0 < -kEdgeSlack || w1 < -kEdgeSlack || w2 < -kEdgeSlack) return false;
    const float h = w0 * y0 + w1 * y1 + w2 * y2;
    if (!std::isfinite(h)) return false;

    const float ax = x1 - x0, ay = y1 - y0, az = z1 - z0;
    const float bx = x2 - x0, by = y2 - y0, bz = z2 - z0;
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!std::isfinite(length) || !(length > kDegenerate)) return false;
    // The vertex order may give a normal pointing down; flipping it makes the slope test
    // independent of winding.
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
    using namespace VLR_UNITY_ID;
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(reference_y)) return false;
    // A pack with source bytes is answered by the spline query alone; a miss there does not fall
    // back to the quads.
    if (!pack.source.empty()) return source_ground_at(pack, x, z, reference_y, sample);
    return quads_ground_at(pack, x, z, reference_y, sample);
}

bool CourseWorldRuntime::ground_at(float x, float z, float reference_y, CourseWorldGroundSample& sample) {
    using namespace VLR_UNITY_ID;
    if (!query_ready() || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(reference_y)) return false;
    // The state is moved in and out of the byte cache with memcpy, so the sizes must agree: 16
    // slots and two words of 4 bytes make 72.
    static_assert(sizeof(driving::EasyLctPredictionState) == sizeof(cache));
    const std::array<std::uint8_t, 72> saved = cache;
    driving::EasyLctPredictionState prediction;
    std::memcpy(&prediction, cache.data(), cache.size());
    // The query's copy goes back into the cache whatever it answered.
    auto keep = [&] { std::memcpy(cache.data(), &prediction, cache.size()); };
    try {
        const driving::CourseWorldTables t = tables();
        QueryStack q;
        driving::CourseWorldQuery query{t, q.stack, prediction};
        driving::CourseProbe probe{x, reference_y, z};
        std::uint32_t polygon = 0xFFFFFFFFu;
        std::uint32_t status = 1;
        const std::uint32_t lane = driving::get_y_position_spl_chk(query, probe, &polygon, nullptr, &status);
        keep();
        // lane_loaded must be asked before lanes[lane] is read. The polygon is checked against the
        // quads because it indexes them for the kind mask below.
        if (status == 1 || !lane_loaded(lane) || polygon >= lanes[lane].quads.size() || !std::isfinite(probe.y))
            return false;
        const driving::CourseVec3 n = driving::course_collision_world_normal(
            t.lanes[lane], static_cast<int>(polygon), q.stack, lane == 0 ? t.transform0 : t.transform1);
        // Unlike a plain miss, which keeps the updated prediction, a bad normal puts the earlier
        // cache back.
        if (!finite3(n)) {
            cache = saved;
            return false;
        }
        sample = {probe.y, n.x, n.y, n.z, polygon, status, lane, lanes[lane].quads[polygon].kind_mask};
        return true;
    } catch (...) {
        // An exception after keep() has run would otherwise leave the new prediction behind, so
        // the saved bytes are restored here as well.
        cache = saved;
        return false;
    }
}

}  // namespace velora::platform
