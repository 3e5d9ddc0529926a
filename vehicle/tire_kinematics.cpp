/*
 * Works out how each wheel's contact point moves over the road and which way the wheel itself
 * points. tire_velocity stores the ground normal and the heading of travel, and tire_direction
 * reads both, so it belongs after tire_velocity. In the other direction, a nearly standing wheel
 * takes its direction of travel from the heading that an earlier tire_direction left.
 */
#include "bridge/d3dx_math.h"
#include "bridge/checked_convert.h"
#include "vehicle/driving_steps.h"

#include <cmath>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr double kUnitRadians = 9.58738019107841e-05;  // the single nearest to 2 pi / 65536
constexpr float kRadiansToUnits = 10430.378f;

}  // namespace VLR_UNITY_ID
}  // namespace

// Multiplies c as a row vector by the matrix, with v in place of its translation row. The fourth
// result is the homogeneous w, which is 1 for a matrix whose last column is 0, 0, 0, 1.
std::array<X87, 4> tire_point_velocity(Vec3 c, const PcMatrix16& b, Vec3 v) {
    const X87 x(c.x), y(c.y), z(c.z);
    auto column = [&](int j, float last) {
        return (x * X87(b[j]) + y * X87(b[4 + j])) + (z * X87(b[8 + j]) + X87(last));
    };
    return {column(0, v.x), column(1, v.y), column(2, v.z), column(3, b[15])};
}

void tire_velocity(Bytes physical_work) {
    using namespace VLR_UNITY_ID;
    const PcMatrix16 contact = read_mat(physical_work, phys::contact_matrix);
    const PcMatrix16 body = read_mat(physical_work, phys::body_matrix);
    const PcMatrix16 k = pc_d3dx_matrix_multiply(contact, body);
    const Vec3 n = read_vec(physical_work, phys::ground_normal);
    const Vec3 omega = read_vec(physical_work, phys::angular_velocity);
    const Vec3 velocity = read_vec(physical_work, phys::linear_velocity);

    for (const Bytes& w : embedded_wheels(physical_work)) {
        write_vec(w, wheel::ground_normal, n);
        const Vec3 r{w.f32(wheel::position_x), w.f32(wheel::position_y), w.f32(wheel::position_z)};
        // Velocity of a point on a rigid body: omega x r, turned by the body matrix, plus the
        // linear velocity.
        const std::array<X87, 4> h = tire_point_velocity(cross_pc(omega, r), body, velocity);
        if (h[3].value == 0.0 || !std::isfinite(h[3].value))
            throw std::domain_error("invalid tire velocity homogeneous w");
        const Vec3 p{(h[0] / h[3]).stored(), (h[1] / h[3]).stored(), (h[2] / h[3]).stored()};

        // The wheel's velocity on the road plane; a wheel that barely moves
        // takes its heading as its direction of travel.
        Vec3 q = projective(p, n);
        const X87 len = x87_length3(q.x, q.y, q.z);
        if (len.value > 0.0001) {
            const X87 inv = X87(1.0f) / len;
            q = {(X87(q.x) * inv).stored(), (X87(q.y) * inv).stored(), (X87(q.z) * inv).stored()};
        }
        // The direction of so short a vector would be mostly rounding noise, and the slip angle
        // would jump about with it.
        if (len.stored() < 9.9999997e-05f) q = read_vec(w, wheel::heading_direction);
        Vec3 s = cross_pc(n, q);
        d3dx_normalize(s);
        // The length from before normalising; q now holds the direction alone.
        w.putf(wheel::road_speed, len.stored());
        write_vec(w, wheel::velocity_direction, q);
        write_vec(w, wheel::velocity_normal, s);

        const X87 a = (X87(k[2]) * X87(q.z) + X87(k[1]) * X87(q.y)) + X87(k[0]) * X87(q.x);
        const X87 b = (X87(k[10]) * X87(q.z) + X87(k[9]) * X87(q.y)) + X87(k[8]) * X87(q.x);
        // Both signs are flipped so that travel against row 2 of the combined matrix reads as
        // heading 0. Travel against row 0 gives a quarter turn, about 16384 units.
        const double heading = x87_atan2(X87(0.0f) - a, X87(0.0f) - b);
        const X87 u = X87(heading) * X87(VLR_UNITY_ID::kRadiansToUnits);
        const std::int32_t units = truncate_or_throw(u.value, "tire velocity angle outside validated finite domain");
        put_u16(w, wheel::velocity_heading, static_cast<std::uint16_t>(static_cast<std::uint32_t>(units)));
    }
}

void tire_direction(Bytes car_work, Bytes physical_work) {
    using namespace VLR_UNITY_ID;
    // Must come first: it writes the wheel headings from which the loop below builds theta.
    tire_direction_angles(car_work, physical_work);
    const PcMatrix16 body = read_mat(physical_work, phys::body_matrix);
    for (const Bytes& w : embedded_wheels(physical_work)) {
        const Vec3 n = read_vec(w, wheel::ground_normal);
        // The rotation axis needs unit length, while n itself is kept as stored for the projection
        // and the cross product.
        Vec3 u = n;
        d3dx_normalize(u);
        const float theta = (X87(static_cast<std::int32_t>(w.i16(wheel::heading))) * X87(kUnitRadians)).stored();
        const float s = static_cast<float>(x87_sin(X87(theta)));
        const float c = static_cast<float>(x87_cos(X87(theta)));
        const PcMatrix16 p = pc_d3dx_matrix_multiply(body, axis_rotation(u, s, c));
        Vec3 f;
        float* out[3] = {&f.x, &f.y, &f.z};
        // Takes the negated third row of the turned body matrix, the same forward sense as heading
        // 0 in tire_velocity.
        for (int j = 0; j < 3; ++j)
            *out[j] = ((-X87(p[8 + j]) + X87(p[4 + j]) * X87(0.0f)) + X87(p[j]) * X87(0.0f)).stored();
        Vec3 h = projective(f, n);
        d3dx_normalize(h);
        // Same operand order as the velocity normal in tire_velocity, so both sideways vectors
        // point to the same side for the same direction.
        Vec3 l = cross_pc(n, h);
        d3dx_normalize(l);
        write_vec(w, wheel::heading_direction, h);
        write_vec(w, wheel::lateral_direction, l);
    }
}

}  // namespace velora::driving
