// Brakes, grip, side forces, driving forces and the friction circle: the
// tyre steps of a car's physics tick. A physics frame is 1/60.2 s; every
// check raises before the wheel or axle it guards is written.
#include "bridge/checked_convert.h"
#include "vehicle/driving_steps.h"
#include "vehicle/tyre_common.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

// The rolling angular velocity of a wheel: cos(slip) x (speed / R).
float projected_omega(const Bytes& w, float radius) {
    require_nonzero_finite(radius, "zero/nonfinite wheel radius");
    // Speed over radius is the rate of a wheel rolling straight ahead; the cosine keeps the part
    // along its heading. A slip of 60 degrees halves it.
    const X87 q = X87(w.f32(wheel::road_speed)) / X87(radius);
    return (X87(x87_cos(slip_radians(w))) * q).stored();
}

// Wheel share of the car's mass referred to its axis.
float mass_share(float radius, float reference_load) { return radius * radius * reference_load * kInvGravity; }

// The brake's change of angular velocity in one frame.
X87 brake_step(float inverse_inertia, float brake) {
    // Torque over inertia times the length of a frame.
    return (X87(inverse_inertia) * X87(brake)) * X87(kFrameSeconds);
}

// The 0.25..4 reduction of a grip limit for a demand of `ratio` times it.
float reduced_limit(float grip, float ratio) {
    // t runs from 1 at a ratio of 0.25 down to 0 at 4; callers apply the function strictly between
    // these two.
    const float t = (ratio - 0.25f) * -0.26666668f + 1.0f;
    // The share of grip rises from 0.25 to 1 across the range; a ratio of 1 gives t = 0.8 and
    // 0.616 of the grip. At 0.25 the limit equals the demand and at 4 it is the full grip, so the
    // forces do not jump at either end.
    return grip * ((1.0f - t * (t * t)) * 0.75f + 0.25f);
}

// One wheel's rolling and brake coupling: h, the signed brake torque, and
// the coupled speed h - q (0 when the brake outweighs it).
struct Coupling {
    float h;
    float brake;
    float coupled;
};

Coupling couple(const Bytes& w, float inertia, float m, float denominator, float rolling) {
    const float inv = 1.0f / denominator;
    // Mean of the rolling rate and the wheel's own rate, weighted by m and inertia; both callers
    // pass their sum as the denominator. Inertia 1, m 3, rolling 100 and a turning rate of 60 give
    // 90.
    const float h = inv * (m * rolling + inertia * w.f32(wheel::turning_rate));
    float b = w.f32(wheel::brake_torque);
    // The brake takes the sign of h, so that subtracting its step slows the wheel in either
    // direction.
    if (h < 0.0f) b = -b;
    const X87 q = brake_step(inv, b);
    // A brake can stop the wheel within the frame but not reverse it: h = 90 with a step of 5
    // gives 85, with a step of 95 it gives 0.
    const float coupled = std::fabs(h) > std::fabs(q.value) ? (X87(h) - q).stored() : 0.0f;
    return {h, b, coupled};
}

float driving_force(float m, float coupled, float rolling, float radius) {
    // m already contains radius squared, so dividing by the radius once leaves a force after the
    // change of rate is taken per frame. It is positive when the wheel turns faster than it rolls.
    return m * ((coupled - rolling) / radius) * 60.200001f;
}

}  // namespace VLR_UNITY_ID
}  // namespace

float brake_pressure(std::int32_t brake, const Tables& tables) {
    // The table is indexed by the brake value, so anything outside 0..255 is pulled to the nearest
    // end.
    const std::int32_t b = brake < 0 ? 0 : (brake > 255 ? 255 : brake);
    return tables.views[2].f32(4 * static_cast<std::size_t>(b));
}

