// Where a car is within the road segment it drives on and when it crossed
// a line: the route progress (0x457480) and its store into the race record
// (0x457770), the signed offsets of a point from a segment's two edges
// (0x4A4440), the sub-frame ratio of a line crossing (0x4506B0), the split
// of a frame count into a packed time and its inverse (0x449B30, 0x449C10).
// Each road routine takes road info the caller has, or fetches it through a
// PcRoadInfoContext. (The race time of a car that crossed the line, 0x451180,
// is the race manager's `race_time_451180`, which takes the crossing ratio
// from here.)
#pragma once

#include <cstdint>
#include <utility>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/time_split.h"
#include "vehicle/road_info.h"

namespace velora::driving {

inline constexpr std::size_t kRaceRecordBytes = 108;

double pc_route_progress_457480(Bytes car, const PcRoadInfoResult& road);
double pc_route_progress_457480(Bytes car, PcRoadInfoContext& context);
float pc_route_state4_457770(Bytes car, unsigned char slot, Bytes records, const PcRoadInfoResult& road);
float pc_route_state4_457770(Bytes car, unsigned char slot, Bytes records, PcRoadInfoContext& context);

// (first, second): how far the point lies beyond the segment's first and
// second edge along the segment; (4, -4) without road info.
std::pair<float, float> pc_road_side_offsets_4a4440(const PcRoadInfoResult& road, CourseProbe point);

float pc_lane_ratio_4506b0(Bytes car, const PcRoadInfoResult& now, const PcRoadInfoResult& before);
// The ratio itself, from the second offset of the car's place now and the
// first offset of its place a tick before; limited to -2..2, NaN kept.
float pc_crossing_ratio_4506b0(float now_second, float before_first);
float pc_lane_ratio_4506b0(Bytes car, PcRoadInfoContext& context);

}  // namespace velora::driving
