// Force work of a car's rigid body: the accumulators are filled in
// kilogram-force converted to newtons, in the game's order of operations,
// and emptied again by the integration at the end of the tick.
#include "vehicle/force_work.h"

#include "bridge/x87.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/x87_vector.h"

#include <bit>
#include <cstdint>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

// Offsets up to kExtraAngular lie inside these 216 bytes (0xCC + 12 = 0xD8) and work on any body
// view. Those from kTrialVelocity on need the larger physical work.
constexpr std::size_t kBodyBytes = 216;
constexpr std::size_t kPosture = 0x10;
constexpr std::size_t kPosition = 0x40;
constexpr std::size_t kAngularVelocity = 0x50;
constexpr std::size_t kVelocity = 0x5C;
constexpr std::size_t kTorque = 0x68;
constexpr std::size_t kForce = 0x74;
constexpr std::size_t kAngularMomentum = 0x80;
constexpr std::size_t kMomentum = 0x8C;
constexpr std::size_t kMass = 0x98;
constexpr std::size_t kInverseMass = 0x9C;
constexpr std::size_t kInertia = 0xA0;
constexpr std::size_t kInverseInertia = 0xAC;
constexpr std::size_t kExtraLinear = 0xC0;
constexpr std::size_t kExtraAngular = 0xCC;
// The velocity field of the trial body: 0xF0 + 0x5C.
constexpr std::size_t kTrialVelocity = 0x14C;
constexpr std::size_t kSuspensionFrame = 0x1E0;
constexpr std::size_t kLastForce = 0x22C;
constexpr std::size_t kLastTorque = 0x238;
constexpr std::size_t kFrontOff1 = 0x440;
constexpr std::size_t kFrontOff2 = 0x534;
constexpr std::size_t kRoadNormal = 0x628;

constexpr float kKgf = 9.80665f;
const float kTick = std::bit_cast<float>(0x3C881469u);       // 1/60.2
const float kTicksPerSecond = std::bit_cast<float>(0x4270CCCDu);  // 60.2
const float kResistScale = std::bit_cast<float>(0x3D75DA15u);
const float kTopGearRatio = std::bit_cast<float>(0x3F79999Au);  // 0.975
const float kSpinFloor = std::bit_cast<float>(0x322BCC77u);     // 1e-8
// The slowest displacement the contact drag divides by: 30 km/h a tick.
constexpr double kDragFloor = 0.13842746615409851;
constexpr double kShortVector = 0.0001;

// Reads the first float of a parameter row; rows are 76 bytes apart, so row 87 starts at byte
// 6612.
float P(Bytes parameters, std::size_t k) { return parameters.f32(76 * k); }

// max(x, 0) as the game compares: a NaN passes through.
float at_least_zero(float x) { return x < 0.0f ? 0.0f : x; }

// Zeroes whole 32-bit words from `from` up to but not including `to`. A span of 24 bytes covers
// two neighbouring vectors, such as torque and force.
void clear(Bytes view, std::size_t from, std::size_t to) {
    for (std::size_t o = from; o < to; o += 4) view.put32(o, 0);
}

void copy3(Bytes view, std::size_t from, std::size_t to) { write_vec(view, to, read_vec(view, from)); }

CourseProbe position(Bytes body) { return read_vec(body, kPosition); }