void distribute_brake_torque(Bytes car_work, Bytes physical_work, Bytes parameters, const Tables& tables) {
    const float p = brake_pressure(car_work.i32(car::brake), tables);
    const float d1 = parameters.f32(6156) + 1.0f;
    const float d2 = parameters.f32(6232) + 1.0f;
    if (zero_or_nonfinite(d1)) throw std::domain_error("zero first brake-distribution denominator");
    if (zero_or_nonfinite(d2)) throw std::domain_error("zero second brake-distribution denominator");
    // The rear share of the braking, moving from 1 / d1 at no pressure to 1 / d2 at a pressure of
    // 1. With d1 = 2.5, d2 = 4 and p = 0.5 it is 0.325, which leaves 0.675 for the front.
    const float a = 1.0f / d1 + p * (1.0f / d2 - 1.0f / d1);
    const float k = parameters.f32(6080) * parameters.f32(0);
    const float front_radius = parameters.f32(param_row(38));
    const float rear_radius = parameters.f32(param_row(39));
    // The radius turns the axle's braking force into a torque, and the half splits it between the
    // two wheels.
    const float front = p * (k * ((1.0f - a) * front_radius)) * 0.5f;
    const float rear = p * (a * (rear_radius * k)) * 0.5f;
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    w[0].putf(wheel::brake_torque, front);
    w[1].putf(wheel::brake_torque, front);
    w[2].putf(wheel::brake_torque, rear);
    w[3].putf(wheel::brake_torque, rear);
}

// Runs the steps in the order of their data: brake torque before the driving forces, cornering
// compliance before side_force, and grip limits and both forces before friction_circle, which cuts
// them down for resolve_wheel_forces. Tyre loads, slip angles and compliance must already be
// current when it is called.
void drivetrain_step_from_contacts(Bytes car_work, Bytes physical_work, Bytes parameters, const Tables& tables) {
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    accel_operation(car_work, physical_work, parameters);
    distribute_brake_torque(car_work, physical_work, parameters, tables);
    auto_clutch_control(car_work, physical_work, parameters);
    engine_torque(car_work, parameters, tables);
    tire_grip(car_work, physical_work, parameters, w);
    cornering_power(car_work, parameters, w);
    side_force(w);
    front_driving_force(parameters, w);
    rear_driving_force(car_work, physical_work, parameters);
    friction_circle(car_work, parameters, w);
    resolve_wheel_forces(w);
    front_wheel_rotation(parameters, w);
    rear_wheel_rotation(car_work, physical_work, parameters);
    rolling_resistance(car_work, parameters, w);
    slip_ratio(parameters, w);
}

void tire_grip(Bytes car_work, Bytes physical_work, Bytes parameters, const std::array<Bytes, 4>& wheels) {
    const bool from_reference = (car_work.u32(car::flags) & 0x100000u) != 0;
    const bool wall_contact = get_u8(car_work, car::no_load) != 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes& w = wheels[i];
        const float reference = w.f32(wheel::reference_load);
        if (reference == 0.0f) throw std::domain_error("zero tire reference load");
        const float load = w.f32(wheel::load);
        const float mu0 = parameters.f32(i < 2 ? param_row(48) : param_row(49));
        const float mu1 = parameters.f32(i < 2 ? param_row(50) : param_row(51));
        const float r = load / reference;
        // The coefficient is mu0 without load, mu1 at the reference load, and drops with the
        // square of the load ratio. With 1.2 and 1.0, twice the reference load leaves 0.4. The
        // bounds below keep it within 0..mu0.
        float mu = mu0 - (mu0 - mu1) * (r * r);
        if (mu < 0.0f) mu = 0.0f;
        if (mu > mu0) mu = mu0;
        float grip = w.f32(wheel::mu) * mu * (from_reference ? reference : load);
        // Needed on its own because the reference load may stand in for the real one, and then a
        // zero load would not bring the grip to zero.
        if (wall_contact) grip = 0.0f;
        w.putf(wheel::grip_limit, grip);
    }
    // Must follow the loop, since it scales the limits just written.
    induce_spin(car_work, physical_work);
}

