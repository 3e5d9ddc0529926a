// The compulsive move: keeps the car's road heading, road target point and
// target heading from the road ahead, and while the car faces along the
// road bends the trial body's velocity toward the road direction through
// the extra linear acceleration; last it moves the assist steering value
// toward the heading error at a limited rate.
#include "vehicle/body_pass.h"
#include "vehicle/body_vectors.h"
#include "vehicle/road_info.h"
#include "vehicle/vehicle_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

using namespace body_detail;

// This and kPerTick are reciprocals (1 / 60.2 = 0.0166113): probe() turns acceleration into a
// velocity change with one, and the correction turns a velocity change back into acceleration with
// the other. Changing one alone would make the correction miss its desired velocity.
const float kTicksPerSecond = std::bit_cast<float>(0x4270CCCDu);  // 60.2
constexpr float kPerTick = 0.016611295f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

constexpr std::size_t kExtraLinear = 192;
constexpr std::size_t kTrialVelocity = 332;
constexpr std::size_t kGroundNormal = 1576;

constexpr std::size_t kRoadRecordBytes = 100;

// Parameter k is the first float of a 76-byte entry. The highest index used here is 116, at 8,816,
// which is why the entry point requires 8,820 bytes.
float P(Bytes parameters, std::size_t k) { return parameters.f32(76 * k); }

struct RoadRecord {
    std::uint8_t bytes[kRoadRecordBytes];
    Bytes view() { return Bytes(bytes, sizeof bytes); }
    float heading() { return view().f32(20); }
    CourseProbe centre() { return read_vec(view(), 8); }
};

// Holds a private copy of the car's road place, so walking ahead along the road leaves the bytes
// at car offset 92 as they were.
struct Move {
    Bytes car;
    Bytes physical;
    PcAssCompulsiveMoveContext& context;
    std::uint8_t place[kRoadPlaceBytes];

    Bytes place_view() { return Bytes(place, sizeof place); }

    float r034_speed() { return r033_length_spill(read_vec(physical, kTrialVelocity)); }

    void r034_place_from_event() {
        const Bytes from = car.sub(92, kRoadPlaceBytes);
        std::memcpy(place, from.data, kRoadPlaceBytes);
    }

    void r034_road(RoadRecord& out) {
        // Zeroed first, so a field the query does not fill reads as zero and not as stack
        // contents.
        std::memset(out.bytes, 0, sizeof out.bytes);
        pc_get_cs_road_info_by_cs_len(out.view(), place_view(), car.i32(448), *context.road);
    }

    void r034_next_road(int step, const RoadRecord& previous, RoadRecord& out) {
        // The place moves on even when the gate is shut; then only the record repeats, and the
        // next call steps on from the moved place.
        pc_advance_on_road_place(place_view(), step, *context.advance);
        if (r034_course_gate(place_view().u32(0), context))
            r034_road(out);
        else
            out = previous;
    }

    // The trial velocity after this frame's extra acceleration, made unit.
    CourseProbe probe() {
        CourseProbe p = r033_add(r033_scale(read_vec(physical, kExtraLinear), kPerTick),
                                 read_vec(physical, kTrialVelocity));
        r033_unit(p);
        return p;
    }

    // Weight w runs from b (0) to a (1). The result replaces the extra acceleration and does not
    // add to it; b comes from probe(), so the direction already includes the old value.
    void r034_apply_velocity_correction(CourseProbe a, CourseProbe b, float speed, float w) {
        CourseProbe blend = r033_add(b, r033_scale(r033_sub(a, b), w));
        r033_unit(blend);
        const CourseProbe desired = r033_scale(blend, speed);
        write_vec(physical, kExtraLinear,
                  r033_scale(r033_projective(r033_sub(desired, read_vec(physical, kTrialVelocity)),
                                             read_vec(physical, kGroundNormal)),
                             kTicksPerSecond));
    }
};

float r034_x87_abs_spill(float x) { return std::fabs(x); }

// Adds or removes a single turn, enough for the difference of two headings that each lie within
// half a turn. For example, 3.5 becomes about -2.78.
float r034_wrap_angle(float x) {
    if (x < -kPi) return x + kTwoPi;
    if (x > kPi) return x - kTwoPi;
    return x;
}

std::int32_t r034_cvttss2si(float x) { return truncate_or(x); }

float r034_one_minus_x87(float x) { return (X87(1.0f) - X87(x)).stored(); }

CourseProbe r034_linear_combo(CourseProbe p, float s, CourseProbe q, float t) {
    const X87 tqy = X87(t) * X87(q.y);
    const X87 spz = X87(s) * X87(p.z);
    const X87 tqz = X87(t) * X87(q.z);
    const X87 spx = X87(s) * X87(p.x);
    const X87 tqx = X87(t) * X87(q.x);
    const X87 spy = X87(s) * X87(p.y);
    return {(spx + tqx).stored(), (spy + tqy).stored(), (spz + tqz).stored()};
}

