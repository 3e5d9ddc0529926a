// The float transition that screens share (a pair of values blended over a
// number of frames and published in two game globals) and the cursor logic of
// the licence gate screen's list.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::driving {

struct PcFloatTransitionGlobals {
    std::uint32_t token = 0;
    float a = 1.0f;
    float b = 1.0f;
    std::uint8_t active = 0;
};

struct PcFloatTransitionServices {
    void* user = nullptr;
    void (*activate)(void* user) = nullptr;
};

std::uint8_t transition_global_get_active_4c50c0(PcFloatTransitionGlobals const& globals);
void transition_global_set_active_4c50d0(PcFloatTransitionGlobals& globals);
void transition_global_clear_active_4c5110(PcFloatTransitionGlobals& globals);
void transition_global_set_token_4c50e0(PcFloatTransitionGlobals& globals, unsigned token);
void transition_global_set_primary_4c50f0(PcFloatTransitionGlobals& globals, float value);
void transition_global_set_secondary_4c5100(PcFloatTransitionGlobals& globals, float value);

// The transition block lies at 609..643 of the object; the view must hold
// 644 bytes.
void object_transition_init_440ef0(Bytes object, PcFloatTransitionGlobals& globals);
void object_transition_config_440f70(Bytes object, unsigned char mode, unsigned steps, unsigned,
                                     PcFloatTransitionGlobals& globals);
// One frame of the blend. A block of 0 steps divides by zero in float, as
// the game does.
void object_transition_update_441020(Bytes object, PcFloatTransitionGlobals& globals,
                                     PcFloatTransitionServices const& services);
void object_transition_latch_441130(Bytes object);

inline constexpr std::size_t kGateEntries = 13;

struct PcFrontendGateList {
    std::array<std::uint8_t, kGateEntries> enabled{};
    std::uint32_t count = 0;
};

// 0 none, 1 a profile, 2 to 4 the actions after the profiles.
std::uint32_t frontend_gate_choice_class_4def50(int count, int entry);
void frontend_gate_list_initialize_4ded80(Bytes gate, unsigned count, PcFrontendGateList& list);
// Moves the cursor (+56) to the next or previous enabled entry; true when it
// moved. The cursor is compared unsigned, so a negative one never indexes the
// list.
bool frontend_gate_list_move_4ed250_4ed2a0(Bytes gate, PcFrontendGateList const& list, bool forward);
std::uint32_t frontend_gate_control_4df120(Bytes gate, unsigned input, bool active, bool held, unsigned variant,
                                           PcFrontendGateList const* list);

}  // namespace velora::driving
