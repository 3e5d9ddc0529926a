// The cornering and wanderer assists: both steer the body directly, the
// first through the extra accelerations of the next integration, the second
// by turning the velocity and the posture.
#include "vehicle/body_pass.h"
#include "vehicle/body_vectors.h"
#include "vehicle/vehicle_records.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

using namespace body_detail;

// The cornering assist multiplies by this twice: once to turn a per-tick change into a rate, once
// to turn a rate still missing into the acceleration that supplies it within one tick.
const float kTicksPerSecond = std::bit_cast<float>(0x4270CCCDu);  // 60.2
const float kQuarterTurn = std::bit_cast<float>(0x3FC90FDBu);
const float kWanderScale = std::bit_cast<float>(0x3E088889u);

constexpr std::size_t kPosture = 0x10;
constexpr std::size_t kVelocity = 0x5C;
constexpr std::size_t kExtraLinear = 0xC0;
constexpr std::size_t kExtraAngular = 0xCC;
constexpr std::size_t kTrialPosture = 0x100;
constexpr std::size_t kTrialSpinY = 0x144;
constexpr std::size_t kTrialVelocity = 0x14C;
constexpr std::size_t kSuspensionFrame = 0x1E0;
constexpr std::size_t kRoadNormal = 0x628;

// Row k of the parameter block, one float every 76 bytes. The highest row read here is 7, at byte
// 532, which is why the caller requires 0x218 (536) bytes.
float P(Bytes parameters, std::size_t k) { return parameters.f32(76 * k); }

// The signed 16-bit truncation of e x (single of a 16-bit difference).
std::int16_t scaled_turn(float e, std::int16_t difference) {
    // With e = 0.5 and a difference of -301 the product is -150.5, and the turn becomes -150.
    const float product = e * static_cast<float>(difference);
    return as_i16(static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncate_or(product))));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Solves a triangle for the slip angle and the turning rate that fit the steering, then writes
// what the body still lacks of both as extra accelerations. Velocity and posture are read from the
// trial state and left unchanged.
void cornering_ctrl(Bytes car, Bytes physical, Bytes parameters, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(0xD48);
    physical.require(0x634);
    parameters.require(0x218);
    const std::int16_t rear_slip = car.i16(0x4E);
    // Beyond a quarter turn of slip either way (16384 of 65,536 units) the assist stays out. The
    // test precedes the push, so this early return leaves the matrix stack balanced.
    if (rear_slip < -16384 || rear_slip > 16384 || car.u32(0x1F4) == 0) return;
    pc_matrix_push(stack);

    const CourseProbe trial_v = read_vec(physical, kTrialVelocity);
    const float spd = x87_length3(trial_v.x, trial_v.y, trial_v.z).stored();
    // The two 16-bit angles are added as 32-bit values, so the sum does not wrap: 30000 + 10000
    // stays 40000.
    const float J = radians(static_cast<std::int32_t>(car.i16(0x32)) + static_cast<std::int32_t>(car.i16(0xD44)));
    const float theta = radians(car.i16(0xD46));
    // d is the side of the turn: +1 when theta is below J, -1 when it is equal or above, and the
    // reverse once theta passes a quarter turn. It signs both the offset Q and the final turning
    // rate.
    float d = static_cast<double>(theta) < static_cast<double>(J) ? 1.0f : -1.0f;
    if (std::fabs(theta) > kQuarterTurn) d = -d;
    const float Q = d * kQuarterTurn;
    const float J1 = J + Q;
    const float c1 = theta + Q;

    float a;
    float e;
    // Equal angles would make the sine of their difference zero and the division below
    // meaningless, so this case is taken as running straight, with no turning rate.
    if (J1 == c1) {
        a = J1 - Q;
        e = 0.0f;
    } else {
        // The sine rule gives side G of the triangle. Shifting that side's end by l gives the
        // point (c, s), whose direction is a2 and whose distance is r. Speed over that distance is
        // the turning rate.
        const float S = (X87(x87_sin(X87(c1))) * X87(P(parameters, 4))).stored();
        const float g = (X87(S) / X87(x87_sin(X87(J1 - c1)))).stored();
        const float G = std::fabs(g);
        const X87 h = X87(P(parameters, 7)) + X87(1.0f);
        const float l = (X87(P(parameters, 4)) / h).stored();
        const X87 m = X87(x87_cos(X87(J1))) * X87(G);
        const float c = (m + X87(l)).stored();
        const float s = (X87(x87_sin(X87(J1))) * X87(G)).stored();
        const float a2 = static_cast<float>(x87_atan2(X87(s), X87(c)));
        const float s2 = (X87(x87_sin(X87(J1))) * X87(G)).stored();
        const float r = (X87(s2) / X87(x87_sin(X87(a2)))).stored();
        const X87 k = X87(d) * X87(std::fabs(r));
        e = (X87(spd) / k).stored();
        a = a2 - Q;
    }
    // The wanted rate, less the rate at which the angle itself moved since the stored one, less
    // the spin already present, becomes an acceleration. The old angle at 0xD40 must be read here,
    // before the next lines replace it.
    e = ((e - (a - car.f32(0xD40)) * kTicksPerSecond) - physical.f32(kTrialSpinY)) * kTicksPerSecond;
    write_vec(physical, kExtraAngular, {0.0f, e, 0.0f});
    car.putf(0xD40, a);

    const CourseProbe normal = read_vec(physical, kRoadNormal);
    pc_matrix_identity(stack);
    pc_matrix_rotate_axis(stack, normal, a);
    pc_matrix_multiply_current(stack, physical.sub(kTrialPosture, kMatrixBytes));
    pc_matrix_multiply_current(stack, physical.sub(kSuspensionFrame, kMatrixBytes));
    // Forward is negative z, so this is the present speed pointed along the cornering angle. Its
    // difference from the trial velocity, projected against the road normal, is what one tick has
    // to make up.
    const CourseProbe t = pc_matrix_vector(stack, {0.0f, 0.0f, 0.0f - spd});
    write_vec(physical, kExtraLinear,
              scale_vec_x87(projective_vec_x87(sub_vec_x87(t, trial_v), normal), kTicksPerSecond));
    pc_matrix_pop(stack);
}

