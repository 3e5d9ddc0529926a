// Where the road is at a place on the course, and moving a place along the
// course across branch courses.
//
// Road place (16 bytes): +0 u32 course type (0 main, 1..3 branch courses),
// +4 u32 branch selector, +8 i16 course length, +10 u8 lane code (0..8),
// +12 u32 stage id.
//
// Road info record (88 bytes): +0/+4 i32 first and last polygon of the run
// (search values in, result out), +8 centre, +20 heading in radians, +24
// surface normal, +36 corner 0 of the first polygon, +48 corner 1 of the
// last, +60 corner 3 of the first, +72 corner 2 of the last, +84 distance
// between the points at +72 and +60.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "install/course_world.h"

namespace velora::driving {

struct PcCourseEndView;
struct PcStageViews;
struct PcRouteContext;

inline constexpr std::size_t kRoadInfoBytes = 88;
inline constexpr std::size_t kRoadPlaceBytes = 16;

struct PcRoadInfoContext {
    const CourseWorldTables* tables = nullptr;
    PcMatrixStack* stack = nullptr;
    float main_direction = 0.0f;
    float branch_direction = 0.0f;
};

// What a road info lookup hands its consumer: with `found` set the record
// holds at least 88 bytes; cleared, the consumer keeps its own defaults.
struct PcRoadInfoResult {
    bool found = false;
    std::uint8_t* record = nullptr;
    std::size_t size = 0;
};

struct PcCourseAdvanceContext {
    const std::array<PcCourseEndView, 4>* ends = nullptr;
    const PcStageViews* stages = nullptr;
    Bytes property_cache;  // 8 bytes
    PcRouteContext* route = nullptr;
    std::uint32_t current_stage = 0;
    std::int8_t threshold = 0;
    std::uint8_t branch_return = 0;
};

// 1 with the record filled when a run of road covers the place's course
// length, 0 otherwise (centre and heading then zero, the search values as
// the run finder left them). `hint` is the main course's search start, or -1.
int pc_get_cs_road_info_by_cs_len(Bytes record, Bytes place, int hint, PcRoadInfoContext& context);

// Moves the place by `step` course-length units. 1 while it stays on its
// course; on a change of course, the result of the crossing.
int pc_advance_on_road_place(Bytes place, int step, PcCourseAdvanceContext& context);

// The three floats at offset, +4 and +8; the first that does not fit raises
// the view's bounds error with those before it written.
void write3(Bytes view, std::size_t offset, CourseProbe v);

}  // namespace velora::driving
