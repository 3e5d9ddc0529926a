// The steps the modes after a race share to stop the race: suspending and
// closing its event slots, releasing the attract data, the course and the
// race's models and sound slots, and the game's two race-close routines.
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// Suspends the race's event slots; slots 362-382 only when the signed word
// at +4 of the player car work is negative.
void suspend_race(PcRaceContext& race, std::uint32_t car);
// x86 0x45AF40: frees the attract data (0x440CD0) when a handle is held,
// then resets the attract words.
void adv_release_45af40(PcRaceContext& race);
// The shared entry step of modes 21 and 22.
void lan_end_suspend(PcRaceContext& race);
// x86 0x49AD00: closes every event slot of a race, the race kinds' too.
void race_events_close_49ad00(PcRaceContext& race);
// Releases the course: sound banks, the race area's parts, the road tables.
void release_course(PcRaceContext& race);
// x86 0x49CDF0: the full close of the goal and continue modes' leaves.
void race_close_49cdf0(PcRaceContext& race);
// x86 0x499BB0: releases the models the flags at 0x8367C0 mark as loaded.
void model_release_499bb0(PcRaceContext& race);
// x86 0x49A130: frees the sound request slots before a board's bank loads.
void sounds_49a130(PcRaceContext& race);

}  // namespace velora::platform
