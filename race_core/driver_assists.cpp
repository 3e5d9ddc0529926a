/*
 * Updates a car's work block in place, using byte offsets for its fields, so the checks pass
 * results to one another through that block rather than by return value. The chicken-driver check
 * leaves a rate at 3588 that the skill check and the chicken assist both read. Handicap control
 * rewrites 3508 and 3516; the assist then reads 3508 as a weight and adds its own step to 3516.
 * That addition would pile up from call to call if 3516 were not rewritten in between, so the
 * handicap has to run before the assist. Sums are carried in X87 values and narrowed to float
 * where stored() is called.
 */
#include "race_core/driver_assists.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "install/exe_image.h"
#include "race_core/car_math.h"
#include "vehicle/x87_vector.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using namespace car_math;

// Both tables hold zeros until the ExeCopy objects below fill them. Those objects take the byte
// count from sizeof, so changing an element type or count also changes how much is copied.
std::array<std::int32_t, 8> thresholds{};
std::array<float, 9> gains{};
const platform::ExeCopy thresholds_copy(thresholds.data(), 0x680BD4, sizeof thresholds);
const platform::ExeCopy gains_copy(gains.data(), 0x5A9098, sizeof gains);

constexpr float kByte = 0.0039215689f;  // 1 / 255

X87 clamp(X87 v, X87 low, X87 high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

// A timer or counter that is "clear": not above zero.
bool clear_f(Bytes car, std::size_t o) { return !(car.f32(o) > 0.0f); }

// A NaN timer counts as clear, since clear_f negates a greater-than test. The sampling condition
// in check_chicken_driver_4a4900 spells out the exact opposite of this test, so keep the two in
// step.
bool crashing(Bytes car) {
    return car_math::u8(car, 643) != 0 || !clear_f(car, 712) || !clear_f(car, 760) || i8(car, 3382) > 0;
}

// Adds x and y first, then z; another grouping could round differently.
X87 dot(CourseProbe a, CourseProbe b) {
    return (X87(a.x) * X87(b.x) + X87(a.y) * X87(b.y)) + X87(a.z) * X87(b.z);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Returns the live array, so a reference kept by a caller shows whatever is copied in later.
const std::array<std::int32_t, 8>& skill_thresholds() { using namespace VLR_UNITY_ID; return thresholds; }
const std::array<float, 9>& handicap_gains() { using namespace VLR_UNITY_ID; return gains; }

// Compares the count at 3568, divided by the stage divisor plus one, with the threshold of the
// current level. The level rises by at most one per call and is not lowered here.
void check_driving_skill_4a4830(Bytes car, const PcSkillInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3592);
    std::int32_t timer = car.i32(3564);  // 1
    // The count goes up only on the call that takes the timer from 1 to 0; a timer already at zero
    // or below changes nothing.
    if (timer > 0) {
        --timer;
        car.puti(3564, timer);
        if (timer == 0) car.put32(3568, car.u32(3568) + 1);
    }
    // A divisor of -1 would become zero after the +1 below. The timer step above is already stored
    // when this throws.
    if (inputs.stage_divisor == -1) throw std::domain_error("CheckDrivingSkill stage level -1");  // 2
    u32 level = car.u32(3572);
    if (level >= 8) throw std::out_of_range("CheckDrivingSkill level outside 0..7");
    // 3: in 64 bits, where the x86 divide would trap (INT_MIN by -1) or
    // the divisor would overflow (INT_MAX + 1).
    const std::int64_t quotient = std::int64_t{car.i32(3568)} / (std::int64_t{inputs.stage_divisor} + 1);
    // With a stage divisor of 1 and a count of 9 the quotient is 4, so a threshold of 4 or less
    // promotes. Level 7 maps to min(7, 6) + 1 = 7, which keeps the table index in range.
    if (std::int64_t{thresholds[level]} <= quotient) {
        level = (level < 6 ? level : 6) + 1;
        car.put32(3572, level);
    }
    car.put32(3576, 0);  // 4
    if (inputs.mode == 0 || inputs.mode == 1) {
        car.putf(3508, 0.0f);
        return;
    }
    // Level and rate are both weighed in sevenths. Level 4 gives 0.57 and passes with a rate of 0;
    // level 3 gives 0.43 and needs a rate of about 0.5; level 2 stays short even with a rate of 1.
    const X87 seventh(0.14285715f);
    if (car.f32(3508) >= 0.5f && X87(level) * seventh + X87(car.f32(3588)) * seventh >= X87(0.5f))
        car.put32(3576, 1);
}

void check_chicken_driver_4a4900(Bytes car, const PcChickenInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3592);
    // Stays at 1 unless all three probes were found and the bend between them is wide enough.
    X87 r(1.0f);  // 1
    if (inputs.found[0] >= 1 && inputs.found[1] >= 1 && inputs.found[2] >= 1) {
        // Narrowing to signed 16 bits keeps a turn across the wrap of the angle small.
        const std::int16_t d1 = as_i16(angle_sub(inputs.angle[1], inputs.angle[0]));
        const std::int16_t d2 = as_i16(angle_sub(inputs.angle[2], inputs.angle[0]));
        std::int32_t wide;
        // The two forms differ when both turns go the same way: for d1 = 100 and d2 = 300 the
        // first gives 200 and the second 400.
        if (car.u32(92) != 0)
            wide = std::abs(std::int32_t{as_i16(angle_sub(d1, d2))});
        else
            wide = std::abs(std::int32_t{d2}) + std::abs(std::int32_t{d1});
        const std::int16_t d = as_i16(static_cast<std::uint16_t>(wide));
        if (d >= 0x800) {
            // Falls in a straight line from 1 at 0x800 to 0 at 0x1E00, a span of 5632 units;
            // 0x1300 gives 0.5.
            const std::int32_t capped = d < 0x1E00 ? d : 0x1E00;
            r = X87(1.0f) - X87(capped - 0x800) * X87(0.00017755682f);
        }
    }
    // The stored value follows r unevenly: it can drop by 0.1 per call but climb by only 0.01, so
    // going from 1 to 0 takes about 10 calls and coming back about 100.
    const X87 old(car.f32(3596));  // 2
    const X87 move = clamp(r - old, X87(-0.1f), X87(0.01f));
    const float smoothed = (old + move).stored();
    car.putf(3596, smoothed);

    std::int32_t samples = car.i32(3584);  // 3
    std::int32_t count = car.i32(3580);
    if (car_math::u8(car, 643) == 0 && clear_f(car, 712) && clear_f(car, 760) && i8(car, 3382) <= 0 &&
        car.u16(608) > car.u16(610) && smoothed <= 0.9f) {
        // Adding as unsigned makes an overflow wrap instead of being undefined behaviour for a
        // signed integer.
        samples = static_cast<std::int32_t>(static_cast<u32>(samples) + 1);
        car.puti(3584, samples);
        // Counted only inside a sample, so count / samples below is the share of samples with the
        // accelerator at 191 or less.
        if (inputs.accelerator <= 191) {
            count = static_cast<std::int32_t>(static_cast<u32>(count) + 1);
            car.puti(3580, count);
        }
    }

    // Fewer than 10 samples give -0.1, which the clamp turns into 0, and the division is never
    // reached with zero samples. A share of 10% maps to 0 and 30% to 1. Below 1000 samples the
    // rate is scaled down as well: 100 of 500 gives 0.5, then 0.25.
    X87 rate = samples < 10 ? X87(-0.1f) : X87(count) / X87(samples) - X87(0.1f);  // 4
    rate = clamp(rate * X87(4.9999995f), X87(0.0f), X87(1.0f));
    if (samples < 1000) rate = rate * (X87(samples) * X87(0.001f));
    car.putf(3588, rate.stored());
}

