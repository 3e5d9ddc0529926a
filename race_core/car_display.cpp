/*
 * Turns the result of a physics step into display values in the car work: position, angles,
 * speeds, averages and flag bits. The methods share state through fixed offsets in that byte view.
 * copy_car_work_4a1140 has to run before its readers, as it writes the velocity at 32, the speeds
 * at 452 to 500 and the travel heading at 352. set_car_camera_4a1680 then leaves the drift at 354
 * for set_old_param_buffer_4a2ee0, whose mean at 3380 feeds the roll in check_reverse_car_4a2910.
 * Methods that take the matrix stack replace its current matrix.
 */
#include "race_core/car_display.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race_core/car_math.h"
#include "vehicle/x87_vector.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using namespace car_math;

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

void require_wheels(const Bytes (&wheels)[4], std::size_t n) {
    for (const Bytes& w : wheels) w.require(n);
}

CourseProbe negate(CourseProbe v) { return {-v.x, -v.y, -v.z}; }

}  // namespace VLR_UNITY_ID
}  // namespace

void copy_car_work_4a1140(Bytes car, Bytes physical, Bytes parameters, const Bytes (&wheels)[4],
                          PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    if (physical.data == nullptr) Bytes::null_view();
    car.require(692);
    physical.require(1588);
    parameters.require(9276);
    require_wheels(wheels, 44);

    pc_matrix_load(stack, physical.sub(16, 64));  // 1
    // Bit 3 marks a held car: its rotation is rebuilt from the stored angles at 44 to 48 instead
    // of the physics matrix, and its position and angles stay as they are.
    const bool held = (car.u32(4) & 8) != 0;
    if (held) {
        pc_matrix_unit_rotation(stack);
        pc_matrix_rotate_y(stack, radians(car.i16(46)));
        pc_matrix_rotate_x(stack, radians(car.i16(44)));
        pc_matrix_rotate_z(stack, radians(car.i16(48)));
    }
    pc_matrix_store_rotation(stack, car.sub(112, 44));  // 2
    float m[16];
    pc_matrix_get(stack, Bytes(m, sizeof m));

    if (held) {  // 3
        put_vec(physical, 92, {0.0f, 0.0f, 0.0f});
        put_vec(car, 32, {0.0f, 0.0f, 0.0f});
    } else {
        const CourseProbe translation{m[12], m[13], m[14]};
        // The offset at 544 is turned by the current matrix and taken off the translation, so the
        // stack must still hold the matrix loaded above.
        put_vec(car, 20, sub_vec_x87(translation, pc_matrix_vector(stack, vec(physical, 544))));
        put16(car, 44, atan_units(X87(-m[9]), X87(1.0f)));
        put16(car, 46, atan_units(X87(m[8]), X87(m[10])));
        put16(car, 48, atan_units(X87(m[1]), X87(m[5])));
        put_vec(car, 32, scale_vec_x87(vec(physical, 92), kFrame));
    }

    const CourseProbe velocity = vec(car, 32);  // 4
    const CourseProbe ground = projective_vec_x87(velocity, vec(physical, 1576));
    const X87 e = x87_length3(ground.x, ground.y, ground.z);
    // Read before 452 is overwritten, because the change at 456 and the previous speed at 376 both
    // need it: 0.50 followed by 0.75 stores 0.25 at 456.
    const float old_speed = car.f32(452);
    car.putf(456, (e - X87(old_speed)).stored());
    car.putf(376, old_speed);
    car.putf(452, e.stored());
    car.put32(500, pc_ftol2_582194((e * X87(kKmh)).value));

    X87 display = X87(parameters.f32(9272)) * e * X87(kKmh);  // 5
    // Below 300 the shown speed is raised by about one percent and clamped, so 200 becomes about
    // 202 and 298 stops at 300. A positive parameter at 8360 bypasses both.
    if (display < X87(300.0f) && !(parameters.f32(8360) > 0.0f)) {
        display = display * X87(1.010101f);
        if (display < X87(0.0f)) display = X87(0.0f);
        if (display > X87(300.0f)) display = X87(300.0f);
    }
    car.putf(504, display.stored());

    const X87 step = e * X87(0.001f);  // 6
    car.putf(684, (X87(car.f32(684)) + step).stored());
    car.putf(688, (X87(car.f32(688)) + step).stored());

    if (held) {  // 7
        put16(car, 352, car.u16(46));
    } else {
        // A nearly still car has no usable direction of travel, so the matrix supplies one. After
        // the sign changes the atan gets m[8] and m[10], the inputs of the yaw at 46, and the
        // drift comes out near zero.
        CourseProbe d = e <= X87(0.018456995f) ? CourseProbe{-m[8], -m[9], -m[10]} : velocity;
        (void)unit_vector_ext(d);
        put16(car, 352, atan_units(X87(-d.x), X87(-d.z)));
    }

    u32 surfaces = 0;  // 8, 9
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes w = wheels[i];
        // The travel is capped from above only: 0.30 against a limit of 0.25 gives 0.25, while a
        // negative value passes through.
        float s = w.f32(8) - parameters.f32(i < 2 ? 1216 : 1292);
        const float limit = w.f32(40);
        if (s > limit) s = limit;
        car.putf(308 + 12 * i, physical.f32(548) + s);
        surfaces |= w.u32(20);
        car.put32(564 + 4 * i, w.u32(16));
        car.put32(588 + 4 * i, w.u32(20));
    }
    car.put32(580, surfaces);
}

