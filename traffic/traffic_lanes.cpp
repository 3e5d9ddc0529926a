// The course-lane helpers every driving routine uses: lane-table points,
// the preloaded tables, the distance from a lane line, the sideways shift,
// the bend term, course sampling and stepping, and the pose of a new car.
#include <cmath>
#include <cstring>

#include "bridge/pc_matrix_stack.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {

// Each lane table opens with this 16-bit mark, and the lookups that test it treat a table without
// it as missing.
constexpr std::uint16_t kLaneMagic = 0x4F53;
// A table is a 4-byte header followed by 6-byte points, so 1804 bytes hold 300 points. A set is 12
// tables, 12 * 1804 = 21648.
constexpr u32 kBranchTables = 0x80A670, kBranchTableBytes = 1804, kBranchSetBytes = 21648;
// Here a table has room for 690 points, and a set is 6 tables, 6 * 4144 = 24864.
constexpr u32 kMainTables = 0x804480, kMainTableBytes = 4144, kMainSetBytes = 24864;
constexpr u32 kPreloaded = 0x800DA8;
constexpr u32 kScaleS = 0x62818C, kScaleL = 0x5A29EC;
constexpr u32 kSpeedClear = 0x5B4378, kSpeedSet = 0x5B437C;
constexpr u32 kSmallThreshold = 0x6281F0;
constexpr u32 kBendLimit = 0x6281A8, kBendFactor = 0x599438;
constexpr u32 kNegativeUnit = 0x6280C4, kPositiveUnit = 0x62806C;
constexpr u32 kNoLine = 0x59943C;

constexpr u32 kBranchMatrix = 0x44BED0;
constexpr u32 kCourseSample = 0x43E570;
constexpr u32 kCurrentPiece = 0x44BDD0, kStageOf = 0x44C940, kStageLimit = 0x44BE00;
constexpr u32 kFarStage = 0x44BE50, kRouteOf = 0x451350;

namespace pos = rec::probe;

using Scratch = ScratchBlock;

// The raw point's three components scaled as the game does: S first, then L.
float scaled(float raw, float s, float l) {
    // Storing the first product in a float rounds it before the second multiply. Folding s * l
    // into one factor can change the last bit of the result.
    const float p = raw * s;
    return p * l;
}

// Bits 0..14 as a signed 15-bit value.
std::int32_t y15(std::uint16_t w) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(w << 1)) >> 1; }
// Bits 0..11 as a signed 12-bit value.
std::int32_t y12(std::uint16_t w) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(w << 4)) >> 4; }

void put_probe(PcRaceMemory& m, u32 at, const CourseProbe& v) {
    m.putf(at, v.x);
    m.putf(at + 4, v.y);
    m.putf(at + 8, v.z);
}

