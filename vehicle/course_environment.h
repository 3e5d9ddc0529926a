// The course environment: the fog table, the sun table and the light spline
// of a course, their inspection and one-time preparation, and the per-frame
// update that blends fog and sun along the course and picks the two spline
// lights nearest the camera.
//
// Game routines answered by x86 address: 0x44A940 course_environment_init_44a940,
// 0x44AA80 course_environment_finish_44aa80, 0x44A520 course_environment_record_44a520,
// 0x44A480 environment_angles_44a480, 0x44C610 environment_trigger_44c610,
// 0x44C640 environment_duration_44c640, 0x44A8DF course_environment_update_44a8df,
// 0x4517D0 course_environment_fog_4517d0, 0x449F50 course_environment_sun_449f50,
// 0x44B020 course_environment_progress_44b020, 0x44AB10 course_environment_blend_44ab10,
// 0x44A1D0 course_environment_lights_44a1d0, 0x44A000 course_environment_phase_44a000.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "install/course_collision.h"
#include "install/course_environment_runtime.h"

namespace velora::driving {

inline constexpr std::size_t kEnvironmentEntryBytes = 176;
inline constexpr std::size_t kEnvironmentSplineBytes = 44;
inline constexpr std::size_t kSunRecordBytes = 160;
inline constexpr std::size_t kFogRecordBytes = 28;
inline constexpr float kEnvironmentNotComputed = 3.4028235e38f;
inline constexpr float kSplineEndKey = -999.9f;
inline constexpr float kSplineUnplacedKey = -100.0f;

// The state of one environment update; the owner keeps phase, countdown,
// total and the four records between frames.
struct PcEnvironmentBlendContext {
    std::uint32_t phase = 0;  // 0 snapshot, 1 wait for the trigger, 2 fade, 3 follow the course
    std::int16_t countdown = 0;
    float total = 0.0f;
    Bytes old_sun;  // 480
    Bytes old_fog;  // 84
    Bytes sun;      // 480, written
    Bytes fog;      // 84, written
    Bytes course_matrix;  // 64
    PcMatrixStack* stack = nullptr;
};

// The views of one update.
struct PcEnvironmentFrame {
    std::array<Bytes, 3> fog_lists{};  // each from the list's first entry to the end of its table
    std::array<Bytes, 3> sun_lists{};
    Bytes spline;
    Bytes vehicle;      // position at +20, hold word at +92, i16 course index at +100
    Bytes camera;       // eye at +248, target at +260
    Bytes force_flags;  // six u32, index 3 x table + list
    Bytes nearest;      // 24
    Bytes light_block;  // 960
};

PcEnvironmentReport inspect_course_environment(const std::array<Bytes, 3>& tables);
PcEnvironmentReport course_environment_init_44a940(const std::array<Bytes, 3>& tables, Bytes course_matrix);
void course_environment_finish_44aa80(unsigned kind, std::array<unsigned, 6>& force_flags, unsigned& count);
void course_environment_record_44a520(Bytes entry, const CourseCollisionTables& tables, PcEnvironmentBlendContext& ctx);
// (elevation, heading) in radians.
std::pair<float, float> environment_angles_44a480(CourseProbe v);
unsigned environment_trigger_44c610(const PcEnvironmentTransition& transition);
int environment_duration_44c640(const PcEnvironmentTransition& transition);

void course_environment_update_44a8df(PcEnvironmentFrame& frame, const CourseCollisionTables& tables,
                                      const PcEnvironmentTransition& transition, PcEnvironmentBlendContext& ctx);
void course_environment_fog_4517d0(PcEnvironmentFrame& frame, const CourseCollisionTables& tables,
                                   PcEnvironmentBlendContext& ctx);
void course_environment_sun_449f50(PcEnvironmentFrame& frame, const CourseCollisionTables& tables,
                                   PcEnvironmentBlendContext& ctx);
void course_environment_progress_44b020(const std::array<Bytes, 3>& lists, unsigned set, Bytes vehicle,
                                        Bytes force_flags, const CourseCollisionTables& tables,
                                        PcEnvironmentBlendContext& ctx);
void course_environment_blend_44ab10(const std::array<Bytes, 3>& lists, unsigned set, PcEnvironmentBlendContext& ctx);
void course_environment_lights_44a1d0(Bytes spline, Bytes camera, Bytes nearest, Bytes light_block);
void course_environment_phase_44a000(Bytes vehicle, const PcEnvironmentTransition& transition,
                                     PcEnvironmentBlendContext& ctx);
// a x m + b x o, the products and the sum x87 steps, returned as a single.
float extended_lerp(float a, float b, float m, float o);
// Truncation toward zero to 64 bits (0 outside [-2^63, 2^63) and for NaN),
// keeping the low 8 bits.
std::uint8_t environment_byte(double v);

}  // namespace velora::driving
