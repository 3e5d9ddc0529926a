// The rear-grip assists of the player car: how much grip the rear tyres
// keep through a slide, and the smoothed slip angle whose steering
// correction the cornering assist adds.
#include "bridge/checked_convert.h"
#include "vehicle/driving_steps.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

float single(std::uint32_t bits) { return std::bit_cast<float>(bits); }
// Reads the first float of 76-byte entry k. The highest entry a routine uses fixes its required
// length: entry 99 ends at 0x1D68, entry 121 at 0x23F0.
float P(Bytes parameters, std::size_t k) { return parameters.f32(76 * k); }

constexpr float kAngleToRadians = 9.58738019107841e-05f;
constexpr float kRadiansToAngle = 10430.378f;

// Car-work fields of the assists.
constexpr std::size_t kTickSpeed = 0x1C4;
constexpr std::size_t kSpeedKmh = 0x1F4;
constexpr std::size_t kSteeringInput = 0x202;
constexpr std::size_t kLateralOffset = 0x26C;
constexpr std::size_t kClearAssist = 0x283;
constexpr std::size_t kAssistFlags = 0x2F0;
constexpr std::size_t kRearSlip = 0x4E;
constexpr std::size_t kRearSlipChange = 0x16A;
constexpr std::size_t kSteeringAngle = 0x32;
constexpr std::size_t kGripTimer = 0xD36;
constexpr std::size_t kGripFactor = 0xD38;
constexpr std::size_t kCounterWeight = 0xD3C;
// This 16-bit field sits directly before the assist slip, so a 32-bit write here covers both.
constexpr std::size_t kOutput = 0xD44;
constexpr std::size_t kAssistSlip = 0xD46;
constexpr std::size_t kAssistRate = 0xD48;
constexpr std::size_t kReferenceAngle = 0xD4A;
constexpr std::size_t kBoostTime = 0xD94;

void put_i8(Bytes v, std::size_t o, std::int32_t x) { put_u8(v, o, static_cast<std::uint8_t>(x)); }
void put_i16(Bytes v, std::size_t o, std::int64_t x) {
    put_u16(v, o, static_cast<std::uint16_t>(static_cast<std::uint64_t>(x)));
}
std::int32_t wrap32(std::int64_t x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x))); }
// Keeps the low 16 bits, so angles wrap round the turn: 40000 becomes -25536.
std::int16_t low16(std::int64_t x) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(x))); }

// A 16-bit angle in radians, narrowed.
float radians(std::int32_t a) { return (X87(static_cast<double>(a)) * X87(kAngleToRadians)).stored(); }
float sin_single(std::int32_t a) { return static_cast<float>(x87_sin(X87(radians(a)))); }

// The angle conversion of a single: strictly inside (-2147483904,
// 2147483648) truncated and cut to a signed 16-bit angle, else 0.
std::int16_t angle_of_single(float v) {
    // The negated range test also sends NaN to 0. The lower bound is the next single below
    // -2147483648, so that value itself still passes.
    if (!(v > -2147483904.0f && v < 2147483648.0f)) return 0;
    return low16(truncate_or(v, 0));
}
// The same from a double, inside (-2147483649, 2147483648).
std::int16_t angle_of_double(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
    return low16(static_cast<std::int64_t>(std::trunc(v)));
}
// Radians to a 16-bit angle: x87 product narrowed, then the conversion.
std::int16_t angle_of_radians(double r) { return angle_of_single((X87(r) * X87(kRadiansToAngle)).stored()); }

// Truncation of a single as the x86 does it (the integer indefinite out of range).
std::int32_t trunc32(float v) { return truncate_or(v); }

