// Wheel rotation, the engine carried by the rear axle, slip ratios and the
// rolling and running resistances: the last drivetrain steps of a tick.
#include "bridge/checked_convert.h"
#include "vehicle/driving_steps.h"
#include "vehicle/tyre_common.h"

#include <cmath>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

// The 60/2pi factor from angular speed to revolutions per minute.
constexpr float kToRevolutions = 9.5492964f;
// Bits of the car state and of a wheel's surface that bring the running
// resistance in.
constexpr std::uint32_t kResistanceBits = 0x801C;

}  // namespace VLR_UNITY_ID
}  // namespace

// Turns one frame of spin into 16-bit angle units, 65536 to a turn. The factor is 10430.378 units
// a radian over 60.2 frames a second, about 173.262; a speed of 10 gives -1732.6, truncated to
// -1732. The conversion comes before the write, so when it throws the angle still has its old
// value.
void advance_wheel_angle_inline(Bytes wheel_view, float angular_velocity) {
    const float x = angular_velocity * -173.26208f;
    const std::int32_t step = truncate_or_throw(x, kWheelConversion);
    // Unsigned 16-bit sum: the counter wraps once a turn.
    put_u16(wheel_view, wheel::rolling_angle, angle_add(wheel_view.u16(wheel::rolling_angle), step));
}

void front_wheel_rotation(Bytes parameters, const std::array<Bytes, 4>& wheels) {
    const float inertia = parameters.f32(param_row(42));
    require_nonzero_finite(inertia, "zero/nonfinite front inertia");
    const float radius = parameters.f32(param_row(38));
    const float inv = 1.0f / inertia;
    for (std::size_t i = 0; i < 2; ++i) {
        const Bytes& w = wheels[i];
        const float a = w.f32(wheel::turning_rate) - (inv * (radius * w.f32(wheel::driving_force))) * kFrameSeconds;
        // The brake is a separate step because the next test compares the speeds before and after
        // it: 2 with a brake step of 3 gives -1, the product is negative and the wheel stops at 0.
        // A wheel at exactly 0 stays there.
        const float b = a - (inv * w.f32(wheel::brake_torque)) * kFrameSeconds;
        // A brake that outweighs the spin stops the wheel; it never turns it back.
        const float n = a * b > 0.0f ? b : 0.0f;
        w.putf(wheel::turning_rate, n);
        advance_wheel_angle_inline(w, n);
    }
}

