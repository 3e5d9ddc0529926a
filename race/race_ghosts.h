// What the native runtime uses of the ghosts and records: the per-tick
// frames and the ghost runtime (the ghost state the context holds in place
// is in runtime/race_records.h). Declarations; the ghosts subsystem fills
// them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The ghost runtime; the native runtime reads its fault text and latched
// fault address.
class NativeGhostRuntime {
public:
    std::string fault;
    std::uint32_t fault_address = 0;
};

// The ghost runtime, created on first use.
NativeGhostRuntime& native_race_ghosts(NativeRuntimeContext& context);

// The per-tick record and ghost frames; nothing while the ghost runtime does
// not exist.
void native_records_frame_480f80(NativeRuntimeContext& context);
void native_ghost_frame_4666a0(NativeRuntimeContext& context);

}  // namespace velora::platform