void assist_chicken_driver_4a4ba0(Bytes car, const PcChickenAssistInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3688);
    if (inputs.mode == 0 || inputs.mode == 1) {  // 1
        car.putf(3592, 0.0f);
        return;
    }
    const float speed = car.f32(452);
    float step = 0.0f;
    // The negated comparison also catches a NaN speed, and it keeps zero out of the divisions by
    // speed below.
    const bool drop = !(speed > 0.0001f) || car_math::u8(car, 642) != 0 || car_math::u8(car, 643) != 0 ||
                      car.f32(712) > 0.0f || car.f32(760) > 0.0f || (car.u32(4) & (1u << 16)) != 0;
    if (!drop) {  // 3
        const X87 t(car.f32(3516));
        // Works out to t * (target / speed - 1), with the target at 3684. For t = 1, a target of
        // 1.2 and a speed of 1.0 it gives 0.2. The upper limit of 2 - t keeps t + e from passing
        // 2.
        X87 e = ((t * X87(car.f32(3684)) - X87(speed)) / X87(speed) + X87(1.0f)) - t;
        const X87 high = X87(2.0f) - t;
        if (e < X87(0.0f)) e = X87(0.0f);
        if (e > high) e = high;
        // Input a scales the weight up to full at 255, while b scales it down to nothing at 255.
        const X87 w = e * X87(car.f32(3508)) * X87(car.f32(3588)) * X87(inputs.a) * X87(kByte) *
                      (X87(1.0f) - X87(inputs.b) * X87(kByte));
        const X87 old(car.f32(3592));
        step = (old + clamp(w - old, X87(-0.02f), X87(0.003f))).stored();
    }
    // On a drop the step goes straight to 0 instead of easing down by 0.02 a call, and the
    // addition below then leaves 3516 as it was.
    car.putf(3592, step);  // 4
    car.putf(3516, (X87(car.f32(3516)) + X87(step)).stored());
}

