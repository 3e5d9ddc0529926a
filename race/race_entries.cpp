// The race modules' entry points that the runtime calls, registered with it
// when the program starts.
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_robots.h"
#include "runtime/module_entries.h"

namespace velora::platform {
namespace {

const bool registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.race_input_update_453bb0 = &race_input_update_453bb0;
    e.rob_chr_load_488b80 = &native_rob_chr_load_488b80;
    e.race_end_miles_init = &native_race_end_miles_init;
    e.race_end_mode_active = &native_race_end_mode_active;
    e.race_end_mode = &native_race_end_mode;
    e.records_frame_480f80 = &native_records_frame_480f80;
    e.ghost_frame_4666a0 = &native_ghost_frame_4666a0;
    return true;
}();

}  // namespace
}  // namespace velora::platform
