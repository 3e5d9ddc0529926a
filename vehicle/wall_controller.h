// A car body against the course's walls, once per frame: the wall face of
// each contact's polygon, the push of the body out of every wall it
// penetrates, and the choice between rebound, crush and sliding along the
// wall from the impact angle.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "install/course_world.h"
#include "vehicle/course_surface.h"
#include "vehicle/crash_entry.h"
#include "bridge/sound_ring.h"
#include "vehicle/wall_response.h"

#include <array>
#include <cstdint>

namespace velora::driving {

// Contact flags that make a contact a wall contact.
inline constexpr std::uint32_t kWallContactMask = 0x010F4060;
inline constexpr std::size_t kWallContactBytes = 16;

struct PcWallControllerContext {
    const CourseWorldTables* tables = nullptr;
    std::array<Bytes, 4> attributes;  // one byte per polygon and course type
    Bytes materials;                  // 16 face material bytes
    WallReboundContext response;      // begins with the wall response context
    Bytes property_cache;             // 8 bytes
    PcSoundQueue* sound = nullptr;
    const PcCrashEntryContext* crash = nullptr;
    const PcCrushSelection* crush = nullptr;
    const PcMaterialSounds* material_sounds = nullptr;
    std::array<PcCourseEndView, 4> course_ends{};
    float crush_effect = 0.0f;  // handed unchanged to the crush
    // The car world's collision bytes (the carry is copied in before the
    // step and back after it), the network player count, the state byte of
    // event slot 383, the road flag, the mode word and the route context.
    std::array<std::uint8_t, 8> coli_carry{};
    Bytes coli_block;  // 128 bytes
    Bytes coli_words;  // 8 bytes
    std::uint8_t network_count = 0;
    std::uint8_t slot383_state = 0;
    bool road_flag = false;
    std::uint32_t mode_word = 0;
    const PcCrashRouteContext* route = nullptr;
};

// The two impact-angle thresholds of the response choice (radians).
float wall_first_threshold(Bytes car, Bytes physical);
float wall_second_threshold(Bytes car, const PcWallControllerContext& context);

// Contacts: 16-byte records {polygon, auxiliary, flags, course type}; their
// count is the physical work's u32 at +1676 (1..32).
void cbw_coli_wall(Bytes car, Bytes physical, Bytes contacts, PcMatrixStack& stack,
                   PcWallControllerContext& context);

}  // namespace velora::driving
