/*
 * Turns the steering input into a steering angle, sets each wheel's toe and compliance, and
 * derives wheel headings and slip angles from them. tire_direction_angles reads the steering angle
 * and the toe that the other two routines leave, so it needs both done first. Its change of the
 * mean rear slip feeds back into steering_operation, which uses it to turn the front wheels
 * towards the direction in which the rear travels.
 */
#include "bridge/checked_convert.h"
#include "vehicle/driving_steps.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr char kSteeringConversion[] = "steering integer conversion outside validated finite domain";
// 65536 / (2 pi): a full turn is 65536 units, so 16-bit wrap-around is the same as angle
// wrap-around. A quarter turn is 16384.
constexpr float kRadiansToUnits = 10430.378f;

// Zero matches neither sign, so a centred wheel gets no correction.
bool same_sign_nonzero(std::int32_t a, std::int32_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

}  // namespace VLR_UNITY_ID
}  // namespace

void steering_operation(Bytes car_work, Bytes physical_work, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    const float b = parameters.f32(param_row(4));
    const float c = parameters.f32(param_row(85));
    const float w = parameters.f32(param_row(5));
    const float r1 = parameters.f32(param_row(83));
    const float r2 = parameters.f32(param_row(84));

    // The lock of the steering geometry, in angle units.
    const float q = c * c - b * b;
    if (q < 0.0f) throw std::domain_error("negative steering geometry radicand");
    const X87 e = x87_sqrt(X87(q));
    const X87 h = X87(w) * X87(0.5f);
    const X87 l = e - h;
    if (l.value == 0.0 || !std::isfinite(l.value)) throw std::domain_error("invalid steering geometry denominator");
    const X87 m = X87(b) / l;
    const X87 u = X87(x87_atan2(m, X87(1.0f))) * X87(VLR_UNITY_ID::kRadiansToUnits);
    const std::int32_t k = truncate_or_throw(u.value, kSteeringConversion);
    // An angle below one unit truncates to 0, and 1 / k below would divide by it.
    if (k == 0) throw std::domain_error("zero steering geometry angle");

    const float i = 1.0f / static_cast<float>(k);
    const float p = i * r1 * 32768.0f;
    const float s = i * r2 * 32768.0f;
    // Works out to s apart from rounding, so v is about -input * k / 32768 * r1 / r2. With k =
    // 6000 and r1 equal to r2, an input of 16384 gives about -3000.
    const float response = p + (s - p);
    if (response == 0.0f || !std::isfinite(response)) throw std::domain_error("invalid steering response denominator");

    // Everything the step reads is read before it writes, so a failure
    // leaves the car work as it was.
    const std::int16_t input = car_work.i16(car::steering_input);
    const std::uint32_t speed = car_work.u32(car::speed);
    const std::int16_t rear_change = car_work.i16(car::rear_slip_change);
    const std::int8_t grip_counter = get_i8(car_work, car::rear_grip_counter);
    const std::int16_t heading2 = physical_work.i16(kWheelsOffset + 2 * kWheelBytes + wheel::velocity_heading);
    const std::int16_t heading3 = physical_work.i16(kWheelsOffset + 3 * kWheelBytes + wheel::velocity_heading);

    const float v = r1 * ((-1.0f / response) * static_cast<float>(input));
    const std::int32_t H = truncate_or_throw(v, kSteeringConversion);
    // The casts keep the low 16 bits, which stores a negative angle in two's complement.
    put_u16(car_work, car::steering_angle, static_cast<std::uint16_t>(static_cast<std::uint32_t>(H)));
    if (speed <= 20) return;

    // Correction towards the direction in which the rear travels.
    const std::int32_t a = (static_cast<std::int32_t>(heading2) + static_cast<std::int32_t>(heading3)) / 2;
    const std::int32_t Y = rear_change;
    // The mean rear heading is led by eight times the latest rear slip change, wrapped to 16 bits;
    // the next line holds the target within 45 degrees either way (8192 units).
    const std::int32_t J = as_i16(angle_add(a, static_cast<std::int32_t>(8u * static_cast<std::uint32_t>(Y))));
    const std::int32_t K = J < -8192 ? -8192 : (J > 8192 ? 8192 : J);
    if (same_sign_nonzero(H, K)) {
        std::int32_t E = input < 0 ? -static_cast<std::int32_t>(input) : input;
        if (E == 32768) E = -32768;  // |-32768| stays -32768 in 16 bits
        const std::int32_t M = E < 0x7000 ? E : 0x7000;
        // The gap to the target is closed in proportion to the input, in full from 0x7000 on. H =
        // 2000, K = 4000 and an input of 14336 give D = 1000 and an angle of 3000.
        const std::int64_t product = (static_cast<std::int64_t>(K) - static_cast<std::int64_t>(H)) * M;
        const std::int32_t D = static_cast<std::int32_t>(static_cast<std::uint32_t>(product)) / 0x7000;
        // For a positive M this holds when K lies further out than H, so the correction adds lock
        // and does not take it off.
        if (same_sign_nonzero(D, K)) {
            put_u16(car_work, car::steering_angle, angle_add(H, D));
            return;
        }
    }
    // Reached when the correction above did not apply; the bare rear slip change is added instead.
    if (grip_counter >= 1) put_u16(car_work, car::steering_angle, angle_add(H, Y));
}