// Builds a frame from the ground normal and the direction of travel, turns it halfway towards the
// nose and stores its angles. The nose is the row at 144 of the rotation stored at 112.
void set_car_camera_4a1680(Bytes car, Bytes physical, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(514);
    physical.require(1588);
    pc_matrix_identity(stack);  // 1
    const CourseProbe n = vec(physical, 1576);
    const CourseProbe r = vec(car, 144);

    const CourseProbe q = projective_vec_x87(negate(vec(car, 32)), n);  // 2
    // The nose direction is weighted in at low speed so that f does not collapse when the car
    // stands still. At speed 0.005 the weight is 0.010; from 0.015 on it is zero. The negated test
    // also turns a NaN into zero.
    X87 w = X87(0.015f) - x87_length3(q.x, q.y, q.z);
    if (!(w > X87(0.0f))) w = X87(0.0f);
    CourseProbe p = projective_vec_x87(r, n);
    (void)unit_vector_ext(p);
    CourseProbe f = add_vec_x87(q, scale_vec_x87(p, w.stored()));
    (void)unit_vector_ext(f);

    const CourseProbe s = cross_pc(n, f);  // 3
    const float rows[16] = {s.x, s.y, s.z, 0.0f, n.x, n.y, n.z, 0.0f, f.x, f.y, f.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float load[16];
    for (int k = 0; k < 16; ++k) load[k] = rows[k];
    pc_matrix_load(stack, Bytes(load, sizeof load));

    const CourseProbe t = pc_matrix_inverse_vector(stack, r);  // 4
    // The angle is made signed before it is halved, so 0xF000 gives -0x800; halved as unsigned it
    // would give 0x7800, nearly the opposite direction.
    const auto half = static_cast<std::int16_t>(as_i16(atan_units(X87(t.x), X87(t.z))) >> 1);
    pc_matrix_rotate_y(stack, radians(half));

    float m[16];  // 5
    pc_matrix_get(stack, Bytes(m, sizeof m));
    put16(car, 510, atan_units(X87(m[8]), X87(m[10])));
    const std::uint16_t roll = atan_units(X87(m[1]), X87(m[5]));
    put16(car, 512, roll);
    const X87 roll_radians(radians(as_i16(roll)));
    const X87 sine(static_cast<float>(x87_sin(roll_radians)));
    const X87 cosine(static_cast<float>(x87_cos(roll_radians)));
    // m[1] and m[5] are the pitch's cosine times the roll's sine and cosine. Dividing by the
    // larger factor recovers that cosine without a divisor near zero, as the roll's cosine would
    // be at a quarter turn.
    const X87 big = std::fabs(sine.value) > 0.707 ? X87(m[1]) / sine : X87(m[5]) / cosine;
    put16(car, 508, atan_units(X87(-m[9]), big));

    put16(car, 354, angle_sub(car.u16(352), car.u16(46)));  // 6
}

// Stores at 460 the mean of a car's last thirty speed changes, times 1000, which
// check_reverse_car_4a2910 turns into pitch. Without bit 0 at 4 nothing changes. Slots start at id
// 8, so id 9 uses bytes 120 to 239; a smaller id would wrap the subtraction.
void calc_vibrate_matrix_4a2d70(Bytes car, Bytes history) {
    car.require(464);
    if ((car.u32(4) & 1) == 0) return;
    const u32 id = car.u32(0);
    if (id < 8) throw std::out_of_range("CalcVibrateMatrix car id below history base");
    if (history.data == nullptr) Bytes::null_view();
    const Bytes slot = history.sub(static_cast<std::size_t>((std::uint64_t{id} - 8) * 120), 120);
    X87 sum(0.0f);
    bool first = true;
    // Runs from oldest to newest so that each entry is copied up before its place is overwritten.
    // The value at index 29 drops out.
    for (int k = 28; k >= 0; --k) {
        const float e = slot.f32(4 * static_cast<std::size_t>(k));
        sum = first ? X87(e) : sum + X87(e);
        first = false;
        slot.putf(4 * static_cast<std::size_t>(k + 1), e);
    }
    const float newest = (X87(car.f32(456)) * X87(1000.0f)).stored();
    slot.putf(0, newest);
    car.putf(460, ((sum + X87(newest)) * X87(0.033333335f)).stored());
}

void check_reverse_car_4a2910(Bytes car, const PcCheckReverseInputs& inputs, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(816);
    const auto word_float = [](u32 bits) { return std::bit_cast<float>(bits); };
    const float a = word_float(inputs.words[0]);
    const float b = word_float(inputs.words[1]);
    const float c = word_float(inputs.words[2]);
    const float d = word_float(inputs.words[3]);
    const std::int32_t speed = car.i32(500);
    const bool player = (car.u32(4) & 1) != 0;

    float lift = 0.0f;  // 1
    if (speed > 100) {
        // Grows from 0 at speed 100 to its cap of 4 at 500, and drives both the phase step and the
        // swing around the height at 780.
        X87 u = X87(speed) * X87(0.0099999998f) - X87(1.0f);
        if (u > X87(4.0f)) u = X87(4.0f);
        float phase = (X87(car.f32(784)) + u).stored();
        if (phase > 255.0f) phase = 0.0f;
        car.putf(784, phase);
        const std::int32_t turns = truncate_or((X87(phase) * X87(4096.0f)).value);
        const X87 theta = X87(turns) * X87(kUnitsToRadians);
        const X87 k = (X87(static_cast<std::int32_t>(inputs.random & 0x7FFF)) * X87(0x1p-15f) + X87(0.5f)) *
                      X87(0.66666669f);
        const X87 height(car.f32(780));
        lift = (height * (k * X87(x87_sin(theta)) * (u * X87(0.5f))) + height).stored();
    }

    float pitch = 0.0f;  // 2
    if (player) {
        float r = car.f32(460);
        if (std::isnan(r) || r > kHalfPi) r = kHalfPi;
        if (r < -kHalfPi) r = -kHalfPi;
        const X87 s = X87(speed) * X87(0.0020833334f);
        const X87 g = r < 0.0f ? X87(a) * s : (X87(1.0f) - s) * X87(b);
        // 0.4052847 is 4 over pi squared, so the squared term reaches 1 at half pi and the pitch
        // there equals g. At speed 240 with r at its upper limit, that is half of b.
        const float p = (((g * X87(r)) * X87(r)) * X87(0.4052847f)).stored();
        pitch = p < a ? a : p > b ? b : p;
    }

    float roll = 0.0f;  // 3
    if (!player || inputs.reverse_word == 3) {
        float angle = radians(car.i16(3380));
        if (angle < -d) angle = -d;
        if (angle > d) angle = d;
        roll = (X87(angle) * (X87(c) / X87(d))).stored();
    }

    pc_matrix_identity(stack);  // 4
    pc_matrix_translate_vector(stack, {0.0f, lift, 0.0f});
    pc_matrix_rotate_y(stack, 0.0f);
    pc_matrix_rotate_x(stack, pitch);
    pc_matrix_rotate_z(stack, roll);
    pc_matrix_get(stack, car.sub(240, 64));
}

// Counts at 3408 the successive calls with the travel heading too far from the reference at 3404,
// and tightens the limit as the count grows: 0x3800 at 0, 0x3000 at 64, 0x2800 from 128 on. A
// nonzero byte at 643 keeps it at 0x3800.
void calc_light_rate_4a3d40(Bytes car, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(3412);
    const std::int32_t n = u8(car, 643) != 0 ? 0 : car.u16(3408);  // 1
    std::int32_t limit = 0x3800 - 32 * n;
    if (limit < 0x2800) limit = 0x2800;
    const std::int32_t reference = car.i16(3404);

    const std::int16_t d = as_i16(angle_sub(car.u16(352), reference));  // 2
    if (std::abs(std::int32_t{d}) <= limit) {
        put16(car, 3408, 0);
        return;
    }
    put16(car, 3408, static_cast<std::uint16_t>(car.u16(3408) + 1));  // 3

    CourseProbe v = vec(car, 32);
    const X87 length = unit_vector_ext(v);
    const CourseProbe h = heading_direction(reference);
    const CourseProbe p = projective_vec_x87(v, h);
    const std::int32_t beta_units = 0x4000 - ((0x4000 - limit) >> 2);
    const X87 beta(radians(beta_units));
    const float sine = static_cast<float>(x87_sin(beta));
    const float cosine = static_cast<float>(x87_cos(beta));
    const CourseProbe along = scale_vec_x87(scale_vec_x87(p, length.stored()), sine);
    put_vec(car, 32, add_vec_x87(along, scale_vec_x87(h, cosine)));

    const std::int16_t turn = as_i16(angle_sub(car.u16(46), reference));  // 4
    if (std::abs(std::int32_t{turn}) > limit) {
        // Only the excess is turned back: a yaw 0x3900 away against a limit of 0x3800 gives
        // -0x100.
        const std::int32_t by = (turn > 0 ? limit : -limit) - turn;
        float stored[16] = {};
        const Bytes rotation = car.sub(112, 44);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) stored[4 * row + col] = rotation.f32(16 * row + 4 * col);
        stored[15] = 1.0f;
        pc_matrix_identity(stack);
        pc_matrix_rotate_y(stack, radians(by));
        pc_matrix_multiply_current(stack, Bytes(stored, sizeof stored));
        pc_matrix_store_rotation(stack, rotation);
    }
}

