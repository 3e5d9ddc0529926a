/*
 * Measures where a car stands across its road section and turns that into a lane from 0 to 5, kept
 * in car byte 3122. get_road_ofs_4a4010 leads: it refreshes the section cached in the car block,
 * writes signed distances to the section's edges, then takes the lane from an edge case, the split
 * window side test or the classifier. The steps share state through fixed offsets in the car
 * block, so the distance at 616 must be written before road_lane_classify_47b890 handles a player
 * car. Separate functions blend a lane value, decode a sample and locate road tables.
 */
#include "race_core/road_lanes.h"

#include <cstring>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/course_probe.h"
#include "bridge/x87.h"
#include "race/road_stage_gate.h"
#include "race_core/car_math.h"
#include "vehicle/wall_response.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using namespace car_math;

constexpr std::uint16_t kSampleMagic = 0x4F53;
constexpr float kEpsilon = 1.1920929e-07f;
constexpr std::size_t kSection = 4188;  // the cached road section, 88 bytes
constexpr std::size_t kCachedCopy = 4288;
constexpr std::size_t kCachedKey = 4304;

struct Sample {
    float x = 0.0f;
    float z = 0.0f;
    bool flag = false;
};

// The first factor is 1/4096, so raw 4096 gives 1000.0 and raw -2048 gives -500.0.
float coordinate(std::int32_t v) { return static_cast<float>(v) * 0.00024414063f * 1000.0f; }

// Samples follow a 4-byte header, so index 10 starts at byte 64. The top bit of byte 5 is the
// flag; the rest of that byte belongs to the height, which is not read here.
Sample read_sample(Bytes block, std::uint16_t index) {
    const Bytes s = block.sub(4 + 6 * static_cast<std::size_t>(index), 6);
    return {coordinate(s.i16(0)), coordinate(s.i16(2)), (car_math::u8(s, 5) & 0x80) != 0};
}

bool has_magic(Bytes block) { return block.size >= 4 && block.u16(0) == kSampleMagic; }

Bytes sample_block(const PcRoadSampleTables& samples, bool second, std::int8_t row, const char* text) {
    if (row < 0) throw std::out_of_range(text);
    const auto r = static_cast<std::size_t>(row);
    if (second) {
        if (r >= samples.branch.size()) throw std::out_of_range(text);
        return samples.branch[r];
    }
    if (r >= samples.main.size()) throw std::out_of_range(text);
    return samples.main[r];
}

bool in_split_window(std::int32_t key, std::uint16_t section, std::uint16_t end) {
    return road_stage_window_44ddc0(key, section, end) != -1;
}

std::int32_t clamp_i(std::int32_t v, std::int32_t low, std::int32_t high) { return v < low ? low : v > high ? high : v; }

}  // namespace VLR_UNITY_ID
}  // namespace

PcRoadLaneInputs PcRoadLaneInputs::read(Bytes view) {
    using namespace VLR_UNITY_ID;
    view.require(20);
    PcRoadLaneInputs in;
    in.divisor = view.f32(0);
    in.lane_bits = car_math::u8(view, 4);
    in.stage_key = view.i32(8);
    in.stage_end = view.i32(12);
    in.window_switch = view.i32(16);
    return in;
}

// A hit needs the first word of inputs to be non-negative and equal to key, and car bytes 92-95,
// 100-101 and 104-107 to match the copy. Bytes 96-99 and 102-103 are not compared, so a change
// there alone keeps the cached section.
std::uint32_t refresh_cached_road_4a3f80(Bytes car, std::uint32_t key, PcGetRoadOfsInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(4308);
    const Bytes in = inputs.view();
    const std::int32_t b = in.i32(0);
    if (b >= 0) {  // 1
        if (car.u32(kCachedCopy) == car.u32(92) && car.i16(kCachedCopy + 8) == car.i16(100) &&
            car.u32(kCachedCopy + 12) == car.u32(104) && key == static_cast<u32>(b))
            return 1;
        // The key is dropped before the copy because an invalid new section still overwrites the
        // old one, and the stored key must not go on standing for it.
        car.put32(kCachedKey, 0xFFFFFFFFu);
    }
    std::memcpy(car.sub(kSection, PcGetRoadOfsInputs::kSectionBytes).data, inputs.bytes.data() + 5,
                PcGetRoadOfsInputs::kSectionBytes);  // 2: copied before the valid test, as the game does
    if ((inputs.bytes[4] & 1) == 0) return 0;  // 3
    car.put32(kCachedKey, key);
    copy(car, kCachedCopy, 92, 16);
    return 1;
}