void toe_angle(Bytes car_work, Bytes physical_work, Bytes parameters, std::int32_t toe_factor) {
    // Falls from 1 at a factor of 0 to about 0 at 255.
    const float g = static_cast<float>(toe_factor) * -0.003921569f + 1.0f;
    const std::array<Bytes, 4> wheels = embedded_wheels(physical_work);
    for (int i = 0; i < 4; ++i) {
        const Bytes& w = wheels[static_cast<std::size_t>(i)];
        const std::size_t axle = static_cast<std::size_t>(i / 2);
        const float input = std::fabs(static_cast<float>(car_work.i16(car::steering_input)));
        // The factor is 1 / 32512, so f reaches 1 slightly before full input and is held there.
        float f = input * 3.0757874e-05f;
        if (f > 1.0f) f = 1.0f;

        const float toe = parameters.f32(param_row(26 + axle));
        // The two wheels of an axle get mirrored toe: wheels 0 and 2 take the value as it is, 1
        // and 3 its negative.
        w.putf(wheel::toe, (i == 0 || i == 2) ? toe : -toe);

        const float t = w.f32(wheel::driving_force);
        const float positive = t > 0.0f ? t : 0.0f;
        const float negative = t <= 0.0f ? t : 0.0f;
        // Driving and braking force have separate coefficients. Since negative is zero or below,
        // subtracting its product adds for a positive coefficient.
        const float addend = (((positive * parameters.f32(param_row(30 + axle)) + parameters.f32(param_row(28 + axle))) -
                               negative * parameters.f32(param_row(32 + axle))) +
                              g * parameters.f32(param_row(36 + axle))) +
                             f * parameters.f32(param_row(34 + axle));
        w.putf(wheel::compliance, addend);
    }
}

void tire_direction_angles(Bytes car_work, Bytes physical_work) {
    using namespace VLR_UNITY_ID;
    const std::array<Bytes, 4> wheels = embedded_wheels(physical_work);
    const std::int32_t steering = car_work.i16(car::steering_angle);
    for (int i = 0; i < 4; ++i) {
        const Bytes& w = wheels[static_cast<std::size_t>(i)];
        const float a = w.f32(wheel::toe) * VLR_UNITY_ID::kRadiansToUnits;
        const std::int32_t n = truncate_or_throw(a, kSteeringConversion);
        put_u16(w, wheel::heading, i < 2 ? angle_add(steering, n) : static_cast<std::uint16_t>(static_cast<std::uint32_t>(n)));
    }
    std::int32_t slip[4];
    for (int i = 0; i < 4; ++i) {
        const Bytes& w = wheels[static_cast<std::size_t>(i)];
        // The 16-bit difference takes the short way round: -32760 minus 32760 gives 16, not
        // -65520.
        const std::uint16_t d = angle_sub(w.i16(wheel::velocity_heading), w.i16(wheel::heading));
        put_u16(w, wheel::slip_angle, d);
        slip[i] = as_i16(d);
    }
    const std::int32_t front = (slip[0] + slip[1]) / 2;
    const std::int32_t rear = (slip[2] + slip[3]) / 2;
    // The old means must be read before they are overwritten below, as the changes are measured
    // against them.
    const std::int32_t old_front = car_work.i16(car::front_slip_mean);
    const std::int32_t old_rear = car_work.i16(car::rear_slip_mean);
    put_u16(car_work, car::front_slip_change, angle_sub(front, old_front));
    put_u16(car_work, car::rear_slip_change, angle_sub(rear, old_rear));
    put_u16(car_work, car::front_slip_mean, static_cast<std::uint16_t>(front));
    put_u16(car_work, car::rear_slip_mean, static_cast<std::uint16_t>(rear));
}

}  // namespace velora::driving
