// What the race modules' maps borrow of the network play's guest memory.
#pragma once

#include "bridge/pc_race_memory.h"

namespace velora::platform {

struct NativeRuntimeContext;

// Lends the network module's guest windows to a map while network play is
// initialised; nothing otherwise.
void native_network_map_shared(NativeRuntimeContext& context, PcRaceMemory& memory);

}  // namespace velora::platform
