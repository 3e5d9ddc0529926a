// The modes after a race and the small game routines they share: the
// two-slot animation of the result screens, the result screen's confirm
// input, the camera and arcade resets, the race's miles and the reward
// table. The mode routines themselves are declared with the dispatch's
// (race_end_routines.h).
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// x86 0x4B72F0: shows the shared animation for kind 1 or 2; any other kind
// only clears its second slot.
void common_anim_4b72f0(PcRaceContext& race, std::uint32_t kind);
// x86 0x4B7630: releases both slots of the shared animation.
void common_anim_release_4b7630(PcRaceContext& race);
// x86 0x4BFB20: 1 when the result screen's confirm input is given.
std::uint32_t result_input_4bfb20(PcRaceContext& race);

// x86 0x487240: the camera override record back to no script.
void camera_reset_487240(PcRaceContext& race);
// x86 0x4B6F80: the arcade result bytes back to their start.
void arcade_reset_4b6f80(PcRaceContext& race);

// The stop of a race that is over (race-over state 6 or 7) in the game over
// and the miles counter: race-open flag cleared, sounds and frontend
// sprites cleared, the race suspended and the attract data released.
void race_end_stop_race(PcRaceContext& race);

// x86 0x4EF280: the miles tables from the installation's miles file.
void miles_init_4ef280(PcRaceContext& race);
// x86 0x4EF550: the race's miles (0x84BCF4) for race variant `variant`.
void miles_compute_4ef550(PcRaceContext& race, std::uint32_t variant);
// x86 0x4EF510: the race's miles into the licence's lifetime total.
void miles_commit_4ef510(PcRaceContext& race);

// The 72-byte record of reward `index` (0 to 8) of the image's reward table
// at 0x5C1E58; null for any other index.
const std::uint8_t* mode36_reward_record(int index);

}  // namespace velora::platform