void set_old_param_buffer_4a2ee0(Bytes car) {
    using namespace VLR_UNITY_ID;
    car.require(3384);
    X87 sum(0.0f);
    bool first = true;
    // Starts at the high end so that no angle is overwritten before it has been read; 404 then
    // receives the newest.
    for (std::size_t o = 442; o >= 402; o -= 2) {
        const std::int16_t e = car.i16(o);
        const X87 r = radians_x87(e);
        sum = first ? r : sum + r;
        first = false;
        put_i16(car, o + 2, e);
    }
    const std::int16_t newest = as_i16(angle_add(car.i16(3116), car.i16(354)));
    put_i16(car, 404, newest);
    float mean = ((radians_x87(newest) + sum) * X87(0.047619049f)).stored();
    // One whole turn brings the mean back into the signed 16-bit range, so 3.5 becomes about
    // -2.783.
    if (mean > kPi) mean = (X87(mean) - X87(kTwoPi)).stored();
    else if (mean < -kPi) mean = (X87(mean) + X87(kTwoPi)).stored();
    put_i16(car, 3380, static_cast<std::int16_t>(truncate_or((X87(mean) * X87(kRadiansToUnits)).value)));
    if ((car.u32(4) & 1) != 0) {
        u32 second = car.u32(12);
        second = i8(car, 3382) > 0 ? (second | (1u << 20)) : (second & ~(1u << 20));
        car.put32(12, second);
    }
}

