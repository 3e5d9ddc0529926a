// The ghost and recorded-car bookkeeping of the player car's frame: 0x4671D0
// (one ghost packet for the frame) and 0x47F780 (the player car into its
// recorded-car record). Their entries, through which the CommonPlCar service
// reaches them, are the ghost module's `native_ghost_record_4671d0` and
// `native_records_player_47f780` (race/race_ghosts.h), defined beside these
// steps in race_core/ghost_recording.cpp: one body for each address.
#pragma once

#include "bridge/bytes.h"

namespace velora::driving {

// The frame step of 0x4671D0 over the caller's views: car work of at least
// 19 bytes, inputs and state as the game lays them out.
void ghost_route_frame(Bytes car, Bytes inputs, Bytes state);

// The frame step of 0x47F780: records of 4,052-byte slots, a u32 array and
// an array of 16-byte entries; every access checked against its view. A
// negative slot raises std::out_of_range, writes before it staying.
void record_player_frame(Bytes car, Bytes records, Bytes words, Bytes entries, Bytes inputs, Bytes state);

}  // namespace velora::driving