// Both differences are negated, so a heading of zero points along negative z: from (0, 0, 0) to
// (0, 0, -10) this is atan2(0, 10) = 0.
double r034_path_angle(CourseProbe u, CourseProbe c) {
    const float dx = c.x - u.x;
    const float dz = c.z - u.z;
    return x87_atan2(X87(0.0f - dx), X87(0.0f - dz));
}

CourseProbe r034_cross(CourseProbe a, CourseProbe b) {
    return {(X87(a.y) * X87(b.z) - X87(a.z) * X87(b.y)).stored(),
            (X87(a.z) * X87(b.x) - X87(a.x) * X87(b.z)).stored(),
            (X87(a.x) * X87(b.y) - X87(a.y) * X87(b.x)).stored()};
}

float sine(std::int32_t angle) { return static_cast<float>(x87_sin(X87(radians(angle)))); }

struct SinSquare {
    float s, abs_s, q;
};
SinSquare r034_sin_square_base(std::int32_t angle, float p) {
    const float s = sine(angle);
    return {s, r034_x87_abs_spill(s), (X87(s) * X87(s) * X87(p)).stored()};
}

float r034_abs_sin_squared(std::int32_t angle) {
    const float a = r034_x87_abs_spill(sine(angle));
    return (X87(a) * X87(a)).stored();
}

// A heading in radians as a 16-bit angle, through the checked truncation.
std::int16_t angle16(float r) {
    // Only the low 16 bits are kept, so angles past half a turn wrap: 36,506 becomes -29,030.
    return as_i16(static_cast<std::uint16_t>(static_cast<std::uint32_t>(r034_cvttss2si(r * kRadiansToAngle))));
}