void record_ghost_car_4a4710(Bytes car, Bytes history, const PcSteeringHistoryInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(518);
    history.require(60);
    const auto scaled = [](std::int32_t steer) {
        const std::int32_t v = -steer;
        // 5461 is the largest clamp that still fits 16 signed bits after the factor of 6: 1000
        // gives -6000 and 8000 gives -32766.
        return 6 * (v < -5461 ? -5461 : v > 5461 ? 5461 : v);
    };
    std::int32_t sum = 0;
    for (std::size_t k = 29; k-- > 0;) {
        const std::int16_t e = history.i16(2 * k);
        sum += e;
        put_i16(history, 2 * k + 2, e);
    }
    std::int32_t newest;
    if (inputs.override_switch != 0)
        newest = scaled(inputs.override_steering);
    else if (inputs.record_mode == 16)
        newest = car.i16(514);
    else
        newest = scaled(car.i16(50));
    put_i16(history, 0, static_cast<std::int16_t>(newest));
    put_i16(car, 516, static_cast<std::int16_t>((sum + newest) / 30));
}

void calc_disp_steering_angle_46eb40(Bytes car) {
    using namespace VLR_UNITY_ID;
    car.require(641);
    if (car.u32(636) != 0) {
        put8(car, 640, 255);
        return;
    }
    // NaN and values outside the 32-bit range give 0 (the integer
    // indefinite's low byte).
    const std::int32_t s = truncate_or(car.f32(616));
    // Only the low byte counts, read as signed: 260 becomes 4 and gives step 1, while 30 gives 7
    // and is capped to 5.
    std::int32_t step = static_cast<std::int8_t>(static_cast<std::uint8_t>(s)) / 4;
    if (step > 5) step = 5;
    put8(car, 640, static_cast<std::uint8_t>(step));
}

void check_night_and_tunnel_4a25f0(Bytes car, const PcNightTunnelInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(8);
    const std::uint8_t old = u8(car, 5);
    const auto lighting = static_cast<std::uint8_t>(((inputs.lighting >> 3) & 1) * 4);
    // Bits 3 to 7 survive. The mask keeps the tunnel value off bits 0 and 2, where night and
    // lighting go: old 0x10 with night 1, tunnel 1 and lighting 8 gives 0x17.
    put8(car, 5, static_cast<std::uint8_t>((old & 0xF8) | inputs.night | ((inputs.tunnel * 2) & 0xFA) | lighting));
}

}  // namespace velora::driving
