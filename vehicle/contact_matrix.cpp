/*
 * Derives a contact rotation and offset from the body matrix and the ground plane, and holds the
 * body within limits of speed, spin, tilt and height. Both functions work in place on the same
 * physical record. The limit check rebuilds the contact data itself when it turns the body, since
 * that data depends on the body matrix.
 */
#include "bridge/checked_convert.h"
#include "vehicle/driving_steps.h"

#include <cmath>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr PcMatrix16 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace VLR_UNITY_ID
}  // namespace

void contact_matrix(Bytes physical_work) {
    using namespace VLR_UNITY_ID;
    // Everything is read before the first write; the contact point ends at
    // 1,612.
    const PcMatrix16 b = read_mat(physical_work, phys::body_matrix);
    const Vec3 n = read_vec(physical_work, phys::ground_normal);
    const Vec3 g = read_vec(physical_work, phys::ground_point);

    const Vec3 delta{g.x - b[12], g.y - b[13], g.z - b[14]};
    // Signed distance from the body's origin to the ground plane along the normal; h is that
    // distance as a vector.
    const float t = (X87(n.x) * X87(delta.x) + ((X87(n.z) * X87(delta.z)) + (X87(n.y) * X87(delta.y)))).stored();
    const Vec3 h{t * n.x, t * n.y, t * n.z};
    const Vec3 offset = inverse_vector(b, h);

    Vec3 d{(0.0f - b[8]) - h.x, (0.0f - b[9]) - h.y, (0.0f - b[10]) - h.z};
    d3dx_normalize(d);
    const Vec3 dl = inverse_vector(b, d);
    const Vec3 nl = inverse_vector(b, n);

    PcMatrix16 m = kIdentity;
    // With the forward reference parallel to the normal the cross product vanishes, and the
    // identity stays.
    if (scalar2_pc(cross_pc(dl, nl)).value != 0.0) {
        // Forward axis onto the forward reference, then up onto the normal.
        Vec3 a = cross_pc({0.0f, 0.0f, -1.0f}, dl);
        float s = unit_vector_pc(a);
        // A zero axis means dl already lies along z. The y axis stands in, so that dl = (0, 0, 1)
        // still gets its half turn.
        if (s == 0.0f) a = {0.0f, 1.0f, 0.0f};
        rotate_axis(m, a, static_cast<float>(x87_atan2(X87(s), X87(-dl.z))));

        // The normal is taken into the frame already turned by the first rotation, so the second
        // starts from there.
        const Vec3 up = inverse_vector(m, nl);
        a = cross_pc({0.0f, 1.0f, 0.0f}, up);
        s = unit_vector_pc(a);
        if (s == 0.0f) a = {0.0f, 1.0f, 0.0f};
        rotate_axis(m, a, static_cast<float>(x87_atan2(X87(s), X87(up.y))));
    }
    write_mat(physical_work, phys::contact_matrix, m);
    write_vec(physical_work, phys::contact_offset, offset);
}

bool maximum_velocity_check(Bytes physical_work) {
    bool changed = false;
    PcMatrix16 b = read_mat(physical_work, phys::body_matrix);
    auto cap = [&](std::size_t offset, float limit) {
        const Vec3 v = read_vec(physical_work, offset);
        const X87 l = x87_length3(v.x, v.y, v.z);
        if (X87(limit) < l) {
            const float k = limit / l.stored();
            write_vec(physical_work, offset, {v.x * k, v.y * k, v.z * k});
            changed = true;
        }
    };
    cap(phys::linear_velocity, 166.66667f);
    cap(phys::angular_velocity, 60.2f);

    const Vec3 nl = inverse_vector(b, read_vec(physical_work, phys::ground_normal));
    // Rounding can push the component just above 1, which would make q negative under the root.
    const float c = nl.y < 1.0f ? nl.y : 1.0f;
    const float q = 1.0f - c * c;
    const X87 s = x87_sqrt(X87(q));
    const X87 u = X87(x87_atan2(s, X87(c))) * X87(10430.3779296875);
    const std::int32_t units = truncate_or_throw(u.value, "MaximumVelocityCheck angle outside validated finite domain");
    // Tilt beyond 2,304 units, about 12.7 degrees, is turned back: 3,000 units leave an excess of
    // 696, or 0.0667 radians.
    const std::int16_t excess = as_i16(angle_sub(units, 2304));
    if (excess >= 1) {
        Vec3 axis = cross_pc({0.0f, 1.0f, 0.0f}, nl);
        d3dx_normalize(axis);
        const float theta = (X87(static_cast<std::int32_t>(excess)) * X87(9.58738019107841e-05)).stored();
        rotate_axis(b, axis, theta);
        write_mat(physical_work, phys::body_matrix, b);
        // Must follow the write above, because it reads the body matrix from the record.
        contact_matrix(physical_work);
        changed = true;
    }

    const float ceiling = physical_work.f32(phys::ground_height) + 10.0f;
    if (physical_work.f32(phys::body_height) > ceiling) {
        physical_work.putf(phys::body_height, ceiling);
        // Only upward speed is cleared; a falling body keeps its speed.
        if (physical_work.f32(phys::vertical_velocity) > 0.0f) physical_work.putf(phys::vertical_velocity, 0.0f);
        return true;
    }
    return changed;
}

}  // namespace velora::driving
