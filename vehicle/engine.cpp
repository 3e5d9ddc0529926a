/*
 * Turns driver input and wheel motion into clutch, accelerator and engine torque values held in
 * the car work. accel_operation steps gear_sequence and overrides the pedal during a shift, and
 * auto_clutch_control reads that sequence to move the clutch. The engagement that it stores then
 * weights the throttle curve in engine_torque, whose throttle_limit carries over from one call to
 * the next. predicted_engine_speed gives the speed the engine would have if locked to the wheels
 * in a given gear.
 */
#include "bridge/checked_convert.h"
#include "vehicle/driving_steps.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr char kDrivingConversion[] = "integer conversion outside validated driving domain";
// One step of a 16-bit angle in radians, 2*pi / 65536, so 16384 steps make a quarter turn.
constexpr float kUnitRadians = 9.58738019e-05f;
constexpr float kInv255 = 0.0039215689f;

// A nonzero auto_in_manual forces table 0 whatever the transmission byte says; otherwise that byte
// is the table number and must be 0 or 1.
Bytes torque_table(Bytes car_work, const Tables& tables) {
    const std::uint32_t index = car_work.u32(car::auto_in_manual) != 0 ? 0u : get_u8(car_work, car::transmission);
    if (index >= 2) throw std::out_of_range("torque table id");
    return tables.views[index];
}

// The clutch torque capacity from the clutch position.
float finish_clutch(Bytes car_work, Bytes parameters) {
    // Maps clutch 0..255 to 0..1, so 128 gives about 0.502. Nothing is clamped here; the range
    // rests on what was stored in the clutch field.
    const float engagement = static_cast<float>(car_work.u32(car::clutch)) * kInv255;
    const float capacity = engagement * parameters.f32(6004);
    car_work.putf(car::clutch_engagement, engagement);
    car_work.putf(car::clutch_capacity, capacity);
    return capacity;
}

}  // namespace VLR_UNITY_ID
}  // namespace

float engine_friction(Bytes car_work, Bytes parameters, const Tables& tables, float engine_speed) {
    using namespace VLR_UNITY_ID;
    const Bytes table = torque_table(car_work, tables);
    const float limit = parameters.f32(5700);
    float n = engine_speed;
    // Holding the speed within 0..limit keeps the quadratic below from growing past the limiter
    // speed, even when the caller's own cap is higher.
    if (n < 0.0f) n = 0.0f;
    if (n > limit) n = limit;
    const float a = parameters.f32(5472);
    const float b = parameters.f32(5548);
    const float c = parameters.f32(5396);
    const float m = table.f32(4);
    // 0.7853982 is pi/4, which makes a*a*0.7853982 the area of a circle of diameter a.
    const float geometry = a * a * b * c * 0.7853982f;
    // At zero speed the bracket is still 97000, so friction does not fade out as the engine stops.
    const float curve = (n * (n * 0.45594531f + 143.23946f) + 97000.0f) * 0.10204081f * m;
    return geometry * curve * 0.07957747f;
}

