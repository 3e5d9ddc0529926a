// What the race start reads and writes of the race area: its resource
// sets. Each creates the runtime on first use.
#include "race/race_area_manager.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

bool native_race_area_resource_loaded(NativeRuntimeContext& context, std::uint32_t id) {
    return native_race_area(context).loaded_resources.count(id) != 0;
}

void native_race_area_resource_admit(NativeRuntimeContext& context, std::uint32_t id) {
    NativeRaceAreaRuntime& area = native_race_area(context);
    area.loaded_resources.insert(id);
    area.failed_resources.erase(id);
}

}  // namespace velora::platform
