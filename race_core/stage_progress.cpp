/*
 * Derives per-car course values and keeps them in the car's work bytes: a signed turning radius, a
 * running progress count and a ring of position samples. The radius comes from three course points
 * in the x-z plane and is refreshed only at intervals. Progress adds an offset to the car's
 * section number, and the offset moves by a stage length whenever the section number jumps at a
 * boundary. The sample writer copies the low and high bytes of that progress, so it sees whatever
 * the last progress update stored.
 */
#include "race_core/stage_progress.h"

#include <cmath>

#include "bridge/x87.h"
#include "race_core/car_math.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using namespace car_math;

constexpr float kStraight = 100000.0f;
constexpr float kFlat = 9.9999997e-06f;

CourseProbe point(const float (&p)[3]) { return {p[0], p[1], p[2]}; }

}  // namespace VLR_UNITY_ID
}  // namespace

// The sign tells the side of the turn. In (x, z), P0 (0, 0), P1 (1, 1) and P2 (2, 0) give a cross
// product of -2 over lengths of √2 each, so -1, with chord 4; with P1 at (1, -1) the ratio is +1.
float r043_othcar_ratio(CourseProbe p0, CourseProbe p1, CourseProbe p2, float& chord) {
    const float ax = p0.x - p1.x, az = p0.z - p1.z;
    const float bx = p2.x - p1.x, bz = p2.z - p1.z;
    const X87 c = X87(az) * X87(bx) - X87(bz) * X87(ax);
    const X87 lb = x87_sqrt(X87(bz * bz + bx * bx));
    const X87 la = x87_sqrt(X87(az * az + ax * ax));
    const float cz = p2.z - p0.z, cx = p2.x - p0.x;
    chord = cz * cz + cx * cx;
    return (c / (la * lb)).stored();
}

// Chord 4 and ratio -1 give 2 / -1 * 0.5 = -1, so the radius keeps the sign of the ratio.
float r043_radius_from_ratio(float chord, float ratio) {
    return ((x87_sqrt(X87(chord)) / X87(ratio)) * X87(0.5f)).stored();
}

float othcar_calc_r_46f040(CourseProbe p0, CourseProbe p1, CourseProbe p2) {
    using namespace VLR_UNITY_ID;
    float chord = 0.0f;
    const float ratio = r043_othcar_ratio(p0, p1, p2, chord);
    // A ratio of exactly 0 takes the negative limit. Radii from larger ratios are not capped here,
    // unlike in the variant below.
    if (std::fabs(ratio) < kFlat) return ratio > 0.0f ? kStraight : -kStraight;
    return r043_radius_from_ratio(chord, ratio);
}

float othcar_calc_r_alt_46f190(CourseProbe p0, CourseProbe p1, CourseProbe p2) {
    using namespace VLR_UNITY_ID;
    float chord = 0.0f;
    const float ratio = r043_othcar_ratio(p0, p1, p2, chord);
    if (std::fabs(ratio) < kFlat) return kStraight;
    const float r = r043_radius_from_ratio(chord, ratio);
    // Nearly straight turns to either side become +kStraight, so the sign survives only within the
    // limit.
    return std::fabs(r) > kStraight ? kStraight : r;
}

void othcar_get_r_479670(Bytes car, const PcOthcarGetRInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(2904);
    // A fresh radius sets 4, so the next four calls only count down and the fifth computes again.
    const std::int8_t countdown = i8(car, 2898);  // 1
    if (countdown > 0) {
        put8(car, 2898, static_cast<std::uint8_t>(countdown - 1));
        return;
    }
    const std::int32_t section = car.i16(100);  // 2
    const u32 kind = car.u32(92);
    // Stores the straight value without starting the countdown, so the test is made again on the
    // next call. With last_section 102, section 100 already counts as too near the end.
    if (section + 3 > std::int32_t{inputs.last_section} || (kind != 0 && (section < 10 || section > 170))) {
        car.putf(2900, kStraight);
        return;
    }
    // If a selector fails, the old radius stays and the next call tries again. b2 and b44 must
    // equal 1, while the others need only bit 0.
    if (inputs.b2 == 1 && inputs.b44 == 1 && (inputs.b3 & 1) && (inputs.b45 & 1) && (inputs.b4 & 1)) {  // 3
        const bool bounded = inputs.b46 == 1 && (car.u32(4) & (1u << 5)) != 0;
        const CourseProbe p0 = point(inputs.p0), p1 = point(inputs.p1), p2 = point(inputs.p2);
        car.putf(2900, bounded ? othcar_calc_r_alt_46f190(p0, p1, p2) : othcar_calc_r_46f040(p0, p1, p2));
        put8(car, 2898, 4);
    }
}