// Engine and rear pair are first advanced as if apart, then joined through a clutch that can pass
// a limited torque. Both sides are compared at wheel speed, so engine values are converted by k on
// the way in and back on the way out. In neutral jd and the limit are 0, and each side keeps its
// own speed.
void rear_wheel_rotation(Bytes car_work, Bytes physical_work, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    const float je = parameters.f32(param_row(77));
    require_nonzero_finite(je, "zero/nonfinite engine inertia");
    const float inertia = parameters.f32(param_row(43));
    require_nonzero_finite(inertia, "zero/nonfinite rear inertia");
    const float radius = parameters.f32(param_row(39));
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);

    const float stored_engine = car_work.f32(car::engine_speed);
    const float engine = stored_engine + car_work.f32(car::engine_torque) / je * kFrameSeconds;
    const bool geared = car_work.u32(car::gear) != 0;
    float k = 1.0f;
    float jd = 0.0f;
    float clutch = 0.0f;
    float shaft = engine;
    if (geared) {
        k = gear_ratio(car_work, parameters);
        // Seen from the wheels the engine turns k times slower and its inertia counts k squared
        // times: with k = 10, an inertia of 0.2 becomes 20 and a speed of 500 becomes 50.
        jd = je * (k * k);
        clutch = k * car_work.f32(car::clutch_capacity);
        shaft = engine / k;
    }
    const float pair = inertia + inertia;
    require_nonzero_finite(pair, "zero/nonfinite rear pair inertia");
    const float coupled = pair + jd;
    require_nonzero_finite(coupled, "zero/nonfinite coupled inertia");
    if (clutch != 0.0f && zero_or_nonfinite(jd)) throw std::domain_error("zero inertia with nonzero clutch");
    // The largest change of shaft speed the clutch can cause in one frame; an open clutch gives 0
    // without dividing by jd.
    const float limit = clutch != 0.0f ? clutch / jd * kFrameSeconds : 0.0f;

    const float inv = 1.0f / inertia;
    float own[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const Bytes& v = w[2 + i];
        own[i] = v.f32(wheel::turning_rate) - radius * (inv * v.f32(wheel::driving_force)) * kFrameSeconds -
                 (inv * v.f32(wheel::brake_torque)) * kFrameSeconds;
    }
    const float mean = (1.0f / pair) * (inertia * (own[0] + own[1]));
    // The speed both sides would share if the clutch locked and no momentum were lost. With jd =
    // 20, shaft = 50, pair = 4 and mean = 40 it is 1160 / 24 = 48.33; a limit of 1 stops the shaft
    // at 49.
    const float common = (jd * shaft + pair * mean) / coupled;
    float d = common - shaft;
    if (d < -limit) d = -limit;
    if (d > limit) d = limit;
    const float new_shaft = shaft + d;
    // What the shaft loses the wheels gain: in that example (1160 - 980) / 4 - 40 = 5, and 20 x 1
    // equals 4 x 5. Both wheels get the same delta, so the difference between them is kept.
    const float delta = (1.0f / pair) * (coupled * common - jd * new_shaft) - mean;

    // The engine fields are worked out, and their conversion checked, before
    // the first write.
    float reflected = 0.0f;
    float target = stored_engine;
    if (geared) {
        reflected = jd / (k * k);
        target = k * new_shaft;
    }
    // In gear, reflected is the engine's own inertia again, so change is about target - engine; in
    // neutral it is 0.
    const float change = reflected * ((target - engine) / je);
    float n = engine + change;
    if (n < 0.0f) n = 0.0f;
    const float top = parameters.f32(param_row(76));
    if (n > top) n = top;
    const float limiter = parameters.f32(param_row(75));
    const std::int32_t revolutions =
        truncate_or_throw((X87(n) * X87(kToRevolutions)).value, kWheelConversion);

    for (std::size_t i = 0; i < 2; ++i) {
        // No floor here: the rear wheels take their own speed plus the
        // clutch's share as it comes.
        const float r = own[i] + delta;
        w[2 + i].putf(wheel::turning_rate, r);
        advance_wheel_angle_inline(w[2 + i], r);
    }

    car_work.putf(car::engine_speed, n);
    // Takes change from before the clamps to 0 and top, so a cut in engine speed does not alter
    // the stored torque.
    car_work.putf(car::reaction_torque, change * je * 60.200001f);
    car_work.put32(car::previous_revolutions, car_work.u32(car::revolutions));
    car_work.puti(car::revolutions, revolutions);

    // The lag works in 64 bits so that no gap between two 32-bit words can
    // overflow; the result is stored as the 32-bit word the shown value is.
    std::int64_t gap = static_cast<std::int64_t>(revolutions) - car_work.i32(car::lagged_revolutions);
    // Closes an eighth of the gap below the limiter and a quarter from it upwards: 5000 against a
    // lagged 4000 leaves 875, so 4125 is stored. Integer division leaves a gap smaller than the
    // divisor as it is.
    gap -= gap / (limiter > n ? 8 : 4);
    if (gap < -1500) gap = -1500;
    if (gap > 1500) gap = 1500;
    car_work.put32(car::lagged_revolutions,
                   static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(revolutions) - gap)));
}