void handicap_control_458e40(Bytes car, const PcHandicapInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3524);
    // Neutral results go in first, so the early return and the throw both leave no handicap
    // behind. The counter at 3512 and the fade at 3514 keep their values on those paths.
    put8(car, 3505, 0);  // 1
    car.putf(3508, 0.0f);
    car.putf(3516, 1.0f);
    car.putf(3520, 1.0f);
    if (inputs.players < 2 || inputs.player_id != car_math::u8(car, 16) || (inputs.flags & 1) == 0) return;
    if (inputs.gain_index > 8) throw std::out_of_range("HandicapControl node table index");  // 2

    std::int32_t level = 0;  // 3
    std::int32_t step = -1;
    // With bit 21 set the gap is ignored: the level stays 0 and the counter runs down.
    if ((car.u32(4) & (1u << 21)) == 0) {
        const std::int32_t gap = std::int32_t{inputs.leader_progress} - std::int32_t{car.u16(608)};
        level = truncate_or((X87(gap) * X87(gains[inputs.gain_index])).value);
        if (level < 0) level = 0;
        if (level > 15) level = 15;
        step = gap > 0 ? 1 : -1;
    }
    const float factor = (X87(level) * X87(0.06666667f)).stored();

    // Counts calls spent behind, up to 1200, and runs back down otherwise; a gap of exactly 0
    // counts down too.
    std::int32_t counter = std::int32_t{car.u16(3512)} + step;  // 4
    counter = counter < 0 ? 0 : counter > 1200 ? 1200 : counter;
    put16(car, 3512, static_cast<std::uint16_t>(counter));

    const bool on_leader_stage = inputs.stage_key == inputs.leader_stage_key;  // 5
    const std::int32_t section = car.i16(100);
    X87 d(0.0f);
    if (on_leader_stage) {
        // Zero through the first half of the stage, then rising to 1 at its end: length 1000 and
        // section 750 give 0.5.
        const std::int32_t half = inputs.length >> 1;
        // A single quotient: a length of 0 or 1 gives an infinity or NaN,
        // never an integer division by zero.
        d = clamp(X87(static_cast<float>(section - half)) / X87(static_cast<float>(inputs.length - half)),
                  X87(0.0f), X87(1.0f));
    }

    // At level 15 the first form gives 1.17 plus up to 0.03 from the counter, and the second gives
    // 1.2 outright. As d grows the counter therefore matters less, and both top out at 1.2.
    X87 f = X87(level) * X87(0.011333333f) + X87(counter) * X87(2.5e-05f) + X87(1.0f);  // 6
    const X87 g = X87(level) * X87(0.013333334f) + X87(1.0f);
    f = f + d * (g - f);

    // Holds the gain off while fade is above 1200, then lets it back in evenly as fade counts
    // down; at 600 half of it applies.
    const std::int16_t fade = car.i16(3514);  // 7
    if (fade > 0) {
        f = fade > 1200 ? X87(1.0f) : f - (f - X87(1.0f)) * X87(fade) * X87(0.00083333335f);
        put_i16(car, 3514, static_cast<std::int16_t>(fade - 1));
    }

    // Equals f when d is 0 and shrinks to 1 as d reaches 1.
    const float divisor = (f - d * (f - X87(1.0f))).stored();  // 8

    const X87 speed(car.f32(452));  // 9
    // k cancels the gain once speed is about 0.008 below the value at 376. The gain also grows
    // with speed up to 0.1384, where the 7.224 factor reaches 1.
    X87 k = clamp((speed - X87(car.f32(376))) * X87(-123.18307f), X87(0.0f), X87(1.0f));
    X87 bounded = speed < X87(0.0f) ? X87(0.0f) : speed;
    if (bounded > X87(0.13842747f)) bounded = X87(0.13842747f);
    X87 multiplier = (X87(1.0f) - k) * (bounded * X87(7.224f) * (f - X87(1.0f))) + X87(1.0f);

    if (!on_leader_stage) {  // 10
        // The gain fades in over the last 25 sections of the alternative length (length 100,
        // section 90 gives 0.6) or fades out over the last 10 of the normal one.
        if (car.u32(92) != 0) {
            const X87 o = clamp(X87(section - std::int32_t{inputs.alternative_length} + 25) / X87(25.0f), X87(0.0f),
                                X87(1.0f));
            multiplier = (multiplier - X87(1.0f)) * o + X87(1.0f);
        } else {
            const X87 o =
                clamp(X87(section - std::int32_t{inputs.length} + 10) / X87(10.0f), X87(0.0f), X87(1.0f));
            multiplier = multiplier - (multiplier - X87(1.0f)) * o;
        }
    }

    put8(car, 3505, static_cast<std::uint8_t>(level));
    car.putf(3508, factor);
    car.putf(3516, multiplier.stored());
    car.putf(3520, divisor);
}