void engine_torque(Bytes car_work, Bytes parameters, const Tables& tables) {
    using namespace VLR_UNITY_ID;
    const Bytes table = torque_table(car_work, tables);
    float n = car_work.f32(car::engine_speed);
    const float top = parameters.f32(5776);
    if (n < 0.0f) n = 0.0f;
    if (n > top) n = top;
    const float friction = engine_friction(car_work, parameters, tables, n);

    const float scale = table.f32(0);
    // The table starts with two floats, the index scale and a multiplier, and its samples begin at
    // byte 8. With scale 0.01, a speed of 4567 gives index 45, read at byte 188; there is no
    // interpolation.
    std::int32_t index = truncate_or_throw(n * scale, kDrivingConversion);
    if (index < 0) throw std::out_of_range("negative torque sample index");
    // Must come before the subtraction below, which would otherwise go below zero. A table of 408
    // bytes gives last = 99, and higher speeds reuse that final sample.
    if (table.size < 12) throw std::out_of_range("torque table has no samples");
    const std::uint64_t last = (table.size - 12) / 4;
    if (static_cast<std::uint64_t>(index) > last) index = static_cast<std::int32_t>(last);
    const float sample = table.f32(8 + 4 * static_cast<std::size_t>(index));

    const std::uint32_t a = car_work.u32(car::accelerator);
    if (a >= 256) throw std::domain_error("accelerator outside 0..255");

    // Every other field is read before the first write.
    const std::uint32_t gear = car_work.u32(car::gear);
    const float engagement = car_work.f32(car::clutch_engagement);
    float limit = car_work.f32(car::throttle_limit);
    const std::uint32_t clutch = car_work.u32(car::clutch);
    const std::uint32_t limiter_gear = parameters.u32(4256);
    const float boost = car_work.f32(car::slipstream_boost);
    const std::int8_t level = get_i8(car_work, car::nitro_level);
    const float limiter = parameters.f32(5700);
    const float idle = parameters.f32(5624);
    const float torque_scale = parameters.f32(5928);
    const float multiplier = table.f32(4);

    // Throttle opening: a quarter turn of the 16-bit angle at full pedal.
    const std::int32_t q = static_cast<std::int32_t>(a * 16384u / 255u);
    // Pedal 128 gives q = 8224 and an opening of about 0.71. This sine curve stands alone in gear
    // 0.
    float theta = static_cast<float>(x87_sin(X87(q) * X87(kUnitRadians)));
    if (gear != 0) {
        const float pedal = static_cast<float>(a) * kInv255;
        // In gear, engagement blends from the sine curve to the squared pedal: at pedal 128 the
        // opening falls from about 0.71 with the clutch open to 0.25 when it is fully engaged.
        theta = (pedal * pedal) * engagement + (1.0f - engagement) * theta;
    }

    bool rewrite = false;
    std::int32_t rewritten = 0;
    if (theta > limit) {
        // The square root undoes the squared pedal curve, giving a pedal value for the mean of
        // wanted and allowed opening. Opening 1.0 with limit 0.5 gives sqrt(0.75) * 255, stored as
        // 220.
        const X87 r = x87_sqrt(X87((theta + limit) * 0.5f));
        const X87 v = r * X87(255.0f);
        rewritten = truncate_or_throw(v.value, kDrivingConversion);
        rewrite = true;
        theta = limit;
    }

    // The limit moved from here on is stored for the next call; theta has already been capped with
    // the old one. A clutch less than half engaged gets the largest step.
    const float step = clutch < 128 ? 0.8f : (gear == limiter_gear ? 0.2f : 0.4f);
    if (gear == limiter_gear) {
        // Slipstream boost raises the cut-off in this gear by 6.5% per unit: a limiter of 8000
        // with boost 1 cuts at 8520.
        const float threshold = limiter * (boost * 0.065f + 1.0f);
        if (n >= threshold)
            limit -= level > 14 ? step * 0.5f : step;
        else
            limit += step;
    } else if (n >= limiter) {
        limit -= step;
    } else {
        limit += step;
    }
    if (limit < 0.0f) limit = 0.0f;
    if (limit > 1.0f) limit = 1.0f;

    // At or below idle speed this outweighs the friction subtracted below, so a closed throttle
    // still drives the engine. Above idle it is zero and a closed throttle leaves pure engine
    // braking.
    const float idle_torque = n <= idle ? 2.0f * engine_friction(car_work, parameters, tables, idle) : 0.0f;
    // Friction is added inside the bracket and taken off outside, so it cancels at full opening
    // and counts in full at zero opening.
    const float torque = ((torque_scale * multiplier) * sample + friction) * theta + idle_torque - friction;

    if (rewrite) car_work.puti(car::accelerator, rewritten);
    car_work.putf(car::throttle_limit, limit);
    car_work.putf(car::idle_torque, idle_torque);
    car_work.putf(car::engine_torque, torque);
}

