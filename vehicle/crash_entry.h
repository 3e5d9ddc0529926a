// Entering a crash, deciding whether a wall hit crushes the car, the sounds
// of the hit, and the three-band impact feedback level of a car.
#pragma once

#include "bridge/bytes.h"
#include "vehicle/course_surface.h"
#include "vehicle/crash_keys.h"
#include "bridge/sound_ring.h"
#include "vehicle/stage_routes.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/wall_response.h"

#include <array>
#include <cstdint>

namespace velora::driving {

// A car work is kCarWorkBytes (4,336): the next car starts right after it,
// so no view of a car is ever taken larger than that.
inline constexpr std::size_t kCrushPhysicalBytes = 2048;

// How a crash entry starts the tow of a crashed car; `start` must be set
// whenever an entry needs it.
struct PcCrashWreckerInputs {
    void* user = nullptr;
    void (*start)(void* user, Bytes car, std::int32_t frames) = nullptr;
};

struct PcImpactFeedback {
    Bytes thresholds;  // three floats T0 <= T1 <= T2
    Bytes factors;     // one float per impact index
    bool enabled = false;
};

struct PcImpactBands {
    Bytes count;             // u32 thresholds reached
    Bytes band1;             // u32 0 or 1
    Bytes band2;             // u32
    Bytes band2_intensity;   // f32
    Bytes band3;             // u32
    Bytes band3_intensity;   // f32
};

// What the race core hands the crash and wall steps of its surroundings:
// the course query, the route of the race and the network state. The crash
// steps themselves read none of it yet.
struct PcCrashRouteContext {
    const CourseWorldTables* tables = nullptr;
    PcMatrixStack* stack = nullptr;
    std::array<float, 2> route_floats{};  // lane 0 (0x7D3128), lanes 1 to 3 (0x7D317C)
    Bytes route_words;                    // 96 bytes, guest 0x7D39A0
    Bytes current_stage;                  // 120 bytes, guest 0x7D30A8
    Bytes network_block;                  // 8,192 bytes, guest 0x7DE418
    std::uint8_t network_flag = 0;
    std::uint32_t network_frame = 0;
    std::uint32_t mode_word = 0;
    std::uint8_t coli_flag = 0;
    std::array<PcCourseEndView, 4> course_ends{};
    const PcStageViews* stages = nullptr;
    Bytes property_source;  // 8 bytes, guest 0x635F2C
    float scale = 1.0f;
};

struct PcCrashEntryContext {
    const PcCrashTables* tables = nullptr;
    const PcStageViews* stages = nullptr;
    Bytes reroute;  // 64 bytes a stage: 16 x {i16 first, i16 last}
    PcImpactFeedback feedback;
    const PcCrashWreckerInputs* wrecker = nullptr;
    Bytes physical;
    Bytes parameters;
    Bytes wheel_block;  // physical work +600, 976 bytes
    const PcCrashRouteContext* route = nullptr;
};

struct EntryPlan {
    std::uint32_t kind = 0;
    std::uint32_t flags = 0;
    float duration = 0.0f;
    std::int32_t impact_index = -1;
    bool wrecker = false;
    std::int32_t frames = 0;
};

struct PcCrushSelection {
    // C0, C1 reductions inside an entrapment zone; C2 speed scale, C3, C4
    // reductions outside; C5 the impact-angle threshold.
    std::array<float, 6> c{};
    Bytes sounds;  // u32 per crash kind
};

struct PcMaterialSounds {
    Bytes masks;                  // eight u32 material class masks
    std::array<Bytes, 8> sounds;  // per class, u32 per crash kind
};

// Every check of an entry, before anything is written.
EntryPlan pc_plan_crash_entry(Bytes car, std::uint32_t kind, std::uint32_t mirror, bool wrecker,
                              const PcCrashEntryContext& context);
void pc_execute_crash_entry(Bytes car, const EntryPlan& plan, float rate, const PcCrashEntryContext& context);
// Game routine 0x4A2270.
void pc_enter_crash(Bytes car, std::uint32_t kind, std::uint32_t mirror, bool wrecker, float rate,
                    const PcCrashEntryContext& context);
// Game routine 0x4A6EA0: the entry at pose rate 1.
void pc_start_crash(Bytes car, std::uint32_t kind, std::uint32_t mirror, bool wrecker,
                    const PcCrashEntryContext& context);
// True when the hit entered a crash.
bool pc_cw_crush_status(Bytes car, Bytes physical, float impact_angle, Bytes materials,
                        const PcCrashEntryContext& entry, const WallResponseContext& wall,
                        const PcCrushSelection& selection, const PcMaterialSounds& material_sounds,
                        PcSoundQueue& queue, const std::array<PcCourseEndView, 4>& course_ends, float effect_value);
void pc_collision_material_sound(Bytes car, Bytes physical, Bytes materials, std::uint32_t kind,
                                 const PcMaterialSounds& material_sounds, PcSoundQueue& queue);
// Game routine 0x46C780.
void pc_add_impact_feedback(Bytes car, std::uint32_t index, float amount, const PcImpactFeedback& feedback);
void pc_refresh_impact_feedback(Bytes car, const PcImpactFeedback& feedback);
void pc_calc_impact_bands(float level, std::uint32_t byte, std::uint32_t, Bytes thresholds, const PcImpactBands& out);
float pc_crash_effect_dispatch(Bytes car, std::uint32_t kind, const std::array<PcCourseEndView, 4>& course_ends,
                               float value);

}  // namespace velora::driving
