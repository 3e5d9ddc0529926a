/*
 * Computes each wheel's spring and damper force, then turns it into a tyre load along the ground
 * normal. suspension_force has to run before tire_load, which reads the force it stored. tire_load
 * finishes by correcting the four loads twice: first towards the total of the reference loads,
 * then by shifting load between the two diagonals. The factor press_down + 1 multiplies the spring
 * terms in the first routine and divides the load in the second.
 */
#include "vehicle/driving_steps.h"

#include <cmath>
#include <stdexcept>

namespace velora::driving {

void suspension_force(Bytes physical_work, Bytes parameters, const SuspensionTuning& tuning) {
    const std::array<Bytes, 4> wheels = embedded_wheels(physical_work);
    // Every wheel's travel is brought up to date before any force, since
    // the anti-roll term reads the partner's new compression.
    for (const Bytes& w : wheels) {
        const float d = w.f32(wheel::reference_length) - w.f32(wheel::suspension_length);
        // A wheel hanging beyond its reference length counts as uncompressed, not as stretched.
        const float c = d < 0.0f ? 0.0f : d;
        const float old = w.f32(wheel::compression);
        // Positive while the spring is being compressed; it needs the old compression, which is
        // replaced two lines below.
        w.putf(wheel::compression_speed, (c - old) * tuning.steps_per_second);
        w.putf(wheel::previous_compression, old);
        w.putf(wheel::compression, c);
    }
    const float k = tuning.press_down + 1.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes& w = wheels[i];
        const std::size_t axle = i / 2;
        const float e = parameters.f32(param_row(14 + axle));
        const float lo = parameters.f32(param_row(16 + axle));
        const float hi = parameters.f32(param_row(18 + axle));
        const float rate = parameters.f32(param_row(22 + axle));
        const float roll = parameters.f32(param_row(24 + axle));
        const float c = w.f32(wheel::compression);
        // Flipping the lowest bit pairs 0 with 1 and 2 with 3, the two wheels of an axle.
        const float partner = wheels[i ^ 1u].f32(wheel::compression);
        const float v = w.f32(wheel::compression_speed);

        // Negative when compressed beyond e; output_scale at the end settles the sign and size of
        // the stored force.
        float s = 0.0f - k * ((c - e) * rate);
        s = s - k * ((c - partner) * roll);
        // Outside lo..hi the spring rate is applied a second time to the excess, so the stop
        // stiffens gradually instead of hitting at once.
        if (c - lo < 0.0f) s = s - k * (rate * (c - lo));
        if (c - hi > 0.0f) s = s - k * (rate * (c - hi));

        const float a = std::fabs(v);
        // This is (a + a^4) / 2, which reaches 1 at a = 1. Above that (sqrt(a) + a) / 2 takes
        // over, also 1 at that point, so the curve has no jump. At a = 4 it gives 3 where the
        // first form would give 130.
        float q = (a * ((v * v) * a + 1.0f)) * 0.5f;
        if (q > 1.0f) q = ((x87_sqrt(X87(a)) + X87(a)) * X87(0.5f)).stored();
        float x = std::fabs((c - e) * tuning.deflection_scale);
        if (x > 1.0f) x = 1.0f;
        const float r = q * (tuning.damper_coefficient * (1.0f - tuning.damper_reduction * x));
        const float damper = v < 0.0f ? tuning.rebound_share * r : 0.0f - r;
        w.putf(wheel::suspension_force, tuning.output_scale * (s + damper));
    }
}

