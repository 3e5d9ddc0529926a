// The game's own C runtime entry points that the call services answer
// natively, on a guest heap and the module's address map.
#pragma once

#include <cstdint>

#include "bridge/guest_heap.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

// True when the call's address is one of the runtime's entry points answered
// here, with EAX in result; false (nothing done) for every other address.
bool translated_crt_call(PcRaceMemory& memory, GuestHeap& heap, const PcRaceCall& call, std::uint32_t& result);

// The block copy of the runtime: every byte goes through the map, overlapping
// ranges copy as if through a temporary buffer, and a range that is not wholly
// mapped raises the error the first failing byte access would raise (source
// before destination) before anything is written. Host memory in use stays
// bounded whatever the count.
void guest_memmove(PcRaceMemory& memory, std::uint32_t destination, std::uint32_t source, std::uint32_t count);

}  // namespace velora::platform