// Averages the road speeds of wheels 2 and 3, each reduced by the cosine of its slip angle, and
// multiplies by the gearing over the wheel radius. The gear is an argument, so manual_transmission
// can ask about the gear it is changing to.
float predicted_engine_speed(Bytes car_work, Bytes physical_work, Bytes parameters, std::uint32_t gear) {
    using namespace VLR_UNITY_ID;
    if (gear == 0) return car_work.f32(car::engine_speed);
    if (gear > 16) throw std::out_of_range("gear outside validated parameter view");
    const std::array<Bytes, 4> w = embedded_wheels(physical_work);
    auto along = [](const Bytes& wheel_view) {
        const X87 alpha = X87(static_cast<std::int32_t>(wheel_view.i16(wheel::slip_angle))) * X87(kUnitRadians);
        return X87(x87_cos(alpha)) * X87(wheel_view.f32(wheel::road_speed));
    };
    const X87 u3 = along(w[3]);
    const X87 u2 = along(w[2]);
    const X87 sum = u3 + u2;
    // The absolute value makes rolling backwards predict a positive engine speed too.
    const X87 speed = X87(std::fabs(sum.value)) * X87(0.5f);
    const X87 k = (X87(parameters.f32(4408 + 76 * static_cast<std::size_t>(gear))) * X87(parameters.f32(4940))) *
                  X87(parameters.f32(4332));
    const float radius = parameters.f32(2964);
    if (radius == 0.0f) throw std::domain_error("zero wheel radius parameter");
    return (speed * (k / X87(radius))).stored();
}

// Runs one step of the shift sequence and returns the predicted speed for the current gear. Steps
// 1 and 2 cut the pedal for an upshift; steps 3 and 4 raise it for a downshift.
float accel_operation(Bytes car_work, Bytes physical_work, Bytes parameters) {
    const float p = predicted_engine_speed(car_work, physical_work, parameters, car_work.u32(car::gear));
    std::uint8_t s = get_u8(car_work, car::gear_sequence);
    const std::uint32_t clutch = car_work.u32(car::clutch);
    const std::uint32_t speed = car_work.u32(car::speed);
    const std::uint32_t remembered = car_work.u32(car::remembered_accelerator);
    const float engine = car_work.f32(car::engine_speed);
    const float idle = parameters.f32(5624);
    const float limiter = parameters.f32(5700);
    car_work.u32(car::accelerator);  // the field is checked before the first write
    switch (s) {
    case 1: {
        // The clutch reaches 0 through auto_clutch_control, which opens it while the sequence is
        // 1. The test uses the remembered pedal from before this call's reduction.
        if (clutch == 0 && (speed == 0 || remembered == 0 || idle > engine)) s = 2;
        // Lifts the pedal by 64 a call: 200 goes to 136, 72, 8 and 0. The signed 64-bit
        // subtraction stops small values from wrapping to huge ones.
        const std::int64_t v = static_cast<std::int64_t>(static_cast<std::int32_t>(remembered)) - 64;
        const std::uint32_t lifted = v > 0 ? static_cast<std::uint32_t>(v) : 0u;
        car_work.put32(car::accelerator, lifted);
        car_work.put32(car::remembered_accelerator, lifted);
        break;
    }
    case 2:
        // Once the clutch reads 255 the driver's pedal is left alone again; until then it is held
        // at zero.
        if (clutch > 254) {
            s = 0;
        } else {
            car_work.put32(car::accelerator, 0);
            car_work.put32(car::remembered_accelerator, 0);
        }
        if (idle > engine || speed == 0) s = 0;
        break;
    case 3:
        // The pedal is held at 237 until the engine catches up with the predicted speed. Reaching
        // the limiter first moves on to step 4, which waits for the prediction itself to drop
        // below the limiter.
        if (p > engine) {
            car_work.put32(car::accelerator, 237);
            if (engine >= limiter) s = 4;
        } else {
            s = 0;
        }
        break;
    case 4:
        car_work.put32(car::accelerator, 237);
        if (limiter > p) s = 0;
        break;
    default:
        // Outside a shift the pedal is remembered, giving step 1 its starting value.
        car_work.put32(car::remembered_accelerator, car_work.u32(car::accelerator));
        break;
    }
    put_u8(car_work, car::gear_sequence, s);
    return p;
}