void tire_load(Bytes car_work, Bytes physical_work, Bytes parameters, const SuspensionTuning& tuning) {
    const PcMatrix16 b = read_mat(physical_work, phys::body_matrix);
    const std::uint8_t no_load = get_u8(car_work, car::no_load);
    const float divisor = tuning.press_down + 1.0f;
    for (const Bytes& w : embedded_wheels(physical_work)) {
        X87 p(0.0f);
        if ((get_u8(w, wheel::flags) & 1u) == 0 && no_load == 0) {
            float y = w.f32(wheel::suspension_force);
            if (y < 0.0f) y = 0.0f;
            const X87 zero(0.0f), force(y);
            X87 up[3];
            // Turns the force (0, force, 0) by the body matrix. The products with zero vanish for
            // finite entries, but an infinite one yields NaN, which the finite check below
            // catches.
            for (int j = 0; j < 3; ++j) up[j] = (X87(b[8 + j]) * zero + X87(b[4 + j]) * force) + X87(b[j]) * zero;
            const Vec3 n = read_vec(w, wheel::ground_normal);
            p = up[0] * X87(n.x) + ((up[2] * X87(n.z)) + (up[1] * X87(n.y)));
            if (p.value < 0.0) p = X87(0.0f);
            if (!std::isfinite(p.value)) continue;  // the load stays as it was
        }
        w.putf(wheel::load, (p / X87(divisor)).stored());
    }
    // The order matters: the diagonal step works on loads already brought to the reference total.
    ass_specific_amount_of_tire_load(physical_work);
    ass_diagonal_tire_load(physical_work, parameters);
}

void tire_load(Bytes car_work, Bytes physical_work, Bytes parameters, const SuspensionTuning& tuning,
               PcMatrixStack& stack) {
    // The game routine leaves the body matrix in the current slot.
    if (physical_work.data == nullptr) Bytes::null_view();
    // Checked before the stack is touched, so a short view does not change the current slot.
    physical_work.require(phys::body_matrix + kMatrixBytes);
    pc_matrix_load(stack, physical_work.sub(phys::body_matrix, kMatrixBytes));
    tire_load(car_work, physical_work, parameters, tuning);
}

void ass_specific_amount_of_tire_load(Bytes physical_work) {
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    float r[4], l[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = w[static_cast<std::size_t>(i)].f32(wheel::reference_load);
        l[i] = w[static_cast<std::size_t>(i)].f32(wheel::load);
    }
    const float total = r[3] + (r[2] + (r[1] + r[0]));
    if (total == 0.0f || !std::isfinite(total)) throw std::domain_error("zero/nonfinite total reference tire load");
    const float sum = l[3] + ((l[1] + l[0]) + l[2]);
    const float inv = 1.0f / total;
    const float excess = sum - total;
    for (int i = 0; i < 4; ++i) {
        // Each wheel gives up the excess by its share of the reference load. References of 100
        // each and loads 150, 100, 120, 70 have an excess of 40, which leaves 140, 90, 110, 60.
        // Clamping at zero can leave the sum above the total.
        float v = l[i] - excess * (inv * r[i]);
        if (v < 0.0f) v = 0.0f;
        w[static_cast<std::size_t>(i)].putf(wheel::load, v);
    }
}

void ass_diagonal_tire_load(Bytes physical_work, Bytes parameters) {
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    const float p0 = parameters.f32(param_row(0));
    if (p0 == 0.0f || !std::isfinite(p0)) throw std::domain_error("zero/nonfinite diagonal-load parameter");
    float r[4], l[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = w[static_cast<std::size_t>(i)].f32(wheel::reference_load);
        l[i] = w[static_cast<std::size_t>(i)].f32(wheel::load);
    }
    // Positive when wheels 0 and 3 carry more than 1 and 2. Loads 120, 80, 90, 110 give d = 60;
    // with r / p0 = 0.05 each wheel moves by 3, to 117, 83, 93, 107.
    const float d = (l[0] + l[3]) - (l[1] + l[2]);
    l[0] = l[0] - d * (r[0] / p0);
    l[1] = l[1] + d * (r[1] / p0);
    l[2] = l[2] + d * (r[2] / p0);
    l[3] = l[3] - d * (r[3] / p0);
    for (int i = 0; i < 4; ++i) w[static_cast<std::size_t>(i)].putf(wheel::load, l[i] < 0.0f ? 0.0f : l[i]);
}

}  // namespace velora::driving
