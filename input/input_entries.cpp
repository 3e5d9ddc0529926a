// The input devices' entry points that the runtime's input step calls,
// registered with it when the program starts.
#include "input/pc_input_devices.h"
#include "runtime/module_entries.h"

namespace velora::platform {
namespace {

const bool registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.pc_input_record = &native_pc_input_record;
    e.pc_input_set_pad = &native_pc_input_set_pad;
    e.pc_input_stats = &native_pc_input_stats;
    e.pc_input_update_406fa0 = &native_pc_input_update_406fa0;
    return true;
}();

}  // namespace
}  // namespace velora::platform
