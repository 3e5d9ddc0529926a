// What the race start reads and writes of the race area and the race end:
// the race area's bank sets and the race end's start and selection
// words. Each creates its runtime on first use.
#include "race/race_area_manager.h"
#include "race/race_end.h"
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

void native_race_end_set_start(NativeRuntimeContext& context, std::uint32_t start_word) {
    native_race_end(context).start_word = start_word;
}

void native_race_end_clear_start_byte(NativeRuntimeContext& context) { native_race_end(context).start_byte = 0; }

bool native_race_end_select(NativeRuntimeContext& context, std::uint32_t which, std::uint32_t index) {
    if (which > 1 || index >= NativeRaceEnd::kSelectionEntries) return false;
    NativeRaceEnd& end = native_race_end(context);
    end.selection[which] = end.selection_table[index];
    return true;
}

}  // namespace velora::platform
