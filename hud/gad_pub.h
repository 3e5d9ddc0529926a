// The gauge publisher GAD_PUB: its init and control rewrites over the one
// GadPubState the race HUD runtime holds, and the dispatch of its display
// by race state.
#pragma once

#include <cstdint>

#include "race/gad_pub_state.h"

namespace velora::platform {

class FrontendSprites;

// 0x4970F0.
void gad_pub_init_4970f0(GadPubState& gad);
// 0x498590: frees finished sprite slots; in LAN race mode 4 at the result
// states asks `step` (the race end's LAN results step) and keeps or clears
// `level` by its answer. False with 0x4985E4 in `fault` when the step is
// missing or fails.
bool gad_pub_control_498590(GadPubState& gad, FrontendSprites& sprites, std::uint32_t race_state,
                            std::uint32_t mode, float& level, std::uint32_t& fault, std::int32_t (*step)(void* user),
                            void* user);
// 0x4998C0: true where the race state draws nothing here; false with the
// drawing routine in `missing` otherwise.
bool gad_pub_display_4998c0(std::uint32_t race_state, std::uint32_t& missing);

}  // namespace velora::platform