void induce_spin(Bytes car_work, Bytes physical_work) {
    const std::uint32_t timer = car_work.u32(car::spin_timer);
    if (timer == 0) return;
    const std::uint32_t duration = car_work.u32(car::spin_duration);
    if (duration == 0) throw std::domain_error("nonzero spin timer with zero duration");
    // The timer counts down, so grip fades over the spin: 30 of 60 leaves half, 1 of 60 almost
    // nothing. Once the timer is 0 the early return leaves the limits whole again.
    const float f = (X87(timer) / X87(duration)).stored();
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    for (std::size_t i = 0; i < 4; ++i) {
        // A rear wheel already sliding at 45 degrees or more (0x2000 units) keeps its full limit.
        if (i >= 2 && std::abs(static_cast<int>(w[i].i16(wheel::slip_angle))) >= 0x2000) continue;
        w[i].putf(wheel::grip_limit, w[i].f32(wheel::grip_limit) * f);
    }
    // One tick for each call, after all four wheels have used the same factor.
    car_work.put32(car::spin_timer, timer - 1);
}

void cornering_power(Bytes car_work, Bytes parameters, const std::array<Bytes, 4>& wheels) {
    const bool low_speed = car_work.u32(car::speed) <= 19 && car_work.i32(car::low_speed_cornering) > 0;
    for (std::size_t i = 0; i < 4; ++i) {
        float k = parameters.f32(i < 2 ? param_row(52) : param_row(53));
        // A hundredth of the stiffness makes 1 / k a hundred times larger, which softens the side
        // force at crawling speed.
        if (low_speed) k = k * 0.0099999998f;
        require_nonzero_finite(k, "zero/nonfinite cornering parameter");
        // The tyre's own compliance and the wheel's add up like springs in series.
        float c = 1.0f / k + wheels[i].f32(wheel::compliance);
        if (c < 0.0f) c = 0.0f;
        wheels[i].putf(wheel::cornering_compliance, c);
    }
}

void side_force(const std::array<Bytes, 4>& wheels) {
    for (const Bytes& w : wheels) {
        // The constant is 60.2 frames a second times the inverse of gravity, so c is the wheel's
        // mass share times its speed over one frame: the force that would take up that speed
        // within a single frame.
        const float c = w.f32(wheel::road_speed) * w.f32(wheel::reference_load) * 6.13869143f;
        // A wheel that hardly moves gets no side force, which also keeps 1 / c below from blowing
        // up.
        if (c < 0.000099999997f) {
            w.putf(wheel::side_force, 0.0f);
            continue;
        }
        const float e = w.f32(wheel::cornering_compliance);
        const float d = 1.0f / c + e;
        require_nonzero_finite(d, "zero/nonfinite side-force denominator");
        std::uint16_t delta = angle_sub(w.u16(wheel::heading), w.u16(wheel::velocity_heading));
        // Angles more than a quarter turn from straight ahead are mirrored, so a wheel rolling
        // backwards is treated by its nearer axis. 0x6000 (135 degrees) becomes 0x2000 (45), and
        // 0xA000 (-135) becomes -45.
        if (static_cast<std::uint16_t>(delta - 0x4001u) < 0x7FFFu) delta = static_cast<std::uint16_t>(0x8000u - delta);
        const float alpha = (X87(static_cast<std::int32_t>(as_i16(delta))) * X87(kUnitRadians)).stored();
        // Equals alpha / d apart from rounding: c = 1000, e = 0.001 and alpha = 0.1 give d = 0.002
        // and a force of 50.
        float f = c * (alpha - alpha * e / d);
        const X87 q = X87(c) / X87(std::fabs(f));
        // Limits the force to c in size, since more would overshoot the wheel's sideways motion
        // within the frame. A zero force makes q infinite and passes unchanged.
        if (q.value < 1.0) f = (X87(f) * q).stored();
        w.putf(wheel::side_force, f);
    }
}