// Pushes against the road normal with five times the body's weight. For mass 1000 on a level road
// that is 5000 kgf straight down. Flag 1 leaves the torque accumulator alone.
void press_down(Bytes physical, PcMatrixStack& stack) {
    const float m = physical.f32(kMass);
    const CourseProbe f = scale_vec_x87(read_vec(physical, kRoadNormal), m * -5.0f);
    set_force_obsolete(physical, f, position(physical), 1, stack);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The point matters only with bit 1 of the flags. Both accumulators are added to, never replaced,
// so calls within a tick sum up.
void set_force_obsolete(Bytes body, const CourseProbe& force, const CourseProbe& point, unsigned flags,
                        PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    body.require(kBodyBytes);
    const CourseProbe f{force.x * kKgf, force.y * kKgf, force.z * kKgf};
    if (flags & 1u) {
        const CourseProbe acc = read_vec(body, kForce);
        write_vec(body, kForce,
                  {(X87(acc.x) + X87(f.x)).stored(), (X87(acc.y) + X87(f.y)).stored(),
                   (X87(acc.z) + X87(f.z)).stored()});
    }
    if (flags & 2u) {
        // Torque is kept in body axes, so point and force both go through the inverse posture
        // first. A point at the body's own position gives no lever arm and no torque. The push and
        // pop keep the caller's matrix current, which the wheel loops below rely on between calls.
        pc_matrix_push_load(stack, body.sub(kPosture, kMatrixBytes));
        const CourseProbe p = pc_matrix_inverse_point(stack, point);
        const CourseProbe g = pc_matrix_inverse_vector(stack, f);
        // The cross product arm x force: an arm of (1, 0, 0) and a force of (0, 2, 0) give (0, 0,
        // 2).
        const CourseProbe t{(X87(p.y) * X87(g.z) - X87(p.z) * X87(g.y)).stored(),
                            (X87(p.z) * X87(g.x) - X87(p.x) * X87(g.z)).stored(),
                            (X87(p.x) * X87(g.y) - X87(p.y) * X87(g.x)).stored()};
        const CourseProbe acc = read_vec(body, kTorque);
        write_vec(body, kTorque,
                  {(X87(acc.x) + X87(t.x)).stored(), (X87(acc.y) + X87(t.y)).stored(),
                   (X87(acc.z) + X87(t.z)).stored()});
        pc_matrix_pop(stack);
    }
}

// Starts the tick's sums from zero, so anything that is to be added on top, such as the tyre
// forces, has to come after this call.
void make_force_work(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                     PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    // These sizes cover the deepest fields used by the steps below, so a short car, physical or
    // parameter view fails before the accumulators are cleared.
    car.require(0xE70);
    physical.require(0x634);
    parameters.require(0x19D8);
    clear(physical, kTorque, kTorque + 24);
    make_force_work_sus(car, physical, wheels, stack);
    calc_game_resist(car, physical, parameters, stack);
    force_work_49fed0(car, physical, parameters, stack);
    const float m = physical.f32(kMass);
    // Gravity: in kilogram-force the weight is simply the mass, pointing down the world's y axis.
    set_force_obsolete(physical, {0.0f, 0.0f - m, 0.0f}, position(physical), 3, stack);
    ass_cancel_incline_resistance(physical, stack);
    press_down(physical, stack);
    // The copies hold the sums as they stand here; forces added later in the tick are not in them.
    copy3(physical, kForce, kLastForce);
    copy3(physical, kTorque, kLastTorque);
}

void make_force_work_sus(Bytes car, Bytes physical, const std::array<Bytes, 4>& wheels, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(0x284);
    physical.require(0x258);
    pc_matrix_load(stack, physical.sub(kPosture, kMatrixBytes));
    // With posture and suspension frame combined, wheel points and the suspension's y axis go
    // straight to world axes in the loop below.
    pc_matrix_multiply_current(stack, physical.sub(kSuspensionFrame, kMatrixBytes));
    const bool drop_negative = get_u8(car, 0x283) != 0;
    for (const Bytes& wheel : wheels) {
        wheel.require(40);
        const CourseProbe point = pc_matrix_point(stack, read_vec(wheel, 0x04));
        float fy = wheel.f32(0x24);
        // With the flag set a suspension can push the body up but not pull it down: -300 becomes
        // 0, while 300 stays.
        if (drop_negative && fy < 0.0f) fy = 0.0f;
        const CourseProbe direction = pc_matrix_vector(stack, {0.0f, fy, 0.0f});
        set_force_obsolete(physical, direction, point, 3, stack);
    }
}

void calc_game_resist(Bytes car, Bytes physical, Bytes parameters, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(0xE70);
    physical.require(128);
    parameters.require(0x19D8);
    car.putf(0x224, 1.0f);
    const CourseProbe v = read_vec(physical, kVelocity);
    const X87 s = vector_length_ext(v);
    CourseProbe dir = v;
    // Dividing by a near-zero speed is avoided. The raw velocity then stands in for the direction,
    // and the speed squared keeps the force tiny.
    if (s.value > kShortVector) {
        const X87 r = X87(1.0f) / s;
        dir = {(r * X87(v.x)).stored(), (r * X87(v.y)).stored(), (r * X87(v.z)).stored()};
    }
    const float speed = s.stored();
    float k = speed * speed;
    k = k * P(parameters, 87);
    k = k * P(parameters, 86);
    k = k * kResistScale;
    // The car's own factor takes away a share of the resistance: 0.3 leaves 70% of it.
    k = k * (1.0f - car.f32(0xE6C));
    // A share of 1 or more gives k <= 0 and no force, so the resistance cannot turn into a push
    // forward.
    if (k > 0.0f) set_force_obsolete(physical, scale_vec_x87(dir, 0.0f - k), position(physical), 1, stack);
}

void force_work_49fed0(Bytes car, Bytes physical, Bytes parameters, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(0x2B8);
    physical.require(128);
    parameters.require(4);
    static constexpr float kShare[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    const std::uint8_t n = get_u8(car, 0x282);
    float b = 0.0f;
    if (n != 0) {
        // Each call uses up one frame of the counter, so calling twice in a tick would halve the
        // fade time.
        put_u8(car, 0x282, static_cast<std::uint8_t>(n - 1));
        // Counts of 4 or more give the full drag, then 0.75, 0.5 and 0.25. With a row 0 value of
        // 1000 and a count of 2, b is 0.5 * 1000 * 4 = 2000.
        b = kShare[n < 4 ? n : 4] * P(parameters, 0) * 4.0f;
    }
    const CourseProbe v = read_vec(physical, kVelocity);
    const CourseProbe c{v.x * kTick, v.y * kTick, v.z * kTick};
    X87 length = vector_length_ext(c);
    // Above the floor the drag has the constant size b against the motion. Below it the drag
    // shrinks with the displacement, half the floor giving half of b, and a standing car is not
    // divided by zero.
    if (length.value <= kDragFloor) length = X87(kDragFloor);
    const float l = length.stored();
    const float e = 0.0f - b / l;
    set_force_obsolete(physical, {c.x * e, c.y * e, c.z * e}, position(physical), 1, stack);
}

void make_force_work_tire_4a0000(Bytes car, Bytes physical, Bytes parameters, const std::array<Bytes, 4>& wheels,
                                 PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(0xDC4);
    physical.require(0x538);
    parameters.require(0x2000);
    // Written as a negated test so that a NaN also goes on to the state check. The state is five
    // bits starting at bit 2: a word of 12 gives 3 and lets the forces through.
    if (!(car.f32(0x2C8) <= 0.0f)) {
        const std::uint32_t state = (car.u32(0x2F0) >> 2) & 31u;
        if (state != 3 && state != 6 && state != 7) return;
    }
    pc_matrix_load(stack, physical.sub(kPosture, kMatrixBytes));
    // Either flag alone drops both wheel 0 and wheel 1.
    const bool front_off = (get_u8(physical, kFrontOff1) & 1u) != 0 || (get_u8(physical, kFrontOff2) & 1u) != 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const Bytes wheel = wheels[i];
        wheel.require(0xAC);
        if ((get_u8(wheel, 0) & 3u) != 0) continue;
        if (i < 2 && front_off) continue;
        // The height comes from 0x2C rather than from the 0x08 that the suspension forces use; x
        // and z are shared with them.
        const CourseProbe point = pc_matrix_point(stack, {wheel.f32(0x04), wheel.f32(0x2C), wheel.f32(0x0C)});
        const CourseProbe a = read_vec(wheel, 0x7C);
        set_force_obsolete(physical, read_vec(wheel, 0x88), point, 3, stack);
        set_force_obsolete(physical, a, point, 3, stack);
        // These two vectors act on the force sum alone and do not turn the body, unlike the two
        // before them.
        set_force_obsolete(physical, read_vec(wheel, 0xA0), point, 1, stack);
        set_force_obsolete(physical, read_vec(wheel, 0x94), point, 1, stack);
        const CourseProbe v = read_vec(physical, kVelocity);
        const float dot = ((X87(a.y) * X87(v.y) + X87(a.x) * X87(v.x)) + X87(a.z) * X87(v.z)).stored();
        // Going on needs a force with a part along the motion; a braking force, a standing car or
        // a NaN ends the wheel here.
        if (!(dot > 0.0f)) continue;
        const std::uint32_t gear = car.u32(0x208);
        CourseProbe drive = a;
        if (gear != 0) {
            const float multiplier = car.f32(0xDC0);
            float factor;
            if (gear == parameters.u32(76 * 56) && get_i8(car, 0x11) >= 15 && car.f32(0x2A0) < kTopGearRatio)
                factor = multiplier;
            else
                factor = parameters.f32(76 * (123 + static_cast<std::uint64_t>(gear))) * multiplier;
            // The force was already added in full above, so just the surplus is wanted: a factor
            // of 1.5 adds half of it again, and a factor of 1 or less adds nothing.
            drive = scale_vec_x87(a, at_least_zero(factor - 1.0f));
        }
        // Only the part along the velocity is added, without torque. In gear 0 `drive` is the
        // unscaled force, so that part counts twice in total.
        set_force_obsolete(physical, partial_vector_x87(drive, v), point, 1, stack);
    }
}

void action_force2(Bytes body, float step_scale, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    body.require(kBodyBytes);
    // An inactive body returns with its accumulators and extra accelerations still in place.
    if (body.u32(0) == 0) return;
    // Only the turn is capped: a step scale of 2 doubles the distance moved but turns the body by
    // 1.25 ticks. The velocity changes below use neither scale.
    const float turn_scale = step_scale > 1.25f ? 1.25f : step_scale;

    const CourseProbe force = read_vec(body, kForce);
    const CourseProbe extra = read_vec(body, kExtraLinear);
    const CourseProbe v = read_vec(body, kVelocity);
    const float inverse_mass = body.f32(kInverseMass);
    const CourseProbe v2{(force.x * inverse_mass + extra.x) * kTick + v.x,
                         (force.y * inverse_mass + extra.y) * kTick + v.y,
                         (force.z * inverse_mass + extra.z) * kTick + v.z};
    write_vec(body, kVelocity, v2);
    const CourseProbe pos = position(body);
    // Moves with the velocity just updated rather than the one from the start of the tick;
    // swapping the two steps would change the path.
    write_vec(body, kPosition,
              {(v2.x * kTick) * step_scale + pos.x, (v2.y * kTick) * step_scale + pos.y,
               (v2.z * kTick) * step_scale + pos.z});
    const float m = body.f32(kMass);
    write_vec(body, kMomentum, {m * v2.x, m * v2.y, m * v2.z});

    const CourseProbe torque = read_vec(body, kTorque);
    const CourseProbe spin = read_vec(body, kExtraAngular);
    const CourseProbe w = read_vec(body, kAngularVelocity);
    const CourseProbe ii = read_vec(body, kInverseInertia);
    // Inertia is applied per body axis, which is why the torque accumulator is kept in body axes.
    const CourseProbe w2{(torque.x * ii.x + spin.x) * kTick + w.x, (torque.y * ii.y + spin.y) * kTick + w.y,
                         (torque.z * ii.z + spin.z) * kTick + w.z};
    write_vec(body, kAngularVelocity, w2);
    const float a = x87_length3(w2.x, w2.y, w2.z).stored();
    // Without this test a body that is not spinning would divide by zero when the axis is formed.
    if (a > kSpinFloor) {
        const float i = 1.0f / a;
        const CourseProbe axis{w2.x * i, w2.y * i, w2.z * i};
        const float angle = turn_scale * (a * kTick);
        const Bytes posture = body.sub(kPosture, kMatrixBytes);
        // The posture's fourth row is the position written above. Loading the matrix before that
        // write would put the old position back at pc_matrix_get.
        pc_matrix_push_load(stack, posture);
        pc_matrix_rotate_axis(stack, axis, angle);
        pc_matrix_get(stack, posture);
        pc_matrix_pop(stack);
    }
    const CourseProbe inertia = read_vec(body, kInertia);
    write_vec(body, kAngularMomentum, {inertia.x * w2.x, inertia.y * w2.y, inertia.z * w2.z});
    // Forces and extra accelerations last a single tick and have to be supplied again for the next
    // one.
    clear(body, kTorque, kTorque + 24);
    clear(body, kExtraLinear, kExtraLinear + 24);
}

void calc_pl_body_force_limit_4a3c60(Bytes physical, float limit) {
    using namespace VLR_UNITY_ID;
    physical.require(0x158);
    const CourseProbe w = read_vec(physical, kExtraLinear);
    const CourseProbe v = read_vec(physical, kVelocity);
    const CourseProbe t = add_vec_x87(scale_vec_x87(w, kTick), read_vec(physical, kTrialVelocity));
    // The total acceleration: what the trial velocity plus one tick of extra acceleration adds to
    // the present velocity.
    const CourseProbe d = scale_vec_x87(sub_vec_x87(t, v), kTicksPerSecond);
    const CourseProbe n = pc_normalize_vector_40ef00(v);
    CourseProbe e = projective_vec_x87(d, n);
    // Leaves e as a unit vector and returns its former length, which the limit is compared with.
    const X87 len = unit_vector_ext(e);
    const float x = (len - X87(limit)).stored();
    // Only the excess is taken off: 12 across the motion with a limit of 9 removes 3 along e.
    // Below the limit the extra acceleration keeps its value.
    const float s = 0.0f - at_least_zero(x);
    write_vec(physical, kExtraLinear, add_vec_x87(w, scale_vec_x87(e, s)));
}

// make_force_work already includes this press, so another call before the accumulators are cleared
// adds it a second time.
void ass_press_down_against_road(Bytes physical, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    physical.require(0x634);
    press_down(physical, stack);
}

void ass_cancel_incline_resistance(Bytes physical, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    physical.require(0x634);
    const CourseProbe n = read_vec(physical, kRoadNormal);
    // Road normal minus straight up: times the mass, this is the weight plus an equal push along
    // the normal, which leaves the slope's pull. A level road gives zero and no force.
    const CourseProbe u{n.x, (X87(n.y) - X87(1.0f)).stored(), n.z};
    const float m = physical.f32(kMass);
    const CourseProbe f = partial_vector_x87(scale_vec_x87(u, 0.0f - m), read_vec(physical, kVelocity));
    set_force_obsolete(physical, f, position(physical), 3, stack);
}

}  // namespace velora::driving
