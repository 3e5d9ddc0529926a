// Putting a crashed car back on the road: at once on the centre of the road
// at its road place, or over a few frames towards a place further along.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "bridge/bytes.h"
#include "install/course_world.h"

namespace velora::driving {

struct CourseWorldQuery;
struct PcCourseAdvanceContext;
struct PcRoadInfoContext;
struct PcDispMatrixContext;

// A crash entry that needs the recovery found no context for it.
class PcMissingWrecker : public std::logic_error {
public:
    PcMissingWrecker() : std::logic_error("active crash entry requires an explicit PlWrecker context") {}
};

// The road info, query and display contexts share one matrix stack.
struct PcPlWreckerContext {
    PcCourseAdvanceContext* advance = nullptr;
    PcRoadInfoContext* road = nullptr;
    CourseWorldQuery* query = nullptr;
    PcDispMatrixContext* display = nullptr;
};

// frames above 1: the delayed recovery; otherwise the immediate one.
void pc_pl_wrecker(Bytes car, Bytes physical, Bytes parameters, Bytes wheels, int frames, PcPlWreckerContext& context);
void pc_pl_wrecker_immediate(Bytes car, Bytes physical, Bytes parameters, Bytes wheels, int frames,
                             PcRoadInfoContext& road, CourseWorldQuery& query, PcDispMatrixContext& display);
void pc_pl_wrecker_delayed(Bytes car, int frames, PcCourseAdvanceContext& advance, PcRoadInfoContext& road);
// The road info of a recovery place into `out` (at least 100 bytes); near a
// branch start the nearer of the branch's two roads, written back to `place`.
void pc_pl_wrecker_sub(Bytes car, Bytes place, Bytes out, PcRoadInfoContext& road);

// One frame of a delayed recovery (0x4A0C70).
void wrec_pl_body_4a0c70(Bytes car, Bytes physical, Bytes parameters, Bytes wheels, PcPlWreckerContext& context);

int r034_get_max_road_pnum(const CourseWorldTables& tables, std::uint32_t type);
float r034_wrec_angular_velocity(int step);

}  // namespace velora::driving