void check_slipstream_4a4d20(Bytes car, PcCheckSlipStreamInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3708);
    car.put32(12, car.u32(12) & ~(1u << 18));  // 1
    const std::uint8_t mode = inputs.bytes[0];
    const CourseProbe own = vec(car, 20);
    CourseProbe u = vec(car, 32);
    (void)unit_vector_ext(u);
    // Cosines of 20 and 5 degrees. Below, the other car's direction is compared with the line from
    // this car to it: within 5 degrees counts in full, beyond 20 not at all.
    const X87 cos20(static_cast<float>(x87_cos(X87(0.34906587f))));
    const X87 cos5(static_cast<float>(x87_cos(X87(0.087266468f))));
    const std::int32_t drift = car.i16(354);

    float best = 0.0f;
    std::int32_t best_index = -1;
    for (std::size_t k = 0; k < PcCheckSlipStreamInputs::kRecords; ++k) {
        const Bytes r = inputs.record(k);
        // A skipped record also misses the timer countdown at the end of the loop.
        if ((car_math::u8(r, 0) & 3) != 2 || (car_math::u8(r, 4) & 0x40) != 0) continue;
        if (mode == 1 && r.u32(8) != 0) continue;
        const CourseProbe its = vec(r, 12);
        CourseProbe towards = sub_vec_x87(its, own);
        const X87 distance = x87_length3(towards.x, towards.y, towards.z);
        X87 a(1.0f);
        // Full strength up to a distance of 10, none from 50 on; 30 gives 0.5.
        if (!(distance < X87(10.0f)))
            a = X87(1.0f) - ((distance < X87(50.0f) ? distance : X87(50.0f)) - X87(10.0f)) * X87(0.025f);
        const X87 s = X87(r.f32(36)) * X87(kKmh);
        const X87 s_rate = s < X87(300.0f) ? s * X87(0.0033333334f) : X87(1.0f);
        CourseProbe v = vec(r, 24);
        (void)unit_vector_ext(v);
        const X87 c1 = clamp(dot(v, u), X87(0.0f), X87(1.0f));
        (void)unit_vector_ext(towards);
        const X87 c2 = dot(v, towards);
        const X87 kk = clamp((c2 - cos20) / (cos5 - cos20), X87(0.0f), X87(1.0f));
        const float strength = (a * (s_rate * (c1 * kk))).stored();
        // The strict test keeps the earlier record on a tie and leaves the index at -1 when no
        // strength is above 0. A record has to beat those before it to start its timer, so record
        // order matters.
        if (strength > best) {
            if (strength > 0.18f && std::abs(drift) <= 1499) {
                // The countdown below runs in the same pass, so the timer leaves this call at 179.
                put16(r, 40, 180);
                car.put32(12, car.u32(12) | (1u << 18));
                car.put32(3704, car.u32(3704) + 1);
            }
            best = strength;
            best_index = static_cast<std::int32_t>(9 + k);
        }
        const std::int16_t timer = r.i16(40);
        if (timer > 0) put_i16(r, 40, static_cast<std::int16_t>(timer - 1));
    }
    car.putf(3688, best);  // 2
    car.puti(3700, best_index);

    const X87 w = X87(static_cast<float>(x87_cos(radians_x87(car.i16(3398))))) *  // 3
                  ((((X87(1.0f) - X87(car.i32(56)) * X87(kByte)) * X87(best)) * X87(car.i32(52))) * X87(kByte));

    const std::uint8_t n = car_math::u8(car, 3696);  // 4
    const float boost = car.f32(3692);
    // The counter n climbs to 180 and the boost follows w * n / 180: w = 0.5 and n = 89 lead to n
    // = 90 and 0.25. Testing against n + 1 lets a full boost at n = 180 hold under a steady w.
    if (X87(boost) < (w * X87(n + 1)) * X87(0.0055555557f)) {
        const std::uint8_t next = n >= 180 ? n : static_cast<std::uint8_t>(n + 1);
        put8(car, 3696, next);
        car.putf(3692, ((w * X87(next)) * X87(0.0055555557f)).stored());
    } else if (n == 0) {
        put8(car, 3696, 0);
        car.putf(3692, 0.0f);
    } else {
        // Taking off one n-th per call brings the boost to 0 just as n gets there; the branch
        // above keeps n = 0 out of the division.
        car.putf(3692, (X87(boost) - X87(boost) / X87(n)).stored());
        put8(car, 3696, static_cast<std::uint8_t>(n - 1));
    }
}

