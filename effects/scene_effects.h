// The scene effects on their guest work: the drifting layer, the light
// transition, the headlight lamps and beam, the light records they write,
// and the accessors other game routines call.
#pragma once

#include "bridge/translated_bridge.h"

#include <cstdint>

namespace velora::platform {

inline constexpr std::uint32_t kSceneEffectsWork = 0x780280;
inline constexpr std::uint32_t kHeadlightParameters = 0x842130;

void scene_effects_init_4afbb0(PcRaceContext& context, std::uint32_t work);
void scene_effects_control_4afdc0(PcRaceContext& context, std::uint32_t work);
void scene_effects_destroy_4afc70(PcRaceMemory& memory, std::uint32_t work);
void scene_effects_transition_4afcc0(PcRaceMemory& memory, std::uint32_t record);
void scene_effects_headlight_init_4af5b0(PcRaceContext& context, std::uint32_t block);
void scene_effects_headlights_4af630(PcRaceContext& context, std::uint32_t block);
// The accessors 0x4AF550..0x4AFD90 on the work the word 0x79F5EC names: 1
// with eax set when answered, 0 for any other callee.
std::uint32_t scene_effects_setter(PcRaceMemory& memory, const PcRaceCall& call, std::uint32_t& eax);

// Guest address of a light record of the scene renderer's tables
// (0x4082B0): kind 0 the three single records, kind 1 and any other kind
// the two records of each of three pairs.
std::uint32_t scene_light_address_4082b0(std::uint32_t index, std::uint32_t kind, std::uint32_t sub);

struct Light {
    // Attenuations 0, 1, 2 = a, b, 0, each raised to 2^-23 when smaller in
    // magnitude (0x408130).
    static void attenuation_408130(PcRaceMemory& memory, std::uint32_t record, float a, float b);
    // Cone angles in radians, each written only when the record's own is
    // not negative (0x4081F0).
    static void cone_4081f0(PcRaceMemory& memory, std::uint32_t record, float theta, float phi);
};

}  // namespace velora::platform