// NaN fails both comparisons and comes back unchanged.
float clamp01(float x) {
    if (x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Gives the base grip while the grip timer is idle. While it runs, the result moves from the base
// toward a boosted value by the sine of the assist slip: slip 0 gives the base, a quarter turn the
// full boosted value. Index 0 reads entries 50 and 54, index 1 reads 51 and 55.
float rear_grip_curve_4a3260(Bytes car_work, Bytes parameters, int index) {
    using namespace VLR_UNITY_ID;
    if (index < 0) throw std::out_of_range("rear grip curve negative index");
    const std::size_t i = static_cast<std::size_t>(index);
    const float base = P(parameters, 50 + i) + 2.0f;
    if (get_i8(car_work, kGripTimer) < 1) return base;
    // The factor is about 0.1107, so the cap of 20 is reached from a boost time of 181.
    float c = static_cast<float>(car_work.i32(kBoostTime)) * single(0x3DE2CCAF);
    if (c < 0.0f) c = 0.0f;
    if (c > 20.0f) c = 20.0f;
    const float h = (X87(c) + X87(P(parameters, 54 + i))).stored();
    const float s = std::fabs(sin_single(car_work.i16(kAssistSlip)));
    return ((X87(h) - X87(base)) * X87(s) + X87(base)).stored();
}

// Steps the grip timer and boost countdowns, then computes the rear grip factor in stages, where
// each later stage may override the earlier ones. The factor is both returned and stored in the
// car work, and slip_angle_ctrl adds the stored value to its grip share.
float rear_grip_ctrl(Bytes car_work, Bytes physical_work, Bytes parameters, const RearGripInputs& in) {
    using namespace VLR_UNITY_ID;
    car_work.require(0xDA0);
    physical_work.require(0x245);
    parameters.require(0x1D68);
    std::int32_t t = get_i8(car_work, kGripTimer);
    // The countdown comes before the triggers, so a new trigger leaves the full 40. Both triggers
    // need a pedal change since the previous call; pedals held still do not restart the timer.
    if (t >= 1) put_i8(car_work, kGripTimer, --t);
    if (in.brake >= 11 && in.previous_brake <= 10 && in.accelerator <= 249) put_i8(car_work, kGripTimer, t = 40);
    if (in.accelerator <= 249 && in.previous_accelerator >= 250 && in.brake >= 11)
        put_i8(car_work, kGripTimer, t = 40);
    if (get_u8(car_work, car::transmission) == 1)
        for (std::size_t o : {kBoostTime, kBoostTime + 4, kBoostTime + 8})
            if (car_work.i32(o) >= 1) car_work.puti(o, car_work.i32(o) - 1);
    float grip = 1.0f;
    car_work.putf(kGripFactor, grip);
    const std::int32_t s = car_work.i16(kRearSlip);
    if (car_work.u32(kSpeedKmh) != 0 && std::abs(s) >= 0x300 && t >= 1) {
        // While the slip stays above 0x600 (about 8.4 degrees) the timer is put back to 12 on each
        // call and cannot run out. 12 is also the least value that passes the test above 11 in
        // slip_angle_ctrl. The local t keeps its old value.
        if (std::abs(s) >= 0x601) put_i8(car_work, kGripTimer, 12);
        // The sign tells whether the slip is shrinking (negative), steady or growing, and picks
        // the starting grip. Two 16-bit factors cannot overflow the 32-bit product.
        const std::int32_t h = static_cast<std::int32_t>(car_work.i16(kRearSlipChange)) * s;
        grip = P(parameters, h < 0 ? 95 : (h == 0 ? 96 : 97));
        car_work.putf(kGripFactor, grip);
        const std::int32_t r = car_work.i16(kSteeringInput);
        // The factors are plus and minus 1 / 65024, twice 0x7F00. For positive slip, steering
        // input 0x7F00 gives 0, centre 0.5 and -0x7F00 gives 1; negative slip mirrors this.
        float u = s >= 1 ? static_cast<float>(r - 0x7F00) * single(0xB7810204)
                         : static_cast<float>(r + 0x7F00) * single(0x37810204);
        u = clamp01(u);
        const float q = 1.0f - static_cast<float>(in.accelerator) * single(0x3B808081);
        const float d = P(parameters, 99) - P(parameters, 98);
        // The loss runs from entry 98 when u * q is 1 to entry 99 when it is 0. Centred steering
        // with the accelerator released gives 0.5, the midpoint of the two.
        float e = u * q;
        e = 1.0f - e;
        e = d * e;
        e = P(parameters, 98) + e;
        grip = grip - e;
        car_work.putf(kGripFactor, grip);
    }
    if ((get_u8(physical_work, 0x244) & 8) != 0) {
        // A floor that can only raise the grip: 0.75 at zero slip, 1.0 at a quarter turn.
        const float f = std::fabs(sin_single(s)) * 0.25f + 0.75f;
        if (!std::isnan(f) && f > grip) {
            grip = f;
            car_work.putf(kGripFactor, grip);
        }
    }
    const float offset = car_work.f32(kLateralOffset);
    // Past 0x3800 (78.75 degrees), with the lateral offset on the same side as the slip, full grip
    // replaces whatever the stages above gave.
    if (std::abs(s) >= 0x3801 && ((s > 0 && offset > 0.0f) || (s < 0 && offset < 0.0f))) {
        grip = 1.0f;
        car_work.putf(kGripFactor, grip);
    }
    if (grip < 0.0f) grip = 0.0f;
    if (grip > 1.0f) grip = 1.0f;
    car_work.putf(kGripFactor, grip);
    return grip;
}

// Moves the smoothed assist slip one step and derives the steering correction from it. The slip,
// its rate and the counter weight persist in the car work between calls. The new slip must be
// stored before the second half runs, because rear_grip_curve_4a3260 reads it from there.
void slip_angle_ctrl(Bytes car_work, Bytes physical_work, Bytes parameters, const SlipAngleInputs& in) {
    using namespace VLR_UNITY_ID;
    car_work.require(0xD4C);
    physical_work.require(0x634);
    parameters.require(0x23F0);
    const std::int32_t W = car_work.i16(kAssistSlip);
    const std::int32_t V = car_work.i16(kAssistRate);
    const float speed = car_work.f32(kTickSpeed);

    // 1-2: the speed share and the blended gain and limit.
    float u = 0.0f;
    // The share u rises from 0 at a speed of about 0.923 to 1 at twice that, then stays at 1.
    if (!(speed < single(0x3F6C3FE2))) {
        const float top = single(0x3FEC3FE2);
        u = ((speed < top ? speed : top) + single(0xBF6C3FE2)) * single(0x3F8AB367);
    }
    const std::size_t set = get_i8(car_work, kGripTimer) > 11 ? 100 : 104;
    const float alpha = P(parameters, set), beta = P(parameters, set + 1);
    const float gamma = P(parameters, set + 2), delta = P(parameters, set + 3);
    const float gain = alpha + u * (gamma - alpha);
    const float limit = beta + u * (delta - beta);

    // 3: the yaw term.
    const Vec3 w = read_vec(physical_work, phys::angular_velocity);
    const Vec3 n = read_vec(physical_work, phys::ground_normal);
    X87 y = (X87(w.z) * X87(n.z) + X87(w.y) * X87(n.y)) + X87(w.x) * X87(n.x);
    // The factor is 1 / 60.2, the inverse of the speed scale used further down, so the turn rate
    // becomes a turn per call in angle units.
    y = y * X87(static_cast<double>(0.016611295f));
    const std::int16_t yaw = angle_of_single((y * X87(kRadiansToAngle)).stored());
    const X87 cq = X87(x87_cos(X87(radians(W)))) * X87(P(parameters, 108));
    const X87 m = X87(static_cast<double>(yaw)) * cq;
    const std::int32_t S = angle_of_double(m.value);

    // 4-5: the grip share.
    const float g1 = rear_grip_curve_4a3260(car_work, parameters, 1);
    const std::int32_t U = car_work.i16(kReferenceAngle);
    const float p117 = P(parameters, 117), p118 = P(parameters, 118), p119 = P(parameters, 119);
    const float p120 = P(parameters, 120), p121 = P(parameters, 121);
    constexpr float kTwoToMinus14 = 1.0f / 16384.0f;
    float X;
    // Inside the span from 0 to U the share is flat. Beyond U it grows linearly up to a quarter
    // turn, and on the other side of zero it follows entries 119 and 120. With U 4096 and W 10240
    // the fraction is 6144 / 12288, giving entry 117 plus half of entry 118. Negative U mirrors
    // this.
    if (U >= 0) {
        if (W > U)
            X = static_cast<float>(W - U) * p118 / static_cast<float>(16384 - U) + p117;
        else if (W < 0)
            X = p119 - static_cast<float>(W) * p120 * kTwoToMinus14;
        else
            X = p121;
    } else {
        if (W < U)
            X = static_cast<float>(W - U) * p118 / static_cast<float>(-16384 - U) + p117;
        else if (W >= 1)
            X = static_cast<float>(W) * p120 * kTwoToMinus14 + p119;
        else
            X = p121;
    }
    X = clamp01(X + car_work.f32(kGripFactor));
    float k = ((g1 * X) * P(parameters, 0)) * 0.5f;

    // 6: high-slip damping.
    const std::int32_t rear = car_work.i16(kRearSlip);
    if (in.enable != 0 && in.ratio < single(0x3F733333) && (car_work.u32(kAssistFlags) & 2) == 0 &&
        std::abs(rear) >= 0x251) {
        // The damping sets in at once: slip 0x250 leaves k whole, while 0x251 cuts it to about 6
        // percent. The 0.15 cap is reached from a slip of 1421.
        float z = static_cast<float>(std::abs(rear)) * single(0x38DD67C9);
        if (z < 0.03f) z = 0.03f;
        if (z > 0.15f) z = 0.15f;
        k = k * z;
    }

    // 7: the return angle.
    const float v = speed * 60.2f;
    // Entry 0 cancels out, so without damping q comes to g1 * X * 9.807 * entry 4 / v^2. With g1 *
    // X = 1, entry 4 = 2.5 and v = 50 that is 0.0098, an angle of 102 units.
    float q = k / (P(parameters, 0) * single(0x3D50D67F));
    q = q / (v * v);
    q = q * P(parameters, 4);
    const float zf = static_cast<float>(angle_of_radians(x87_atan2(X87(q), X87(1.0f))));

    // 8-9: the step back toward zero and the rate.
    const std::int32_t t = trunc32(limit * zf);
    std::int64_t back;
    // Steps toward zero by at most t without crossing it: with t = 102, W = 500 gives -102, W = 50
    // gives -50 and W = -500 gives +102.
    if (W >= 1)
        back = t > W ? -std::int64_t{W} : -std::int64_t{t};
    else
        back = t < -W ? std::int64_t{t} : -std::int64_t{W};
    const std::int32_t nstep = trunc32(static_cast<float>(wrap32(back)) / limit);
    const std::int32_t r = wrap32(std::int64_t{nstep} - V - S);
    // Only a quarter of the error is taken per call, which smooths the rate. Integer division
    // drops errors smaller than 4.
    std::int64_t vn = std::int64_t{V} + r / 4;
    const std::int64_t bound = trunc32(P(parameters, 109));
    if (vn < -bound) vn = -bound;
    if (vn > bound) vn = bound;
    std::int32_t V2 = low16(vn);
    // At the slip limit of 0x3400 the rate itself is shortened, so the stored rate equals the
    // distance the slip really moved.
    if (W + V2 < -0x3400) V2 = -0x3400 - W;
    if (W + V2 > 0x3400) V2 = 0x3400 - W;
    put_i16(car_work, kAssistRate, V2);
    const std::int32_t W2 = low16(W + V2);
    put_i16(car_work, kAssistSlip, W2);

    // 10: the counter-steer geometry.
    const float p0 = P(parameters, 0) / (1.0f / P(parameters, 7) + 1.0f);
    const float g0 = rear_grip_curve_4a3260(car_work, parameters, 0);
    // p0 cancels here as well, leaving v^2 / (9.807 * g0). At zero slip the ratio further down is
    // then simply 1 / d.
    const float e = ((p0 * single(0x3DD0D67F)) / (p0 * g0)) * (v * v);
    const float d = (X87(e) / X87(P(parameters, 4))).stored();
    const X87 denominator = X87(d) - X87(x87_sin(X87(radians(W2))));
    const float ratio = (X87(static_cast<float>(x87_cos(X87(radians(W2))))) / denominator).stored();
    const float Af = static_cast<float>(angle_of_radians(x87_atan2(X87(ratio), X87(1.0f))));

    // 11: the counter-steer weight.
    const std::int32_t s = car_work.i16(kSteeringAngle);
    const std::int32_t p = s - W2;
    float cw = 0.0f;
    // The signs differ only when the steering angle lies between zero and the slip, pointing the
    // same way but not as far. Only then does steering input build up the weight.
    if (std::int64_t{s} * p < 0) {
        const float input = std::fabs(static_cast<float>(car_work.i16(kSteeringInput)));
        cw = clamp01((X87(input) * X87(1.0 / 32512.0)).stored());
    }
    float T = car_work.f32(kCounterWeight);
    // Moves a tenth of the way per call: from 0 with full input the weight goes 0.1, 0.19, 0.271.
    // A higher weight shrinks the angle Af used for both candidates.
    T = T + (cw - T) * 0.1f;
    car_work.putf(kCounterWeight, T);
    const float T1 = 1.0f - T;

    // 12: the two candidates.
    const float ni = -1.0f / gain;
    const std::int32_t mm = trunc32(T1 * Af);
    std::int32_t j = trunc32(gain * static_cast<float>(p < 0 ? wrap32(-std::int64_t{mm}) : mm));
    // j keeps the sign of p and never exceeds it in size; dividing by the gain then undoes the
    // scaling. With gain 0.5, mm 100 and p 80, j is 50 and first is -80 + 100 = 20.
    j = p < 0 ? (p > j ? p : j) : (p < j ? p : j);
    const std::int32_t first = wrap32(-std::int64_t{p} - trunc32(ni * static_cast<float>(j)));
    std::int32_t m2 = mm;
    // With the slip on the same side as the steering but larger, the second candidate drops to
    // plain W2 - s.
    if (std::int64_t{s} * W2 >= 1 && std::abs(W2) > std::abs(s)) m2 = 0;
    if (s < 0) m2 = wrap32(-std::int64_t{m2});
    std::int32_t j2 = trunc32(gain * static_cast<float>(m2));
    j2 = s < 0 ? (j2 > s ? j2 : s) : (j2 < s ? j2 : s);
    const std::int32_t second = wrap32(std::int64_t{W2} - s - trunc32(ni * static_cast<float>(j2)));

    // 13: the blend.
    float wb = 0.0f;
    // A slip moving back toward zero uses the first candidate alone. Otherwise the second gains
    // weight with the rate: 64 gives a quarter, 256 or more gives all of it.
    if (!(std::int64_t{V2} * W2 < 0)) wb = clamp01(static_cast<float>(std::abs(V2)) * (1.0f / 256.0f));
    const float blended = (1.0f - wb) * static_cast<float>(first) + wb * static_cast<float>(second);
    put_i16(car_work, kOutput, trunc32(blended));

    // 14.
    if (get_u8(car_work, kClearAssist) != 0) car_work.put32(kOutput, 0);
}

}  // namespace velora::driving
