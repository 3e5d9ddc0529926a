// A computer-driven car's movement for one tick: the look-ahead along its
// lane, the damped steer toward the near target, the yaw toward the far one,
// the ground, the course position, the wall, the attitude, the radius ahead
// and the forward lean.
#include <cmath>
#include <cstdint>

#include "bridge/pc_matrix_stack.h"
#include "race_core/stage_progress.h"
#include "traffic/drive_words.h"
#include "traffic/frame_blocks.h"

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {
using namespace drive;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace {
namespace VLR_UNITY_ID {

// Byte offsets of the work blocks inside the 256-byte frame of move_47bc00. The last block, kDiff,
// holds three floats and ends at 252, so a further block needs a larger frame.
constexpr u32 kRecord = 0, kNear = 16, kFar = 48, kRecord2 = 80, kGround = 96, kGroundIndex = 108,
              kGroundFlags = 112, kDir = 128, kAngles = 144, kNew = 160, kUnitA = 176, kUnitB = 192, kTry = 208,
              kDiff = 240;
constexpr u32 kLookRows = 0x780228;
constexpr u32 kK1 = 0x62806C, kToUnits = 0x6282C0, kSmall = 0x6281F0;

// Moves whole 32-bit words, so mixed integer and float fields keep their bits; a length of 10
// would copy 12 bytes.
void copy_words(PcRaceMemory& m, u32 dst, u32 src, u32 n) {
    for (u32 i = 0; i < n; i += 4) m.put32(dst + i, m.u32(src + i));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Returns 0 when no near point can be sampled, which is decided before the first store to the car.
// It returns 1 both after a full move and for a held car, so 1 does not prove that the position
// changed.
u32 T::move_47bc00(u32 c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    const u32 p = m.u32(kPlayer);
    const u32 flags = m.u32(c + kFlagsA);

    // 1. A car held to the player's stage and course type.
    if ((flags & 0x60u) == 0x60u) {
        if (m.u32(c + kPiece) != m.u32(p + kPiece) || m.u32(c + kCourse) != m.u32(p + kCourse)) return 1;
        if (m.u32(c + kCourse) == 0 && m.i16(c + kIndexPos) >= static_cast<i32>(end_43d470(0))) return 1;
    }

    ScratchBlock frame(*this, 256);
    const u32 f = frame.at;
    const float K1 = image_f32(kK1);
    const X87 to_units(image_f32(kToUnits)), to_rad(image_f32(kAngle));
    // The cast keeps the low 16 bits, so angles wrap: -1 unit is stored as 65535.
    const auto units = [&](X87 rad) { return static_cast<std::uint16_t>(t32((rad * to_units).value, 0)); };
    const float speed = m.f32(c + kSpeed);

    // 2. Look-ahead mode.
    const u32 chase = m.u32(kCourseRecord);
    const bool racer_look = (flags & 0x20u) != 0 && m.u32(kSpawned) != 0 && m.u8(c + kRecovering) == 0 &&
                            m.u32(c + kCourse) == 0 && !(chase != 0 && (m.u8(chase + 48) & 0x10u) != 0) &&
                            (m.f32(c + kLeft) < image_f32(0x6280B0) || m.f32(c + kRight) > image_f32(0x5A4608));
    // On the first try both modes add 1 to the section, as 0 + 1 or -1 + 2; what differs is the
    // step count handed to the advance, 1 or 2.
    const i32 base = racer_look ? 0 : -1;
    i32 n = racer_look ? 1 : 2;

    // 3, 4. The first lane point beyond one tick's travel.
    const auto transform = [&](u32 point, u32 type) {
        PushedMatrix pushed(*this, call(0x44BED0, {type}));
        const driving::CourseProbe w = driving::pc_matrix_point(stack, vec(point));
        m.putf(point, w.x);
        m.putf(point + 4, w.y);
        m.putf(point + 8, w.z);
    };
    const auto near_sample = [&]() -> bool {
        // Each try starts again from the car's own place record; without the fresh copy the
        // advances of earlier tries would add up.
        copy_words(m, f + kRecord, c + kCourse, 16);
        if (advance_46fe70(f + kRecord, n) == 0) return false;
        const u32 type = m.u32(f + kRecord);
        const u32 last = end_43d470(type);
        std::uint16_t index = static_cast<std::uint16_t>(m.u16(f + kRecord + 8) + base + n);
        // An index past the end falls back to the last section: with 200 sections, 203 becomes
        // 199.
        if (index >= static_cast<std::uint16_t>(last)) index = static_cast<std::uint16_t>(last - 1);
        if (sample_470120(type, m.u8(c + kSelector), m.u8(f + kRecord + 10), index, f + kNear) == 0) return false;
        transform(f + kNear, type);
        return true;
    };
    if (!near_sample()) return 0;
    // A point within one tick's travel would be overshot, so the search goes on until the distance
    // exceeds the speed: at speed 3, points at 2 and 3 are passed over and one at 4 is taken. The
    // cap on n ends the loop when the clamped index stops the point from receding.
    while (dist_40f140(c + kPos, f + kNear) <= X87(speed) && n < 0x7FFF) {
        ++n;
        if (!near_sample()) return 0;
    }

    // 5.
    copy_words(m, c + 2804, f + kNear, 12);
    shift_474e70(f + kNear, c, f + kRecord, m.f32(c + kSide));
    // The far target starts as the shifted near one, so a skipped section 6 or a failed advance or
    // sample still leaves the yaw step a target. The second record starts from the near point's
    // advanced record, not from the car's place.
    copy_words(m, f + kFar, f + kNear, 20);
    copy_words(m, f + kRecord2, f + kRecord, 16);

    // 6. The far target.
    if ((m.u8(c + 752) & 2u) == 0) {
        i32 steps = n;
        const u32 state = m.u32(c + kType);
        if (state == 5 || state == 6) {
            const float v = speed;
            if (v < image_f32(0x5B4410)) steps = 2;
            else if (v < image_f32(0x5B440C)) steps = 3;
            else if (v < image_f32(0x5B4408)) steps = 4;
            else if (v < image_f32(0x5B4404)) steps = 5;
            else {
                // The factor is K1 up to the first bound of the lateral value, falls in a straight
                // line after it and is zero from the second bound on, where the count stays at 5.
                const X87 r = xabs(X87(m.f32(c + kLateral)));
                X87 fac(0.0f);
                if (r <= X87(image_f32(0x5A29E4)))
                    fac = X87(K1);
                else if (r < X87(image_f32(0x5AFD2C)))
                    fac = (X87(image_f32(0x6282CC)) - (r - X87(image_f32(0x5A29E4)))) * X87(image_f32(0x6281C0));
                const X87 x = fac * (X87(v) - X87(image_f32(0x5B4404))) * X87(image_f32(0x5A460C)) *
                              X87(image_f32(0x5B0068));
                // The count's low word and the 5 added, and the far section
                // below, wrap at the top of the range as the game's 32-bit
                // adds do.
                steps = std::isfinite(x.value) && std::fabs(x.value) < 9.2233720368547758e18
                            ? static_cast<i32>(5u + static_cast<std::uint32_t>(static_cast<std::int64_t>(x.value)))
                            : 5;
            }
        }
        if (advance_46fe70(f + kRecord2, steps) != 0) {
            const u32 type = m.u32(f + kRecord2);
            const i32 last = static_cast<i32>(end_43d470(type)) - 1;
            const i32 want = static_cast<i32>(static_cast<u32>(m.i16(f + kRecord2 + 8)) + static_cast<u32>(steps) - 1u);
            if (sample_470120(type, m.u8(c + kSelector), m.u8(f + kRecord2 + 10),
                              static_cast<u32>(want < last ? want : last), f + kTry) != 0) {
                // The sample went to kTry first, so a failed one cannot spoil the fallback already
                // in kFar.
                copy_words(m, f + kFar, f + kTry, 20);
                transform(f + kFar, type);
                shift_474e70(f + kFar, c, f + kRecord2, m.f32(c + kSide));
            }
        }
    }

    // 7. The direction to the near target at the car's speed.
    sub_40efa0(f + kDiff, c + kPos, f + kNear);
    angles_449800(f + kAngles, f + kDiff);
    float heading = m.f32(f + kAngles + 4);
    float pitch = m.f32(f + kAngles);
    m.put16(c + 352, units(X87(heading)));
    {
        driving::pc_matrix_push_unit(stack);
        driving::pc_matrix_rotate_y(stack, heading);
        driving::pc_matrix_rotate_x(stack, pitch);
        const driving::CourseProbe d =
            driving::pc_matrix_vector(stack, driving::CourseProbe{0.0f, 0.0f, image_f32(kM1)});
        driving::pc_matrix_pop(stack);
        m.putf(f + kDir, d.x);
        m.putf(f + kDir + 4, d.y);
        m.putf(f + kDir + 8, d.z);
        scale_40f050(f + kDir, f + kDir, speed);
    }

    // 8. The start area takes the direction as it is.
    const i32 section = m.i16(c + kIndexPos);
    // b outlives the blend: section 13 multiplies the yaw change by it, so in the start area,
    // where no blend is made, it must stay at K1.
    X87 b(K1);
    if (section < 10 && call(0x44C940, {m.u32(c + kPiece)}) == 0 &&
        section < static_cast<i32>(end_43d470(m.u32(c + kCourse))) - 5) {
        copy_words(m, f + kNew, f + kDir, 12);
    } else {
        // 9. The lateral offset follows the car inside the road.
        const X87 o(offset_473620(c));
        const X87 side(m.f32(c + kSide));
        // The error is taken against the old side offset, before the store below moves that offset
        // part of the way to the car. With F as the constant, side 2 and offset 4 give 2 + 2F.
        X87 e = o - side;
        if (m.u32(c + kRest) == 0 && m.f32(c + kLeft) > 0.0f && m.f32(c + kRight) < 0.0f) {
            X87 next = side + (o - side) * X87(image_f32(0x6280EC));
            if (next < X87(image_f32(kRoomRight))) next = X87(image_f32(kRoomRight));
            if (next > X87(image_f32(kW))) next = X87(image_f32(kW));
            m.putf(c + kSide, next.stored());
        }
        e = xabs(e);
        if (e > X87(image_f32(kW))) e = X87(image_f32(kW));
        e = X87(e.stored());

        // 10. Alignment of the new direction with the old velocity.
        X87 d(0.0f);
        const X87 least(image_f32(0x6281C0));
        // Vectors too short to have a direction are not normalised; d then stays 0 and counts as
        // no alignment.
        if (len_40f0e0(f + kDir) >= least && len_40f0e0(c + 32) >= least) {
            copy_words(m, f + kUnitA, f + kDir, 12);
            copy_words(m, f + kUnitB, c + 32, 12);
            unit_40eeb0(f + kUnitA);
            unit_40eeb0(f + kUnitB);
            d = dot_40efd0(f + kUnitA, f + kUnitB);
        }
        // A dot product below zero counts as zero, which also keeps the root defined; d = 0.25
        // gives s = 0.5. At s = 0 the offset error times the speed decides b, and as s grows the
        // constant term takes over.
        const X87 s = driving::x87_sqrt(d > X87(0.0f) ? d : X87(0.0f));
        b = (X87(K1) - s) * e * X87(speed) * X87(image_f32(0x628218)) + X87(image_f32(0x6280EC)) * s;
        if (b > X87(K1)) b = X87(K1);
        b = X87(b.stored());

        // 11. The blend, held to the speed.
        const X87 rest = X87(K1) - b;
        for (u32 i = 0; i < 12; i += 4)
            m.putf(f + kNew + i, (X87(m.f32(f + kDir + i)) * b + X87(m.f32(c + 32 + i)) * rest).stored());
        // Blending two directions shortens the result: two unit vectors at right angles, half of
        // each, give a length of about 0.71. The rescale restores the speed, and the length test
        // keeps the division away from zero.
        const X87 len = len_40f0e0(f + kNew);
        if (len > X87(image_f32(kSmall))) scale_40f050(f + kNew, f + kNew, (X87(speed) / len).stored());
        angles_449800(f + kAngles, f + kNew);
        pitch = m.f32(f + kAngles);
        X87 h(m.f32(f + kAngles + 4));
        // With C for the constant, a heading between -C and C stays in that range: -C/4 becomes
        // 3C/4 and C/4 becomes -3C/4.
        h = h <= X87(0.0f) ? h + X87(image_f32(0x6280C8)) : h - X87(image_f32(0x6280C8));
        heading = h.stored();
        m.put16(c + 352, units(X87(heading)));
        sub_40efa0(f + kNear, c + kPos, f + kNew);
    }

    // 12. The move.
    add_40ef10(c + kPos, f + kNew);
    // The old velocity at c + 32 was an input of the alignment and the blend, so it may be
    // replaced only after both.
    copy_words(m, c + 32, f + kNew, 12);
    m.put16(c + 44, units(X87(pitch)));
    m.put16(c + 48, 0);

    // 13. The yaw toward the far target at a limited rate.
    X87 r(0.0f);
    // The speed is a divisor below, so a car nearly at rest skips the turn and r stays 0.
    if (std::fabs(speed) > image_f32(kSmall)) {
        sub_40efa0(f + kDiff, f + kNear, f + kFar);
        const float wx = m.f32(f + kDiff), wz = m.f32(f + kDiff + 8);
        // When the two points almost coincide in x and z there is no direction between them, and
        // the travel heading stands in.
        const X87 h = X87(X87(wz) * X87(wz) + X87(wx) * X87(wx)) <= X87(image_f32(kSmall))
                          ? X87(heading)
                          : X87(static_cast<float>(driving::x87_atan2(X87(wx), X87(wz))));
        X87 a = h - X87(m.i16(c + 46)) * to_rad;
        if (a > X87(image_f32(0x6280C8))) a = a - X87(image_f32(0x5A29DC));
        else if (a < X87(image_f32(0x5A29D8))) a = a + X87(image_f32(0x5A29DC));
        a = a * b;
        const X87 t = dist_40f140(c + kPos, f + kNear) / X87(speed);
        // t is the distance in ticks, so the turn is spread over the way that is left: 0.3 radians
        // at t = 3 gives 0.1 in this tick.
        r = t > X87(K1) ? a / t : a;
    }
    if (r < X87(image_f32(0x5B4414))) r = X87(image_f32(0x5B4414));
    if (r > X87(image_f32(0x5B4418))) r = X87(image_f32(0x5B4418));
    m.put16(c + 46, static_cast<std::uint16_t>(m.u16(c + 46) + units(r * X87(image_f32(0x62821C)))));
    // Must follow the yaw store above, as it keeps the difference between the travel heading and
    // the new yaw, wrapped to 16 bits.
    m.put16(c + kCurve, static_cast<std::uint16_t>(m.u16(c + 352) - m.u16(c + 46)));

    // 14. The ground.
    copy_words(m, f + kGround, c + kPos, 12);
    m.put32(f + kGroundIndex, m.u32(c + 560));
    m.put32(f + kGroundFlags, 0);
    const u32 type = call(0x43EB60, {0x100, f + kGround, f + kGroundIndex, 0, f + kGroundFlags});
    const bool racer_race = (flags & 0x20u) != 0 && m.u32(kSpawned) != 0;
    if (m.u32(f + kGroundFlags) != 1) {
        copy_words(m, c + kPos, f + kGround, 12);
        m.put32(c + 560, m.u32(f + kGroundIndex));
        m.put32(c + 584, m.u32(f + kGroundFlags));
        m.put32(c + kCourse, type);
        if ((m.u32(f + kGroundFlags) & 0xF00002u) != 0) m.put32(c + 448, m.u32(f + kGroundIndex));
    }
    if (racer_race) m.put16(c + 604, static_cast<std::uint16_t>(call(0x43D440, {m.u32(c + kCourse), m.u32(c + 560)})));

    // 15. The course position; the stage key never goes back.
    const u32 course = m.u32(c + kCourse);
    const u32 index = m.u32(c + 560);
    m.put16(c + kIndexPos, index == 0xFFFFFFFFu ? 0 : m.u16(m.u32(kLookRows + 4 * course) + 2 * index));
    // The near record's lane counts only if the car ended the tick on that record's course type;
    // otherwise the old lane stays.
    if (course == m.u32(f + kRecord)) m.put8(c + kLane, m.u8(f + kRecord + 10));
    const i8 lane = sb(m, c + kLane);
    m.put32(c + kRoute, course == 0 ? 0 : lane < 3 ? 100 : lane < 6 ? 101 : lane < 9 ? 102 : 103);
    if (course == 0 && m.u32(c + 388) != 0 && m.u32(c + 400) == m.u32(c + kPiece))
        m.put32(c + kPiece, call(0x44BDD0, {}));
    if (m.u32(c + kPiece) < m.u32(c + 400)) m.put32(c + kPiece, m.u32(c + 400));

    // 16, 17. Wall and attitude.
    m.put32(c + kFlagsA, m.u32(c + kFlagsA) & ~0x20000u);
    wall_504e70(c);
    if (course == 0) {
        // Below the limit at c + 768, with a class above 1, settle_46e4b0 is not called at all;
        // otherwise the tilt runs only when it returns 0.
        if ((m.f32(c + 768) < image_f32(0x628324) && m.u32(c + kClass) > 1) || !settle_46e4b0(c)) tilt_46e740(c);
    } else {
        tilt_46e740(c);
    }

    // 18. The radius ahead of a racer.
    if (racer_race) {
        const i8 countdown = sb(m, c + 3124);
        if (countdown > 0) {
            m.put8(c + 3124, static_cast<std::uint8_t>(countdown - 1));
        } else {
            const i32 at = m.i16(c + kIndexPos);
            const i32 last = static_cast<i32>(end_43d470(m.u32(c + kCourse)));
            const i32 k = t32((X87(speed) * X87(image_f32(0x6282B8))).value, static_cast<i32>(0x80000000u));
            // Near the end there is no room for points ahead: with 100 sections, 98 takes the
            // fixed radius and 97 does not.
            if (last < at + 3 || (m.u32(c + kCourse) == 1 && (at < 10 || at > 170))) {
                m.putf(c + 2996, image_f32(0x5B436C));
            } else if (k == 1) {
                m.putf(c + 2996, m.f32(c + kLateral));
                const float bend = bend_46f2f0(m.f32(c + kLateral));
                m.putf(c + kFactor0, bend);
                m.putf(c + kFactor1, bend);
            } else if (k != 0) {
                ScratchBlock three(*this, 160);
                const u32 t = three.at;
                if (three_points(c, m.u32(c + 560), static_cast<u32>(k), t, t + 16, t + 112, t + 128, t + 144) != 0) {
                    const float radius = driving::othcar_calc_r_alt_46f190(vec(t + 112), vec(t + 128), vec(t + 144));
                    m.putf(c + 2996, radius);
                    m.putf(c + kFactor0, bend_46f2f0(m.f32(c + kLateral)));
                    m.putf(c + kFactor1, bend_46f2f0(radius));
                    // The next eight ticks just count this down, so the three points are taken
                    // again on the ninth. A failed three_points leaves the count at 0 and is tried
                    // again on the next tick.
                    m.put8(c + 3124, 8);
                }
            }
        }
    }

    // 19, 20. The radius at the car and the forward lean.
    radius_479670(c);
    if ((m.u8(c + 752) & 2u) != 0) {
        m.putf(c + 3364, 0.0f);
    } else if (speed >= image_f32(0x5B4404)) {
        X87 g = xabs(X87(m.i16(c + 3380)) * X87(image_f32(0x628258)));
        if (g > X87(image_f32(0x628138))) g = X87(image_f32(0x628138));
        // The lean follows its target by a limited step in either direction, so a sudden change is
        // spread over several ticks. Below the speed bound the old lean is left as it is.
        X87 step = g * X87(image_f32(0x5B441C)) - X87(m.f32(c + 3364));
        if (step < X87(image_f32(0x599428))) step = X87(image_f32(0x599428));
        if (step > X87(image_f32(0x6281C0))) step = X87(image_f32(0x6281C0));
        X87 lean = X87(m.f32(c + 3364)) + step;
        if (lean < X87(0.0f)) lean = X87(0.0f);
        if (lean > X87(image_f32(0x5B005C))) lean = X87(image_f32(0x5B005C));
        m.putf(c + 3364, lean.stored());
    }
    return 1;
}

}  // namespace velora::platform::traffic_module
