/*
 * Turns a car's position and the road info record of its place into progress along the course,
 * side offsets and a crossing ratio. The main functions come in two forms: one takes finished road
 * info, the other looks it up through the context first and then calls or repeats the first form's
 * work. Without road info, progress is 0 and the side offsets are fixed defaults. Float and double
 * steps are mixed on purpose of the results' exact bits, so changing a type or a summing order can
 * change them.
 */
#include "vehicle/route_progress.h"

#include <array>
#include <cmath>

#include "bridge/checked_convert.h"
#include "vehicle/wall_response.h"

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kPosition = 0x14;
constexpr std::size_t kPlace = 0x5C;
constexpr std::size_t kPreviousPosition = 0x16C;
constexpr std::size_t kPreviousPlace = 0x184;
constexpr std::size_t kLaneArgument = 0x1C0;
constexpr std::size_t kSegment = 0x260;
// The lookup reads no further than the course length at +8, so 12 bytes of the place are enough.
constexpr std::size_t kPlaceBytes = 12;

struct V3 {
    float x, y, z;
};

// The road info block, or an empty view when there is none; a found block
// shorter than 88 bytes is refused by the view.
Bytes road_block(const PcRoadInfoResult& road) {
    Bytes block(road.record, road.size);
    block.require(kRoadInfoBytes);
    return block;
}

V3 vec(Bytes view, std::size_t offset) { return {view.f32(offset), view.f32(offset + 4), view.f32(offset + 8)}; }

// Looks up the road info of a place of the car into `record`.
PcRoadInfoResult fetch(Bytes car, std::size_t place, int lane, std::array<std::uint8_t, 100>& record,
                       PcRoadInfoContext& context) {
    Bytes view(record.data(), record.size());
    const int found = pc_get_cs_road_info_by_cs_len(view, car.sub(place, kPlaceBytes), lane, context);
    // The result points into the caller's array, which has to outlive it. Callers pass the array
    // zeroed, so the polygon search starts from 0 and 0.
    return {found == 1, record.data(), record.size()};
}

// The signed distance of p from the plane through `origin` with normal c,
// over the single-precision length of c.
double plane_distance(V3 c, V3 p, V3 origin, float length) {
    const float dx = p.x - origin.x, dy = p.y - origin.y, dz = p.z - origin.z;
    // The differences are floats and the products doubles, with z and y added before x; another
    // order can round differently.
    const double sum = static_cast<double>(c.x) * dx + (static_cast<double>(c.z) * dz + static_cast<double>(c.y) * dy);
    return sum / length;
}

float length_of(V3 c) {
    const double x = c.x, y = c.y, z = c.z;
    return static_cast<float>(std::sqrt(z * z + (x * x + y * y)));
}

float half_sum(float a, float b) { return static_cast<float>((static_cast<double>(a) + b) * 0.5); }

}  // namespace VLR_UNITY_ID
}  // namespace

double pc_route_progress_457480(Bytes car, const PcRoadInfoResult& road) {
    using namespace VLR_UNITY_ID;
    if (car.data == nullptr) Bytes::null_view();
    if (!road.found) return 0.0;
    const Bytes block = road_block(road);
    const V3 p = vec(car, kPosition);
    const std::uint16_t segment = car.u16(kSegment);
    const V3 n = vec(block, 24), a = vec(block, 36), b = vec(block, 48), c = vec(block, 60), d = vec(block, 72);
    const V3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const V3 e2{d.x - c.x, d.y - c.y, d.z - c.z};
    const double n_x = n.x, n_y = n.y, n_z = n.z;
    // The two cross products take their factors in opposite order, so a point between the edges
    // gets the same sign from both distances and the sign cancels in the ratio.
    const V3 c1{static_cast<float>(e1.y * n_z - e1.z * n_y), static_cast<float>(e1.z * n_x - e1.x * n_z),
                static_cast<float>(e1.x * n_y - e1.y * n_x)};
    const V3 c2{static_cast<float>(n_y * e2.z - n_z * e2.y), static_cast<float>(n_z * e2.x - n_x * e2.z),
                static_cast<float>(n_x * e2.y - n_y * e2.x)};
    // The first distance is rounded to float while the second stays double.
    const double q1 = static_cast<float>(plane_distance(c1, p, a, length_of(c1)));
    const double q2 = plane_distance(c2, p, c, length_of(c2));
    // The fraction is 0 on the edge +60/+72 and 1 on the edge +36/+48. Distances of -7.5 to the
    // latter and -2.5 to the former give 0.25, so segment 120 yields 120.25.
    return q2 / (q2 + q1) + segment;
}

