// The turning radius through three course points (0x46F040, 0x46F190) and
// the radius kept in a car's work (0x479670); a car's progress through its
// stage with its wrap at stage boundaries (0x4A2130); and the player car's
// course-section sample table (0x455F50).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"

namespace velora::driving {

// The selector bytes and three course points of the radius.
struct PcOthcarGetRInputs {
    std::uint16_t last_section = 0;  // +0
    std::uint8_t b2 = 0, b3 = 0, b4 = 0;  // +2, +3, +4
    std::uint8_t pad5[3] = {};
    float p0[3] = {};                // +8
    float p1[3] = {};                // +20
    float p2[3] = {};                // +32
    std::uint8_t b44 = 0, b45 = 0, b46 = 0;  // +44, +45, +46
};
static_assert(offsetof(PcOthcarGetRInputs, p0) == 8 && offsetof(PcOthcarGetRInputs, p1) == 20 &&
              offsetof(PcOthcarGetRInputs, p2) == 32 && offsetof(PcOthcarGetRInputs, b44) == 44);

struct PcStageProgressInputs {
    std::uint16_t length_a = 0;  // +0
    std::uint16_t length_b = 0;  // +2
    std::uint8_t record_a = 0;   // +4 bit 0 allows recording
    std::uint8_t record_b = 0;   // +5 likewise
};

struct PcStageProgressHistory {
    std::uint32_t count = 0;        // +0 at most 30
    std::int16_t offsets[30] = {};  // +4
    std::int16_t progress[30] = {}; // +64
};
static_assert(offsetof(PcStageProgressHistory, progress) == 64);

// The sine of the angle at P1 in the x-z plane; the squared chord P0-P2 in
// `chord`.
float r043_othcar_ratio(CourseProbe p0, CourseProbe p1, CourseProbe p2, float& chord);
// The circumradius from the squared chord and that sine.
float r043_radius_from_ratio(float chord, float ratio);

float othcar_calc_r_46f040(CourseProbe p0, CourseProbe p1, CourseProbe p2);
float othcar_calc_r_alt_46f190(CourseProbe p0, CourseProbe p1, CourseProbe p2);
void othcar_get_r_479670(Bytes car, const PcOthcarGetRInputs& inputs);  // car work 2,904
void car_calc_current_stage_progress_4a2130(Bytes car, const PcStageProgressInputs& inputs,
                                            PcStageProgressHistory& history);  // car work 612
// Car work 612, sample table 2,304 (64 entries of 36 bytes).
void car_calc_total_cs_len_455f50(Bytes car, Bytes table, std::uint32_t sample);

}  // namespace velora::driving
