/*
 * Turns the scalar tyre results of each wheel into force vectors and averages the slip ratios per
 * axle. The side force is split into a part along the travel and a part across it, the first is
 * reduced, and the sum is stretched back to the old strength. Only the difference from the
 * original force is stored.
 */
#include "vehicle/driving_steps.h"

#include <cmath>

namespace velora::driving {

void putv(Bytes view, std::size_t offset, const Vec3& v) { write_vec(view, offset, v); }

void copy_physical_work(Bytes car_work, Bytes physical_work, float scale) {
    // The rear-grip counter takes the lateral force's share along the travel
    // away over twelve steps.
    float grip = static_cast<float>(get_i8(car_work, car::rear_grip_counter)) * -0.083333336f + 1.0f;
    // A counter of 6 leaves half the grip and one of 12 or more leaves none.
    if (grip < 0.0f) grip = 0.0f;
    if (grip > 1.0f) grip = 1.0f;
    const float s = scale * grip;

    const std::array<Bytes, 4> wheels = embedded_wheels(physical_work);
    for (const Bytes& w : wheels) {
        const Vec3 v = read_vec(w, wheel::velocity_direction);
        const float a = w.f32(wheel::rolling_resistance) + w.f32(wheel::driving_component);
        putv(w, wheel::along_force, {v.x * a, v.y * a, v.z * a});
        const Vec3 nv = read_vec(w, wheel::velocity_normal);
        const float side = w.f32(wheel::side_component);
        putv(w, wheel::across_force, {nv.x * side, nv.y * side, nv.z * side});

        const Vec3 lat = read_vec(w, wheel::lateral_direction);
        const float m = w.f32(wheel::side_force);
        const Vec3 f{m * lat.x, m * lat.y, m * lat.z};

        const X87 vx(v.x), vy(v.y), vz(v.z);
        const X87 len2 = (vy * vy + vz * vz) + vx * vx;
        Vec3 p{0.0f, 0.0f, 0.0f};
        // Without a usable direction of travel p stays zero, and the whole side force counts as
        // across.
        if (!(len2.value < 0.0001)) {
            const X87 d = (X87(f.z) * vz + X87(f.y) * vy) + X87(f.x) * vx;
            const X87 t = d / len2;
            p = {(t * vx).stored(), (t * vy).stored(), (t * vz).stored()};
        }
        Vec3 n{(f.x - p.x) + s * p.x, (f.y - p.y) + s * p.y, (f.z - p.z) + s * p.z};
        const X87 nl = x87_length3(n.x, n.y, n.z);
        // With force (3, 4, 0), travel along x and s = 0.5, n is (1.5, 4, 0) and is scaled to
        // about (1.76, 4.68, 0), length 5 again.
        if (nl.value > 0.0001) {
            const X87 k = X87(std::fabs(m)) / nl;
            n = {(k * X87(n.x)).stored(), (k * X87(n.y)).stored(), (k * X87(n.z)).stored()};
        }
        putv(w, wheel::correction_force, {n.x - f.x, n.y - f.y, n.z - f.z});
    }

    car_work.putf(car::front_slip_ratio,
                  (wheels[1].f32(wheel::slip_ratio) + wheels[0].f32(wheel::slip_ratio)) * 0.5f);
    car_work.putf(car::rear_slip_ratio, (wheels[3].f32(wheel::slip_ratio) + wheels[2].f32(wheel::slip_ratio)) * 0.5f);
}

}  // namespace velora::driving
