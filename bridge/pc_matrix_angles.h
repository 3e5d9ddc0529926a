// The unit vector (0x40EEB0) and the rotation angles of a matrix (0x449640):
// small x87 routines that the car code and the renderer both call, kept here
// so that both reach the one body.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/x87.h"

#include <array>

namespace velora::driving {

// 0x40EEB0: v scaled in place to unit length when its length exceeds 0.0001
// (NaN included in "not greater"); returns the length, extended.
X87 pc_unit_vector_40eeb0(CourseProbe& v);

// 0x449640: normalises the three rows of a 48-byte view in place and
// returns the Euler angles (x, y, z).
std::array<float, 3> pc_matrix_angles_449640(Bytes matrix);

}  // namespace velora::driving