void car_calc_current_stage_progress_4a2130(Bytes car, const PcStageProgressInputs& inputs,
                                            PcStageProgressHistory& history) {
    using namespace VLR_UNITY_ID;
    car.require(612);
    // The 16-bit sums wrap in unsigned arithmetic, as the game's words do.
    const u32 d = car.u16(100);
    u32 e = car.u16(606);
    const u32 c = car.u16(608);
    // Signed change since the stored progress; a large jump either way marks a boundary.
    const auto f = static_cast<std::int16_t>(static_cast<std::uint16_t>(d + e - c));
    const u32 kind = car.u32(92);
    bool wrapped = false;
    if (kind == 0 || kind == 1) {  // 1
        const u32 g = kind == 0 ? inputs.length_b : inputs.length_a;
        const u32 h = kind == 0 ? inputs.length_a : inputs.length_b;
        const auto half_g = static_cast<std::int16_t>(static_cast<std::int16_t>(g) / 2);
        const auto half_h = static_cast<std::int16_t>(h >> 1);
        // With g 200, stored progress 200, offset 0 and section 0, the change is -200, below -100.
        // The offset becomes 201 and so does the progress.
        if (g != 0 && f < -std::int32_t{half_g}) {  // 2
            // A corrected sum still below the stored progress leaves all three words untouched.
            if (static_cast<std::uint16_t>(e + g + d + 1) < c) return;
            e = e + g + 1;
            wrapped = true;
        } else if (h != 0 && half_h < f) {  // 3
            if (static_cast<std::uint16_t>(d + e - h - 1) < c) return;
            e = e - h - 1;
            wrapped = true;
        }
    }
    put16(car, 610, static_cast<std::uint16_t>(c));  // 4
    const auto progress = static_cast<std::uint16_t>(d + e);
    put16(car, 608, progress);
    if (!wrapped) return;
    put16(car, 606, static_cast<std::uint16_t>(e));
    // Only boundary crossings are recorded, and those after the thirtieth are dropped.
    if ((car.u32(4) & 1) != 0 && ((inputs.record_a | inputs.record_b) & 1) != 0 && history.count < 30) {  // 5
        history.offsets[history.count] = static_cast<std::int16_t>(static_cast<std::uint16_t>(e));
        history.progress[history.count] = static_cast<std::int16_t>(progress);
        ++history.count;
    }
}

void car_calc_total_cs_len_455f50(Bytes car, Bytes table, std::uint32_t sample) {
    using namespace VLR_UNITY_ID;
    car.require(612);
    table.require(2304);
    // Sample 64 overwrites the entry of sample 0; the full number kept in word 0 tells them apart.
    const Bytes entry = table.sub(36 * static_cast<std::size_t>(sample % 64), 36);
    entry.put32(0, sample);
    const float x = car.f32(20), z = car.f32(28);
    entry.putf(4, x);
    entry.putf(8, z);
    entry.putf(12, x - car.f32(364));
    entry.putf(16, z - car.f32(372));
    entry.putf(20, static_cast<float>(car.u16(46)));
    entry.putf(24, static_cast<float>(std::int32_t{car.i16(46)} - std::int32_t{car.i16(382)}));
    put8(entry, 28, static_cast<std::uint8_t>((car.u32(4) >> 18) & 1));
    put8(entry, 29, 0);
    put8(entry, 30, 0);
    put8(entry, 31, 0);
    put8(entry, 32, car_math::u8(car, 16));
    put8(entry, 33, car_math::u8(car, 608));
    put8(entry, 34, car_math::u8(car, 609));
    // Keeps the low two bits of the word at 92 in the top of the byte: 1 gives 64, 3 gives 192 and
    // 4 gives 0.
    put8(entry, 35, static_cast<std::uint8_t>(car.u32(92) * 64));
}

}  // namespace velora::driving