float clamp(float x, float lo, float hi) {
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

void check(const PcAssCompulsiveMoveContext& c) {
    if (c.advance == nullptr) throw std::invalid_argument("PcAssCompulsiveMoveContext.advance is null");
    if (c.road == nullptr) throw std::invalid_argument("PcAssCompulsiveMoveContext.road is null");
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Type 0 is gated by main_gate and the other types by branch_gate; only bit 0 of either counts.
bool r034_course_gate(std::uint32_t course_type, const PcAssCompulsiveMoveContext& context) {
    return ((course_type == 0 ? context.main_gate : context.branch_gate) & 1u) != 0;
}

std::int16_t ass_compulsive_move_5184b0(Bytes car, Bytes physical, Bytes parameters,
                                        PcAssCompulsiveMoveContext& context) {
    using namespace VLR_UNITY_ID;
    check(context);
    car.require(3432);
    physical.require(1588);
    parameters.require(8820);
    Move move{car, physical, context, {}};

    // Read once, before the corrections. They write only the extra acceleration, so both aim for
    // this same speed.
    const float speed = move.r034_speed();
    move.r034_place_from_event();
    RoadRecord r0, r1, r2, r3, r4;
    move.r034_road(r0);
    // The steps add up: r0 to r4 stand 0, 1, 2, 16 and 17 steps from the car's place.
    move.r034_next_road(1, r0, r1);
    move.r034_next_road(1, r1, r2);
    move.r034_next_road(14, r2, r3);
    move.r034_next_road(1, r3, r4);

    const float b = car.f32(628);
    const float diff = b - car.f32(624);
    // The share of r1 against r0 in the blends below. With -1 at 624 and 3 at 628 it is 3 / 4 =
    // 0.75; values of equal sign can put it outside 0 to 1. A near-zero difference gives 0, which
    // leaves r0 alone.
    const float ratio = std::fabs(diff) >= 0.0001f ? b / diff : 0.0f;

    const float c = r1.heading();
    const float d = r0.heading();
    const float f = r2.heading();
    const float e = r034_wrap_angle(c - d);
    const float g = r034_wrap_angle(f - d);
    const float az = r034_wrap_angle(f - c);
    const float abs_e = r034_x87_abs_spill(e);
    const float abs_g = r034_x87_abs_spill(g);
    float angle;
    // With d = 0 and c = 0.2, f = 0.1 means the road turns back, so the blend goes toward f. f =
    // 0.25 means the bend is mostly over by r1, so c is taken whole. f = 0.4 is a steady bend and
    // blends from d toward c. A NaN takes the first branch, or c if only az is NaN.
    if (std::isnan(abs_g) || std::isnan(abs_e) || abs_g < abs_e) {
        angle = d + ratio * g;
    } else {
        const float h = (X87(2.0f) * X87(r034_x87_abs_spill(az))).stored();
        angle = (std::isnan(h) || h < abs_e) ? c : d + ratio * e;
    }
    const std::int16_t road_heading = angle16(angle);
    put_i16(car, 3404, road_heading);
    const float k = r034_one_minus_x87(ratio);
    write_vec(car, 3420, r034_linear_combo(r1.centre(), ratio, r0.centre(), k));

    const CourseProbe normal = read_vec(physical, kGroundNormal);
    CourseProbe hv = r033_projective(r033_heading(road_heading), normal);
    r033_unit(hv);

    // u and C lie at the same fraction of two road pieces 16 steps apart, so the target heading is
    // the direction of the chord between them, not the road's local heading.
    const CourseProbe u = r034_linear_combo(r0.centre(), k, r1.centre(), ratio);
    const CourseProbe C = r034_linear_combo(r3.centre(), k, r4.centre(), ratio);
    const std::int16_t target_heading = angle16(static_cast<float>(r034_path_angle(u, C)));
    put_i16(car, 3406, target_heading);

    const std::int16_t facing = diff16(car.i16(352), road_heading);
    // The car must face less than a quarter turn from the road heading. Otherwise the extra
    // acceleration and the weight at 3416 stay untouched, while the steering below is still
    // updated.
    const bool corrections = std::abs(static_cast<std::int32_t>(facing)) < 0x4000 && car.f32(612) != car.f32(616);
    if (corrections) {
        const CourseProbe p1 = move.probe();
        const float cr = r034_cross(hv, p1).y;
        const std::int16_t kept_angle = car.i16(3398);
        const SinSquare sq = r034_sin_square_base(kept_angle, P(parameters, 111));
        const std::int8_t grip_timer = get_i8(car, 3382);
        float w1 = sq.q;
        // While the timer runs, the weight is linear in the sine instead of squared, and the
        // parameter depends on whether the velocity's side of the road direction and the kept
        // angle have opposite signs.
        if (grip_timer >= 1)
            w1 = sq.abs_s * ((X87(cr) * X87(sq.s)).value < 0.0 ? P(parameters, 112) : P(parameters, 113));
        move.r034_apply_velocity_correction(hv, p1, speed, w1);

        // Probed again because the first correction has rewritten the extra acceleration.
        const CourseProbe p2 = move.probe();
        const float cr2 = r034_cross(hv, p2).y;
        // Signed, not wrapped: across the half-turn seam the difference keeps
        // its sign of the car work's two words.
        const std::int32_t an = static_cast<std::int32_t>(target_heading) - road_heading;
        const std::int16_t steer = car.i16(78);
        // The second correction is left out when the target heading is more than 256 units off and
        // both it and the steering word have the sign opposite to cr2.
        const bool skip = std::abs(an) >= 257 &&
                          ((cr2 > 0.0f && an < 0 && steer < 0) || (cr2 < 0.0f && an >= 1 && steer > 0));
        if (!skip) {
            const float ap = car.f32(620);
            float aq = 0.0f;
            // aq stays 0 unless the value at 620 and cr2 have opposite signs, and it is never
            // negative. With -2 at 620 and 2 at 616, dd is -4 and aq is 0.5.
            if (ap < 0.0f && cr2 > 0.0f) {
                const float dd = ap - car.f32(616);
                aq = -dd > 0.0001f ? ap / dd : 0.0f;
            } else if (ap > 0.0f && cr2 < 0.0f) {
                const float dd = ap - car.f32(612);
                aq = dd > 0.0001f ? ap / dd : 0.0f;
            }
            const std::int32_t st = steer;
            const std::int32_t a3 = kept_angle;
            // Twice the steering word limits the kept angle on the steering side only: steer 100
            // turns 500 into 200 but leaves -500 alone.
            const std::int32_t sel = st > 0 ? std::min(2 * st, a3) : std::max(2 * st, a3);
            const float sq2 = r034_abs_sin_squared(sel);
            // The timer's share is full from 12 on; 6 gives 0.5.
            const float av = clamp(static_cast<float>(grip_timer) * 0.083333336f, 0.0f, 1.0f);
            const float edge = aq * P(parameters, 114);
            const float res = edge * ((sq2 * P(parameters, 115)) * (av * P(parameters, 116)));
            float aw = res > 0.0f ? (res > 1.0f ? 1.0f : res) : 0.0f;
            if (edge > 1.0f && grip_timer >= 1) {
                const float previous = car.f32(3416);
                // The stored weight may rise at once but falls by at most 0.01 a call: from 0.5
                // toward 0.2 it becomes 0.49.
                aw = previous + clamp(aw - previous, -0.01f, 1.0f);
            }
            car.putf(3416, aw);
            move.r034_apply_velocity_correction(hv, p2, speed, aw);
        }
    }

    const std::int32_t err = diff16(target_heading, road_heading);
    // The bounds agree with the factor: 3,276 gives -16,380, and 3,277 would pass -16,383.
    const std::int32_t target = err > 3276 ? -16383 : std::min(-5 * err, 16383);
    const std::int16_t steering = car.i16(3402);
    const std::int32_t dd = target - steering;
    // Moves a tenth of the way, at most 256 units. Integer division makes the step 0 once fewer
    // than 10 units remain, so the value can rest slightly off its target.
    const std::int32_t step = dd < -2569 ? -256 : std::min(dd / 10, 256);
    put_i16(car, 3402, sum16(steering, step));
    return target_heading;
}

}  // namespace velora::driving