void rolling_resistance(Bytes car_work, Bytes parameters, const std::array<Bytes, 4>& wheels) {
    const std::uint32_t gear = car_work.u32(car::gear);
    const float divisor = car_work.f32(car::rolling_divisor);
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes& w = wheels[i];
        const float coefficient = parameters.f32(i < 2 ? param_row(44) : param_row(45));
        const float k = parameters.f32(i < 2 ? param_row(46) : param_row(47));
        require_nonzero_finite(k, "zero/nonfinite rolling parameter");
        const float drive = w.f32(wheel::driving_force);
        const float f = coefficient * w.f32(wheel::load);
        float g = f + (1.0f / k) * (drive * drive);
        if (gear == 1) {
            const float first = parameters.f32(param_row(59));
            require_nonzero_finite(first, "zero first gear ratio");
            const float h = drive * (parameters.f32(param_row(60)) / first);
            // The net force if the drive were scaled by row 60 over row 59. When it is the larger
            // one, g is cut to match: drive 1000, f 5, k 1000 and a ratio of 0.6 give 235 against
            // -5, so g falls from 1005 to 765.
            const float h2 = h - (f + (1.0f / k) * (h * h));
            if (h2 > drive - g) g = drive - h2;
        }
        float r = -g;
        if (divisor > 1.0f) r = r / (divisor * divisor);
        w.putf(wheel::rolling_resistance, r);
    }
}

// Compares the speed of a freely rolling wheel with the real one, both without sign, and divides
// by the larger, which keeps the ratio from -1 to 1. Free 50 against real 40 gives 0.2, the
// reverse -0.2, a locked wheel 1. Equal speeds, two zeros included, give 0 without a division.
void slip_ratio(Bytes parameters, const std::array<Bytes, 4>& wheels) {
    const float front_radius = parameters.f32(param_row(38));
    const float rear_radius = parameters.f32(param_row(39));
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes& w = wheels[i];
        const float radius = i < 2 ? front_radius : rear_radius;
        require_nonzero_finite(radius, "zero/nonfinite slip radius");
        const X87 q = X87(w.f32(wheel::road_speed)) / X87(radius);
        const float v = std::fabs((X87(x87_cos(slip_radians(w))) * q).stored());
        const float s = std::fabs(w.f32(wheel::turning_rate));
        float ratio = 0.0f;
        if (v > s)
            ratio = (v - s) / v;
        else if (v < s)
            ratio = (v - s) / s;
        w.putf(wheel::slip_ratio, ratio);
    }
}

// The drag is worked out once for the car, then each wheel takes it times a factor along its own
// velocity direction. A resistance bit in the car state outranks the wheel's surface. A wheel with
// neither gets a zero force written, which replaces the previous one.
void running_resistance(Bytes car_work, Bytes physical_work, const RunningResistanceTuning& tuning) {
    using namespace VLR_UNITY_ID;
    const float* t = tuning.values;
    const X87 v = X87(car_work.u32(car::speed));
    float drag = (-((v * v) * X87(t[0]))).stored();
    if (get_u8(car_work, car::no_load) != 0) drag = 0.0f;
    float r = t[3];
    if (car_work.u32(car::drag_switch) == 0)
        r = t[1];
    else if (get_u8(car_work, car::impact_level) == 0)
        r = t[2];
    const float b = drag - (drag * r) * car_work.f32(car::drag_reduction);
    const bool state = (car_work.u32(car::car_state) & kResistanceBits) != 0;
    for (const Bytes& w : embedded_wheels(physical_work)) {
        float s = 0.0f;
        if (state)
            s = t[4];
        else if ((w.u16(wheel::surface) & kResistanceBits) != 0)
            s = t[5];
        float l = 0.0f;
        if (s != 0.0f) {
            const X87 c = X87(std::fabs(x87_cos(slip_radians(w))));
            l = ((X87(s) * c) * X87(b)).stored();
        }
        const Vec3 dir = read_vec(w, wheel::velocity_direction);
        write_vec(w, wheel::running_force, Vec3{l * dir.x, l * dir.y, l * dir.z});
    }
}

}  // namespace velora::driving
