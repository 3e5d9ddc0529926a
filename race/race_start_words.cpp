// What the race start reads and writes of the race area: its bank sets.
// Each creates the runtime on first use.
#include "race/race_area_manager.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

bool native_race_area_resource_loaded(NativeRuntimeContext& context, std::uint32_t id) {
    return native_race_area(context).requested_banks.count(id) != 0;
}

void native_race_area_resource_admit(NativeRuntimeContext& context, std::uint32_t id) {
    NativeRaceAreaRuntime& area = native_race_area(context);
    area.requested_banks.insert(id);
    area.released_banks.erase(id);
}

}  // namespace velora::platform