void get_road_ofs_4a4010(Bytes car, PcGetRoadOfsInputs& inputs, Bytes road_matrix, const PcRoadSampleTables& samples) {
    using namespace VLR_UNITY_ID;
    car.require(4308);
    road_matrix.require(64);
    // Without a valid section the distances, the side code at 636 and the lane keep their earlier
    // values.
    if (refresh_cached_road_4a3f80(car, car.u32(448), inputs) == 0) return;  // 1
    const Bytes in = inputs.view();
    const PcRoadLaneInputs lane = PcRoadLaneInputs::read(in.sub(96, 20));
    const Bytes s = car.sub(kSection, PcGetRoadOfsInputs::kSectionBytes);
    const float cx = car.f32(20), cz = car.f32(28);
    const float p0x = s.f32(36), p0z = s.f32(44), p1x = s.f32(48), p1z = s.f32(56);
    const float p2x = s.f32(60), p2z = s.f32(68), p3x = s.f32(72), p3z = s.f32(80);
    const float rx = s.f32(8), rz = s.f32(16);

    const auto direction = [](float ax, float az, float bx, float bz, float& ox, float& oz) {
        pc_direction_xz(ax, az, bx, bz, Bytes(&ox, 4), Bytes(&oz, 4));
    };
    const float mid_ax = ((X87(p0x) + X87(p1x)) * X87(0.5f)).stored();  // 2
    const float mid_az = ((X87(p0z) + X87(p1z)) * X87(0.5f)).stored();
    const float mid_bx = ((X87(p2x) + X87(p3x)) * X87(0.5f)).stored();
    const float mid_bz = ((X87(p2z) + X87(p3z)) * X87(0.5f)).stored();
    float dx = 0.0f, dz = 0.0f;
    direction(mid_bx, mid_bz, mid_ax, mid_az, dx, dz);

    // The cross product gives the sideways offset from the reference point. The two dot products
    // below are negated, so they grow as the car moves along the axis past p1 and p3.
    car.putf(620, dx * (rz - cz) - dz * (rx - cx));  // 3
    car.putf(624, -(dx * (p1x - cx) + dz * (p1z - cz)));
    car.putf(628, -(dx * (p3x - cx) + dz * (p3z - cz)));

    float ex = 0.0f, ez = 0.0f, fx = 0.0f, fz = 0.0f;  // 4
    direction(p2x, p2z, p0x, p0z, ex, ez);
    direction(p3x, p3z, p1x, p1z, fx, fz);
    const float left = (p0z - cz) * ex - (p0x - cx) * ez;
    const float right = (p1z - cz) * fx - (p1x - cx) * fz;
    car.putf(616, left);
    car.putf(612, right);

    const u32 kind = car.u32(92);  // 5
    const u32 lane_kind = car.u32(96);
    const bool window = lane.window_switch != 0 &&
                        in_split_window(lane.stage_key, car.u16(100), static_cast<std::uint16_t>(lane.stage_end));
    const auto side_test = [&](std::int8_t row, std::int8_t alternate) {
        const CourseProbe p = pc_inverse_point(road_matrix, vec(car, 20));
        return road_side_test_479a70(p.x, p.z, car.sub(92, 16), row, alternate, samples);
    };
    // Right is tested first, so a car meeting both edge conditions gets side 2. The outer lane is
    // 5, or 2 when lane kind 100 limits the car to lanes 0 to 2; in a split window the sample test
    // replaces that choice.
    if (right > kEpsilon) {
        car.put32(636, 2);
        std::int32_t l = kind == 1 && lane_kind == 100 ? 2 : 5;
        if (window) l = side_test(2, 5) == 1 ? 2 : 5;
        put8(car, 3122, static_cast<std::uint8_t>(l));
    } else if (left < kEpsilon) {
        car.put32(636, 1);
        std::int32_t l = kind == 1 && lane_kind == 101 ? 3 : 0;
        if (window) l = side_test(0, 3) == 1 ? 0 : 3;
        put8(car, 3122, static_cast<std::uint8_t>(l));
    } else {
        car.put32(636, 0);
        if ((in.sub(116, 1).data[0] & 1) != 0) {
            (void)road_lane_classify_47b890(car, lane);
        } else {
            // Lanes are 4 units wide here: left 9.5 gives 2.375, cut to 2, and lane kind 101
            // shifts it to 5.
            const u32 l = static_cast<u32>(truncate_or((X87(left) * X87(0.25f)).value)) + (lane_kind == 101 ? 3u : 0u);
            put8(car, 3122, static_cast<std::uint8_t>(l));
        }
    }
    const std::int8_t cls = i8(car, 3122);  // 6
    if (cls < 0) put8(car, 3122, 0);
    else if (cls >= 6) put8(car, 3122, 5);
}