void assist_wanderer_4a5470(Bytes car, Bytes physical, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    car.require(0xE9C);
    physical.require(0x634);
    // The lower bound of 30 keeps half_peak at 15 or more, so the division below has a non-zero
    // divisor. Both counters are known positive here, which makes the unsigned reads that follow
    // sound.
    if (car.u32(0xE90) != 0 || car.i32(0xE88) < 1 || car.i32(0xE8C) < 30) return;
    const std::uint32_t left = car.u32(0xE88);
    const std::uint32_t half_peak = car.u32(0xE8C) >> 1;
    // The strength is a triangle over the counter. With a peak of 60, a count of 15 gives 0.5, 30
    // gives 1, 45 gives 0.5 and 60 gives 0.
    float c = static_cast<float>(left) / static_cast<float>(half_peak);
    if (left >= half_peak) c = 2.0f - c;
    float e = c / (car.f32(0xE98) * kWanderScale);
    if (e < 0.0f) e = 0.0f;
    if (e > 1.0f) e = 1.0f;

    std::uint16_t target = car.u16(0xD4C);
    const std::int16_t delta = diff16(car.u16(0xD4E), target);
    // When the two headings are at least 1025 units apart (about 5.6 degrees) and the value at
    // 0xE94 does not oppose the difference, the aim moves halfway: 1000 and 5000 give 3000.
    if (std::abs(static_cast<std::int32_t>(delta)) >= 0x401 && car.f32(0xE94) * static_cast<float>(delta) >= 0.0f)
        target = angle_add(target, delta / 2);

    const CourseProbe v = read_vec(physical, kVelocity);
    const float spd = x87_length3(v.x, v.y, v.z).stored();
    const CourseProbe normal = read_vec(physical, kRoadNormal);
    const Bytes posture = physical.sub(kPosture, kMatrixBytes);

    pc_matrix_push(stack);
    pc_matrix_unit_rotation(stack);
    pc_matrix_rotate_y(stack, radians(scaled_turn(e, diff16(as_i16(target), car.i16(0x160)))));
    // Projection can shorten the vector, so it is scaled back to the speed measured before the
    // turn.
    write_vec(physical, kVelocity,
              r032_normalize_scale(projective_vec_x87(pc_matrix_vector(stack, v), normal), spd));
    // The body has its own heading at 0x2E and so its own turn; the matrix must be reset or the
    // velocity's turn would be added to it.
    pc_matrix_unit_rotation(stack);
    pc_matrix_rotate_y(stack, radians(scaled_turn(e, diff16(as_i16(target), car.i16(0x2E)))));
    pc_matrix_multiply_current(stack, posture);
    pc_matrix_store_rotation(stack, posture);
    pc_matrix_pop(stack);
}

}  // namespace velora::driving
