// The network module is one per process and maps the first context it meets
// for the life of the process. Each network benchmark's set-up makes it new
// and maps its own context; another network benchmark run in between (any
// order the runner picks) makes it new again. A set-up kept across runs asks
// this before it is used, and is made again when the module is no longer its.
#pragma once

#include "bridge/pc_race_memory.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"

namespace velora::bench {

// True while the module's set-up windows are the ones built over `context`.
inline bool lan_module_over(const platform::NativeRuntimeContext& context) {
    const platform::lan::State& s = platform::lan::state();
    if (!s.mapped) return false;
    const platform::PcRaceMemory::Region* r = s.memory.find(platform::lan::kOwnerWindow, 1);
    return r != nullptr && r->base == platform::lan::kOwnerWindow && r->host == context.frontend.object_arena.data();
}

}  // namespace velora::bench