void front_driving_force(Bytes parameters, const std::array<Bytes, 4>& wheels) {
    using namespace VLR_UNITY_ID;
    const float radius = parameters.f32(param_row(38));
    require_nonzero_finite(radius, "zero/nonfinite front radius");
    const float inertia = parameters.f32(param_row(42));
    for (std::size_t i = 0; i < 2; ++i) {
        const Bytes& w = wheels[i];
        const float m = mass_share(radius, w.f32(wheel::reference_load));
        const float d = inertia + m;
        require_nonzero_finite(d, "zero/nonfinite front force denominator");
        const float rolling = projected_omega(w, radius);
        const Coupling k = couple(w, inertia, m, d, rolling);
        // The signed torque replaces the magnitude. distribute_brake_torque has to refill it
        // before the next call, or a wheel turning backwards would have its brake flipped into a
        // push.
        w.putf(wheel::brake_torque, k.brake);
        w.putf(wheel::coupled_turning_rate, k.coupled);
        w.putf(wheel::driving_force, driving_force(m, k.coupled, rolling, radius));
    }
}

void rear_driving_force(Bytes car_work, Bytes physical_work, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    const float radius = parameters.f32(param_row(39));
    require_nonzero_finite(radius, "zero/nonfinite rear radius");
    const float je = parameters.f32(param_row(77));
    require_nonzero_finite(je, "zero/nonfinite engine inertia");
    const float inertia = parameters.f32(param_row(43));
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    const Bytes& left = w[2];
    const Bytes& right = w[3];

    const float m_left = mass_share(radius, left.f32(wheel::reference_load));
    const float m_right = mass_share(radius, right.f32(wheel::reference_load));
    const float rolling_left = projected_omega(left, radius);
    const float rolling_right = projected_omega(right, radius);

    // The engine's speed after one frame of its torque, before the clutch ties it to the wheels.
    const float engine = car_work.f32(car::engine_speed) + car_work.f32(car::engine_torque) / je * kFrameSeconds;
    float k = 0.0f;
    float jd = 0.0f;
    float shaft = engine;
    // Gear 0 leaves jd and with it the clutch limit at zero, so both wheels keep their coupled
    // rates and the engine has no say.
    if (car_work.u32(car::gear) != 0) {
        k = gear_ratio(car_work, parameters);
        // Seen from the wheels, the engine's inertia grows with the square of the ratio and its
        // speed shrinks by the ratio: k = 10 turns an inertia of 0.2 into 20.
        jd = je * (k * k);
        shaft = engine / k;
    }

    const float d_left = inertia + m_left;
    if (d_left == 0.0f) throw std::domain_error("zero left effective inertia");
    const float d_right = inertia + m_right;
    if (d_right == 0.0f) throw std::domain_error("zero right effective inertia");
    const Coupling c_left = couple(left, inertia, m_left, d_left, rolling_left);
    const Coupling c_right = couple(right, inertia, m_right, d_right, rolling_right);

    const float sum = d_left + d_right;
    if (sum == 0.0f) throw std::domain_error("zero rear force inertia sum");
    // The largest change of shaft rate the clutch can pass on in one frame; a larger gap leaves it
    // slipping.
    const float limit = jd != 0.0f ? k * car_work.f32(car::clutch_capacity) / jd * kFrameSeconds : 0.0f;
    // The gap between the shaft and the mean rate of the rear wheels, weighted by their effective
    // inertias.
    float delta = shaft - (d_right * c_right.coupled + d_left * c_left.coupled) / sum;
    if (delta < -limit) delta = -limit;
    if (delta > limit) delta = limit;

    // The left wheel's part of the engine inertia: a split of 0 gives half, 1 gives all of it and
    // -1 none. The right wheel takes the rest.
    const float j2 = jd * (car_work.f32(car::rear_split) + 1.0f) * 0.5f;
    const float e_left = d_left + j2;
    if (e_left == 0.0f) throw std::domain_error("zero left clutch denominator");
    const float e_right = d_right + (jd - j2);
    if (e_right == 0.0f) throw std::domain_error("zero right clutch denominator");

    // Works out to the coupled rate plus delta * j2 / (d_left + j2): with d_left = 20, j2 = 10 and
    // delta = 6 the wheel gains 2.
    const float out_left = (d_left * c_left.coupled + (c_left.coupled + delta) * j2) / e_left;
    const float out_right = (d_right * c_right.coupled + (c_right.coupled + delta) * (jd - j2)) / e_right;

    left.putf(wheel::brake_torque, c_left.brake);
    right.putf(wheel::brake_torque, c_right.brake);
    left.putf(wheel::coupled_turning_rate, out_left);
    right.putf(wheel::coupled_turning_rate, out_right);
    left.putf(wheel::driving_force, driving_force(m_left, out_left, rolling_left, radius));
    right.putf(wheel::driving_force, driving_force(m_right, out_right, rolling_right, radius));
}