double pc_route_progress_457480(Bytes car, PcRoadInfoContext& context) {
    using namespace VLR_UNITY_ID;
    std::array<std::uint8_t, 100> record{};
    const PcRoadInfoResult road = fetch(car, kPlace, -1, record, context);
    return pc_route_progress_457480(car, road);
}

float pc_route_state4_457770(Bytes car, unsigned char slot, Bytes records, const PcRoadInfoResult& road) {
    const float progress = static_cast<float>(pc_route_progress_457480(car, road));
    // The progress is the first float of the slot's record, already narrowed, so the stored and
    // the returned value are equal.
    records.putf(kRaceRecordBytes * slot, progress);
    return progress;
}

float pc_route_state4_457770(Bytes car, unsigned char slot, Bytes records, PcRoadInfoContext& context) {
    const float progress = static_cast<float>(pc_route_progress_457480(car, context));
    records.putf(kRaceRecordBytes * slot, progress);
    return progress;
}

std::pair<float, float> pc_road_side_offsets_4a4440(const PcRoadInfoResult& road, CourseProbe p) {
    using namespace VLR_UNITY_ID;
    // Without a road the sides count as 4 units away, with opposite signs.
    if (!road.found) return {4.0f, -4.0f};
    const Bytes block = road_block(road);
    const V3 a = vec(block, 36), b = vec(block, 48), c = vec(block, 60), d = vec(block, 72);
    const float m1x = half_sum(a.x, b.x), m1z = half_sum(a.z, b.z);
    const float m2x = half_sum(c.x, d.x), m2z = half_sum(c.z, d.z);
    float dx = 0.0f, dz = 0.0f;
    // The direction is taken between the midpoints of the two edges, in x and z only, so height
    // plays no part in the offsets.
    pc_direction_xz(m2x, m2z, m1x, m1z, Bytes(&dx, 4), Bytes(&dz, 4));
    // Measured from the corner at +48, and the next one from the corner at +72. With dx 0 and dz
    // 1, a corner at z 10 and a point at z 2 give -8.
    const float first = -(dx * (b.x - p.x) + dz * (b.z - p.z));
    const float second = -(dx * (d.x - p.x) + dz * (d.z - p.z));
    return {first, second};
}

float pc_lane_ratio_4506b0(Bytes car, const PcRoadInfoResult& now, const PcRoadInfoResult& before) {
    using namespace VLR_UNITY_ID;
    if (car.data == nullptr) Bytes::null_view();
    const V3 p = vec(car, kPosition);
    const V3 q = vec(car, kPreviousPosition);
    // Combines the second offset of the present position with the first offset of the previous
    // one; swapping the two records changes the result.
    return pc_crossing_ratio_4506b0(pc_road_side_offsets_4a4440(now, {p.x, p.y, p.z}).second,
                                    pc_road_side_offsets_4a4440(before, {q.x, q.y, q.z}).first);
}

// Offsets of -4 now and 4 before make a and b both 4 and the ratio -0.5. If a + b is zero while a
// is not, the infinite quotient is cut to 2 or -2; if both are zero the result is NaN, which
// passes both tests unchanged.
float pc_crossing_ratio_4506b0(float now_second, float before_first) {
    const float a = -now_second;
    const float b = before_first;
    const float r = -(a / (a + b));
    if (r < -2.0f) return -2.0f;
    if (r > 2.0f) return 2.0f;
    return r;
}

float pc_lane_ratio_4506b0(Bytes car, PcRoadInfoContext& context) {
    using namespace VLR_UNITY_ID;
    const int lane = car.i32(kLaneArgument);
    // Each lookup needs its own record, since both results are still read in the final call.
    std::array<std::uint8_t, 100> now_record{}, before_record{};
    const PcRoadInfoResult now = fetch(car, kPlace, lane, now_record, context);
    const PcRoadInfoResult before = fetch(car, kPreviousPlace, lane, before_record, context);
    return pc_lane_ratio_4506b0(car, now, before);
}

}  // namespace velora::driving