// The order of the checks settles the special cases: a current block without the magic or a
// flagged current sample gives 0, and only then does an alternate without the magic or with a flag
// give 1. Both rows are read at the same index, and a row outside its table throws.
std::uint32_t road_side_test_479a70(float x, float z, Bytes record, std::int8_t row, std::int8_t alternate_row,
                                    const PcRoadSampleTables& samples) {
    using namespace VLR_UNITY_ID;
    record.require(12);
    const bool second = record.u32(0) != 0;
    const Bytes block = sample_block(samples, second, row, "road current sample block");
    if (!has_magic(block)) return 0;
    const std::uint16_t index = record.u16(8);
    if ((index & 0x8000) != 0) throw std::out_of_range("negative road sample index");
    const Sample a = read_sample(block, index);
    if (a.flag) return 0;
    const Bytes other = sample_block(samples, second, alternate_row, "road alternate sample block");
    if (!has_magic(other)) return 1;
    const Sample b = read_sample(other, index);
    if (b.flag) return 1;
    const float da = (a.z - z) * (a.z - z) + (a.x - x) * (a.x - x);
    const float db = (b.z - z) * (b.z - z) + (b.x - x) * (b.x - x);
    // Squared distances suffice for comparing, and a tie goes to the current row.
    return da <= db ? 1 : 0;
}

void road_decode_sample_46ffc0(Bytes sample, Bytes out) {
    using namespace VLR_UNITY_ID;
    sample.require(6);
    out.require(20);
    const std::uint8_t high = car_math::u8(sample, 5);
    // The height is a 15-bit signed number: byte 4 plus the low seven bits of byte 5, with bit 14
    // as the sign. Raw 0x7FFF becomes 32767 - 32768 = -1.
    const auto raw = static_cast<std::uint16_t>(car_math::u8(sample, 4) | ((high & 0x7F) << 8));
    const std::int32_t height = (raw & 0x4000) != 0 ? std::int32_t{raw} - 0x8000 : std::int32_t{raw};
    out.putf(0, coordinate(sample.i16(0)));
    out.putf(4, coordinate(height));
    out.putf(8, coordinate(sample.i16(2)));
    const bool flag = (high & 0x80) != 0;
    put8(out, 12, 0);
    put8(out, 13, flag ? 60 : 40);
    put8(out, 14, flag ? 108 : 177);
    put8(out, 15, flag ? 192 : 63);
    out.put32(16, 0);
}

// The return value is the lane before clamping, so it can differ from byte 3122: a player car with
// kind 1, lane kind 100 and 13.0 at 616 returns 3 but stores 2.
std::int32_t road_lane_classify_47b890(Bytes car, const PcRoadLaneInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(3124);
    const u32 kind = car.u32(92);
    const u32 lane_kind = car.u32(96);
    const bool player = (car.u32(4) & 1) != 0;
    std::int32_t r;
    if (player && kind == 1) {  // 1
        r = static_cast<std::int32_t>(static_cast<u32>(truncate_or((X87(car.f32(616)) * X87(0.25f)).value)) +
                                      (lane_kind == 101 ? 3u : 0u));
        std::int32_t l = clamp_i(r, 0, 5);
        l = lane_kind == 100 ? clamp_i(l, 0, 2) : clamp_i(l, 3, 5);
        put8(car, 3122, static_cast<std::uint8_t>(l));
        return r;
    }
    if (player) {  // 2
        // The limits 1 and 4 also keep a zero divisor out of the division. Bits 4 and 5 of
        // lane_bits add one lane each, so 10.0 / 2.5 with both set gives 6, which step 4 then
        // clamps.
        float divisor = inputs.divisor;
        if (divisor < 1.0f) divisor = 1.0f;
        if (divisor > 4.0f) divisor = 4.0f;
        const u32 bits = inputs.lane_bits;
        r = static_cast<std::int32_t>(static_cast<u32>(truncate_or((X87(car.f32(616)) / X87(divisor)).value)) +
                                      ((bits >> 5) & 1) + ((bits >> 4) & 1));
        put8(car, 3123, inputs.lane_bits);
    } else {  // 3
        // A quarter of the float at 2824 shifts the lane in byte 102, and the half rounds positive
        // sums: -4.0 with lane 3 gives 2.5, cut to 2.
        r = truncate_or(
            (X87(car.f32(2824)) * X87(0.25f) + X87(std::int32_t{car_math::u8(car, 102)}) + X87(0.5f)).value);
    }
    std::int32_t l = clamp_i(r, 0, 5);  // 4
    if (kind != 0) {
        l = lane_kind == 100 ? clamp_i(l, 0, 2) : clamp_i(l, 3, 5);
    } else if (inputs.window_switch != 0 &&
               in_split_window(inputs.stage_key, car.u16(100), static_cast<std::uint16_t>(inputs.stage_end))) {
        // With kind 0 the lane kind is not consulted, so byte 102 decides which half of the split
        // road applies.
        l = car_math::u8(car, 102) <= 2 ? clamp_i(l, 0, 2) : clamp_i(l, 3, 5);
    }
    put8(car, 3122, static_cast<std::uint8_t>(l));
    return r;
}