void friction_circle(Bytes car_work, Bytes parameters, const std::array<Bytes, 4>& wheels) {
    using namespace VLR_UNITY_ID;
    const std::uint32_t gear = car_work.u32(car::gear);
    const std::int32_t brake = car_work.i32(car::brake);
    const float front_radius = parameters.f32(param_row(38));
    const float rear_radius = parameters.f32(param_row(39));
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes& w = wheels[i];
        const float radius = i < 2 ? front_radius : rear_radius;
        const float speed = w.f32(wheel::road_speed);
        const X87 alpha = slip_radians(w);
        const X87 vw = X87(radius) * X87(w.f32(wheel::coupled_turning_rate));
        const X87 vx = X87(x87_cos(alpha)) * X87(speed);
        const X87 vy = X87(x87_sin(alpha)) * X87(speed);
        // Direction in which the contact patch slides: the road speed along the wheel less the
        // tread speed, against the speed across it. A freely rolling wheel with some slip
        // therefore reads a quarter turn to one side.
        const X87 a = X87(x87_atan2(vy, vx - vw)) * X87(kRadiansToUnits);
        const std::int32_t direction = truncate_or_throw(a.value, kWheelConversion);

        const float grip = w.f32(wheel::grip_limit);
        const float side = w.f32(wheel::side_force);
        const float drive = w.f32(wheel::driving_force);
        const float total = x87_sqrt(X87(drive * drive + side * side)).stored();

        float c = grip;
        // The reduced limit for the combined force applies from gear 2 up; the side force further
        // down is reduced in any gear.
        if (gear > 1 && grip != 0.0f) {
            const float rho = total / grip;
            if (rho > 0.25f && rho < 4.0f) c = reduced_limit(grip, rho);
        }
        // A zero total fails the comparison and gives 1, so there is no division by zero.
        const float r = c < total ? c / total : 1.0f;
        float new_drive;
        if (drive >= 0.0f) {
            new_drive = drive * r;
        } else {
            const float u = 1.0f - r;
            // Braking force is cut less than driving force: r = 0.5 halves a drive but keeps 0.875
            // of a brake force.
            new_drive = drive * (1.0f - u * (u * u));
        }

        // From a brake value of 251 the side force is judged by the combined force, so hard
        // braking costs cornering. With side 3, drive 4 and grip 4, the side force drops to about
        // 1.69 instead of 2.05.
        const float a_side = brake < 251 ? std::fabs(side) : total;
        float g2 = grip;
        if (grip != 0.0f) {
            const float ratio = a_side / grip;
            if (ratio > 0.25f && ratio < 4.0f) g2 = reduced_limit(grip, ratio);
        }
        const float new_side = a_side > g2 ? side * (g2 / a_side) : side;

        put_u16(w, wheel::force_direction, static_cast<std::uint16_t>(static_cast<std::uint32_t>(direction)));
        w.putf(wheel::friction_circle, r);
        w.putf(wheel::driving_force, new_drive);
        w.putf(wheel::side_force, new_side);
    }
}

void resolve_wheel_forces(const std::array<Bytes, 4>& wheels) {
    for (const Bytes& w : wheels) {
        // Turns the side and driving force by the slip angle, which keeps their combined size; at
        // zero slip both pass through unchanged. It has to run after friction_circle, or the
        // components would miss its reductions.
        const X87 alpha = slip_radians(w);
        const float c = static_cast<float>(x87_cos(alpha));
        const float s = static_cast<float>(x87_sin(alpha));
        const float side = w.f32(wheel::side_force);
        const float drive = w.f32(wheel::driving_force);
        w.putf(wheel::side_component, side * c - drive * s);
        w.putf(wheel::driving_component, side * s + drive * c);
    }
}

}  // namespace velora::driving