void check_shift_warning_4a50f0(Bytes car, Bytes parameters, const PcShiftWarningInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3720);
    parameters.require(4260);
    // A set word at 3716 ends the check here with counter and warning untouched, and this function
    // never clears it.
    if (car_math::u8(car, 19) != 1 || car_math::u8(car, 642) != 0 || car_math::u8(car, 643) != 0 ||
        !clear_f(car, 712) || !clear_f(car, 760) || car.u32(3716) != 0)
        return;
    const u32 gear = car.u32(520);  // 1
    bool condition = false;
    if (gear < parameters.u32(4256)) {
        const float speed = car.f32(452);
        const float shift = car.f32(3600 + 4 * static_cast<std::size_t>(gear));
        condition = !std::isnan(speed) && !std::isnan(shift) && speed > shift && car.u32(60) > 254 &&
                    inputs.accelerator > 174 && inputs.brake <= 0;
    }
    // The counter climbs by one per call and falls by one, but the cap applies only when falling.
    // From 300 the next miss gives 180, still a warning, and the one after gives 179 and ends it.
    std::int32_t n = car.i32(3708);  // 2
    if (condition && i8(car, 3382) <= 0) {
        n = static_cast<std::int32_t>(static_cast<u32>(n) + 1);
    } else {
        n = static_cast<std::int32_t>(static_cast<u32>(n) - 1);
        if (n > 180) n = 180;
    }
    if (car_math::u8(car, 662) == 1) {  // 3
        n = 0;
        car.put32(3712, 0);
    } else if (n < 480) {
        car.put32(3712, n >= 180 ? 1 : 0);
    } else {
        n = 0;
        car.put32(3716, 1);
    }
    if (n < 0) n = 0;
    car.puti(3708, n);
}

void check_wanderer_4a5260(Bytes car, Bytes physical, const PcWandererInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3740);
    physical.require(1588);
    if (inputs.enabled == 0) return;
    // The masks differ in bit 0x80, which is ignored when kind is 0.
    const u32 mask = inputs.kind != 0 ? 0xFFFF7FE3u : 0xFFFF7F63u;  // 1
    if ((car.u32(580) & mask) != 0) {
        // 3728 still holds the previous call's state here, so the estimate is made only on the
        // call where the masked bits first appear. Clearing it any earlier would skip the
        // estimate.
        if (car.u32(3728) != 0) {
            CourseProbe p = projective_vec_x87(heading_direction(car.i16(3404)), vec(physical, 1576));
            (void)unit_vector_ext(p);
            const CourseProbe m = projective_vec_x87(vec(physical, 92), p);
            const X87 l = x87_length3(m.x, m.y, m.z);
            // The largest float stands in when the projected length is close to zero, which avoids
            // dividing by it.
            float frames = 3.4028235e38f;
            if (std::fabs(l.value) >= 1.1920929e-07) {
                if (cross_pc(m, p).y >= 0.0f)
                    frames = ((X87(car.f32(612)) / l) * X87(-60.2f)).stored();
                else
                    frames = ((X87(car.f32(616)) / l) * X87(60.2f)).stored();
            }
            car.putf(3736, frames);
        }
        car.put32(3728, 0);
    } else {  // 2
        // Refreshed while the masked bits are clear, so 3732 keeps the last value of 620 from
        // before they appeared.
        car.put32(3728, 1);
        car.put32(3732, car.u32(620));
    }
    // Gains 2 per call up to 120 and loses 1, so it fills in 60 calls and drains in 120. 3724
    // keeps the last filling value while 3720 drains, and a crash zeroes only 3720. The 64-bit
    // type leaves room for the + 2.
    std::int64_t counter = car.i32(3720);  // 3
    if (car.u32(3728) != 0) {
        counter = counter + 2 > 120 ? 120 : counter + 2;
        car.puti(3724, static_cast<std::int32_t>(counter));
    } else {
        counter = counter - 1 < 0 ? 0 : counter - 1;
    }
    if (crashing(car)) counter = 0;
    car.puti(3720, static_cast<std::int32_t>(counter));
}

}  // namespace velora::driving
