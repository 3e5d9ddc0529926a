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

// True once the module of `context` has its set-up windows.
inline bool lan_module_over(const platform::NativeRuntimeContext& context) {
    const platform::lan::State* s = context.lan_module.get();
    return s != nullptr && s->mapped;
}

}  // namespace velora::bench