void calc_ofs_left_lane_4a45f0(Bytes car, const PcLaneOffsetInputs& inputs) {
    using namespace VLR_UNITY_ID;
    car.require(504);
    if (inputs.selector == -1) {
        car.putf(88, 1.0f);
        return;
    }
    const CourseProbe c = vec(car, 20);
    X87 best(0.0f);
    std::size_t pick = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const CourseProbe d = sub_vec_x87({inputs.points[i][0], inputs.points[i][1], inputs.points[i][2]}, c);
        X87 length = x87_length3(d.x, d.y, d.z);
        if (i == 0) {
            // Only the first length is capped, and a later point must be strictly nearer to win.
            // Ties therefore keep the lower index, and if all four lie beyond the cap the first is
            // used.
            if (length > X87(100000.0f)) length = X87(100000.0f);
            best = length;
        } else if (length < best) {
            best = length;
            pick = i;
        }
    }
    float value = inputs.values[pick];
    // Below 201 the value moves 40 percent of the way from the old one, so 1.0 heading for 2.0
    // stores 1.4; otherwise it is stored outright.
    if (car.i32(500) < 201) {
        const X87 old(car.f32(88));
        value = (old + (X87(value) - old) * X87(0.4f)).stored();
    }
    car.putf(88, value);
}

std::int32_t road_stage_window_44ddc0(std::int32_t stage_key, std::uint16_t section, std::uint16_t stage_end) {
    if (stage_key == 28) return section >= 96 && section <= 574 ? 1275 : -1;
    if (stage_key == 58) {
        // This mirrors the 96 to 574 window from the stage end: an end of 1000 gives 427 to 905.
        // The subtraction wraps at 16 bits, so an end of 500 gives low 65463 and high 405, and no
        // section matches.
        const auto low = static_cast<std::uint16_t>(stage_end - 573u);
        const auto high = static_cast<std::uint16_t>(stage_end - 95u);
        return section >= low && section <= high ? 1275 : -1;
    }
    return -1;
}

PcRoadTableChoice road_table_choice_4700d0(std::uint32_t kind, std::int32_t a, std::int32_t b) {
    PcRoadTableChoice choice;
    if (kind != 0) {
        if (a < 0 || b < 0) return choice;
        // Each a spans 12 entries of 1804 bytes: a 2 and b 3 give index 27 and offset 48708. An
        // index of 2^31 or more is rejected, with index filled in but found left false.
        choice.index = std::int64_t{a} * 12 + b;
        if (choice.index >= (std::int64_t{1} << 31)) return choice;
        choice.found = true;
        choice.second_set = true;
        choice.offset = static_cast<std::uint64_t>(choice.index) * 1804;
        return choice;
    }
    if (a < 0 || b < 0 || b > 5) return choice;
    // Six entries of 4144 bytes per a, hence the limit on b: a 2 and b 3 give index 15 and offset
    // 62160.
    choice.index = std::int64_t{a} * 6 + b;
    choice.found = true;
    choice.offset = static_cast<std::uint64_t>(choice.index) * 4144;
    return choice;
}

}  // namespace velora::driving

namespace velora::platform {

// A result of 0 means either outside the window or a value that was itself 0.
std::uint32_t road_stage_gate_44f0f0(int stage_key, std::uint16_t section, std::uint16_t stage_end,
                                     std::uint32_t value) {
    return driving::road_stage_window_44ddc0(stage_key, section, stage_end) != -1 ? value : 0;
}

}  // namespace velora::platform