float auto_clutch_control(Bytes car_work, Bytes physical_work, Bytes parameters) {
    using namespace VLR_UNITY_ID;
    if (car_work.u32(car::flags) & 0x8u) {
        // The car is held: the clutch stays open.
        car_work.put32(car::clutch, 0);
        put_u8(car_work, car::gear_sequence, 0);
        car_work.putf(car::clutch_capacity, 0.0f);
        car_work.putf(car::clutch_engagement, 0.0f);
        put_u8(car_work, car::clutch_mode, 1);
        return 0.0f;
    }
    if (car_work.f32(car::forced_braking) > 0.0f) {
        // Unlike the held case above, this leaves gear_sequence untouched, so a shift in progress
        // resumes afterwards.
        car_work.put32(car::clutch, 0);
        put_u8(car_work, car::clutch_mode, 1);
        return finish_clutch(car_work, parameters);
    }
    const std::uint32_t speed = car_work.u32(car::speed);
    const bool follows = (speed != 0 && std::abs(static_cast<int>(car_work.i16(car::rear_slip_mean))) <= 0x7000) ||
                         (car_work.i32(car::brake) <= 50 && car_work.u32(car::revolutions) >= 4500);
    if (!follows) {
        // The clutch follows road speed when pulling away: speed 40 gives clutch 40, and 255 or
        // more closes it fully.
        car_work.put32(car::clutch, speed < 255 ? speed : 255u);
        put_u8(car_work, car::clutch_mode, 1);
        return finish_clutch(car_work, parameters);
    }
    const std::uint8_t s = get_u8(car_work, car::gear_sequence);
    const std::uint32_t clutch = car_work.u32(car::clutch);
    // The game's 32-bit add, wrapping as the register does, compared signed.
    auto plus = [clutch](std::int32_t d) {
        return static_cast<std::int32_t>(clutch + static_cast<std::uint32_t>(d));
    };
    std::int32_t next;
    std::uint8_t mode = get_u8(car_work, car::clutch_mode);
    if (s == 1 || s == 3) {
        // A shift opens the clutch in one call. The mode records it, so that the clutch later
        // closes by 32 a call, from 0 to 255 in eight calls.
        next = 0;
        mode = s == 1 ? 2 : 3;
    } else if (s == 4) {
        const std::array<Bytes, 4> w = embedded_wheels(physical_work);
        const float mean = (w[2].f32(wheel::friction_circle) + w[3].f32(wheel::friction_circle)) * 0.5f;
        // While the engine is held at the limiter, the clutch eases open if the rear pair's mean
        // is below 1 and closes otherwise.
        next = mean < 1.0f ? plus(-4) : plus(4);
        if (next < 0) next = 0;
        if (next > 255) next = 255;
        mode = 4;
    } else {
        std::int32_t sum;
        if (mode == 2 || mode == 3) {
            sum = plus(32);
        } else if (mode == 4) {
            sum = plus(16);
        } else if (mode == 1) {
            sum = plus(car_work.u32(car::previous_revolutions) < car_work.u32(car::revolutions) ? 16 : 1);
            // Mode 1 ends only when the sum passes 255, so landing exactly on 255 keeps it for one
            // more call.
            if (sum >= 256) mode = 0;
        } else {
            sum = plus(10);
        }
        next = sum < 255 ? sum : 255;
    }
    // Has to precede finish_clutch, which reads the clutch back from the car work.
    car_work.puti(car::clutch, next);
    put_u8(car_work, car::clutch_mode, mode);
    return finish_clutch(car_work, parameters);
}

}  // namespace velora::driving
