// What the native runtime uses of the race area; the race manager's record
// is held by the context (runtime/race_records.h). Declarations; the race
// subsystems fill them in.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race area's runtime; the native runtime reads its sets of loaded and
// failed resource ids.
class NativeRaceAreaRuntime {
public:
    std::set<std::uint32_t> loaded_resources;
    std::set<std::uint32_t> failed_resources;
    // The race area's guest memory map; made by native_race_area_memory.
    PcRaceMemory memory;
    bool memory_mapped = false;
};
// The race area runtime, created on first use.
NativeRaceAreaRuntime& native_race_area(NativeRuntimeContext& context);

// The race area's guest memory map (the host reads guest 0x799D18 through
// it and writes the goal course through it). Until the race area is built
// it maps the context's own guest blocks only.
PcRaceMemory& native_race_area_memory(NativeRuntimeContext& context);

// One status line each of the race area and the race manager; empty until
// those modules are built.
std::string native_race_area_status(const NativeRuntimeContext& context);
std::string native_race_manager_status(const NativeRuntimeContext& context);

}  // namespace velora::platform
