// The steps of a car's answer to a wall hit: the entrapment zones, the
// collision timer, sliding along the wall (friction), turning away from it
// (rebound) with its two heading formulas, and the plane direction and
// impact angle helpers other car code shares.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "vehicle/angle_units.h"
#include "vehicle/course_surface.h"
#include "bridge/sound_ring.h"
#include "vehicle/stage_routes.h"

#include <cstdint>

namespace velora::driving {

inline constexpr std::size_t kWallResponseCarBytes = 3580;
inline constexpr std::size_t kWallResponsePhysicalBytes = 1624;

struct WallResponseContext {
    const PcStageViews* stages = nullptr;
    Bytes crush_entrapment;     // 64 bytes a stage: 16 x {i16 first, i16 last}
    Bytes friction_entrapment;  // the same layout
    std::uint8_t collision_level = 0;
    float friction_rate_side_set = 0.0f;    // wall side bit 0 set
    float friction_rate_side_clear = 0.0f;  // wall side bit 0 clear
};

struct WallReboundContext {
    WallResponseContext wall;
    Bytes property_cache;  // 8 bytes: stage key, its property
    PcRouteContext route;
    PcSoundQueue sound;
};

bool check_crush_entrapment_length(Bytes car, std::uint16_t key, const WallResponseContext& context);
bool check_friction_entrapment_length(Bytes car, std::uint16_t key, const WallResponseContext& context);
// Raises the collision timer: kind 2 to 120 frames, kinds 0 and 1 to 180
// when the level is 2 or more.
void set_collision_timer(Bytes car, int kind, std::uint8_t level);
void calc_rebound_heading(Bytes car, std::int16_t angle);
void calc_rebound_heading_float(Bytes car, std::int16_t angle);
void calc_friction_status(Bytes car, Bytes physical, float scale, PcMatrixStack& stack,
                          const WallResponseContext& context);
// Answers the route choice read for the heading, else 0.
std::uint32_t cw_rebound_status(Bytes car, Bytes physical, CourseProbe normal, WallReboundContext& context);
// The direction from b to a in the horizontal plane, unit length when
// longer than 1e-4.
void pc_direction_xz(float ax, float az, float bx, float bz, Bytes out_x, Bytes out_z);
// The angle between the velocity (or the body's forward axis when standing)
// and the wall, in radians; the last argument is not used.
X87 calc_wall_impact_angle(CourseVec3 velocity, CourseVec3 direction, const PcMatrixStack& stack, std::uint32_t);
X87 calc_wall_impact_angle_x87(CourseVec3 velocity, CourseVec3 direction, const PcMatrixStack& stack,
                               std::uint32_t);

}  // namespace velora::driving
