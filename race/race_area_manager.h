// What the native runtime uses of the race area; the race manager's record
// is held by the context (runtime/race_records.h). Declarations; the race
// subsystems fill them in.
#pragma once

#include <cstdint>
#include <set>

#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race area's runtime; the native runtime reads its sets of loaded and
// failed resource ids.
class NativeRaceAreaRuntime {
public:
    std::set<std::uint32_t> loaded_resources;
    std::set<std::uint32_t> failed_resources;
};
// The race area runtime, created on first use.
NativeRaceAreaRuntime& native_race_area(NativeRuntimeContext& context);

}  // namespace velora::platform