// Copies whole 32-bit words, so n should be a multiple of four. Floats pass through as raw bits.
void copy_bytes(PcRaceMemory& m, u32 dst, u32 src, u32 n) {
    for (u32 i = 0; i < n; i += 4) m.put32(dst + i, m.u32(src + i));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Unpacks a 6-byte point into 20 bytes at out: x, y, z, a speed float and a zero word. The record
// keeps x and z first; the third word holds y in its low 15 bits and the speed flag in bit 15. For
// example, 0xFFFF gives a raw y of -1 with the flag set.
void T::decode_46ffc0(u32 p, u32 out) {
    using namespace VLR_UNITY_ID;
    const float s = image_f32(kScaleS), l = image_f32(kScaleL);
    const std::uint16_t w = memory->u16(p + 4);
    memory->putf(out, scaled(static_cast<float>(memory->i16(p)), s, l));
    memory->putf(out + 4, scaled(static_cast<float>(y15(w)), s, l));
    memory->putf(out + 8, scaled(static_cast<float>(memory->i16(p + 2)), s, l));
    memory->put32(out + 16, 0);
    memory->putf(out + 12, image_f32((w & 0x8000u) != 0 ? kSpeedSet : kSpeedClear));
}

// Returns the top three bits of the point's third word, 0 to 7, or 255 when the lookup is refused.
// These tables pack that word differently from decode_46ffc0: y in bits 0 to 11, a refusal bit at
// 12 and the result in 13 to 15. So 0x6FFF gives a raw y of -1 and returns 3. Passing 0 for out
// asks for the result alone.
u32 T::preload_lane_476280(u32 skip, u32 k, u32 index, u32 out) {
    using namespace VLR_UNITY_ID;
    if (skip != 0 || k > 1) return 255;
    const u32 table = kPreloaded + k * kMainTableBytes;
    // The halfword after the mark is the point count. The index is unsigned, so a sign-extended
    // negative one fails this test too.
    if (memory->u16(table) != kLaneMagic || index >= memory->u16(table + 2)) return 255;
    const u32 p = table + 4 + 6 * index;
    const std::uint16_t w = memory->u16(p + 4);
    if ((w & 0x1000u) != 0) return 255;
    if (out != 0) {
        const float s = image_f32(kScaleS), l = image_f32(kScaleL);
        memory->putf(out, scaled(static_cast<float>(memory->i16(p)), s, l));
        memory->putf(out + 4, scaled(static_cast<float>(y12(w)), s, l));
        memory->putf(out + 8, scaled(static_cast<float>(memory->i16(p + 2)), s, l));
        memory->putf(out + 12, image_f32(kSpeedClear));
        memory->put32(out + 16, 0);
    }
    return static_cast<u32>(w >> 13);
}

// Compares the packed points without decoding them. The mask drops bit 15, so points that differ
// only in the speed flag count as the same. The caller must pass real tables and an index that
// lies inside both.
u32 T::same_point(u32 a, u32 b, u32 index) {
    const u32 pa = a + 4 + 6 * index, pb = b + 4 + 6 * index;
    return memory->u16(pa) == memory->u16(pb) && memory->u16(pa + 2) == memory->u16(pb + 2) &&
                   ((memory->u16(pa + 4) ^ memory->u16(pb + 4)) & 0x7FFFu) == 0
               ? 1
               : 0;
}

// Gives the signed distance in the x-z plane from pt to the line through points index and index +
// 1. With A at (0, 0), B at (0, 10) and pt at (3, 5), cross is 30 and the length 10, so the result
// is -3. Every refusal returns the kNoLine value, which callers must tell apart from a distance.
float T::lane_offset_479ba0(u32 p, u32 pt, u32 set, u32 lane) {
    using namespace VLR_UNITY_ID;
    Scratch block(*this, 48);
    const u32 a = block.at, b = block.at + 20;
    const u32 m = call(kBranchMatrix, {memory->u32(p + pos::kCourseType)});
    PushedMatrix pushed(*this, m);
    const float none = image_f32(kNoLine);
    u32 table = 0;
    if (memory->u32(p + pos::kCourseType) != 0)
        table = kBranchTables + set * kBranchSetBytes + lane * kBranchTableBytes;
    else if (lane < 6)
        table = kMainTables + set * kMainSetBytes + lane * kMainTableBytes;
    if (table == 0 || memory->u16(table) != kLaneMagic) return none;
    const u32 index = static_cast<u32>(static_cast<std::int32_t>(memory->i16(p + pos::kPosition)));
    const float threshold = image_f32(kSmallThreshold);
    for (u32 k = 0; k < 2; ++k) {
        const u32 out = k == 0 ? a : b;
        decode_46ffc0(table + 4 + 6 * (index + k), out);
        // Written as a negated greater-than so that a NaN is refused as well.
        if (!(memory->f32(out + 12) > threshold)) return none;
        // The transform overwrites x, y and z only; the speed float behind them stays as decoded.
        put_probe(*memory, out, driving::pc_matrix_point(context->matrices, vec(out)));
    }
    const CourseProbe A = vec(a), B = vec(b), P = vec(pt);
    const float dx = B.x - A.x, dz = B.z - A.z;
    const float sum = dx * dx + dz * dz;
    const X87 len = driving::x87_sqrt(X87(sum));
    // Two points with the same x and z have no direction, so this returns before the division by
    // the length.
    if (!(len.value > 0.0)) return none;
    const float cross = dz * (P.x - A.x) - dx * (P.z - A.z);
    return -(X87(cross) / len).stored();
}

// Moves p sideways by x, at right angles to the line from p to a sampled lane point. The road, row
// and index of that sample come from car, but its lane comes from cpos. If there is no usable
// sample, p stays where it is.
void T::shift_474e70(u32 p, u32 car, u32 cpos, float x) {
    using namespace VLR_UNITY_ID;
    if (std::fabs(x) < image_f32(kSmallThreshold)) return;
    Scratch block(*this, 48);
    const u32 s = block.at, n = block.at + 32;
    if (sample_470120(memory->u32(car + rec::car::kCourseType), memory->u8(car + 3360), memory->u8(cpos + pos::kLane),
                      static_cast<u32>(static_cast<std::int32_t>(memory->i16(car + rec::car::kPosition))), s) == 0)
        return;
    {
        const u32 m = call(kBranchMatrix, {memory->u32(cpos + pos::kCourseType)});
        PushedMatrix pushed(*this, m);
        put_probe(*memory, s, driving::pc_matrix_point(context->matrices, vec(s)));
    }
    const CourseProbe S = vec(s), P = vec(p);
    // Swapping the x and z differences and negating one turns the direction by a quarter. With P
    // at (0, 0) and S at (0, 10) this is (10, 0, 0), which points along x.
    put_probe(*memory, n, CourseProbe{S.z - P.z, 0.0f, P.x - S.x});
    // A zero result means there is no direction to scale, so the shift goes into the x component
    // instead.
    if (unit_40eeb0(n).value != 0.0)
        scale_40f050(n, n, x);
    else
        memory->putf(n, x);
    add_40ef10(n, p);
    // Only x and z are written back, so p keeps its height.
    memory->putf(p, memory->f32(n));
    memory->putf(p + 8, memory->f32(n + 8));
}

// The term is largest near zero and falls linearly to 0 at the limit. If the limit were 10 and the
// factor 0.5, x = 4 would give 3 times the positive unit and x = -4 would give 3 times the
// negative one. Zero takes the positive unit.
float T::bend_46f2f0(float x) {
    using namespace VLR_UNITY_ID;
    const float a = std::fabs(x);
    const float l = image_f32(kBendLimit);
    if (a > l) return 0.0f;
    const float sign = image_f32(x < 0.0f ? kNegativeUnit : kPositiveUnit);
    const float term = (l - a) * image_f32(kBendFactor);
    return sign * term;
}

// Samples the course at the car's position and then one and two steps further on. It walks a copy
// in pos_out, so the car's own position does not move. On a 0 return, points already written stay
// written.
u32 T::three_points(u32 car, u32 arg, u32 step, u32 pos_out, u32 sample_out, u32 p1, u32 p2, u32 p3) {
    using namespace VLR_UNITY_ID;
    copy_bytes(*memory, pos_out, car + rec::car::kProbe, 16);
    const u32 points[3] = {p1, p2, p3};
    for (u32 k = 0; k < 3; ++k) {
        if (call(kCourseSample, {sample_out, pos_out, arg}) == 0) return 0;
        copy_bytes(*memory, points[k], sample_out + 8, 12);
        // There is no step after the third sample, so pos_out ends on the third point: from index
        // 100 with step 5 on one road, it ends at 110.
        if (k < 2 && advance_46fe70(pos_out, static_cast<std::int32_t>(step)) == 0) return 0;
    }
    return 1;
}

u32 T::lan_pair_4780d0(u32 a, u32 b, u32 out) {
    const std::int32_t q = diff_46f990(a + rec::car::kProbe, b + rec::car::kProbe);
    // The difference is stored before any test, so out is filled whichever value is returned.
    memory->put32(out, static_cast<u32>(q));
    const std::int32_t e = static_cast<std::int32_t>(end_43d470(memory->u32(b + rec::car::kCourseType)));
    if (q < -2 || q > 60) return 0;
    if (memory->u32(b + rec::car::kCourseType) == 0) return 2;
    const std::int32_t index = memory->i16(b + rec::car::kPosition);
    // Near either end of the branch road the route is not compared. With e = 300, only indices 61
    // to 249 go on to the stage and route test.
    if (index <= 60 || index >= e - 50) return 2;
    const u32 route = memory->u32(b + rec::car::kBranch);
    if (memory->u32(a + rec::car::kStageKey) == memory->u32(b + rec::car::kStageKey) && (route == 100 || route == 101) &&
        route == memory->u32(a + rec::car::kBranch))
        return 1;
    return 0;
}

// Moves the position at p along its road and, past the last index, onto the other kind of road.
// Even when it returns 0 after a crossing, the course type and index at p have already changed.
u32 T::advance_46fe70(u32 p, std::int32_t steps) {
    using namespace VLR_UNITY_ID;
    const u32 e = end_43d470(memory->u32(p + pos::kCourseType));
    std::uint16_t index = static_cast<std::uint16_t>(memory->u16(p + pos::kPosition) + static_cast<u32>(steps));
    // A sum with bit 15 set is read as negative and held at 0, so stepping back from index 3 by 5
    // stops at the start of the same road.
    if ((index & 0x8000u) != 0) index = 0;
    if (static_cast<std::int32_t>(e) >= static_cast<std::int16_t>(index)) {
        memory->put16(p + pos::kPosition, index);
        return 1;
    }
    // Index e is the last one on the road, so the next road starts at e + 1. With e = 299, moving
    // from 297 by 5 gives 302 and carries 2.
    const std::uint16_t carried = static_cast<std::uint16_t>(index - e - 1);
    const u32 piece = call(kCurrentPiece, {});
    const std::int8_t f = static_cast<std::int8_t>(call(kStageOf, {piece}));
    const std::int8_t g = static_cast<std::int8_t>(call(kStageLimit, {}));
    const std::uint8_t lane = memory->u8(p + pos::kLane);
    if (memory->u32(p + pos::kCourseType) == 0) {
        memory->put32(p + pos::kCourseType, 1);
        if (lane > 5) memory->put8(p + pos::kLane, static_cast<std::uint8_t>(lane - 6));
        memory->put16(p + pos::kPosition, carried);
        return g >= f ? 1 : 0;
    }
    memory->put32(p + pos::kCourseType, 0);
    const u32 h = call(kFarStage, {0});
    // The old stage key must be read here, before the current piece replaces it below.
    const u32 t = call(kStageOf, {memory->u32(p + pos::kStageKey)});
    const u32 w = call(kRouteOf, {t});
    memory->put32(p + pos::kStageKey, call(kCurrentPiece, {}));
    memory->put16(p + pos::kPosition, carried);
    // A lane on the side of the fork not taken leaves the road; its index is carried all the same.
    std::int32_t next = -1;
    // With w at 0, lanes 0 to 2 become 3 to 5 and lanes 6 to 8 become 0 to 2. With w at 1, lanes 3
    // to 5 become 0 to 2 and lanes 9 to 11 become 3 to 5. Lane 7 thus becomes 1 when w is 0 and
    // has no successor when w is 1.
    if (lane <= 2 && w == 0) next = lane + 3;
    else if (lane >= 3 && lane <= 5 && w == 1) next = lane - 3;
    else if (lane >= 6 && lane <= 8 && w == 0) next = lane - 6;
    else if (lane >= 9 && lane <= 11 && w == 1) next = lane - 6;
    if (next < 0) return 0;
    memory->put8(p + pos::kLane, static_cast<std::uint8_t>(next));
    return h;
}

u32 T::sample_470120(u32 branch, u32 row, u32 lane, u32 index, u32 out) {
    using namespace VLR_UNITY_ID;
    // The branch road has twelve lanes to a row of tables and the main road
    // six: a lane past them (the 255 of a refused lane choice) names no
    // table, and gives 0 without reading one, as a missing table does.
    const u32 lanes = branch != 0 ? 12 : 6;
    if (lane >= lanes) return 0;
    const u32 table = branch != 0 ? kBranchTables + kBranchTableBytes * (lane + lanes * row)
                                  : kMainTables + kMainTableBytes * (lane + lanes * row);
    if (memory->u16(table) != kLaneMagic) return 0;
    decode_46ffc0(table + 4 + 6 * index, out);
    // The point is decoded before this test, so out is filled even when its speed is too low and
    // the result is 0.
    return image_f32(kSmallThreshold) < memory->f32(out + 12) ? 1 : 0;
}

// Builds a pose from the point at p and the next one along the course, both from row 0. The three
// outputs are written only after both samples succeed, and p itself is not changed.
u32 T::place_pose_470240(u32 p, u32 position_out, u32 angles_out, u32 speed_out) {
    using namespace VLR_UNITY_ID;
    Scratch block(*this, 96);
    const u32 first = block.at, second = block.at + 20, copy = block.at + 40, d = block.at + 56;
    const auto lane_of = [&](u32 at) { return static_cast<u32>(memory->u8(at + pos::kLane)); };
    const auto index_of = [&](u32 at) { return static_cast<u32>(static_cast<std::int32_t>(memory->i16(at + pos::kPosition))); };
    if (sample_470120(memory->u32(p + pos::kCourseType), 0, lane_of(p), index_of(p), first) == 0) return 0;
    copy_bytes(*memory, copy, p, 16);
    // The step's result is dropped; the sample that follows decides whether there is a second
    // point.
    advance_46fe70(copy, 1);
    if ((sample_470120(memory->u32(copy + pos::kCourseType), 0, lane_of(copy), index_of(copy), second) & 1u) == 0)
        return 0;
    {
        const u32 m = call(kBranchMatrix, {memory->u32(p + pos::kCourseType)});
        PushedMatrix pushed(*this, m);
        put_probe(*memory, first, driving::pc_matrix_point(context->matrices, vec(first)));
        // If the step crossed onto the other kind of road, the second point needs that road's
        // matrix. The first point must be transformed before this load replaces its own.
        if (memory->u32(copy + pos::kCourseType) != memory->u32(p + pos::kCourseType)) {
            const u32 other = call(kBranchMatrix, {memory->u32(copy + pos::kCourseType)});
            driving::pc_matrix_load(context->matrices, memory->bytes(other, 64));
        }
        put_probe(*memory, second, driving::pc_matrix_point(context->matrices, vec(second)));
    }
    sub_40efa0(d, first, second);
    angles_449800(angles_out, d);
    copy_bytes(*memory, position_out, first, 12);
    memory->put32(speed_out, memory->u32(first + 12));
    return 1;
}

// Turns a fixed vector along z by the y angle and then the x angle, and scales it by speed.
// Starting from the identity keeps the caller's current matrix out of the result.
void T::velocity_46d060(u32 angles, u32 out, float speed) {
    using namespace VLR_UNITY_ID;
    Scratch block(*this, 16);
    driving::pc_matrix_push(context->matrices);
    try {
        driving::pc_matrix_identity(context->matrices);
        driving::pc_matrix_rotate_y(context->matrices, memory->f32(angles + 4));
        driving::pc_matrix_rotate_x(context->matrices, memory->f32(angles));
        put_probe(*memory, block.at,
                  driving::pc_matrix_vector(context->matrices, CourseProbe{0.0f, 0.0f, image_f32(kNegativeUnit)}));
    } catch (...) {
        // The pop is repeated here so that an exception leaves the matrix stack at the depth it
        // had on entry.
        driving::pc_matrix_pop(context->matrices);
        throw;
    }
    driving::pc_matrix_pop(context->matrices);
    scale_40f050(out, block.at, speed);
}

}  // namespace velora::platform::traffic_module
